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

}  // namespace vout
