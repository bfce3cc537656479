// The framed lists: one procedure (header, size table, records, list blocks,
// dump, warnings, link lines) driven by a description of each list.
//
// Parsing never reads outside the list's own bytes, whatever its counts and
// sizes claim. Where a record, one of its arrays or blocks, the size table or
// the list's blocks do not fit in what is left of the list, "data error. (X
// list)" goes to standard error and the list keeps only what was read before:
// the records before the one that did not fit. The dump, warnings and link
// lines then cover only the data read.
#include <algorithm>
#include <array>
#include <variant>

#include "veld_out.h"
#include "veld_reader.h"

using vout::err;
using vout::out;

namespace {

// The unread rest of a list.
struct cursor {
  const uint8_t *p;
  size_t left;
  // The argument is a uint64_t, so callers can form a claimed count times its element size, such
  // as 4 * 0xffffffff, without wrapping in 32 bits. The test is inclusive, so taking exactly what
  // is left is allowed.
  bool fits(uint64_t n) const { return n <= left; }
  // take does no bounds check of its own. Every call in this file comes after a fits() of at least
  // the same size, which keeps p inside the list and keeps left from wrapping below zero.
  const uint8_t *take(size_t n) {
    const uint8_t *q = p;
    p += n, left -= n;
    return q;
  }
};

// What capacity tests and record hooks need to know of the list.
struct list_ctx {
  bytes_view list;   // the bytes read for the list
  uint32_t size;     // the list's size from the file header
  const char *name;  // the dump name used by capacity tests, "EnvList"
};

enum class capacity { none, safe_malloc4, overrun };

// Every test takes its count straight from the file and runs before any bytes of that count are
// taken. This way the test sees the claimed count even when the list does not hold those bytes.
// With `none`, no test runs.
void test_capacity(capacity c, uint32_t count, const list_ctx &x) {
  if (c == capacity::safe_malloc4) safe_malloc_test(4, x.size, count, x.name, x.list);
  else if (c == capacity::overrun) checkoverrun_in(x.size, count, x.name, x.list);
}

// A record array whose count is a word of the fixed part.
template <class Rec>
struct array_field {
  // This is an index into the words that record_words fills, naming the word of the fixed part
  // that holds this array's element count.
  uint8_t count_word;
  capacity test;
  // The variant lets one table hold both int32_t and float arrays. std::visit in parse_list and
  // dump_list builds the load and the print once for each element type.
  std::variant<veld_array<int32_t> Rec::*, veld_array<float> Rec::*> member;
  // dump_list prints with line when its used flag is set, and otherwise with line_at, which puts
  // the element's position first. Each table entry in this file gives only one of the two.
  vout::line_fmt line = {};           // one dump line per element: the value,
  vout::words_fmt<2> line_at = {};    // or its position and the value
};

// A link line kind: a single link word (printed unless it holds `none`), or
// every element of an array (printed whatever its value).
template <class Rec>
struct link_rule {
  vout::words_fmt<4> fields;  // the four fields: parent, child, parent label, child label
  int word;            // -1: the array
  // none applies only to a single word: a word equal to it is skipped. Elements of an array are
  // never compared with it.
  uint32_t none;
  veld_array<int32_t> Rec::*array;
};

template <class Rec>
struct list_desc {
  const char *name;    // dump name, "EnvList"
  const char *what = nullptr;  // the record in its warnings: "Env %d" of "(Env %d)Some of ..."
  const char *errname; // in "data error. (Env list)"
  // These are the expected first words of the list header and of each record.
  uint32_t list_tag, rec_tag;
  bool soft_list_tag = false;  // a wrong list tag is reported and the list left unparsed
  const char *soft_rec_tag = nullptr;  // a wrong record tag is reported (this line) and
                                       // reading stops; null: checktag ends the process
  capacity size_table;        // capacity test of the size table
  // Only the teximg list sets this, to 36. The test is skipped when the header count is zero.
  uint32_t rec_capacity = 0;  // element size of a capacity test of `num` records, 0 none
  // dump
  const char *title;
  std::array<vout::line_fmt, 6> header_lines;
  vout::words_fmt<2> size_line;
  vout::line_fmt heading = {};  // default: no heading
  std::span<const vout::line_fmt> lines = {};  // the fixed part, word by word
  // warnings; a null list_size word means the list has none
  const char *w_list_size = nullptr, *w_paren = nullptr, *w_size = nullptr, *w_index = nullptr;
  // This is the word index of the record's own size. warn_list compares it with the record's
  // size-table entry and, in the generic test, with the computed size.
  int size_word;              // the record's size field
  int count_word = -1;        // the array count of the generic record test, -1 none
  // record parts
  std::span<const array_field<Rec>> arrays = {};
  std::span<const link_rule<Rec>> links = {};
  // The hook runs after the arrays and before the blocks, with the cursor at the rest of the
  // variable part. It must check fits itself and return false rather than take past the end.
  bool (*parse)(Rec &, cursor &, const list_ctx &) = nullptr;  // further variable part;
                                                               // false: it does not fit
  void (*dump)(const Rec &, uint32_t j, const list_ctx &) = nullptr;
  void (*test)(const Rec &, uint32_t j) = nullptr;  // record test; null: the generic one
  // tables
  list_header *lh;
  std::vector<Rec> *recs;
  ext_blocks *xl;
  // When raw is set, the list's bytes are first copied here, so views made by a parse hook point
  // into this buffer.
  veld_array<uint8_t> *raw = nullptr;  // the whole list is also kept here, and parsed in place
};

// This is the fixed part's length in 32-bit words. For records with blocks, the last two words are
// read as the n ext and u ext sizes.
template <class Rec>
constexpr size_t fixed_words = sizeof(Rec::h) / 4;
// Records end with a maker and a user block (all but name records).
template <class Rec>
constexpr bool has_blocks = requires(Rec r) { r.n_ext; };

// record_words spreads the fixed part into words so that descriptions can name fields by index.
// Callers pass 32-word buffers.
template <class Rec>
void record_words(uint32_t *w, const Rec &r) {
  store_words(w, r.h);
}

// ---------------------------------------------------------------- parsing

// Reads the size table, the records and the list's blocks; returns whether
// the size table was read.
template <class Rec>
bool parse_list(const list_desc<Rec> &d, cursor &c, const list_ctx &x) {
  list_header &lh = *d.lh;
  const uint32_t num = lh.num;
  // The size table's capacity test runs on the header count before checking whether 4 * num bytes
  // remain.
  test_capacity(d.size_table, num, x);
  // Returning false tells warn_list to skip the byte-sum check, because no size table was loaded.
  if (!c.fits(4 * uint64_t(num))) {
    err("data error. (%s list)\n", d.errname);
    return false;
  }
  load_array(lh.size_table, c.take(4 * size_t(num)), num);
  if (d.rec_capacity && num) safe_malloc_test(d.rec_capacity, x.size, num, x.name, x.list);

  std::vector<Rec> &recs = *d.recs;
  // Each record needs at least its fixed part, so the reservation is capped by what is left. For
  // example, num 1000000 with 400 bytes left and a 40-byte fixed part reserves 10 records, not a
  // million.
  recs.reserve(std::min<size_t>(num, c.left / sizeof(Rec::h)));
  hint_huge_pages(recs.data(), recs.capacity() * sizeof(Rec));
  for (uint32_t j = 0; j < num; ++j) {
    // The record is value-initialised, so arrays and blocks that are never reached stay empty. It
    // is pushed only once every part has fitted.
    Rec r{};
    if (!c.fits(sizeof r.h)) {
      err("data error. (%s list)\n", d.errname);
      return true;
    }
    // The fixed part is loaded before it is taken so that the tag can be checked first. If a wrong
    // soft tag ends the list, nothing of this record has been consumed.
    load_fixed(r.h, c.p);
    uint32_t w[32];
    record_words(w, r);
    if (w[0] != d.rec_tag) {
      if (d.soft_rec_tag) {
        err(d.soft_rec_tag, j, w[0]);
        err("data error. (%s list)\n", d.errname);
        return true;
      }
      // Without a soft message, checktag handles the mismatch. If checktag returns, the record is
      // read as usual.
      checktag(w[0], d.rec_tag);
    }
    c.take(sizeof r.h);
    // The capacity tests need only words of the fixed part: all of them run
    // before any array is taken, so that an array that does not fit cannot
    // hide the fatal test of a later one.
    for (const array_field<Rec> &a : d.arrays) test_capacity(a.test, w[a.count_word], x);
    bool fit = true;
    for (const array_field<Rec> &a : d.arrays) {
      const uint32_t count = w[a.count_word];
      // The first array that does not fit stops the loop. Arrays already loaded into r are dropped
      // along with the record.
      if (!(fit = c.fits(4 * uint64_t(count)))) break;
      std::visit([&](auto m) { load_array(r.*m, c.take(4 * size_t(count)), count); }, a.member);
    }
    if (fit && d.parse) fit = d.parse(r, c, x);
    if constexpr (has_blocks<Rec>) {
      // n and u are the last two fixed words. Both blocks are checked together as one 64-bit sum
      // so that n + u cannot wrap, then taken n first.
      const uint32_t n = w[fixed_words<Rec> - 2], u = w[fixed_words<Rec> - 1];
      if (fit && (fit = c.fits(uint64_t(n) + u))) {
        load_bytes(r.n_ext, c.take(n), n);
        load_bytes(r.u_ext, c.take(u), u);
      }
    }
    // Any part that did not fit ends the list. This record is discarded, and true is returned
    // because the size table was read.
    if (!fit) {
      err("data error. (%s list)\n", d.errname);
      return true;
    }
    recs.push_back(std::move(r));
  }
  // The list's own blocks follow the last record. If they do not fit, the records already pushed
  // are kept, but the list blocks stay unloaded.
  if (!c.fits(uint64_t(lh.n_ext_size) + lh.u_ext_size)) {
    err("data error. (%s list)\n", d.errname);
    return true;
  }
  load_bytes(d.xl->n_ext, c.take(lh.n_ext_size), lh.n_ext_size);
  load_bytes(d.xl->u_ext, c.take(lh.u_ext_size), lh.u_ext_size);
  return true;
}

// ---------------------------------------------------------------- dump

template <class Rec>
void dump_list(const list_desc<Rec> &d, const uint32_t *hw, const list_ctx &x) {
  const list_header &lh = *d.lh;
  out(d.title);
  // The dump order is: title, the six header words, one line per size-table entry with its index,
  // then the list's blocks ahead of any record.
  print_words(d.header_lines, hw);
  for (uint32_t j = 0; j < lh.size_table.size(); ++j) vout::emit(d.size_line, j, lh.size_table[j]);
  print_blocks(d.xl->n_ext, d.xl->u_ext, true);
  const std::vector<Rec> &recs = *d.recs;
  // Only the records actually pushed are walked, so a list cut short dumps only what was read.
  for (uint32_t j = 0; j < recs.size(); ++j) {
    const Rec &r = recs[j];
    vout::emit(d.heading, j);
    uint32_t w[32];
    record_words(w, r);
    print_words(d.lines, w);
    for (const array_field<Rec> &a : d.arrays)
      std::visit(
          [&](auto m) {
            const auto &arr = r.*m;
            for (uint32_t k = 0; k < arr.size(); ++k)
              a.line.used ? vout::emit(a.line, arr[k]) : vout::emit(a.line_at, k, arr[k]);
          },
          a.member);
    // The hook prints the variable part after the arrays, and the record's blocks close it.
    if (d.dump) d.dump(r, j, x);
    if constexpr (has_blocks<Rec>) print_blocks(r.n_ext, r.u_ext);
  }
}

// ---------------------------------------------------------------- warnings

void size_warning(const char *what, uint32_t j) {
  // The warning line is left open; each caller finishes it with its own numbers and the newline.
  out("###### Warning!! ######:(");
  out(what, j);
  out(")Some of number/size is incorrect. ");
}

template <class Rec>
void warn_list(const list_desc<Rec> &d, uint32_t size, bool table_read) {
  const list_header &lh = *d.lh;
  // This compares the size passed in by the caller with the list header's own size word.
  if (size != lh.list_size)
    out("###### Warning!! ######:%s; %d != %d\n", d.w_list_size, size, lh.list_size);
  if (table_read) {
    // For example, num 2, table entries 40 and 48, n ext 0 and u ext 8 give 24 + 8 + 40 + 48 + 0 +
    // 8 = 128, which must equal size.
    uint64_t sum = 24 + 4 * uint64_t(lh.num) + lh.n_ext_size + lh.u_ext_size;
    for (uint32_t s : lh.size_table) sum += s;
    if (sum != size) {
      out("###### Warning!! ######:%sSome of size/byte data is incorrect. ", d.w_paren);
      out("%d != %d + 4*%d", size, 24, lh.num);
      for (uint32_t s : lh.size_table) out(" + %d", s);
      out(" + %d + %d\n", lh.n_ext_size, lh.u_ext_size);
    }
  }
  const std::vector<Rec> &recs = *d.recs;
  // Records are pushed only after the size table of num entries has loaded, and never more than
  // num of them, so size_table[j] stays within the table.
  for (uint32_t j = 0; j < recs.size(); ++j) {
    uint32_t w[32];
    record_words(w, recs[j]);
    if (lh.size_table[j] != w[d.size_word])
      out("###### Warning!! ######:%s; %d != %d\n", d.w_size, lh.size_table[j], w[d.size_word]);
    // Word 1 of each record holds its own index, which must equal its position in the list.
    if (j != w[1]) out("###### Warning!! ######:%s; %d != %d\n", d.w_index, j, w[1]);
    // A list's own test replaces only the generic size test; the size-table and index checks above
    // still run.
    if (d.test) {
      d.test(recs[j], j);
      continue;
    }
    // The generic test: size = fixed part (+ 4 * count) + n + u.
    const uint32_t n = w[fixed_words<Rec> - 2], u = w[fixed_words<Rec> - 1];
    const uint32_t fixed = uint32_t(sizeof(Rec::h));
    const uint32_t count = d.count_word < 0 ? 0 : w[d.count_word];
    // For example, a shape whose fixed part is ten words (40 bytes) with part num 3, n 0 and u 8
    // must have size 40 + 12 + 0 + 8 = 60. The sum is formed in 64 bits.
    if (uint64_t(w[d.size_word]) != fixed + 4 * uint64_t(count) + n + u) {
      size_warning(d.what, j);
      if (d.count_word < 0) out("%d != %d + %d + %d\n", w[d.size_word], fixed, n, u);
      else out("%d != %d + 4*%d + %d + %d\n", w[d.size_word], fixed, count, n, u);
    }
  }
}

// ---------------------------------------------------------------- the procedure

template <class Rec>
void run_list(const list_desc<Rec> &d, bytes_view list, uint32_t size) {
  const list_ctx x{list, size, d.name};
  cursor c{list.data(), list.size()};
  // A list shorter than the 24-byte header reports a data error and prints nothing, not even the
  // title.
  if (!c.fits(24)) {
    err("data error. (%s list)\n", d.errname);
    return;
  }
  uint32_t hw[6];
  load_words(hw, c.take(24), 6);
  list_header &lh = *d.lh;
  // The six header words in order are: tag, header size, list size, record count, list n ext size
  // and list u ext size.
  lh.list_tag = hw[0], lh.header_size = hw[1], lh.list_size = hw[2], lh.num = hw[3];
  lh.n_ext_size = hw[4], lh.u_ext_size = hw[5];

  bool table_read = false;
  // With soft_list_tag, a wrong tag skips parsing but still reaches the dump, since the header
  // words are already loaded. Without it, checktag decides.
  if (lh.list_tag != d.list_tag && d.soft_list_tag) {
    err("irregular tag ! %8x\n", lh.list_tag);
    err("data error. (%s list)\n", d.errname);
  } else {
    checktag(lh.list_tag, d.list_tag);
    table_read = parse_list(d, c, x);
  }
  // Parsing happens whether or not dumping is on; the dump and the warnings happen only when it
  // is.
  if (vout::dump_on()) {
    dump_list(d, hw, x);
    if (d.w_list_size) warn_list(d, size, table_read);
  }
}

// The list routine proper: an absent list (size 0) does nothing at all.
template <class Rec>
void check_list(const list_desc<Rec> &d, veld_file &f, uint32_t size) {
  // An absent list takes nothing from the file.
  if (!size) return;
  // Without raw, the list is parsed from the view that f.take returns.
  if (!d.raw) return run_list(d, f.take(size), size);
  // The list is copied into raw first, so views into it stay tied to that buffer rather than to
  // the file reader.
  f.take_into(*d.raw, size);
  run_list(d, bytes_view(d.raw->data(), d.raw->size()), size);
}

// The link lines of the records read.
template <class Rec>
void print_links(const list_desc<Rec> &d) {
  // Link lines depend on the output mode, not on dump_on. read_list prints them after the list's
  // dump and warnings.
  if (vout::mode == veld_output::quiet) return;
  const std::vector<Rec> &recs = *d.recs;
  for (uint32_t j = 0; j < recs.size(); ++j) {
    uint32_t w[32];
    record_words(w, recs[j]);
    for (const link_rule<Rec> &l : d.links) {
      if (l.word >= 0) {
        if (w[l.word] != l.none) vout::link(l.fields, j, w[l.word], j, w[l.word]);
      } else {
        // Every element of the array is printed, including zero and negative values.
        for (int32_t v : recs[j].*l.array) vout::link(l.fields, j, v, j, v);
      }
    }
  }
}

template <class Rec>
void read_list(const list_desc<Rec> &d, veld_file &f, uint32_t size) {
  // check_list has already parsed and dumped the list, so the link lines cover only the records it
  // kept.
  check_list(d, f, size);
  print_links(d);
}

// ---------------------------------------------------------------- the lists

constexpr uint32_t kNoLink = 0xffffffff;

constexpr vout::line_fmt kEnvLines[] = {
    "%0#10x\n", "index = %8d\n", "size  = %8d\n", "name  = %8d\n", "fog   = %0#10x\n",
    "fog color = %0#10x\n", "fog near  = %8d\n", "fog far   = %8d\n", "fill color = %0#10x\n",
    "fill depth = %0#10x\n", "bg sprite img = %8d\n", "bg sprite depth = %8d\n", "n ext = %8d\n",
    "u ext = %8d\n"};
const list_desc<env_record> kEnv = {
    .name = "EnvList",
    .what = "Env %d",
    .errname = "Env",
    .list_tag = VELD_ENV_LIST_TAG,
    .rec_tag = VELD_ENV_TAG,
    .size_table = capacity::safe_malloc4,
    .title = "---- EnvList ----\n",
    .header_lines = {"%0#10x\n", "header  = %8d bytes\n", "size    = %8d bytes\n",
                     "env_num = %8d\n", "n ext = %8d\n", "u ext = %8d\n"},
    .size_line = "%8d %8d bytes\n",
    .heading = " @ env(%d)\n",
    .lines = kEnvLines,
    .w_list_size = "env_list_size",
    .w_paren = "(EnvList)",
    .w_size = "env_size",
    .w_index = "this_env_index",
    .size_word = 2,
    .lh = &elh,
    .recs = &env,
    .xl = &envl,
};

constexpr vout::line_fmt kCamLines[] = {
    "%0#10x\n", "index = %8d\n", "size  = %8d\n", "name  = %8d\n", "type  = %0#10x\n",
    "cam near clip   = %g\n", "cam far clip    = %g\n", "cam right clip  = %g\n",
    "cam left clip   = %g\n", "cam top clip    = %g\n", "cam bottom clip = %g\n",
    "cam fovy   = %g\n", "cam aspect = %g\n", "cam scale  = %g\n", "cam lookat obj = %8d\n",
    "cam eye obj    = %8d\n", "cam up obj     = %8d\n", "n ext = %8d\n", "u ext = %8d\n"};
const list_desc<cam_record> kCam = {
    .name = "CamList",
    .what = "Cam %d",
    .errname = "Cam",
    .list_tag = VELD_CAM_LIST_TAG,
    .rec_tag = VELD_CAM_TAG,
    .size_table = capacity::safe_malloc4,
    .title = "---- CamList ----\n",
    .header_lines = {"%0#10x\n", "header  = %8d bytes\n", "size    = %8d bytes\n",
                     "cam_num = %8d\n", "n ext = %8d\n", "u ext = %8d\n"},
    .size_line = "%8d %8d bytes\n",
    .heading = " @ cam(%d)\n",
    .lines = kCamLines,
    .w_list_size = "cam_list_size",
    .w_paren = "(CamList)",
    .w_size = "cam_size",
    .w_index = "this_cam_index",
    .size_word = 2,
    .lh = &camlh,
    .recs = &cam,
    .xl = &caml,
};

// Light: sub-lights by light_type, 36 bytes each in the file for type 0 and
// 44 for type 1, each into an 11-word slot.
constexpr uint32_t sub_light_words(uint32_t type) { return type == 0 ? 9 : type == 1 ? 11 : 0; }

bool parse_light(light_record &r, cursor &c, const list_ctx &x) {
  // Types other than 0 and 1 give zero words, so nothing further is read and the record has no
  // sub-lights.
  const uint32_t words = sub_light_words(r.h.light_type), num = r.h.dir_light_num;
  if (!words) return true;
  // The capacity test counts the bytes the sub-lights take in the file.
  safe_malloc_test(4 * words, x.size, num, x.name, x.list);
  if (!c.fits(4 * uint64_t(words) * num)) return false;
  load_slots(r.dir_light, c.take(4 * size_t(words) * num), num, words);
  return true;
}

constexpr vout::line_fmt kDirLightLines[] = {
    "%0#10x  ", "index = %8d, ", "size  = %8d\n", "color r = %g\n", "color g = %g\n",
    "color b = %g\n", "dir x = %g\n", "dir y = %g\n", "dir z = %g\n"};
constexpr vout::line_fmt kPosLightLines[] = {
    "%0#10x  ", "index = %8d, ", "size  = %8d\n", "color r = %g\n", "color g = %g\n",
    "color b = %g\n", "pos x = %g\n", "pos y = %g\n", "pos z = %g\n", "dir a1 = %g\n",
    "dir a2 = %g\n"};

// Type 0 prints a " @@ DirLight" heading and nine word lines per sub-light. Any other type with
// sub-lights, which can only be type 1, prints all eleven words with no heading.
void dump_light(const light_record &r, uint32_t, const list_ctx &) {
  for (uint32_t l = 0; l < r.dir_light.size(); ++l) {
    uint32_t w[11];
    store_words(w, r.dir_light[l]);
    if (r.h.light_type == 0) {
      vout::emit(" @@ DirLight(%d)\n", l);
      print_words(kDirLightLines, w);
    } else {
      print_words(kPosLightLines, w);
    }
  }
}

void test_light(const light_record &r, uint32_t j) {
  const light_fixed &h = r.h;
  // This is a lower bound, counting only four bytes per sub-light. For example, 2 sub-lights with
  // n 0 and u 0 need a light_size of at least 56.
  if (uint64_t(h.light_size) < 48 + 4 * uint64_t(h.dir_light_num) + h.n_ext_size + h.u_ext_size) {
    size_warning("Light %d", j);
    out("%d < %d + %d* %d\n", h.light_size, 48, 4, h.dir_light_num);
  }
  // Each sub-light's tag must equal the light tag with light_type OR'ed in, plus one.
  const uint32_t want = (h.light_type | VELD_LIGHT_TAG) + 1;
  for (uint32_t l = 0; l < r.dir_light.size(); ++l)
    if (r.dir_light[l].tag != want)
      out("###### Warning!! #####:(Light %d:Light %d)irregular tag. type = %0#10x, tag = %0#10x\n",
          j, l, h.light_type, r.dir_light[l].tag);
}

constexpr vout::line_fmt kLightLines[] = {
    "%0#10x\n", "index = %8d\n", "header= %8d\n", "size  = %8d\n", "name  = %8d\n",
    "type  = %0#10x\n", "ambient_r = %g\n", "ambient_g = %g\n", "ambient_b = %g\n",
    "dir_light_num = %8d\n", "n ext = %8d\n", "u ext = %8d\n"};
const list_desc<light_record> kLight = {
    .name = "LightList",
    .what = "Light %d",
    .errname = "Light",
    .list_tag = VELD_LIGHT_LIST_TAG,
    .rec_tag = VELD_LIGHT_TAG,
    .size_table = capacity::safe_malloc4,
    .title = "---- LightList ----\n",
    .header_lines = {"%0#10x\n", "header = %8d bytes\n", "size   = %8d bytes\n",
                     "light_num = %8d\n", "n ext = %8d\n", "u ext = %8d\n"},
    .size_line = "%8d %8d bytes\n",
    .heading = " @ light(%d)\n",
    .lines = kLightLines,
    .w_list_size = "light_list_size",
    .w_paren = "(LightList)",
    .w_size = "light_size",
    .w_index = "this_light_index",
    .size_word = 3,
    .parse = parse_light,
    .dump = dump_light,
    .test = test_light,
    .lh = &llh,
    .recs = &light,
    .xl = &lightl,
};

// Obj.
const array_field<obj_record> kObjArrays[] = {
    {13, capacity::none, &obj_record::lod_dist, {}, "LOD_dist %3d = %g\n"},
    {13, capacity::none, &obj_record::lod_link, {}, "LOD_link %3d = %8d\n"},
    {14, capacity::overrun, &obj_record::child_link, "child link  = %0#10x\n"}};
// There are three single-word links (shape, mat and anim at words 16, 17 and 18), each skipped
// when it equals kNoLink. The fourth link prints every child_link element.
const link_rule<obj_record> kObjLinks[] = {
    {"obj_%d shape_%d obj_%d shape_%d\n", 16, kNoLink, nullptr},
    {"obj_%d mat_%d obj_%d mat_%d\n", 17, kNoLink, nullptr},
    {"obj_%d anim_%d obj_%d anim_%d\n", 18, kNoLink, nullptr},
    {"obj_%d obj_%d obj_%d obj_%d\n", -1, 0, &obj_record::child_link}};

void test_obj(const obj_record &r, uint32_t j) {
  const obj_fixed &h = r.h;
  // LOD elements count eight bytes each because both lod_dist and lod_link hold lod_num elements.
  // For example, lod 2, child 3, n 4 and u 0 must give 88 + 16 + 12 + 4 + 0 = 120.
  if (uint64_t(h.obj_size) !=
      88 + 8 * uint64_t(h.lod_num) + 4 * uint64_t(h.child_num) + h.n_ext_size + h.u_ext_size) {
    out("###### Warning!! ######:(Obj %d)Some of number/size is incorrect.", j);
    out("%d != %d + 4*(%d + %d + %d) + ", h.obj_size, 88, h.lod_num, h.lod_num, h.child_num);
    out("%d + %d\n", h.n_ext_size, h.u_ext_size);
  }
}

constexpr vout::line_fmt kObjLines[] = {
    "%0#10x\n", "index = %8d\n", "size  = %8d\n", "name  = %8d\n", "state = %0#10x\n",
    "type  = %0#10x\n", "group = %8d\n", "pri   = %0#10x\n", "render cycle = %0#10x\n",
    "render_pri = %0#10x\n", "render_type0 = %0#10x\n", "render_type1 = %0#10x\n",
    "billbd= %0#10x\n", "LOD   = %8d\n", "child = %8d\n", "parent link = %0#10x\n",
    "shape link  = %0#10x\n", "mat link    = %0#10x\n", "anim link   = %0#10x\n",
    "coll link   = %0#10x\n", "n ext   = %8d\n", "u ext   = %8d\n"};
// A wrong record tag here stops reading with a message instead of going to checktag. A wrong list
// tag still goes to checktag, and the size table has no capacity test.
const list_desc<obj_record> kObj = {
    .name = "ObjList",
    .what = "Obj %d",
    .errname = "Obj",
    .list_tag = VELD_OBJ_LIST_TAG,
    .rec_tag = VELD_OBJ_TAG,
    .soft_rec_tag = "obj[%d].h.obj_tag= %8x\n",
    .size_table = capacity::none,
    .title = "---- ObjList ----\n",
    .header_lines = {"%0#10x\n", "header  = %8d bytes\n", "size    = %8d bytes\n",
                     "obj_num = %8d\n", "n ext   = %8d\n", "u ext   = %8d\n"},
    .size_line = "%8d %8d\n",
    .heading = " @ obj(%d)\n",
    .lines = kObjLines,
    .w_list_size = "obj_list_size",
    .w_paren = "(ObjList)",
    .w_size = "obj_size",
    .w_index = "this_obj_index",
    .size_word = 2,
    .arrays = kObjArrays,
    .links = kObjLinks,
    .test = test_obj,
    .lh = &objlh,
    .recs = &obj,
    .xl = &objl,
};

// Shape, part, mat: one link array each.
const array_field<shape_record> kShapeArrays[] = {
    {7, capacity::overrun, &shape_record::part_link, "part link = %0#10x\n"}};
// Word 6 is the shape's single mat link. Every element of part_link is printed as a part link.
const link_rule<shape_record> kShapeLinks[] = {
    {"shape_%d mat_%d shape_%d mat_%d\n", 6, kNoLink, nullptr},
    {"shape_%d part_%d shape_%d part_%d\n", -1, 0, &shape_record::part_link}};
constexpr vout::line_fmt kShapeLines[] = {
    "%0#10x\n", "index = %8d\n", "size  = %8d\n", "name  = %8d\n", "type  = %0#10x\n",
    "tri link = %0#10x\n", "mat link = %0#10x\n", "part num  = %8d\n", "n ext = %8d\n",
    "u ext = %8d\n"};
// The list header lines of shape, part, mat, tex, tex_img and name.
constexpr std::array<vout::line_fmt, 6> kShortHeader = {
    "%0#10x\n", "header = %8d bytes\n", "size   = %8d bytes\n", "num   = %8d\n", "n ext = %8d\n",
    "u ext = %8d\n"};
// The shape list is soft on both tags, and count_word 7 (part num) feeds the generic size test.
const list_desc<shape_record> kShape = {
    .name = "ShapeList",
    .what = "Shape %d",
    .errname = "Shape",
    .list_tag = VELD_SHAPE_LIST_TAG,
    .rec_tag = VELD_SHAPE_TAG,
    .soft_list_tag = true,
    .soft_rec_tag = "shape[%d].h.shape_tag= %8x\n",
    .size_table = capacity::overrun,
    .title = "---- ShapeList ----\n",
    .header_lines = kShortHeader,
    .size_line = "%8d %8d\n",
    .heading = " @ shape(%d)\n",
    .lines = kShapeLines,
    .w_list_size = "shape_list_size",
    .w_paren = "(ShapeList)",
    .w_size = "shape_size",
    .w_index = "this_shape_index",
    .size_word = 2,
    .count_word = 7,
    .arrays = kShapeArrays,
    .links = kShapeLinks,
    .lh = &shplh,
    .recs = &shape,
    .xl = &shapel,
};

const array_field<part_record> kPartArrays[] = {
    {6, capacity::safe_malloc4, &part_record::tri_index, {}, "tri index %-5d = %d\n"}};
// A mat word equal to VELD_PART_NO_MAT prints no link line.
const link_rule<part_record> kPartLinks[] = {
    {"part_%d mat_%d part_%d mat_%d\n", 4, uint32_t(VELD_PART_NO_MAT), nullptr}};
constexpr vout::line_fmt kPartLines[] = {
    "%0#10x\n", "index = %8d\n", "size  = %8d\n", "name  = %8d\n", "mat   = %8d\n",
    "tri_g_index = %8d\n", "tri num  = %8d\n", "n ext = %8d\n", "u ext = %8d\n"};
// Word 6 (tri num) sizes both tri_index and the generic size test.
const list_desc<part_record> kPart = {
    .name = "PartList",
    .what = "Part %d",
    .errname = "Part",
    .list_tag = VELD_PART_LIST_TAG,
    .rec_tag = VELD_PART_TAG,
    .size_table = capacity::none,
    .title = "---- PartList ----\n",
    .header_lines = kShortHeader,
    .size_line = "%8d %8d\n",
    .heading = " @ part(%d)\n",
    .lines = kPartLines,
    .w_list_size = "part_list_size",
    .w_paren = "(PartList)",
    .w_size = "part_size",
    .w_index = "this_part_index",
    .size_word = 2,
    .count_word = 6,
    .arrays = kPartArrays,
    .links = kPartLinks,
    .lh = &partlh,
    .recs = &part,
    .xl = &partl,
};

const array_field<mat_record> kMatArrays[] = {
    {23, capacity::safe_malloc4, &mat_record::tex_index, "tex index = %0#10x\n"}};
// Every tex_index element is printed as a mat-to-tex link.
const link_rule<mat_record> kMatLinks[] = {
    {"mat_%d tex_%d mat_%d tex_%d\n", -1, 0, &mat_record::tex_index}};
constexpr vout::line_fmt kMatLines[] = {
    "%0#10x\n", "index = %8d\n", "size  = %8d\n", "name  = %8d\n", "type  = %0#10x\n",
    "shade type  = %0#10x\n", "color type0 = %0#10x\n", "color type1 = %0#10x\n",
    "alpha type0 = %0#10x\n", "alpha type1 = %0#10x\n", "prim_red    = %g\n",
    "prim_green  = %g\n", "prim_blue   = %g\n", "prim_alpha  = %g\n", "usr_flag0   = %0#10x\n",
    "usr_flag1   = %0#10x\n", "usr_flag2   = %0#10x\n", "usr_flag3   = %0#10x\n",
    "usr_flag4   = %0#10x\n", "usr_flag5   = %0#10x\n", "usr_flag6   = %0#10x\n",
    "usr_flag7   = %0#10x\n", "local light = %8d\n", "tex num  = %8d\n", "n ext = %8d\n",
    "u ext = %8d\n"};
// Word 23 (tex num) sizes tex_index and the generic size test.
const list_desc<mat_record> kMat = {
    .name = "MatList",
    .what = "Mat %d",
    .errname = "Mat",
    .list_tag = VELD_MAT_LIST_TAG,
    .rec_tag = VELD_MAT_TAG,
    .size_table = capacity::none,
    .title = "---- MatList ----\n",
    .header_lines = kShortHeader,
    .size_line = "%4d %8d\n",
    .heading = " @ mat(%d)\n",
    .lines = kMatLines,
    .w_list_size = "mat_list_size",
    .w_paren = "(MatList)",
    .w_size = "mat_size",
    .w_index = "this_mat_index",
    .size_word = 2,
    .count_word = 23,
    .arrays = kMatArrays,
    .links = kMatLinks,
    .lh = &matlh,
    .recs = &mat,
    .xl = &matl,
};

// Tex: the data area is read by tex_anim, not by tex_data_area_size.
struct tex_array {
  veld_array<int32_t> tex_record::*member;
  // The index is into the five words that store_words makes of the animated part.
  int count;  // word of tex_animated holding its length
  const char *label;
};
// The lengths come from words 2, 3 and 4, giving three, three and two arrays. This matches the 3,
// 3, 2 factors of the total in parse_tex.
const tex_array kTexArrays[8] = {
    {&tex_record::tile_scale_key, 2, "tile scale key = "},
    {&tex_record::tile_width, 2, "tile width     = "},
    {&tex_record::tile_height, 2, "tile height    = "},
    {&tex_record::tile_offset_key, 3, "tile offset key = "},
    {&tex_record::tile_offset_x, 3, "tile offset x   = "},
    {&tex_record::tile_offset_y, 3, "tile offset y   = "},
    {&tex_record::tile_image_key, 4, "tile image key  = "},
    {&tex_record::tile_image_index, 4, "tile image index = "}};

bool parse_tex(tex_record &r, cursor &c, const list_ctx &) {
  // A still texture reads only its fixed still part and has no arrays.
  if (r.h.tex_anim == 0) {
    if (!c.fits(sizeof r.still)) return false;
    load_fixed(r.still, c.take(sizeof r.still));
    return true;
  }
  if (!c.fits(sizeof r.anim)) return false;
  load_fixed(r.anim, c.take(sizeof r.anim));
  uint32_t w[5];
  store_words(w, r.anim);
  // For example, w[2] 1, w[3] 2 and w[4] 0 give 4 * (3 + 6 + 0) = 36 bytes. The total is checked
  // once, so the takes in the loop below cannot run past the list.
  const uint64_t total = 4 * (3 * uint64_t(w[2]) + 3 * uint64_t(w[3]) + 2 * uint64_t(w[4]));
  if (!c.fits(total)) return false;
  for (const tex_array &a : kTexArrays)
    load_array(r.*a.member, c.take(4 * size_t(w[a.count])), w[a.count]);
  return true;
}

constexpr vout::line_fmt kTexStillLines[] = {"img_w  = %8d\n", "img_h  = %8d\n", "tile_w = %8d\n",
                                      "tile_h = %8d\n", "offset x = %8d\n", "offset y = %8d\n",
                                      "img index = %8d\n"};
constexpr vout::line_fmt kTexAnimLines[] = {"img_w  = %8d\n", "img_h  = %8d\n",
                                            "tile scale  = %8d\n",
                                     "tile offset = %8d\n", "tile img    = %8d\n"};

void dump_tex(const tex_record &r, uint32_t, const list_ctx &) {
  // The buffer holds the still part's seven words, or the anim part's five.
  uint32_t w[7];
  if (r.h.tex_anim == 0) {
    store_words(w, r.still);
    print_words(kTexStillLines, w);
    return;
  }
  store_words(w, r.anim);
  print_words(kTexAnimLines, w);
  for (const tex_array &a : kTexArrays) {
    const veld_array<int32_t> &arr = r.*a.member;
    // An empty array prints no label and no line.
    if (arr.empty()) continue;
    out(a.label);
    for (int32_t v : arr) vout::emit("%8d ", v);
    out("\n");
  }
}

void test_tex(const tex_record &r, uint32_t j) {
  const tex_fixed &h = r.h;
  if (uint64_t(h.tex_size) != 52 + uint64_t(h.tex_data_area_size) + h.n_ext_size + h.u_ext_size) {
    size_warning("Tex %d", j);
    out("%d != %d + 4*%d + %d + %d\n", h.tex_size, 52, h.tex_data_area_size, h.n_ext_size,
        h.u_ext_size);
  }
  const tex_animated &a = r.anim;
  // Only animated textures are checked against their key counts. For example, 1 scale key, 2
  // offset keys and 1 image key need a data area of 20 + 12 + 24 + 8 = 64.
  if (h.tex_anim != 0 &&
      h.tex_data_area_size != 20 + 12 * uint64_t(a.tile_scale_num) +
                                  12 * uint64_t(a.tile_offset_num) + 8 * uint64_t(a.tile_img_num)) {
    out("###### Warning!! ######:(Tex %d)Some of num data is incorrect. ", j);
    out("%d != 20 + 4*(%d * 3 + %d * 3 + %d * 2)", h.tex_data_area_size, a.tile_scale_num,
        a.tile_offset_num, a.tile_img_num);
  }
}

// The empty third entry prints nothing for word 2, like the default empty heading.
constexpr vout::line_fmt kTexLines[] = {
    "%0#10x\n", "index = %8d\n", {}, "size  = %8d\n", "name  = %8d\n", "type  = %0#10x\n",
    "tex wrap s = %0#10x\n", "tex wrap t = %0#10x\n", "tex_anim   = %0#10x\n",
    "tex data area size = %8d bytes\n", "tex anim frame rate = %8d\n", "n ext = %8d\n",
    "u ext = %8d\n"};
// size_word 3 points past the header word at index 2.
const list_desc<tex_record> kTex = {
    .name = "TexList",
    .what = "Tex %d",
    .errname = "Tex",
    .list_tag = VELD_TEX_LIST_TAG,
    .rec_tag = VELD_TEX_TAG,
    .size_table = capacity::none,
    .title = "---- TexList ----\n",
    .header_lines = kShortHeader,
    .size_line = "%4d %8d\n",
    .heading = " @ tex(%d)\n",
    .lines = kTexLines,
    .w_list_size = "tex_list_size",
    .w_paren = "(TexList)",
    .w_size = "tex_size",
    .w_index = "this_tex_index",
    .size_word = 3,
    .parse = parse_tex,
    .dump = dump_tex,
    .test = test_tex,
    .lh = &texlh,
    .recs = &tex,
    .xl = &texl,
};

// Tex_img: the raw list is kept for the writer (bufteximg) and parsed where it
// is kept, so each record's texel data is a view into it and texels are held
// once.
bool parse_teximg(teximg_record &r, cursor &c, const list_ctx &x) {
  const teximg_fixed &h = r.h;
  // The texel byte count is the record's size less its header and its two blocks.
  const uint32_t n = h.tex_img_size - h.tex_img_header_size - h.n_ext_size - h.u_ext_size;
  safe_malloc_test(1, x.size, n, x.name, x.list);
  if (!c.fits(n)) return false;
  // The texels are not copied. data is a view into the raw list buffer, and it refers to those
  // bytes only while bufteximg still holds them.
  r.data = bytes_view(c.take(n), n);
  return true;
}

// "%0#4x," of every byte, sixteen a line.
struct texel_table {
  // Each entry holds five characters padded with zeros to eight, so the dump can copy a fixed
  // eight bytes per texel.
  char s[256][8];
  texel_table() {
    for (int b = 0; b < 256; ++b) {
      // Zero is written as "%0#4x" prints it, with no 0x prefix.
      if (b == 0) std::memcpy(s[b], "0000,", 5);
      else s[b][0] = '0', s[b][1] = 'x', s[b][2] = vout::hexdigits[b >> 4],
           s[b][3] = vout::hexdigits[b & 15], s[b][4] = ',';
      s[b][5] = s[b][6] = s[b][7] = 0;
    }
  }
};

void dump_teximg(const teximg_record &r, uint32_t, const list_ctx &) {
  // The table is built once, on the first call.
  static const texel_table t;
  out("TexImgData =");
  out("( size = %d )", uint32_t(r.data.size()));
  const uint8_t *p = r.data.data();
  size_t left = r.data.size();
  while (left) {
    const size_t k = std::min<size_t>(left, 16);
    // There is room for a newline, sixteen 5-byte entries and the three padding bytes the last
    // 8-byte copy writes: 1 + 15 * 5 + 8 = 84.
    char *o = vout::room(1 + 16 * 5 + 3);
    *o++ = '\n';
    for (size_t i = 0; i < k; ++i, o += 5) std::memcpy(o, t.s[p[i]], 8);
    // The length is committed up to the last entry's comma. The padding bytes written past it are
    // overwritten by the next write.
    vout::len = size_t(o - vout::buf);
    p += k, left -= k;
  }
  // The backspace and space are written right after the final comma of the data.
  out("\b \n");
}

void test_teximg(const teximg_record &r, uint32_t j) {
  const teximg_fixed &h = r.h;
  // This is a lower bound that ignores the texel bytes. For example, n 4 and u 0 need a
  // tex_img_size of at least 56.
  if (uint64_t(h.tex_img_size) < 52 + uint64_t(h.n_ext_size) + h.u_ext_size) {
    size_warning("TexImg %d", j);
    out("%d < %d + %d + %d\n", h.tex_img_size, 52, h.n_ext_size, h.u_ext_size);
  }
}

constexpr vout::line_fmt kTeximgLines[] = {"%0#10x\n",      "index = %8d\n", "header= %8d\n",
                                    "size  = %8d\n", "n ext = %8d\n", "u ext = %8d\n"};
// The teximg list sets raw, a 36-byte record capacity test and soft handling of both tags.
const list_desc<teximg_record> kTeximg = {
    .name = "TexImgList",
    .what = "TexImg %d",
    .errname = "TexImg",
    .list_tag = VELD_TEXIMG_LIST_TAG,
    .rec_tag = VELD_TEXIMG_TAG,
    .soft_list_tag = true,
    .soft_rec_tag = "teximg[%d].h.tex_img_tag= %8x\n",
    .size_table = capacity::overrun,
    .rec_capacity = 36,
    .title = "---- TeximgList ----\n",
    .header_lines = kShortHeader,
    .size_line = "%4d %8d\n",
    .heading = " @ teximg(%d)\n",
    .lines = kTeximgLines,
    .w_list_size = "tex_img_list_size",
    .w_paren = "(TexImgList)",
    .w_size = "tex_img_size",
    .w_index = "this_tex_img_index",
    .size_word = 3,
    .parse = parse_teximg,
    .dump = dump_teximg,
    .test = test_teximg,
    .lh = &texilh,
    .recs = &teximg,
    .xl = &texil,
    .raw = &bufteximg,
};

// Anim: keys by anim_type; types 1 and above 4 have none in the file.
constexpr uint32_t key_words(uint32_t type) {
  // Types 0 and 2 have 13-word keys, type 3 has 16 words and type 4 has 5. Any other type reads
  // nothing.
  return type == 0 || type == 2 ? 13 : type == 3 ? 16 : type == 4 ? 5 : 0;
}

bool parse_anim(anim_record &r, cursor &c, const list_ctx &) {
  const uint32_t words = key_words(r.h.anim_type), num = r.h.anim_num;
  if (!words) return true;  // no slots for keys that are not in the file
  // No capacity test runs for the keys, but fits still bounds them by what is left of the list.
  if (!c.fits(4 * uint64_t(words) * num)) return false;
  load_slots(r.anim, c.take(4 * size_t(words) * num), num, words);
  return true;
}

constexpr vout::line_fmt kKeyTrsLines[] = {
    "%0#10x  ", "index = %d, ", "size = %d\n", "trans x = %g,\t", "y = %g,\t", "z = %g\n",
    "rotate x = %g,\t", "y = %g,\t", "z = %g,\t", "exp. flag = %0#10x\n", "scale  x = %g,\t",
    "y = %g,\t", "z = %g\n"};
constexpr vout::line_fmt kKeyKeyedLines[] = {
    "%0#10x  ", "index = %d, ", "size = %d, ", "key = %d\n", "next k   = %8d\n",
    "interp   = %8d\n", "trans  x = %g,\t", "y = %g,\t", "z = %g\n", "rotate x = %g,\t",
    "y = %g,\t", "z = %g, ", "exp. flag = %0#10x\n", "scale  x = %g,\t", "y = %g,\t",
    "z = %g\n"};
constexpr vout::line_fmt kKeyLookatLines[] = {"%0#10x  ", "index = %8d, ", "size  = %8d\n",
                                       "lookat= %8d\n", "upper = %8d\n"};

void dump_anim(const anim_record &r, uint32_t, const list_ctx &x) {
  const uint32_t type = r.h.anim_type;
  if (!key_words(type)) {
    // Nothing was read for these keys; the texts alone are printed, at most
    // as many as 20-byte keys would fit in the list.
    const uint64_t n = std::min<uint64_t>(r.h.anim_num, x.list.size() / 20);
    for (uint32_t m = 0; m < n; ++m) vout::emit(" Anim(%d) ", m);
    return;
  }
  using lines_t = std::span<const vout::line_fmt>;
  // The line tables have 16, 5 and 13 entries, matching the key words that key_words gives types
  // 3, 4, and 0 or 2.
  const lines_t lines = type == 3   ? lines_t(kKeyKeyedLines)
                        : type == 4 ? lines_t(kKeyLookatLines)
                                    : lines_t(kKeyTrsLines);
  for (uint32_t m = 0; m < r.anim.size(); ++m) {
    vout::emit(" Anim(%d) ", m);
    print_words(lines, r.anim[m].word);
  }
}

void test_anim(const anim_record &r, uint32_t j) {
  const anim_fixed &h = r.h;
  // This lower bound counts 20 bytes per key whatever the type.
  if (uint64_t(h.anim_size) < 48 + 20 * uint64_t(h.anim_num) + h.n_ext_size + h.u_ext_size) {
    size_warning("AnimGroup %d", j);
    out("%d < %d + %d* %d\n", h.anim_size, 48, 20, h.anim_num);
  }
  // The first word of each key must equal the anim tag with anim_type OR'ed in, plus one.
  const uint32_t want = (h.anim_type | VELD_ANIM_TAG) + 1;
  for (uint32_t m = 0; m < r.anim.size(); ++m)
    if (r.anim[m].word[0] != want)
      out("###### Warning!! #####:(AnimGroup %d:Anim %d)irregular tag. type = %0#10x, tag = "
          "%0#10x\n",
          j, m, h.anim_type, r.anim[m].word[0]);
}

constexpr vout::line_fmt kAnimLines[] = {
    "%0#10x\n", "index = %8d\n", "header= %8d\n", "size  = %8d\n", "name  = %8d\n",
    "type  = %0#10x\n", "f.rate= %8d\n", "num   = %8d\n", "loop  = %8d\n",
    "rotation matrix order = %0#10x\n", "n ext = %8d\n", "u ext = %8d\n"};
const list_desc<anim_record> kAnim = {
    .name = "AnimList",
    .what = "AnimGroup %d",
    .errname = "Anim",
    .list_tag = VELD_ANIM_LIST_TAG,
    .rec_tag = VELD_ANIM_TAG,
    .size_table = capacity::safe_malloc4,
    .title = "---- AnimList ----\n",
    .header_lines = {"%0#10x\n", "header= %8d bytes\n", "size  = %8d bytes\n",
                     "num   = %8d\n", "n ext = %8d\n", "u ext = %8d\n"},
    .size_line = "%8d %8d bytes\n",
    .heading = " @ AnimGroup(%d)\n",
    .lines = kAnimLines,
    .w_list_size = "anim_list_size",
    .w_paren = "(AnimList)",
    .w_size = "anim_group_size",
    .w_index = "this_anim_group_index",
    .size_word = 3,
    .parse = parse_anim,
    .dump = dump_anim,
    .test = test_anim,
    .lh = &animlh,
    .recs = &animg,
    .xl = &animl,
};

// Name: the string words; a name record has no blocks.
bool parse_name(name_record &r, cursor &c, const list_ctx &x) {
  // The string length is rounded up to whole words. For example, name_size 30 and header 16 leave
  // 14 bytes, which become 4 words, so 16 bytes are read.
  const uint32_t words = (r.h.name_size - r.h.name_header_size + 3) / 4;
  safe_malloc_test(4, x.size, words, x.name, x.list);
  if (!c.fits(4 * uint64_t(words))) return false;
  load_bytes(r.str, c.take(4 * size_t(words)), 4 * words);
  return true;
}

// k is the record's position in the list; its stored index is printed separately.
void dump_name(const name_record &r, uint32_t k, const list_ctx &) {
  out(" name(%d) tag=%0#10x,index = %d,  name = %s\n", k, r.h.name_tag, r.h.name_index,
      name_text(r));
}

// No what, heading, lines or w_list_size are set, so each name dumps as the single line from
// dump_name and warn_list never runs for this list.
const list_desc<name_record> kName = {
    .name = "NameList",
    .errname = "Name",
    .list_tag = VELD_NAME_LIST_TAG,
    .rec_tag = VELD_NAME_TAG,
    .size_table = capacity::none,
    .title = "---- NameList ----\n",
    .header_lines = kShortHeader,
    .size_line = "%8d %8d bytes\n",
    .size_word = 3,
    .parse = parse_name,
    .dump = dump_name,
    .lh = &namelh,
    .recs = &veldname,
    .xl = &namel,
};

}  // namespace

