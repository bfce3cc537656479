// Writes the editor benchmark's scene: 5,000 records (1,000 each of objects,
// shapes, parts, materials and textures) linked as a tree of objects, each
// with its shape, material and part, every tenth with levels of detail.
//   editor_bench_gen FILE
#include <cstdio>

#include "veld_fixture.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: editor_bench_gen FILE\n", stderr);
    return 2;
  }
  constexpr int n = 1000, roots = 10, fan = 4;
  fx::file f;
  f.obj.emplace();
  f.shape.emplace();
  f.part.emplace();
  f.mat.emplace();
  f.tex.emplace();
  f.teximg.emplace();
  f.teximg->recs.push_back(fx::teximg{});
  f.teximg->recs.back().data.resize(64);
  for (int i = 0; i < roots; ++i) f.scene.obj.push_back(i);
  for (int i = 0; i < n; ++i) {
    fx::obj o;
    o.parent_link = i < roots ? -1 : (i - roots) / fan;
    for (int k = 0; k < fan; ++k)
      if (roots + fan * i + k < n) o.child_link.push_back(roots + fan * i + k);
    o.shape_link = i;
    o.mat_link = i;
    if (i % 10 == 0) {
      o.lod_dist = {10.0f, 100.0f};
      o.lod_link = {i, -1};
    }
    f.obj->recs.push_back(o);
    fx::shape s;
    s.mat_link = i;
    s.part_link = {i};
    f.shape->recs.push_back(s);
    fx::part p;
    p.mat = i;
    f.part->recs.push_back(p);
    fx::mat m;
    m.tex_index = {i};
    f.mat->recs.push_back(m);
    fx::tex t;
    t.img_w = t.tile_w = 4;
    t.img_h = t.tile_h = 4;
    f.tex->recs.push_back(t);
  }
  if (!fx::write_file(argv[1], fx::build(f))) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
