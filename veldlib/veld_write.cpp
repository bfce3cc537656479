// veldwrite: the tables back into a VELD file, in file order, every word as
// stored (converted to big-endian) and every byte block as it is. Nothing is
// recomputed: keeping sizes and counts consistent is the duty of whoever
// changed the tables.
//
// Only what the tables hold is written. Arrays are written as long as they
// are (the reader keeps only what it read, and editors keep each count equal
// to its array), never by a count that could reach past them. What the
// reader left out of a damaged file stays out:
//  * a scene rejected with "size error. (scene list)" (`sh` all zero) is not
//    written;
//  * a framed list whose header could not be read (header, size table,
//    records and blocks all empty) is not written;
//  * a list cut short by a failed tag test is written with the records read
//    before the fault, without the blocks that were not reached;
//  * a whole-block list is written as far as it was read.
// The file header keeps the sizes as stored, so such a file is written as
// inconsistent as it was read.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "veld.h"
#include "veld_out.h"

namespace {

// Buffered big-endian output to a file or to memory.
class out_stream {
 public:
  explicit out_stream(std::FILE *fp) : fp_(fp) {}
  explicit out_stream(std::vector<uint8_t> *mem) : mem_(mem) {}

  // n plain 32-bit words at src (host order), written big-endian.
  void words(const void *src, size_t n) {
    const uint8_t *s = static_cast<const uint8_t *>(src);
    while (n) {
      const size_t k = std::min(n, (kBuf - len_) / 4);
      if (k == 0) {
        flush();
        continue;
      }
      uint8_t *o = buf_.get() + len_;
      for (size_t i = 0; i < k; ++i) {
        uint32_t w;
        std::memcpy(&w, s + 4 * i, 4);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
        std::memcpy(o + 4 * i, &w, 4);
      }
      len_ += 4 * k, s += 4 * k, n -= k;
    }
  }
  template <class T>
  void fixed(const T &v) {
    static_assert(sizeof(T) % 4 == 0);
    words(&v, sizeof(T) / 4);
  }
  template <class T>
  void array(const veld_array<T> &a) {
    static_assert(sizeof(T) == 4);
    words(a.data(), a.size());
  }

  // n bytes as they are; large blocks go straight out, without a copy.
  void bytes(const void *src, size_t n) {
    if (n == 0) return;
    if (n >= kBuf / 2) {
      flush();
      sink(src, n);
      return;
    }
    if (kBuf - len_ < n) flush();
    std::memcpy(buf_.get() + len_, src, n);
    len_ += n;
  }
  void block(const veld_array<uint8_t> &b) { bytes(b.data(), b.size()); }

  // Flushes; false if anything failed to reach the file.
  bool finish() {
    flush();
    return ok_;
  }

 private:
  static constexpr size_t kBuf = size_t(1) << 20;
  void flush() {
    if (len_) sink(buf_.get(), len_);
    len_ = 0;
  }
  void sink(const void *p, size_t n) {
    if (mem_) {
      const uint8_t *b = static_cast<const uint8_t *>(p);
      mem_->insert(mem_->end(), b, b + n);
    } else if (ok_ && std::fwrite(p, 1, n, fp_) != n) {
      ok_ = false;
    }
  }

