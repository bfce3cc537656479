// Writes the benchmark inputs of veldchk:
//   veld_bench_gen texture FILE   64 MiB of texel bytes in 64 images
//   veld_bench_gen records FILE   210,000 records with float fields and index arrays
#include <cstdio>
#include <cstring>

#include "veld_fixture.h"

namespace {

// Builds the texture input: 64 images of 1 << 20 bytes each, paired with a 512 by 512 tex record
// whose img_index is the image pushed in the same pass. Texel bytes are k * 31 + i cut to uint8_t,
// so image i is image 0 shifted by i in value.
fx::file texture_heavy() {
  fx::file f;
  f.teximg.emplace();
  f.tex.emplace();
  for (int i = 0; i < 64; ++i) {
    fx::teximg img;
    img.data.resize(1 << 20);
    for (size_t k = 0; k < img.data.size(); ++k) img.data[k] = uint8_t(k * 31 + i);
    f.teximg->recs.push_back(std::move(img));
    fx::tex t;
    t.img_w = t.tile_w = 512;
    t.img_h = t.tile_h = 512;
    t.img_index = i;
    f.tex->recs.push_back(t);
  }
  return f;
}

// Builds the record input: 70,000 each of objects, materials and parts, 210,000 in all. Parent (i
// - 1) / 3 and children 3i + 1 to 3i + 3 make a ternary tree; obj 4, for example, has parent 1 and
// children 13, 14 and 15.
fx::file record_heavy() {
  fx::file f;
  f.obj.emplace();
  f.mat.emplace();
  f.part.emplace();
  for (int i = 0; i < 70000; ++i) {
    fx::obj o;
    o.shape_link = i % 100;
    o.parent_link = i ? (i - 1) / 3 : -1;
    o.lod_dist = {10.5f * float(i % 7), 100.25f};
    o.lod_link = {i, -1};
    o.child_link = {3 * i + 1, 3 * i + 2, 3 * i + 3};
    f.obj->recs.push_back(o);
  }
  for (int i = 0; i < 70000; ++i) {
    fx::mat m;
    m.prim[0] = float(i % 256) / 255.0f;
    m.prim[1] = 0.5f;
    m.prim[2] = 1.0f / float(i + 1);
    m.tex_index = {i % 50, (i + 1) % 50};
    f.mat->recs.push_back(m);
  }
  for (int i = 0; i < 70000; ++i) {
    fx::part p;
    p.mat = i % 1000;
    p.tri_index = {i, i + 1, i + 2, i + 3, i + 4, i + 5, i + 6, i + 7};
    f.part->recs.push_back(p);
  }
  return f;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || (std::strcmp(argv[1], "texture") && std::strcmp(argv[1], "records"))) {
    std::fputs("usage: veld_bench_gen texture|records FILE\n", stderr);
    return 2;
  }
  // The usage check has already refused any other word, so anything other than "texture" here is
  // "records".
  const fx::file f = std::strcmp(argv[1], "texture") == 0 ? texture_heavy() : record_heavy();
  if (!fx::write_file(argv[2], fx::build(f))) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
