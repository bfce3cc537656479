// Output buffer, printf-subset formatter and fatal end of the reader.
#include "veld_out.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vout {

// Standard output collects here until flush() hands it to write_stream; buf always points at this
// array and len counts the bytes pending in it.
static char storage[kBufSize];
char *buf = storage;
size_t len = 0;
// Starts in full mode, so dump text and link lines are both printed until veld_set_output_mode
// changes it.
veld_output mode = veld_output::full;
const char hexdigits[17] = "0123456789abcdef";

// With no writer set, output goes to stdout and stderr; a set writer receives every write together
// with writer_ctx.
static veld_writer writer_fn = nullptr;
static void *writer_ctx = nullptr;
static veld_fatal_handler fatal_fn = nullptr;

static void write_stream(int stream, const char *d, size_t n) {
  if (writer_fn) {
    writer_fn(stream, d, n, writer_ctx);
    return;
  }
  // Before anything goes to stderr, stdio's own stdout buffer is flushed so the two streams keep
  // their order on a shared terminal.
  if (stream == 2) {
    std::fflush(stdout);
    std::fwrite(d, 1, n, stderr);
  } else {
    std::fwrite(d, 1, n, stdout);
  }
}

void flush() {
  if (len) {
    size_t n = len;
    // len is zeroed before the write, so the buffer is already empty while the writer runs.
    len = 0;
    write_stream(1, buf, n);
  }
}

// The size is not used: a full flush always frees the whole buffer, which is at least as much room
// as room() can ask for.
void make_room(size_t) { flush(); }

void put(const char *s, size_t n) {
  // Text over half the buffer skips it; the pending bytes are flushed first so the output keeps
  // its order.
  if (n > kBufSize / 2) {
    flush();
    write_stream(1, s, n);
    return;
  }
  std::memcpy(room(n), s, n);
  len += n;
}

size_t format_bound(const char *f, const arg *a, size_t na) {
  // Literal text never grows, each conversion takes at most kMaxConv bytes besides its string, and
  // %% shrinks from two bytes to one.
  size_t b = std::strlen(f) + na * kMaxConv;
  for (size_t i = 0; i < na; ++i) b += a[i].n;
  return b;
}

size_t format_to(char *to, const char *f, const arg *a, size_t na) {
  // Conversions beyond the supplied arguments read this word 0 with no string, so %s then prints
  // as empty.
  static const arg none(0);
  char *o = to;
  size_t ai = 0;
  for (;;) {
    char c = *f++;
    if (c != '%') {
      if (!c) break;
      *o++ = c;
      continue;
    }
    if (*f == '%') {
      *o++ = '%';
      ++f;
      continue;
    }
    conv_spec spec;
    unsigned width;
    f = parse_conv(f, spec, width);
    if (spec.conv != 'd' && spec.conv != 'x' && spec.conv != 'g' && spec.conv != 's') {
      // not a conversion this formatter knows: print it as it stands
      *o++ = '%';
      if (spec.conv) *o++ = spec.conv;
      continue;
    }
    o = put_conv(o, spec, ai < na ? a[ai++] : none);
  }
  return size_t(o - to);
}

char *put_hex10(char *o, uint32_t w) {
  // Matches printf's "%#010x", which adds no 0x to zero: 0 gives "0000000000", while 0x1a gives
  // "0x0000001a".
  if (w == 0) {
    std::memcpy(o, "0000000000", 10);
    return o + 10;
  }
  o[0] = '0', o[1] = 'x';
  for (int i = 0; i < 8; ++i) o[2 + i] = hexdigits[(w >> (28 - 4 * i)) & 15];
  return o + 10;
}

// "00" to "99", for writing decimals two digits at a time.
static constexpr auto kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) t[size_t(2 * i)] = char('0' + i / 10), t[size_t(2 * i + 1)] = char('0' + i % 10);
  return t;
}();

// The number of decimal digits of u.
static unsigned decimal_len(uint32_t u) {
  static constexpr uint32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
  const uint32_t x = u | 1;  // the same length; 0 has one digit
  const unsigned t = unsigned(std::bit_width(x)) * 1233 >> 12;  // about log10 of 2^bits
  // 1233/4096 is about log10(2), so t can be one too low; the table test adds the digit back. For
  // 1000, bit_width is 10, t is 3, 1001 is not below 1000, giving 4; for 999 the same t gives 3.
  return t + 1 - (x < kPow10[t]);
}

// The digits of u, ending at `end`.
static void digits_before(char *end, uint32_t u) {
  // Pairs are written from the right: for 1234, "34" goes at end-2, then 12 is left and "12" goes
  // at end-4.
  while (u >= 100) {
    const uint32_t q = u / 100;
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (u - 100 * q)], 2);
    u = q;
  }
  if (u >= 10) std::memcpy(end - 2, &kDigitPairs[2 * u], 2);
  else end[-1] = char('0' + u);
}

