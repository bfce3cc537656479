// Images: zone geometry, formatting, the section checks, storing, updating,
// search, chmod, the directory tree and the free-space report. Every image a
// test makes is checked afterwards with the independent image checker.
#include "internal.h"
#include "support/image_check.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace kdrvrfs_test;

namespace {

// One data file's LBA range, written into the project as LbaTop (first LBA) and LbaSiz (LBA
// count).
struct Dat {
    int top, siz;
};

// Each test gets a fresh temporary directory, a recorder that collects messages, printed text and
// debug lines, and the layout the image checker reads. project() must run before verify() or
// snapshot(), because it is what fills the layout.
class RfsImageTest : public ::testing::Test {
protected:
    TempDir dir;
    Recorder rec;
    Layout layout;
    // verify() compares each stored file against this map, so a test sets it to every file it
    // expects in the image before checking.
    std::map<std::string, std::string> contents;  // image path -> bytes stored

    // A project with the given data files, media type, bc and [File] lines.
    std::string project(const std::vector<Dat> &dats, const std::string &files, int type = 0, int bc = 1,
                        const std::string &extra = "") {
        // The directory file is fixed before any section is written, so the project, verify() and
        // snapshot() all name the same file.
        layout.dirfile = (dir.path() / "img.dir").string();
        // project() may run several times in one test, as in StrictFitAndFullAreas. Without
        // clearing, the checker would also be handed the data files of an earlier project.
        layout.datfiles.clear();
        std::string p = "[DirFile]\nName=" + layout.dirfile + "\n";
        // Data file i becomes d<i>.dat under a two-digit section, e.g. i = 0 gives d0.dat in
        // [DatFile_00], the name the free-space report prints.
        for (std::size_t i = 0; i < dats.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "d%zu.dat", i);
            std::string path = (dir.path() / name).string();
            layout.datfiles.push_back({path, dats[i].top, dats[i].siz});
            char sec[32];
            std::snprintf(sec, sizeof sec, "[DatFile_%02zu]\n", i);
            p += sec + ("Name=" + path + "\nLbaTop=" + std::to_string(dats[i].top) +
                        "\nLbaSiz=" + std::to_string(dats[i].siz) + "\n");
        }
        // The caller's extra lines come after [FileCode], so they can reopen [InitVolume] with
        // more keys, as the free-space test does with Protect and DC.
        p += "[InitVolume]\nName=VOL\nType=" + std::to_string(type) + "\nBC=" + std::to_string(bc) + "\n";
        p += "[FileCode]\nCCode=01\nGCode=ABCD\n" + extra;
        // DIR0 ends in '/', so an item source written as $(DIR0)"c.bin" expands to src/c.bin, the
        // path the build prints after "<-".
        p += "[PATH]\nDIR0=" + (dir.path() / "src").string() + "/\n[File]\n" + files;
        // Each call overwrites the same p.prj and returns its path.
        return dir.write("p.prj", p);
    }

    // A source file under src/ with n bytes of a pattern that differs per seed.
    std::string source(const std::string &name, std::size_t n, int seed = 1) {
        std::string s(n, '\0');
        // Each byte is (i*7 + seed*31) % 251 + 1, which lies in 1..251 and is never zero, so
        // stored data can be told apart from cleared space. With seed 1 the first byte is 32. A
        // new seed shifts the pattern, so an update with another seed really changes the bytes.
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31) % 251 + 1);
        return dir.write("src/" + name, s);
    }
    // Reads a source back so that a test can record it in contents as the bytes expected in the
    // image.
    std::string src_bytes(const std::string &name) { return read_file((dir.path() / "src" / name).string()); }

    // A store refused for its name leaves its copied bytes behind the used
    // space (they count as free); tests of that case clear this.
    bool tail_zero = true;
    // Runs the checker on the layout, the expected contents and tail_zero. A problem fails the
    // test with the checker's text but does not stop it, and the parsed image comes back for
    // further checks.
    CheckedImage verify() {
        CheckedImage img = check_image(layout, contents, tail_zero);
        EXPECT_TRUE(img.problems.empty()) << img.problem_text();
        return img;
    }
    // The directory file followed by each data file, joined with '|'. Comparing snapshots taken
    // before and after a refused call shows that not a byte was written.
    std::string snapshot() {
        std::string s = read_file(layout.dirfile);
        for (const DatSpec &d : layout.datfiles) s += "|" + read_file(d.path);
        return s;
    }
    // Only the codes of the recorded messages, in the order they were reported.
    std::vector<int> message_codes() {
        std::vector<int> out;
        for (const Message &m : rec.messages) out.push_back(m.code);
        return out;
    }
    // rfs_init must succeed here; the context it fills is returned even when the expectation
    // fails.
    Rfs *init(const std::string &prj) {
        Rfs *r = nullptr;
        EXPECT_EQ(rfs_init(&r, prj.c_str()), 0);
        return r;
    }
};

// ---- Geometry ----------------------------------------------------------------

