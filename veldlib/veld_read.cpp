// veldread: the file header, the scene, the order of the lists, and the
// shared checking and dumping routines.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "veld_out.h"
#include "veld_reader.h"

using vout::err;
using vout::out;

// ---------------------------------------------------------------- input

bytes_view veld_file::take(uint64_t n) {
  n = std::min(n, remaining());
  if (n == 0) return {};
  if (in_memory_) {
    bytes_view v(mem_ + pos_, size_t(n));
    pos_ += n;
    return v;
  }
  if (work_size_ < n) {
    drop_work();
    work_ = static_cast<uint8_t *>(map_block(size_t(n)));
    work_size_ = size_t(n);
  }
  const size_t got = std::fread(work_, 1, size_t(n), fp_);
  pos_ += got;
  if (got < n) length_ = pos_;  // a read error ends the input here
  return bytes_view(work_, got);
}

void veld_file::drop_work() {
  if (work_) unmap_block(work_, work_size_);
  work_ = nullptr, work_size_ = 0;
}

void veld_file::take_into(veld_array<uint8_t> &to, uint64_t n) {
  n = std::min(n, remaining());
  if (n == 0) {
    to = {};
    return;
  }
  auto *block = static_cast<uint8_t *>(alloc_block(size_t(n)));
  size_t got = size_t(n);
  if (in_memory_) {
    std::memcpy(block, mem_ + pos_, got);
  } else {
    got = std::fread(block, 1, got, fp_);
    if (got < n) length_ = pos_ + got;
  }
  pos_ += got;
  to.adopt(block, uint32_t(got));
}

// ---------------------------------------------------------------- dumping

void print_words(std::span<const vout::line_fmt> lines, const uint32_t *w) {
  for (size_t i = 0; i < lines.size(); ++i) vout::emit(lines[i], w[i]);
}

void print_blocks(const veld_array<uint8_t> &n_ext, const veld_array<uint8_t> &u_ext, bool rule) {
  if (!n_ext.empty()) printlist(n_ext.data(), n_ext.size(), "VND_EXT");
  if (!u_ext.empty()) printlist(u_ext.data(), u_ext.size(), "USER_EXT");
  if (rule && !(n_ext.empty() && u_ext.empty())) out("-----------------\n");
}

void printlist(const void *data, uint32_t len, const char *name) {
  if (!vout::dump_on()) return;
  out("---- %s ----\n", name);
  const uint8_t *p = static_cast<const uint8_t *>(data);
  const uint32_t words = len / 4;
  for (uint32_t i = 0; i < words; ++i) {
    char *o = vout::put_hex10(vout::room(13), be32(p + 4 * i));
    *o++ = ' ', *o++ = ' ';
    if (i % 6 == 5) *o++ = '\n';
    vout::len = size_t(o - vout::buf);
  }
  if (words % 6) out("\n");
}

// ---------------------------------------------------------------- fatal tests

void checktag(uint32_t tag, uint32_t expected) {
  if (tag == expected) return;
  err("irregular tag ! %0#10x != %0#10x\n", tag, expected);
  vout::fatal();
}

void checktagdump(uint32_t tag, uint32_t expected, const void *data, uint32_t len,
                  const char *name) {
  if (tag == expected) return;
  err("irregular tag! %0#10x != %0#10x\n", tag, expected);
  printlist(data, len, name);
  vout::fatal();
}

// Both capacity tests show the list's first `count` bytes; a count beyond the
// list shows the whole list and nothing after it.
static void capacity_failed(uint32_t count, const char *name, bytes_view list) {
  out("data error in list below\n");
  printlist(list.data(), uint32_t(std::min<uint64_t>(count, list.size())), name);
  vout::fatal();
}

void checkoverrun_in(uint32_t size, uint32_t count, const char *name, bytes_view list) {
  if (size / 4 >= count) return;
  err("data error in --- %s ---\n list %d bytes < data 4 * %d\n", name, size, count);
  capacity_failed(count, name, list);
}

void safe_malloc_test(uint32_t elem_size, uint32_t size, uint32_t count, const char *name,
                      bytes_view list) {
  if (elem_size == 0 || size / elem_size >= count) return;
  err("data error in --- %s ---\n list %d bytes < data %d * %d\n", name, size, elem_size, count);
  capacity_failed(count, name, list);
}

void checkoverrun(uint32_t size, uint32_t count, const char *name, const void *data) {
  checkoverrun_in(size, count, name, bytes_view(static_cast<const uint8_t *>(data), size));
}

void *safe_malloc(uint32_t elem_size, uint32_t size, uint32_t count, const char *name,
                  const void *data) {
  safe_malloc_test(elem_size, size, count, name,
                   bytes_view(static_cast<const uint8_t *>(data), size));
  void *p = std::malloc(std::max<size_t>(1, size_t(elem_size) * count));
  if (!p) throw std::bad_alloc();
  return p;
}

// ---------------------------------------------------------------- file header

