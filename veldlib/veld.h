// veld.h: the VELD scene file, its in-memory tables and the reader.
//
// A VELD file is a 100-byte file header, its two extension blocks, then
// nineteen lists in this order: scene, env, cam, light, obj, shape, vtx, tri,
// color, vector, st, part, mat, tex, tex_img, anim, coll, switch, name. Every
// 32-bit word is big-endian in the file; extension blocks, texel data and name
// strings are byte sequences. The tables below hold the words converted to the
// host's order and the byte sequences as they are.
//
// One loaded file lives in the process-wide tables declared here. The reader
// fills them; the editor changes them in place; the writer serialises them as
// they stand. Rules for whoever changes them:
//
//  * Records are addressed by position. A link is a position, -1 meaning none,
//    except a part's material link (part_fixed::mat), where none is
//    VELD_PART_NO_MAT.
//  * Every record is its fixed part `h` (the words of the file, field for
//    field), then its arrays, then its maker block `n_ext` and user block
//    `u_ext` (lengths h.n_ext_size and h.u_ext_size).
//  * A count field (obj_num, child_num, tex_num, num, ...) must equal the
//    length of its array, and every size field that covers a changed array
//    must be kept exact: the writer recomputes nothing.
//  * The tables hold only what was actually read. A list that a tag test or a
//    bounds test cut short keeps the records read before the fault; the record
//    vectors' sizes (env.size(), obj.size(), ...) tell how many, and may be
//    smaller than the list header's `num`. An array that did not fit in its
//    list was not loaded, and neither was its record. Serialise the vectors
//    and arrays as they are, never `num` entries.
//  * A list absent from the file (size 0 in the header) leaves its tables
//    empty. After "size error. (scene list)" the scene counts as absent: `sh`
//    is all zero (scene_tag 0) and the four link arrays are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "veld_array.h"

// ---------------------------------------------------------------- tags

inline constexpr uint32_t VELD_SCENE_TAG = 0x00010000;
inline constexpr uint32_t VELD_ENV_LIST_TAG = 0x00100000, VELD_ENV_TAG = 0x00100100;
inline constexpr uint32_t VELD_CAM_LIST_TAG = 0x000e0000, VELD_CAM_TAG = 0x000e0100;
inline constexpr uint32_t VELD_LIGHT_LIST_TAG = 0x000f0000, VELD_LIGHT_TAG = 0x000f0100;
inline constexpr uint32_t VELD_OBJ_LIST_TAG = 0x00020000, VELD_OBJ_TAG = 0x00020100;
inline constexpr uint32_t VELD_SHAPE_LIST_TAG = 0x00030000, VELD_SHAPE_TAG = 0x00030100;
inline constexpr uint32_t VELD_PART_LIST_TAG = 0x00090000, VELD_PART_TAG = 0x00090100;
inline constexpr uint32_t VELD_MAT_LIST_TAG = 0x000a0000, VELD_MAT_TAG = 0x000a0100;
inline constexpr uint32_t VELD_TEX_LIST_TAG = 0x000b0000, VELD_TEX_TAG = 0x000b0100;
inline constexpr uint32_t VELD_TEXIMG_LIST_TAG = 0x00120000, VELD_TEXIMG_TAG = 0x00120100;
inline constexpr uint32_t VELD_ANIM_LIST_TAG = 0x000c0000, VELD_ANIM_TAG = 0x000c0100;
inline constexpr uint32_t VELD_NAME_LIST_TAG = 0x00110000, VELD_NAME_TAG = 0x00110100;
// Sub-record tags: (record tag | type) + 1, so 0x000f0101 for a directional
// sub-light, 0x000f0102 for a positional one, 0x000c0101 + anim_type for keys.
inline constexpr uint32_t VELD_DIRLIGHT_TAG = 0x000f0101, VELD_POSLIGHT_TAG = 0x000f0102;

// part_fixed::mat when the part has no material.
inline constexpr int32_t VELD_PART_NO_MAT = INT32_MIN;  // 0x80000000

// ---------------------------------------------------------------- headers

// File header: 25 words.
struct file_header {
  uint32_t version_id;  // low 16 bits: 0x0100, or 0x0200 for a "VELD2.0" file
  uint32_t file_size;
  uint32_t file_header_tag;   // 0
  uint32_t file_header_size;  // 100 + n_ext_size + u_ext_size
  // List sizes in header order (note: tri after st, unlike the file order).
  uint32_t scene_list_size, env_list_size, cam_list_size, light_list_size, obj_list_size,
      shape_list_size, vtx_list_size, color_list_size, vector_list_size, st_list_size,
      tri_list_size, part_list_size, mat_list_size, tex_list_size, tex_img_list_size,
      anim_list_size, coll_list_size, switch_list_size, name_list_size;
  uint32_t n_ext_size, u_ext_size;
};
static_assert(sizeof(file_header) == 100);

