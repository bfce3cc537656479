// veldcopy: reads one VELD file with the checker's validation and dump, and
// writes the loaded tables to a second file. A consistent file comes back
// byte for byte.
#include <cstdio>

#include "veld.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fputs("usage: veldcopy input.veld output.veld\n", stderr);
    return 2;
  }
  veldread(argv[1]);
  // After a failed read nothing is loaded: veldwrite says so and leaves the
  // output file alone.
  veldwrite(argv[2]);
  return 0;
}
