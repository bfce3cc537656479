// veldchk as a program: arguments, exit status, output streams.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "expect.h"

namespace {

struct run_result {
  int status = -1;
  std::string out, err;
};

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string temp_dir() {
  const char *t = std::getenv("TMPDIR");
  std::string d = (t && *t ? t : "/tmp") + std::string("/veldchk_test.XXXXXX");
  if (!mkdtemp(d.data())) throw std::runtime_error("cannot make a temporary directory");
  return d;
}

// A directory of this process's own (test cases run in parallel processes),
// removed when the process ends.
const std::string &work_dir() {
  static const struct dir_t {
    std::string path = temp_dir();
    ~dir_t() { std::filesystem::remove_all(path); }
  } dir;
  return dir.path;
}

// Runs veldchk with these arguments, its standard input piped from the shell
// command `input` if given; a run that does not end is stopped after 60 s.
run_result run(const std::string &args, const std::string &input = "") {
  const std::string &dir = work_dir();
  const std::string out = dir + "/out", err = dir + "/err";
  const std::string cmd = (input.empty() ? "" : input + " | ") + "timeout 60 " + VELDCHK + " " +
                          args + " >" + out + " 2>" + err;
  run_result r;
  const int st = std::system(cmd.c_str());
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

std::string write_temp(const fx::bytes &b) {
  static int n = 0;
  const std::string path = work_dir() + "/in" + std::to_string(n++) + ".veld";
  EXPECT_TRUE(fx::write_file(path, b));
  return path;
}

TEST(Veldchk, WithoutArgumentPrintsUsage) {
  const run_result r = run("");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "usage: veldchk file.veld\n");
}

TEST(Veldchk, SampleIsCleanAndIsWhatTheFixtureBuilds) {
  const fx::bytes built = fx::build(fx::sample());
  EXPECT_EQ(slurp(SAMPLE_VELD), std::string(built.begin(), built.end()))
      << "examples/sample.veld is out of date: run veld_make_sample examples/sample.veld";
  const run_result r = run(std::string(SAMPLE_VELD) + " ignored extra args");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, fx::read(built).out);
  veld_release();
}

TEST(Veldchk, ReadsAPipe) {
  const run_result r = run("/dev/stdin", std::string("cat ") + SAMPLE_VELD);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, run(SAMPLE_VELD).out);
}

// A pipe is read only as far as the file header's size and one byte more:
// an endless input is the extra-data rejection, with that length.
TEST(Veldchk, ReadsAPipeNoFurtherThanTheHeaderSays) {
  const fx::bytes b = fx::build(scene_only());
  const run_result r = run("/dev/stdin", "cat " + write_temp(b) + " /dev/zero");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "file size 145(91) 144(90)\nData file size is incorrect - extra data.\n");

  const run_result zeros = run("/dev/stdin", "cat /dev/zero");
  EXPECT_EQ(zeros.status, 0);
  EXPECT_EQ(zeros.err, "       0\nUnknown version number.\n");
}

TEST(Veldchk, HeaderErrorsExitWithZero) {
  for (const header_rejection &c : header_rejections()) {
    const run_result r = run(write_temp(c.file()));
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
  const run_result missing = run("/nonexistent.veld");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Input File Open Error\n");
}

TEST(Veldchk, FatalTestExitsWith255AfterFlushingWhatCameBefore) {
  fx::file f;
  // A long tex_img dump (larger than the output buffer) comes before the
  // anim list, whose second group has a wrong tag.
  fx::teximg big;
  big.data.resize(400000, 0x5a);
  f.teximg = fx::list_of<fx::teximg>({big});
  f.anim = fx::list_of<fx::anim>({fx::anim{}, fx::anim{}});
  f.anim->recs[1].set = {{0, 0x000c0000}};
  const fx::bytes b = fx::build(f);
  const run_result r = run(write_temp(b));
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "irregular tag ! 0x000c0000 != 0x000c0100\n");
  const fx::read_result in = fx::read(b);
  ASSERT_TRUE(in.fatal);
  EXPECT_EQ(r.out, in.out);
  EXPECT_GT(r.out.size(), 400000u * 5);
  EXPECT_EQ(r.out.find("---- AnimList"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "\b \n");
  veld_release();
}

}  // namespace
