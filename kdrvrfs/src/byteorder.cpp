// Byte-order accessors: read or write 1 to 4 bytes as an unsigned number,
// most significant byte first (be) or least significant byte first (le).
#include "internal.h"

namespace {

// Folds the bytes from the lowest address up, so earlier bytes end up higher: bytes 12 34 with n 2
// give 0x1234. Only n from 1 to 4 fits in the uint32_t result.
uint32_t get_be(const void *p, int n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[i];
    return v;
}

// Folds the bytes from the highest address down, so bytes 12 34 with n 2 give 0x3412.
uint32_t get_le(const void *p, int n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[i];
    return v;
}

// Fills the bytes from the last one back while shifting v right by 8 each step, so bits above the
// lowest n bytes of v are dropped.
void set_be(void *p, uint32_t v, int n) {
    unsigned char *b = static_cast<unsigned char *>(p);
    for (int i = n - 1; i >= 0; --i, v >>= 8) b[i] = static_cast<unsigned char>(v);
}

void set_le(void *p, uint32_t v, int n) {
    unsigned char *b = static_cast<unsigned char *>(p);
    for (int i = 0; i < n; ++i, v >>= 8) b[i] = static_cast<unsigned char>(v);
}

}  // namespace

// Expands to four C-linkage functions per width, with bits pasted into each name: _get_be_16 reads
// 2 bytes.
#define RFS_BYTE_ORDER(bits, n)                                                          \
    uint32_t KDRVRFS_CDECL _get_be_##bits(const void *p) { return get_be(p, n); }        \
    uint32_t KDRVRFS_CDECL _get_le_##bits(const void *p) { return get_le(p, n); }        \
    void KDRVRFS_CDECL _set_be_##bits(void *p, uint32_t v) { set_be(p, v, n); }          \
    void KDRVRFS_CDECL _set_le_##bits(void *p, uint32_t v) { set_le(p, v, n); }

extern "C" {
RFS_BYTE_ORDER(08, 1)
RFS_BYTE_ORDER(16, 2)
RFS_BYTE_ORDER(24, 3)
RFS_BYTE_ORDER(32, 4)
}