// A maker block and a user block, kept byte for byte.
struct ext_blocks {
  veld_array<uint8_t> n_ext, u_ext;
};

// The scene record: 11 words, then the four link arrays and its blocks.
struct scene_header {
  uint32_t scene_tag;
  uint32_t header_size;  // 44
  uint32_t scene_size;   // 44 + 4 * (the four counts) + n_ext_size + u_ext_size
  uint32_t cfg;
  int32_t scene_name_index;
  uint32_t obj_num, env_num, cam_num, light_num;  // lengths of the four link arrays
  uint32_t n_ext_size, u_ext_size;
};
static_assert(sizeof(scene_header) == 44);

// Header of a framed list (env, cam, light, obj, shape, part, mat, tex,
// tex_img, anim, name): 6 words, then the size table of `num` words.
// list_size = 24 + 4 * num + (sum of size_table) + n_ext_size + u_ext_size.
struct list_header {
  uint32_t list_tag;
  uint32_t header_size;
  uint32_t list_size;
  uint32_t num;
  uint32_t n_ext_size, u_ext_size;
  veld_array<uint32_t> size_table;  // the byte size of each record
};

// ---------------------------------------------------------------- records
// Each record's fixed part is `h`; sizes in the comments are the consistent
// values of the record's size field.

// env: 56 + n + u.
struct env_fixed {
  uint32_t env_tag;
  int32_t env_index;
  uint32_t env_size;
  int32_t env_name_index;
  uint32_t fog, fog_color;
  int32_t fog_near, fog_far;
  uint32_t fill_color, fill_depth;
  int32_t bg_sprite_img, bg_sprite_depth;
  uint32_t n_ext_size, u_ext_size;
};
struct env_record {
  env_fixed h;
  veld_array<uint8_t> n_ext, u_ext;
};

// cam: 76 + n + u.
struct cam_fixed {
  uint32_t cam_tag;
  int32_t cam_index;
  uint32_t cam_size;
  int32_t cam_name_index;
  uint32_t cam_type;
  float near_clip, far_clip, right_clip, left_clip, top_clip, bottom_clip, fovy, aspect, scale;
  int32_t lookat_obj, eye_obj, up_obj;  // object links
  uint32_t n_ext_size, u_ext_size;
};
struct cam_record {
  cam_fixed h;
  veld_array<uint8_t> n_ext, u_ext;
};

// light: 48 + sub-lights (36 bytes each for type 0, 44 for type 1) + n + u.
struct light_fixed {
  uint32_t light_tag;
  int32_t light_index;
  uint32_t light_header_size;  // 48
  uint32_t light_size;
  int32_t light_name_index;
  uint32_t light_type;  // 0 directional, 1 positional, others carry no sub-lights
  float ambient_r, ambient_g, ambient_b;
  uint32_t dir_light_num;  // length of dir_light
  uint32_t n_ext_size, u_ext_size;
};
// One sub-light slot (11 words). A directional sub-light (9 words in the
// file) uses the first 9 and leaves dir_a1, dir_a2 zero.
struct light_sub {
  uint32_t tag;
  int32_t index;
  uint32_t size;
  float color_r, color_g, color_b;
  union { float dir_x; float pos_x; };
  union { float dir_y; float pos_y; };
  union { float dir_z; float pos_z; };
  float dir_a1, dir_a2;
};
static_assert(sizeof(light_sub) == 44);
struct light_record {
  light_fixed h;
  veld_array<light_sub> dir_light;
  veld_array<uint8_t> n_ext, u_ext;
};

// obj: 88 + 8 * lod_num + 4 * child_num + n + u.
struct obj_fixed {
  uint32_t obj_tag;
  int32_t obj_index;
  uint32_t obj_size;
  int32_t obj_name_index;
  uint32_t state, type;
  int32_t group;
  uint32_t pri, render_cycle, render_pri, render_type0, render_type1;
  uint32_t billbd;
  uint32_t lod_num;    // length of lod_dist and of lod_link
  uint32_t child_num;  // length of child_link
  int32_t parent_link, shape_link, mat_link, anim_link, coll_link;
  uint32_t n_ext_size, u_ext_size;
};
struct obj_record {
  obj_fixed h;
  veld_array<float> lod_dist;     // switch distances
  veld_array<int32_t> lod_link;   // object links
  veld_array<int32_t> child_link; // object links
  veld_array<uint8_t> n_ext, u_ext;
};