TEST(RfsGeometry, ZoneTablesOfAllSevenTypes) {
    // The last LBA of each media type 0..6. Type 0, for example, ends at 1417, so it has 1418
    // LBAs.
    const int last[7] = {1417, 1965, 2513, 3061, 3609, 4087, 4291};
    for (int type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        const ZoneInfo *t = zone_table(type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(last_lba_of_type(type), last[type]);
        int rows = 0;
        // A row whose zone is -1 closes the table. Every row before it must agree with
        // rom_position and rom_block_size at the row's first LBA.
        for (; t[rows].zone != -1; ++rows) {
            EXPECT_EQ(t[rows].offset, rom_position(type, t[rows].lba));
            EXPECT_EQ(t[rows].size, rom_block_size(type, t[rows].lba));
        }
        // The closing row holds the LBA count (last + 1) and the byte offset where the ROM area
        // ends, with size -1.
        EXPECT_EQ(t[rows].lba, last[type] + 1);
        EXPECT_EQ(t[rows].offset, rom_position(type, last[type] + 1));
        EXPECT_EQ(t[rows - 1].zone, 1);  // the ROM area ends in a class-1 zone
        EXPECT_EQ(t[rows].size, -1);
    }
    // No table exists past type 6; the format check reports Type=7 with -112.
    EXPECT_EQ(zone_table(7), nullptr);
    // Each row gives the byte offset, the first LBA, the block size and the LBA count of the zone.
    // For example, 268 LBAs of 19720 bytes are 5284960 bytes, the second row's offset. 292 * 18360
    // = 5361120 is then added to reach 10646080.
    const ZoneInfo want0[] = {{0, 0, 19720, 268, 0, 0},           {5284960, 268, 18360, 292, 1, 0},
                              {10646080, 560, 17680, 274, 2, 0},  {15490400, 834, 17680, 292, 2, 1},
                              {20652960, 1126, 18360, 292, 1, 1}, {26014080, 1418, -1, -1, -1, -1}};
    EXPECT_EQ(std::memcmp(zone_table(0), want0, sizeof want0), 0);
}

TEST(RfsGeometry, ConversionsAcrossZoneBoundaries) {
    // A zero-initialised context has no zone table, so the conversion refuses before touching the
    // null output pointer.
    Rfs r{};
    EXPECT_EQ(lba_position(&r, 0, 0, nullptr), RFS_ERR_NULL_TYPEINFO);
    r.typeinfo = zone_table(0);
    long long p;
    int lba;
    // LBA 267 plus 19720 bytes is 268 * 19720 = 5284960, the first byte of LBA 268 in the next
    // zone.
    ASSERT_EQ(lba_position(&r, 267, 19720, &p), 0);  // byte running into the next zone
    EXPECT_EQ(p, 5284960);
    ASSERT_EQ(lba_of_position(&r, 267, 19720, &lba), 0);
    EXPECT_EQ(lba, 268);
    // From LBA 260, 8 * 19720 bytes reach the start of LBA 268. The extra 18359 bytes are the last
    // byte of that 18360-byte block, so the result is still 268.
    ASSERT_EQ(lba_of_position(&r, 260, 8 * 19720 + 18359, &lba), 0);
    EXPECT_EQ(lba, 268);
    EXPECT_EQ(block_size(&r, 268), 18360);
    EXPECT_EQ(block_size(&r, 1417), 18360);
    // LBA -1, LBA 1419 (beyond the 1418 LBAs) and 18361 bytes into the last 18360-byte block are
    // all outside the ROM area.
    EXPECT_EQ(lba_position(&r, -1, 0, &p), RFS_ERR_CONV_LBA_OFFS);
    EXPECT_EQ(lba_position(&r, 1419, 0, &p), RFS_ERR_CONV_LBA_OFFS);
    EXPECT_EQ(lba_position(&r, 1417, 18361, &p), RFS_ERR_CONV_LBA_OFFS);
    // Position (1418, 0) converts to an offset but lies in no block, so asking for its LBA fails.
    EXPECT_EQ(lba_of_position(&r, 1418, 0, &lba), RFS_ERR_CONV_LBA_OFFS);  // no block at the end
    // The end of the ROM area is a position: (LBA count, 0) is the closing row's offset.
    ASSERT_EQ(lba_position(&r, 1418, 0, &p), 0);
    EXPECT_EQ(p, 26014080);
    // A byte may run forward past its LBA's zone, never back before it.
    ASSERT_EQ(lba_position(&r, 269, -18360, &p), 0);
    EXPECT_EQ(p, 5284960);
    EXPECT_EQ(lba_position(&r, 269, -18361, &p), RFS_ERR_CONV_LBA_OFFS);
    EXPECT_EQ(lba_of_position(&r, 268, -1, &lba), RFS_ERR_CONV_LBA_OFFS);
    EXPECT_EQ(lba_position(&r, 0, -1, &p), RFS_ERR_CONV_LBA_OFFS);
}

TEST_F(RfsImageTest, CapacitiesAcrossZonesAndAtTheEndOfTheRomArea) {
    std::string prj = project({{0, 268}, {1000, 10}}, "", 0, 1);
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    verify();
    Rfs *r = init(prj);
    ASSERT_EQ(rfs_open(r, "rb"), 0);
    ASSERT_EQ(rfs_check_use_size(r), 0);
    // 268 LBAs of the first zone at 19720 bytes each: 5284960.
    EXPECT_EQ(r->datlist->capacity, 268 * 19720);
    // A range from LBA 260 with 10 LBAs spans two zones; one that ends at the
    // very end of the ROM area (only reachable in a context set up by hand,
    // since such a range covers the directory area) has its true capacity.
    r->datlist->top = 260, r->datlist->siz = 10, r->datlist->end = 270;
    r->datlist->next->top = 1408, r->datlist->next->siz = 10, r->datlist->next->end = 1418;
    ASSERT_EQ(rfs_check_use_size(r), 0);
    EXPECT_EQ(r->datlist->capacity, 194480);
    EXPECT_EQ(r->datlist->next->capacity, 10 * 18360);
    rfs_close(r);
}

// ---- Formatting and opening --------------------------------------------------

TEST_F(RfsImageTest, FormatOneAndTwoDirectoryBlocks) {
    // Expected directory-file length, byte offset of the header, and slot count for a given bc.
    struct Case {
        int bc;
        long long length, header_at;
        int entries;
    } cases[] = {{1, 18360, 0, 381}, {2, 36720, 18360, 763}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bc);
        std::string prj = project({{0, 268}, {268, 100}}, "", 0, c.bc);
        ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
        std::string d = read_file(layout.dirfile);
        ASSERT_EQ(static_cast<long long>(d.size()), c.length);
        // The header starts with the disk id, and the root's name "/" is 16 bytes into slot 0,
        // which starts 48 bytes after the header.
        EXPECT_EQ(d.substr(static_cast<std::size_t>(c.header_at), 10), "kdrv-Multi");
        EXPECT_EQ(d.substr(static_cast<std::size_t>(c.header_at) + 64, 1), "/");  // root name at entry 0
        // Formatting leaves each data file holding just 4 zero bytes.
        for (const DatSpec &ds : layout.datfiles) EXPECT_EQ(read_file(ds.path), std::string(4, '\0'));
        Rfs *r = init(prj);
        EXPECT_EQ(r->entry_count, c.entries);
        EXPECT_EQ(entry_position(r, 0), c.header_at + 48);
        // Slots are numbered from the header's block: 0..380 follow the header in the second
        // block, so slot 380 sits at 18360 + 48 + 380 * 48. Slots 381..762 then fill the first
        // block from byte 0, so slot 762 is at 381 * 48.
        if (c.bc == 2) {
            EXPECT_EQ(entry_position(r, 380), 18360 + 381 * 48);  // the last slot of the last block
            EXPECT_EQ(entry_position(r, 381), 0);
            EXPECT_EQ(entry_position(r, 762), 381 * 48);
        }
        ASSERT_EQ(rfs_open(r, "rb"), 0);
        DirEntry e;
        EXPECT_EQ(rfs_readdir(r, 0, &e), 0);
        // The root carries the directory flag value 0xA000 and 0xFFFE as its parent. Its ccode and
        // gcode are the project's [FileCode] values 01 and ABCD.
        EXPECT_EQ(_get_be_16(e.flags), 0xA000u);
        EXPECT_EQ(_get_be_16(e.pdir), 0xFFFEu);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(e.ccode), 6), "01ABCD");
        // Indices below 0 or at entry_count are refused with -1, and a second close of the same
        // context also gives -1.
        EXPECT_EQ(rfs_readdir(r, -1, &e), -1);
        EXPECT_EQ(rfs_readdir(r, r->entry_count, &e), -1);
        EXPECT_EQ(rfs_close(r), 0);
        EXPECT_EQ(rfs_close(r), -1);
        CheckedImage img = verify();
        EXPECT_EQ(img.entry_count, c.entries);
        EXPECT_EQ(img.bc, c.bc);
        EXPECT_EQ(img.volume_name, "VOL");
        EXPECT_EQ(img.attributes, 0x80);
    }
}

