// libFuzzer target: veldread on a file image in memory, then veldwrite of
// what it loaded. Fatal tests end the load through a throwing handler; every
// load is released, so leaks show. Every eighth input is also written to a
// file and read from its path, as the checker reads it; that must print
// exactly what the memory read printed.
//
// The writer emits, list by list, the bytes the reader took from the list,
// in the same order, and drops what the reader could not take (the rest of a
// list cut short, a scene with a size error). So the written image is never
// longer than the input, and when it is as long, it is the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "veld.h"

namespace {

struct fatal_end {};

void discard(int, const char *, size_t, void *) {}
void on_fatal() { throw fatal_end{}; }

void check_written(const uint8_t *data, size_t size) {
  std::vector<uint8_t> out;
  if (veldwrite_memory(out) != 0) std::abort();
  const bool same = out.size() == size && (size == 0 || std::memcmp(out.data(), data, size) == 0);
  if (out.size() > size || (out.size() == size && !same)) {
    std::fprintf(stderr, "written image of %zu bytes from an input of %zu\n", out.size(), size);
    std::abort();
  }
}

void load(const uint8_t *data, size_t size) {
  try {
    if (veldread_memory(data, size) == 0) {
      std::vector<char> buf;
      for (size_t i = 0; i < veldname.size(); ++i) {
        buf.assign(veldname[i].str.size() + 1, 'x');
        get_name_string(buf.data(), int(i));
      }
      check_written(data, size);
    }
  } catch (const fatal_end &) {
  }
  veld_release();
}

// The output of one load, with its result, from memory or from a path.
void keep(int stream, const char *data, size_t len, void *ctx) {
  static_cast<std::string *>(ctx)[stream == 2 ? 1 : 0].append(data, len);
}
std::string printed(const uint8_t *data, size_t size, const char *path) {
  std::string s[2];
  veld_set_writer(keep, s);
  int r = 0;
  try {
    r = path ? veldread(path) : veldread_memory(data, size);
  } catch (const fatal_end &) {
    r = 255;
  }
  veld_flush();
  veld_set_writer(discard, nullptr);
  veld_release();
  return std::to_string(r) + '\n' + s[0] + '\0' + s[1];
}

void compare_file_path(const uint8_t *data, size_t size) {
  static const std::string path = [] {
    const char *t = std::getenv("TMPDIR");
    std::string p = (t && *t ? t : "/tmp") + std::string("/veld_fuzz.XXXXXX");
    const int fd = mkstemp(p.data());
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { std::remove(path.c_str()); });
    return p;
  }();
  std::FILE *fp = std::fopen(path.c_str(), "wb");
  if (!fp || std::fwrite(data, 1, size, fp) != size || std::fclose(fp) != 0) std::abort();
  if (printed(nullptr, 0, path.c_str()) != printed(data, size, nullptr)) {
    std::fprintf(stderr, "reading the file path printed other text than reading memory\n");
    std::abort();
  }
}

void put32(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
uint32_t get32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

// Each input is read as it is, and once more with its header mended so that
// it passes: file_size set to the length, the header size to its blocks, and
// version 0x0200, which skips the list-sum test. Mutated list sizes then
// reach the list parsers instead of stopping at the header.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool once = [] {
    veld_set_writer(discard, nullptr);  // the dump is still formatted, only not written
    veld_set_fatal_handler(on_fatal);
    return true;
  }();
  (void)once;
  static unsigned inputs = 0;
  const bool by_path = ++inputs % 8 == 0;
  load(data, size);
  if (size < 100) {
    if (by_path) compare_file_path(data, size);
    return 0;
  }
  std::vector<uint8_t> mended(data, data + size);
  uint8_t *h = mended.data();
  put32(h, 0x0200);
  put32(h + 4, uint32_t(size));
  put32(h + 8, 0);
  const uint64_t blocks = uint64_t(get32(h + 92)) + get32(h + 96);
  if (100 + blocks <= size) put32(h + 12, uint32_t(100 + blocks));
  load(mended.data(), size);
  if (by_path) compare_file_path(mended.data(), size);
  return 0;
}
