// Loading project files: sections and keys, the data-file scan, volume and code
// keys, [File] item lines with each of their messages, attribute letters, the
// directory macros, CRLF files and lines longer than 1023 bytes.
#include "internal.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using kdrvrfs_test::readable;
using kdrvrfs_test::Recorder;
using kdrvrfs_test::sjis;

namespace {

// Smallest project that loads with result 0: a directory-entry file name and one data file with
// LbaTop and LbaSiz. Tests append further sections after it.
const std::string kBase =
    "[DirFile]\nName=img.dir\n"
    "[DatFile_00]\nName=d0.dat\nLbaTop=0\nLbaSiz=268\n";

// Every test shares the one context from rfs_context(). SetUp and TearDown therefore release the
// project data and paths so nothing carries over from an earlier test.
class RfsProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_release_all();
        Rfs *r = rfs_context();
        rfs_release_paths(r);
        // The header is zeroed so the byte-by-byte snapshot and the untouched-field check in
        // VolumeKeysKeepTheirLowBits start from a known state.
        std::memset(&r->vol_header, 0, sizeof r->vol_header);
        // A load without CCode or GCode leaves these strings as they were, so they are emptied
        // here. Otherwise a previous test's codes would show up.
        r->ccode[0] = '\0';
        r->gcode[0] = '\0';
        r->cc = 0;
        // [File] lines are turned into items only while collection is on.
        // WithoutCollectionFileLinesHaveNoEffect switches it off again.
        set_item_collection(true);
    }
    void TearDown() override {
        set_item_collection(false);
        project_release_all();
        rfs_release_paths(rfs_context());
    }

    // Writes the text to p.prj in the temporary directory and loads that path. The result is 0 on
    // success; the failures in these tests return -118.
    int load(const std::string &text) { return load_project(rfs_context(), dir.write("p.prj", text).c_str()); }
    Rfs &ctx() { return *rfs_context(); }

    // The data files as "name top siz end" lines.
    std::vector<std::string> datfiles() {
        std::vector<std::string> out;
        // Walks the datlist chain in list order. Each end value appears as top plus siz, for
        // example 268 + 100 = 368.
        for (DatFile *d = ctx().datlist; d; d = d->next) {
            out.push_back(std::string(d->name) + " " + std::to_string(d->top) + " " + std::to_string(d->siz) +
                          " " + std::to_string(d->end));
            // Right after loading, every data file entry has capacity and use still at zero.
            EXPECT_EQ(d->capacity, 0);
            EXPECT_EQ(d->use, 0);
        }
        return out;
    }

    // Everything loading produces, as text, for comparing two loads.
    std::string snapshot() {
        // Two loads give equal snapshots only when the directory name, data files, every header
        // byte, codes, copy count and each item field all match.
        std::string s = std::string("dir=") + (ctx().dirname ? ctx().dirname : "(none)") + "\n";
        for (const std::string &d : datfiles()) s += "dat " + d + "\n";
        const unsigned char *h = reinterpret_cast<const unsigned char *>(&ctx().vol_header);
        // Each byte of the header is shown as a decimal number followed by a comma, so padding
        // bytes are compared too.
        for (std::size_t i = 0; i < sizeof(VolumeHeader); ++i) s += std::to_string(h[i]) + ",";
        s += std::string("\ncodes=") + ctx().ccode + "/" + ctx().gcode + "/" + std::to_string(ctx().cc) + "\n";
        for (FileItem *i = file_items(); i; i = i->next)
            s += std::string("item ") + i->dest + "|" + i->src + "|" + i->attr + "|" + i->ccode + "|" + i->gcode +
                 "|" + std::to_string(i->cc) + "|" + std::to_string(i->is_dir) + "\n";
        return s;
    }

    // Captures every message (code and text) and debug line produced during the test. Loops clear
    // it between cases.
    Recorder rec;
    kdrvrfs_test::TempDir dir;
};