TEST_F(RfsImageTest, SectionChecks) {
    // The overlap message names both data files through two %s.
    const char *overlap = "%s と %s の LBA 指定がオーバーラップしています\n";
    // code is the expected result of Romfs_Format, and a null message means the format must
    // succeed.
    struct Case {
        std::vector<Dat> dats;
        int type, bc, code;
        const char *message;  // UTF-8, with the names of the data files as %s
        // For a one-name message, the index of the data file it names.
        int named;            // the data file a one-name message names
        // The LbaEnd values traced in the debug output, in order, when the case checks them.
        const char *last_lbas = nullptr;  // LbaEnd debug values of an overlap
    } cases[] = {
        {{{0, 100}, {99, 22}}, 0, 1, -118, overlap, 0, "99 120"},
        {{{0, 100}, {100, 21}}, 0, 1, 0, nullptr, 0},
        {{{0, 100}, {50, 0}}, 0, 1, -118, overlap, 0},
        // Ranges reaching into the directory area or past the ROM area.
        {{{1400, 17}}, 0, 1, 0, nullptr, 0},
        {{{1400, 18}}, 0, 1, -118, "%s の LBA 指定 (1400 から 1417) がデータ領域 (0 から 1416) の外にあります\n", 0},
        {{{1400, 17}}, 0, 2, -118, "%s の LBA 指定 (1400 から 1416) がデータ領域 (0 から 1415) の外にあります\n", 0},
        {{{-5, 10}}, 0, 1, -118, "%s の LBA 指定 (-5 から 4) がデータ領域 (0 から 1416) の外にあります\n", 0},
        // LbaTop + LbaSiz beyond 32 bits, in either position of the list.
        {{{0, 10}, {2147483647, 1}}, 0, 1, -118,
         "%s の LBA 指定 (2147483647 から 2147483647) がデータ領域 (0 から 1416) の外にあります\n", 1},
        {{{2000000000, 2000000000}, {0, 10}}, 0, 1, -118,
         "%s の LBA 指定 (2000000000 から 3999999999) がデータ領域 (0 から 1416) の外にあります\n", 0},
        {{{0, 2147483647}}, 0, 1, -118, "%s の LBA 指定 (0 から 2147483646) がデータ領域 (0 から 1416) の外にあります\n", 0},
        {{{0, 100}, {50, 2147483647}}, 0, 1, -118, overlap, 0, "99 2147483696"},
        {{{0, 10}}, 7, 1, -112, "知らないディスクタイプです Type=7\n", 0},
        {{{0, 10}}, 0, 0, -118, "ディレクトリ領域の LBA 数が不正です BC=0\n", 0},
        {{{0, 10}}, 0, 1419, -118, "ディレクトリ領域の LBA 数が不正です BC=1419\n", 0},
    };
    // Adjacent ranges (0..99, 100..120) pass, while a shared LBA 99 or a zero-length range at 50
    // inside 0..99 counts as overlap. With bc 1 the data area of type 0 is 0..1416, and bc 2 takes
    // one more LBA. Ends are computed without 32-bit wrap: 2000000000 + 2000000000 - 1 is printed
    // as 3999999999, and 50 + 2147483647 - 1 as 2147483696. BC must be at least 1 and fit the 1418
    // LBAs.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dats.back().top << "+" << c.dats.back().siz << " bc " << c.bc);
        // The directory file is removed first, so the existence check after a refusal shows that
        // this very case wrote nothing.
        std::filesystem::remove(dir.path() / "img.dir");
        rec.messages.clear();
        rec.debug.clear();
        std::string prj = project(c.dats, "", c.type, c.bc);
        EXPECT_EQ(Romfs_Format(prj.c_str()), c.code);
        if (!c.message) {
            verify();
            continue;
        }
        char want[512];
        std::string m = sjis(c.message);
        // Two %s markers (first and last differ) mean a two-name overlap message.
        if (m.find("%s") != m.rfind("%s"))
            std::snprintf(want, sizeof want, m.c_str(), layout.datfiles[0].path.c_str(), layout.datfiles[1].path.c_str());
        else
            std::snprintf(want, sizeof want, m.c_str(), layout.datfiles[static_cast<std::size_t>(c.named)].path.c_str());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(readable(rec.messages[0].text), readable(want));
        EXPECT_EQ(rec.messages[0].code, c.code);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "img.dir"));  // refused before writing
        if (c.last_lbas) {
            std::string ends;
            for (const std::string &line : rec.debug)
                if (line.rfind(" LbaEnd=", 0) == 0) ends += (ends.empty() ? "" : " ") + line.substr(8, line.size() - 9);
            EXPECT_EQ(ends, c.last_lbas);
        }
    }
}