// shape: 40 + 4 * part_num + n + u.
struct shape_fixed {
  uint32_t shape_tag;
  int32_t shape_index;
  uint32_t shape_size;
  int32_t shape_name_index;
  uint32_t shape_type;
  int32_t tri_link, mat_link;
  uint32_t part_num;  // length of part_link
  uint32_t n_ext_size, u_ext_size;
};
struct shape_record {
  shape_fixed h;
  veld_array<int32_t> part_link;
  veld_array<uint8_t> n_ext, u_ext;
};

// part: 36 + 4 * tri_num + n + u.
struct part_fixed {
  uint32_t part_tag;
  int32_t part_index;
  uint32_t part_size;
  int32_t part_name_index;
  int32_t mat;  // material link, VELD_PART_NO_MAT = none
  int32_t tri_g_index;
  uint32_t tri_num;  // length of tri_index
  uint32_t n_ext_size, u_ext_size;
};
struct part_record {
  part_fixed h;
  veld_array<int32_t> tri_index;
  veld_array<uint8_t> n_ext, u_ext;
};

// mat: 104 + 4 * tex_num + n + u.
struct mat_fixed {
  uint32_t mat_tag;
  int32_t mat_index;
  uint32_t mat_size;
  int32_t mat_name_index;
  uint32_t mat_type, shade_type, color_type0, color_type1, alpha_type0, alpha_type1;
  float prim_red, prim_green, prim_blue, prim_alpha;
  uint32_t usr_flag0, usr_flag1, usr_flag2, usr_flag3, usr_flag4, usr_flag5, usr_flag6, usr_flag7;
  int32_t local_light;
  uint32_t tex_num;  // length of tex_index
  uint32_t n_ext_size, u_ext_size;
};
struct mat_record {
  mat_fixed h;
  veld_array<int32_t> tex_index;  // texture links
  veld_array<uint8_t> n_ext, u_ext;
};

// tex: 52 + tex_data_area_size + n + u. The data area is read by tex_anim:
// a still texture has 7 words (28 bytes), an animated one 5 words and eight
// arrays (20 + 12 * tile_scale_num + 12 * tile_offset_num + 8 * tile_img_num).
struct tex_fixed {
  uint32_t tex_tag;
  int32_t tex_rec_index;
  uint32_t tex_header_size;  // 52
  uint32_t tex_size;
  int32_t tex_name_index;
  uint32_t tex_type, tex_wrap_s, tex_wrap_t;
  uint32_t tex_anim;  // 0 still, otherwise animated
  uint32_t tex_data_area_size;
  int32_t tex_anim_frame_rate;
  uint32_t n_ext_size, u_ext_size;
};
struct tex_still {
  int32_t img_w, img_h, tile_w, tile_h, offset_x, offset_y;
  int32_t img_index;  // tex_img link
};
struct tex_animated {
  int32_t img_w, img_h;
  uint32_t tile_scale_num;   // length of tile_scale_key, tile_width, tile_height
  uint32_t tile_offset_num;  // length of tile_offset_key, tile_offset_x, tile_offset_y
  uint32_t tile_img_num;     // length of tile_image_key, tile_image_index
};
struct tex_record {
  tex_fixed h;
  union {  // by h.tex_anim; img_w and img_h are common to both
    tex_still still{};
    tex_animated anim;
  };
  veld_array<int32_t> tile_scale_key, tile_width, tile_height;
  veld_array<int32_t> tile_offset_key, tile_offset_x, tile_offset_y;
  veld_array<int32_t> tile_image_key, tile_image_index;
  veld_array<uint8_t> n_ext, u_ext;
};

// tex_img: 24 + image data + n + u.
struct teximg_fixed {
  uint32_t tex_img_tag;
  int32_t tex_img_index;
  uint32_t tex_img_header_size;  // 24
  uint32_t tex_img_size;
  uint32_t n_ext_size, u_ext_size;
};
struct teximg_record {
  teximg_fixed h;
  // The texel bytes: a read-only view into `bufteximg`, which holds the whole
  // list as read and is what the writer writes back. Changes to tex_img
  // records never reach the file.
  std::span<const uint8_t> data;
  veld_array<uint8_t> n_ext, u_ext;
};