TEST_F(RfsProjectTest, FillsTheContextFromEveryKey) {
    const std::string text =
        "[DirFile]\nName=C:\\img\\rom.dir\n"
        "[DatFile_00]\nName=C:\\img\\d0.dat\nLbaTop=0\nLbaSiz=268\n"
        "[DatFile_01]\nName=d1.dat\nLbaTop=268\nLbaSiz=100\n"
        "[InitVolume]\nName=VOLUME\nProtect=ON\nType=3\nBC=2\nDC=7\n"
        "[FileCode]\nCCode=01\nGCode=AB9Z\nCC=12\nAttr=r\n"
        "[PATH]\nDIR0=C:\\src\\\n"
        "[File]\n\"/a.bin\",\"a.bin\",,,,\n";
    // The directory name keeps its backslashes unchanged, and data files keep file order.
    ASSERT_EQ(load(text), 0);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_STREQ(ctx().dirname, "C:\\img\\rom.dir");
    EXPECT_EQ(datfiles(), (std::vector<std::string>{"C:\\img\\d0.dat 0 268 268", "d1.dat 268 100 368"}));
    const VolumeHeader &h = ctx().vol_header;
    // The volume name occupies 20 bytes, padded with zero bytes after "VOLUME".
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(h.volume_name), 20), std::string("VOLUME") + std::string(14, '\0'));
    // Every load sets 0x80. Protect=ON raises this to 0xC0.
    EXPECT_EQ(h.attributes, 0xC0);
    EXPECT_EQ(h.media_type, 3);
    // BC is stored as two bytes with the high byte first, so 2 becomes {0, 2}.
    EXPECT_EQ(h.bc[0], 0);
    EXPECT_EQ(h.bc[1], 2);
    EXPECT_EQ(h.destination, 7);
    EXPECT_STREQ(ctx().ccode, "01");
    EXPECT_STREQ(ctx().gcode, "AB9Z");
    EXPECT_EQ(ctx().cc, 12);
    // The [FileCode] Attr value is not copied into the context. It is read back through
    // project_lookup, where section and key match in any letter case.
    EXPECT_STREQ(project_lookup("filecode", "ATTR"), "r");
    ASSERT_NE(file_items(), nullptr);
    EXPECT_STREQ(file_items()->dest, "/a.bin");
}

TEST_F(RfsProjectTest, UnreadableFileIsReportedWithNotFoundAndFailsAsProject) {
    // When opening fails, the message carries -113 but load_project still returns -118.
    EXPECT_EQ(load_project(rfs_context(), "/nonexistent/dir/p.prj"), -118);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].code, -113);
    EXPECT_EQ(rec.messages[0].text, sjis("プロジェクトファイル /nonexistent/dir/p.prj をオープンできません\n"));
}

TEST_F(RfsProjectTest, NothingStoredFailsWithoutAMessage) {
    // None of these stores a key: empty text, blank LF and CRLF lines, and sections whose only
    // non-header line has no equals sign. Each fails with -118 and reports nothing.
    for (const char *text : {"", "\n\n\r\n", "[DirFile]\n[Other]\nno equals sign\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(load(text), -118);
    }
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(RfsProjectTest, MissingDirectoryEntryFileIsReported) {
    // "Name =" has a blank before the equals sign, so it defines the key "Name ", not "Name".
    for (const char *text : {"[DatFile_00]\nName=a\n", "[DirFile]\nName =x.dir\n", "Name=x.dir\n"}) {
        SCOPED_TRACE(text);
        rec.messages.clear();
        EXPECT_EQ(load(text), -118);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].code, -118);
        EXPECT_EQ(rec.messages[0].text, sjis("ディレクトリエントリファイル が定義されていません\n"));
    }
}