TEST_F(RfsImageTest, TwoSectionsOnOneHostFileAreRefused) {
    struct Case {
        const char *what;
        std::vector<Dat> dats;
        std::string other;    // file name the last data file gets instead of its own
        const char *message;  // UTF-8, after the name
    } cases[] = {
        {"directory entry file", {{0, 10}}, "img.dir", " がディレクトリエントリファイルとデータファイルに重複して指定されています\n"},
        {"two data files", {{0, 10}, {10, 10}}, "d0.dat", " が複数のデータファイルに重複して指定されています\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec.messages.clear();
        std::string prj = project(c.dats, "");
        std::string text = read_file(prj);
        // The last data file named through a different spelling of the other path.
        const std::string &own = layout.datfiles.back().path;
        // The path is spelled with an extra "/./", so the duplicate is only found when the
        // resolved paths are compared. The message repeats the spelling as written.
        std::string other = (dir.path() / "." / c.other).string();
        // Only the Name= line of the last data file holds its path, so replacing the first match
        // changes just that line.
        text.replace(text.find(own), own.size(), other);
        dir.write("p.prj", text);
        EXPECT_EQ(Romfs_Format(prj.c_str()), -118);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(readable(rec.messages[0].text), readable(sjis(other + c.message)));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "img.dir"));
    }
}

TEST_F(RfsImageTest, DamagedHeadersAndFilesFailWithAMessage) {
    std::string prj = project({{0, 10}}, "");
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    std::string good = read_file(layout.dirfile);
    struct Case {
        const char *what;
        // Offset 15 holds the media type and offset 41 the bc, both inside the header, which sits
        // at offset 0 for bc 1. Cutting the file to 18000 bytes makes it shorter than one
        // 18360-byte block.
        std::size_t at;  // byte to change, or npos to cut the file
        int value;
        int code;
    } cases[] = {
        {"media type 9", 15, 9, -112},   {"bc 0", 41, 0, -120},       {"bc 2 in a one-block file", 41, 2, -105},
        {"short file", std::string::npos, 0, -104},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        if (c.at == std::string::npos)
            bad.resize(18000);
        else
            bad[c.at] = static_cast<char>(c.value);
        dir.write("img.dir", bad);
        rec.messages.clear();
        Rfs *r = nullptr;
        // rfs_init, the directory tree and the free-space report must each fail with the same
        // single code and message. The tree root stays null.
        EXPECT_EQ(rfs_init(&r, prj.c_str()), c.code);
        EXPECT_EQ(message_codes(), std::vector<int>{c.code});
        RfsDirTree *root = nullptr;
        EXPECT_EQ(Romfs_MakeRfsDirTree(prj.c_str(), Recorder::message_func(), &root), c.code);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(RomfsDispFree(prj.c_str(), Recorder::message_func()), c.code);
    }
    // Without a directory file at all, initialisation fails with -103.
    std::filesystem::remove(layout.dirfile);
    rec.messages.clear();
    Rfs *r = nullptr;
    EXPECT_EQ(rfs_init(&r, prj.c_str()), -103);
    EXPECT_EQ(message_codes(), std::vector<int>{-103});
}

// ---- Build -----------------------------------------------------------------

TEST_F(RfsImageTest, BuildStoresItemsWithParentsCodesAndAttributes) {
    source("c.bin", 1000);
    source("x.bin", 13, 2);
    source("y.bin", 8, 3);
    // Item columns: destination, source, attribute letters, ccode, gcode and copy count. An empty
    // source makes a directory. Empty codes take the [FileCode] defaults, as y.bin's 01ABCD shows.
    std::string prj = project({{0, 10}, {10, 10}},
                              "\"/a/b/c.bin\",$(DIR0)\"c.bin\",r,02,WXYZ,7\n"
                              "\"/d\",,h,,,\n"
                              "\"/d/x.bin\",$(DIR0)\"x.bin\",,,,\n"
                              "\"/d/y.bin\",$(DIR0)\"y.bin\",e,,,\n"
                              "\"/a\",,c,03,,\n");
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0) << rec.message_texts().size();
    std::string src = (dir.path() / "src").string() + "/";
    EXPECT_EQ(rec.titles, std::vector<std::string>{"Build Status"});
    // The project line comes first, then one line per item in project order. Files show their
    // source after "<-", and directories are marked " DIR".
    EXPECT_EQ(rec.printed, (std::vector<std::string>{"Project File = " + prj + "\n",
                                                     "FILE /a/b/c.bin <- " + src + "c.bin\n", " DIR /d\n",
                                                     "FILE /d/x.bin <- " + src + "x.bin\n",
                                                     "FILE /d/y.bin <- " + src + "y.bin\n", " DIR /a\n"}));
    EXPECT_EQ(rec.ends, 1);
    EXPECT_TRUE(rec.messages.empty());
    contents = {{"/a/b/c.bin", src_bytes("c.bin")}, {"/d/x.bin", src_bytes("x.bin")}, {"/d/y.bin", src_bytes("y.bin")}};
    CheckedImage img = verify();
    std::vector<std::string> paths;
    for (const CheckedEntry &e : img.entries) paths.push_back(e.path);
    // Entries follow creation order: /a and /a/b are made as parents of c.bin before /d. The later
    // "/a" item therefore reuses slot 1 instead of adding one.
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/a", "/a/b", "/a/b/c.bin", "/d", "/d/x.bin", "/d/y.bin"}));
    const CheckedEntry *a = img.find("/a"), *c = img.find("/a/b/c.bin"), *y = img.find("/d/y.bin");
    // Attribute letters map to flag bits: c to 0x0200, e to 0x0400, h to 0x0800 and r to 0x1000.
    // They are ORed onto 0xA000 for directories and 0x6000 for files.
    EXPECT_EQ(a->flags, 0xA000u | 0x0200u);  // made as a parent, then given c by its own item
    EXPECT_EQ(a->ccode, "03");
    EXPECT_EQ(img.find("/a/b")->flags, 0xA000u);
    EXPECT_EQ(img.find("/d")->flags, 0xA000u | 0x0800u);
    EXPECT_EQ(c->flags, 0x6000u | 0x1000u);
    EXPECT_EQ(c->ccode + c->gcode, "02WXYZ");
    EXPECT_EQ(c->copy_count, 7);
    EXPECT_EQ(c->datpos, 0);
    EXPECT_EQ(y->flags, 0x6000u | 0x0400u);
    EXPECT_EQ(y->ccode + y->gcode, "01ABCD");
    EXPECT_EQ(y->copy_count, 0);
    // Sizes are rounded up to multiples of 8. c.bin's 1000 bytes stay 1000, x.bin's 13 become 16,
    // so y.bin starts at 1016 and the use ends at 1024.
    EXPECT_EQ(img.find("/d/x.bin")->datpos, 1000);
    EXPECT_EQ(y->datpos, 1016);
    EXPECT_EQ(y->time, rfs_FileTimeMfs((src + "y.bin").c_str()));
    EXPECT_EQ(img.use[0], 1024);

    // The directory tree: children in entry order, next in entry order.
    RfsDirTree *root = nullptr;
    ASSERT_EQ(Romfs_MakeRfsDirTree(prj.c_str(), Recorder::message_func(), &root), 0);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name, "/");
    EXPECT_STREQ(root->child->name, "a");
    EXPECT_STREQ(root->child->child->name, "b");
    EXPECT_STREQ(root->child->child->child->name, "c.bin");
    RfsDirTree *d = root->child->sibling;
    EXPECT_STREQ(d->name, "d");
    EXPECT_EQ(d->sibling, nullptr);
    EXPECT_STREQ(d->child->name, "x.bin");
    EXPECT_STREQ(d->child->sibling->name, "y.bin");
    EXPECT_EQ(d->child->sibling->sibling, nullptr);
    std::vector<int> ids;
    // The next chain visits every node in entry order, so the ids run 0..6 just like the slots.
    for (RfsDirTree *n = root; n; n = n->next) ids.push_back(n->dirid);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Romfs_FreeRfsDirTree(Recorder::message_func(), root), 0);
}

