// The directory area of every media type: its slot count and entry positions
// where it spans zones of different block sizes. A block holds block size / 48
// slots; the tail behind them (16 bytes in a 17680-byte block) is never used.
#include "internal.h"
#include "support/image_check.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kdrvrfs_test;

namespace {

// Slots per block of each class: 19720, 18360, 17680, 16320, 14960, 13600,
// 12240, 10880 and 9520 bytes divided by 48, rounded down.
constexpr int c0 = 410, c1 = 382, c2 = 368, c3 = 340, c4 = 311, c5 = 283, c6 = 255, c7 = 226, c8 = 198;

TEST(RfsDirectoryArea, SlotCountsOfEveryMediaType) {
    // The whole ROM area of each type, zone by zone.
    const int whole[7] = {
        268 * c0 + 292 * c1 + 274 * c2 + 292 * c2 + 292 * c1 - 1,
        268 * c0 + 292 * c1 + 274 * c2 + 2 * 274 * c3 + 292 * c2 + 292 * c1 - 1,
        268 * c0 + 292 * c1 + 274 * c2 + 2 * 274 * (c3 + c4) + 292 * c2 + 292 * c1 - 1,
        268 * c0 + 292 * c1 + 274 * c2 + 2 * 274 * (c3 + c4 + c5) + 292 * c2 + 292 * c1 - 1,
        268 * c0 + 292 * c1 + 274 * c2 + 2 * 274 * (c3 + c4 + c5 + c6) + 292 * c2 + 292 * c1 - 1,
        268 * c0 + 292 * c1 + 274 * c2 + 2 * 274 * (c3 + c4 + c5 + c6) + 204 * c7 + 274 * c7 + 292 * c2 +
            292 * c1 - 1,
        268 * c0 + 292 * c1 + 274 * c2 + 2 * 274 * (c3 + c4 + c5 + c6) + 204 * c7 + 204 * c8 + 274 * c7 +
            292 * c2 + 292 * c1 - 1,
    };
    for (int type = 0; type < 7; ++type) {
        // Every type ends in (class 2, 292 LBAs) and (class 1, 292 LBAs); the
        // zone before those is of class 2 for type 0 and of class 3 for the
        // others. One slot of the last block holds the header.
        const int before = type == 0 ? c2 : c3;
        const int last = last_lba_of_type(type);
        struct Row {
            int bc, entries;
        } rows[] = {{1, c1 - 1},
                    {293, 292 * c1 + c2 - 1},
                    {585, 292 * c1 + 292 * c2 + before - 1},
                    {last + 1, whole[type]}};
        for (const Row &row : rows) {
            SCOPED_TRACE("type " + std::to_string(type) + " bc " + std::to_string(row.bc));
            Rfs r{};
            r.vol_header.media_type = static_cast<unsigned char>(type);
            _set_be_16(r.vol_header.bc, static_cast<uint32_t>(row.bc));
            ASSERT_EQ(compute_geometry(&r, RFS_ERR_PROJECT), 0);
            EXPECT_EQ(r.dir_top, last - row.bc + 1);
            EXPECT_EQ(r.entry_count, row.entries);
            EXPECT_EQ(dir_file_size(&r), rom_position(type, last + 1) - rom_position(type, r.dir_top));
        }
    }
}

// Type 0 with 293 directory LBAs: LBA 1125 (17680 bytes, class 2) comes first
// in the file, then LBAs 1126..1417 (18360 bytes each).
TEST(RfsDirectoryArea, EntriesAcrossAZoneBoundary) {
    TempDir dir;
    Recorder rec;
    Layout layout{(dir.path() / "img.dir").string(), {{(dir.path() / "img.dat").string(), 0, 10}}};
    std::string prj = dir.write("p.prj", "[DirFile]\nName=" + layout.dirfile + "\n[DatFile_00]\nName=" +
                                             layout.datfiles[0].path +
                                             "\nLbaTop=0\nLbaSiz=10\n[InitVolume]\nType=0\nBC=293\n"
                                             "[FileCode]\nCCode=01\nGCode=ABCD\n");
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    CheckedImage img = check_image(layout);
    EXPECT_TRUE(img.problems.empty()) << img.problem_text();
    std::string d = read_file(layout.dirfile);
    ASSERT_EQ(d.size(), 17680u + 292u * 18360u);
    EXPECT_EQ(d.substr(17680 + 291 * 18360, 10), "kdrv-Multi");  // the header starts the last block

    const int last_in_class1 = 381 + 290 * c1 + c1 - 1;  // 111542, the last slot of LBA 1126
    struct Slot {
        int index;
        std::size_t pos;
        const char *name;
    } slots[] = {
        {0, 17680 + 291 * 18360 + 48, "/"},
        {381, 17680 + 290 * 18360, "first"},  // first slot of LBA 1416
        {last_in_class1, 17680 + 381 * 48, "class1"},
        {last_in_class1 + 1, 0, "class2"},
        {last_in_class1 + c2, (c2 - 1) * 48, "last"},  // 16 bytes before the block's end
    };
    for (const Slot &s : slots)
        if (s.index != 0) d.replace(s.pos + 16, std::strlen(s.name), s.name);
    dir.write("img.dir", d);
    Rfs *r = nullptr;
    ASSERT_EQ(rfs_init(&r, prj.c_str()), 0);
    EXPECT_EQ(r->entry_count, last_in_class1 + c2 + 1);
    ASSERT_EQ(rfs_open(r, "rb"), 0);
    for (const Slot &s : slots) {
        SCOPED_TRACE(s.index);
        DirEntry e;
        ASSERT_EQ(rfs_readdir(r, s.index, &e), 0);
        EXPECT_STREQ(reinterpret_cast<const char *>(e.name), s.name);
    }
    DirEntry e;
    EXPECT_EQ(rfs_readdir(r, r->entry_count, &e), -1);
    rfs_close(r);
}

}  // namespace
