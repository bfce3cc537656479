// The printf subset of the dump against the C library's printf.
#include <cstring>
#include <limits>

#include "expect.h"
#include "veld_out.h"

namespace {

std::string fmt1(const char *f, vout::arg a) {
  char buf[256];
  return std::string(buf, vout::format_to(buf, f, &a, 1));
}

TEST(Format, IntegerConversionsMatchPrintf) {
  const uint32_t values[] = {0, 1, 7, 255, 0x1ffff, 0x7fffffff, 0x80000000, 0xffffffff, 12345678};
  const char *formats[] = {"%d", "%8d", "%-5d", "%3d", "%4d", "%0#10x", "%8x", "%0#4x",
                           "%x", "<%-5d>", "n = %8d bytes\n"};
  for (const char *f : formats)
    for (uint32_t v : values) {
      char want[64];
      if (std::strchr(f, 'x')) std::snprintf(want, sizeof want, f, v);
      else std::snprintf(want, sizeof want, f, int32_t(v));
      EXPECT_EQ(fmt1(f, v), want) << f << " of " << v;
    }
}

TEST(Format, CornerCasesAsWritten) {
  EXPECT_EQ(fmt1("%0#10x", 0u), "0000000000");
  EXPECT_EQ(fmt1("%0#10x", 0x1ffffu), "0x0001ffff");
  EXPECT_EQ(fmt1("%d", 0x80000000u), "-2147483648");
  EXPECT_EQ(fmt1("%8d", 0xfffffffeu), "      -2");
  EXPECT_EQ(fmt1("%-5d", 3), "3    ");
  EXPECT_EQ(fmt1("%0#4x", 0), "0000");
  EXPECT_EQ(fmt1("%0#4x", 7), "0x07");
  EXPECT_EQ(fmt1("%8x", 0x20000u), "   20000");
  EXPECT_EQ(fmt1("%s!", std::string_view("ab\0cd", 2)), "ab!");
  EXPECT_EQ(fmt1("100%%", 0), "100%");
}

TEST(Format, FloatConversionMatchesPrintf) {
  const float values[] = {0.0f, -0.0f, 1.0f, 0.5f, 1.33333f, 100000.0f, 1e6f, 123456789.0f,
                          1e-5f, 0.0001f, 3.14159265f, -2.5e-38f, 1e38f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float v : values)
    for (const char *f : {"%g", "x = %g,\t", "%8g"})
      EXPECT_EQ(fmt1(f, v), P(f, double(v))) << f << " of " << v;
}

}  // namespace