static constexpr vout::line_fmt kHeaderLines[25] = {
    "VELD version ID = %0#10x\n", "file size is %8d bytes\n", "file header tag = %0#10x\n",
    "file header is %8d bytes\n", "SceneList  %8d\n", "EnvList    %8d\n", "CamList    %8d\n",
    "LightList  %8d\n", "ObjList    %8d\n", "ShapeList  %8d\n", "VtxList    %8d\n",
    "ColorList  %8d\n", "VectorList %8d\n", "StList     %8d\n", "TriList    %8d\n",
    "PartList   %8d\n", "MatList    %8d\n", "TexList    %8d\n", "TexImgList %8d\n",
    "AnimList   %8d\n", "CollList   %8d\n", "SwitchList %8d\n", "NameList   %8d\n",
    "n_ext of file header %8d\n", "u_ext of file header %8d\n"};

static constexpr int kFirstListWord = 4, kListCount = 19;

int check_file_header(veld_file &f) {
  // A file shorter than the header reads as zeros past its end; the length
  // test below rejects it.
  uint8_t raw[100] = {};
  const bytes_view got = f.take(100);
  if (!got.empty()) std::memcpy(raw, got.data(), got.size());
  load_fixed(fh, raw);
  uint32_t w[25];
  store_words(w, fh);

  const uint32_t version = fh.version_id & 0xffff;
  if (version == 0x0200) {
    out("\n  Warning: This file is VELD2.0\n\n");
  } else if (version != 0x0100) {
    err("%8x\n", fh.version_id);
    err("Unknown version number.\n");
    return -1;
  }
  const uint64_t length = f.length();
  if (length != fh.file_size) {
    const uint32_t len32 = uint32_t(length);
    err("file size %d(%x) %d(%x)\n", len32, len32, fh.file_size, fh.file_size);
    err(length < fh.file_size ? "Data file size is incorrect - missing data.\n"
                              : "Data file size is incorrect - extra data.\n");
    return -1;
  }
  // Sums are taken in 64 bits: sizes whose 32-bit sum wraps to the right
  // value must not pass.
  if (uint64_t(fh.n_ext_size) + fh.u_ext_size + 100 != fh.file_header_size) {
    err("Incorrect file header size.\n");
    return -1;
  }
  if (version == 0x0100) {
    uint64_t sum = fh.file_header_size;
    for (int i = 0; i < kListCount; ++i) sum += w[kFirstListWord + i];
    if (sum != fh.file_size) {
      err("file size=%d,sum of list=%d\n", fh.file_size, uint32_t(sum));
      err("Some of list_num data is incorrect.\n");
      return -1;
    }
  } else if (fh.file_header_size > length) {
    // Without the list-sum test nothing else keeps the header's own blocks
    // inside the file.
    err("Incorrect file header size.\n");
    return -1;
  }
  if (fh.file_header_tag != 0) {
    err("tag error.\n");
    return -1;
  }
  const bytes_view blocks = f.take(uint64_t(fh.n_ext_size) + fh.u_ext_size);
  fhe.n_ext.assign(blocks.data(), fh.n_ext_size);
  fhe.u_ext.assign(blocks.data() + fh.n_ext_size, fh.u_ext_size);

  if (vout::dump_on()) {
    out("====== File Header ======\n");
    print_words(kHeaderLines, w);
    print_blocks(fhe.n_ext, fhe.u_ext);
  }
  return 0;
}

// ---------------------------------------------------------------- scene

static constexpr vout::line_fmt kSceneLines[11] = {
    "%0#10x\n", "header = %8d bytes\n", "size   = %8d bytes\n", "CFG  %0#10x\n", "name %8d\n",
    "obj  %8d\n", "env  %8d\n", "cam  %8d\n", "light%8d\n", "%8d\n", "%8d\n"};

struct scene_links {
  veld_array<int32_t> *array;
  vout::line_fmt line;       // dump line
  vout::words_fmt<2> link;  // link line fields
};
static const scene_links kSceneLinks[4] = {
    {&scene_obj_link_index, "obj link = %d\n", "scene_0 obj_%d scene_0 obj_%d\n"},
    {&scene_env_link_index, "env link = %d\n", "scene_0 env_%d scene_0 env_%d\n"},
    {&scene_cam_link_index, "cam link = %d\n", "scene_0 cam_%d scene cam_%d\n"},
    {&scene_light_link_index, "light link = %d\n", "scene_0 light_%d scene light_%d\n"}};