TEST_F(RfsProjectTest, KeysIgnoreLetterCaseButProtectValueMustBeExact) {
    // Section and key names match in any case, but the Protect value must be exactly "ON". A
    // trailing blank, a different case or an empty value leaves 0x80.
    struct {
        const char *line;
        int attributes;
    } cases[] = {
        {"Protect=ON", 0xC0}, {"protect=ON", 0xC0}, {"PROTECT=ON", 0xC0},
        {"Protect=on", 0x80}, {"Protect=ON ", 0x80}, {"Protect=On", 0x80}, {"Protect=", 0x80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(load(kBase + "[initvolume]\n" + c.line + "\n"), 0);
        EXPECT_EQ(ctx().vol_header.attributes, c.attributes);
    }
    ASSERT_EQ(load(kBase), 0);
    EXPECT_EQ(ctx().vol_header.attributes, 0x80) << "0x80 is set at every load";
}

TEST_F(RfsProjectTest, LaterValuesReplaceEarlierOnes) {
    // A later [DirFile] section replaces the earlier Name. In the next load, NAME overrides Name
    // and a repeated [dirfile] section adds keys to the same section.
    ASSERT_EQ(load(kBase + "[DirFile]\nName=second.dir\n"), 0);
    EXPECT_STREQ(ctx().dirname, "second.dir");
    ASSERT_EQ(load("[DirFile]\nName=a.dir\nNAME=b.dir\n[dirfile]\nother=1\n"), 0);
    EXPECT_STREQ(ctx().dirname, "b.dir");
    EXPECT_STREQ(project_lookup("DIRFILE", "Other"), "1");
    // A key is a whole key: "Name" does not match the line "NameX=...".
    ASSERT_EQ(load("[DirFile]\nNameX=x.dir\nName=n.dir\n"), 0);
    EXPECT_STREQ(ctx().dirname, "n.dir");
    EXPECT_STREQ(project_lookup("DirFile", "NameX"), "x.dir");
    EXPECT_EQ(project_lookup("DirFile", "Nam"), nullptr);
    EXPECT_EQ(project_lookup("NoSuchSection", "Name"), nullptr);
}

TEST_F(RfsProjectTest, DataFileScan) {
    // The scan counts up from DatFile_00 and stops at the first missing number. A section without
    // LbaSiz is skipped while the scan goes on past it.
    struct {
        const char *name;
        std::string sections;
        std::vector<std::string> expected;
    } cases[] = {
        {"gap stops the scan",
         "[DatFile_00]\nName=a\nLbaTop=0\nLbaSiz=10\n[DatFile_02]\nName=c\nLbaTop=20\nLbaSiz=10\n",
         {"a 0 10 10"}},
        {"section without LbaSiz is skipped",
         "[DatFile_00]\nName=a\nLbaTop=0\nLbaSiz=10\n[DatFile_01]\nName=b\nLbaTop=10\n"
         "[DatFile_02]\nName=c\nLbaTop=20\nLbaSiz=5\n",
         {"a 0 10 10", "c 20 5 25"}},
        {"section name in any letter case", "[datfile_00]\nname=a\nlbatop=7\nlbasiz=3\n", {"a 7 3 10"}},
        {"none", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With no data file sections the load still succeeds and the list is empty.
        ASSERT_EQ(load("[DirFile]\nName=x.dir\n" + c.sections), 0);
        EXPECT_EQ(datfiles(), c.expected);
    }
    // DatFile_00 to DatFile_98 are read; DatFile_99 never is.
    std::string all = "[DirFile]\nName=x.dir\n";
    // Builds sections 00 to 99, each with LbaSiz=1 and LbaTop equal to its number. Only 99 are
    // read, and the last one is f98 with end 98 + 1 = 99.
    for (int n = 0; n < 100; ++n) {
        char section[64];
        std::snprintf(section, sizeof section, "[DatFile_%02d]\nName=f%d\nLbaTop=%d\nLbaSiz=1\n", n, n, n);
        all += section;
    }
    ASSERT_EQ(load(all), 0);
    std::vector<std::string> got = datfiles();
    ASSERT_EQ(got.size(), 99u);
    EXPECT_EQ(got.back(), "f98 98 1 99");
}

TEST_F(RfsProjectTest, VolumeKeysKeepTheirLowBits) {
    // Values are cut to the field width: 262 = 256 + 6 gives 6, 65537 = 0x10001 gives bc {0, 1},
    // and -1 gives 0xFF. The 26-letter name keeps its first 20 bytes with no terminator.
    ASSERT_EQ(load(kBase + "[InitVolume]\nName=ABCDEFGHIJKLMNOPQRSTUVWXYZ\nType=262\nBC=65537\nDC=-1\n"), 0);
    const VolumeHeader &h = ctx().vol_header;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(h.volume_name), 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(h.media_type, 6);
    EXPECT_EQ(h.bc[0], 0);
    EXPECT_EQ(h.bc[1], 1);
    EXPECT_EQ(h.destination, 0xFF);
    EXPECT_EQ(h.disk_id[0], 0) << "loading touches only the keyed fields";
}

// rfs_number skips leading blanks and tabs, takes one optional sign and then decimal digits, and
// stops at the first other character. The result clamps to INT_MIN or INT_MAX. "- 3" is 0 because
// a blank follows the sign, and "0x10" stops at x.
TEST(RfsProjectNumbers, DecimalLikeTheProjectFileWritesThem) {
    struct {
        const char *text;
        int value;
    } cases[] = {
        {"12", 12}, {" 12", 12}, {"\t+5", 5}, {"-3", -3}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"- 3", 0}, {"0x10", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX},
    };
    for (const auto &c : cases) EXPECT_EQ(rfs_number(c.text), c.value) << c.text;
}

TEST_F(RfsProjectTest, DefaultCodesAndCopyCount) {
    // 255 is the largest copy count accepted, and the next load shows 0 is accepted as well.
    ASSERT_EQ(load(kBase + "[FileCode]\nCCode=A1\nGCode=0A9Z\nCC=255\n"), 0);
    EXPECT_STREQ(ctx().ccode, "A1");
    EXPECT_STREQ(ctx().gcode, "0A9Z");
    EXPECT_EQ(ctx().cc, 255);
    ASSERT_EQ(load(kBase + "[FileCode]\nCC=0\n"), 0);
    EXPECT_EQ(ctx().cc, 0);
    // Without the keys, the codes stay as they were and the copy count becomes -1.
    ASSERT_EQ(load(kBase), 0);
    EXPECT_STREQ(ctx().ccode, "A1");
    EXPECT_STREQ(ctx().gcode, "0A9Z");
    EXPECT_EQ(ctx().cc, -1);
}

// Each invalid [FileCode] value fails the whole load with one -118 message. The copy count must
// lie in 0 to 255.
TEST_F(RfsProjectTest, InvalidDefaultsFailTheLoad) {
    struct {
        const char *lines;
        const char *message;
    } cases[] = {
        {"CC=256", "コピーカウント値は 0 から 255 までです CC=256\n"},
        {"CC=-1", "コピーカウント値は 0 から 255 までです CC=-1\n"},
        {"CCode=ab", "会社コード文字列が不正です ab\n"},
        {"CCode=", "会社コード文字列が設定されていません\n"},
        {"GCode=ABCDE", "ゲームコード文字列が 4文字を越えています ABCDE\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        rec.messages.clear();
        EXPECT_EQ(load(kBase + "[FileCode]\n" + c.lines + "\n"), -118);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].code, -118);
        EXPECT_EQ(readable(rec.messages[0].text), readable(sjis(c.message)));
    }
}

