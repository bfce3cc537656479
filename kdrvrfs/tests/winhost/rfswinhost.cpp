// rfswinhost: a Windows console host for kdrvrfs.dll, as an outside program
// would use it: LoadLibrary, then every function through GetProcAddress under
// its exact export name.
//
//   rfswinhost [--dll PATH] selftest
//       resolves every export, then checks the error lookups, version texts,
//       time stamps, byte-order accessors and calling conventions
//   rfswinhost [--dll PATH] [-v] build PROJECT | update PROJECT SOURCE |
//       updatefs PROJECT DISKPATH | format PROJECT | free PROJECT |
//       chmod PROJECT DISKPATH ANDMASK ORMASK | tree PROJECT
//       runs one project operation; console lines are printed as they come,
//       messages as "MESSAGE <code> <text>" (Shift-JIS bytes), debug lines with
//       -v as "DEBUG <text>", and last "RESULT <code>"
// Exit status: 0 when every check passed or the operation returned 0, else 1.
#include <windows.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kdrvrfs.h"

namespace {

// Every name selftest must find before running any check. The count printed is this array's size,
// and the two decorated names are the stdcall exports whose stack behaviour is tested later.
const char *const kExports[] = {
    "RomfsBuild", "RomfsUpdate", "RomfsUpdateFs", "RomfsDispFree", "_Romfs_Format@4", "_Romfs_Chmod@16",
    "Romfs_MakeRfsDirTree", "Romfs_FreeRfsDirTree", "RomfsConsole", "Romfs_SetMessageFunc",
    "Romfs_SetDPrintfFunc", "RomfsErrorDefine", "RomfsErrorMessage", "Romfs_Version", "Romfs_Dll_IF_Version",
    "Romfs_Copyright", "rfs_init", "rfs_open", "rfs_close", "rfs_readdir", "rfs_search", "rfs_isdir",
    "rfs_isfile", "rfs_make_nametype", "rfs_write", "rfs_mkdir", "rfs_chmod", "rfs_check_use_size",
    "rfs_make_dirtree", "_rfs_make_dirtree", "rfs_free_dirtree", "rfs_TimeMfs", "rfs_FileTimeMfs",
    "rfs_TimeMfs2Tm", "rfs_TimeTm2Mfs", "_get_be_08", "_get_be_16", "_get_be_24", "_get_be_32", "_get_le_08",
    "_get_le_16", "_get_le_24", "_get_le_32", "_set_be_08", "_set_be_16", "_set_be_24", "_set_be_32",
    "_set_le_08", "_set_le_16", "_set_le_24", "_set_le_32",
};

// Set by main before selftest or run_operation, and used by every lookup.
HMODULE g_dll;
// Raised by check and reported at the end of selftest; any failure makes selftest return 1.
int g_checks;
int g_failures;

// Returns null and reports on stderr when the name is missing. EXPORT casts that null through
// unchanged.
FARPROC resolve(const char *name) {
    FARPROC p = GetProcAddress(g_dll, name);
    if (!p) std::fprintf(stderr, "export %s not found\n", name);
    return p;
}

// The export under `name`, typed like the declaration `decl` in kdrvrfs.h
// (which carries its calling convention).
#define EXPORT(decl, name) reinterpret_cast<decltype(&decl)>(reinterpret_cast<void *>(resolve(name)))

// Counts every check but prints only the failures.
void check(bool ok, const char *what) {
    ++g_checks;
    if (!ok) {
        ++g_failures;
        std::printf("FAIL: %s\n", what);
    }
}

// Two hex digits and a space per byte; buf holds those three characters and the terminator.
std::string hex(const std::string &s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        out += buf;
    }
    return out;
}

// A null result fails without comparison. On failure both texts are shown in hex, since Shift-JIS
// bytes do not print readably.
void check_text(const char *got, const std::string &want, const char *what) {
    bool ok = got && want == got;
    check(ok, what);
    if (!ok) std::printf("  got  %s\n  want %s\n", got ? hex(got).c_str() : "(null)", hex(want).c_str());
}

