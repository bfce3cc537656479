// v2g: lists the links of a VELD file for the editor, one line per link with
// the parent, the child and their two labels, in the order the checker prints
// its "@@@@" lines. Nothing else goes to standard output; errors go to
// standard error and the exit status is the checker's.
#include <cstdio>

#include "veld.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: v2g file.veld\n", stderr);
    return 2;
  }
  veld_set_output_mode(veld_output::links);
  veldread(argv[1]);
  return 0;
}
