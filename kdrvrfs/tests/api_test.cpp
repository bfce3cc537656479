// Exported lookups, versions, set-up functions, time stamps and byte order,
// called through libkdrvrfs.so as a host would call them.
#include "kdrvrfs.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

using kdrvrfs_test::readable;
using kdrvrfs_test::sjis;

namespace {

// One expected row: the code, the part of its name after "RFS_ERR_", and its message in UTF-8,
// which is passed through sjis before comparison.
struct ErrorCase {
    int code;
    const char *name;
    const char *text;  // UTF-8
};

// The table runs without gaps from -100 to -123, 24 codes in all.
const ErrorCase kErrorTable[] = {
    {-100, "NULL_TYPEINFO", "rfs->typeinfo が未初期化"},
    {-101, "NULL_DIRNAME", "rfs->dirname が未初期化"},
    {-102, "NULL_DATLIST", "rfs->datlist が未初期化"},
    {-103, "IDFILE_OPEN", "管理情報ファイルをオープンできません"},
    {-104, "IDFILE_SEEK", "管理情報ファイル SEEK エラー"},
    {-105, "IDFILE_READ", "管理情報ファイル 読み込みエラー"},
    {-106, "IDFILE_WRITE", "管理情報ファイル 書き込みエラー"},
    {-107, "DATFILE_OPEN", "データファイルをオープンできません"},
    {-108, "DATFILE_SEEK", "データファイル SEEK エラー"},
    {-109, "DATFILE_READ", "データファイル 読み込みエラー"},
    {-110, "DATFILE_WRITE", "データファイル 書き込みエラー"},
    {-111, "CONV_LBA_OFFS", "LBA,Offs 変換ルーチンのエラー"},
    {-112, "UNKNOWN_TYPE", "知らないディスクタイプ"},
    {-113, "NOT_FOUND", "ファイル/ディレクトリが見つかならない"},
    {-114, "INV_NAME", "不正なファイル/ディレクトリ名"},
    {-115, "DIR_FULL", "ファイル管理領域に空きがない"},
    {-116, "DATFILE_FULL", "データ領域に空きがない"},
    {-117, "EXIST_FILE", "ファイル/ディレクトリが既に存在する"},
    {-118, "PROJECT", "プロジェクトファイルが不正です"},
    {-119, "ERR_ABORT", "中断"},
    {-120, "DATA_ERROR", "データが壊れている"},
    {-121, "FILE_NAME", "ファイル名として使用不可能な文字が含まれている"},
    {-122, "FILE_OPEN", "ファイルをオープンできません"},
    {-123, "FILE_READ", "ファイル読み込みエラー"},
};

TEST(RfsErrorLookup, EveryCodeOfTheTableHasItsNameAndShiftJisText) {
    for (const ErrorCase &c : kErrorTable) {
        SCOPED_TRACE(c.code);
        // The name is "RFS_ERR_" plus the row's name, so -119 yields "RFS_ERR_ERR_ABORT".
        EXPECT_EQ(std::string(RomfsErrorDefine(c.code)), std::string("RFS_ERR_") + c.name);
        EXPECT_EQ(readable(RomfsErrorMessage(c.code)), readable(sjis(c.text)));
    }
}

TEST(RfsErrorLookup, CodesOutsideTheTableAreUnknown) {
    // -200 (memory full) and -1 are results of the library but not table codes.
    for (int code : {-99, -124, -125, -200, -1, 0, 1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(code);
        EXPECT_STREQ(RomfsErrorDefine(code), "???_ERR_???");
        EXPECT_EQ(readable(RomfsErrorMessage(code)), readable(sjis("不明なエラー")));
    }
}

// Every call to RomfsErrorDefine writes one buffer, so comparing pointers checks reuse and the
// later STREQ checks that the last call's text is what the buffer holds.
TEST(RfsErrorLookup, DefineReusesOneBuffer) {
    const char *first = RomfsErrorDefine(-100);
    const char *second = RomfsErrorDefine(-119);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "RFS_ERR_ERR_ABORT");
    // Codes outside the table too: a pointer kept from an earlier call shows
    // what the last call built.
    EXPECT_EQ(RomfsErrorDefine(-99), first);
    EXPECT_STREQ(first, "???_ERR_???");
    EXPECT_EQ(RomfsErrorMessage(-113), RomfsErrorMessage(-113));
}

TEST(RfsVersions, TextsAreExactBytes) {
    EXPECT_EQ(readable(Romfs_Version()), readable(sjis("kdrvrfs.dll Software Version 0.03a (評価版)")));
    EXPECT_STREQ(Romfs_Dll_IF_Version(), "kdrvrfs.dll 0.03");
    const char *copyright = Romfs_Copyright();
    ASSERT_NE(copyright, nullptr);
    EXPECT_GT(std::strlen(copyright), 0u);
    // Two calls give the same pointer, so the text is kept rather than built anew.
    EXPECT_EQ(copyright, Romfs_Copyright());
}

// Stub callbacks with the exact signatures; only their addresses are compared.
int KDRVRFS_CDECL some_message(const char *, const char *, const char *const *, int) { return 0; }
int KDRVRFS_CDECL some_debug(const char *) { return 0; }
void KDRVRFS_CDECL some_begin(const char *) {}
int KDRVRFS_CDECL some_print(const char *) { return 0; }
void KDRVRFS_CDECL some_end() {}

// Each installer returns the function it has just installed, null included; RomfsConsole returns
// its begin function. The last call clears all three console functions so that later tests print
// through none of these stubs.
TEST(RfsSetUp, InstallersReturnWhatTheyInstalled) {
    EXPECT_EQ(Romfs_SetMessageFunc(some_message), some_message);
    EXPECT_EQ(Romfs_SetMessageFunc(nullptr), nullptr);
    EXPECT_EQ(Romfs_SetDPrintfFunc(some_debug), some_debug);
    EXPECT_EQ(Romfs_SetDPrintfFunc(nullptr), nullptr);
    EXPECT_EQ(RomfsConsole(some_begin, some_print, some_end), some_begin);
    EXPECT_EQ(RomfsConsole(nullptr, some_print, nullptr), nullptr);
    RomfsConsole(nullptr, nullptr, nullptr);
}

// Arguments follow struct tm: years since 1900 and months from 0; all other members are zero.
struct tm make_tm(int year, int mon, int mday, int hour, int min, int sec) {
    struct tm t {};
    t.tm_year = year;
    t.tm_mon = mon;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    return t;
}

// Packs fields already in stored form, that is year minus 1996, month from 1 and seconds halved,
// so expected values can be written field by field.
uint32_t fields(uint32_t year, uint32_t mon, uint32_t day, uint32_t hour, uint32_t min, uint32_t half_sec) {
    return year << 25 | mon << 21 | day << 16 | hour << 11 | min << 5 | half_sec;
}

TEST(RfsTimeStamps, PackAndUnpack) {
    // Year 98 packs as (98 + 32) & 127 = 2, month 5 as 6 and 25 seconds as 12 halves; 2<<25 +
    // 6<<21 + 13<<16 + 1<<11 + 14<<5 + 12 = 80546252.
    struct tm t = make_tm(98, 5, 13, 1, 14, 25);
    MfsTime v = rfs_TimeTm2Mfs(&t);
    EXPECT_EQ(v, 80546252u);
    EXPECT_EQ(v, fields(2, 6, 13, 1, 14, 12));
    struct tm *back = rfs_TimeMfs2Tm(v);
    EXPECT_EQ(back->tm_year, 98);
    EXPECT_EQ(back->tm_mon, 5);
    EXPECT_EQ(back->tm_mday, 13);
    EXPECT_EQ(back->tm_hour, 1);
    EXPECT_EQ(back->tm_min, 14);
    // The odd second is lost on packing, so 25 comes back as 24.
    EXPECT_EQ(back->tm_sec, 24);
    // Unpacking 0 overwrites the record that back points to.
    EXPECT_EQ(rfs_TimeMfs2Tm(0), back) << "one record, overwritten by each call";
}

TEST(RfsTimeStamps, YearWrapsModulo128) {
    struct tm t = make_tm(95, 0, 1, 0, 0, 0);  // 1995
    MfsTime v = rfs_TimeTm2Mfs(&t);
    // 95 + 32 = 127, the highest stored year, which unpacks as 127 + 96 = 223, that is 2123.
    EXPECT_EQ(v >> 25, 127u);
    EXPECT_EQ(rfs_TimeMfs2Tm(v)->tm_year, 223);  // 2123
    struct tm last = make_tm(223, 11, 31, 23, 59, 59);  // 2123-12-31 23:59:59
    EXPECT_EQ(rfs_TimeTm2Mfs(&last), fields(127, 12, 31, 23, 59, 29));
    struct tm first = make_tm(96, 0, 1, 0, 0, 0);
    EXPECT_EQ(rfs_TimeTm2Mfs(&first), fields(0, 1, 1, 0, 0, 0));
    // Members outside their ranges are masked, never spill into other fields.
    struct tm wild = make_tm(-2000, 40, 99, 77, 99, 199);
    MfsTime w = rfs_TimeTm2Mfs(&wild);
    EXPECT_EQ(w, fields((-2000 + 32) & 127, 41 & 15, 99 & 31, 77 & 31, 99 & 63, 99 & 31));
}

TEST(RfsTimeStamps, MissingFileGivesZero) {
    EXPECT_EQ(rfs_FileTimeMfs("/nonexistent/kdrvrfs/file"), 0u);
    struct tm *t = rfs_TimeMfs2Tm(0);
    // A stored zero unpacks to month -1 and day 0, a date no real stamp has, so the 0 returned for
    // a missing file stays recognisable.
    EXPECT_EQ(t->tm_year, 96);
    EXPECT_EQ(t->tm_mon, -1);
    EXPECT_EQ(t->tm_mday, 0);
}

// Sets TZ for one test and restores it afterwards.
class ScopedTimeZone {
public:
    // tzset makes later local-time conversions see the new TZ; the destructor restores the old
    // value, or removes TZ if none was set, and calls tzset again.
    explicit ScopedTimeZone(const char *tz) {
        const char *old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    std::string old_;
};

TEST(RfsTimeStamps, FileTimeIsTheModificationTimeInLocalTime) {
    kdrvrfs_test::TempDir dir;
    std::string path = dir.write("f.bin", "data");
    struct utimbuf times {};
    times.actime = 0;
    times.modtime = 946684799;  // 1999-12-31 23:59:59 UTC
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    {
        ScopedTimeZone tz("UTC0");
        // 946684799 seconds fall in 1999 in UTC, so the year packs as (99 + 32) & 127 = 3.
        EXPECT_EQ(rfs_FileTimeMfs(path.c_str()), fields(3, 12, 31, 23, 59, 29));
    }
    {
        ScopedTimeZone tz("JST-9");  // nine hours ahead: 2000-01-01 08:59:59
        // Nine hours ahead the same instant is in 2000: (100 + 32) & 127 = 4, January 1st, 08:59.
        EXPECT_EQ(rfs_FileTimeMfs(path.c_str()), fields(4, 1, 1, 8, 59, 29));
    }
    times.modtime = 2223374400;  // 2040-06-15 12:00:00 UTC, past a 32-bit time_t
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    ScopedTimeZone tz("UTC0");
    // 2040 packs as (140 + 32) & 127 = 44; this needs a host time type wider than 32 bits.
    EXPECT_EQ(rfs_FileTimeMfs(path.c_str()), fields(44, 6, 15, 12, 0, 0));
}

TEST(RfsTimeStamps, NowIsTheCurrentLocalTime) {
    auto pack_now = [] {
        time_t now = time(nullptr);
        struct tm t;
        localtime_r(&now, &t);
        return rfs_TimeTm2Mfs(&t);
    };
    // The library's stamp is taken between two packs of the same clock, so it must equal one of
    // them unless the calls straddle more than one two-second step.
    MfsTime before = pack_now();
    MfsTime v = rfs_TimeMfs();
    MfsTime after = pack_now();
    EXPECT_TRUE(v == before || v == after) << v << " " << before << " " << after;
}

TEST(RfsByteOrder, Getters) {
    const unsigned char b[4] = {0x12, 0x34, 0x56, 0x78};
    struct Case {
        uint32_t (*get)(const void *);
        uint32_t expected;
    } cases[] = {
        {_get_be_08, 0x12}, {_get_be_16, 0x1234}, {_get_be_24, 0x123456}, {_get_be_32, 0x12345678},
        {_get_le_08, 0x12}, {_get_le_16, 0x3412}, {_get_le_24, 0x563412}, {_get_le_32, 0x78563412},
    };
    // The 08 getters read the same single byte in both orders; the others read 2, 3 or 4 bytes
    // from the start.
    for (const Case &c : cases) EXPECT_EQ(c.get(b), c.expected);
    const unsigned char high[4] = {0xFF, 0xFE, 0x80, 0x01};
    EXPECT_EQ(_get_be_32(high), 0xFFFE8001u);
    EXPECT_EQ(_get_le_32(high), 0x0180FEFFu);
}

TEST(RfsByteOrder, SettersWriteOnlyTheirBytes) {
    struct Case {
        void (*set)(void *, uint32_t);
        uint32_t value;
        const char *expected;  // the 5 bytes after writing at offset 0, as hex
    } cases[] = {
        {_set_be_08, 0x12345, "45aaaaaaaa"}, {_set_be_16, 0x12345, "2345aaaaaa"},
        {_set_be_24, 0x12345678, "345678aaaa"}, {_set_be_32, 0x12345678, "12345678aa"},
        {_set_le_08, 0x12345, "45aaaaaaaa"}, {_set_le_16, 0x12345, "4523aaaaaa"},
        {_set_le_24, 0x12345678, "785634aaaa"}, {_set_le_32, 0x12345678, "78563412aa"},
    };
    for (const Case &c : cases) {
        unsigned char buf[5];
        // Prefilling with 0xAA shows any byte a setter writes beyond its width; values wider than
        // the width keep only their low bytes, so 0x12345 stored in one byte is 0x45.
        std::memset(buf, 0xAA, sizeof buf);
        c.set(buf, c.value);
        char hex[11];
        // Each snprintf writes two hex digits and a terminator that the next pass overwrites, so
        // hex ends with ten digits and one zero byte.
        for (int i = 0; i < 5; ++i) std::snprintf(hex + 2 * i, 3, "%02x", buf[i]);
        EXPECT_STREQ(hex, c.expected);
    }
}

}  // namespace