// A company code needs exactly 2 characters and a game code exactly 4; accepted cases use capital
// letters and digits. A short lowercase "a" reports the invalid-character message, not the
// too-short one, so characters are checked before the short length.
TEST(RfsCodeChecks, CompanyAndGameCodes) {
    struct {
        bool game;
        const char *text;
        const char *message;  // null when accepted
    } cases[] = {
        {false, "A1", nullptr},
        {false, "ZZ", nullptr},
        {false, "", "会社コード文字列が設定されていません\n"},
        {false, "A", "会社コード文字列が 2文字ありません A\n"},
        {false, "ab", "会社コード文字列が不正です ab\n"},
        {false, "a", "会社コード文字列が不正です a\n"},
        {false, "A-", "会社コード文字列が不正です A-\n"},
        {false, "ABC", "会社コード文字列が 2文字を越えています ABC\n"},
        {true, "0A9Z", nullptr},
        {true, "", "ゲームコード文字列が設定されていません\n"},
        {true, "0A9", "ゲームコード文字列が 4文字ありません 0A9\n"},
        {true, "0a9Z", "ゲームコード文字列が不正です 0a9Z\n"},
        {true, "0A9Z1", "ゲームコード文字列が 4文字を越えています 0A9Z1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // This test has no fixture, so it makes its own Recorder for each case.
        Recorder rec;
        int rc = c.game ? check_gcode(c.text) : check_ccode(c.text);
        if (!c.message) {
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(rec.messages.empty());
            continue;
        }
        EXPECT_EQ(rc, -118);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].code, -118);
        EXPECT_EQ(readable(rec.messages[0].text), readable(sjis(c.message)));
    }
}