  std::FILE *fp_ = nullptr;
  std::vector<uint8_t> *mem_ = nullptr;
  std::unique_ptr<uint8_t[]> buf_{new uint8_t[kBuf]};
  size_t len_ = 0;
  bool ok_ = true;
};

// ---------------------------------------------------------------- records

// The variable part of each record kind, between its fixed part and blocks.
void put_variable(out_stream &, const env_record &) {}
void put_variable(out_stream &, const cam_record &) {}
void put_variable(out_stream &o, const light_record &r) {
  // A directional sub-light is 9 words in the file, a positional one 11;
  // other light types have none in the file.
  const uint32_t words = r.h.light_type == 0 ? 9 : r.h.light_type == 1 ? 11 : 0;
  if (words)
    for (const light_sub &s : r.dir_light) o.words(&s, words);
}
void put_variable(out_stream &o, const obj_record &r) {
  o.array(r.lod_dist);
  o.array(r.lod_link);
  o.array(r.child_link);
}
void put_variable(out_stream &o, const shape_record &r) { o.array(r.part_link); }
void put_variable(out_stream &o, const part_record &r) { o.array(r.tri_index); }
void put_variable(out_stream &o, const mat_record &r) { o.array(r.tex_index); }
void put_variable(out_stream &o, const tex_record &r) {
  if (r.h.tex_anim == 0) {
    o.fixed(r.still);
    return;
  }
  o.fixed(r.anim);
  for (const veld_array<int32_t> *a :
       {&r.tile_scale_key, &r.tile_width, &r.tile_height, &r.tile_offset_key, &r.tile_offset_x,
        &r.tile_offset_y, &r.tile_image_key, &r.tile_image_index})
    o.array(*a);
}
void put_variable(out_stream &o, const anim_record &r) {
  // Key records by anim_type: 13 words for types 0 and 2, 16 for 3, 5 for 4;
  // other types have none in the file.
  const uint32_t t = r.h.anim_type;
  const uint32_t words = t == 0 || t == 2 ? 13 : t == 3 ? 16 : t == 4 ? 5 : 0;
  if (words)
    for (const anim_key &k : r.anim) o.words(k.word, words);
}
void put_variable(out_stream &o, const name_record &r) { o.bytes(r.str.data(), r.str.size()); }

template <class Rec>
void put_record(out_stream &o, const Rec &r) {
  o.fixed(r.h);
  put_variable(o, r);
  if constexpr (requires { r.n_ext; }) {  // name records have no blocks
    o.block(r.n_ext);
    o.block(r.u_ext);
  }
}

// ---------------------------------------------------------------- lists

bool all_zero(const void *p, size_t n) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// A framed list: absent when its size in the file header is 0, or when
// nothing of it was read.
template <class Rec>
void write_framed_list(out_stream &o, uint32_t size, const list_header &lh,
                       const std::vector<Rec> &recs, const ext_blocks &xl) {
  if (size == 0) return;
  const uint32_t hw[6] = {lh.list_tag, lh.header_size, lh.list_size,
                          lh.num,      lh.n_ext_size,  lh.u_ext_size};
  if (all_zero(hw, sizeof hw) && lh.size_table.empty() && recs.empty() && xl.n_ext.empty() &&
      xl.u_ext.empty())
    return;
  o.words(hw, 6);
  o.array(lh.size_table);
  for (const Rec &r : recs) put_record(o, r);
  o.block(xl.n_ext);
  o.block(xl.u_ext);
}

// A list kept whole: as far as it was read, and never more than the file
// header gives it.
void write_block_list(out_stream &o, uint32_t size, const veld_array<uint8_t> &b) {
  o.bytes(b.data(), std::min(size, b.size()));
}

}  // namespace

// ---------------------------------------------------------------- the file

static void write_file_header(out_stream &o) {
  o.fixed(fh);
  o.block(fhe.n_ext);
  o.block(fhe.u_ext);
}

static void write_scene_list(out_stream &o) {
  if (all_zero(&sh, sizeof sh)) return;  // not loaded
  o.fixed(sh);
  for (const veld_array<int32_t> *a : {&scene_obj_link_index, &scene_env_link_index,
                                       &scene_cam_link_index, &scene_light_link_index})
    o.array(*a);
  o.block(scenel.n_ext);
  o.block(scenel.u_ext);
}

static void write_all(out_stream &o) {
  write_file_header(o);
  write_scene_list(o);
  write_framed_list(o, fh.env_list_size, elh, env, envl);
  write_framed_list(o, fh.cam_list_size, camlh, cam, caml);
  write_framed_list(o, fh.light_list_size, llh, light, lightl);
  write_framed_list(o, fh.obj_list_size, objlh, obj, objl);
  write_framed_list(o, fh.shape_list_size, shplh, shape, shapel);
  write_block_list(o, fh.vtx_list_size, bufvtx);
  write_block_list(o, fh.tri_list_size, buftri);
  write_block_list(o, fh.color_list_size, bufcolor);
  write_block_list(o, fh.vector_list_size, bufvector);
  write_block_list(o, fh.st_list_size, bufst);
  write_framed_list(o, fh.part_list_size, partlh, part, partl);
  write_framed_list(o, fh.mat_list_size, matlh, mat, matl);
  write_framed_list(o, fh.tex_list_size, texlh, tex, texl);
  // The tex_img list as read: changes to the parsed records do not reach it.
  write_block_list(o, fh.tex_img_list_size, bufteximg);
  write_framed_list(o, fh.anim_list_size, animlh, animg, animl);
  write_block_list(o, fh.coll_list_size, bufcoll);
  write_block_list(o, fh.switch_list_size, bufswitch);
  write_framed_list(o, fh.name_list_size, namelh, veldname, namel);
}

// Nothing is loaded after a failed read (the header is then all zero): such
// tables must not overwrite a file.
static bool loaded() {
  const uint32_t v = fh.version_id & 0xffff;
  if (v == 0x0100 || v == 0x0200) return true;
  vout::err("Output File Not Written: no VELD data loaded\n");
  return false;
}

int veldwrite(const char *path) {
  if (!loaded()) return -1;
  std::FILE *fp = std::fopen(path, "wb");
  if (!fp) {
    vout::err("Output File Open Error\n");
    return -1;
  }
  out_stream o(fp);
  write_all(o);
  const bool ok = o.finish();
  if (std::fclose(fp) != 0 || !ok) {
    vout::err("Output File Write Error\n");
    return -1;
  }
  return 0;
}

int veldwrite_memory(std::vector<uint8_t> &out) {
  out.clear();
  if (!loaded()) return -1;
  out_stream o(&out);
  write_all(o);
  o.finish();
  return 0;
}
