// The lister's link list: groups of four whitespace-separated tokens (parent
// name, child name, parent label, child label), normally one group a line.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

constexpr size_t kMaxLinkToken = 999;  // longest token of the format

struct LinkGroup {
  std::string parent, child, parentLabel, childLabel;
};

enum class LinkListEnd {
  done,      // end of input, or a last group of fewer than four tokens
  tooLong,   // a token longer than kMaxLinkToken; groups after it are not read
};

// Calls each(group) for every whole group, in order.
LinkListEnd readLinkList(std::FILE *in, const std::function<void(const LinkGroup &)> &each);