// The named list routines: each hands its list's description to the shared
// procedure; the read_ routines take the list's size from the file header.
void check_env_list(veld_file &f, uint32_t size) { check_list(kEnv, f, size); }
// Like every check_ routine, this one parses and dumps but prints no link lines.
void check_cam_list(veld_file &f, uint32_t size) { check_list(kCam, f, size); }
void check_light_list(veld_file &f, uint32_t size) { check_list(kLight, f, size); }
void check_obj_list(veld_file &f, uint32_t size) { check_list(kObj, f, size); }
void check_shape_list(veld_file &f, uint32_t size) { check_list(kShape, f, size); }
void check_part_list(veld_file &f, uint32_t size) { check_list(kPart, f, size); }
void check_mat_list(veld_file &f, uint32_t size) { check_list(kMat, f, size); }
void check_tex_list(veld_file &f, uint32_t size) { check_list(kTex, f, size); }
void check_teximg_list(veld_file &f, uint32_t size) { check_list(kTeximg, f, size); }
void check_anim_list(veld_file &f, uint32_t size) { check_list(kAnim, f, size); }
void check_name_list(veld_file &f, uint32_t size) { check_list(kName, f, size); }

// The read_ routines also print link lines after checking the list. Only obj, shape, part and mat
// have link rules.
void read_env_list(veld_file &f) { read_list(kEnv, f, fh.env_list_size); }
void read_cam_list(veld_file &f) { read_list(kCam, f, fh.cam_list_size); }
void read_light_list(veld_file &f) { read_list(kLight, f, fh.light_list_size); }
void read_obj_list(veld_file &f) { read_list(kObj, f, fh.obj_list_size); }
void read_shape_list(veld_file &f) { read_list(kShape, f, fh.shape_list_size); }
void read_part_list(veld_file &f) { read_list(kPart, f, fh.part_list_size); }
void read_mat_list(veld_file &f) { read_list(kMat, f, fh.mat_list_size); }
void read_tex_list(veld_file &f) { read_list(kTex, f, fh.tex_list_size); }
void read_teximg_list(veld_file &f) { read_list(kTeximg, f, fh.tex_img_list_size); }
void read_anim_list(veld_file &f) { read_list(kAnim, f, fh.anim_list_size); }
void read_name_list(veld_file &f) { read_list(kName, f, fh.name_list_size); }
