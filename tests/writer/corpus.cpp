/*
 * Builds random veld files for the writer tests from a seed. consistent() draws the scene and each
 * optional list from an mt19937 wrapped in rng, and damaged() builds the same consistent file and
 * then breaks one part of it. The rng helpers give bounded integers, percent coin flips, links in
 * -1..max-1, floats that are sometimes arbitrary bit patterns, and random byte blobs. Equal seeds
 * give equal files because every value depends only on the generator state and the order of the
 * draws, so reordering or adding a draw changes every file from that point on.
 */
#include "corpus.h"

#include <random>

namespace corpus {

namespace {

struct rng {
  std::mt19937 g;
  // A zero n returns 0 instead of taking a remainder by zero; otherwise the result is g() % n, so
  // below(5) gives 0..4.
  uint32_t below(uint32_t n) { return n ? g() % n : 0; }
  // coin(30) is true when below(100) falls in 0..29, about 30 times in 100.
  bool coin(uint32_t percent = 50) { return below(100) < percent; }
  uint32_t word() { return g(); }
  // link(6) draws below(7), which is 0..6, and subtracts one.
  int32_t link(int32_t max = 6) { return int32_t(below(uint32_t(max) + 1)) - 1; }  // -1..max-1
  // Mostly ordinary values; now and then any bits at all (NaN, infinity,
  // subnormals), which must come back unchanged.
  float real() {
    if (coin(10)) return std::bit_cast<float>(word());
    // The ordinary case takes an integer in -10000..10000 and divides it by 64, so values lie in
    // -156.25..156.25 and are exact in a float.
    return float(int32_t(below(20001)) - 10000) / 64.0f;
  }
  fx::bytes blob(uint32_t max) {
    // The blob holds 0..max bytes, each one random.
    fx::bytes b(below(max + 1));
    for (auto &x : b) x = uint8_t(g());
    return b;
  }
  std::vector<int32_t> links(uint32_t max) {
    std::vector<int32_t> v(below(max + 1));
    for (auto &x : v) x = link();
    return v;
  }
  std::vector<int32_t> ints(size_t n) {
    std::vector<int32_t> v(n);
    for (auto &x : v) x = int32_t(word());
    return v;
  }
  void blocks(fx::record &r) {
    // Each of the two extension blobs is present 40 times in 100, with up to 9 bytes.
    if (coin(40)) r.n_ext = blob(9);
    if (coin(40)) r.u_ext = blob(9);
  }
  template <class R>
  void list_blocks(fx::list<R> &l) {
    if (coin(30)) l.n_ext = blob(11);
    if (coin(30)) l.u_ext = blob(11);
  }
};

// A list of 0 to 4 records made by `make`, present three times in four.
template <class R, class F>
std::optional<fx::list<R>> maybe_list(rng &r, F make) {
  if (!r.coin(75)) return std::nullopt;
  fx::list<R> l;
  // The list gets 0..4 records, and its own blocks are drawn after all of its records.
  const uint32_t n = r.below(5);
  for (uint32_t i = 0; i < n; ++i) l.recs.push_back(make());
  r.list_blocks(l);
  return l;
}

fx::key random_key(rng &r, uint32_t type) {
  // The key kind follows the anim type: type 4 gives a lookat key, type 3 a keyed key, and any
  // other type a trs key.
  if (type == 4) return fx::key_lookat(r.link(), r.link());
  if (type == 3)
    return fx::key_keyed(int32_t(r.below(100)), r.link(), int32_t(r.below(3)), r.real(), r.real(),
                         r.real(), r.real(), r.real(), r.real(), r.word(), r.real(), r.real(),
                         r.real());
  return fx::key_trs(r.real(), r.real(), r.real(), r.real(), r.real(), r.real(), r.word(),
                     r.real(), r.real(), r.real());
}

}  // namespace

fx::file consistent(uint32_t seed) {
  rng r{std::mt19937(seed)};
  fx::file f;
  if (r.coin(10)) f.version = 0x0200;
  // The two draws are independent, so a file can get both the 0x0200 version and random high bits.
  if (r.coin(10)) f.version |= r.word() << 16;  // only the low half counts
  if (r.coin(50)) f.n_ext = r.blob(7);
  if (r.coin(50)) f.u_ext = r.blob(7);

  f.scene.cfg = r.word();
  f.scene.name = r.link();
  f.scene.obj = r.links(3);
  f.scene.env = r.links(2);
  f.scene.cam = r.links(2);
  f.scene.light = r.links(2);
  r.blocks(f.scene);

  f.env = maybe_list<fx::env>(r, [&] {
    fx::env e;
    e.name = r.link(), e.fog = r.word(), e.fog_color = r.word();
    e.fog_near = int32_t(r.word()), e.fog_far = int32_t(r.word());
    e.fill_color = r.word(), e.fill_depth = r.word();
    e.bg_sprite_img = r.link(), e.bg_sprite_depth = int32_t(r.below(16));
    r.blocks(e);
    return e;
  });
  f.cam = maybe_list<fx::cam>(r, [&] {
    fx::cam c;
    c.name = r.link(), c.type = r.below(3);
    c.near_clip = r.real(), c.far_clip = r.real(), c.right_clip = r.real();
    c.left_clip = r.real(), c.top_clip = r.real(), c.bottom_clip = r.real();
    c.fovy = r.real(), c.aspect = r.real(), c.scale = r.real();
    c.lookat_obj = r.link(), c.eye_obj = r.link(), c.up_obj = r.link();
    r.blocks(c);
    return c;
  });
  f.light = maybe_list<fx::light>(r, [&] {
    fx::light l;
    const uint32_t types[] = {0, 1, 5};
    // Types 0 and 1 get 0..2 sublights.
    l.name = r.link(), l.type = types[r.below(3)];
    for (float &a : l.ambient) a = r.real();
    const uint32_t subs = l.type > 1 ? 0 : r.below(3);  // a type-5 light carries none
    for (uint32_t k = 0; k < subs; ++k) {
      fx::sublight s;
      for (float &c : s.color) c = r.real();
      for (float &v : s.v) v = r.real();
      s.a1 = r.real(), s.a2 = r.real();
      l.subs.push_back(s);
    }
    r.blocks(l);
    return l;
  });
  f.obj = maybe_list<fx::obj>(r, [&] {
    fx::obj o;
    o.name = r.link(), o.state = r.word(), o.type = r.word(), o.group = int32_t(r.below(4));
    o.pri = r.word(), o.render_cycle = r.word(), o.render_pri = r.word();
    o.render_type0 = r.word(), o.render_type1 = r.word(), o.billbd = r.below(3);
    o.parent_link = r.link(), o.shape_link = r.link(), o.mat_link = r.link();
    o.anim_link = r.link(), o.coll_link = r.link();
    const uint32_t lods = r.below(3);
    // lod_dist and lod_link are pushed in the same step, so they always have equal lengths.
    for (uint32_t k = 0; k < lods; ++k) o.lod_dist.push_back(r.real()), o.lod_link.push_back(r.link());
    o.child_link = r.links(3);
    r.blocks(o);
    return o;
  });
  f.shape = maybe_list<fx::shape>(r, [&] {
    fx::shape s;
    s.name = r.link(), s.type = r.word(), s.tri_link = r.link(), s.mat_link = r.link();
    s.part_link = r.links(3);
    r.blocks(s);
    return s;
  });
  if (r.coin(60)) f.vtx = r.blob(40);
  if (r.coin(60)) f.tri = r.blob(40);
  if (r.coin(60)) f.color = r.blob(40);
  if (r.coin(60)) f.vector = r.blob(40);
  if (r.coin(60)) f.st = r.blob(40);
  f.part = maybe_list<fx::part>(r, [&] {
    fx::part p;
    p.name = r.link();
    // About 30 parts in 100 get INT32_MIN as their mat instead of a link.
    p.mat = r.coin(30) ? INT32_MIN : r.link();
    p.tri_g_index = int32_t(r.below(8));
    p.tri_index = r.ints(r.below(5));
    r.blocks(p);
    return p;
  });
  f.mat = maybe_list<fx::mat>(r, [&] {
    fx::mat m;
    m.name = r.link(), m.type = r.word(), m.shade_type = r.below(4);
    m.color_type0 = r.word(), m.color_type1 = r.word();
    m.alpha_type0 = r.word(), m.alpha_type1 = r.word();
    for (float &c : m.prim) c = r.real();
    for (uint32_t &u : m.usr_flag) u = r.word();
    m.local_light = r.link();
    m.tex_index = r.links(3);
    r.blocks(m);
    return m;
  });
  f.tex = maybe_list<fx::tex>(r, [&] {
    fx::tex t;
    t.name = r.link(), t.type = r.below(8), t.wrap_s = r.below(3), t.wrap_t = r.below(3);
    t.frame_rate = int32_t(r.below(60));
    t.animated = r.coin();
    t.img_w = int32_t(r.below(1024)), t.img_h = int32_t(r.below(1024));
    // A still texture uses the single tile, offset and img_index fields. An animated one gets
    // three key tracks instead, and each track's arrays share one length in 0..2 so that every key
    // has its values.
    if (!t.animated) {
      t.tile_w = int32_t(r.below(64)), t.tile_h = int32_t(r.below(64));
      t.offset_x = int32_t(r.below(8)), t.offset_y = int32_t(r.below(8));
      t.img_index = r.link();
    } else {
      const size_t s = r.below(3), o = r.below(3), i = r.below(3);
      t.tile_scale_key = r.ints(s), t.tile_width = r.ints(s), t.tile_height = r.ints(s);
      t.tile_offset_key = r.ints(o), t.tile_offset_x = r.ints(o), t.tile_offset_y = r.ints(o);
      t.tile_image_key = r.ints(i), t.tile_image_index = r.ints(i);
    }
    r.blocks(t);
    return t;
  });
  f.teximg = maybe_list<fx::teximg>(r, [&] {
    fx::teximg t;
    // at least 12 texel bytes, so that the list passes its capacity test of
    // 36 bytes a record
    t.data = r.blob(48);
    // blob(48) plus 12 filler bytes gives 12..60 bytes of data.
    t.data.resize(t.data.size() + 12, 0x5a);
    r.blocks(t);
    return t;
  });
  f.anim = maybe_list<fx::anim>(r, [&] {
    fx::anim a;
    a.name = r.link(), a.type = r.below(6), a.frame_rate = int32_t(r.below(60));
    a.loop = int32_t(r.below(3)) - 1, a.rotation_matrix_order = r.below(6);
    const uint32_t keys = r.below(3);
    // Each key is drawn for this anim's type, which is 0..5.
    for (uint32_t k = 0; k < keys; ++k) a.keys.push_back(random_key(r, a.type));
    r.blocks(a);
    return a;
  });
  if (r.coin(40)) f.coll = r.blob(40);
  if (r.coin(40)) f.switch_ = r.blob(40);
  f.name = maybe_list<fx::name>(r, [&] {
    // A name has 0..9 random lowercase letters.
    std::string s(r.below(10), 'a');
    for (char &c : s) c = char('a' + r.below(26));
    return fx::name(s);
  });
  return f;
}

fx::file damaged(uint32_t seed) {
  fx::file f = consistent(seed);
  // The damage comes from a second generator seeded with the seed xor a constant, so the file it
  // changes is exactly consistent(seed).
  rng r{std::mt19937(seed ^ 0x9e3779b9u)};
  // Each case first creates the list it damages when that list is absent and pads it to the
  // records it needs, so the damage always has somewhere to land.
  switch (r.below(7)) {
    case 0:  // a scene size error: the scene is not loaded
      f.scene.set[2] = 44 + r.below(8);
      break;
    case 1:  // an obj record with a wrong tag: reading stops there
      if (!f.obj) f.obj.emplace();
      f.obj->recs.resize(std::max<size_t>(f.obj->recs.size(), 2));
      f.obj->recs[1].set[0] = 0x00020000;
      break;
    case 2:  // a shape list with a wrong list tag: not parsed
      if (!f.shape) f.shape.emplace();
      f.shape->set[0] = 0x00030001;
      break;
    case 3:  // a tex_img record with a wrong tag
      if (!f.teximg) f.teximg.emplace();
      f.teximg->recs.resize(std::max<size_t>(f.teximg->recs.size(), 1));
      f.teximg->recs[0].data.resize(16);
      f.teximg->recs[0].set[0] = 0x00120101;
      break;
    case 4:  // wrong index and size words: warnings only
      if (!f.env) f.env.emplace();
      f.env->recs.resize(std::max<size_t>(f.env->recs.size(), 1));
      f.env->recs[0].set[1] = 7;
      f.env->set[2] = 1;
      break;
    case 5:  // a size table that disagrees with the records
      if (!f.mat) f.mat.emplace();
      f.mat->recs.resize(std::max<size_t>(f.mat->recs.size(), 1));
      // Every record's entry in the size table is set to 104.
      f.mat->size_table = std::vector<uint32_t>(f.mat->recs.size(), 104);
      break;
    default:  // an animated texture whose data area size is wrong
      if (!f.tex) f.tex.emplace();
      f.tex->recs.resize(std::max<size_t>(f.tex->recs.size(), 1));
      f.tex->recs[0].animated = true;
      f.tex->recs[0].set[9] = 4;
      break;
  }
  return f;
}

}  // namespace corpus
