// veldwrite in process: what reaches the file, and what is written for tables
// that a damaged file left incomplete. Expected files are built by the
// fixture builder from their description, never by the writer.
#include <gtest/gtest.h>

#include <cstdio>

#include "corpus.h"
#include "veld_capture.h"

namespace {

uint32_t word_at(const fx::bytes &b, size_t word) {
  const uint8_t *p = b.data() + 4 * word;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

class Writer : public ::testing::Test {
 protected:
  void TearDown() override { veld_release(); }

  // Loads a file image (no fatal end expected) and writes the tables back.
  static fx::bytes copy_of(const fx::bytes &in) {
    load(in);
    return write();
  }
  static void load(const fx::bytes &in) {
    const fx::read_result r = fx::read(in, veld_output::quiet);
    ASSERT_FALSE(r.fatal);
    ASSERT_EQ(r.ret, 0) << r.err;
  }
  static fx::bytes write() {
    std::vector<uint8_t> out;
    fx::capture c(veld_output::quiet);
    EXPECT_EQ(veldwrite_memory(out), 0);
    EXPECT_EQ(c.err, "");
    return out;
  }
};

// A scene with an obj list of three records and a shape list after it, with
// blocks on the lists and records.
fx::file two_lists() {
  fx::file f;
  f.scene.obj = {0, 1, 2};
  fx::list<fx::obj> objs;
  for (int i = 0; i < 3; ++i) {
    fx::obj o;
    o.shape_link = i;
    o.lod_dist = {1.5f};
    o.lod_link = {i};
    o.child_link = {i + 1};
    o.n_ext = {uint8_t(i), 2, 3};
    objs.recs.push_back(o);
  }
  objs.n_ext = {9, 9};
  objs.u_ext = {8};
  f.obj = objs;
  fx::shape s;
  s.part_link = {0};
  s.u_ext = {1, 2, 3, 4, 5};
  f.shape = fx::list_of<fx::shape>({s, s});
  f.shape->n_ext = {7};
  return f;
}

TEST_F(Writer, ConsistentFilesComeBackByteForByte) {
  fx::file no_cam = fx::sample();
  no_cam.cam.reset();  // an absent list stays absent
  fx::file v2 = fx::sample();
  v2.version = 0x12340200;
  for (const fx::file &f : {fx::sample(), no_cam, v2, two_lists(), fx::file{}}) {
    const fx::bytes in = fx::build(f);
    EXPECT_EQ(copy_of(in), in);
  }
}

TEST_F(Writer, GeneratedScenesComeBackByteForByte) {
  for (uint32_t seed = 0; seed < 240; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fx::bytes in = fx::build(corpus::consistent(seed));
    EXPECT_EQ(copy_of(in), in);
    if (HasFailure()) break;
  }
}

// Each named part, written alone, is that part of the input: the header's own
// size, then each list's size from the header, in file order.
TEST_F(Writer, EachPartHasItsOwnEntryPoint) {
  fx::file f = fx::sample();
  f.coll = {0xc0, 0x11, 0, 0};  // so that no part is empty
  const fx::bytes in = fx::build(f);
  load(in);
  const struct {
    void (*write)(veld_outfile &);
    uint32_t size;
  } parts[] = {
      {write_file_header, fh.file_header_size}, {write_scene_list, fh.scene_list_size},
      {write_env_list, fh.env_list_size},       {write_cam_list, fh.cam_list_size},
      {write_light_list, fh.light_list_size},   {write_obj_list, fh.obj_list_size},
      {write_shape_list, fh.shape_list_size},   {write_vtx_list, fh.vtx_list_size},
      {write_tri_list, fh.tri_list_size},       {write_color_list, fh.color_list_size},
      {write_vector_list, fh.vector_list_size}, {write_st_list, fh.st_list_size},
      {write_part_list, fh.part_list_size},     {write_mat_list, fh.mat_list_size},
      {write_tex_list, fh.tex_list_size},       {write_teximg_list, fh.tex_img_list_size},
      {write_anim_list, fh.anim_list_size},     {write_coll_list, fh.coll_list_size},
      {write_switch_list, fh.switch_list_size}, {write_name_list, fh.name_list_size},
  };
  size_t at = 0;
  fx::bytes all;
  veld_outfile whole(&all);
  for (const auto &p : parts) {
    SCOPED_TRACE("part at " + std::to_string(at));
    ASSERT_GT(p.size, 0u);
    ASSERT_LE(at + p.size, in.size());
    fx::bytes one;
    veld_outfile alone(&one);
    p.write(alone);
    EXPECT_TRUE(alone.finish());
    EXPECT_EQ(one, fx::bytes(in.begin() + at, in.begin() + at + p.size));
    p.write(whole);  // each goes on where the one before ended
    at += p.size;
  }
  EXPECT_EQ(at, in.size());
  EXPECT_TRUE(whole.finish());
  EXPECT_EQ(all, in);
}

// What a damaged list loses is its unread rest: the written file is never
// longer than the input, and as long only when it is the input.
TEST_F(Writer, DamagedScenesLoseOnlyWhatWasNotRead) {
  for (uint32_t seed = 0; seed < 240; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fx::bytes in = fx::build(corpus::damaged(seed));
    const fx::bytes out = copy_of(in);
    EXPECT_LE(out.size(), in.size());
    if (out.size() == in.size()) {
      EXPECT_EQ(out, in);
    }
    if (HasFailure()) break;
  }
}

// A name of 5 characters is 16 + 5 bytes by its size and takes 16 + 8 in the
// file.
TEST_F(Writer, NameTakesWholeWords) {
  fx::file f;
  f.name = fx::list_of<fx::name>({fx::name("abcde")});
  const fx::bytes in = fx::build(f);
  const fx::bytes out = copy_of(in);
  ASSERT_EQ(out, in);
  EXPECT_EQ(veldname[0].h.name_size, 21u);
  const fx::bytes rec(out.end() - 24, out.end());
  EXPECT_EQ(word_at(rec, 0), 0x00110100u);
  EXPECT_EQ(std::string(rec.begin() + 16, rec.end()), std::string("abcde\0\0\0", 8));
}

TEST_F(Writer, EditedFieldsReachTheFileButTexImgRecordsDoNot) {
  const fx::bytes in = fx::build(fx::sample());
  load(in);
  teximg[0].h.tex_img_index = 99;  // the tex_img list is written as read
  EXPECT_EQ(write(), in);

  const uint32_t old = obj[0].h.pri;
  obj[0].h.pri = old ^ 0xffffffffu;
  fx::file edited = fx::sample();
  edited.obj->recs[0].pri = old ^ 0xffffffffu;
  EXPECT_EQ(write(), fx::build(edited));
}

TEST_F(Writer, WarningsLeaveTheTablesAsStored) {
  fx::file f = fx::sample();
  f.env->recs[0].set = {{1, 3}};           // this_env_index
  f.env->set = {{2, 1000}};                // env_list_size
  f.mat->size_table = std::vector<uint32_t>(f.mat->recs.size(), 4);
  f.tex->recs[1].set = {{9, 4}};           // tex data area size
  fx::light odd;
  odd.type = 5;
  odd.subs.resize(2);                      // counted, but not in the file
  f.light->recs.push_back(odd);
  const fx::bytes in = fx::build(f);
  EXPECT_EQ(copy_of(in), in);
}

// The obj list stops at a record with a wrong tag: the list is written with
// its header and size table as stored and the two records read, without the
// list's blocks, which were not reached. The file header is as stored.
TEST_F(Writer, SoftTagFailureWritesTheRecordsRead) {
  fx::file f = two_lists();
  f.obj->recs[2].set = {{0, 0x00020000}};
  const fx::bytes in = fx::build(f);
  const fx::bytes list = fx::build_list(*f.obj);

  fx::file e = f;
  fx::list<fx::obj> kept = *f.obj;
  kept.recs.resize(2);
  kept.n_ext.clear(), kept.u_ext.clear();
  kept.size_table = std::vector<uint32_t>{word_at(list, 6), word_at(list, 7), word_at(list, 8)};
  kept.set = {{2, word_at(list, 2)}, {3, 3}, {4, 2}, {5, 1}};
  e.obj->raw = fx::build_list(kept);
  e.set = {{1, uint32_t(in.size())}, {8, uint32_t(list.size())}};
  const fx::bytes expected = fx::build(e);
  ASSERT_NE(expected, in);
  EXPECT_EQ(copy_of(in), expected);
}

TEST_F(Writer, ShapeListWithWrongTagKeepsOnlyItsHeader) {
  fx::file f = two_lists();
  f.shape->set = {{0, 0x00030001}};
  const fx::bytes in = fx::build(f);
  const fx::bytes list = fx::build_list(*f.shape);

  fx::file e = f;
  e.shape->raw = fx::bytes(list.begin(), list.begin() + 24);
  e.set = {{1, uint32_t(in.size())}, {9, uint32_t(list.size())}};
  const fx::bytes expected = fx::build(e);
  ASSERT_NE(expected, in);
  EXPECT_EQ(copy_of(in), expected);
}

// After "size error. (scene list)" the scene is not loaded, and not written.
TEST_F(Writer, SceneSizeErrorLeavesTheSceneOut) {
  fx::file f = two_lists();
  f.scene.set = {{2, 40}};
  const fx::bytes in = fx::build(f);

  fx::file e = f;
  e.scene.raw = fx::bytes{};
  e.set = {{1, uint32_t(in.size())}, {4, uint32_t(fx::build_scene(f.scene).size())}};
  const fx::bytes expected = fx::build(e);
  ASSERT_NE(expected, in);
  EXPECT_EQ(copy_of(in), expected);
}

// A list too short for its own header loads nothing, and nothing is written
// for it; a tex_img list with a bad record is written whole, as read.
TEST_F(Writer, UnreadListHeaderIsNotInvented) {
  fx::file f = fx::sample();
  f.env->raw = fx::bytes{0, 0x10, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0};
  f.teximg->recs[1].set = {{0, 0}};
  const fx::bytes in = fx::build(f);

  fx::file e = f;
  e.env->raw = fx::bytes{};
  e.set = {{1, uint32_t(in.size())}, {5, 12}};
  const fx::bytes expected = fx::build(e);
  ASSERT_NE(expected, in);
  EXPECT_EQ(copy_of(in), expected);
}

// A version-0x0200 file may claim more for its last list than it holds; the
// list is written as far as it was read.
TEST_F(Writer, ShortLastListIsWrittenAsRead) {
  fx::file f;
  f.version = 0x0200;
  f.switch_ = {1, 2, 3, 4, 5, 6, 7};
  f.set = {{21, 50}};
  const fx::bytes in = fx::build(f);
  EXPECT_EQ(copy_of(in), in);
}

// Tables that hold no file (after a failed read) never overwrite one.
TEST_F(Writer, NothingLoadedWritesNothing) {
  const std::string path = testing::TempDir() + "veld_writer_keep.veld";
  ASSERT_TRUE(fx::write_file(path, {'k', 'e', 'e', 'p'}));
  fx::bytes bad = fx::build(fx::sample());
  bad[3] = 0x03;  // version 0x0103
  const fx::read_result r = fx::read(bad, veld_output::quiet);
  ASSERT_EQ(r.ret, -1);
  fx::capture c(veld_output::quiet);
  EXPECT_EQ(veldwrite(path.c_str()), -1);
  std::vector<uint8_t> mem{1};
  EXPECT_EQ(veldwrite_memory(mem), -1);
  EXPECT_TRUE(mem.empty());
  EXPECT_EQ(c.err, "Output File Not Written: no VELD data loaded\n"
                   "Output File Not Written: no VELD data loaded\n");
  EXPECT_EQ(fx::read_file(path), "keep");
  std::remove(path.c_str());
}

TEST_F(Writer, WritesToAPath) {
  const std::string path = testing::TempDir() + "veld_writer_out.veld";
  const fx::bytes in = fx::build(fx::sample());
  load(in);
  fx::capture c(veld_output::quiet);
  // A new file, then over a longer and over a shorter file.
  std::remove(path.c_str());
  for (const fx::bytes &before : {fx::bytes{}, fx::bytes(in.size() + 1000, 0xee), fx::bytes{1, 2}}) {
    if (!before.empty()) {
      ASSERT_TRUE(fx::write_file(path, before));
    }
    EXPECT_EQ(veldwrite(path.c_str()), 0);
    EXPECT_EQ(fx::read_file(path), std::string(in.begin(), in.end()));
  }
  EXPECT_EQ(veldwrite((testing::TempDir() + "no-such-dir/x.veld").c_str()), -1);
  EXPECT_EQ(c.err, "Output File Open Error\n");
  std::remove(path.c_str());
}

}  // namespace
