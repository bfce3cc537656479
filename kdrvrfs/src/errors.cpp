// Error codes -100 to -123: symbolic names and Shift-JIS texts, and the version texts.
#include "internal.h"

#include <cstdio>

namespace {

// One code's symbolic name, without the RFS_ERR_ prefix, and its message text.
struct ErrorRow {
    const char *name;
    const char *text;
};

// Row i describes code -100 - i. The last two rows are never looked up: the
// lookups accept -123 to -100 only, and -200 (memory full) is not in the range.
const ErrorRow kErrors[] = {
    {"NULL_TYPEINFO", RFS_T_E_NULL_TYPEINFO},
    {"NULL_DIRNAME", RFS_T_E_NULL_DIRNAME},
    {"NULL_DATLIST", RFS_T_E_NULL_DATLIST},
    {"IDFILE_OPEN", RFS_T_E_IDFILE_OPEN},
    {"IDFILE_SEEK", RFS_T_E_IDFILE_SEEK},
    {"IDFILE_READ", RFS_T_E_IDFILE_READ},
    {"IDFILE_WRITE", RFS_T_E_IDFILE_WRITE},
    {"DATFILE_OPEN", RFS_T_E_DATFILE_OPEN},
    {"DATFILE_SEEK", RFS_T_E_DATFILE_SEEK},
    {"DATFILE_READ", RFS_T_E_DATFILE_READ},
    {"DATFILE_WRITE", RFS_T_E_DATFILE_WRITE},
    {"CONV_LBA_OFFS", RFS_T_E_CONV_LBA_OFFS},
    {"UNKNOWN_TYPE", RFS_T_E_UNKNOWN_TYPE},
    {"NOT_FOUND", RFS_T_E_NOT_FOUND},
    {"INV_NAME", RFS_T_E_INV_NAME},
    {"DIR_FULL", RFS_T_E_DIR_FULL},
    {"DATFILE_FULL", RFS_T_E_DATFILE_FULL},
    {"EXIST_FILE", RFS_T_E_EXIST_FILE},
    {"PROJECT", RFS_T_E_PROJECT},
    {"ERR_ABORT", RFS_T_E_ERR_ABORT},
    {"DATA_ERROR", RFS_T_E_DATA_ERROR},
    {"FILE_NAME", RFS_T_E_FILE_NAME},
    {"FILE_OPEN", RFS_T_E_FILE_OPEN},
    {"FILE_READ", RFS_T_E_FILE_READ},
    {"MEMORY_FULL", RFS_T_E_MEMORY_FULL},
    {"RFS_INIT", RFS_T_E_RFS_INIT},
};

// Rows 0 to 23 are all that find_row can reach, since kFirstCode - kLastCode is 23.
static_assert(sizeof kErrors / sizeof kErrors[0] == 26, "24 codes and two unused rows");

constexpr int kFirstCode = -100;
constexpr int kLastCode = -123;

// Maps -100 to row 0 and -123 to row 23, so -113 gives row 13, NOT_FOUND. A code above -100 or
// below -123 gives null.
const ErrorRow *find_row(int code) {
    if (code > kFirstCode || code < kLastCode) return nullptr;
    return &kErrors[kFirstCode - code];
}

// Shared by every call, so each call of RomfsErrorDefine overwrites the text that the previous
// call returned.
char g_define_buf[64];

}  // namespace

extern "C" {

const char *KDRVRFS_CDECL RomfsErrorDefine(int code) {
    const ErrorRow *row = find_row(code);
    if (!row)
        std::snprintf(g_define_buf, sizeof g_define_buf, "???_ERR_???");
    else
        std::snprintf(g_define_buf, sizeof g_define_buf, "RFS_ERR_%s", row->name ? row->name : "?");
    return g_define_buf;
}

// A code outside the range, or a row without text, gets the unknown-error text instead of null.
const char *KDRVRFS_CDECL RomfsErrorMessage(int code) {
    const ErrorRow *row = find_row(code);
    if (!row || !row->text) return RFS_T_E_UNKNOWN;
    return row->text;
}

const char *KDRVRFS_CDECL Romfs_Version(void) { return RFS_T_VERSION; }

const char *KDRVRFS_CDECL Romfs_Dll_IF_Version(void) { return "kdrvrfs.dll 0.03"; }

const char *KDRVRFS_CDECL Romfs_Copyright(void) {
    return "kdrvrfs.dll ROM file system library, Copyright (C) the kdrvrfs authors";
}

}  // extern "C"
