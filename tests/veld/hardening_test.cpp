// Faults of the reader's rules as written, and what it does instead; and
// counts and sizes that claim more than a list holds.
#include <unistd.h>

#include <cstdio>

#include "expect.h"

namespace {

template <class F>
fx::read_result read_with(F add) {
  fx::file f = scene_only();
  add(f);
  return fx::read(fx::build(f));
}

using Hardening = VeldTest;

// Directional sub-lights take 36 bytes in the file: ten of them fit in a
// 436-byte list, though ten 44-byte slots would not.
TEST_F(Hardening, LightCapacityCountsTheSubLightsFileSize) {
  fx::light l;
  l.subs.resize(10);
  const fx::read_result r = read_with([&](fx::file &f) { f.light = fx::list_of<fx::light>({l}); });
  ASSERT_EQ(fh.light_list_size, 436u);
  EXPECT_FALSE(r.fatal);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(light.size(), 1u);
  EXPECT_EQ(light[0].dir_light.size(), 10u);
  EXPECT_EQ(light[0].dir_light[9].tag, 0x000f0101u);

  // Positional sub-lights are 44 bytes, and the message names the size used.
  fx::light lamp;
  lamp.type = 1;
  lamp.subs.resize(1);
  lamp.set = {{9, 3}};
  const fx::read_result p =
      read_with([&](fx::file &f) { f.light = fx::list_of<fx::light>({lamp}); });
  EXPECT_TRUE(p.fatal);
  EXPECT_EQ(p.err, "data error in --- LightList ---\n list 120 bytes < data 44 * 3\n");
}

// name_size one to three bytes below the header size: no string words, and
// neither the dump nor get_name_string takes the near-4 GB length.
TEST_F(Hardening, NameSizeJustBelowTheHeaderSize) {
  for (uint32_t below : {1u, 2u, 3u}) {
    fx::name n;
    n.set = {{3, 16 - below}};
    // The record is its 16 bytes alone.
    const fx::read_result r =
        read_with([&](fx::file &f) { f.name = fx::list_of<fx::name>({n, {"next"}}); });
    EXPECT_FALSE(r.fatal) << below;
    EXPECT_EQ(r.err, "") << below;
    EXPECT_NE(r.out.find(" name(0) tag=0x00110100,index = 0,  name = \n name(1) "),
              std::string::npos)
        << below;
    ASSERT_EQ(veldname.size(), 2u);
    EXPECT_TRUE(veldname[0].str.empty());
    char buf[64] = "garbage";
    fx::capture cap;
    EXPECT_STREQ(get_name_string(buf, 0), "");
    EXPECT_STREQ(get_name_string(buf, 1), "next");
    EXPECT_EQ(cap.out, "index = 0\nindex = 1\n");
    veld_release();
  }
}

// Counts without a capacity test never make the reader allocate or read more
// than the list holds: the record that claims too much is not loaded, the
// records before it are, and "data error" names the list.
TEST_F(Hardening, UnguardedCountsStopAtTheListsEnd) {
  struct count_case {
    const char *what;
    void (*add)(fx::file &);
    const char *err;
    size_t (*loaded)();
  };
  const count_case cases[] = {
      {"obj lod_num",
       [](fx::file &f) {
         f.obj = fx::list_of<fx::obj>({fx::obj{}, fx::obj{}});
         f.obj->recs[1].set = {{13, 0x40000000}};
       },
       "data error. (Obj list)\n", [] { return obj.size(); }},
      {"obj size table",
       [](fx::file &f) {
         f.obj = fx::list_of<fx::obj>({fx::obj{}});
         f.obj->set = {{3, 0x20000000}};
       },
       "data error. (Obj list)\n", [] { return obj.size() + objlh.size_table.size() + 1; }},
      {"part size table",
       [](fx::file &f) {
         f.part = fx::list_of<fx::part>({fx::part{}});
         f.part->set = {{3, 0xffffffff}};
       },
       "data error. (Part list)\n", [] { return part.size() + partlh.size_table.size() + 1; }},
      {"mat size table",
       [](fx::file &f) {
         f.mat = fx::list_of<fx::mat>({fx::mat{}});
         f.mat->set = {{3, 0x7fffffff}};
       },
       "data error. (Mat list)\n", [] { return mat.size() + matlh.size_table.size() + 1; }},
      {"tex size table",
       [](fx::file &f) {
         f.tex = fx::list_of<fx::tex>({fx::tex{}});
         f.tex->set = {{3, 0x40000001}};
       },
       "data error. (Tex list)\n", [] { return tex.size() + texlh.size_table.size() + 1; }},
      {"anim keys",
       [](fx::file &f) {
         f.anim = fx::list_of<fx::anim>({fx::anim{}, fx::anim{}});
         f.anim->recs[1].keys = {fx::key_lookat(0, 0)};
         f.anim->recs[1].type = 4;
         f.anim->recs[1].set = {{7, 0x10000000}};
       },
       "data error. (Anim list)\n", [] { return animg.size(); }},
      {"name size table",
       [](fx::file &f) {
         f.name = fx::list_of<fx::name>({{"a"}});
         f.name->set = {{3, 0x3fffffff}};
       },
       "data error. (Name list)\n", [] { return veldname.size() + namelh.size_table.size() + 1; }},
  };
  for (const count_case &c : cases) {
    const fx::read_result r = read_with(c.add);
    EXPECT_FALSE(r.fatal) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(c.loaded(), 1u) << c.what;
  }
}

// The tile counts of an animated texture are words of its data area.
TEST_F(Hardening, AnimatedTextureCountsBeyondTheList) {
  fx::tex t;
  t.animated = true;
  t.tile_image_key = {0};
  t.tile_image_index = {0};
  fx::file f = scene_only();
  f.tex = fx::list_of<fx::tex>({fx::tex{}, t});
  fx::bytes b = fx::build(f);
  // tile_img_num is the last word of the second record's 5-word area head;
  // the record ends with its two 4-byte image arrays.
  const size_t count_at = b.size() - 8 - 4;
  b[count_at] = 0x40;
  const fx::read_result r = fx::read(b);
  EXPECT_FALSE(r.fatal);
  EXPECT_EQ(r.err, "data error. (Tex list)\n");
  EXPECT_EQ(tex.size(), 1u);
}

// A group whose type has no keys in the file allocates no slots, and its
// " Anim(%d) " texts stop at the number of 20-byte keys the list could hold.
TEST_F(Hardening, KeylessGroupWithACorruptCount) {
  fx::anim a;
  a.type = 7;
  a.set = {{7, 0xffffffff}};
  const fx::read_result r = read_with([&](fx::file &f) { f.anim = fx::list_of<fx::anim>({a}); });
  EXPECT_FALSE(r.fatal);
  ASSERT_EQ(animg.size(), 1u);
  EXPECT_TRUE(animg[0].anim.empty());
  EXPECT_EQ(fh.anim_list_size, 76u);
  size_t texts = 0;
  for (size_t at = 0; (at = r.out.find(" Anim(", at)) != std::string::npos; ++at) ++texts;
  EXPECT_EQ(texts, 76u / 20);
  EXPECT_NE(r.out.find(" Anim(0)  Anim(1)  Anim(2) ###### Warning!! ######:(AnimGroup 0)"),
            std::string::npos);
}

// Size sums do not wrap at 32 bits: sizes whose 32-bit sums match do not
// pass. Printed numbers stay the 32-bit values.
TEST_F(Hardening, SumsDoNotWrap) {
  {  // header blocks: 0x80000000 + 0x80000000 + 100 is 100 in 32 bits
    fx::file f = scene_only();
    f.set = {{23, 0x80000000}, {24, 0x80000000}};
    const fx::read_result r = fx::read(fx::build(f));
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.err, "Incorrect file header size.\n");
  }
  {  // list sizes: 1 + 0xffffffff adds nothing in 32 bits
    fx::file f = scene_only();
    f.set = {{10, 1}, {22, 0xffffffff}};
    const fx::read_result r = fx::read(fx::build(f));
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.err, "file size=144,sum of list=144\nSome of list_num data is incorrect.\n");
  }
  {  // scene: 4 * 0x40000000 links is 0 in 32 bits
    fx::file f = scene_only();
    f.scene.set = {{5, 0x40000000}};
    const fx::read_result r = fx::read(fx::build(f));
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.err, "size error. (scene list)\n");
    EXPECT_TRUE(scene_obj_link_index.empty());
  }
  {  // list check: two size-table entries that add up past 2^32
    const fx::read_result r = read_with([](fx::file &f) {
      f.env = fx::list_of<fx::env>({fx::env{}, fx::env{}});
      f.env->size_table = std::vector<uint32_t>{56 + 0x80000000u, 0x80000000u};
    });
    EXPECT_NE(r.out.find("###### Warning!! ######:(EnvList)Some of size/byte data is incorrect. "
                         "144 != 24 + 4*2 + -2147483592 + -2147483648 + 0 + 0\n"),
              std::string::npos)
        << r.out;
  }
  {  // record check: 4 * dir_light_num wraps to 0 for a light without sub-lights
    fx::light l;
    l.type = 2;
    l.set = {{9, 0x40000000}};
    const fx::read_result r =
        read_with([&](fx::file &f) { f.light = fx::list_of<fx::light>({l}); });
    EXPECT_NE(r.out.find("###### Warning!! ######:(Light 0)Some of number/size is incorrect. "
                         "48 < 48 + 4* 1073741824\n"),
              std::string::npos);
  }
  {  // and 20 * anim_num for a keyless group
    fx::anim a;
    a.type = 1;
    a.set = {{7, 0x0ccccccd}, {3, 52}};  // 20 * 0x0ccccccd is 4 in 32 bits
    const fx::read_result r = read_with([&](fx::file &f) { f.anim = fx::list_of<fx::anim>({a}); });
    EXPECT_NE(r.out.find("(AnimGroup 0)Some of number/size is incorrect. "
                         "52 < 48 + 20* 214748365\n"),
              std::string::npos);
  }
}