TEST_F(RfsImageTest, BuildStopsAtTheFirstFailingItem) {
    source("a.bin", 10);
    struct Case {
        const char *what, *files;
        int code;
        const char *message;
        std::vector<std::string> paths;  // after the build
    } cases[] = {
        {"same destination twice", "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n\"/a.bin\",$(DIR0)\"a.bin\",,,,\n", -117,
         "既に /a.bin は存在します\n", {"/", "/a.bin"}},
        {"missing source", "\"/n.bin\",$(DIR0)\"none.bin\",,,,\n", -113, "ファイル '%ssrc/none.bin' サイズ取得エラー\n",
         {"/"}},
        {"undefined macro", "\"/n.bin\",$(DIR5)\"a.bin\",,,,\n", -1, nullptr, {"/"}},
        {"two extensions", "\"/a.b.c\",$(DIR0)\"a.bin\",,,,\n", -114, "ファイル a.b.c に拡張子が複数存在します\n", {"/"}},
        {"long base", "\"/abcdefghijklmnopqrstu.bin\",$(DIR0)\"a.bin\",,,,\n", -114,
         "ファイル abcdefghijklmnopqrstu.bin を 20文字.5文字 以下にしてください\n", {"/"}},
        {"long extension", "\"/a.abcdef\",$(DIR0)\"a.bin\",,,,\n", -114,
         "ファイル a.abcdef を 20文字.5文字 以下にしてください\n", {"/"}},
        {"long name, no extension", "\"/abcdefghijklmnopqrstu\",$(DIR0)\"a.bin\",,,,\n", -114,
         "ファイル abcdefghijklmnopqrstu を 20文字以下にしてください\n", {"/"}},
        {"longest names", "\"/abcdefghijklmnopqrst.abcde\",$(DIR0)\"a.bin\",,,,\n\"/abcdefghijklmnopqrst\",,,,,\n", 0,
         nullptr, {"/", "/abcdefghijklmnopqrst.abcde", "/abcdefghijklmnopqrst"}},
        {"directory with a dot", "\"/x.y\",,,,,\n", -114, "ディレクトリ名に拡張子は使用できません 'x.y'\n", {"/"}},
        {"long directory", "\"/abcdefghijklmnopqrstu\",,,,,\n", -114,
         "ディレクトリ名 abcdefghijklmnopqrstu を 20 文字以下にしてください\n", {"/"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec.messages.clear();
        // Only name refusals (-114) leave copied bytes behind the used space, so only those cases
        // turn off the zero check for the tail.
        tail_zero = c.code != -114;
        std::string prj = project({{0, 10}}, c.files);
        EXPECT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), c.code);
        if (c.message) {
            char want[512];
            // The only %s in these messages is the test directory, as in the missing-source
            // message.
            std::snprintf(want, sizeof want, sjis(c.message).c_str(), (dir.path().string() + "/").c_str());
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(readable(rec.messages[0].text), readable(want));
            EXPECT_EQ(rec.messages[0].code, c.code);
        } else {
            EXPECT_TRUE(rec.messages.empty());
        }
        // In every case the items before the failing one stay stored and nothing after it is. A
        // duplicate destination keeps the first /a.bin, and 20 + 5 characters is the longest name
        // accepted.
        CheckedImage img = verify();
        std::vector<std::string> paths;
        for (const CheckedEntry &e : img.entries) paths.push_back(e.path);
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(RfsImageTest, StrictFitAndFullAreas) {
    source("big.bin", 19704);
    source("f15.bin", 15);
    source("f16.bin", 16);
    // One LBA of 19720 bytes: 16 bytes stay free behind the big file.
    std::string prj = project({{0, 1}}, "\"/big.bin\",$(DIR0)\"big.bin\",,,,\n\"/f16.bin\",$(DIR0)\"f16.bin\",,,,\n");
    // 19704 bytes leave 16 free in the one 19720-byte LBA. The 16-byte file is refused with -116
    // and the message reports those 16 bytes, yet the 15-byte file below, rounded to the same 16,
    // fits and fills the LBA exactly.
    EXPECT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), -116);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(readable(rec.messages[0].text), readable(sjis("データ領域に空きがありません(最大フリー領域 16 byte)\n")));
    verify();
    prj = project({{0, 1}}, "\"/big.bin\",$(DIR0)\"big.bin\",,,,\n\"/f15.bin\",$(DIR0)\"f15.bin\",,,,\n");
    EXPECT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    CheckedImage img = verify();
    EXPECT_EQ(img.use[0], 19720);

    // 381 slots with bc 1: the root and 380 directories fill them.
    std::string dirs;
    // 381 directory items with the root make 382 entries for 381 slots, so the last one fails with
    // -115 and 381 entries remain.
    for (int i = 0; i < 381; ++i) dirs += "\"/d" + std::to_string(i) + "\",,,,,\n";
    rec.messages.clear();
    prj = project({{0, 1}}, dirs);
    EXPECT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), -115);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(readable(rec.messages[0].text), readable(sjis("ファイル管理領域に空きがありません\n")));
    EXPECT_EQ(verify().entries.size(), 381u);
}

