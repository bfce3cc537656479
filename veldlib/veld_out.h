// The reader's output: one large buffer for standard output, a small printf
// subset that formats exactly as printf would, and the fatal end.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
char *put_conv(char *o, const conv_spec &c, const arg &v);

// A dump line with exactly one conversion (%d, %x or %g of one word), parsed
// when the program is compiled: literal text, the conversion, literal text.
// The literal parts are kept in fixed arrays so that printing copies them in
// constant-size moves. A default line prints nothing.
struct line_fmt {
  bool used = false;
  uint8_t pre = 0;   // length of the literal before the conversion
  uint8_t post = 0;  // and after it
  conv_spec spec;
  char pre_text[32] = {};
  char post_text[16] = {};
  constexpr line_fmt() = default;
  consteval line_fmt(const char *s) : used(true) {
    unsigned i = 0;
    for (; s[i] != '%'; ++i) {
      if (!s[i]) throw "a dump line has one conversion";
      if (i >= sizeof pre_text) throw "literal too long";
      pre_text[i] = s[i];
    }
    pre = uint8_t(i++);
    for (;; ++i) {
      if (s[i] == '-') spec.left = true;
      else if (s[i] == '0') spec.zero = true;
      else if (s[i] == '#') spec.alt = true;
      else break;
    }
    unsigned width = 0;
    for (; s[i] >= '0' && s[i] <= '9'; ++i) width = width * 10 + unsigned(s[i] - '0');
    if (width > kMaxWidth) throw "width too large";
    spec.width = uint8_t(width);
    spec.conv = s[i++];
    if (spec.conv != 'd' && spec.conv != 'x' && spec.conv != 'g') throw "not a word conversion";
    for (unsigned k = 0; s[i]; ++i, ++k) {
      if (s[i] == '%') throw "a dump line has one conversion";
      if (k >= sizeof post_text) throw "literal too long";
      post_text[k] = s[i];
      post = uint8_t(k + 1);
    }
  }
};
// Prints a line for one word (dump mode only).
void emit(const line_fmt &f, uint32_t w);

// Formats into the standard output buffer, or into `to` (which must have room
// for the result; see format_bound).
void format(const char *f, const arg *a, size_t na);
size_t format_to(char *to, const char *f, const arg *a, size_t na);
size_t format_bound(const char *f, const arg *a, size_t na);

extern veld_output mode;
inline bool dump_on() { return mode == veld_output::full; }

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
void link(const char *f, A... a) {
  if (mode == veld_output::quiet) return;
  if (mode == veld_output::full) put("@@@@ ", 5);
  const arg v[] = {arg(a)..., arg(0)};
  format(f, v, sizeof...(A));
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
