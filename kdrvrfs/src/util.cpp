// Small helpers: allocation that reports exhaustion, ASCII case folding, numbers.
#include "internal.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Exactly n bytes are copied, so s needs no terminator within them. Allocation failure throws
// std::bad_alloc rather than returning null, which is why parse_file_line frees a half-filled item
// in its catch block.
char *rfs_strndup(const char *s, std::size_t n) {
    char *p = static_cast<char *>(std::malloc(n + 1));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, s, n);
    p[n] = '\0';
    return p;
}

char *rfs_strdup(const char *s) { return rfs_strndup(s, std::strlen(s)); }

// The block is zero-filled, so a new DatFile or FileItem starts with a null next pointer and can
// be linked at a list tail at once.
void *rfs_calloc(std::size_t size) {
    void *p = std::calloc(1, size);
    if (!p) throw std::bad_alloc();
    return p;
}

// Both strings must end at the same place: "File" matches "file" but not "Files".
bool ascii_ieq(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (ascii_lower(*a) != ascii_lower(*b)) return false;
    return *a == *b;
}

// Only the start of s is compared; an empty prefix matches any string, and a shorter s never
// matches.
bool ascii_iprefix(const char *s, const char *prefix) {
    for (; *prefix; ++s, ++prefix)
        if (*s == '\0' || ascii_lower(*s) != ascii_lower(*prefix)) return false;
    return true;
}

// Reads optional space, one sign and decimal digits, stopping at the first other character: "12ab"
// gives 12 and "" gives 0. The running value is held at INT_MAX + 1 so that "-2147483648" gives
// INT_MIN, while any larger magnitude saturates to INT_MAX or INT_MIN.
int rfs_number(const char *text) {
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

// A string of n or more bytes fills the field with no terminator, which is why readers print such
// fields with a width such as "%.20s".
void rfs_pad_copy(unsigned char *field, std::size_t n, const char *s) {
    std::size_t len = std::strlen(s);
    if (len > n) len = n;
    std::memset(field, 0, n);
    std::memcpy(field, s, len);
}

namespace {
#if defined(_WIN32)
using StatBuf = struct _stat64;
int stat_path(const char *path, StatBuf *st) { return _stat64(path, st); }
int stat_file(std::FILE *fp, StatBuf *st) { return _fstat64(_fileno(fp), st); }
bool is_regular(const StatBuf &st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
#else
using StatBuf = struct stat;
int stat_path(const char *path, StatBuf *st) { return stat(path, st); }
int stat_file(std::FILE *fp, StatBuf *st) { return fstat(fileno(fp), st); }
bool is_regular(const StatBuf &st) { return S_ISREG(st.st_mode); }
#endif
// Always true, so the results of host_stat and host_fstat depend only on the stat call itself.
bool fill(const StatBuf &st, HostFile *out) {
    *out = HostFile{static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtime), is_regular(st)};
    return true;
}
}  // namespace

bool host_stat(const char *path, HostFile *out) {
    StatBuf st;
    return stat_path(path, &st) == 0 && fill(st, out);
}

bool host_fstat(std::FILE *fp, HostFile *out) {
    StatBuf st;
    return stat_file(fp, &st) == 0 && fill(st, out);
}
