/*
 * Splits the input into whitespace-separated tokens and fills one reused LinkGroup four tokens at
 * a time, calling the callback once for each whole group.
 */
#include "linklist.h"

#include <cctype>

namespace {
// 1: a token; 0: end of input; -1: a token longer than kMaxLinkToken.
int readToken(std::FILE *f, std::string &token) {
  token.clear();
  int c;
  while ((c = getc_unlocked(f)) != EOF && std::isspace(c)) {
  }
  if (c == EOF) return 0;
  do {
    // The length is checked before each append, so exactly kMaxLinkToken characters are accepted
    // and one more returns -1.
    if (token.size() == kMaxLinkToken) return -1;
    token.push_back(char(c));
  } while ((c = getc_unlocked(f)) != EOF && !std::isspace(c));
  return 1;
}
}  // namespace

LinkListEnd readLinkList(std::FILE *in, const std::function<void(const LinkGroup &)> &each) {
  LinkGroup g;
  std::string *fields[] = {&g.parent, &g.child, &g.parentLabel, &g.childLabel};
  for (;;) {
    for (std::string *f : fields) {
      const int r = readToken(in, *f);
      if (r < 0) return LinkListEnd::tooLong;
      // Input that ends in the middle of a group drops that partial group without an error.
      if (r == 0) return LinkListEnd::done;
    }
    each(g);
  }
}