// anim group: 48 + anim_num keys + n + u; the key size depends on anim_type:
// 52 bytes for types 0 and 2, 64 for 3, 20 for 4, none in the file otherwise.
struct anim_fixed {
  uint32_t anim_tag;
  int32_t anim_index;
  uint32_t anim_header_size;  // 48
  uint32_t anim_size;
  int32_t anim_name_index;
  uint32_t anim_type;
  int32_t frame_rate;
  uint32_t anim_num;  // number of keys (anim holds them for types 0, 2, 3, 4)
  int32_t loop;
  uint32_t rotation_matrix_order;
  uint32_t n_ext_size, u_ext_size;
};
struct anim_key_trs {  // anim_type 0 and 2: 13 words
  uint32_t tag;
  int32_t index;
  uint32_t size;
  float trans_x, trans_y, trans_z, rotate_x, rotate_y, rotate_z;
  uint32_t exp_flag;
  float scale_x, scale_y, scale_z;
};
struct anim_key_keyed {  // anim_type 3: 16 words
  uint32_t tag;
  int32_t index;
  uint32_t size;
  int32_t key, next_k, interp;
  float trans_x, trans_y, trans_z, rotate_x, rotate_y, rotate_z;
  uint32_t exp_flag;
  float scale_x, scale_y, scale_z;
};
struct anim_key_lookat {  // anim_type 4: 5 words
  uint32_t tag;
  int32_t index;
  uint32_t size;
  int32_t lookat, upper;
};
// One key slot of 16 words; the key record fills it from the first word.
union anim_key {
  uint32_t word[16];
  anim_key_trs trs;
  anim_key_keyed keyed;
  anim_key_lookat lookat;
};
static_assert(sizeof(anim_key) == 64);
struct anim_record {
  anim_fixed h;
  veld_array<anim_key> anim;  // empty for types without keys in the file
  veld_array<uint8_t> n_ext, u_ext;
};

// name: 16 + string, the string stored as whole zero-filled words.
struct name_fixed {
  uint32_t name_tag;
  int32_t name_index;
  uint32_t name_header_size;  // 16
  uint32_t name_size;         // 16 + length of the text
};
struct name_record {
  name_fixed h;
  // The text as in the file: (name_size - name_header_size + 3) / 4 words of
  // bytes, zero-filled; no terminator when the length is a multiple of 4.
  veld_array<char> str;
};

// ---------------------------------------------------------------- the tables

extern file_header fh;
extern ext_blocks fhe;
extern scene_header sh;
extern veld_array<int32_t> scene_obj_link_index, scene_env_link_index, scene_cam_link_index,
    scene_light_link_index;
extern ext_blocks scenel;

extern list_header elh, camlh, llh, objlh, shplh, partlh, matlh, texlh, texilh, animlh, namelh;
extern std::vector<env_record> env;
extern std::vector<cam_record> cam;
extern std::vector<light_record> light;
extern std::vector<obj_record> obj;
extern std::vector<shape_record> shape;
extern std::vector<part_record> part;
extern std::vector<mat_record> mat;
extern std::vector<tex_record> tex;
extern std::vector<teximg_record> teximg;
extern std::vector<anim_record> animg;
extern std::vector<name_record> veldname;
extern ext_blocks envl, caml, lightl, objl, shapel, partl, matl, texl, texil, animl, namel;

// Whole lists kept as read (their sizes are what the file held, which for a
// version-0x0200 file that ends early can be less than the header says).
extern veld_array<uint8_t> bufvtx, buftri, bufcolor, bufvector, bufst, bufcoll, bufswitch;
extern veld_array<uint8_t> bufteximg;

// ---------------------------------------------------------------- reading

// Loads one file into the tables, printing the dump, warnings and link lines
// on standard output and errors on standard error. Returns 0 when the file was
// read, -1 when it cannot be opened or its header is unusable (the tables are
// then empty). A fatal format error ends through the fatal handler. An earlier
// load is released first.
int veldread(const char *path);
// The same for a file image in memory (the bytes are not kept).
int veldread_memory(const void *data, size_t len);
// Empties every table and frees their storage.
void veld_release();

// Dump of a byte block: a title line, then its whole words in hex, six a line.
void printlist(const void *data, uint32_t len, const char *name);
// Fatal tests; `data` is the list being read (at least `size` bytes).
void checktag(uint32_t tag, uint32_t expected);
void checktagdump(uint32_t tag, uint32_t expected, const void *data, uint32_t len,
                  const char *name);
void checkoverrun(uint32_t size, uint32_t count, const char *name, const void *data);
// Ends the process unless a list of `size` bytes can hold `count` elements;
// then returns a new malloc'd block of elem_size * count bytes.
void *safe_malloc(uint32_t elem_size, uint32_t size, uint32_t count, const char *name,
                  const void *data);