void check_scene_list(veld_file &f, uint32_t size) {
  const bytes_view b = f.take(size);
  // A scene shorter than its 11 words, or whose counts and sizes disagree or
  // reach past its bytes, is a size error: the scene is then not loaded.
  if (b.size() < sizeof(scene_header)) {
    err("size error. (scene list)\n");
    return;
  }
  scene_header s;
  load_fixed(s, b.data());
  checktag(s.scene_tag, VELD_SCENE_TAG);
  const uint64_t links = uint64_t(s.obj_num) + s.env_num + s.cam_num + s.light_num;
  const uint64_t blocks = uint64_t(s.n_ext_size) + s.u_ext_size;
  if (4 * links + s.header_size + blocks != size || s.scene_size != size ||
      sizeof(scene_header) + 4 * links + blocks > b.size()) {
    err("size error. (scene list)\n");
    return;
  }
  sh = s;
  const uint8_t *p = b.data() + sizeof(scene_header);
  const uint32_t counts[4] = {s.obj_num, s.env_num, s.cam_num, s.light_num};
  for (int i = 0; i < 4; ++i) {
    load_array(*kSceneLinks[i].array, p, counts[i]);
    p += 4 * size_t(counts[i]);
  }
  load_bytes(scenel.n_ext, p, s.n_ext_size);
  load_bytes(scenel.u_ext, p + s.n_ext_size, s.u_ext_size);

  if (vout::dump_on()) {
    out("---- SceneList ----\n");
    uint32_t w[11];
    store_words(w, sh);
    print_words(kSceneLines, w);
    for (const scene_links &l : kSceneLinks)
      for (int32_t v : *l.array) vout::emit(l.line, v);
    print_blocks(scenel.n_ext, scenel.u_ext, false);
  }
}

// The scene is read also when its size is 0 (a size error).
void read_scene_list(veld_file &f) {
  check_scene_list(f, fh.scene_list_size);
  for (const scene_links &l : kSceneLinks)
    for (int32_t v : *l.array) vout::link(l.link, v, v);
}

// ---------------------------------------------------------------- the lists

// ---------------------------------------------------------------- the lists

// The opaque lists are kept whole and print nothing.
void read_vtx_list(veld_file &f) { f.take_into(bufvtx, fh.vtx_list_size); }
void read_tri_list(veld_file &f) { f.take_into(buftri, fh.tri_list_size); }
void read_color_list(veld_file &f) { f.take_into(bufcolor, fh.color_list_size); }
void read_vector_list(veld_file &f) { f.take_into(bufvector, fh.vector_list_size); }
void read_st_list(veld_file &f) { f.take_into(bufst, fh.st_list_size); }
void read_coll_list(veld_file &f) { f.take_into(bufcoll, fh.coll_list_size); }
void read_switch_list(veld_file &f) { f.take_into(bufswitch, fh.switch_list_size); }

int read_file_header(veld_file &f) {
  if (check_file_header(f) == 0) return 0;
  fh = {};  // nothing of a rejected file stays in the tables
  return -1;
}

namespace {

// File order (the header's size words are in another order: tri after st).
// Each list starts where the one before it ended by the header's sizes, so a
// damaged list never shifts the lists after it.
void (*const kFileOrder[kListCount])(veld_file &) = {
    read_scene_list, read_env_list,    read_cam_list,    read_light_list,  read_obj_list,
    read_shape_list, read_vtx_list,    read_tri_list,    read_color_list,  read_vector_list,
    read_st_list,    read_part_list,   read_mat_list,    read_tex_list,    read_teximg_list,
    read_anim_list,  read_coll_list,   read_switch_list, read_name_list};

int read_all(veld_file &f) {
  veld_release();
  if (read_file_header(f) == -1) return -1;
  for (auto read : kFileOrder) {
    read(f);
    f.drop_work();  // the working buffer of the list
  }
  return 0;
}

// A pipe has no length to measure, and may never end. Its file header says
// how long the file is: the header and at most that many bytes are read, and
// one more, which is enough to tell that the input is longer.
std::vector<uint8_t> read_stream(std::FILE *fp) {
  std::vector<uint8_t> all;
  // Reads until `all` holds `limit` bytes; false when the input ends first.
  const auto read_up_to = [&](uint64_t limit) {
    while (all.size() < limit) {
      const size_t at = all.size(), n = size_t(std::min<uint64_t>(limit - at, 65536));
      all.resize(at + n);
      const size_t got = std::fread(all.data() + at, 1, n, fp);
      all.resize(at + got);
      if (got < n) return false;
    }
    return true;
  };
  if (read_up_to(100)) read_up_to(std::max<uint64_t>(100, be32(all.data() + 4)) + 1);
  return all;
}

struct file_closer {
  void operator()(std::FILE *fp) const { std::fclose(fp); }
};

}  // namespace

int veldread(const char *path) {
  std::unique_ptr<std::FILE, file_closer> fp(std::fopen(path, "rb"));
  if (!fp) {
    veld_release();
    err("Input File Open Error\n");
    veld_flush();
    return -1;
  }
  long end = -1;
  if (std::fseek(fp.get(), 0, SEEK_END) == 0) end = std::ftell(fp.get());
  if (end < 0 || std::fseek(fp.get(), 0, SEEK_SET) != 0) {
    const std::vector<uint8_t> all = read_stream(fp.get());
    return veldread_memory(all.data(), all.size());
  }
  veld_file f(fp.get(), uint64_t(end));
  const int r = read_all(f);
  veld_flush();
  return r;
}

int veldread_memory(const void *data, size_t len) {
  veld_file f(static_cast<const uint8_t *>(data), len);
  const int r = read_all(f);
  veld_flush();
  return r;
}