// The expected fields of the single item one [File] line produces.
struct ItemCase {
    const char *line;
    const char *dest, *src, *attr, *ccode, *gcode;
    int cc;
    int is_dir;
};

TEST_F(RfsProjectTest, FileLinesBecomeItems) {
    // The destination loses its quotes and anything after its closing quote. The source keeps its
    // quotes, leading blanks and trailing text, and a comma inside its quotes does not split
    // fields. An empty source marks a directory, an empty copy count gives -1, "12abc" gives 12,
    // and fields after the sixth are ignored.
    const ItemCase cases[] = {
        {R"("/a/b.bin","x.bin",r,,,)", "/a/b.bin", "\"x.bin\"", "r", "", "", -1, 0},
        {R"("/dir",,h,,,)", "/dir", "", "h", "", "", -1, 1},
        {R"("/a","x,y.bin",rh,01,AB12,0)", "/a", "\"x,y.bin\"", "rh", "01", "AB12", 0, 0},
        {R"-("/a",$(DIR1)"x.bin",,,,255)-", "/a", "$(DIR1)\"x.bin\"", "", "", "", 255, 0},
        {R"("/a" junk,"x" tail,,,,12abc)", "/a", "\"x\" tail", "", "", "", 12, 0},
        {R"("/a","x",,,,5,ignored,too)", "/a", "\"x\"", "", "", "", 5, 0},
        {R"("/a",  "x",,,,)", "/a", "  \"x\"", "", "", "", -1, 0},
    };
    for (const ItemCase &c : cases) {
        SCOPED_TRACE(c.line);
        // Released on each pass so the item list holds only this case's item.
        project_release_all();
        ASSERT_EQ(load(kBase + "[File]\n" + c.line + "\n"), 0);
        FileItem *item = file_items();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->next, nullptr);
        EXPECT_STREQ(item->dest, c.dest);
        EXPECT_STREQ(item->src, c.src);
        EXPECT_STREQ(item->attr, c.attr);
        EXPECT_STREQ(item->ccode, c.ccode);
        EXPECT_STREQ(item->gcode, c.gcode);
        EXPECT_EQ(item->cc, c.cc);
        EXPECT_EQ(item->is_dir, c.is_dir);
    }
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(RfsProjectTest, ItemsKeepFileOrderAndOtherLinesAreIgnored) {
    // The lowercase [file] header is accepted. Lines starting with a blank or ';' are skipped, and
    // items keep file order.
    ASSERT_EQ(load(kBase + "[file]\n\"/1\",\"a\",,,,\n \"/x\",\"b\",,,,\n;\"/y\",\"c\",,,,\n\"/2\",,,,,\n"), 0);
    std::vector<std::string> dests;
    for (FileItem *i = file_items(); i; i = i->next) dests.push_back(i->dest);
    EXPECT_EQ(dests, (std::vector<std::string>{"/1", "/2"}));
}