TEST_F(RfsImageTest, AbortFromTheConsoleStopsAtTheFirstItem) {
    source("a.bin", 10);
    std::string prj = project({{0, 10}}, "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n");
    rec.fail_print_at = 0;  // the project line does not stop the build
    EXPECT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    EXPECT_EQ(verify().entries.size(), 2u);
    rec.printed.clear();
    rec.ends = 0;
    rec.fail_print_at = 1;
    // Failing at the first item gives -119, still ends the output once, and leaves only the root.
    // The second build thus starts from an image without the earlier a.bin.
    EXPECT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), -119);
    EXPECT_EQ(rec.ends, 1);
    EXPECT_EQ(rec.events.back(), "end");
    EXPECT_EQ(verify().entries.size(), 1u);
    rec.printed.clear();
    rec.fail_print_at = 1;
    // An update is aborted the same way and also ends its output.
    EXPECT_EQ(RomfsUpdateFs(prj.c_str(), "/a.bin", Recorder::message_func()), -119);
    EXPECT_EQ(rec.ends, 2);
    verify();
}

// ---- Update ------------------------------------------------------------------

TEST_F(RfsImageTest, UpdateInPlaceAndWithCompaction) {
    source("a.bin", 100, 1);
    source("b.bin", 50, 2);
    source("c.bin", 30, 3);
    std::string files = "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n\"/b.bin\",$(DIR0)\"b.bin\",,,,\n"
                        "\"/c.bin\",$(DIR0)\"c.bin\",,,,\n";
    std::string prj = project({{0, 1}, {1, 1}}, files);
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    contents = {{"/a.bin", src_bytes("a.bin")}, {"/b.bin", src_bytes("b.bin")}, {"/c.bin", src_bytes("c.bin")}};
    verify();

    // 103 bytes round to the same 104: rewritten in place.
    std::string a = source("a.bin", 103, 4);
    rec.printed.clear();
    rec.debug.clear();
    ASSERT_EQ(RomfsUpdate(prj.c_str(), a.c_str(), Recorder::message_func()), 0);
    EXPECT_EQ(rec.titles.back(), "Update Status");
    EXPECT_EQ(rec.printed[1], "UPDATE /a.bin <- " + a + "\n");
    EXPECT_NE(std::find(rec.debug.begin(), rec.debug.end(), "rewrite !\n"), rec.debug.end());
    contents["/a.bin"] = src_bytes("a.bin");
    CheckedImage img = verify();
    EXPECT_EQ(img.find("/a.bin")->datpos, 0);
    EXPECT_EQ(img.find("/a.bin")->size, 103u);

    // 200 bytes: b and c move down by 104, the last 104 bytes of the old use
    // are cleared, and a lands right after them in the same data file.
    source("a.bin", 200, 5);
    // Here the old 104 bytes are given up. b (56 bytes) moves from 104 to 0 and c (32 bytes) from
    // 160 to 56, and a's 200 bytes go to 88, making the use 88 + 200 = 288. The destination is
    // matched without regard to letter case.
    ASSERT_EQ(RomfsUpdateFs(prj.c_str(), "/A.BIN", Recorder::message_func()), 0);  // letter case ignored
    contents["/a.bin"] = src_bytes("a.bin");
    img = verify();
    EXPECT_EQ(img.find("/b.bin")->datpos, 0);
    EXPECT_EQ(img.find("/c.bin")->datpos, 56);
    EXPECT_EQ(img.find("/a.bin")->datpos, 88);
    EXPECT_EQ(img.find("/a.bin")->index, 1);  // the entry keeps its slot
    EXPECT_EQ(img.use[0], 288);

    // Too large for the first data file: it goes to the second one.
    source("b.bin", 19700, 6);
    ASSERT_EQ(RomfsUpdateFs(prj.c_str(), "/b.bin", Recorder::message_func()), 0);
    contents["/b.bin"] = src_bytes("b.bin");
    img = verify();
    EXPECT_EQ(img.find("/b.bin")->datfile, 1);
    EXPECT_EQ(img.find("/c.bin")->datpos, 0);
    EXPECT_EQ(img.find("/a.bin")->datpos, 32);
    EXPECT_EQ(img.find("/b.bin")->lba, 1u);

    // No room anywhere: -116. A source no item names: -113 with its message.
    source("b.bin", 40000, 7);
    rec.messages.clear();
    EXPECT_EQ(RomfsUpdateFs(prj.c_str(), "/b.bin", Recorder::message_func()), -116);
    verify();
    rec.messages.clear();
    // RomfsUpdate is given a source path, and this one names no project item.
    EXPECT_EQ(RomfsUpdate(prj.c_str(), "/nowhere/x.bin", Recorder::message_func()), -113);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(readable(rec.messages[0].text), readable(sjis("/nowhere/x.bin がプロジェクトファイルにありません\n")));
    verify();
}