// Code page 932 bytes of a UTF-8 text, converted by Windows itself.
std::string cp932(const char *utf8) {
    // Converts UTF-8 to UTF-16 and then to code page 932, sizing each step with a null buffer
    // first. The -1 length makes both counts include the terminator, which the resize drops. If
    // decoding fails, wn is 0 and the vector still gets one element.
    int wn = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    std::vector<wchar_t> w(wn > 0 ? wn : 1);
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, w.data(), wn);
    int n = WideCharToMultiByte(932, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(932, 0, w.data(), -1, s.data(), n, nullptr, nullptr);
    s.resize(std::strlen(s.c_str()));
    return s;
}

#if defined(__i386__)
// Calls fn with n 32-bit arguments and tells how many bytes of them were still
// on the stack when it returned: 0 when the callee popped them (stdcall), 4n
// when it left them to the caller (cdecl).
unsigned stack_left(void *fn, const uint32_t *args, unsigned n, uint32_t *result) {
    uint32_t res;
    unsigned left = n;
    // esi keeps the stack pointer from before the pushes. The arguments are pushed from args[n-1]
    // down to args[0], so args[0] ends on top. After the call, esi minus esp is the number of
    // bytes the callee left behind, and esp is restored to esi either way. A cdecl function with 2
    // arguments leaves 8.
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%%edi,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *%%ebx\n\t"
        "movl %%esi, %%ecx\n\t"
        "subl %%esp, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(res), "+c"(left)
        : "b"(fn), "D"(args)
        : "esi", "edx", "memory", "cc");
    *result = res;
    // Now a byte count rather than the argument count it started as.
    return left;
}
#endif

// Bit fields: 7 bits of year, then 4 of month, 5 of day, 5 of hour, 6 of minute and 5 of seconds
// halved. The year field is tm_year + 32 modulo 128, so tm_year 98 gives 2. For tm_year 98, tm_mon
// 5, day 13, 01:14:25 the value is 67108864 + 12582912 + 851968 + 2048 + 448 + 12 = 80546252.
uint32_t pack(const struct tm &t) {
    return static_cast<uint32_t>((t.tm_year + 32) & 127) << 25 | static_cast<uint32_t>((t.tm_mon + 1) & 15) << 21 |
           static_cast<uint32_t>(t.tm_mday & 31) << 16 | static_cast<uint32_t>(t.tm_hour & 31) << 11 |
           static_cast<uint32_t>(t.tm_min & 63) << 5 | static_cast<uint32_t>((t.tm_sec / 2) & 31);
}

// Sets the modification time of a file, in seconds since 1970 (UTC), through
// Windows itself rather than the run-time library.
bool set_modification_time(const char *path, long long t) {
    // Opened with write-attribute access only; only the last-write time is changed below.
    HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Adds the seconds from 1601 to 1970 and scales to 100 ns ticks, which are split into the
    // FILETIME's low and high 32 bits.
    ULONGLONG ticks = static_cast<ULONGLONG>(t + 11644473600LL) * 10000000ULL;  // 100 ns since 1601
    FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    BOOL ok = SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    return ok != 0;
}

// rfs_FileTimeMfs of a file modified after January 2038, which a 32-bit time_t
// cannot hold. Skipped when the file system does not keep such a time.
void check_time_after_2038(MfsTime(KDRVRFS_CDECL *file_time)(const char *)) {
    const long long when = 2223374400LL;  // 2040-06-15 12:00:00 UTC
    char dir[MAX_PATH], path[MAX_PATH];
    // Unique number 0 makes GetTempFileNameA create the empty file, which DeleteFileA removes on
    // every later path.
    if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "rfs", 0, path)) {
        check(false, "temporary file for the 2040 time stamp");
        return;
    }
    struct _stat64 st;
    // If the file system rounds or refuses the time, the _stat64 mismatch turns the check into a
    // skip, not a failure.
    if (!set_modification_time(path, when) || _stat64(path, &st) != 0 || st.st_mtime != when) {
        std::printf("time past 2038 not checked: the file system did not keep it\n");
    } else {
        __time64_t t = when;
        struct tm *local = _localtime64(&t);
        uint32_t v = file_time(path);
        // Besides matching pack of the 64-bit local time, the year field must be 44 and the month
        // field 6, which checks the result independently of pack.
        check(local && v == pack(*local) && v >> 25 == 2040 - 1996 && (v >> 21 & 15) == 6,
              "rfs_FileTimeMfs of a file modified in 2040");
    }
    DeleteFileA(path);
}

