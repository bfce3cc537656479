// veldcopy and v2g as programs, beside veldchk on the same files: generated
// scenes come back byte for byte, veldcopy prints what veldchk prints, and
// v2g prints veldchk's link lines without their marker.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"
#include "veld_fixture.h"

namespace {

namespace fs = std::filesystem;

struct run_result {
  int status = -1;
  std::string out, err;
};

// A directory of this process's own, removed when the process ends.
const std::string &work_dir() {
  static const struct dir_t {
    std::string path;
    dir_t() {
      const char *t = std::getenv("TMPDIR");
      path = (t && *t ? t : "/tmp") + std::string("/veldcopy_test.XXXXXX");
      if (!mkdtemp(path.data())) throw std::runtime_error("cannot make a temporary directory");
    }
    ~dir_t() { fs::remove_all(path); }
  } dir;
  return dir.path;
}

// Runs a program with these arguments, without a shell.
run_result run(const std::string &program, std::vector<std::string> args) {
  const std::string out = work_dir() + "/stdout", err = work_dir() + "/stderr";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char *> argv{const_cast<char *>(program.c_str())};
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  run_result r;
  const int e = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (e != 0) return r;
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = fx::read_file(out);
  r.err = fx::read_file(err);
  return r;
}

std::string put(const std::string &name, const fx::bytes &b) {
  const std::string path = work_dir() + "/" + name;
  EXPECT_TRUE(fx::write_file(path, b));
  return path;
}

// The four fields of every "@@@@ " line of a dump, one line each.
std::string link_fields(const std::string &dump) {
  std::string r;
  for (size_t at = 0; at < dump.size();) {
    const size_t end = dump.find('\n', at);
    const size_t next = end == std::string::npos ? dump.size() : end + 1;
    if (dump.compare(at, 5, "@@@@ ") == 0) r += dump.substr(at + 5, next - at - 5);
    at = next;
  }
  return r;
}

struct checked {
  int status = -1;         // veldchk's exit status
  bool identical = false;  // veldcopy's output is its input
  bool links = false;      // v2g printed something
};

// Runs one file through the three tools and compares what they print.
checked check_file(const fx::bytes &in) {
  const std::string path = put("in.veld", in), copy = work_dir() + "/out.veld";
  fs::remove(copy);
  const run_result chk = run(VELDCHK, {path});
  const run_result cp = run(VELDCOPY, {path, copy});
  const run_result lister = run(V2G, {path});

  EXPECT_EQ(cp.status, chk.status);
  EXPECT_EQ(cp.out, chk.out);
  EXPECT_EQ(cp.err, chk.err);
  EXPECT_EQ(lister.status, chk.status);
  EXPECT_EQ(lister.out, link_fields(chk.out));
  EXPECT_EQ(lister.err, chk.err);
  // A fatal format error ends veldcopy before it writes anything.
  if (chk.status != 0) {
    EXPECT_FALSE(fs::exists(copy));
  }
  return {chk.status, fx::read_file(copy) == std::string(in.begin(), in.end()), !lister.out.empty()};
}

// Fewer under the sanitizers, where each program start is slow; the writer's
// own tests run the whole corpus in process there.
constexpr uint32_t kScenes = TOOLS_SCENES;

TEST(Tools, GeneratedScenesComeBackByteForByte) {
  uint32_t links = 0;
  for (uint32_t seed = 0; seed < kScenes; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const checked c = check_file(fx::build(corpus::consistent(seed)));
    EXPECT_EQ(c.status, 0);
    EXPECT_TRUE(c.identical);
    links += c.links;
    if (HasFailure()) break;
  }
  EXPECT_GT(links, kScenes / 2);  // the lister comparison is not vacuous
}

TEST(Tools, DamagedScenesPrintAsTheCheckerDoes) {
  uint32_t identical = 0;
  for (uint32_t seed = 0; seed < kScenes / 2; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    identical += check_file(fx::build(corpus::damaged(seed))).identical;
    if (HasFailure()) break;
  }
  // Warnings alone leave the tables as read, so some of them do come back
  // unchanged; tag and scene failures do not.
  EXPECT_GT(identical, 0u);
  EXPECT_LT(identical, kScenes / 2);
}

TEST(Tools, FatalErrorsEndAllThreeAlike) {
  fx::file f = fx::sample();
  f.env->recs[0].set[0] = 0x00100101;  // checktag ends the process
  EXPECT_EQ(check_file(fx::build(f)).status, 255);
  // An existing output file is left as it was.
  const std::string in = put("fatal.veld", fx::build(f)), output = work_dir() + "/kept.veld";
  ASSERT_TRUE(fx::write_file(output, {'k', 'e', 'e', 'p'}));
  EXPECT_EQ(run(VELDCOPY, {in, output}).status, 255);
  EXPECT_EQ(fx::read_file(output), "keep");
}

TEST(Tools, UsageWithTooFewArguments) {
  const struct {
    const char *program;
    std::vector<std::string> args;
    const char *usage;
  } cases[] = {
      {VELDCOPY, {}, "usage: veldcopy input.veld output.veld\n"},
      {VELDCOPY, {"only-one.veld"}, "usage: veldcopy input.veld output.veld\n"},
      {V2G, {}, "usage: v2g file.veld\n"},
  };
  for (const auto &c : cases) {
    const run_result r = run(c.program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.usage);
  }
}

// An existing output file keeps its contents; a missing one is not created.
TEST(Tools, UnreadInputLeavesTheOutputFileAlone) {
  fx::file bad_version = fx::sample();
  bad_version.version = 0x0300;
  const std::string output = work_dir() + "/output.veld";
  const struct {
    std::string input;
    const char *reader_error;
  } cases[] = {
      {work_dir() + "/no-such-file.veld", "Input File Open Error\n"},
      {put("bad.veld", fx::build(bad_version)), "     300\nUnknown version number.\n"},
  };
  for (const auto &c : cases) {
    for (const bool exists : {true, false}) {
      SCOPED_TRACE(c.input + (exists ? " onto an existing file" : " onto a missing file"));
      fs::remove(output);
      if (exists) {
        ASSERT_TRUE(fx::write_file(output, {'k', 'e', 'e', 'p'}));
      }
      const run_result r = run(VELDCOPY, {c.input, output});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err,
                std::string(c.reader_error) + "Output File Not Written: no VELD data loaded\n");
      if (exists) {
        EXPECT_EQ(fx::read_file(output), "keep");
      } else {
        EXPECT_FALSE(fs::exists(output));
      }
    }
  }
}

TEST(Tools, OutputErrorsComeAfterTheFullDump) {
  const std::string in = put("sample.veld", fx::build(fx::sample()));
  const run_result chk = run(VELDCHK, {in});
  const struct {
    std::string output;
    const char *error;
  } cases[] = {
      {work_dir() + "/no-such-dir/out.veld", "Output File Open Error\n"},
      {"/dev/full", "Output File Write Error\n"},
  };
  for (const auto &c : cases) {
    if (c.output == "/dev/full" && !fs::exists("/dev/full")) continue;
    const run_result r = run(VELDCOPY, {in, c.output});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, chk.out);
    EXPECT_EQ(r.err, c.error);
  }
}

TEST(Tools, CopyOntoItself) {
  const fx::bytes b = fx::build(fx::sample());
  const std::string path = put("self.veld", b);
  EXPECT_EQ(run(VELDCOPY, {path, path}).status, 0);
  EXPECT_EQ(fx::read_file(path), std::string(b.begin(), b.end()));
}

}  // namespace
