// The header check, printlist, and the scene list.
#include "expect.h"

namespace {

// Reads the i-th 32-bit word of a file image, most significant byte first: bytes 00 00 00 90 give
// 144. Byte 4 * i + 3 must lie inside b.
uint32_t word(const fx::bytes &b, size_t i) {
  return uint32_t(b[4 * i]) << 24 | uint32_t(b[4 * i + 1]) << 16 | uint32_t(b[4 * i + 2]) << 8 |
         b[4 * i + 3];
}

// The header dump of a built file, from its own words.
std::string header_dump(const fx::bytes &b) {
  // One label for each list-size word of the header, in file order. Label i goes with word 4 + i,
  // so the 19 labels cover words 4 to 22.
  static const char *const labels[19] = {
      "SceneList  %8d\n", "EnvList    %8d\n", "CamList    %8d\n", "LightList  %8d\n",
      "ObjList    %8d\n", "ShapeList  %8d\n", "VtxList    %8d\n", "ColorList  %8d\n",
      "VectorList %8d\n", "StList     %8d\n", "TriList    %8d\n", "PartList   %8d\n",
      "MatList    %8d\n", "TexList    %8d\n", "TexImgList %8d\n", "AnimList   %8d\n",
      "CollList   %8d\n", "SwitchList %8d\n", "NameList   %8d\n"};
  // The expected header dump is rebuilt from the file's own words, so a test that changes a header
  // word needs no other expected text.
  std::string s = "====== File Header ======\n";
  s += P("VELD version ID = %0#10x\n", word(b, 0));
  // Sizes print as signed %8d, while the version and the tag print as %0#10x.
  s += P("file size is %8d bytes\n", int(word(b, 1)));
  s += P("file header tag = %0#10x\n", word(b, 2));
  s += P("file header is %8d bytes\n", int(word(b, 3)));
  for (int i = 0; i < 19; ++i) s += P(labels[i], int(word(b, 4 + size_t(i))));
  // Words 23 and 24 are the lengths of the header's vendor and user blocks, which follow the 19
  // list sizes.
  s += P("n_ext of file header %8d\n", int(word(b, 23)));
  s += P("u_ext of file header %8d\n", int(word(b, 24)));
  return s;
}

// The scene of scene_only: header and size are both 44 bytes, name -1, no links of any kind, and
// two more words printed as %8d.
const char kEmptyScene[] =
    "---- SceneList ----\n"
    "0x00010000\n"
    "header =       44 bytes\n"
    "size   =       44 bytes\n"
    "CFG  0000000000\n"
    "name       -1\n"
    "obj         0\n"
    "env         0\n"
    "cam         0\n"
    "light       0\n"
    "       0\n"
    "       0\n";

using Header = VeldTest;

// The 144 bytes are the 100-byte file header plus the 44-byte scene. The dump is exactly those two
// parts, and stderr stays empty.
TEST_F(Header, ConsistentFileDumpsHeaderAndScene) {
  const fx::bytes b = fx::build(scene_only());
  ASSERT_EQ(b.size(), 144u);
  const fx::read_result r = fx::read(b);
  EXPECT_EQ(r.ret, 0);
  EXPECT_FALSE(r.fatal);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, header_dump(b) + kEmptyScene);
  EXPECT_EQ(fh.file_size, 144u);
  EXPECT_EQ(sh.scene_tag, 0x00010000u);
}

