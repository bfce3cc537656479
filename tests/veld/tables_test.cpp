// The tables after a load, their release, the table helpers and the array
// type the editor changes them with.
#include <cstring>

#include "expect.h"

namespace {

using Tables = VeldTest;

TEST_F(Tables, SampleLoadsIntoTheTables) {
  // fx::read returns the return code and what went to standard output and standard error. A clean
  // load has code 0, no error text and no "Warning" in the output.
  const fx::read_result r = fx::read(fx::build(fx::sample()));
  ASSERT_EQ(r.ret, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("Warning"), std::string::npos);
  EXPECT_EQ(fhe.n_ext.size(), 3u);
  EXPECT_EQ(scene_light_link_index.size(), 2u);
  ASSERT_EQ(light.size(), 2u);
  EXPECT_EQ(light[1].dir_light[0].pos_y, 120.0f);
  EXPECT_EQ(light[0].u_ext.size(), 3u);
  ASSERT_EQ(obj.size(), 3u);
  EXPECT_EQ(obj[0].lod_dist[1], 50.5f);
  EXPECT_EQ(obj[0].lod_link[1], -1);
  EXPECT_EQ(obj[1].h.parent_link, 0);
  EXPECT_EQ(std::string(objl.n_ext.begin(), objl.n_ext.end()), "objlist");
  EXPECT_EQ(part[1].h.mat, VELD_PART_NO_MAT);
  EXPECT_EQ(mat[1].tex_index.size(), 2u);
  EXPECT_EQ(tex[1].tile_image_key[1], 8);
  EXPECT_EQ(teximg[0].data[1], 7);
  EXPECT_EQ(animg[2].anim[1].keyed.key, 30);
  EXPECT_EQ(animg[2].anim[1].keyed.rotate_z, 45.0f);
  EXPECT_EQ(animg[0].anim[1].trs.trans_z, 3.0f);
  ASSERT_EQ(veldname.size(), 7u);
  EXPECT_EQ(bufvtx.size(), 48u);
  EXPECT_TRUE(bufcoll.empty());  // the absent list
  // The tex_img buffer holds as many bytes as the file header gives for that list.
  EXPECT_EQ(bufteximg.size(), fh.tex_img_list_size);
}

TEST_F(Tables, AnotherLoadReplacesTheTables) {
  fx::read(fx::build(fx::sample()));
  ASSERT_FALSE(obj.empty());
  // A scene-only file loaded second empties what the sample filled, so one load never adds to the
  // previous one; 144 is that file's length.
  fx::read(fx::build(scene_only()));
  EXPECT_TRUE(obj.empty());
  EXPECT_TRUE(objlh.size_table.empty());
  EXPECT_TRUE(bufvtx.empty());
  EXPECT_EQ(fh.file_size, 144u);
  // veld_release clears the headers as well as the tables, so file_size and scene_tag read 0
  // afterwards.
  veld_release();
  EXPECT_EQ(fh.file_size, 0u);
  EXPECT_EQ(sh.scene_tag, 0u);
}

TEST_F(Tables, FailedOpenLeavesTheTablesEmpty) {
  fx::read(fx::build(fx::sample()));
  // A path that cannot be opened returns -1 and prints only the open error, and the tables from
  // the earlier load are gone too.
  const fx::read_result r = fx::read_path("/nonexistent/file.veld");
  EXPECT_EQ(r.ret, -1);
  EXPECT_EQ(r.err, "Input File Open Error\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(obj.empty());
}

TEST_F(Tables, GetNameString) {
  fx::file f = scene_only();
  f.name = fx::list_of<fx::name>({{"exactly8"}, {"abcde"}});
  fx::read(fx::build(f));
  // get_name_string prints each index it is given to standard output, which cap collects.
  fx::capture cap;
  char buf[16];
  // Filling buf with 'z' shows that get_name_string ends the string itself: "exactly8" fills its
  // two words with no zero byte and still reads back as eight characters.
  std::memset(buf, 'z', sizeof buf);
  EXPECT_STREQ(get_name_string(buf, 0), "exactly8");  // no zero byte in its 2 words
  EXPECT_STREQ(get_name_string(buf, 1), "abcde");
  EXPECT_STREQ(get_name_string(buf, 2), "");  // no such record
  EXPECT_EQ(cap.out, "index = 0\nindex = 1\nindex = 2\n");
}

TEST_F(Tables, SetNameString) {
  char s[] = "a b";
  uint8_t words[8];
  std::memset(words, 0xee, sizeof words);
  // The space becomes an underscore in the caller's string as well. "a_b" and its zero byte take 4
  // bytes, one word, so words[4] stays untouched.
  EXPECT_EQ(set_name_string(s, words), 1);
  EXPECT_STREQ(s, "a_b");
  EXPECT_EQ(std::memcmp(words, "a_b\0", 4), 0);
  EXPECT_EQ(words[4], 0xee);

  char empty[] = "";
  // An empty string counts 0 words and writes nothing.
  EXPECT_EQ(set_name_string(empty, words), 0);
  EXPECT_EQ(words[0], 'a');  // nothing written

  char five[] = "hello";
  std::memset(words, 0xee, sizeof words);
  // "hello" and its zero byte take 6 bytes, so it needs 2 words, and the rest of the second word
  // is zero-filled.
  EXPECT_EQ(set_name_string(five, words), 2);
  EXPECT_EQ(std::memcmp(words, "hello\0\0\0", 8), 0);
}

TEST_F(Tables, Clamps) {
  // The arguments are value, max, min: a value above max gives max, and one below min gives min.
  EXPECT_EQ(maxminu32(5000, 1000, 0), 1000u);
  EXPECT_EQ(maxminu32(3, 1000, 10), 10u);
  EXPECT_EQ(maxminu32(50, 10, 20), 20u);  // min above max: min
  EXPECT_EQ(maxminu32(7, 10, 0), 7u);
  EXPECT_EQ(maxminf(2.5f, 1.0f, 0.0f), 1.0f);
  EXPECT_EQ(maxminf(-1.0f, 1.0f, 0.0f), 0.0f);
  EXPECT_EQ(maxminf(0.25f, 1.0f, 0.0f), 0.25f);
}

// Editing in place, as link editing does: arrays loaded into the pool grow,
// shrink and copy like any other.
TEST_F(Tables, LoadedArraysCanBeEdited) {
  fx::read(fx::build(fx::sample()));
  veld_array<int32_t> &children = obj[0].child_link;
  ASSERT_EQ(children.size(), 1u);
  // A loaded array starts as a view into the pooled load buffer. The first growth copies it into
  // storage of its own, which keeps the loaded element 1.
  EXPECT_FALSE(children.owns_storage());
  children.push_back(2);
  children.insert(0, 7);
  EXPECT_TRUE(children.owns_storage());
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0], 7);
  EXPECT_EQ(children[1], 1);
  EXPECT_EQ(children[2], 2);
  children.erase(1);
  EXPECT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1], 2);

  veld_array<int32_t> &texes = mat[1].tex_index;
  // An erase needs no more room, so it shifts elements in place and texes stays in the pool.
  texes.erase(0);  // in place, still in the pool
  ASSERT_EQ(texes.size(), 1u);
  EXPECT_EQ(texes[0], 0);
  // The copy gets storage of its own, so writing to it leaves texes unchanged.
  veld_array<int32_t> copy = texes;
  copy[0] = 5;
  EXPECT_EQ(texes[0], 0);
  EXPECT_TRUE(copy.owns_storage());

  veldname.push_back(name_record{});
  veldname.back().str.resize(4);
  // "new" and its zero byte fill the record's 4 bytes, one word.
  EXPECT_EQ(set_name_string(std::string("new").data(), veldname.back().str.data()), 1);
  veld_release();  // frees owned and pooled storage alike (checked under ASan)
}

// Output larger than the buffer arrives whole and in order.
TEST_F(Tables, LongDumpArrivesWhole) {
  fx::teximg big;
  big.data.resize(300000, 0xab);
  fx::file f = scene_only();
  f.teximg = fx::list_of<fx::teximg>({big});
  const fx::read_result r = fx::read(fx::build(f));
  const size_t lines = 300000 / 16;
  // A full dump line is a newline followed by sixteen "0xab," entries, so 300000 bytes make 18750
  // of them; counting them shows nothing was lost or split when output passed through the buffer.
  const std::string line = "\n" + std::string() + [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "0xab,";
    return s;
  }();
  size_t count = 0;
  for (size_t at = 0; (at = r.out.find(line, at)) != std::string::npos; at += line.size()) ++count;
  EXPECT_EQ(count, lines);
  // The dump ends with a backspace, a space and a newline.
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "\b \n");
}

}  // namespace