// An update that fails leaves the image byte for byte as it was: the source,
// the data files and the new places are all checked before the first byte moves.
TEST_F(RfsImageTest, FailedUpdatesLeaveTheImageAsItWas) {
    std::string prj = project({{0, 1}, {1, 1}}, "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n\"/b.bin\",$(DIR0)\"b.bin\",,,,\n"
                                                "\"/c.bin\",$(DIR0)\"c.bin\",,,,\n");
    std::string a = (dir.path() / "src" / "a.bin").string(), d1 = layout.datfiles[1].path;
    struct Case {
        const char *what;
        std::size_t new_size;         // of a.bin, stored with 100 bytes
        // Runs after the build and before the update, to spoil one thing the update relies on.
        std::function<void()> spoil;  // after the build
        int code;
        std::string message;
    } cases[] = {
        // Only d1 has room for the new size; compaction of d0 must not start.
        {"target data file cannot be opened", 19700,
         [&] {
             // The second data file is replaced by a directory, so it cannot be opened as a file.
             std::filesystem::remove(d1);
             std::filesystem::create_directory(d1);
         },
         -107, "データファイル '" + d1 + "' がオープンできません\n"},
        // The source loses bytes after it was measured.
        {"source shorter than measured", 200,
         [&] {
             // The source is shrunk to 10 bytes when the update logs that it checks the new place.
             // By then the size has been measured, so the copy that follows comes up short.
             rec.on_debug_line = [&](const std::string &line) {
                 if (line == "check new pos !\n") std::filesystem::resize_file(a, 10);
             };
         },
         -123, "ファイル '" + a + "' 読み込みエラー\n"},
        // b.bin starts at 50, inside the 104 bytes of a.bin that are given up:
        // moved down by 104 it would land before the data file.
        {"a later file starts inside the updated one", 200,
         [&] {
             std::string d = read_file(layout.dirfile);
             // Header (48 bytes) plus slot 2 (b.bin) puts b's data position in bytes 42..43 of
             // that slot, big-endian. Setting it to 50 places b inside a's 104 bytes.
             d[48 + 2 * 48 + 42] = 0, d[48 + 2 * 48 + 43] = 50;
             dir.write("img.dir", d);
         },
         -120, "ファイルシステムが壊れています\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves a directory where d1.dat belongs; it is removed so the build can
        // create the data file again.
        std::filesystem::remove_all(d1);
        source("a.bin", 100, 1);
        source("b.bin", 50, 2);
        source("c.bin", 30, 3);
        ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
        contents = {{"/a.bin", src_bytes("a.bin")}, {"/b.bin", src_bytes("b.bin")}, {"/c.bin", src_bytes("c.bin")}};
        verify();
        source("a.bin", c.new_size, 4);
        c.spoil();
        std::string before = snapshot();
        rec.messages.clear();
        EXPECT_EQ(RomfsUpdateFs(prj.c_str(), "/a.bin", Recorder::message_func()), c.code);
        // The hook is dropped right after the update so later builds' debug lines do not shrink
        // the source.
        rec.on_debug_line = nullptr;
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(readable(rec.messages[0].text), readable(sjis(c.message)));
        EXPECT_EQ(rec.messages[0].code, c.code);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(RfsImageTest, UpdateOfAnItemNotYetInTheImageStoresIt) {
    source("a.bin", 10);
    std::string prj = project({{0, 10}}, "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n");
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    ASSERT_EQ(RomfsUpdateFs(prj.c_str(), "/a.bin", Recorder::message_func()), 0);
    contents = {{"/a.bin", src_bytes("a.bin")}};
    EXPECT_EQ(verify().entries.size(), 2u);
}

// An empty file takes no space: it shares its position with the file stored
// after it, and updates to and from 0 bytes move the others as usual.
TEST_F(RfsImageTest, EmptySourcesAreStoredAndUpdated) {
    source("a.bin", 10, 1);
    source("e.bin", 0);
    source("b.bin", 20, 2);
    std::string prj = project({{0, 10}}, "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n\"/e.bin\",$(DIR0)\"e.bin\",,,,\n"
                                         "\"/b.bin\",$(DIR0)\"b.bin\",,,,\n");
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    struct Step {
        const char *name;  // updated, or null for the build
        std::size_t size;
        std::map<std::string, long long> at;  // data positions afterwards
    } steps[] = {
        {nullptr, 0, {{"/a.bin", 0}, {"/e.bin", 16}, {"/b.bin", 16}}},
        {"e.bin", 5, {{"/a.bin", 0}, {"/b.bin", 16}, {"/e.bin", 40}}},  // from 0 bytes: stored behind the rest
        {"a.bin", 0, {{"/b.bin", 0}, {"/e.bin", 24}, {"/a.bin", 32}}},  // to 0 bytes: the rest moves down
        {"a.bin", 0, {{"/b.bin", 0}, {"/e.bin", 24}, {"/a.bin", 32}}},  // 0 to 0: rewritten in place
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name ? s.name : "build");
        if (s.name) {
            source(s.name, s.size, 5);
            ASSERT_EQ(RomfsUpdate(prj.c_str(), (dir.path() / "src" / s.name).string().c_str(),
                                  Recorder::message_func()),
                      0);
        }
        contents = {{"/a.bin", src_bytes("a.bin")}, {"/e.bin", src_bytes("e.bin")}, {"/b.bin", src_bytes("b.bin")}};
        CheckedImage img = verify();
        for (auto &[path, pos] : s.at) EXPECT_EQ(img.find(path)->datpos, pos) << path;
    }
}

// Directories are named by 16-bit indices (a directory's lba, its children's
// pdir), and 0xFFFE stands for the root's parent: the slots from 0xFFFE up can
// hold files of directories below them, never a directory or its children.
TEST_F(RfsImageTest, DirectoriesNeedAnIndexBelow0xFFFE) {
    std::string f = source("f.bin", 8);
    // With bc 172 the slot count is 172 * 382 - 1 = 65703, enough to reach indices 0xFFFE and
    // 0xFFFF.
    std::string prj = project({{0, 10}}, "", 0, 172);
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    Rfs *r = init(prj);
    ASSERT_EQ(r->entry_count, 172 * 382 - 1);
    // Slots 1 to 0xFFFD: empty files in the root.
    ASSERT_EQ(rfs_open(r, "r+b"), 0);
    DirEntry e{};
    _set_be_16(e.flags, 0x6000);
    std::memcpy(e.ccode, "01", 2);
    std::memcpy(e.gcode, "ABCD", 4);
    e.name[0] = 'e';
    // Entries written directly with flags 0x6000 and a zero pdir: the root's children, each named
    // "e". They fill every slot below 0xFFFE.
    for (int i = 1; i <= 0xFFFD; ++i) ASSERT_EQ(write_entry(r, i, &e), 0);
    rfs_close(r);
    verify();

    std::string before = snapshot();
    // The only free slots are at 0xFFFE and above, so a directory is refused with -115 and nothing
    // changes. A file may still take slot 0xFFFE.
    EXPECT_EQ(rfs_mkdir(r, "/z"), -115);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(readable(rec.messages[0].text), readable(sjis("ファイル管理領域に空きがありません\n")));
    EXPECT_EQ(rec.messages[0].code, -115);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(rfs_write(r, "/f.bin", f.c_str()), 0);
    contents = {{"/f.bin", src_bytes("f.bin")}};
    EXPECT_EQ(verify().find("/f.bin")->index, 0xFFFE);

    // A damaged image with a directory in slot 0xFFFF: nothing is stored in it.
    ASSERT_EQ(rfs_open(r, "r+b"), 0);
    e = DirEntry{};
    _set_be_16(e.flags, 0xA000);
    _set_be_16(e.lba, 0xFFFF);
    e.name[0] = 'y';
    // A directory entry in slot 0xFFFF whose lba also says 0xFFFF.
    ASSERT_EQ(write_entry(r, 0xFFFF, &e), 0);
    rfs_close(r);
    before = snapshot();
    rec.messages.clear();
    // A file in /y would need 0xFFFF as its parent index, so it is refused with -115 and the image
    // stays as it was.
    EXPECT_EQ(rfs_write(r, "/y/g.bin", f.c_str()), -115);
    EXPECT_EQ(message_codes(), std::vector<int>{-115});
    EXPECT_EQ(snapshot(), before);
}

// ---- Primitives ------------------------------------------------------------------

TEST_F(RfsImageTest, SearchWriteMkdirAndChmod) {
    std::string a = source("a.bin", 20);
    std::string prj = project({{0, 10}}, "");
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    Rfs *r = init(prj);
    ASSERT_EQ(rfs_mkdir(r, "/d"), 0);
    ASSERT_EQ(rfs_write(r, "/d/a.bin", a.c_str()), 0);
    // A path without a leading '/' is stored in the root.
    ASSERT_EQ(rfs_write(r, "a.bin", a.c_str()), 0);
    ASSERT_EQ(rfs_write(r, "/d/readme", a.c_str()), 0);
    // A name without a dot is stored with a trailing '.', so searching "/d/readme" finds nothing.
    // The second write therefore adds slot 5 instead of replacing slot 4.
    ASSERT_EQ(rfs_write(r, "/d/readme", a.c_str()), 0);  // stored as "readme.": a second entry
    EXPECT_EQ(rfs_mkdir(r, "/d"), -117);
    EXPECT_EQ(rfs_mkdir(r, "/x/y"), -113);
    ASSERT_EQ(rfs_open(r, "rb"), 0);
    DirEntry e;
    struct Case {
        const char *path;
        int index;
    } cases[] = {{"/", 0},          {"a.bin", 3},    {"/a.bin", 3},    {"/d/", 1},          {"/d", 1},
                 {"/d\\a.bin", 2},  {"/A.BIN", -113}, {"/d/readme", -113}, {"/d/readme.", 4}, {"/e/a.bin", -113}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(rfs_search(r, &e, c.path), c.index);
    }
    ASSERT_EQ(rfs_search(r, &e, "/d/a.bin"), 2);
    EXPECT_EQ(rfs_isfile(&e), 1);
    EXPECT_EQ(rfs_isdir(&e), 0);
    // 20 characters of base, the dot, 5 of extension and the terminator make 27 bytes.
    char name[27];
    EXPECT_EQ(rfs_make_nametype(name, &e), 0);
    EXPECT_STREQ(name, "a.bin");
    rfs_close(r);

    // The flags become (flags & mask) | bits: 0x6000 & 0xFFFF | 0x1000 = 0x7000. Then the mask
    // 0xEFFF clears 0x1000 again, leaving 0x6000.
    EXPECT_EQ(Romfs_Chmod(prj.c_str(), "/d/a.bin", 0xFFFF, 0x1000), 0);
    EXPECT_EQ(verify().find("/d/a.bin")->flags, 0x7000u);
    EXPECT_EQ(Romfs_Chmod(prj.c_str(), "/d/a.bin", 0xEFFF, 0), 0);
    EXPECT_EQ(verify().find("/d/a.bin")->flags, 0x6000u);
    EXPECT_EQ(Romfs_Chmod(prj.c_str(), "/nothing", 0xFFFF, 0x1000), -113);
    CheckedImage img = verify();
    // Root, /d, /d/a.bin, /a.bin and the two readme. entries.
    EXPECT_EQ(img.entries.size(), 6u);
}

// ---- Free-space report -------------------------------------------------------

TEST_F(RfsImageTest, FreeSpaceReportText) {
    source("a.bin", 1001);
    std::string prj = project({{0, 268}, {300, 10}}, "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n", 0, 1,
                              "[InitVolume]\nProtect=ON\nDC=3\n");
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    contents = {{"/a.bin", src_bytes("a.bin")}};
    verify();
    // A fixed creation time in the header: 2000-01-02 03:04:06.
    std::string d = read_file(layout.dirfile);
    struct tm t {};
    t.tm_year = 100, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 3, t.tm_min = 4, t.tm_sec = 6;
    // The creation time sits big-endian at header offset 36. It is fixed here so the printed date
    // is known, and the year is printed as tm_year, 100.
    _set_be_32(&d[36], rfs_TimeTm2Mfs(&t));
    dir.write("img.dir", d);
    rec.printed.clear();
    rec.titles.clear();
    ASSERT_EQ(RomfsDispFree(prj.c_str(), Recorder::message_func()), 0);
    EXPECT_EQ(rec.titles, std::vector<std::string>{"Free Size"});
    std::string text;
    for (const std::string &p : rec.printed) text += p;
    // a.bin's 1001 bytes round to 1008. The second data file starts at LBA 300 in the 18360-byte
    // zone, so its capacity is 10 * 18360 = 183600. The totals add up: 5284960 + 183600 = 5468560
    // and 5283952 + 183600 = 5467552.
    EXPECT_EQ(text,
              "    Disk-ID : kdrv-Multi    FS-Type:02    Version:01    Media-Type:0\n"
              "    Volume  : VOL ( created on: 100/01/02 03:04:06 )\n"
              "Destination : 3\n"
              " Attributes : wv------\n"
              "\n"
              "    Section   top   end   siz   capacity      use       free\n"
              " ----------- ----- ----- ----- ---------- ---------- ----------\n"
              " DatFile_00      0   267   268    5284960       1008    5283952\n"
              " DatFile_01    300   309    10     183600          0     183600\n"
              "      Total  ----- -----   278    5468560       1008    5467552\n");
    // Each field goes out in its own console call, so the first printed piece stops after the disk
    // id.
    EXPECT_EQ(rec.printed[0], "    Disk-ID : kdrv-Multi");  // one console call per piece
    // The build ends its output once and the report once.
    EXPECT_EQ(rec.ends, 2);
    verify();
}

}  // namespace
