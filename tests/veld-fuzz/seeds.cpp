// Writes the fuzz target's seed files: the sample scene and variants of it
// that reach the soft tests, the version-0x0200 path and every list alone.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "veld_fixture.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: veld_fuzz_seeds DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  std::string mkdir = "mkdir -p '" + dir + "'";
  if (std::system(mkdir.c_str()) != 0) return 1;
  int n = 0;
  bool ok = true;
  auto put = [&](const fx::file &f) {
    ok &= fx::write_file(dir + "/seed" + std::to_string(n++), fx::build(f));
  };

  const fx::file sample = fx::sample();
  put(sample);
  fx::file v2 = sample;
  v2.version = 0x0200;
  put(v2);
  fx::file soft = sample;
  soft.obj->recs[2].set = {{0, 0x00020000}};
  soft.shape->set = {{0, 0x00030001}};
  soft.teximg->recs[1].set = {{0, 0}};
  put(soft);
  fx::file scene_error = sample;
  scene_error.scene.set = {{2, 4}};
  put(scene_error);
  // Each list alone with the scene, so that mutations reach it quickly.
  const fx::file empty;
  fx::file f;
  f = empty, f.env = sample.env, put(f);
  f = empty, f.cam = sample.cam, put(f);
  f = empty, f.light = sample.light, put(f);
  f = empty, f.obj = sample.obj, put(f);
  f = empty, f.shape = sample.shape, put(f);
  f = empty, f.part = sample.part, put(f);
  f = empty, f.mat = sample.mat, put(f);
  f = empty, f.tex = sample.tex, put(f);
  f = empty, f.teximg = sample.teximg, put(f);
  f = empty, f.anim = sample.anim, put(f);
  f = empty, f.name = sample.name, put(f);
  return ok ? 0 : 1;
}