TEST_F(RfsProjectTest, MalformedFileLinesAreReportedWithTheLine) {
    struct {
        const char *line;
        const char *message;
    } cases[] = {
        {R"("/a)", "ファイル名の後ろに \" がありません"},
        {R"("/a")", "引数が足りません"},
        {R"("/a","x",r,,)", "引数が足りません"},
        {R"("/a",x.bin,r,,,)", "ファイル名の前に \" がありません"},
        {R"("/a",)", "ファイル名の前に \" がありません"},
        {R"("/a","x.bin,r,,,)", "ファイル名の後ろに \" がありません"},
        {R"("/a","x.bin")", "引数が足りません"},
        {R"("/a",,r,,)", "引数が足りません"},
        {R"("/a","x",,,,256)", "コピーカウント値は 0 から 255 までです"},
        {R"("/a","x",,,,-1)", "コピーカウント値は 0 から 255 までです"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        rec.messages.clear();
        EXPECT_EQ(load(kBase + "[File]\n" + c.line + "\n"), -118);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].code, -118);
        EXPECT_EQ(readable(rec.messages[0].text), readable(sjis(c.message) + " [" + c.line + "]\n"));
    }
}

TEST_F(RfsProjectTest, CodeFieldsOfItemsUseTheCodeChecks) {
    // Code fields of items go through check_ccode and check_gcode. Their messages have no line
    // appended.
    struct {
        const char *line;
        const char *message;
    } cases[] = {
        {R"("/a","x",,A,,)", "会社コード文字列が 2文字ありません A\n"},
        {R"("/a","x",,ABC,,)", "会社コード文字列が 2文字を越えています ABC\n"},
        {R"("/a","x",,,0a9z,)", "ゲームコード文字列が不正です 0a9z\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        rec.messages.clear();
        EXPECT_EQ(load(kBase + "[File]\n" + c.line + "\n"), -118);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(readable(rec.messages[0].text), readable(sjis(c.message)));
    }
}

TEST_F(RfsProjectTest, AFailingLineStopsReadingAndKeepsEarlierItems) {
    // Reading stops at the first failing line. "/ok" stays in the list, and "/later" is never
    // read.
    EXPECT_EQ(load(kBase + "[File]\n\"/ok\",\"a\",,,,\n\"/bad\n\"/later\",\"b\",,,,\n"), -118);
    ASSERT_NE(file_items(), nullptr);
    EXPECT_STREQ(file_items()->dest, "/ok");
    EXPECT_EQ(file_items()->next, nullptr);
}

TEST_F(RfsProjectTest, WithoutCollectionFileLinesHaveNoEffect) {
    // With collection off, [File] lines are not parsed at all, so even the malformed one reports
    // nothing.
    set_item_collection(false);
    ASSERT_EQ(load(kBase + "[File]\n\"/a\",\"x\",,,,\n\"/bad\n"), 0);
    EXPECT_EQ(file_items(), nullptr);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(RfsKanjiLevel, SecondByteAndLevelTwoChecks) {
    struct {
        const char *name;
        const char *message;  // UTF-8 text around the name, null when accepted
    } cases[] = {
        {"/plain/name.bin", nullptr},
        {"/\x98\x9f.bin", nullptr},     // lead 0x98: level 1
        {"/\x82\xa0\x83\x5c", nullptr}, // second byte 0x5C is a trail byte
        {"/abc\x81", nullptr},          // a lead byte at the end is accepted
        {"/\x99\x40", "第二水準文字が含まれています '%s'\n"},
        {"/\xe0\x40", "第二水準文字が含まれています '%s'\n"},
        {"/\x81\x20x", "ファイル名エラー '%s'\n"},
        {"/\x81\x7f", "ファイル名エラー '%s'\n"},
        {"\xfc\xfd", "ファイル名エラー '%s'\n"},
    };
    // check_kanji_level returns -121 and reports with code -121.
    for (const auto &c : cases) {
        SCOPED_TRACE(readable(c.name));
        Recorder rec;
        int rc = check_kanji_level(c.name);
        if (!c.message) {
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(rec.messages.empty());
            continue;
        }
        EXPECT_EQ(rc, -121);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].code, -121);
        std::string templ = c.message;
        std::size_t at = templ.find("%s");
        // Only the template text around %s goes through sjis. The name bytes are inserted
        // unchanged.
        std::string expected = sjis(templ.substr(0, at)) + c.name + sjis(templ.substr(at + 2));
        EXPECT_EQ(readable(rec.messages[0].text), readable(expected));
    }
}