// Each rejection returns -1, prints only its message on stderr and nothing on stdout. Since
// fh.version_id stays 0, the rejected header was never stored.
TEST_F(Header, RejectionsPrintTheirMessageAndNothingElse) {
  for (const header_rejection &c : header_rejections()) {
    const fx::read_result r = fx::read(c.file());
    EXPECT_EQ(r.ret, -1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(fh.version_id, 0u) << c.what << ": a rejected header is not kept";
  }
}

// Cutting the file to 40 bytes leaves less than the 100-byte header. The size test still reports
// it, giving both lengths in decimal and in hex: 40 is 0x28 and 144 is 0x90.
TEST_F(Header, FileShorterThanHeaderIsRejected) {
  fx::bytes b = fx::build(scene_only());
  b.resize(40);  // the version word is fine, file_size says 144
  const fx::read_result r = fx::read(b);
  EXPECT_EQ(r.ret, -1);
  EXPECT_EQ(r.err, "file size 40(28) 144(90)\nData file size is incorrect - missing data.\n");

  // A null pointer of length 0 has no version word. The message prints it as 0 with %8x (seven
  // spaces and a 0) before rejecting the version.
  fx::capture empty;
  EXPECT_EQ(veldread_memory(nullptr, 0), -1);
  EXPECT_EQ(empty.err, "       0\nUnknown version number.\n");
}

// The version test ignores the upper 16 bits 0xabcd, yet the dump prints the whole word.
TEST_F(Header, OnlyTheLowSixteenBitsOfTheVersionCount) {
  fx::file f = scene_only();
  f.version = 0xabcd0100;
  const fx::read_result r = fx::read(fx::build(f));
  EXPECT_EQ(r.ret, 0);
  const std::string want = "====== File Header ======\nVELD version ID = 0xabcd0100\n";
  EXPECT_EQ(r.out.substr(0, want.size()), want);
}

// A 0x0200 file prints the VELD2.0 warning before the header dump and skips the list-sum test.
// Raising word 22, the name list's size, by 8 bytes therefore does not reject the file.
TEST_F(Header, Veld2FileWarnsAndSkipsTheListSum) {
  fx::file f = scene_only();
  f.version = 0x0200;
  f.set = {{22, 8}};  // the list sizes no longer add up
  const fx::bytes b = fx::build(f);
  const fx::read_result r = fx::read(b);
  EXPECT_EQ(r.ret, 0);
  EXPECT_EQ(r.out, "\n  Warning: This file is VELD2.0\n\n" + header_dump(b) + kEmptyScene);
  // The name list claims 8 bytes the file does not have: it is read only
  // within the file.
  EXPECT_EQ(r.err, "data error. (Name list)\n");
}

// A 3-byte vendor block prints only its title, because printlist shows whole words only. The
// 5-byte user block shows the single word "user" and drops the '!', while fhe still keeps all five
// bytes.
TEST_F(Header, HeaderBlocksOfOddLengthsAreKeptAndDumped) {
  fx::file f = scene_only();
  f.n_ext = {1, 2, 3};
  f.u_ext = {'u', 's', 'e', 'r', '!'};
  const fx::bytes b = fx::build(f);
  const fx::read_result r = fx::read(b);
  EXPECT_EQ(r.out, header_dump(b) + "---- VND_EXT ----\n---- USER_EXT ----\n0x75736572  \n" +
                       kEmptyScene);
  EXPECT_EQ(std::string(fhe.u_ext.begin(), fhe.u_ext.end()), "user!");
  EXPECT_EQ(fhe.n_ext.size(), 3u);
}

// printlist shows each whole word as %0#10x followed by two spaces, six to a line, and drops a
// trailing partial word. 28 bytes give lines of six words and one word, 24 bytes one full line, 7
// bytes one word, and 3 bytes only the title.
TEST_F(Header, PrintlistShowsWholeWordsSixToALine) {
  const uint8_t block[28] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4,
                             0, 0, 0, 5, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  struct {
    uint32_t len;
    std::string want;
  } cases[] = {
      {28, "---- X ----\n0x00000001  0x00000002  0x00000003  0x00000004  0x00000005  "
           "0000000000  \n0xffffffff  \n"},
      {24, "---- X ----\n0x00000001  0x00000002  0x00000003  0x00000004  0x00000005  "
           "0000000000  \n"},
      {7, "---- X ----\n0x00000001  \n"},
      {3, "---- X ----\n"},
  };
  for (const auto &c : cases) {
    fx::capture cap;
    printlist(block, c.len, "X");
    // The dump's output is flushed before the captured text is compared.
    veld_flush();
    EXPECT_EQ(cap.out, c.want) << c.len;
  }
}

using Scene = VeldTest;

// Two obj links and one each of env, cam and light, plus a 4-byte vendor block: 44 + 4 * 5 + 4 =
// 68 bytes.
TEST_F(Scene, DumpAndLinkLines) {
  fx::file f = scene_only();
  f.scene.cfg = 0x12;
  f.scene.name = 3;
  f.scene.obj = {2, -1};
  f.scene.env = {0};
  f.scene.cam = {4};
  f.scene.light = {1};
  f.scene.n_ext = {0, 0, 0, 9};
  const fx::read_result r = fx::read(fx::build(f));
  EXPECT_EQ(section(r.out, "---- SceneList"),
            "---- SceneList ----\n"
            "0x00010000\n"
            "header =       44 bytes\n"
            "size   =       68 bytes\n"
            "CFG  0x00000012\n"
            "name        3\n"
            "obj         2\n"
            "env         1\n"
            "cam         1\n"
            "light       1\n"
            "       4\n"
            "       0\n"
            "obj link = 2\n"
            "obj link = -1\n"
            "env link = 0\n"
            "cam link = 4\n"
            "light link = 1\n"
            "---- VND_EXT ----\n"
            "0x00000009  \n");
  // Every link, -1 included, gives a line that names the pair twice. In the second pair the cam
  // and light lines name the scene as plain "scene", while the obj and env lines keep "scene_0".
  EXPECT_EQ(link_lines(r.out),
            "@@@@ scene_0 obj_2 scene_0 obj_2\n"
            "@@@@ scene_0 obj_-1 scene_0 obj_-1\n"
            "@@@@ scene_0 env_0 scene_0 env_0\n"
            "@@@@ scene_0 cam_4 scene cam_4\n"
            "@@@@ scene_0 light_1 scene light_1\n");
  // The loaded link tables keep signed values, so the -1 obj link stays -1.
  ASSERT_EQ(scene_obj_link_index.size(), 2u);
  EXPECT_EQ(scene_obj_link_index[1], -1);
  EXPECT_EQ(scene_cam_link_index[0], 4);
}

// Three ways to break the scene's sizes: a size word of 52, a header word of 40, and a link count
// of 1 that the scene's words do not bear out. Each drops the whole scene, with no dump, no link
// lines, a cleared scene tag and no links. The env list after it is still read.
TEST_F(Scene, SizeErrorLeavesTheSceneOutAndReadingGoesOn) {
  for (const fx::words &set : {fx::words{{2, 52}}, fx::words{{1, 40}}, fx::words{{5, 1}}}) {
    fx::file f = scene_only();
    f.scene.set = set;
    f.scene.cam = {1};
    f.env = fx::list_of<fx::env>({fx::env{}});
    const fx::read_result r = fx::read(fx::build(f));
    EXPECT_EQ(r.err, "size error. (scene list)\n");
    EXPECT_EQ(section(r.out, "---- SceneList"), "");
    EXPECT_EQ(link_lines(r.out), "");
    EXPECT_NE(section(r.out, "---- EnvList"), "");
    EXPECT_EQ(sh.scene_tag, 0u);
    EXPECT_TRUE(scene_cam_link_index.empty());
  }
}

// An 8-byte scene holds only a tag and a size, fewer bytes than the scene's fixed words. This is a
// soft size error, so reading is not stopped as fatal.
TEST_F(Scene, SceneShorterThanItsWordsIsASizeError) {
  fx::file f = scene_only();
  f.scene.raw = fx::bytes{0, 1, 0, 0, 0, 0, 0, 8};
  const fx::read_result r = fx::read(fx::build(f));
  EXPECT_FALSE(r.fatal);
  EXPECT_EQ(r.err, "size error. (scene list)\n");
}

// A wrong scene tag is fatal. stdout holds only the header dump, and stderr shows the found tag
// and the expected one.
TEST_F(Scene, WrongTagIsFatalAfterTheHeaderDump) {
  fx::file f = scene_only();
  f.scene.set = {{0, 0x00010001}};
  const fx::bytes b = fx::build(f);
  const fx::read_result r = fx::read(b);
  EXPECT_TRUE(r.fatal);
  EXPECT_EQ(r.err, "irregular tag ! 0x00010001 != 0x00010000\n");
  EXPECT_EQ(r.out, header_dump(b));
}

}  // namespace