// "%d", "%Nd" and "%-Nd" for N up to 16, written in place: the room is
// filled with blanks first and the digits written over them.
static char *put_dec(char *o, int32_t v, unsigned width, bool left) {
  const uint32_t u = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
  const unsigned n = decimal_len(u) + (v < 0);
  const unsigned field = n < width ? width : n;
  static const char blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(o, blanks, 16);
  // For -42 in width 5, n is 3 and field 5: right-aligned, end is o+5, giving "  -42";
  // left-aligned, end is o+3, so the digits and the sign fill o to o+3 and the second blank run
  // covers the rest of the field.
  char *const end = left ? o + n : o + field;
  if (left) std::memcpy(end, blanks, 16);
  digits_before(end, u);
  if (v < 0) end[-int(n)] = '-';
  return o + field;
}

// A conversion's text padded to its width, printf's way.
static char *put_padded(char *o, const conv_spec &c, const char *prefix, size_t plen,
                        const char *body, size_t blen, bool zero) {
  const size_t total = plen + blen;
  const size_t pad = c.width > total ? c.width - total : 0;
  // Spaces, sign or 0x, zeros, body, then trailing spaces; a left flag wins over the zero flag,
  // since zeros are only written when not left.
  if (pad && !c.left && !zero) std::memset(o, ' ', pad), o += pad;
  std::memcpy(o, prefix, plen), o += plen;
  if (pad && !c.left && zero) std::memset(o, '0', pad), o += pad;
  std::memcpy(o, body, blen), o += blen;
  if (pad && c.left) std::memset(o, ' ', pad), o += pad;
  return o;
}

char *put_word(char *o, const conv_spec &c, uint32_t w) {
  // The conversions of most dump lines, "%0#10x", "%Nd" and "%-Nd", done directly.
  if (c.conv == 'x' && c.alt && c.zero && c.width == 10 && !c.left) return put_hex10(o, w);
  if (c.conv == 'd' && !c.zero && c.width <= 16) return put_dec(o, int32_t(w), c.width, c.left);
  char tmp[40];
  const char *body = tmp;
  size_t blen = 0;
  char prefix[2];
  size_t plen = 0;
  bool zero = c.zero;
  switch (c.conv) {
    case 'd':
      blen = size_t(std::to_chars(tmp, tmp + sizeof tmp, int32_t(w)).ptr - tmp);
      // With zero padding, the minus sign is moved into the prefix so the zeros follow it: -5 in
      // "%05d" gives "-0005".
      if (zero && w >> 31) prefix[0] = '-', plen = 1, ++body, --blen;
      break;
    case 'x':
      blen = size_t(std::to_chars(tmp, tmp + sizeof tmp, w, 16).ptr - tmp);
      if (c.alt && w) prefix[0] = '0', prefix[1] = 'x', plen = 2;
      break;
    default:  // g
      blen = size_t(std::to_chars(tmp, tmp + sizeof tmp, double(std::bit_cast<float>(w)),
                                  std::chars_format::general, 6).ptr - tmp);
      // A final 'f' or 'n' marks inf or nan, which printf pads with spaces even under the zero
      // flag.
      if (tmp[blen - 1] == 'f' || tmp[blen - 1] == 'n') zero = false;  // inf, nan
      else if (zero && tmp[0] == '-') prefix[0] = '-', plen = 1, ++body, --blen;
      break;
  }
  return put_padded(o, c, prefix, plen, body, blen, zero);
}

char *put_conv(char *o, const conv_spec &c, const arg &v) {
  if (c.conv != 's') return put_word(o, c, v.w);
  // A null string prints as an empty body.
  return put_padded(o, c, "", 0, v.s ? v.s : "", v.s ? v.n : 0, false);
}

void format(const char *f, const arg *a, size_t na) {
  const size_t bound = format_bound(f, a, na);
  // Large results are built in a separate string and passed to put, which writes them around the
  // buffer.
  if (bound > kBufSize / 2) {
    std::string s(bound, '\0');
    s.resize(format_to(s.data(), f, a, na));
    put(s.data(), s.size());
    return;
  }
  len += format_to(room(bound), f, a, na);
}

void err_args(const char *f, const arg *a, size_t na) {
  std::string s(format_bound(f, a, na), '\0');
  s.resize(format_to(s.data(), f, a, na));
  flush();
  write_stream(2, s.data(), s.size());
}

void fatal() {
  flush();
  // If the handler returns, the process still exits with -1.
  if (fatal_fn) fatal_fn();
  std::exit(-1);
}

}  // namespace vout

void veld_set_output_mode(veld_output m) { vout::mode = m; }
veld_output veld_output_mode() { return vout::mode; }

void veld_set_writer(veld_writer fn, void *ctx) {
  // Bytes already buffered go to the old destination before the writer changes.
  vout::flush();
  vout::writer_fn = fn;
  vout::writer_ctx = ctx;
}

void veld_flush() {
  vout::flush();
  // With a writer set, stdio's stdout is left alone.
  if (!vout::writer_fn) std::fflush(stdout);
}

veld_fatal_handler veld_set_fatal_handler(veld_fatal_handler fn) {
  veld_fatal_handler old = vout::fatal_fn;
  vout::fatal_fn = fn;
  return old;
}
