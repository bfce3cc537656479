// Writes the edit fuzz target's seeds: the sample scene and a few small
// scenes, each behind a run of edits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "veld_fixture.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: edit_fuzz_seeds DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string mkdir = "mkdir -p '" + dir + "'";
  if (std::system(mkdir.c_str()) != 0) return 1;
  // add obj_0 -> obj_2, move obj_1 under obj_2, delete mat_0 -> tex_0, rename name 0,
  // a tag-level add, a new name record
  const fx::bytes edits = {0, 1, 0, 1, 2,  1, 1, 0, 1, 1, 1, 2, 1, 1, 2, 4, 0, 5, 0,
                           3, 3, 65, 66, 67, 68, 69, 70, 0, 4, 1, 0, 0, 2, 0, 0, 0, 1,
                           5, 1, 6};
  int n = 0;
  bool ok = true;
  auto put = [&](const fx::file &f) {
    fx::bytes b = {uint8_t(edits.size())};
    b.insert(b.end(), edits.begin(), edits.end());
    const fx::bytes file = fx::build(f);
    b.insert(b.end(), file.begin(), file.end());
    ok &= fx::write_file(dir + "/seed" + std::to_string(n++), b);
  };
  put(fx::sample());
  fx::file small;
  small.obj = fx::list_of(std::vector<fx::obj>(4));
  small.obj->recs[0].child_link = {1};
  small.obj->recs[1].parent_link = 0;
  small.mat = fx::list_of(std::vector<fx::mat>(2));
  small.mat->recs[0].tex_index = {0};
  small.tex = fx::list_of(std::vector<fx::tex>(3));
  small.shape = fx::list_of(std::vector<fx::shape>(2));
  small.part = fx::list_of(std::vector<fx::part>(2));
  put(small);
  small.name = fx::list_of(std::vector<fx::name>{fx::name("abcde")});
  put(small);
  return ok ? 0 : 1;
}
