// Internals shared by the reader's sources.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "veld.h"
#include "veld_out.h"

using bytes_view = std::span<const uint8_t>;

// A big-endian word at p.
inline uint32_t be32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Copies n big-endian words from src into the plain-word object at dst.
inline void load_words(void *dst, const uint8_t *src, size_t n) {
  uint32_t w[32];
  for (size_t i = 0; i < n; ++i) w[i] = be32(src + 4 * i);
  std::memcpy(dst, w, n * 4);
}
template <class T>
void load_fixed(T &dst, const uint8_t *src) {
  static_assert(sizeof(T) % 4 == 0 && sizeof(T) <= 128);
  load_words(&dst, src, sizeof(T) / 4);
}
// The words of a plain-word object, for table-driven printing.
template <class T>
void store_words(uint32_t *w, const T &src) {
  static_assert(sizeof(T) % 4 == 0);
  std::memcpy(w, &src, sizeof(T));
}

// The input: a file read one list at a time, or a memory image.
class veld_file {
 public:
  veld_file(std::FILE *fp, uint64_t length) : fp_(fp), length_(length) {}
  veld_file(const uint8_t *mem, uint64_t length) : mem_(mem), in_memory_(true), length_(length) {}

  uint64_t length() const { return length_; }
  uint64_t remaining() const { return length_ - pos_; }
  // The next n bytes, or fewer where the input ends; the view stays valid
  // until the next call.
  bytes_view take(uint64_t n);
  // The same, into a block of its own.
  void take_into(veld_array<uint8_t> &to, uint64_t n);
  void drop_work();
  ~veld_file() { drop_work(); }
  veld_file(const veld_file &) = delete;
  veld_file &operator=(const veld_file &) = delete;

 private:
  std::FILE *fp_ = nullptr;
  const uint8_t *mem_ = nullptr;
  bool in_memory_ = false;
  uint64_t length_ = 0, pos_ = 0;
  uint8_t *work_ = nullptr;  // the working buffer of the current list
  size_t work_size_ = 0;
};

// A block for data read from the file: not zero-filled, and on huge pages
// where the system offers them. Freed with free().
void *alloc_block(size_t bytes);
// Asks for huge pages under the whole 2 MiB pages of [p, p + bytes).
void hint_huge_pages(void *p, size_t bytes);
// A transient block mapped on its own, so that unmapping it returns its pages
// at once (a freed heap block of this size stays resident).
void *map_block(size_t bytes);
void unmap_block(void *p, size_t bytes);

// Storage for the arrays of one load: large blocks handed out in word-aligned
// pieces, all freed at once by veld_release.
class veld_pool {
 public:
  void *take(size_t bytes);
  void clear();

 private:
  struct block_free {
    void operator()(void *p) const { std::free(p); }
  };
  std::vector<std::unique_ptr<void, block_free>> blocks_;
  uint8_t *cur_ = nullptr;
  size_t left_ = 0;
};
extern veld_pool table_pool;

// Fatal tests with the list's real buffer: they dump at most its own bytes.
void checkoverrun_in(uint32_t size, uint32_t count, const char *name, bytes_view list);
void safe_malloc_test(uint32_t elem_size, uint32_t size, uint32_t count, const char *name,
                      bytes_view list);

// The reader's steps, each on the open input, which is positioned where the
// step begins. The header check; read_file_header also leaves the header
// table empty when it fails.
int read_file_header(veld_file &f);
int check_file_header(veld_file &f);
// One list each, with its dump, checks and link lines; the size is the
// list's size from the file header.
void read_scene_list(veld_file &f);
void read_env_list(veld_file &f);
void read_cam_list(veld_file &f);
void read_light_list(veld_file &f);
void read_obj_list(veld_file &f);
void read_shape_list(veld_file &f);
void read_vtx_list(veld_file &f);
void read_tri_list(veld_file &f);
void read_color_list(veld_file &f);
void read_vector_list(veld_file &f);
void read_st_list(veld_file &f);
void read_part_list(veld_file &f);
void read_mat_list(veld_file &f);
void read_tex_list(veld_file &f);
void read_teximg_list(veld_file &f);
void read_anim_list(veld_file &f);
void read_coll_list(veld_file &f);
void read_switch_list(veld_file &f);
void read_name_list(veld_file &f);
// The parse-check-dump routine of one list of `size` bytes (the link lines
// are the read_ routine's).
void check_scene_list(veld_file &f, uint32_t size);
void check_env_list(veld_file &f, uint32_t size);
void check_cam_list(veld_file &f, uint32_t size);
void check_light_list(veld_file &f, uint32_t size);
void check_obj_list(veld_file &f, uint32_t size);
void check_shape_list(veld_file &f, uint32_t size);
void check_part_list(veld_file &f, uint32_t size);
void check_mat_list(veld_file &f, uint32_t size);
void check_tex_list(veld_file &f, uint32_t size);
void check_teximg_list(veld_file &f, uint32_t size);
void check_anim_list(veld_file &f, uint32_t size);
void check_name_list(veld_file &f, uint32_t size);

// ---------------------------------------------------------------- loading
// Arrays of a load are placed in `table_pool` and borrowed by the tables.

// count big-endian words into a word array (int32, uint32 or float).
template <class T>
void load_array(veld_array<T> &a, const uint8_t *src, uint32_t count) {
  static_assert(sizeof(T) == 4 && alignof(T) <= 4);
  if (count == 0) {
    a = {};
    return;
  }
  T *p = static_cast<T *>(table_pool.take(size_t(count) * 4));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t w = be32(src + 4 * size_t(i));
    std::memcpy(&p[i], &w, 4);
  }
  a.borrow(p, count);
}

// n bytes as they are.
template <class B>
void load_bytes(veld_array<B> &a, const uint8_t *src, uint32_t n) {
  static_assert(sizeof(B) == 1);
  if (n == 0) {
    a = {};
    return;
  }
  B *p = static_cast<B *>(table_pool.take(n));
  std::memcpy(p, src, n);
  a.borrow(p, n);
}

// count sub-records of `words` big-endian words each, one to a zeroed slot.
template <class T>
void load_slots(veld_array<T> &a, const uint8_t *src, uint32_t count, uint32_t words) {
  static_assert(alignof(T) <= 4);
  if (count == 0) {
    a = {};
    return;
  }
  T *p = static_cast<T *>(table_pool.take(size_t(count) * sizeof(T)));
  for (uint32_t i = 0; i < count; ++i) {
    std::memset(static_cast<void *>(&p[i]), 0, sizeof(T));
    load_words(&p[i], src + 4 * size_t(words) * i, words);
  }
  a.borrow(p, count);
}

// The text of a name record: as long as its sizes say, stopping at a zero
// byte, and never past the string words read (a name_size a few bytes below
// the header size would otherwise claim a length near 4 GB).
std::string_view name_text(const name_record &r);

// ---------------------------------------------------------------- dumping

// One line per word: lines[i] formats word i; a default line skips the word.
void print_words(std::span<const vout::line_fmt> lines, const uint32_t *w);
// A maker and a user block through printlist ("VND_EXT", "USER_EXT"), each
// only if not empty; with `rule`, "-----------------" after them when either
// was printed.
void print_blocks(const veld_array<uint8_t> &n_ext, const veld_array<uint8_t> &u_ext,
                  bool rule = false);