// A version-0x0200 file skips the list-sum test; its lists are still read
// only within the file.
TEST_F(Hardening, Veld2ListsStayInsideTheFile) {
  fx::file f = scene_only();
  f.version = 0x0200;
  f.obj = fx::list_of<fx::obj>({fx::obj{}, fx::obj{}});
  f.obj->recs[1].child_link = {0, 0, 0};
  f.name = fx::list_of<fx::name>({{"abc"}});
  {
    // The obj list claims 1000 bytes more than the file has left.
    fx::file g = f;
    g.set = {{8, uint32_t(fx::build_list(*f.obj).size() + 1000)}};
    const fx::read_result r = fx::read(fx::build(g));
    EXPECT_EQ(r.ret, 0);
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(obj.size(), 2u);  // the list's own records fit
    EXPECT_TRUE(veldname.empty());  // nothing is left for the name list
    EXPECT_EQ(r.err, "data error. (Name list)\n");
  }
  {
    // A scene cut short by the end of the file.
    fx::file g = scene_only();
    g.version = 0x0200;
    g.scene.obj = {1, 2, 3};
    fx::bytes c = fx::build(g);
    c.resize(c.size() - 8);
    c[7] = uint8_t(c.size());  // file_size, so the length test passes
    const fx::read_result r = fx::read(c);
    EXPECT_EQ(r.ret, 0);
    EXPECT_EQ(r.err, "size error. (scene list)\n");
  }
  {
    // Header blocks larger than the file.
    fx::file g = scene_only();
    g.version = 0x0200;
    g.set = {{3, 100 + 4096}, {23, 4096}};
    const fx::read_result r = fx::read(fx::build(g));
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.err, "Incorrect file header size.\n");
  }
}

