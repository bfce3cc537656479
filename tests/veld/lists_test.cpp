// Dumps, warnings, soft and fatal tests and link lines of the framed lists.
#include "expect.h"

namespace {

using fx::bytes;

// The dump of the list whose title is given, in a file holding only it.
template <class F>
fx::read_result read_with(F add) {
  // Starts from the scene-only file and lets the lambda add or override lists, then builds the
  // file and reads it. Every result therefore comes from a freshly built image.
  fx::file f = scene_only();
  add(f);
  return fx::read(fx::build(f));
}

// Joins expected dump lines so that each line can be written as its own literal.
std::string lines(std::initializer_list<std::string> l) {
  std::string s;
  for (const std::string &x : l) s += x;
  return s;
}

using Lists = VeldTest;

// An env record with every field set and a 5-byte user block, in a list with a 2-byte vendor
// block.
TEST_F(Lists, EnvDump) {
  fx::env e;
  e.fog = 1;
  e.fog_color = 0x808080ff;
  e.fog_near = -5;
  e.fog_far = 900;
  e.fill_depth = 7;
  e.bg_sprite_img = 2;
  e.bg_sprite_depth = 3;
  e.u_ext = {1, 2, 3, 4, 5};
  const fx::read_result r = read_with([&](fx::file &f) {
    f.env = fx::list_of<fx::env>({e});
    f.env->n_ext = {9, 9};
  });
  EXPECT_EQ(r.err, "");
  // Sizes: the record is 56 fixed bytes plus 5 user bytes, 61 in all. The list is its 24-byte
  // header, 4 bytes for the one size-table entry, 61 and the 2 vendor bytes: 91. The 2-byte and
  // 5-byte blocks show 0 and 1 whole words.
  EXPECT_EQ(section(r.out, "---- EnvList"),
            lines({"---- EnvList ----\n", "0x00100000\n", "header  =       24 bytes\n",
                   "size    =       91 bytes\n", "env_num =        1\n", "n ext =        2\n",
                   "u ext =        0\n", "       0       61 bytes\n", "---- VND_EXT ----\n",
                   "-----------------\n", " @ env(0)\n", "0x00100100\n", "index =        0\n",
                   "size  =       61\n", "name  =       -1\n", "fog   = 0x00000001\n",
                   "fog color = 0x808080ff\n", "fog near  =       -5\n", "fog far   =      900\n",
                   "fill color = 0000000000\n", "fill depth = 0x00000007\n",
                   "bg sprite img =        2\n", "bg sprite depth =        3\n",
                   "n ext =        0\n", "u ext =        5\n", "---- USER_EXT ----\n",
                   "0x01020304  \n"}));
  // The loaded tables keep the signed fog_near and every byte of the odd-length blocks.
  ASSERT_EQ(env.size(), 1u);
  EXPECT_EQ(env[0].h.fog_near, -5);
  EXPECT_EQ(env[0].u_ext.size(), 5u);
  EXPECT_EQ(envl.n_ext.size(), 2u);
}

// A list with no records still prints its title. A file without an env list prints no env section
// and leaves env empty.
TEST_F(Lists, AbsentListPrintsNothing) {
  const fx::read_result r = read_with([](fx::file &f) { f.env = fx::list_of<fx::env>({}); });
  EXPECT_NE(section(r.out, "---- EnvList"), "");
  const fx::read_result absent = read_with([](fx::file &) {});
  EXPECT_EQ(section(absent.out, "---- EnvList"), "");
  EXPECT_TRUE(env.empty());
}

// A bare cam record is 76 bytes, so the list is 24 + 4 + 76 = 104. The clip planes and up obj are
// not set here, so the dump shows fx::cam's defaults.
TEST_F(Lists, CamDump) {
  fx::cam c;
  c.name = 4;
  c.type = 2;
  c.near_clip = 0.5f;
  c.far_clip = 2000;
  c.fovy = 60;
  c.aspect = 1.33333f;
  c.scale = 1e-5f;
  c.lookat_obj = 1;
  c.eye_obj = 0;
  const fx::read_result r = read_with([&](fx::file &f) { f.cam = fx::list_of<fx::cam>({c}); });
  // The aspect line comes from printf, since 1.33333f is not exact and %g shows it to six
  // significant digits.
  EXPECT_EQ(section(r.out, "---- CamList"),
            lines({"---- CamList ----\n", "0x000e0000\n", "header  =       24 bytes\n",
                   "size    =      104 bytes\n", "cam_num =        1\n", "n ext =        0\n",
                   "u ext =        0\n", "       0       76 bytes\n", " @ cam(0)\n", "0x000e0100\n",
                   "index =        0\n", "size  =       76\n", "name  =        4\n",
                   "type  = 0x00000002\n", "cam near clip   = 0.5\n", "cam far clip    = 2000\n",
                   "cam right clip  = 1\n", "cam left clip   = -1\n", "cam top clip    = 1\n",
                   "cam bottom clip = -1\n", "cam fovy   = 60\n",
                   P("cam aspect = %g\n", double(1.33333f)), "cam scale  = 1e-05\n",
                   "cam lookat obj =        1\n", "cam eye obj    =        0\n",
                   "cam up obj     =       -1\n", "n ext =        0\n", "u ext =        0\n"}));
}

// One light of each kind of sub-light handling: type 0 with 36-byte directional sub-lights, type 1
// with a 44-byte positional one, and type 5, whose sub-lights the builder does not write.
TEST_F(Lists, LightDumpOfEachType) {
  fx::light sun;  // directional
  sun.ambient[0] = 0.25f;
  sun.subs.resize(2);
  sun.subs[1].v[0] = 0.75f;
  fx::light lamp;  // positional
  lamp.type = 1;
  lamp.subs.resize(1);
  lamp.subs[0].a1 = 30;
  lamp.subs[0].a2 = -1.5f;
  fx::light other;  // no sub-lights in the file, whatever dir_light_num says
  other.type = 5;
  other.subs.resize(2);
  other.u_ext = {0xaa, 0xbb, 0xcc, 0xdd};
  const fx::read_result r =
      read_with([&](fx::file &f) { f.light = fx::list_of<fx::light>({sun, lamp, other}); });
  // Sizes: light 0 is 48 + 2 * 36 = 120, light 1 is 48 + 44 = 92, and light 2 is 48 plus 4 user
  // bytes = 52. The list is 24 + 3 * 4 + 264 = 300. The positional sub-light has no " @@ DirLight"
  // title line.
  EXPECT_EQ(section(r.out, "---- LightList"),
            lines({"---- LightList ----\n", "0x000f0000\n", "header =       24 bytes\n",
                   "size   =      300 bytes\n", "light_num =        3\n", "n ext =        0\n",
                   "u ext =        0\n", "       0      120 bytes\n", "       1       92 bytes\n",
                   "       2       52 bytes\n",
                   // light 0
                   " @ light(0)\n", "0x000f0100\n", "index =        0\n", "header=       48\n",
                   "size  =      120\n", "name  =       -1\n", "type  = 0000000000\n",
                   "ambient_r = 0.25\n", "ambient_g = 0\n", "ambient_b = 0\n",
                   "dir_light_num =        2\n", "n ext =        0\n", "u ext =        0\n",
                   " @@ DirLight(0)\n", "0x000f0101  index =        0, size  =       36\n",
                   "color r = 1\n", "color g = 1\n", "color b = 1\n", "dir x = 0\n", "dir y = 0\n",
                   "dir z = -1\n", " @@ DirLight(1)\n",
                   "0x000f0101  index =        1, size  =       36\n", "color r = 1\n",
                   "color g = 1\n", "color b = 1\n", "dir x = 0.75\n", "dir y = 0\n",
                   "dir z = -1\n",
                   // light 1
                   " @ light(1)\n", "0x000f0100\n", "index =        1\n", "header=       48\n",
                   "size  =       92\n", "name  =       -1\n", "type  = 0x00000001\n",
                   "ambient_r = 0\n", "ambient_g = 0\n", "ambient_b = 0\n",
                   "dir_light_num =        1\n", "n ext =        0\n", "u ext =        0\n",
                   "0x000f0102  index =        0, size  =       44\n", "color r = 1\n",
                   "color g = 1\n", "color b = 1\n", "pos x = 0\n", "pos y = 0\n", "pos z = -1\n",
                   "dir a1 = 30\n", "dir a2 = -1.5\n",
                   // light 2: its blocks follow its fixed part
                   " @ light(2)\n", "0x000f0100\n", "index =        2\n", "header=       48\n",
                   "size  =       52\n", "name  =       -1\n", "type  = 0x00000005\n",
                   "ambient_r = 0\n", "ambient_g = 0\n", "ambient_b = 0\n",
                   "dir_light_num =        2\n", "n ext =        0\n", "u ext =        4\n",
                   "---- USER_EXT ----\n", "0xaabbccdd  \n",
                   // the lower-bound test counts 4 bytes a sub-light
                   "###### Warning!! ######:(Light 2)Some of number/size is incorrect. "
                   "52 < 48 + 4* 2\n"}));
  // Each sub-light gets a whole slot in memory, so a directional one leaves dir_a1 at 0. Light 2
  // keeps no sub-lights though its dir_light_num is 2.
  ASSERT_EQ(light.size(), 3u);
  EXPECT_EQ(light[1].dir_light[0].dir_a2, -1.5f);
  EXPECT_EQ(light[0].dir_light[1].dir_a1, 0.0f);  // the slot past a directional sub-light
  EXPECT_TRUE(light[2].dir_light.empty());
}

// A positional sub-light tag inside a type-0 light warns with five '#' after "Warning!!". The
// message names both the light and the sub-light.
TEST_F(Lists, LightSubLightTagWarningHasFiveHashes) {
  fx::light l;
  l.subs.resize(2);
  l.subs[1].set = {{0, 0x000f0102}};
  const fx::read_result r =
      read_with([&](fx::file &f) { f.light = fx::list_of<fx::light>({l}); });
  EXPECT_NE(r.out.find("###### Warning!! #####:(Light 0:Light 1)irregular tag. type = 0000000000, "
                       "tag = 0x000f0102\n"),
            std::string::npos);
}

// An obj with two LOD entries, one child link and a 1-byte vendor block: 88 + 4 * (2 + 2 + 1) + 1
// = 109 bytes.
fx::obj sample_obj() {
  fx::obj o;
  o.name = 1;
  o.state = 0x10;
  o.group = -3;
  o.pri = 5;
  o.billbd = 1;
  o.shape_link = 0;
  o.anim_link = 2;
  o.lod_dist = {10, 50.5f};
  o.lod_link = {2, -1};
  o.child_link = {1};
  o.n_ext = {7};
  return o;
}

// Obj 1 is a leaf with parent 0, material 3 and a -1 child link, so it takes 88 + 4 = 92 bytes.
TEST_F(Lists, ObjDumpAndLinks) {
  fx::obj leaf;
  leaf.parent_link = 0;
  leaf.mat_link = 3;
  leaf.child_link = {-1};
  const fx::read_result r =
      read_with([&](fx::file &f) { f.obj = fx::list_of<fx::obj>({sample_obj(), leaf}); });
  // The single links print as %0#10x, so -1 shows as 0xffffffff and 0 as ten zeros. Obj 0's 1-byte
  // vendor block prints only its title. The list is 24 + 2 * 4 + 109 + 92 = 233.
  EXPECT_EQ(section(r.out, "---- ObjList"),
            lines({"---- ObjList ----\n", "0x00020000\n", "header  =       24 bytes\n",
                   "size    =      233 bytes\n", "obj_num =        2\n", "n ext   =        0\n",
                   "u ext   =        0\n", "       0      109\n", "       1       92\n",
                   " @ obj(0)\n", "0x00020100\n", "index =        0\n", "size  =      109\n",
                   "name  =        1\n", "state = 0x00000010\n", "type  = 0000000000\n",
                   "group =       -3\n", "pri   = 0x00000005\n", "render cycle = 0000000000\n",
                   "render_pri = 0000000000\n", "render_type0 = 0000000000\n",
                   "render_type1 = 0000000000\n", "billbd= 0x00000001\n", "LOD   =        2\n",
                   "child =        1\n", "parent link = 0xffffffff\n", "shape link  = 0000000000\n",
                   "mat link    = 0xffffffff\n", "anim link   = 0x00000002\n",
                   "coll link   = 0xffffffff\n", "n ext   =        1\n", "u ext   =        0\n",
                   "LOD_dist   0 = 10\n", "LOD_dist   1 = 50.5\n", "LOD_link   0 =        2\n",
                   "LOD_link   1 =       -1\n", "child link  = 0x00000001\n", "---- VND_EXT ----\n",
                   " @ obj(1)\n", "0x00020100\n", "index =        1\n", "size  =       92\n",
                   "name  =       -1\n", "state = 0000000000\n", "type  = 0000000000\n",
                   "group =        0\n", "pri   = 0000000000\n", "render cycle = 0000000000\n",
                   "render_pri = 0000000000\n", "render_type0 = 0000000000\n",
                   "render_type1 = 0000000000\n", "billbd= 0000000000\n", "LOD   =        0\n",
                   "child =        1\n", "parent link = 0000000000\n", "shape link  = 0xffffffff\n",
                   "mat link    = 0x00000003\n", "anim link   = 0xffffffff\n",
                   "coll link   = 0xffffffff\n", "n ext   =        0\n", "u ext   =        0\n",
                   "child link  = 0xffffffff\n"}));
  // No line for a -1 single link, one for every child link whatever its value.
  EXPECT_EQ(link_lines(r.out),
            "@@@@ obj_0 shape_0 obj_0 shape_0\n"
            "@@@@ obj_0 anim_2 obj_0 anim_2\n"
            "@@@@ obj_0 obj_1 obj_0 obj_1\n"
            "@@@@ obj_1 mat_3 obj_1 mat_3\n"
            "@@@@ obj_1 obj_-1 obj_1 obj_-1\n");
}

// Setting the size word to 200 gives two warnings. The first compares the size-table entry, 109,
// with that word. The second recomputes the size, counting the LOD number twice (distances and
// links) plus the child count and the block bytes.
TEST_F(Lists, ObjSizeWarningShowsLodNumTwice) {
  fx::obj o = sample_obj();
  o.set = {{2, 200}};
  const fx::read_result r = read_with([&](fx::file &f) { f.obj = fx::list_of<fx::obj>({o}); });
  // 88 + 16 + 4 plus the 1-byte block is 109.
  EXPECT_NE(r.out.find("###### Warning!! ######:obj_size; 109 != 200\n"
                       "###### Warning!! ######:(Obj 0)Some of number/size is incorrect."
                       "200 != 88 + 4*(2 + 2 + 1) + 1 + 0\n"),
            std::string::npos);
}

// A list tag in obj 2's tag word is a soft error. Obj 0 and 1 stay loaded, while obj 2, obj 3 and
// the list's vendor block are left unread, although objlh.num still says 4. The part list after it
// is read as usual.
TEST_F(Lists, ObjSoftTagStopsReadingAtTheBadRecord) {
  fx::obj bad;
  bad.set = {{0, 0x00020000}};
  const fx::read_result r = read_with([&](fx::file &f) {
    f.obj = fx::list_of<fx::obj>({sample_obj(), fx::obj{}, bad, fx::obj{}});
    f.obj->n_ext = {1, 2, 3, 4};
    f.part = fx::list_of<fx::part>({fx::part{}});
  });
  EXPECT_FALSE(r.fatal);
  EXPECT_EQ(r.ret, 0);
  // The soft message prints the bad tag with %8x, so 0x20000 shows as "   20000", and the list's
  // data error line follows.
  EXPECT_EQ(r.err, P("obj[%d].h.obj_tag= %8x\n", 2, 0x20000u) + "data error. (Obj list)\n");
  const std::string dump = section(r.out, "---- ObjList");
  EXPECT_NE(dump.find(" @ obj(1)\n"), std::string::npos);
  EXPECT_EQ(dump.find(" @ obj(2)\n"), std::string::npos);
  EXPECT_EQ(dump.find("---- VND_EXT ----\n0x01020304"), std::string::npos);  // list blocks unread
  EXPECT_EQ(obj.size(), 2u);
  EXPECT_EQ(objlh.num, 4u);
  EXPECT_TRUE(objl.n_ext.empty());
  EXPECT_EQ(part.size(), 1u);  // the next list is read as usual
}

// Shape 0 has type 4, tri and mat links and two part links, 40 + 2 * 4 = 48 bytes. Shape 1 is
// bare, 40 bytes.
TEST_F(Lists, ShapeDumpLinksAndSoftTests) {
  fx::shape s;
  s.type = 4;
  s.tri_link = 7;
  s.mat_link = 2;
  s.part_link = {0, -1};
  fx::shape plain;
  const fx::read_result r =
      read_with([&](fx::file &f) { f.shape = fx::list_of<fx::shape>({s, plain}); });
  EXPECT_EQ(section(r.out, "---- ShapeList"),
            lines({"---- ShapeList ----\n", "0x00030000\n", "header =       24 bytes\n",
                   "size   =      120 bytes\n", "num   =        2\n", "n ext =        0\n",
                   "u ext =        0\n", "       0       48\n", "       1       40\n",
                   " @ shape(0)\n", "0x00030100\n", "index =        0\n", "size  =       48\n",
                   "name  =       -1\n", "type  = 0x00000004\n", "tri link = 0x00000007\n",
                   "mat link = 0x00000002\n", "part num  =        2\n", "n ext =        0\n",
                   "u ext =        0\n", "part link = 0000000000\n", "part link = 0xffffffff\n",
                   " @ shape(1)\n", "0x00030100\n", "index =        1\n", "size  =       40\n",
                   "name  =       -1\n", "type  = 0000000000\n", "tri link = 0000000000\n",
                   "mat link = 0xffffffff\n", "part num  =        0\n", "n ext =        0\n",
                   "u ext =        0\n"}));
  // Lines come from the mat link and from each part link, -1 included. The tri link gets none, and
  // the bare shape, whose mat link is -1, gives none.
  EXPECT_EQ(link_lines(r.out),
            "@@@@ shape_0 mat_2 shape_0 mat_2\n"
            "@@@@ shape_0 part_0 shape_0 part_0\n"
            "@@@@ shape_0 part_-1 shape_0 part_-1\n");

  // A wrong list tag: two lines on stderr, nothing of the list parsed; the
  // header lines are still dumped and the next list is read.
  const fx::read_result bad_list = read_with([&](fx::file &f) {
    // A wrong list tag: the header lines are printed with the bad tag and the list size 24 + 4 +
    // 48 = 76. The size table, records and links are not parsed.
    f.shape = fx::list_of<fx::shape>({s});
    f.shape->set = {{0, 0x00030001}};
    f.part = fx::list_of<fx::part>({fx::part{}});
  });
  EXPECT_EQ(bad_list.err, P("irregular tag ! %8x\n", 0x30001u) + "data error. (Shape list)\n");
  EXPECT_EQ(section(bad_list.out, "---- ShapeList"),
            lines({"---- ShapeList ----\n", "0x00030001\n", "header =       24 bytes\n",
                   "size   =       76 bytes\n", "num   =        1\n", "n ext =        0\n",
                   "u ext =        0\n"}));
  EXPECT_EQ(link_lines(bad_list.out), "");
  // Neither the records nor the size table are kept after a bad list tag.
  EXPECT_TRUE(shape.empty());
  EXPECT_TRUE(shplh.size_table.empty());
  EXPECT_EQ(part.size(), 1u);

  // A wrong record tag: the record and everything after it in the list (here
  // its 4-byte list block) are unread, and the dump, warnings and link lines
  // leave them out.
  fx::shape bad = s;
  // The wrong tag is on shape 1. The table and shape 0 are dumped; shape 1 and the list's 4-byte
  // vendor block are not. The list is 24 + 2 * 4 + 48 + 48 + 4 = 132.
  bad.set = {{0, 0x00030101}};
  const fx::read_result bad_rec = read_with([&](fx::file &f) {
    f.shape = fx::list_of<fx::shape>({s, bad});
    f.shape->n_ext = {1, 2, 3, 4};
  });
  EXPECT_EQ(bad_rec.err,
            P("shape[%d].h.shape_tag= %8x\n", 1, 0x30101u) + "data error. (Shape list)\n");
  EXPECT_EQ(section(bad_rec.out, "---- ShapeList"),
            lines({"---- ShapeList ----\n", "0x00030000\n", "header =       24 bytes\n",
                   "size   =      132 bytes\n", "num   =        2\n", "n ext =        4\n",
                   "u ext =        0\n", "       0       48\n", "       1       48\n",
                   " @ shape(0)\n", "0x00030100\n", "index =        0\n", "size  =       48\n",
                   "name  =       -1\n", "type  = 0x00000004\n", "tri link = 0x00000007\n",
                   "mat link = 0x00000002\n", "part num  =        2\n", "n ext =        0\n",
                   "u ext =        0\n", "part link = 0000000000\n", "part link = 0xffffffff\n"}));
  EXPECT_EQ(link_lines(bad_rec.out),
            "@@@@ shape_0 mat_2 shape_0 mat_2\n"
            "@@@@ shape_0 part_0 shape_0 part_0\n"
            "@@@@ shape_0 part_-1 shape_0 part_-1\n");
  // Only shape 0 is kept, and the unread vendor block leaves shapel.n_ext empty.
  EXPECT_EQ(shape.size(), 1u);
  EXPECT_TRUE(shapel.n_ext.empty());
}

// Part 0 has mat -1 and two triangles, 36 + 2 * 4 = 44 bytes. Part 1 keeps the builder's mat,
// which the dump prints with %d as -2147483648.
TEST_F(Lists, PartDumpAndMaterialSentinel) {
  fx::part p;
  p.mat = -1;
  p.tri_g_index = 2;
  p.tri_index = {5, 6};
  fx::part none;  // mat 0x80000000
  none.tri_index = {123456};
  const fx::read_result r =
      read_with([&](fx::file &f) { f.part = fx::list_of<fx::part>({p, none}); });
  EXPECT_EQ(section(r.out, "---- PartList"),
            lines({"---- PartList ----\n", "0x00090000\n", "header =       24 bytes\n",
                   "size   =      116 bytes\n", "num   =        2\n", "n ext =        0\n",
                   "u ext =        0\n", "       0       44\n", "       1       40\n",
                   " @ part(0)\n", "0x00090100\n", "index =        0\n", "size  =       44\n",
                   "name  =       -1\n", "mat   =       -1\n", "tri_g_index =        2\n",
                   "tri num  =        2\n", "n ext =        0\n", "u ext =        0\n",
                   "tri index 0     = 5\n", "tri index 1     = 6\n", " @ part(1)\n",
                   "0x00090100\n", "index =        1\n", "size  =       40\n", "name  =       -1\n",
                   "mat   = -2147483648\n", "tri_g_index =        0\n", "tri num  =        1\n",
                   "n ext =        0\n", "u ext =        0\n", "tri index 0     = 123456\n"}));
  // Part 0's -1 material gives a link line, part 1's 0x80000000 gives none, and triangle indexes
  // never give one.
  EXPECT_EQ(link_lines(r.out), "@@@@ part_0 mat_-1 part_0 mat_-1\n");
}

// A mat with every field set and two texture links: 104 + 2 * 4 = 112 bytes, in a list of 24 + 4 +
// 112 = 140. This list prints the size-table index with width 4, not 8.
TEST_F(Lists, MatDumpAndLinks) {
  fx::mat m;
  m.type = 1;
  m.shade_type = 2;
  m.color_type0 = 3;
  m.color_type1 = 4;
  m.alpha_type0 = 5;
  m.alpha_type1 = 6;
  m.prim[0] = 0.1f;
  m.prim[3] = 0.5f;
  m.usr_flag[0] = 0xffffffff;
  m.usr_flag[7] = 0x80000000;
  m.local_light = 2;
  m.tex_index = {1, 0};
  const fx::read_result r = read_with([&](fx::file &f) { f.mat = fx::list_of<fx::mat>({m}); });
  // prim_green and prim_blue are not set and show 1, fx::mat's default; prim_red comes from printf
  // since 0.1f is not exact.
  EXPECT_EQ(section(r.out, "---- MatList"),
            lines({"---- MatList ----\n", "0x000a0000\n", "header =       24 bytes\n",
                   "size   =      140 bytes\n", "num   =        1\n", "n ext =        0\n",
                   "u ext =        0\n", "   0      112\n", " @ mat(0)\n", "0x000a0100\n",
                   "index =        0\n", "size  =      112\n", "name  =       -1\n",
                   "type  = 0x00000001\n", "shade type  = 0x00000002\n",
                   "color type0 = 0x00000003\n", "color type1 = 0x00000004\n",
                   "alpha type0 = 0x00000005\n", "alpha type1 = 0x00000006\n",
                   P("prim_red    = %g\n", double(0.1f)), "prim_green  = 1\n", "prim_blue   = 1\n",
                   "prim_alpha  = 0.5\n", "usr_flag0   = 0xffffffff\n",
                   "usr_flag1   = 0000000000\n", "usr_flag2   = 0000000000\n",
                   "usr_flag3   = 0000000000\n", "usr_flag4   = 0000000000\n",
                   "usr_flag5   = 0000000000\n", "usr_flag6   = 0000000000\n",
                   "usr_flag7   = 0x80000000\n", "local light =        2\n",
                   "tex num  =        2\n", "n ext =        0\n", "u ext =        0\n",
                   "tex index = 0x00000001\n", "tex index = 0000000000\n"}));
  // One line for each texture link, in record order.
  EXPECT_EQ(link_lines(r.out),
            "@@@@ mat_0 tex_1 mat_0 tex_1\n"
            "@@@@ mat_0 tex_0 mat_0 tex_0\n");
}

// The still texture has a 28-byte area, 52 + 28 = 80 bytes. The animated one has 52 + 48 = 100.
// The list is 24 + 2 * 4 + 180 = 212.
TEST_F(Lists, TexStillAndAnimatedDumps) {
  fx::tex still;
  still.type = 3;
  still.img_w = 64;
  still.img_h = 32;
  still.tile_w = 16;
  still.tile_h = 8;
  still.offset_x = 1;
  still.offset_y = 2;
  still.img_index = 4;
  fx::tex moving;  // one scale key, no offset keys, two image keys: 20 + 12 + 16
  moving.animated = true;
  moving.frame_rate = 15;
  moving.img_w = 8;
  moving.img_h = 4;
  moving.tile_scale_key = {0};
  moving.tile_width = {8};
  moving.tile_height = {4};
  moving.tile_image_key = {0, 10};
  moving.tile_image_index = {1, -1};
  const fx::read_result r =
      read_with([&](fx::file &f) { f.tex = fx::list_of<fx::tex>({still, moving}); });
  // No warnings: each record's size agrees with its counts and its data area.
  EXPECT_EQ(r.out.find("###### Warning"), std::string::npos);
  // Each animated array prints on one line, every value followed by a space.
  EXPECT_EQ(section(r.out, "---- TexList"),
            lines({"---- TexList ----\n", "0x000b0000\n", "header =       24 bytes\n",
                   "size   =      212 bytes\n", "num   =        2\n", "n ext =        0\n",
                   "u ext =        0\n", "   0       80\n", "   1      100\n", " @ tex(0)\n",
                   "0x000b0100\n", "index =        0\n", "size  =       80\n", "name  =       -1\n",
                   "type  = 0x00000003\n", "tex wrap s = 0000000000\n",
                   "tex wrap t = 0000000000\n", "tex_anim   = 0000000000\n",
                   "tex data area size =       28 bytes\n", "tex anim frame rate =        0\n",
                   "n ext =        0\n", "u ext =        0\n", "img_w  =       64\n",
                   "img_h  =       32\n", "tile_w =       16\n", "tile_h =        8\n",
                   "offset x =        1\n", "offset y =        2\n", "img index =        4\n",
                   " @ tex(1)\n", "0x000b0100\n", "index =        1\n", "size  =      100\n",
                   "name  =       -1\n", "type  = 0000000000\n", "tex wrap s = 0000000000\n",
                   "tex wrap t = 0000000000\n", "tex_anim   = 0x00000001\n",
                   "tex data area size =       48 bytes\n", "tex anim frame rate =       15\n",
                   "n ext =        0\n", "u ext =        0\n", "img_w  =        8\n",
                   "img_h  =        4\n", "tile scale  =        1\n", "tile offset =        0\n",
                   "tile img    =        2\n", "tile scale key =        0 \n",
                   "tile width     =        8 \n", "tile height    =        4 \n",
                   "tile image key  =        0       10 \n",
                   "tile image index =        1       -1 \n"}));
  // The still and animated views of the record keep their values, and the image index stays
  // signed.
  ASSERT_EQ(tex.size(), 2u);
  EXPECT_EQ(tex[0].still.img_index, 4);
  EXPECT_EQ(tex[1].anim.tile_img_num, 2u);
  EXPECT_EQ(tex[1].tile_image_index[1], -1);
}

// Raising the area word to 40 and the size word to 90, against a built size of 80, gives three
// warnings. The last compares the area with 20 plus 4 per word of the keys: 3 words per scale or
// offset key and 2 per image key. One image key makes 28.
TEST_F(Lists, TexWarnings) {
  fx::tex moving;
  moving.animated = true;
  moving.tile_image_key = {0};
  moving.tile_image_index = {0};
  moving.set = {{9, 40}, {3, 90}};  // data area size and record size
  const fx::read_result r =
      read_with([&](fx::file &f) { f.tex = fx::list_of<fx::tex>({moving}); });
  // The num-data detail line has no line end: nothing follows in this file.
  const std::string want =
      "###### Warning!! ######:tex_size; 80 != 90\n"
      "###### Warning!! ######:(Tex 0)Some of number/size is incorrect. 90 != 52 + 4*40 + 0 + 0\n"
      "###### Warning!! ######:(Tex 0)Some of num data is incorrect. "
      "40 != 20 + 4*(0 * 3 + 0 * 3 + 1 * 2)";
  // The warnings are the last text of the dump, so the test compares the end of out with them.
  ASSERT_GE(r.out.size(), want.size());
  EXPECT_EQ(r.out.substr(r.out.size() - want.size()), want);
}

// Twenty data bytes: the record is 24 + 20 = 44, the list 24 + 4 + 44 = 72. Bytes print sixteen to
// a line as %0#4x, so 0 shows as "0000". The closing "\b " backs over the last comma.
TEST_F(Lists, TeximgDumpOfTwentyBytes) {
  fx::teximg t;
  for (uint8_t i = 0; i < 20; ++i) t.data.push_back(i);
  const fx::read_result r =
      read_with([&](fx::file &f) { f.teximg = fx::list_of<fx::teximg>({t}); });
  EXPECT_EQ(section(r.out, "---- TeximgList"),
            lines({"---- TeximgList ----\n", "0x00120000\n", "header =       24 bytes\n",
                   "size   =       72 bytes\n", "num   =        1\n", "n ext =        0\n",
                   "u ext =        0\n", "   0       44\n", " @ teximg(0)\n", "0x00120100\n",
                   "index =        0\n", "header=       24\n", "size  =       44\n",
                   "n ext =        0\n", "u ext =        0\n", "TexImgData =( size = 20 )",
                   "\n0000,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0a,0x0b,0x0c,0x0d,"
                   "0x0e,0x0f,",
                   "\n0x10,0x11,0x12,0x13,", "\b \n",
                   // a 44-byte record fails the lower bound; its data is loaded all the same
                   "###### Warning!! ######:(TexImg 0)Some of number/size is incorrect. "
                   "44 < 52 + 0 + 0\n"}));
  // The record is loaded in full despite its lower-bound warning.
  ASSERT_EQ(teximg.size(), 1u);
  EXPECT_EQ(teximg[0].data.size(), 20u);
  EXPECT_EQ(teximg[0].data[19], 19);
  // The texel bytes are held once: the record's view points into the kept list.
  EXPECT_GE(teximg[0].data.data(), bufteximg.data());
  EXPECT_LE(teximg[0].data.data() + 20, bufteximg.data() + bufteximg.size());
}

// 36 data bytes make a 60-byte record, which meets the 52-byte lower bound. 16 bytes make 40,
// which warns but still loads all 16.
TEST_F(Lists, TeximgLowerBoundAndSoftTests) {
  fx::teximg sixty;
  sixty.data.resize(36);
  fx::teximg forty;
  forty.data.resize(16);
  const fx::read_result r =
      read_with([&](fx::file &f) { f.teximg = fx::list_of<fx::teximg>({sixty, forty}); });
  EXPECT_EQ(r.out.find("(TexImg 0)"), std::string::npos);
  EXPECT_NE(r.out.find("###### Warning!! ######:(TexImg 1)Some of number/size is incorrect. "
                       "40 < 52 + 0 + 0\n"),
            std::string::npos);
  EXPECT_EQ(teximg[1].data.size(), 16u);

  // The byte image of the unchanged list. The soft-list case below builds the same list with only
  // its tag changed, so the kept list must be exactly as long.
  const fx::bytes kept = fx::build_list(fx::list_of<fx::teximg>({sixty, forty}));
  fx::teximg bad = forty;
  bad.set = {{0, 0x00120101}};
  // A wrong tag on teximg 1: teximg 0 stays, and teximg 1 is neither loaded nor dumped.
  const fx::read_result soft_rec =
      read_with([&](fx::file &f) { f.teximg = fx::list_of<fx::teximg>({sixty, bad}); });
  EXPECT_EQ(soft_rec.err,
            P("teximg[1].h.tex_img_tag= %8x\n", 0x120101u) + "data error. (TexImg list)\n");
  EXPECT_EQ(teximg.size(), 1u);
  EXPECT_EQ(section(soft_rec.out, "---- TeximgList").find("teximg(1)"), std::string::npos);

  const fx::read_result soft_list = read_with([&](fx::file &f) {
    f.teximg = fx::list_of<fx::teximg>({sixty, forty});
    // A list tag of 0x12 is soft: nothing is parsed and no size table is kept, yet the header
    // lines print with the bad tag. The list size 24 + 8 + 60 + 40 = 132 is unchanged.
    f.teximg->set = {{0, 0x12}};
  });
  EXPECT_EQ(soft_list.err, P("irregular tag ! %8x\n", 0x12u) + "data error. (TexImg list)\n");
  // Nothing is parsed, and the dump follows: the title and the header lines.
  EXPECT_EQ(section(soft_list.out, "---- TeximgList"),
            lines({"---- TeximgList ----\n", "0x00000012\n", "header =       24 bytes\n",
                   "size   =      132 bytes\n", "num   =        2\n", "n ext =        0\n",
                   "u ext =        0\n"}));
  EXPECT_TRUE(teximg.empty());
  EXPECT_TRUE(texilh.size_table.empty());
  // The whole list is still kept for the writer.
  EXPECT_EQ(bufteximg.size(), kept.size());
}

// Four groups of one key each, of types 0, 2, 3 and 4. group is a printf template of the lines
// they share; index, size, type, loop and rotation order are filled in per group.
TEST_F(Lists, AnimKeysOfEveryType) {
  fx::anim trs;
  trs.frame_rate = 30;
  trs.keys = {fx::key_trs(1, 2, 3, 0, 90, 0, 1, 1, 1, 0.5f)};
  fx::anim bob;
  bob.type = 2;
  bob.keys = {fx::key_trs(0, 0, 0, 0, 0, 0, 0, 2, 2, 2)};
  fx::anim keyed;
  keyed.type = 3;
  keyed.loop = -1;
  keyed.rotation_matrix_order = 0x12;
  keyed.keys = {fx::key_keyed(30, -1, 2, 5, 0, 0, 0, 0, 45, 0, 1, 1, 1)};
  fx::anim look;
  look.type = 4;
  look.keys = {fx::key_lookat(1, -1)};
  const fx::read_result r = read_with(
      [&](fx::file &f) { f.anim = fx::list_of<fx::anim>({trs, bob, keyed, look}); });
  EXPECT_EQ(r.out.find("###### Warning"), std::string::npos);
  const std::string group = lines({"0x000c0100\n", "index =        %d\n", "header=       48\n",
                                   "size  =      %3d\n", "name  =       -1\n", "type  = %s\n",
                                   "f.rate=       30\n", "num   =        1\n", "loop  = %8d\n",
                                   "rotation matrix order = %s\n", "n ext =        0\n",
                                   "u ext =        0\n"});
  // Group sizes: 48 + 52 for types 0 and 2, 48 + 64 for type 3, and 48 + 20 for type 4. The list
  // is 24 + 4 * 4 + 380 = 420. Each type has its own key tag and its own separators and widths.
  EXPECT_EQ(section(r.out, "---- AnimList"),
            lines({"---- AnimList ----\n", "0x000c0000\n", "header=       24 bytes\n",
                   "size  =      420 bytes\n", "num   =        4\n", "n ext =        0\n",
                   "u ext =        0\n", "       0      100 bytes\n", "       1      100 bytes\n",
                   "       2      112 bytes\n", "       3       68 bytes\n",
                   " @ AnimGroup(0)\n",
                   P(group.c_str(), 0, 100, "0000000000", 0, "0000000000"),
                   " Anim(0) ", "0x000c0101  ", "index = 0, ", "size = 52\n", "trans x = 1,\t",
                   "y = 2,\t", "z = 3\n", "rotate x = 0,\t", "y = 90,\t", "z = 0,\t",
                   "exp. flag = 0x00000001\n", "scale  x = 1,\t", "y = 1,\t", "z = 0.5\n",
                   " @ AnimGroup(1)\n",
                   P(group.c_str(), 1, 100, "0x00000002", 0, "0000000000"),
                   " Anim(0) ", "0x000c0103  ", "index = 0, ", "size = 52\n", "trans x = 0,\t",
                   "y = 0,\t", "z = 0\n", "rotate x = 0,\t", "y = 0,\t", "z = 0,\t",
                   "exp. flag = 0000000000\n", "scale  x = 2,\t", "y = 2,\t", "z = 2\n",
                   " @ AnimGroup(2)\n",
                   P(group.c_str(), 2, 112, "0x00000003", -1, "0x00000012"),
                   " Anim(0) ", "0x000c0104  ", "index = 0, ", "size = 64, ", "key = 30\n",
                   "next k   =       -1\n", "interp   =        2\n", "trans  x = 5,\t",
                   "y = 0,\t", "z = 0\n", "rotate x = 0,\t", "y = 0,\t", "z = 45, ",
                   "exp. flag = 0000000000\n", "scale  x = 1,\t", "y = 1,\t", "z = 1\n",
                   " @ AnimGroup(3)\n",
                   P(group.c_str(), 3, 68, "0x00000004", 0, "0000000000"),
                   " Anim(0) ", "0x000c0105  ", "index =        0, ", "size  =       20\n",
                   "lookat=        1\n", "upper =       -1\n"}));
  // The signed key fields next_k and upper keep -1.
  ASSERT_EQ(animg.size(), 4u);
  EXPECT_EQ(animg[2].anim[0].keyed.next_k, -1);
  EXPECT_EQ(animg[3].anim[0].lookat.upper, -1);
}

// A type-1 group writes no keys. Its three " Anim(n) " texts still print on one line with no line
// end, so the user block's title follows on that same line.
TEST_F(Lists, KeylessGroupPrintsItsAnimTextsOnOneLine) {
  fx::anim none;
  none.type = 1;
  none.set = {{7, 3}, {3, 112}};  // anim_num 3; a size that passes the lower bound
  none.u_ext = {1, 2, 3, 4};
  const fx::read_result r = read_with([&](fx::file &f) { f.anim = fx::list_of<fx::anim>({none}); });
  const std::string dump = section(r.out, "---- AnimList");
  EXPECT_NE(dump.find("u ext =        4\n Anim(0)  Anim(1)  Anim(2) ---- USER_EXT ----\n"
                      "0x01020304  \n"),
            std::string::npos)
      << dump;
  // No key slots are made and no key tags are tested, since there are no keys to read.
  EXPECT_TRUE(animg[0].anim.empty());
  EXPECT_EQ(r.out.find("irregular tag"), std::string::npos);
}

// Two type-0 keys, the second with another tag. The size word of 80 is compared with the built 48
// + 2 * 52 = 152. The lower bound counts 20 bytes per key, 48 + 40 = 88, which is also above 80.
TEST_F(Lists, AnimWarnings) {
  fx::anim a;
  a.keys = {fx::key_trs(0, 0, 0, 0, 0, 0, 0, 1, 1, 1), fx::key_trs(0, 0, 0, 0, 0, 0, 0, 1, 1, 1)};
  a.keys[1].set = {{0, 0x000c0102}};
  a.set = {{3, 80}};
  const fx::read_result r = read_with([&](fx::file &f) { f.anim = fx::list_of<fx::anim>({a}); });
  EXPECT_NE(r.out.find("###### Warning!! ######:anim_group_size; 152 != 80\n"
                       "###### Warning!! ######:(AnimGroup 0)Some of number/size is incorrect. "
                       "80 < 48 + 20* 2\n"
                       "###### Warning!! #####:(AnimGroup 0:Anim 1)irregular tag. "
                       "type = 0000000000, tag = 0x000c0102\n"),
            std::string::npos)
      << r.out;
}

// Each name record is a 16-byte head plus its text rounded up to whole words. "abcde" and
// "exactly8" take 8 bytes (24-byte records), "x" takes 4 (20). The size word of 999 is printed as
// it is.
TEST_F(Lists, NamesPrintTheirTextAndHaveNoWarnings) {
  const fx::read_result r = read_with([&](fx::file &f) {
    f.name = fx::list_of<fx::name>({{"abcde"}, {"exactly8"}, {"x"}});
    f.name->set = {{2, 999}};  // a wrong list size: the name list has no warnings
  });
  EXPECT_EQ(section(r.out, "---- NameList"),
            lines({"---- NameList ----\n", "0x00110000\n", "header =       24 bytes\n",
                   "size   =      999 bytes\n", "num   =        3\n", "n ext =        0\n",
                   "u ext =        0\n", "       0       24 bytes\n", "       1       24 bytes\n",
                   "       2       20 bytes\n",
                   " name(0) tag=0x00110100,index = 0,  name = abcde\n",
                   " name(1) tag=0x00110100,index = 1,  name = exactly8\n",
                   " name(2) tag=0x00110100,index = 2,  name = x\n"}));
  ASSERT_EQ(veldname.size(), 3u);
  // name_size is the 16-byte head plus the 5 characters, while str holds the two padded words.
  EXPECT_EQ(veldname[0].h.name_size, 21u);
  EXPECT_EQ(veldname[0].str.size(), 8u);  // 2 words for 5 characters
}

// The four warnings of the procedure, on the env list.
TEST_F(Lists, ProcedureWarnings) {
  // Three env records of 56 bytes each. The list size word is 300 against a built 24 + 12 + 168 =
  // 204, the size table says 56, 60, 56, and record 0's size word is 64.
  fx::env third;
  third.set = {{1, 3}};  // index 3 at position 2
  const fx::read_result r = read_with([&](fx::file &f) {
    f.env = fx::list_of<fx::env>({fx::env{}, fx::env{}, third});
    f.env->set = {{2, 300}};
    f.env->size_table = std::vector<uint32_t>{56, 60, 56};
    f.env->recs[0].set = {{2, 64}};
  });
  EXPECT_EQ(env.size(), 3u);
  const std::string dump = section(r.out, "---- EnvList");
  const size_t at = dump.find("###### Warning");
  ASSERT_NE(at, std::string::npos);
  // List warnings come first: the list size, then the sum of the table. Then each record may warn
  // for its table entry against its size word, for its own arithmetic when that size word is off,
  // and for its index. Env 1 gets only the table warning, because its size word of 56 is right.
  EXPECT_EQ(dump.substr(at),
            "###### Warning!! ######:env_list_size; 204 != 300\n"
            "###### Warning!! ######:(EnvList)Some of size/byte data is incorrect. "
            "204 != 24 + 4*3 + 56 + 60 + 56 + 0 + 0\n"
            "###### Warning!! ######:env_size; 56 != 64\n"
            "###### Warning!! ######:(Env 0)Some of number/size is incorrect. 64 != 56 + 0 + 0\n"
            "###### Warning!! ######:env_size; 60 != 56\n"
            "###### Warning!! ######:this_env_index; 2 != 3\n");
}

// In each list the record's index is 1 and the list size word is 1; most cases also give a record
// size off by a few bytes. The warnings are compared up to the first link line.
TEST_F(Lists, WarningWordsOfEachList) {
  struct words_case {
    const char *what;
    void (*add)(fx::file &);
    std::string warnings;
  };
  const words_case cases[] = {
      {"obj",
       [](fx::file &f) {
         f.obj = fx::list_of<fx::obj>({fx::obj{}});
         f.obj->set = {{2, 1}};
         // An obj size of 89 against 88. Its arithmetic line has no space after "incorrect.".
         f.obj->recs[0].set = {{1, 1}, {2, 89}};
       },
       "###### Warning!! ######:obj_list_size; 116 != 1\n"
       "###### Warning!! ######:obj_size; 88 != 89\n"
       "###### Warning!! ######:this_obj_index; 0 != 1\n"
       "###### Warning!! ######:(Obj 0)Some of number/size is incorrect."
       "89 != 88 + 4*(0 + 0 + 0) + 0 + 0\n"},
      {"cam",
       [](fx::file &f) {
         f.cam = fx::list_of<fx::cam>({fx::cam{}});
         f.cam->set = {{2, 1}};
         f.cam->recs[0].set = {{1, 1}, {2, 77}};
       },
       "###### Warning!! ######:cam_list_size; 104 != 1\n"
       "###### Warning!! ######:cam_size; 76 != 77\n"
       "###### Warning!! ######:this_cam_index; 0 != 1\n"
       "###### Warning!! ######:(Cam 0)Some of number/size is incorrect. 77 != 76 + 0 + 0\n"},
      {"light",
       [](fx::file &f) {
         f.light = fx::list_of<fx::light>({fx::light{}});
         f.light->set = {{2, 1}};
         // The light's size word is 40, below its 48-byte header. The lower bound with no
         // sub-lights, 48 + 4 * 0, fails as well.
         f.light->recs[0].set = {{1, 1}, {3, 40}};
       },
       "###### Warning!! ######:light_list_size; 76 != 1\n"
       "###### Warning!! ######:light_size; 48 != 40\n"
       "###### Warning!! ######:this_light_index; 0 != 1\n"
       "###### Warning!! ######:(Light 0)Some of number/size is incorrect. 40 < 48 + 4* 0\n"},
      {"shape",
       [](fx::file &f) {
         f.shape = fx::list_of<fx::shape>({fx::shape{}});
         f.shape->set = {{2, 1}};
         // One part link makes the shape 44 bytes, against a size word of 40.
         f.shape->recs[0].part_link = {1};
         f.shape->recs[0].set = {{1, 1}, {2, 40}};
       },
       "###### Warning!! ######:shape_list_size; 72 != 1\n"
       "###### Warning!! ######:shape_size; 44 != 40\n"
       "###### Warning!! ######:this_shape_index; 0 != 1\n"
       "###### Warning!! ######:(Shape 0)Some of number/size is incorrect. "
       "40 != 40 + 4*1 + 0 + 0\n"},
      {"part",
       [](fx::file &f) {
         f.part = fx::list_of<fx::part>({fx::part{}});
         f.part->set = {{2, 1}};
         f.part->recs[0].set = {{1, 1}, {2, 37}};
       },
       "###### Warning!! ######:part_list_size; 64 != 1\n"
       "###### Warning!! ######:part_size; 36 != 37\n"
       "###### Warning!! ######:this_part_index; 0 != 1\n"
       "###### Warning!! ######:(Part 0)Some of number/size is incorrect. "
       "37 != 36 + 4*0 + 0 + 0\n"},
      {"mat",
       [](fx::file &f) {
         f.mat = fx::list_of<fx::mat>({fx::mat{}});
         f.mat->set = {{2, 1}};
         f.mat->recs[0].set = {{1, 1}, {2, 105}};
       },
       "###### Warning!! ######:mat_list_size; 132 != 1\n"
       "###### Warning!! ######:mat_size; 104 != 105\n"
       "###### Warning!! ######:this_mat_index; 0 != 1\n"
       "###### Warning!! ######:(Mat 0)Some of number/size is incorrect. "
       "105 != 104 + 4*0 + 0 + 0\n"},
      {"tex",
       [](fx::file &f) {
         f.tex = fx::list_of<fx::tex>({fx::tex{}});
         f.tex->set = {{2, 1}};
         // tex, tex_img and anim change only the index and list size, so only those two warnings
         // appear.
         f.tex->recs[0].set = {{1, 1}};
       },
       "###### Warning!! ######:tex_list_size; 108 != 1\n"
       "###### Warning!! ######:this_tex_index; 0 != 1\n"},
      {"tex_img",
       [](fx::file &f) {
         f.teximg = fx::list_of<fx::teximg>({fx::teximg{}});
         // 28 data bytes make the record 52, which meets the lower bound. The list is 24 + 4 + 52
         // = 80.
         f.teximg->recs[0].data.resize(28);
         f.teximg->set = {{2, 1}};
         f.teximg->recs[0].set = {{1, 1}};
       },
       "###### Warning!! ######:tex_img_list_size; 80 != 1\n"
       "###### Warning!! ######:this_tex_img_index; 0 != 1\n"},
      {"anim",
       [](fx::file &f) {
         f.anim = fx::list_of<fx::anim>({fx::anim{}});
         f.anim->set = {{2, 1}};
         f.anim->recs[0].set = {{1, 1}};
       },
       "###### Warning!! ######:anim_list_size; 76 != 1\n"
       "###### Warning!! ######:this_anim_group_index; 0 != 1\n"},
  };
  for (const words_case &c : cases) {
    const fx::read_result r = read_with(c.add);
    const size_t at = r.out.find("###### Warning");
    ASSERT_NE(at, std::string::npos) << c.what;
    EXPECT_EQ(r.out.substr(at, r.out.find("@@@@ ", at) - at), c.warnings) << c.what;
  }
}

// A list of one record whose size-table entry is 4 more than the record.
template <class R>
void entry_four_over(std::optional<fx::list<R>> &l, uint32_t size, R rec = {}) {
  // Replaces the list with one record and gives it a size-table entry 4 above the record's built
  // size.
  l = fx::list_of<R>({rec});
  l->size_table = std::vector<uint32_t>{size + 4};
}

// The list-sum warning and the size-table warning in each list's words.
TEST_F(Lists, SizeSumWarningOfEachList) {
  struct sum_case {
    const char *paren, *size_word;
    uint32_t rec_size;
    void (*add)(fx::file &);
  };
  // rec_size is each record type's built size without links or blocks. Only the teximg case needs
  // data to reach its 52.
  const sum_case cases[] = {
      {"(CamList)", "cam_size", 76, [](fx::file &f) { entry_four_over(f.cam, 76); }},
      {"(LightList)", "light_size", 48, [](fx::file &f) { entry_four_over(f.light, 48); }},
      {"(ObjList)", "obj_size", 88, [](fx::file &f) { entry_four_over(f.obj, 88); }},
      {"(ShapeList)", "shape_size", 40, [](fx::file &f) { entry_four_over(f.shape, 40); }},
      {"(PartList)", "part_size", 36, [](fx::file &f) { entry_four_over(f.part, 36); }},
      {"(MatList)", "mat_size", 104, [](fx::file &f) { entry_four_over(f.mat, 104); }},
      {"(TexList)", "tex_size", 80, [](fx::file &f) { entry_four_over(f.tex, 80); }},
      {"(TexImgList)", "tex_img_size", 52,
       [](fx::file &f) {
         fx::teximg t;  // 28 data bytes: the lower bound of 52 is met
         t.data.resize(28);
         entry_four_over(f.teximg, 52, t);
       }},
      {"(AnimList)", "anim_group_size", 48, [](fx::file &f) { entry_four_over(f.anim, 48); }},
  };
  for (const sum_case &c : cases) {
    const fx::read_result r = read_with(c.add);
    const uint32_t e = c.rec_size;
    // For one record of size e, the sum warning compares the list size 24 + 4 + e with 24 + 4 * 1
    // + (e + 4) + 0 + 0. The table-entry warning, e + 4 against e, follows.
    const std::string want =
        P("###### Warning!! ######:%sSome of size/byte data is incorrect. ", c.paren) +
        P("%d != %d + 4*%d", int(24 + 4 + e), 24, 1) + P(" + %d", int(e + 4)) +
        P(" + %d + %d\n", 0, 0) +
        P("###### Warning!! ######:%s; %d != %d\n", c.size_word, int(e + 4), int(e));
    const size_t at = r.out.find("###### Warning");
    ASSERT_NE(at, std::string::npos) << c.paren;
    EXPECT_EQ(r.out.substr(at, r.out.find("@@@@ ", at) - at), want) << c.paren;
  }
}

// Fatal tests: the process would end with status 255; here the load ends. The
// failing list prints nothing, everything before it is out.
TEST_F(Lists, FatalTestsStopBeforeTheFailingList) {
  // Each case breaks one tag or one count. The load ends fatal, stderr holds the message, and out
  // ends with the scene dump plus what the failing list prints. The list's title appears nowhere
  // before that tail.
  struct fatal_case {
    const char *what;
    void (*add)(fx::file &);
    const char *title;
    std::string err;
    std::string out_tail;  // what the failing list prints (capacity tests)
  };
  const fatal_case cases[] = {
      {"env list tag", [](fx::file &f) {
         f.env = fx::list_of<fx::env>({});
         // These tag mismatches end the load, unlike the soft tag errors in the obj, shape and
         // teximg tests above.
         f.env->set = {{0, 0x100001}};
       }, "---- EnvList", "irregular tag ! 0x00100001 != 0x00100000\n", ""},
      {"second env record tag", [](fx::file &f) {
         f.env = fx::list_of<fx::env>({fx::env{}, fx::env{}});
         f.env->recs[1].set = {{0, 0x00100101}};
       }, "---- EnvList", "irregular tag ! 0x00100101 != 0x00100100\n", ""},
      {"cam record tag", [](fx::file &f) {
         f.cam = fx::list_of<fx::cam>({fx::cam{}});
         f.cam->recs[0].set = {{0, 0}};
       }, "---- CamList", "irregular tag ! 0000000000 != 0x000e0100\n", ""},
      {"light list tag", [](fx::file &f) {
         f.light = fx::list_of<fx::light>({});
         f.light->set = {{0, 0x000f0100}};
       }, "---- LightList", "irregular tag ! 0x000f0100 != 0x000f0000\n", ""},
      {"obj list tag", [](fx::file &f) {
         f.obj = fx::list_of<fx::obj>({});
         f.obj->set = {{0, 1}};
       }, "---- ObjList", "irregular tag ! 0x00000001 != 0x00020000\n", ""},
      {"part record tag", [](fx::file &f) {
         f.part = fx::list_of<fx::part>({fx::part{}});
         f.part->recs[0].set = {{0, 0x00090000}};
       }, "---- PartList", "irregular tag ! 0x00090000 != 0x00090100\n", ""},
      {"mat list tag", [](fx::file &f) {
         f.mat = fx::list_of<fx::mat>({});
         f.mat->set = {{0, 0}};
       }, "---- MatList", "irregular tag ! 0000000000 != 0x000a0000\n", ""},
      {"tex record tag", [](fx::file &f) {
         f.tex = fx::list_of<fx::tex>({fx::tex{}});
         f.tex->recs[0].set = {{0, 0x000b0101}};
       }, "---- TexList", "irregular tag ! 0x000b0101 != 0x000b0100\n", ""},
      {"anim record tag", [](fx::file &f) {
         f.anim = fx::list_of<fx::anim>({fx::anim{}});
         f.anim->recs[0].set = {{0, 0x000c0101}};
       }, "---- AnimList", "irregular tag ! 0x000c0101 != 0x000c0100\n", ""},
      {"name record tag", [](fx::file &f) {
         f.name = fx::list_of<fx::name>({{"a"}});
         f.name->recs[0].set = {{0, 0x00110000}};
       }, "---- NameList", "irregular tag ! 0x00110000 != 0x00110100\n", ""},
      {"cam list tag", [](fx::file &f) {
         f.cam = fx::list_of<fx::cam>({});
         f.cam->set = {{0, 0x000e0100}};
       }, "---- CamList", "irregular tag ! 0x000e0100 != 0x000e0000\n", ""},
      {"light record tag", [](fx::file &f) {
         f.light = fx::list_of<fx::light>({fx::light{}});
         f.light->recs[0].set = {{0, 0x000f0101}};
       }, "---- LightList", "irregular tag ! 0x000f0101 != 0x000f0100\n", ""},
      {"part list tag", [](fx::file &f) {
         f.part = fx::list_of<fx::part>({});
         f.part->set = {{0, 0x00090100}};
       }, "---- PartList", "irregular tag ! 0x00090100 != 0x00090000\n", ""},
      {"mat record tag", [](fx::file &f) {
         f.mat = fx::list_of<fx::mat>({fx::mat{}});
         f.mat->recs[0].set = {{0, 0x000a0000}};
       }, "---- MatList", "irregular tag ! 0x000a0000 != 0x000a0100\n", ""},
      {"tex list tag", [](fx::file &f) {
         f.tex = fx::list_of<fx::tex>({});
         f.tex->set = {{0, 0x000b0100}};
       }, "---- TexList", "irregular tag ! 0x000b0100 != 0x000b0000\n", ""},
      {"anim list tag", [](fx::file &f) {
         f.anim = fx::list_of<fx::anim>({});
         f.anim->set = {{0, 0x000c0101}};
       }, "---- AnimList", "irregular tag ! 0x000c0101 != 0x000c0000\n", ""},
      {"name list tag", [](fx::file &f) {
         f.name = fx::list_of<fx::name>({});
         f.name->set = {{0, 0x00110100}};
       }, "---- NameList", "irregular tag ! 0x00110100 != 0x00110000\n", ""},
      {"cam size table", [](fx::file &f) {
         f.cam = fx::list_of<fx::cam>({});
         // A size table of 7 entries needs 4 * 7 = 28 bytes in a 24-byte list. printlist shows the
         // first 7 bytes, one whole word.
         f.cam->set = {{3, 7}};
       }, "---- CamList", "data error in --- CamList ---\n list 24 bytes < data 4 * 7\n",
       "data error in list below\n---- CamList ----\n0x000e0000  \n"},
      {"light size table", [](fx::file &f) {
         f.light = fx::list_of<fx::light>({});
         f.light->set = {{3, 7}};
       }, "---- LightList", "data error in --- LightList ---\n list 24 bytes < data 4 * 7\n",
       "data error in list below\n---- LightList ----\n0x000f0000  \n"},
      {"tex_img size table", [](fx::file &f) {
         f.teximg = fx::list_of<fx::teximg>({});
         f.teximg->set = {{3, 7}};
       }, "---- TeximgList", "data error in --- TexImgList ---\n list 24 bytes < data 4 * 7\n",
       "data error in list below\n---- TexImgList ----\n0x00120000  \n"},
      {"anim size table", [](fx::file &f) {
         f.anim = fx::list_of<fx::anim>({});
         f.anim->set = {{3, 7}};
       }, "---- AnimList", "data error in --- AnimList ---\n list 24 bytes < data 4 * 7\n",
       "data error in list below\n---- AnimList ----\n0x000c0000  \n"},
      {"shape part links", [](fx::file &f) {
         f.shape = fx::list_of<fx::shape>({fx::shape{}});
         // 18 part links need 72 bytes; the list is only 24 + 4 + 40 = 68. printlist shows 18
         // bytes, four words.
         f.shape->recs[0].set = {{7, 18}};
       }, "---- ShapeList", "data error in --- ShapeList ---\n list 68 bytes < data 4 * 18\n",
       "data error in list below\n---- ShapeList ----\n"
       "0x00030000  0x00000018  0x00000044  0x00000001  \n"},
      {"mat texture links", [](fx::file &f) {
         f.mat = fx::list_of<fx::mat>({fx::mat{}});
         // 34 texture links need 136 bytes against 24 + 4 + 104 = 132. The 34 bytes shown are
         // eight whole words.
         f.mat->recs[0].set = {{23, 34}};
       }, "---- MatList", "data error in --- MatList ---\n list 132 bytes < data 4 * 34\n",
       "data error in list below\n---- MatList ----\n"
       "0x000a0000  0x00000018  0x00000084  0x00000001  0000000000  0000000000  \n"
       "0x00000068  0x000a0100  \n"},
      {"tex_img data", [](fx::file &f) {
         f.teximg = fx::list_of<fx::teximg>({fx::teximg{}});
         f.teximg->recs[0].set = {{3, 24 + 53}};  // 53 data bytes in a 52-byte list
       }, "---- TeximgList", "data error in --- TexImgList ---\n list 52 bytes < data 1 * 53\n",
       // the whole list, and nothing past it
       "data error in list below\n---- TexImgList ----\n"
       "0x00120000  0x00000018  0x00000034  0x00000001  0000000000  0000000000  \n"
       "0x00000018  0x00120100  0000000000  0x00000018  0x0000004d  0000000000  \n"
       "0000000000  \n"},
      {"env size table", [](fx::file &f) {
         f.env = fx::list_of<fx::env>({});
         f.env->set = {{3, 7}};
       }, "---- EnvList", "data error in --- EnvList ---\n list 24 bytes < data 4 * 7\n",
       // printlist shows the first `count` bytes: 7 bytes, one word
       "data error in list below\n---- EnvList ----\n0x00100000  \n"},
      {"shape size table", [](fx::file &f) {
         f.shape = fx::list_of<fx::shape>({fx::shape{}});
         // 100 entries need 400 bytes. printlist shows no more than the list's own 68, so 17
         // words.
         f.shape->set = {{3, 100}};
       }, "---- ShapeList",
       "data error in --- ShapeList ---\n list 68 bytes < data 4 * 100\n",
       // at most the list's own 68 bytes: 17 words
       "data error in list below\n---- ShapeList ----\n"
       "0x00030000  0x00000018  0x00000044  0x00000064  0000000000  0000000000  \n"
       "0x00000028  0x00030100  0000000000  0x00000028  0xffffffff  0000000000  \n"
       "0000000000  0xffffffff  0000000000  0000000000  0000000000  \n"},
      {"obj child count", [](fx::file &f) {
         f.obj = fx::list_of<fx::obj>({fx::obj{}});
         // 30 child links need 120 bytes against 24 + 4 + 88 = 116. The 30 bytes shown are seven
         // words.
         f.obj->recs[0].set = {{14, 30}};
       }, "---- ObjList", "data error in --- ObjList ---\n list 116 bytes < data 4 * 30\n",
       "data error in list below\n---- ObjList ----\n"
       "0x00020000  0x00000018  0x00000074  0x00000001  0000000000  0000000000  \n"
       "0x00000058  \n"},
      {"obj child count after lod arrays that do not fit", [](fx::file &f) {
         f.obj = fx::list_of<fx::obj>({fx::obj{}});
         // A LOD count of 1000 as well gives the same message and dump as the child count alone.
         f.obj->recs[0].set = {{13, 1000}, {14, 30}};
       }, "---- ObjList", "data error in --- ObjList ---\n list 116 bytes < data 4 * 30\n",
       "data error in list below\n---- ObjList ----\n"
       "0x00020000  0x00000018  0x00000074  0x00000001  0000000000  0000000000  \n"
       "0x00000058  \n"},
      {"part triangles", [](fx::file &f) {
         f.part = fx::list_of<fx::part>({fx::part{}});
         // 17 triangles need 68 bytes in a 64-byte list; 17 bytes are four whole words.
         f.part->recs[0].set = {{6, 17}};
       }, "---- PartList", "data error in --- PartList ---\n list 64 bytes < data 4 * 17\n",
       "data error in list below\n---- PartList ----\n"
       "0x00090000  0x00000018  0x00000040  0x00000001  \n"},
      {"directional sub-lights", [](fx::file &f) {
         f.light = fx::list_of<fx::light>({fx::light{}});
         // The test counts 36 bytes per directional sub-light: 108 > 24 + 4 + 48 = 76. 3 bytes are
         // no whole word, so only the title prints.
         f.light->recs[0].set = {{9, 3}};
       }, "---- LightList", "data error in --- LightList ---\n list 76 bytes < data 36 * 3\n",
       "data error in list below\n---- LightList ----\n"},
      {"tex_img records", [](fx::file &f) {
         // Four empty records make 24 + 16 + 96 = 136 bytes, but the test counts 36 per record,
         // 144. 4 bytes show one word.
         f.teximg = fx::list_of<fx::teximg>({fx::teximg{}, fx::teximg{}, fx::teximg{},
                                              fx::teximg{}});
       }, "---- TeximgList",
       "data error in --- TexImgList ---\n list 136 bytes < data 36 * 4\n",
       "data error in list below\n---- TexImgList ----\n0x00120000  \n"},
      {"name words", [](fx::file &f) {
         f.name = fx::list_of<fx::name>({{"a"}});
         // A name_size of 68 claims 52 text bytes, 13 words: 4 * 13 > 24 + 4 + 20 = 48. printlist
         // shows 13 bytes, three words.
         f.name->recs[0].set = {{3, 16 + 52}};
       }, "---- NameList", "data error in --- NameList ---\n list 48 bytes < data 4 * 13\n",
       "data error in list below\n---- NameList ----\n0x00110000  0x00000018  0x00000030  \n"},
  };
  // The scene-only dump from the scene's title on, which every fatal case prints before its
  // failing list.
  const std::string before = fx::read(fx::build(scene_only())).out;
  const std::string scene_dump = before.substr(before.find("---- SceneList"));
  for (const fatal_case &c : cases) {
    const fx::read_result r = read_with(c.add);
    EXPECT_TRUE(r.fatal) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    const std::string want = scene_dump + c.out_tail;
    ASSERT_GE(r.out.size(), want.size()) << c.what;
    EXPECT_EQ(r.out.substr(r.out.size() - want.size()), want) << c.what;
    // Apart from the tail, the failing list's title must not appear anywhere.
    EXPECT_EQ(r.out.substr(0, r.out.size() - c.out_tail.size()).find(c.title), std::string::npos)
        << c.what;
  }
}

// In links mode the output is, for each link line of the full dump, the text after "@@@@ " with
// its line end, and nothing else. Quiet mode prints nothing at all.
TEST_F(Lists, LinksModePrintsOnlyTheFourFields) {
  const fx::bytes b = fx::build(fx::sample());
  const std::string full = fx::read(b).out;
  const fx::read_result r = fx::read(b, veld_output::links);
  std::string want;
  // Skips the six characters "\n@@@@ " and takes everything up to and including the next line end.
  for (size_t at = 0; (at = full.find("\n@@@@ ", at)) != std::string::npos; ++at)
    want += full.substr(at + 6, full.find('\n', at + 1) - at - 5);
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.err, "");
  // The tables are filled in links mode as in the full dump: the sample's three objs are loaded.
  EXPECT_EQ(obj.size(), 3u);  // the tables are loaded all the same
  EXPECT_EQ(fx::read(b, veld_output::quiet).out, "");
}

}  // namespace