TEST_F(RfsProjectTest, ItemDestinationsGetTheKanjiCheck) {
    // During a load, a failing destination makes load_project return -118 while the message keeps
    // code -121, and the item is not added.
    EXPECT_EQ(load(kBase + "[File]\n\"/\x99\x40.bin\",\"x\",,,,\n"), -118);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].code, -121);
    EXPECT_EQ(file_items(), nullptr);
    rec.messages.clear();
    ASSERT_EQ(load(kBase + "[File]\n\"/\x98\x40.bin\",\"x\",,,,\n"), 0);
    EXPECT_TRUE(rec.messages.empty());
}

// Letters r, h, e and c, in any case, and digits 0 to 8 each set one bit. Repeats do nothing more,
// so "rr8" is 0x1000 | 0x0100. An empty item attribute falls back to [FileCode] Attr: "h3" gives
// 0x0800 | 0x0008.
TEST_F(RfsProjectTest, AttributeLetters) {
    struct {
        const char *attr;
        const char *default_attr;  // [FileCode] Attr, null for none
        int bits;
    } cases[] = {
        {"", nullptr, 0},
        {"r", nullptr, 0x1000},
        {"RHEC", nullptr, 0x1E00},
        {"012345678", nullptr, 0x01FF},
        {"rr8", nullptr, 0x1100},
        {"", "h3", 0x0808},
        {"e", "h3", 0x0400},
        {"", "", 0},
        {"9", nullptr, -118},
        {"r x", nullptr, -118},
        {"", "rz", -118},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attr) + " / " + (c.default_attr ? c.default_attr : "(none)"));
        std::string text = kBase;
        if (c.default_attr) text += std::string("[FileCode]\nAttr=") + c.default_attr + "\n";
        // The project is loaded so parse_attr can find the [FileCode] Attr default.
        ASSERT_EQ(load(text), 0);
        FileItem item{};
        // The item only points at the case's string; the string is never freed here.
        item.attr = const_cast<char *>(c.attr);
        rec.messages.clear();
        EXPECT_EQ(parse_attr(&item), c.bits);
        if (c.bits >= 0) {
            EXPECT_TRUE(rec.messages.empty());
            continue;
        }
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].code, -118);
        // The message shows the item's own letters, or the default when the item's attribute is
        // empty.
        const char *shown = c.attr[0] ? c.attr : c.default_attr;
        EXPECT_EQ(readable(rec.messages[0].text), readable(sjis(std::string("アトリビュート文字列が不正です ") + shown + "\n")));
    }
}

TEST_F(RfsProjectTest, DirectoryMacrosResolveSources) {
    ASSERT_EQ(load(kBase + "[PATH]\nDIR1=C:\\data\\\nDIR2=C:\\data\ndir9=/srv/\n"), 0);
    // Reads the [PATH] DIRn keys and writes one debug line for each, with the key shown in
    // capitals.
    load_path_macros();
    EXPECT_EQ(rec.debug, (std::vector<std::string>{"DIR1=C:\\data\\\n", "DIR2=C:\\data\n", "DIR9=/srv/\n"}));
    EXPECT_EQ(path_macro(0), nullptr);
    EXPECT_STREQ(path_macro(1), "C:\\data\\");

    struct {
        const char *src;
        const char *resolved;  // null: fails with -1
    } cases[] = {
        {"$(dir1)\"x.bin\"", "C:\\data\\x.bin"},
        {"$(DIR2)\"x.bin\"", "C:\\datax.bin"},
        {"$(Dir9)\"a b/c.bin\" tail", "/srv/a b/c.bin"},
        {"\"plain.bin\"", "plain.bin"},
        {"\"\"", ""},
        {"$(DIR0)\"x.bin\"", nullptr},
        {"$(DIR1)x.bin", nullptr},
        {"$(DIR1)\"x.bin", nullptr},
        {"\"x.bin", nullptr},
        {"$(DIRX)\"x.bin\"", nullptr},
        {"$(DIR1\"x.bin\"", nullptr},
        {"x.bin", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.src);
        FileItem item{};
        // A heap copy, because resolve_source may replace item.src. The string src holds at the
        // end is freed with std::free in either case.
        item.src = rfs_strdup(c.src);
        int rc = resolve_source(&item);
        if (c.resolved) {
            EXPECT_EQ(rc, 0);
            EXPECT_STREQ(item.src, c.resolved);
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_STREQ(item.src, c.src);
        }
        std::free(item.src);
    }
    EXPECT_TRUE(rec.messages.empty());

    // A project without [PATH] clears the macros of the previous one.
    ASSERT_EQ(load(kBase), 0);
    // Read again after a load with no [PATH] section.
    load_path_macros();
    EXPECT_EQ(path_macro(1), nullptr);
}