// Lists shorter than their own header, blocks that run past the list.
TEST_F(Hardening, ShortListsAndBlocks) {
  {
    const fx::read_result r = read_with([](fx::file &f) {
      f.cam = fx::list<fx::cam>{};
      f.cam->raw = fx::bytes{0, 0x0e, 0, 0, 0, 0, 0, 24};
    });
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.err, "data error. (Cam list)\n");
    EXPECT_EQ(section(r.out, "---- CamList"), "");
  }
  {
    const fx::read_result r = read_with([](fx::file &f) {
      f.env = fx::list_of<fx::env>({fx::env{}, fx::env{}});
      f.env->recs[1].set = {{13, 1000}};  // a user block past the list's end
      f.env->n_ext = {1, 2, 3, 4};
    });
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.err, "data error. (Env list)\n");
    EXPECT_EQ(env.size(), 1u);
    EXPECT_TRUE(envl.n_ext.empty());
    EXPECT_EQ(section(r.out, "---- EnvList").find("VND_EXT"), std::string::npos);
  }
  {
    const fx::read_result r = read_with([](fx::file &f) {
      f.part = fx::list_of<fx::part>({fx::part{}});
      f.part->set = {{5, 100}};  // the list's user block
    });
    EXPECT_EQ(r.err, "data error. (Part list)\n");
    EXPECT_EQ(part.size(), 1u);
  }
}

