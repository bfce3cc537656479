// The lister's link list as the editor reads it.
#include "linklist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The result of one read: each group joined with single spaces, and how the list ended.
struct Read {
  std::vector<std::string> groups;  // "parent child plabel clabel"
  LinkListEnd end;
};

// fmemopen lets readLinkList read the string as a FILE. The const_cast only satisfies its
// signature, since mode "r" does not write to the buffer.
Read readText(const std::string &text) {
  std::FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  Read r;
  r.end = readLinkList(f, [&](const LinkGroup &g) {
    r.groups.push_back(g.parent + " " + g.child + " " + g.parentLabel + " " + g.childLabel);
  });
  std::fclose(f);
  return r;
}

TEST(LinkList, GroupsOfFourTokensInOrder) {
  struct Case {
    const char *what;
    std::string text;
    std::vector<std::string> groups;
  };
  // Every case must end with done: the short last group "e f g" is dropped without an error, and
  // text with no final newline still gives its last group.
  const Case cases[] = {
      {"empty", "", {}},
      {"one line a group",
       "scene_0 obj_0 scene_0 obj_0\nobj_0 shape_2 obj_0 shape_2\n",
       {"scene_0 obj_0 scene_0 obj_0", "obj_0 shape_2 obj_0 shape_2"}},
      {"any white space separates", "  a\tb\n\nc   d e f g h", {"a b c d", "e f g h"}},
      {"a short last group ends the list", "a b c d\ne f g\n", {"a b c d"}},
      {"no newline at the end", "a b c d", {"a b c d"}},
  };
  for (const Case &c : cases) {
    const Read r = readText(c.text);
    EXPECT_EQ(r.groups, c.groups) << c.what;
    EXPECT_EQ(r.end, LinkListEnd::done) << c.what;
  }
}

TEST(LinkList, TokensLongerThanTheFormatAllowsAreRefused) {
  // Tests the boundary: a token of exactly kMaxLinkToken characters is accepted, and one character
  // more is refused.
  const std::string longest(kMaxLinkToken, 'x'), tooLong(kMaxLinkToken + 1, 'y');
  Read r = readText("a b c " + longest + "\n");
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.groups[0], "a b c " + longest);
  EXPECT_EQ(r.end, LinkListEnd::done);

  // The groups before the long token stay; nothing after it is read.
  r = readText("a b c d\ne " + tooLong + " g h\ni j k l\n");
  // Only the first group is kept. The second group stops at its over-long second token, and "i j k
  // l" is never read.
  EXPECT_EQ(r.groups, std::vector<std::string>{"a b c d"});
  EXPECT_EQ(r.end, LinkListEnd::tooLong);
}

}  // namespace
