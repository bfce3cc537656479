// The neighbour search of the colour table, and the code lookups.
#include <gtest/gtest.h>

#include <initializer_list>

#include "colortable.h"

namespace {

int code(int r, int g, int b) { return r * 32 + g * 4 + b; }

int scan(int c, std::initializer_list<int> used_codes) {
    int used[kColorCodes] = {};
    for (int u : used_codes) used[u] = 1;
    return scanRGB8space(c, used);
}

TEST(ScanRGB8space, NeighbourOrder) {
    const int c = code(3, 3, 1);
    const int bm = code(3, 3, 0), bp = code(3, 3, 2), gm = code(3, 2, 1), gp = code(3, 4, 1),
              rm = code(2, 3, 1), rp = code(4, 3, 1);
    // Each neighbour wins over all that come after it in the order.
    EXPECT_EQ(scan(c, {bm, bp, gm, gp, rm, rp}), bm);
    EXPECT_EQ(scan(c, {bp, gm, gp, rm, rp}), bp);
    EXPECT_EQ(scan(c, {gm, gp, rm, rp}), gm);
    EXPECT_EQ(scan(c, {gp, rm, rp}), gp);
    EXPECT_EQ(scan(c, {rm, rp}), rm);
    EXPECT_EQ(scan(c, {rp}), rp);
    // Codes two steps away, diagonal ones and the code itself do not count.
    EXPECT_EQ(scan(c, {c, code(3, 3, 3), code(3, 5, 1), code(4, 4, 1)}), 0);
}

TEST(ScanRGB8space, NoNeighbourAcrossTheEdgeOfAField) {
    // b = 0: code - 1 belongs to another green value; b = 3: code + 1 too.
    EXPECT_EQ(scan(code(2, 2, 0), {code(2, 1, 3), code(2, 3, 0)}), code(2, 3, 0));
    EXPECT_EQ(scan(code(2, 2, 3), {code(2, 3, 0), code(2, 1, 3)}), code(2, 1, 3));
    // g = 0 and g = 7, r = 0 and r = 7 likewise.
    EXPECT_EQ(scan(code(2, 0, 1), {code(1, 7, 1), code(3, 0, 1)}), code(3, 0, 1));
    EXPECT_EQ(scan(code(2, 7, 1), {code(3, 0, 1), code(1, 7, 1)}), code(1, 7, 1));
    EXPECT_EQ(scan(code(0, 0, 0), {code(1, 0, 0)}), code(1, 0, 0));
    EXPECT_EQ(scan(code(7, 7, 3), {code(6, 7, 3)}), code(6, 7, 3));
    EXPECT_EQ(scan(code(0, 0, 0), {}), 0);
    EXPECT_EQ(scan(code(7, 7, 3), {}), 0);
}

TEST(ColorCodes, TexelColoursAndLookup) {
    EXPECT_EQ(rgb332(0xFF, 0xFF, 0xFF), 255);
    EXPECT_EQ(rgb332(0x20, 0x00, 0x00), code(1, 0, 0));
    EXPECT_EQ(rgb332(0x00, 0xE0, 0x00), code(0, 7, 0));
    EXPECT_EQ(rgb332(0x1F, 0x1F, 0x3F), 0);
    EXPECT_EQ(rgb332(0x00, 0x00, 0x40), code(0, 0, 1));
    unsigned char table[kColorCodes];
    for (int i = 0; i < kColorCodes; ++i) table[i] = static_cast<unsigned char>(255 - i);
    EXPECT_EQ(color256(table, 3), 252);
    EXPECT_EQ(color256(table, 256 + 3), 252);
    EXPECT_EQ(color256(table, -1), 0);
}

}  // namespace