TEST_F(RfsProjectTest, CrlfFileLoadsLikeLfFile) {
    const std::string text = kBase +
                             "[DatFile_01]\nName=d1.dat\nLbaTop=300\nLbaSiz=5\n"
                             "[InitVolume]\nName=VOL\nProtect=ON\nType=2\nBC=3\nDC=1\n"
                             "[FileCode]\nCCode=01\nGCode=ABCD\nCC=4\nAttr=r\n"
                             "[File]\n\"/a/b.bin\",\"b.bin\",h,02,WXYZ,9\n\"/d\",,,,,\n";
    ASSERT_EQ(load(text), 0);
    const std::string lf = snapshot();
    // Released so the second snapshot holds only the second load's items.
    project_release_all();
    ASSERT_EQ(load(kdrvrfs_test::crlf(text)), 0);
    EXPECT_EQ(snapshot(), lf);
    EXPECT_STREQ(ctx().dirname, "img.dir");
    EXPECT_EQ(ctx().vol_header.attributes, 0xC0) << "Protect=ON\\r\\n is exactly ON";
    // Only a carriage return right before a line feed is dropped.
    ASSERT_EQ(load("[DirFile]\nName=a\rb.dir\r\r\n"), 0);
    EXPECT_STREQ(ctx().dirname, "a\rb.dir\r");
}

TEST_F(RfsProjectTest, LongLinesAreReadInPiecesOf1023Bytes) {
    // The value is cut where the first piece ends; the rest has no "=" and is dropped.
    ASSERT_EQ(load("[DirFile]\nName=" + std::string(1100, 'x') + "\n"), 0);
    // "Name=" takes 5 of the 1023 bytes, leaving 1018 for the value. The remaining 82 x's form a
    // piece with no equals sign.
    EXPECT_EQ(std::string(ctx().dirname), std::string(1023 - 5, 'x'));

    // The second piece of a long line is a line of its own.
    ASSERT_EQ(load("[DirFile]\n" + std::string(1023, 'y') + "Name=tail.dir\n"), 0);
    EXPECT_STREQ(ctx().dirname, "tail.dir");

    // A line of exactly 1023 bytes ending in CRLF is one piece.
    ASSERT_EQ(load(kdrvrfs_test::crlf("[DirFile]\nName=" + std::string(1018, 'z') + "\nOther=1\n")), 0);
    EXPECT_EQ(std::string(ctx().dirname), std::string(1018, 'z'));
    EXPECT_STREQ(project_lookup("DirFile", "Other"), "1");

    // A zero byte ends the text of its line.
    ASSERT_EQ(load(std::string("[DirFile]\nName=a\0b.dir\n", 23)), 0);
    EXPECT_STREQ(ctx().dirname, "a");
}

TEST_F(RfsProjectTest, LongMalformedFileLineIsReportedWithinTheBuffer) {
    // An unclosed source quote followed by 3000 x's produces a message that does not fit in the
    // buffer.
    std::string line = "\"/a\",\"" + std::string(3000, 'x');
    EXPECT_EQ(load(kBase + "[File]\n" + line + "\n"), -118);
    ASSERT_EQ(rec.messages.size(), 1u);
    const std::string &text = rec.messages[0].text;
    const std::string head = sjis("ファイル名の後ろに \" がありません") + " [" + line.substr(0, 1023);
    // The message, " [" and the start of the line are cut to exactly 1023 bytes, without the
    // closing bracket or line feed.
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text, head.substr(0, 1023));
}

}  // namespace
