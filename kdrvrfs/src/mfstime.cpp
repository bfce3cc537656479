// Packed time stamps (MfsTime): year-1996 in bits 31-25, month 24-21, day 20-16,
// hour 15-11, minute 10-5, second/2 4-0, all in local time.
#include "internal.h"

#include <ctime>

namespace {

struct tm g_unpacked;  // returned by rfs_TimeMfs2Tm, overwritten by each call

// Seconds since 1970 as the host keeps them, and their broken-down local time.
// On Windows the 64-bit functions of the run-time library: its plain ones are
// 32-bit in a 32-bit program and end in January 2038, long before the last
// year an MfsTime holds (2123).
#if defined(_WIN32)
using HostTime = __time64_t;

HostTime host_now() { return _time64(nullptr); }

bool local_time(HostTime t, struct tm *out) {
    struct tm *p = _localtime64(&t);
    if (!p) return false;
    *out = *p;
    return true;
}

#else
using HostTime = time_t;

HostTime host_now() { return time(nullptr); }

bool local_time(HostTime t, struct tm *out) { return localtime_r(&t, out) != nullptr; }

#endif

}  // namespace

extern "C" {

MfsTime KDRVRFS_CDECL rfs_TimeTm2Mfs(const struct tm *t) {
    // Unsigned arithmetic: the year wraps modulo 128 (1995 packs as 127), and
    // out-of-range members are masked rather than overflowing.
    uint32_t year = (static_cast<uint32_t>(t->tm_year) + 32u) & 0x7Fu;
    uint32_t month = (static_cast<uint32_t>(t->tm_mon) + 1u) & 0xFu;
    uint32_t day = static_cast<uint32_t>(t->tm_mday) & 0x1Fu;
    uint32_t hour = static_cast<uint32_t>(t->tm_hour) & 0x1Fu;
    uint32_t minute = static_cast<uint32_t>(t->tm_min) & 0x3Fu;
    uint32_t half_sec = static_cast<uint32_t>(t->tm_sec / 2) & 0x1Fu;
    return year << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | half_sec;
}

struct tm *KDRVRFS_CDECL rfs_TimeMfs2Tm(MfsTime v) {
    g_unpacked.tm_year = static_cast<int>(v >> 25) + 96;
    g_unpacked.tm_mon = static_cast<int>((v >> 21) & 0xF) - 1;
    g_unpacked.tm_mday = static_cast<int>((v >> 16) & 0x1F);
    g_unpacked.tm_hour = static_cast<int>((v >> 11) & 0x1F);
    g_unpacked.tm_min = static_cast<int>((v >> 5) & 0x3F);
    g_unpacked.tm_sec = static_cast<int>(v & 0x1F) * 2;
    return &g_unpacked;
}

MfsTime KDRVRFS_CDECL rfs_TimeMfs(void) {
    struct tm t {};
    if (!local_time(host_now(), &t)) return 0;
    return rfs_TimeTm2Mfs(&t);
}

MfsTime KDRVRFS_CDECL rfs_FileTimeMfs(const char *path) {
    HostFile f;
    struct tm t {};
    if (!path || !host_stat(path, &f) || !local_time(static_cast<HostTime>(f.mtime), &t)) return 0;
    return rfs_TimeTm2Mfs(&t);
}

}  // extern "C"