// ---------------------------------------------------------------- writing

// Writes the tables to a file, in file order, as they stand (nothing is
// recomputed; see veld_write.cpp for what is written of tables a damaged file
// left incomplete). Returns 0, or -1 with a message on standard error when
// nothing is loaded (the file is then not touched), when the file cannot be
// created ("Output File Open Error") or when writing it fails.
int veldwrite(const char *path);
// The same into memory (out is replaced); -1 only when nothing is loaded.
int veldwrite_memory(std::vector<uint8_t> &out);

// An open output for the writer: 32-bit words go out big-endian, byte blocks
// as they are, through a buffer. It writes to a file descriptor, which stays
// the caller's to close, or appends to a vector.
class veld_outfile {
 public:
  explicit veld_outfile(int fd);
  explicit veld_outfile(std::vector<uint8_t> *mem);
  ~veld_outfile();  // flushes what is still buffered
  veld_outfile(const veld_outfile &) = delete;
  veld_outfile &operator=(const veld_outfile &) = delete;

  // n 32-bit words at src, in the host's order.
  void words(const void *src, size_t n);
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
  // n bytes as they are.
  void bytes(const void *src, size_t n);
  void block(const veld_array<uint8_t> &b) { bytes(b.data(), b.size()); }

  // Flushes; false if anything failed to reach the file.
  bool finish();
  // Bytes that reached the file descriptor.
  uint64_t written() const { return written_; }

 private:
  static constexpr size_t kBuf = size_t(1) << 20;
  void flush();
  void sink(const void *p, size_t n);

  int fd_ = -1;
  std::vector<uint8_t> *mem_ = nullptr;
  uint64_t written_ = 0;
  std::unique_ptr<uint8_t[]> buf_;
  size_t len_ = 0;
  bool ok_ = true;
};

// One part of the file each, written at the output's current position from
// the tables as they stand; veldwrite calls them in file order. An absent
// list (size 0 in the file header) writes nothing.
void write_file_header(veld_outfile &f);
void write_scene_list(veld_outfile &f);
void write_env_list(veld_outfile &f);
void write_cam_list(veld_outfile &f);
void write_light_list(veld_outfile &f);
void write_obj_list(veld_outfile &f);
void write_shape_list(veld_outfile &f);
void write_vtx_list(veld_outfile &f);
void write_tri_list(veld_outfile &f);
void write_color_list(veld_outfile &f);
void write_vector_list(veld_outfile &f);
void write_st_list(veld_outfile &f);
void write_part_list(veld_outfile &f);
void write_mat_list(veld_outfile &f);
void write_tex_list(veld_outfile &f);
void write_teximg_list(veld_outfile &f);
void write_anim_list(veld_outfile &f);
void write_coll_list(veld_outfile &f);
void write_switch_list(veld_outfile &f);
void write_name_list(veld_outfile &f);

// ---------------------------------------------------------------- output

// What the reader prints on standard output: everything (the checker and
// rewriter), only the four fields of each link line without the "@@@@ "
// marker (the link lister), or nothing. Standard error is always written.
enum class veld_output { full, links, quiet };
void veld_set_output_mode(veld_output mode);
veld_output veld_output_mode();

// Where output goes: stream 1 is standard output, 2 standard error. The
// default (fn == nullptr) writes to stdout and stderr.
using veld_writer = void (*)(int stream, const char *data, size_t len, void *ctx);
void veld_set_writer(veld_writer fn, void *ctx);
// Output is gathered in a large buffer; this hands it to the writer.
void veld_flush();

// A fatal test flushes the output and calls the fatal handler, which must not
// return (exit or throw). The default exits with status -1 (255).
using veld_fatal_handler = void (*)();
veld_fatal_handler veld_set_fatal_handler(veld_fatal_handler fn);

// ---------------------------------------------------------------- helpers

// Copies the text of name record `index` into dst (at most the bytes loaded,
// stopping at a zero byte) and terminates it; prints "index = %d\n" first.
// dst must hold name_size - name_header_size + 1 bytes.
char *get_name_string(char *dst, int index);
// Prepares str for a name record: replaces its spaces by '_' (in str itself),
// zeroes the last word of `words`, copies the text to its start without a
// terminator, and returns the word count (len + 3) / 4.
int set_name_string(char *str, void *words);
uint32_t maxminu32(uint32_t value, uint32_t max, uint32_t min);
float maxminf(float value, float max, float min);
