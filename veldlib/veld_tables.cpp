// The process-wide tables, their release, and the small table helpers.
#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "veld_out.h"
#include "veld_reader.h"

// The process-wide tables that the read_ steps fill and that veldwrite and veld_release use; each
// list has a header, its records and their ext_blocks, and the lists kept whole are raw byte
// arrays.
file_header fh;
ext_blocks fhe;
scene_header sh;
veld_array<int32_t> scene_obj_link_index, scene_env_link_index, scene_cam_link_index,
    scene_light_link_index;
ext_blocks scenel;

list_header elh, camlh, llh, objlh, shplh, partlh, matlh, texlh, texilh, animlh, namelh;
std::vector<env_record> env;
std::vector<cam_record> cam;
std::vector<light_record> light;
std::vector<obj_record> obj;
std::vector<shape_record> shape;
std::vector<part_record> part;
std::vector<mat_record> mat;
std::vector<tex_record> tex;
std::vector<teximg_record> teximg;
std::vector<anim_record> animg;
std::vector<name_record> veldname;
ext_blocks envl, caml, lightl, objl, shapel, partl, matl, texl, texil, animl, namel;

veld_array<uint8_t> bufvtx, buftri, bufcolor, bufvector, bufst, bufcoll, bufswitch;
veld_array<uint8_t> bufteximg;

veld_pool table_pool;

template <class T>
static void reset(T &v) {
  // Swapping with an empty T frees the vector's storage as well, which clear() would keep.
  T().swap(v);
}

void veld_release() {
  fh = {};
  fhe = {};
  sh = {};
  for (auto *a : {&scene_obj_link_index, &scene_env_link_index, &scene_cam_link_index,
                  &scene_light_link_index})
    *a = {};
  for (auto *x : {&scenel, &envl, &caml, &lightl, &objl, &shapel, &partl, &matl, &texl, &texil,
                  &animl, &namel})
    *x = {};
  for (auto *lh : {&elh, &camlh, &llh, &objlh, &shplh, &partlh, &matlh, &texlh, &texilh, &animlh,
                   &namelh})
    *lh = {};
  reset(env), reset(cam), reset(light), reset(obj), reset(shape), reset(part), reset(mat);
  reset(tex), reset(teximg), reset(animg), reset(veldname);
  for (auto *b :
       {&bufvtx, &buftri, &bufcolor, &bufvector, &bufst, &bufcoll, &bufswitch, &bufteximg})
    *b = {};
  table_pool.clear();  // last: the arrays above may have borrowed from it
}

// ---------------------------------------------------------------- blocks

// Page faults are a large part of reading a big file; a huge page takes one
// fault for 2 MiB.
static constexpr size_t kHugePage = size_t(2) << 20;

void hint_huge_pages(void *p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Rounds the start up and the end down to 2 MiB boundaries, so only whole huge pages are
  // advised: p = 0x1FF000 with 4 MiB gives b = 0x200000 and e = 0x400000, one page.
  const uintptr_t b = (uintptr_t(p) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t e = (uintptr_t(p) + bytes) & ~(kHugePage - 1);
  if (e > b) madvise(reinterpret_cast<void *>(b), e - b, MADV_HUGEPAGE);
#else
  (void)p, (void)bytes;
#endif
}

void *alloc_block(size_t bytes) {
  void *p;
  if (bytes >= kHugePage) {
    // aligned_alloc takes a size that is a multiple of the alignment, so 3 MiB becomes 4 MiB; the
    // hint still covers only the bytes asked for.
    p = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) & ~(kHugePage - 1));
    if (p) hint_huge_pages(p, bytes);
  } else {
    // A zero request asks for one byte, so that a null result from malloc(0) is not taken as a
    // failure.
    p = std::malloc(bytes ? bytes : 1);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void *map_block(size_t bytes) {
#ifdef MAP_ANONYMOUS
  void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  hint_huge_pages(p, bytes);
  return p;
#else
  // Without anonymous mappings the block comes from alloc_block, which is why unmap_block then
  // frees it with free().
  return alloc_block(bytes);
#endif
}

void unmap_block(void *p, size_t bytes) {
#ifdef MAP_ANONYMOUS
  munmap(p, bytes);
#else
  (void)bytes;
  std::free(p);
#endif
}

void *veld_pool::take(size_t bytes) {
  // A 5-byte request takes 8 bytes.
  bytes = (bytes + 3) & ~size_t(3);  // keeps every piece word-aligned
  if (left_ < bytes) {
    // A new block is at least 2 MiB, or exactly the request when larger; the unused tail of the
    // previous block is left behind but stays owned by blocks_ until clear().
    const size_t size = std::max(bytes, kHugePage);
    blocks_.emplace_back(alloc_block(size));
    cur_ = static_cast<uint8_t *>(blocks_.back().get());
    left_ = size;
  }
  void *p = cur_;
  cur_ += bytes;
  left_ -= bytes;
  return p;
}

void veld_pool::clear() {
  blocks_.clear();
  // Also releases the vector's own storage, not just the blocks.
  blocks_.shrink_to_fit();
  cur_ = nullptr;
  left_ = 0;
}

// ---------------------------------------------------------------- helpers

char *get_name_string(char *dst, int index) {
  vout::out("index = %d\n", index);
  vout::flush();
  dst[0] = 0;
  // An out-of-range index leaves dst empty; otherwise dst must hold the name's length plus one
  // byte.
  if (index < 0 || size_t(index) >= veldname.size()) return dst;
  const std::string_view text = name_text(veldname[size_t(index)]);
  text.copy(dst, text.size());
  dst[text.size()] = 0;
  return dst;
}

std::string_view name_text(const name_record &r) {
  // Unsigned, so a wrapped difference is bounded by str.size() on the next line: claimed 12 with 8
  // string bytes reads at most 8, ending at the first zero byte.
  const uint32_t claimed = r.h.name_size - r.h.name_header_size;
  const size_t limit = std::min<size_t>(claimed, r.str.size());
  if (limit == 0) return {};
  return std::string_view(r.str.data(), strnlen(r.str.data(), limit));
}

int set_name_string(char *str, void *words) {
  // Spaces are replaced in the caller's string itself; count is whole words, so 5 bytes give 2
  // words.
  const size_t len = std::strlen(str);
  const int count = int((len + 3) / 4);
  std::replace(str, str + len, ' ', '_');
  // The last word is zeroed before the copy, so the bytes past the text (3 for a 5-byte name) are
  // zero padding.
  if (count > 0) std::memset(static_cast<char *>(words) + 4 * (count - 1), 0, 4);
  std::memcpy(words, str, len);
  return count;
}

// min is applied last, so it wins when max < min: value 5, max 3, min 4 gives 4.
uint32_t maxminu32(uint32_t value, uint32_t max, uint32_t min) {
  if (max < value) value = max;
  if (value < min) value = min;
  return value;
}

// A NaN value fails both comparisons and is returned unchanged.
float maxminf(float value, float max, float min) {
  if (max < value) value = max;
  if (value < min) value = min;
  return value;
}
