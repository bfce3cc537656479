// The printf subset of the dump against the C library's printf.
#include <bit>
#include <cstring>
#include <limits>

#include "expect.h"
#include "veld_out.h"

namespace {

// Formats one argument through vout::format_to into a 256-byte stack buffer. The length format_to
// returns bounds the string, so the buffer needs no terminator and nothing past that length is
// read.
std::string fmt1(const char *f, vout::arg a) {
  char buf[256];
  return std::string(buf, vout::format_to(buf, f, &a, 1));
}

// Every format is checked against snprintf for every value. The values sit at digit-count
// boundaries (9/10, 99/100, 999999999/1000000000) and at the signed limits, so width padding, left
// alignment and the minus sign are all exercised.
TEST(Format, IntegerConversionsMatchPrintf) {
  const uint32_t values[] = {0,         1,          7,          9,          10,        99,
                             100,       255,        0x1ffff,    999999999,  1000000000, 0x7fffffff,
                             0x80000000, 0xfffffff6, 0xffffffff, 12345678};
  const char *formats[] = {"%d", "%8d", "%-5d", "%3d", "%4d", "%0#10x", "%8x", "%0#4x",
                           "%x", "<%-5d>", "n = %8d bytes\n"};
  for (const char *f : formats)
    for (uint32_t v : values) {
      char want[64];
      // Hex formats get the unsigned word and decimal ones the same bits as int32_t, so 0xffffffff
      // is expected as -1 under %d and as ffffffff under %x.
      if (std::strchr(f, 'x')) std::snprintf(want, sizeof want, f, v);
      else std::snprintf(want, sizeof want, f, int32_t(v));
      EXPECT_EQ(fmt1(f, v), want) << f << " of " << v;
    }
}

// Expected texts written by hand. With the 0 and # flags, zero is ten zeros with no 0x prefix,
// while 0x1ffff keeps the prefix inside the width of 10 and is padded with zeros after it.
TEST(Format, CornerCasesAsWritten) {
  EXPECT_EQ(fmt1("%0#10x", 0u), "0000000000");
  EXPECT_EQ(fmt1("%0#10x", 0x1ffffu), "0x0001ffff");
  EXPECT_EQ(fmt1("%d", 0x80000000u), "-2147483648");
  EXPECT_EQ(fmt1("%8d", 0xfffffffeu), "      -2");
  EXPECT_EQ(fmt1("%-5d", 3), "3    ");
  EXPECT_EQ(fmt1("%0#4x", 0), "0000");
  EXPECT_EQ(fmt1("%0#4x", 7), "0x07");
  EXPECT_EQ(fmt1("%8x", 0x20000u), "   20000");
  // Only the view's length counts: "ab" is printed and the bytes after it are not, though the
  // literal goes on past them.
  EXPECT_EQ(fmt1("%s!", std::string_view("ab\0cd", 2)), "ab!");
  // "%%" takes no argument and prints one percent sign; the 0 passed is never used.
  EXPECT_EQ(fmt1("100%%", 0), "100%");
}

// Lines whose format is parsed when the program is compiled.
TEST(Format, CompiledLinesMatchPrintf) {
  // Being static constexpr, each format must be accepted by the words_fmt and line_fmt
  // constructors when the program is compiled; the template argument is the number of words the
  // line takes.
  static constexpr vout::words_fmt<2> size_line = "%8d %8d bytes\n", tri = "tri index %-5d = %d\n",
                                      lod = "LOD_dist %3d = %g\n";
  static constexpr vout::words_fmt<4> link = "obj_%d obj_%d obj_%d obj_%d\n";
  static constexpr vout::line_fmt hex = "child link  = %0#10x\n";
  const uint32_t values[] = {0, 5, 10, 12345, 0x80000000, 0xffffffff};
  using w1 = uint32_t[1];
  using w2 = uint32_t[2];
  using w4 = uint32_t[4];
  char buf[1024];
  // text writes one line into the shared buf through put_line and keeps the length put_line
  // returns, so each call overwrites the last one's text.
  const auto text = [&](const auto &f, const auto &w) {
    return std::string(buf, vout::put_line(buf, f, w));
  };
  for (uint32_t a : values)
    for (uint32_t b : values) {
      const int32_t x = int32_t(a), y = int32_t(b);
      EXPECT_EQ(text(size_line, w2{a, b}), P("%8d %8d bytes\n", x, y));
      EXPECT_EQ(text(tri, w2{a, b}), P("tri index %-5d = %d\n", x, y));
      // The %g word carries a float's bits: bit_cast stores 1.5 * y in a word, and printf gets the
      // same float widened to double. For y = 10 both sides print 15.
      EXPECT_EQ(text(lod, w2{a, std::bit_cast<uint32_t>(1.5f * float(y))}),
                P("LOD_dist %3d = %g\n", x, double(1.5f * float(y))));
      EXPECT_EQ(text(link, w4{a, b, a, b}),
                P("obj_%d obj_%d obj_%d obj_%d\n", x, y, x, y));
      // The hex line takes the word unsigned, so 0x80000000 is expected as 0x80000000 and not as a
      // negative number.
      EXPECT_EQ(text(hex, w1{a}), P("child link  = %0#10x\n", a));
    }
}

// Values on both sides of %g's switch to exponent form (0.0001 and 1e-5, 100000 and 1e6), signed
// zero, a denormal, both infinities and NaN.
TEST(Format, FloatConversionMatchesPrintf) {
  const float values[] = {0.0f, -0.0f, 1.0f, 0.5f, 1.33333f, 100000.0f, 1e6f, 123456789.0f,
                          1e-5f, 0.0001f, 3.14159265f, -2.5e-38f, 1e38f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  // Each float is widened to double for printf, as varargs would widen it, so format_to must print
  // a float argument exactly as printf prints that double.
  for (float v : values)
    for (const char *f : {"%g", "x = %g,\t", "%8g"})
      EXPECT_EQ(fmt1(f, v), P(f, double(v))) << f << " of " << v;
}

}  // namespace
