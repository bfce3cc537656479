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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "veld.h"
#include "veld_out.h"

// ---------------------------------------------------------------- output

veld_outfile::veld_outfile(int fd) : fd_(fd), buf_(new uint8_t[kBuf]) {}
veld_outfile::veld_outfile(std::vector<uint8_t> *mem) : mem_(mem), buf_(new uint8_t[kBuf]) {}
veld_outfile::~veld_outfile() { flush(); }

void veld_outfile::words(const void *src, size_t n) {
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

// Large blocks go straight out, without a copy.
void veld_outfile::bytes(const void *src, size_t n) {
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

bool veld_outfile::finish() {
  flush();
  return ok_;
}

void veld_outfile::flush() {
  if (len_) sink(buf_.get(), len_);
  len_ = 0;
}

void veld_outfile::sink(const void *p, size_t n) {
  if (mem_) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    mem_->insert(mem_->end(), b, b + n);
    return;
  }
  const char *b = static_cast<const char *>(p);
  while (ok_ && n) {
    const ssize_t k = ::write(fd_, b, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      ok_ = false;
      break;
    }
    b += k, n -= size_t(k);
    written_ += uint64_t(k);
  }
}

namespace {

// ---------------------------------------------------------------- records

// The variable part of each record kind, between its fixed part and blocks.
void put_variable(veld_outfile &, const env_record &) {}
void put_variable(veld_outfile &, const cam_record &) {}
void put_variable(veld_outfile &o, const light_record &r) {
  // A directional sub-light is 9 words in the file, a positional one 11;
  // other light types have none in the file.
  const uint32_t words = r.h.light_type == 0 ? 9 : r.h.light_type == 1 ? 11 : 0;
  if (words)
    for (const light_sub &s : r.dir_light) o.words(&s, words);
}
void put_variable(veld_outfile &o, const obj_record &r) {
  o.array(r.lod_dist);
  o.array(r.lod_link);
  o.array(r.child_link);
}
void put_variable(veld_outfile &o, const shape_record &r) { o.array(r.part_link); }
void put_variable(veld_outfile &o, const part_record &r) { o.array(r.tri_index); }
void put_variable(veld_outfile &o, const mat_record &r) { o.array(r.tex_index); }
void put_variable(veld_outfile &o, const tex_record &r) {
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
void put_variable(veld_outfile &o, const anim_record &r) {
  // Key records by anim_type: 13 words for types 0 and 2, 16 for 3, 5 for 4;
  // other types have none in the file.
  const uint32_t t = r.h.anim_type;
  const uint32_t words = t == 0 || t == 2 ? 13 : t == 3 ? 16 : t == 4 ? 5 : 0;
  if (words)
    for (const anim_key &k : r.anim) o.words(k.word, words);
}
void put_variable(veld_outfile &o, const name_record &r) { o.bytes(r.str.data(), r.str.size()); }

template <class Rec>
void put_record(veld_outfile &o, const Rec &r) {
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
void write_framed_list(veld_outfile &o, uint32_t size, const list_header &lh,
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
void write_block_list(veld_outfile &o, uint32_t size, const veld_array<uint8_t> &b) {
  o.bytes(b.data(), std::min(size, b.size()));
}

}  // namespace

// ---------------------------------------------------------------- the file

void write_file_header(veld_outfile &o) {
  o.fixed(fh);
  o.block(fhe.n_ext);
  o.block(fhe.u_ext);
}

void write_scene_list(veld_outfile &o) {
  if (all_zero(&sh, sizeof sh)) return;  // not loaded
  o.fixed(sh);
  for (const veld_array<int32_t> *a : {&scene_obj_link_index, &scene_env_link_index,
                                       &scene_cam_link_index, &scene_light_link_index})
    o.array(*a);
  o.block(scenel.n_ext);
  o.block(scenel.u_ext);
}

void write_env_list(veld_outfile &o) { write_framed_list(o, fh.env_list_size, elh, env, envl); }
void write_cam_list(veld_outfile &o) { write_framed_list(o, fh.cam_list_size, camlh, cam, caml); }
void write_light_list(veld_outfile &o) {
  write_framed_list(o, fh.light_list_size, llh, light, lightl);
}
void write_obj_list(veld_outfile &o) { write_framed_list(o, fh.obj_list_size, objlh, obj, objl); }
void write_shape_list(veld_outfile &o) {
  write_framed_list(o, fh.shape_list_size, shplh, shape, shapel);
}
void write_vtx_list(veld_outfile &o) { write_block_list(o, fh.vtx_list_size, bufvtx); }
void write_tri_list(veld_outfile &o) { write_block_list(o, fh.tri_list_size, buftri); }
void write_color_list(veld_outfile &o) { write_block_list(o, fh.color_list_size, bufcolor); }
void write_vector_list(veld_outfile &o) { write_block_list(o, fh.vector_list_size, bufvector); }
void write_st_list(veld_outfile &o) { write_block_list(o, fh.st_list_size, bufst); }
void write_part_list(veld_outfile &o) {
  write_framed_list(o, fh.part_list_size, partlh, part, partl);
}
void write_mat_list(veld_outfile &o) { write_framed_list(o, fh.mat_list_size, matlh, mat, matl); }
void write_tex_list(veld_outfile &o) { write_framed_list(o, fh.tex_list_size, texlh, tex, texl); }
// The tex_img list as read: changes to the parsed records do not reach it.
void write_teximg_list(veld_outfile &o) {
  write_block_list(o, fh.tex_img_list_size, bufteximg);
}
void write_anim_list(veld_outfile &o) {
  write_framed_list(o, fh.anim_list_size, animlh, animg, animl);
}
void write_coll_list(veld_outfile &o) { write_block_list(o, fh.coll_list_size, bufcoll); }
void write_switch_list(veld_outfile &o) { write_block_list(o, fh.switch_list_size, bufswitch); }
void write_name_list(veld_outfile &o) {
  write_framed_list(o, fh.name_list_size, namelh, veldname, namel);
}

// The parts of a file in file order.
static void (*const kFileOrder[])(veld_outfile &) = {
    write_file_header, write_scene_list, write_env_list,    write_cam_list,    write_light_list,
    write_obj_list,    write_shape_list, write_vtx_list,    write_tri_list,    write_color_list,
    write_vector_list, write_st_list,    write_part_list,   write_mat_list,    write_tex_list,
    write_teximg_list, write_anim_list,  write_coll_list,   write_switch_list, write_name_list,
};

static void write_all(veld_outfile &o) {
  for (auto write_part : kFileOrder) write_part(o);
}

// Nothing is loaded after a failed read (the header is then all zero): such
// tables must not overwrite a file.
static bool loaded() {
  const uint32_t v = fh.version_id & 0xffff;
  if (v == 0x0100 || v == 0x0200) return true;
  vout::err("Output File Not Written: no VELD data loaded\n");
  return false;
}

// An existing file is written over in place and then cut to its new length,
// which ends with the same file as truncating it first (after a failed write
// too): rewriting pages the file already has is several times faster than
// freeing them and allocating new ones, and a save over the file that was
// opened is the usual case.
int veldwrite(const char *path) {
  if (!loaded()) return -1;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    vout::err("Output File Open Error\n");
    return -1;
  }
  veld_outfile o(fd);
  write_all(o);
  bool ok = o.finish();
  // Cut also after a failed write, so that no part of the old contents
  // remains behind the new ones.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) != o.written())
    ok = ftruncate(fd, off_t(o.written())) == 0 && ok;
  if (::close(fd) != 0 || !ok) {
    vout::err("Output File Write Error\n");
    return -1;
  }
  return 0;
}

int veldwrite_memory(std::vector<uint8_t> &out) {
  out.clear();
  if (!loaded()) return -1;
  veld_outfile o(&out);
  write_all(o);
  o.finish();
  return 0;
}