// Damaged and cut-short files read from a path, as the checker reads them
// (one read per list, the length measured on the file), give what the same
// bytes give from memory.
TEST_F(Hardening, DamagedFilesThroughTheFilePath) {
  const fx::bytes sample = fx::build(fx::sample());
  fx::file v2 = fx::sample();
  v2.version = 0x0200;
  fx::bytes v2_cut = fx::build(v2);
  v2_cut.resize(v2_cut.size() * 2 / 3);  // the later lists run past the end
  const uint32_t cut = uint32_t(v2_cut.size());
  for (int i = 0; i < 4; ++i) v2_cut[4 + size_t(i)] = uint8_t(cut >> (24 - 8 * i));  // file_size
  fx::file bad_env = fx::sample();
  bad_env.env->recs[0].set = {{0, 0}};
  fx::file short_cam = scene_only();
  short_cam.cam = fx::list<fx::cam>{};
  short_cam.cam->raw = fx::bytes{0, 0x0e, 0, 0, 0, 0, 0, 24};
  fx::bytes truncated = sample;
  truncated.resize(sample.size() / 2);
  struct path_case {
    const char *what;
    fx::bytes file;
  };
  const path_case cases[] = {
      {"version 0x0200, cut short", v2_cut},
      {"fatal record tag", fx::build(bad_env)},
      {"list shorter than its header", fx::build(short_cam)},
      {"truncated", truncated},
      {"empty", {}},
  };
  const std::string path = testing::TempDir() + "veld_path_" + std::to_string(getpid()) + ".veld";
  for (const path_case &c : cases) {
    ASSERT_TRUE(fx::write_file(path, c.file));
    const fx::read_result from_file = fx::read_path(path);
    veld_release();
    const fx::read_result from_memory = fx::read(c.file);
    EXPECT_EQ(from_file.ret, from_memory.ret) << c.what;
    EXPECT_EQ(from_file.fatal, from_memory.fatal) << c.what;
    EXPECT_EQ(from_file.out, from_memory.out) << c.what;
    EXPECT_EQ(from_file.err, from_memory.err) << c.what;
    veld_release();
  }
  std::remove(path.c_str());
  // What those memory reads give, from the texts of the checks.
  EXPECT_EQ(fx::read(truncated).err,
            P("file size %d(%x) %d(%x)\n", int(truncated.size()), unsigned(truncated.size()),
              int(sample.size()), unsigned(sample.size())) +
                "Data file size is incorrect - missing data.\n");
  EXPECT_EQ(fx::read(fx::build(bad_env)).err, "irregular tag ! 0000000000 != 0x00100100\n");
  EXPECT_EQ(fx::read(fx::build(short_cam)).err, "data error. (Cam list)\n");
  EXPECT_NE(fx::read(v2_cut).err.find("data error."), std::string::npos);
}

}  // namespace
