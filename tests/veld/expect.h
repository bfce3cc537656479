// Helpers for the reader's tests. Expected texts are the dump's format strings
// applied by the C library's printf (P), or written out by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "veld_capture.h"

__attribute__((format(printf, 1, 2))) inline std::string P(const char *fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return std::string(buf, size_t(n));
}

// The part of a dump from `title` up to the next list title or the first
// link line after it ("" when the title is missing).
inline std::string section(const std::string &out, const std::string &title) {
  const size_t at = out.find(title);
  if (at == std::string::npos) return "";
  size_t end = out.size();
  for (const char *next : {"---- SceneList", "---- EnvList", "---- CamList", "---- LightList",
                           "---- ObjList", "---- ShapeList", "---- PartList", "---- MatList",
                           "---- TexList", "---- TeximgList", "---- AnimList", "---- NameList",
                           "@@@@ "}) {
    const size_t n = out.find(next, at + title.size());
    if (n != std::string::npos && n < end) end = n;
  }
  return out.substr(at, end - at);
}

// Every "@@@@ " line of a dump.
inline std::string link_lines(const std::string &out) {
  std::string r;
  for (size_t at = out.find("@@@@ "); at != std::string::npos; at = out.find("@@@@ ", at + 1)) {
    if (at && out[at - 1] != '\n') continue;
    r += out.substr(at, out.find('\n', at) + 1 - at);
  }
  return r;
}

// A file with only a scene (no links): the base of most cases.
inline fx::file scene_only() { return fx::file{}; }

// The header check's rejections, each made from the file of only a scene,
// with the messages on standard error.
struct header_rejection {
  const char *what;
  fx::words set;  // header words
  fx::bytes tail;
  std::string err;
  fx::bytes file() const {
    fx::file f = scene_only();
    f.set = set;
    f.tail = tail;
    return fx::build(f);
  }
};
inline std::vector<header_rejection> header_rejections() {
  const size_t len = fx::build(scene_only()).size();  // 144
  return {
      {"unknown version", {{0, 0x00000300}}, {}, "     300\nUnknown version number.\n"},
      {"version 0x0101", {{0, 0xffff0101}}, {}, "ffff0101\nUnknown version number.\n"},
      {"missing data", {{1, uint32_t(len + 1)}}, {},
       P("file size %d(%x) %d(%x)\n", int(len), unsigned(len), int(len + 1), unsigned(len + 1)) +
           "Data file size is incorrect - missing data.\n"},
      {"one byte extra", {}, {0},
       P("file size %d(%x) %d(%x)\n", int(len + 1), unsigned(len + 1), int(len), unsigned(len)) +
           "Data file size is incorrect - extra data.\n"},
      {"header size", {{3, 104}}, {}, "Incorrect file header size.\n"},
      {"list sum", {{22, 8}}, {},
       P("file size=%d,sum of list=%d\n", int(len), int(len + 8)) +
           "Some of list_num data is incorrect.\n"},
      {"header tag", {{2, 1}}, {}, "tag error.\n"},
  };
}

// Releases the tables after each test.
class VeldTest : public ::testing::Test {
 protected:
  void TearDown() override { veld_release(); }
};
