// veldchk: validates one VELD file and prints its full dump, warnings and
// link lines.
#include <cstdio>

#include "veld.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: veldchk file.veld\n", stderr);
    return 2;
  }
  veldread(argv[1]);
  return 0;
}