int selftest() {
    // Plain GetProcAddress is used here so a missing export ends the self-test before any EXPORT
    // call gets a null pointer.
    int missing = 0;
    for (const char *name : kExports)
        if (!GetProcAddress(g_dll, name)) {
            std::printf("FAIL: export %s not found\n", name);
            ++missing;
        }
    std::printf("%d of %d exports resolved\n", int(sizeof kExports / sizeof kExports[0]) - missing,
                int(sizeof kExports / sizeof kExports[0]));
    if (missing) return 1;

    // Error lookups.
    struct {
        int code;
        const char *name;
        const char *text;
    } errors[] = {
        {-100, "RFS_ERR_NULL_TYPEINFO", "rfs->typeinfo が未初期化"},
        {-101, "RFS_ERR_NULL_DIRNAME", "rfs->dirname が未初期化"},
        {-102, "RFS_ERR_NULL_DATLIST", "rfs->datlist が未初期化"},
        {-103, "RFS_ERR_IDFILE_OPEN", "管理情報ファイルをオープンできません"},
        {-104, "RFS_ERR_IDFILE_SEEK", "管理情報ファイル SEEK エラー"},
        {-105, "RFS_ERR_IDFILE_READ", "管理情報ファイル 読み込みエラー"},
        {-106, "RFS_ERR_IDFILE_WRITE", "管理情報ファイル 書き込みエラー"},
        {-107, "RFS_ERR_DATFILE_OPEN", "データファイルをオープンできません"},
        {-108, "RFS_ERR_DATFILE_SEEK", "データファイル SEEK エラー"},
        {-109, "RFS_ERR_DATFILE_READ", "データファイル 読み込みエラー"},
        {-110, "RFS_ERR_DATFILE_WRITE", "データファイル 書き込みエラー"},
        {-111, "RFS_ERR_CONV_LBA_OFFS", "LBA,Offs 変換ルーチンのエラー"},
        {-112, "RFS_ERR_UNKNOWN_TYPE", "知らないディスクタイプ"},
        {-113, "RFS_ERR_NOT_FOUND", "ファイル/ディレクトリが見つかならない"},
        {-114, "RFS_ERR_INV_NAME", "不正なファイル/ディレクトリ名"},
        {-115, "RFS_ERR_DIR_FULL", "ファイル管理領域に空きがない"},
        {-116, "RFS_ERR_DATFILE_FULL", "データ領域に空きがない"},
        {-117, "RFS_ERR_EXIST_FILE", "ファイル/ディレクトリが既に存在する"},
        {-118, "RFS_ERR_PROJECT", "プロジェクトファイルが不正です"},
        {-119, "RFS_ERR_ERR_ABORT", "中断"},
        {-120, "RFS_ERR_DATA_ERROR", "データが壊れている"},
        {-121, "RFS_ERR_FILE_NAME", "ファイル名として使用不可能な文字が含まれている"},
        {-122, "RFS_ERR_FILE_OPEN", "ファイルをオープンできません"},
        {-123, "RFS_ERR_FILE_READ", "ファイル読み込みエラー"},
    };
    auto define = EXPORT(RomfsErrorDefine, "RomfsErrorDefine");
    auto message = EXPORT(RomfsErrorMessage, "RomfsErrorMessage");
    char what[128];
    // Each code from -100 to -123 must give its symbolic name and its message as code page 932
    // bytes.
    for (const auto &e : errors) {
        std::snprintf(what, sizeof what, "RomfsErrorDefine(%d)", e.code);
        check_text(define(e.code), e.name, what);
        std::snprintf(what, sizeof what, "RomfsErrorMessage(%d)", e.code);
        check_text(message(e.code), cp932(e.text), what);
    }
    // Codes just outside the table at both ends, far outside it, and -1 and 0 must all get the
    // fallback texts.
    for (int code : {-99, -124, -200, -1, 0}) {
        std::snprintf(what, sizeof what, "RomfsErrorDefine(%d) outside the table", code);
        check_text(define(code), "???_ERR_???", what);
        std::snprintf(what, sizeof what, "RomfsErrorMessage(%d) outside the table", code);
        check_text(message(code), cp932("不明なエラー"), what);
    }

    // Versions.
    check_text(EXPORT(Romfs_Version, "Romfs_Version")(), cp932("kdrvrfs.dll Software Version 0.03a (評価版)"),
               "Romfs_Version");
    // The interface version is plain ASCII and is compared without conversion.
    check_text(EXPORT(Romfs_Dll_IF_Version, "Romfs_Dll_IF_Version")(), "kdrvrfs.dll 0.03", "Romfs_Dll_IF_Version");
    const char *copyright = EXPORT(Romfs_Copyright, "Romfs_Copyright")();
    check(copyright && *copyright, "Romfs_Copyright is a text");

    // Set-up functions return what they installed.
    auto set_message = EXPORT(Romfs_SetMessageFunc, "Romfs_SetMessageFunc");
    RomfsMessageFunc some_message = [](const char *, const char *, const char *const *, int) { return 0; };
    // Installing returns the installed function. The final null also leaves no message callback
    // for later calls.
    check(set_message(some_message) == some_message && set_message(nullptr) == nullptr, "Romfs_SetMessageFunc");
    RomfsConsoleBegin some_begin = [](const char *) {};
    check(EXPORT(RomfsConsole, "RomfsConsole")(some_begin, nullptr, nullptr) == some_begin, "RomfsConsole");
    // Removes the begin callback again so nothing stays installed.
    EXPORT(RomfsConsole, "RomfsConsole")(nullptr, nullptr, nullptr);

    // Time stamps.
    auto tm2mfs = EXPORT(rfs_TimeTm2Mfs, "rfs_TimeTm2Mfs");
    auto mfs2tm = EXPORT(rfs_TimeMfs2Tm, "rfs_TimeMfs2Tm");
    struct tm t {};
    t.tm_year = 98, t.tm_mon = 5, t.tm_mday = 13, t.tm_hour = 1, t.tm_min = 14, t.tm_sec = 25;
    // Matches pack's worked value for the same time.
    check(tm2mfs(&t) == 80546252u, "rfs_TimeTm2Mfs(1998-06-13 01:14:25)");
    struct tm *back = mfs2tm(80546252u);
    // Seconds come back as 24 because the stamp keeps 25 / 2 = 12.
    check(back && back->tm_year == 98 && back->tm_mon == 5 && back->tm_mday == 13 && back->tm_hour == 1 &&
              back->tm_min == 14 && back->tm_sec == 24,
          "rfs_TimeMfs2Tm(80546252)");
    t.tm_year = 95;
    // tm_year 95 plus 32 is 127, which fills the 7-bit field and reads back as tm_year 223.
    check(tm2mfs(&t) >> 25 == 127 && mfs2tm(tm2mfs(&t))->tm_year == 223, "1995 packs as 2123");
    auto file_time = EXPORT(rfs_FileTimeMfs, "rfs_FileTimeMfs");
    check(file_time("Z:\\nonexistent\\kdrvrfs\\none.bin") == 0, "rfs_FileTimeMfs of a missing file");
    back = mfs2tm(0);
    // A zero stamp decodes without normalisation: year field 0 gives tm_year 96, month field 0
    // gives tm_mon -1, and day 0 stays 0.
    check(back->tm_year == 96 && back->tm_mon == -1 && back->tm_mday == 0, "rfs_TimeMfs2Tm(0)");
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    struct _stat st;
    // This program's own file serves as a file whose modification time _stat can report.
    if (_stat(self, &st) == 0) {
        time_t mtime = st.st_mtime;
        struct tm *local = localtime(&mtime);
        check(local && file_time(self) == pack(*local), "rfs_FileTimeMfs of this program");
    } else {
        check(false, "_stat of this program");
    }
    check_time_after_2038(file_time);
    auto now = [] {
        time_t n = time(nullptr);
        return pack(*localtime(&n));
    };
    // Sampling before and after the call lets the check pass when the 2-second field changes in
    // between.
    uint32_t before = now();
    uint32_t v = EXPORT(rfs_TimeMfs, "rfs_TimeMfs")();
    uint32_t after = now();
    check(v == before || v == after, "rfs_TimeMfs is the local time now");

    // Byte order.
    const unsigned char b[4] = {0x12, 0x34, 0x56, 0x78};
    check(EXPORT(_get_be_08, "_get_be_08")(b) == 0x12, "_get_be_08");
    check(EXPORT(_get_be_16, "_get_be_16")(b) == 0x1234, "_get_be_16");
    check(EXPORT(_get_be_24, "_get_be_24")(b) == 0x123456, "_get_be_24");
    check(EXPORT(_get_be_32, "_get_be_32")(b) == 0x12345678, "_get_be_32");
    check(EXPORT(_get_le_08, "_get_le_08")(b) == 0x12, "_get_le_08");
    check(EXPORT(_get_le_16, "_get_le_16")(b) == 0x3412, "_get_le_16");
    check(EXPORT(_get_le_24, "_get_le_24")(b) == 0x563412, "_get_le_24");
    check(EXPORT(_get_le_32, "_get_le_32")(b) == 0x78563412, "_get_le_32");
    struct {
        const char *name;
        void(KDRVRFS_CDECL *set)(void *, uint32_t);
        uint32_t value;
        unsigned char want[5];
    } setters[] = {
        {"_set_be_08", EXPORT(_set_be_08, "_set_be_08"), 0x12345, {0x45, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"_set_be_16", EXPORT(_set_be_16, "_set_be_16"), 0x12345, {0x23, 0x45, 0xAA, 0xAA, 0xAA}},
        {"_set_be_24", EXPORT(_set_be_24, "_set_be_24"), 0x12345678, {0x34, 0x56, 0x78, 0xAA, 0xAA}},
        {"_set_be_32", EXPORT(_set_be_32, "_set_be_32"), 0x12345678, {0x12, 0x34, 0x56, 0x78, 0xAA}},
        {"_set_le_08", EXPORT(_set_le_08, "_set_le_08"), 0x12345, {0x45, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"_set_le_16", EXPORT(_set_le_16, "_set_le_16"), 0x12345, {0x45, 0x23, 0xAA, 0xAA, 0xAA}},
        {"_set_le_24", EXPORT(_set_le_24, "_set_le_24"), 0x12345678, {0x78, 0x56, 0x34, 0xAA, 0xAA}},
        {"_set_le_32", EXPORT(_set_le_32, "_set_le_32"), 0x12345678, {0x78, 0x56, 0x34, 0x12, 0xAA}},
    };
    for (const auto &s : setters) {
        unsigned char buf[5];
        // Prefilled with 0xAA, so bytes past the written width must come back unchanged. Values
        // wider than the width, such as 0x12345 for 8 or 16 bits, must keep only their low bytes.
        std::memset(buf, 0xAA, sizeof buf);
        s.set(buf, s.value);
        check(std::memcmp(buf, s.want, sizeof buf) == 0, s.name);
    }

#if defined(__i386__)
    // Calling conventions, seen from the stack: the two stdcall exports pop
    // their arguments, the cdecl ones leave them to the caller. The project
    // path does not exist, so the calls change nothing.
    const char *missing_project = "Z:\\nonexistent\\kdrvrfs\\none.prj";
    uint32_t result;
    // A pointer fits a 32-bit argument only in this 32-bit build.
    uint32_t format_args[] = {uint32_t(reinterpret_cast<uintptr_t>(missing_project))};
    check(stack_left(reinterpret_cast<void *>(resolve("_Romfs_Format@4")), format_args, 1, &result) == 0,
          "_Romfs_Format@4 pops its 4 bytes of arguments");
    check(result != 0, "_Romfs_Format@4 fails on a missing project");
    uint32_t chmod_args[] = {uint32_t(reinterpret_cast<uintptr_t>(missing_project)),
                             uint32_t(reinterpret_cast<uintptr_t>("/a.bin")), 0xFFFF, 0x1000};
    check(stack_left(reinterpret_cast<void *>(resolve("_Romfs_Chmod@16")), chmod_args, 4, &result) == 0,
          "_Romfs_Chmod@16 pops its 16 bytes of arguments");
    check(result != 0, "_Romfs_Chmod@16 fails on a missing project");
    uint32_t define_args[] = {uint32_t(-119)};
    // One cdecl argument leaves 4 bytes, and eax holds the pointer to the name.
    check(stack_left(reinterpret_cast<void *>(resolve("RomfsErrorDefine")), define_args, 1, &result) == 4,
          "RomfsErrorDefine leaves its arguments (cdecl)");
    check(std::strcmp(reinterpret_cast<const char *>(uintptr_t(result)), "RFS_ERR_ERR_ABORT") == 0,
          "RomfsErrorDefine through the stack call");
    unsigned char target[2] = {0, 0};
    uint32_t set_args[] = {uint32_t(reinterpret_cast<uintptr_t>(target)), 0xBEEF};
    // 0xBEEF written big-endian puts 0xBE first. Two arguments left by the callee give 8 bytes.
    check(stack_left(reinterpret_cast<void *>(resolve("_set_be_16")), set_args, 2, &result) == 8 &&
              target[0] == 0xBE && target[1] == 0xEF,
          "_set_be_16 leaves its arguments (cdecl)");

#else
    // The 64-bit build (for machines that cannot run 32-bit programs) has one
    // calling convention; it exports the same names.
    std::printf("64-bit build: calling conventions not checked\n");
#endif

    std::printf("selftest: %d checks, %d failed\n", g_checks, g_failures);
    return g_failures == 0 ? 0 : 1;
}

// ---- Project operations ------------------------------------------------------

bool g_verbose;

// Prints the raw bytes and adds a newline only when the text lacks one; an empty text also gets
// one. Output is flushed at once.
int KDRVRFS_CDECL on_message(const char *kind, const char *text, const char *const *, int code) {
    std::printf("MESSAGE %d %s %s", code, kind, text);
    if (!*text || text[std::strlen(text) - 1] != '\n') std::printf("\n");
    std::fflush(stdout);
    return 0;
}

int KDRVRFS_CDECL on_debug(const char *text) {
    // Lines are printed unchanged, without an added newline, and only with -v.
    if (g_verbose) std::printf("DEBUG %s", text);
    return 0;
}

void KDRVRFS_CDECL on_begin(const char *title) { std::printf("BEGIN %s\n", title); }

int KDRVRFS_CDECL on_print(const char *text) {
    std::fputs(text, stdout);
    return 0;
}

void KDRVRFS_CDECL on_end() { std::printf("END\n"); }

// Walks siblings in a loop and children by recursion, indenting two spaces per depth level.
void print_tree(const RfsDirTree *node, int depth) {
    for (; node; node = node->sibling) {
        std::printf("%*s%d %s\n", depth * 2, "", int(node->dirid), node->name);
        print_tree(node->child, depth + 1);
    }
}

int run_operation(const std::vector<std::string> &a) {
    // Installed before the operation so its console lines, messages and debug lines reach stdout.
    EXPORT(Romfs_SetDPrintfFunc, "Romfs_SetDPrintfFunc")(on_debug);
    EXPORT(RomfsConsole, "RomfsConsole")(on_begin, on_print, on_end);
    EXPORT(Romfs_SetMessageFunc, "Romfs_SetMessageFunc")(on_message);
    const std::string &op = a[0];
    // a includes the operation name, so build with one project path needs size 2. On a mismatch it
    // reports, and the chain falls through to the final branch, which returns 2.
    auto argc_is = [&](std::size_t n) {
        if (a.size() == n) return true;
        std::fprintf(stderr, "rfswinhost: %s takes %u arguments\n", op.c_str(), unsigned(n - 1));
        return false;
    };
    int rc;
    if (op == "build" && argc_is(2)) {
        rc = EXPORT(RomfsBuild, "RomfsBuild")(a[1].c_str(), on_message);
    } else if (op == "update" && argc_is(3)) {
        rc = EXPORT(RomfsUpdate, "RomfsUpdate")(a[1].c_str(), a[2].c_str(), on_message);
    } else if (op == "updatefs" && argc_is(3)) {
        rc = EXPORT(RomfsUpdateFs, "RomfsUpdateFs")(a[1].c_str(), a[2].c_str(), on_message);
    } else if (op == "format" && argc_is(2)) {
        rc = EXPORT(Romfs_Format, "_Romfs_Format@4")(a[1].c_str());
    } else if (op == "free" && argc_is(2)) {
        rc = EXPORT(RomfsDispFree, "RomfsDispFree")(a[1].c_str(), on_message);
    } else if (op == "chmod" && argc_is(5)) {
        // strtoul with base 0 reads "0x" as hex, a leading 0 as octal and anything else as
        // decimal; text that is not a number gives 0.
        rc = EXPORT(Romfs_Chmod, "_Romfs_Chmod@16")(a[1].c_str(), a[2].c_str(),
                                                    unsigned(std::strtoul(a[3].c_str(), nullptr, 0)),
                                                    unsigned(std::strtoul(a[4].c_str(), nullptr, 0)));
    } else if (op == "tree" && argc_is(2)) {
        RfsDirTree *root = nullptr;
        rc = EXPORT(Romfs_MakeRfsDirTree, "Romfs_MakeRfsDirTree")(a[1].c_str(), on_message, &root);
        // The tree is printed only on success, but freed whenever one was returned.
        if (rc == 0) print_tree(root, 0);
        if (root) EXPORT(Romfs_FreeRfsDirTree, "Romfs_FreeRfsDirTree")(on_message, root);
    } else {
        std::fprintf(stderr, "rfswinhost: unknown operation or wrong arguments: %s\n", op.c_str());
        return 2;
    }
    // The RESULT line comes last; any nonzero code gives exit status 1.
    std::printf("RESULT %d\n", rc);
    return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    std::string dll = "kdrvrfs.dll";
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        // --dll takes the next argument, and a trailing --dll is kept as an ordinary argument.
        // Options may appear anywhere among the others.
        if (s == "--dll" && i + 1 < argc) {
            dll = argv[++i];
        } else if (s == "-v") {
            g_verbose = true;
        } else {
            args.push_back(s);
        }
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: rfswinhost [--dll PATH] [-v] selftest | OPERATION ARGS...\n");
        return 2;
    }
    g_dll = LoadLibraryA(dll.c_str());
    if (!g_dll) {
        std::fprintf(stderr, "rfswinhost: cannot load %s (error %lu)\n", dll.c_str(), GetLastError());
        return 1;
    }
    // The first non-option argument selects the self-test or the operation.
    int rc = args[0] == "selftest" ? selftest() : run_operation(args);
    // Output is flushed before the library is unloaded.
    std::fflush(stdout);
    FreeLibrary(g_dll);
    return rc;
}
