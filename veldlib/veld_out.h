// The reader's output: one large buffer for standard output, a small printf
// subset that formats exactly as printf would, and the fatal end.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "veld.h"

namespace vout {

// One argument of a format: a 32-bit word whose conversion decides how it is
// read (%d signed, %x unsigned, %g a float's bits), or a string for %s.
struct arg {
  uint32_t w = 0;
  const char *s = nullptr;
  size_t n = 0;
  template <std::integral I>
  arg(I v) : w(uint32_t(v)) {}
  arg(float f) : w(std::bit_cast<uint32_t>(f)) {}
  arg(const char *str) : s(str), n(std::strlen(str)) {}
  arg(std::string_view sv) : s(sv.data()), n(sv.size()) {}
};

// Standard output buffer.
inline constexpr size_t kBufSize = size_t(1) << 20;
extern char *buf;
extern size_t len;
void make_room(size_t n);  // flushes; afterwards at least n bytes are free
inline char *room(size_t n) {
  if (kBufSize - len < n) make_room(n);
  return buf + len;
}
void put(const char *s, size_t n);

// One printf conversion: flags, width and the conversion character.
struct conv_spec {
  char conv = 0;  // d, x, g or s
  bool left = false, zero = false, alt = false;
  uint8_t width = 0;
};
// Widths above this are cut to it; no format of the reader comes near it, and
// it bounds the room a conversion needs (besides a %s string's own length).
inline constexpr unsigned kMaxWidth = 64;
inline constexpr unsigned kMaxConv = kMaxWidth + 32;
// Reads the flags, width and conversion character that follow a '%' in s;
// returns the text after them. `width` is the width as written; the spec
// keeps at most kMaxWidth.
constexpr const char *parse_conv(const char *s, conv_spec &c, unsigned &width) {
  for (;; ++s) {
    if (*s == '-') c.left = true;
    else if (*s == '0') c.zero = true;
    else if (*s == '#') c.alt = true;
    else break;
  }
  width = 0;
  for (; *s >= '0' && *s <= '9'; ++s) width = width * 10 + unsigned(*s - '0');
  c.width = uint8_t(width > kMaxWidth ? kMaxWidth : width);
  c.conv = *s ? *s++ : 0;
  return s;
}
char *put_conv(char *o, const conv_spec &c, const arg &v);
// The same for a word conversion (d, x or g).
char *put_word(char *o, const conv_spec &c, uint32_t w);

// A dump line with N conversions (%d, %x or %g of one word each), parsed when
// the program is compiled: literal text and conversions in turn. Each literal
// is kept in a fixed array so that printing copies it in one constant-size
// move. A default line prints nothing.
inline constexpr unsigned kMaxLiteral = 32;
template <unsigned N>
struct words_fmt {
  bool used = false;
  conv_spec spec[N] = {};
  uint8_t lit_len[N + 1] = {};
  char lit[N + 1][kMaxLiteral] = {};
  // Room a printed line may take, including the literal moves past its end.
  static constexpr size_t kRoom = (N + 1) * kMaxLiteral + N * kMaxConv;

  constexpr words_fmt() = default;
  consteval words_fmt(const char *s) : used(true) {
    unsigned i = 0;
    for (unsigned n = 0;; ++n) {
      unsigned k = 0;
      for (; s[i] && s[i] != '%'; ++i, ++k) {
        if (k >= kMaxLiteral) throw "literal too long";
        lit[n][k] = s[i];
      }
      lit_len[n] = uint8_t(k);
      if (!s[i]) {
        if (n != N) throw "wrong number of conversions";
        return;
      }
      if (n == N) throw "wrong number of conversions";
      conv_spec &c = spec[n];
      unsigned width = 0;
      i = unsigned(parse_conv(s + i + 1, c, width) - s);
      if (width > kMaxWidth) throw "width too large";
      if (c.conv != 'd' && c.conv != 'x' && c.conv != 'g') throw "not a word conversion";
    }
  }
};
using line_fmt = words_fmt<1>;

// The word of an argument: integers as they are, a float's bits.
template <class T>
uint32_t word_of(T v) {
  if constexpr (std::is_same_v<T, float>) return std::bit_cast<uint32_t>(v);
  else return uint32_t(v);
}

// Prints the line at o (which has f.kRoom bytes of room); returns its end.
template <unsigned N>
char *put_line(char *o, const words_fmt<N> &f, const uint32_t (&w)[N]) {
  for (unsigned i = 0; i < N; ++i) {
    std::memcpy(o, f.lit[i], kMaxLiteral);
    o = put_word(o + f.lit_len[i], f.spec[i], w[i]);
  }
  std::memcpy(o, f.lit[N], kMaxLiteral);
  return o + f.lit_len[N];
}

// Formats into the standard output buffer, or into `to` (which must have room
// for the result; see format_bound).
void format(const char *f, const arg *a, size_t na);
size_t format_to(char *to, const char *f, const arg *a, size_t na);
size_t format_bound(const char *f, const arg *a, size_t na);

extern veld_output mode;
inline bool dump_on() { return mode == veld_output::full; }

// A compiled line (dump mode only).
template <class... A>
void emit(const words_fmt<sizeof...(A)> &f, A... a) {
  if (!dump_on() || !f.used) return;
  const uint32_t w[] = {word_of(a)...};
  char *o = room(f.kRoom);
  len = size_t(put_line(o, f, w) - buf);
}

// Dump text (full mode only).
template <class... A>
void out(const char *f, A... a) {
  if (!dump_on()) return;
  const arg v[] = {arg(a)..., arg(0)};
  format(f, v, sizeof...(A));
}

// A link line: "@@@@ " and the four fields in full mode, the fields alone in
// links mode.
template <class... A>
void link(const words_fmt<sizeof...(A)> &f, A... a) {
  if (mode == veld_output::quiet) return;
  const uint32_t w[] = {word_of(a)...};
  char *o = room(5 + f.kRoom);
  if (mode == veld_output::full) std::memcpy(o, "@@@@ ", 5), o += 5;
  len = size_t(put_line(o, f, w) - buf);
}

// An error message on standard error; standard output is flushed first so the
// two stay in order on a shared terminal.
void err_args(const char *f, const arg *a, size_t na);
template <class... A>
void err(const char *f, A... a) {
  const arg v[] = {arg(a)..., arg(0)};
  err_args(f, v, sizeof...(A));
}

void flush();
[[noreturn]] void fatal();

// Hex digits for fast paths.
extern const char hexdigits[17];
// "%0#10x" of one word.
char *put_hex10(char *o, uint32_t w);

}  // namespace vout
