// Image layout: the zone tables of the seven media types, conversions between
// LBAs and ROM byte positions, formatting, opening the directory entry file and
// reading and writing its entries, and the accounting of used data space.
//
// The directory entry file holds LBAs dir_top..dir_end, the last ones of the
// ROM area. Its last block starts with the 48-byte volume header; entry 0 (the
// root) is the slot after it, and the entries go on to the end of that block,
// then from the start of the block before it, down to dir_top.
#include "internal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlockSize[9] = {19720, 18360, 17680, 16320, 14960, 13600, 12240, 10880, 9520};

struct ZoneSpec {
    int32_t zone, head, count;
};

// Rows from (class, head, count), each row's offset and first LBA the sums of
// the zones before it, then the closing row with the totals.
template <std::size_t N>
constexpr std::array<ZoneInfo, N + 1> make_zone_table(const std::array<ZoneSpec, N> &z) {
    std::array<ZoneInfo, N + 1> t{};
    int32_t offset = 0, lba = 0;
    for (std::size_t i = 0; i < N; ++i) {
        int32_t size = kBlockSize[z[i].zone];
        t[i] = ZoneInfo{offset, lba, size, z[i].count, z[i].zone, z[i].head};
        offset += size * z[i].count;
        lba += z[i].count;
    }
    t[N] = ZoneInfo{offset, lba, -1, -1, -1, -1};
    return t;
}

constexpr auto kType0 = make_zone_table<5>({{{0, 0, 268}, {1, 0, 292}, {2, 0, 274}, {2, 1, 292}, {1, 1, 292}}});
constexpr auto kType1 = make_zone_table<7>(
    {{{0, 0, 268}, {1, 0, 292}, {2, 0, 274}, {3, 0, 274}, {3, 1, 274}, {2, 1, 292}, {1, 1, 292}}});
constexpr auto kType2 = make_zone_table<9>({{{0, 0, 268}, {1, 0, 292}, {2, 0, 274}, {3, 0, 274}, {4, 0, 274},
                                             {4, 1, 274}, {3, 1, 274}, {2, 1, 292}, {1, 1, 292}}});
constexpr auto kType3 =
    make_zone_table<11>({{{0, 0, 268}, {1, 0, 292}, {2, 0, 274}, {3, 0, 274}, {4, 0, 274}, {5, 0, 274},
                          {5, 1, 274}, {4, 1, 274}, {3, 1, 274}, {2, 1, 292}, {1, 1, 292}}});
constexpr auto kType4 = make_zone_table<13>(
    {{{0, 0, 268}, {1, 0, 292}, {2, 0, 274}, {3, 0, 274}, {4, 0, 274}, {5, 0, 274}, {6, 0, 274}, {6, 1, 274},
      {5, 1, 274}, {4, 1, 274}, {3, 1, 274}, {2, 1, 292}, {1, 1, 292}}});
constexpr auto kType5 = make_zone_table<15>(
    {{{0, 0, 268}, {1, 0, 292}, {2, 0, 274}, {3, 0, 274}, {4, 0, 274}, {5, 0, 274}, {6, 0, 274}, {7, 0, 204},
      {7, 1, 274}, {6, 1, 274}, {5, 1, 274}, {4, 1, 274}, {3, 1, 274}, {2, 1, 292}, {1, 1, 292}}});
constexpr auto kType6 = make_zone_table<16>(
    {{{0, 0, 268}, {1, 0, 292}, {2, 0, 274}, {3, 0, 274}, {4, 0, 274}, {5, 0, 274}, {6, 0, 274}, {7, 0, 204},
      {8, 1, 204}, {7, 1, 274}, {6, 1, 274}, {5, 1, 274}, {4, 1, 274}, {3, 1, 274}, {2, 1, 292}, {1, 1, 292}}});

const ZoneInfo *const kZoneTables[kMediaTypes] = {kType0.data(), kType1.data(), kType2.data(), kType3.data(),
                                                  kType4.data(), kType5.data(), kType6.data()};
constexpr int kLastLba[kMediaTypes] = {1417, 1965, 2513, 3061, 3609, 4087, 4291};

static_assert(kType0.back().lba == kLastLba[0] + 1 && kType1.back().lba == kLastLba[1] + 1 &&
              kType2.back().lba == kLastLba[2] + 1 && kType3.back().lba == kLastLba[3] + 1 &&
              kType4.back().lba == kLastLba[4] + 1 && kType5.back().lba == kLastLba[5] + 1 &&
              kType6.back().lba == kLastLba[6] + 1);
static_assert(kType0.back().offset == 26014080);

// The directory entry file as read at rfs_open. Entries are read from here and
// written through to the stream, so a search costs no seek.
std::vector<unsigned char> g_mirror;

// The file position of every entry of the directory area, by index (the
// slots of a block follow one another; the blocks run from the last one down).
std::vector<long long> g_entry_pos;

// What each slot adds to the use of a data file (its data file's place in the
// list and its size rounded up to 8), or kNoFile, kept from one use measure to
// the next while the directory entry file stays open: a build measures the use
// before storing each of its files, and decoding every slot again each time
// makes a build of thousands of files quadratic in its slowest part. A written
// slot is decoded again; opening the file or a new geometry forgets them all.
struct SlotUse {
    int datfile;
    long long size8;
};
constexpr int kNoFile = -1, kUnknown = -2;
std::vector<SlotUse> g_slot_use;
// Every slot below this index is known to be in use, so the search for a free
// slot starts there; it moves back when a slot below it is written free.
int g_used_below = 0;
void forget_slot_use() {
    g_slot_use.clear();
    g_used_below = 0;
}

const ZoneInfo *closing_row(const ZoneInfo *t) {
    while (t->zone != -1) ++t;
    return t;
}

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

bool same_host_file(const char *a, const char *b) {
    namespace fs = std::filesystem;
    std::error_code ec1, ec2;
    if (fs::equivalent(fs::path(a), fs::path(b), ec1)) return true;
    fs::path pa = fs::absolute(fs::path(a), ec1).lexically_normal();
    fs::path pb = fs::absolute(fs::path(b), ec2).lexically_normal();
    if (ec1 || ec2) return std::strcmp(a, b) == 0;
#if defined(_WIN32)
    return ascii_ieq(pa.string().c_str(), pb.string().c_str());
#else
    return pa == pb;
#endif
}

}  // namespace

const ZoneInfo *zone_table(int media_type) {
    return media_type >= 0 && media_type < kMediaTypes ? kZoneTables[media_type] : nullptr;
}

int last_lba_of_type(int media_type) {
    return media_type >= 0 && media_type < kMediaTypes ? kLastLba[media_type] : -1;
}

// Position of (lba, byte). The end of the ROM area, (LBA count, 0), is a
// position too: a data file that ends there has its full capacity. The byte
// may run forward past the LBA's zone, never back before it.
int lba_position(const Rfs *rfs, int lba, long long byte, long long *pos) {
    const ZoneInfo *z = rfs->typeinfo;
    if (!z) return RFS_ERR_NULL_TYPEINFO;
    for (; z->zone != -1; ++z) {
        if (z->lba <= lba && lba < z[1].lba) break;
    }
    long long p;
    if (z->zone != -1)
        p = z->offset + static_cast<long long>(lba - z->lba) * z->size + byte;
    else if (lba == z->lba)
        p = z->offset + byte;
    else
        return RFS_ERR_CONV_LBA_OFFS;
    if (p < z->offset || p > closing_row(rfs->typeinfo)->offset) return RFS_ERR_CONV_LBA_OFFS;
    *pos = p;
    return 0;
}

namespace {
// The zone row that holds ROM position p, or null.
const ZoneInfo *row_of_position(const Rfs *rfs, long long p) {
    for (const ZoneInfo *z = rfs->typeinfo; z->zone != -1; ++z)
        if (z->offset <= p && p < z[1].offset) return z;
    return nullptr;
}
}  // namespace

int lba_of_position(const Rfs *rfs, int lba, long long byte, int *out) {
    long long p;
    int res = lba_position(rfs, lba, byte, &p);
    if (res != 0) return res;
    const ZoneInfo *z = row_of_position(rfs, p);
    if (!z) return RFS_ERR_CONV_LBA_OFFS;
    *out = static_cast<int>((p - z->offset) / z->size + z->lba);
    return 0;
}

int block_size(const Rfs *rfs, int lba) {
    long long p;
    int res = lba_position(rfs, lba, 0, &p);
    if (res != 0) return res;
    const ZoneInfo *z = row_of_position(rfs, p);
    return z ? z->size : RFS_ERR_CONV_LBA_OFFS;
}

int compute_geometry(Rfs *rfs, int bc_code) {
    g_entry_pos.clear();
    forget_slot_use();
    int type = rfs->vol_header.media_type;
    rfs->typeinfo = zone_table(type);
    rfs->entry_count = 0;
    if (!rfs->typeinfo) {
        rfs_errmsg(RFS_ERR_UNKNOWN_TYPE, RFS_T_BAD_MEDIA_TYPE, type);
        return RFS_ERR_UNKNOWN_TYPE;
    }
    int bc = static_cast<int>(_get_be_16(rfs->vol_header.bc));
    rfs->dir_siz = bc;
    rfs->dir_end = kLastLba[type];
    rfs->dir_top = rfs->dir_end - bc + 1;
    // A directory area needs its last block (header and root) and cannot
    // start before the ROM area.
    if (bc < 1 || rfs->dir_top < 0) {
        rfs_errmsg(bc_code, RFS_T_BAD_BC, bc);
        return bc_code;
    }
    // The slots of each block, from the last block (after the header) down.
    long long base, pos;
    lba_position(rfs, rfs->dir_top, 0, &base);
    for (int i = rfs->dir_end; i >= rfs->dir_top; --i) {
        bool last = i == rfs->dir_end;
        int n = block_size(rfs, i) / kEntrySize - (last ? 1 : 0);
        lba_position(rfs, i, 0, &pos);
        const long long first = pos - base + (last ? kEntrySize : 0);
        for (int k = 0; k < n; ++k) g_entry_pos.push_back(first + static_cast<long long>(k) * kEntrySize);
    }
    rfs->entry_count = static_cast<int>(g_entry_pos.size());
    return 0;
}

// Byte position of an entry, from the table of compute_geometry.
long long entry_position(const Rfs *rfs, int index) {
    if (index < 0 || index >= rfs->entry_count || static_cast<std::size_t>(index) >= g_entry_pos.size()) return -1;
    return g_entry_pos[static_cast<std::size_t>(index)];
}

long long dir_file_size(const Rfs *rfs) {
    long long top, end;
    if (lba_position(rfs, rfs->dir_top, 0, &top) != 0 || lba_position(rfs, rfs->dir_end + 1, 0, &end) != 0)
        return -1;
    return end - top;
}

namespace {
// Last LBA of a data file's range, in 64 bits: the project's LbaTop and LbaSiz
// may be any numbers, and their sum must not wrap into a small or negative end.
long long last_lba(const DatFile *d) { return static_cast<long long>(d->top) + d->siz - 1; }
}  // namespace

int check_sections(Rfs *rfs, int bc_code) {
    if (!rfs->dirname) {
        rfs_errmsg(RFS_ERR_NULL_DIRNAME, RFS_T_SEC_NO_DIRFILE);
        return RFS_ERR_NULL_DIRNAME;
    }
    if (!rfs->datlist) {
        rfs_errmsg(RFS_ERR_NULL_DATLIST, RFS_T_SEC_NO_DATFILE);
        return RFS_ERR_NULL_DATLIST;
    }
    for (DatFile *a = rfs->datlist; a; a = a->next) {
        for (DatFile *b = a->next; b; b = b->next) {
            if (last_lba(b) < a->top || last_lba(a) < b->top) continue;
            for (DatFile *d : {a, b}) {
                rfs_dprintf("Name=%s\n", d->name);
                rfs_dprintf(" LbaTop=%d\n", d->top);
                rfs_dprintf(" LbaEnd=%lld\n", last_lba(d));
                rfs_dprintf(" LbaSiz=%d\n", d->siz);
            }
            rfs_errmsg(RFS_ERR_PROJECT, RFS_T_SEC_OVERLAP, a->name, b->name);
            return RFS_ERR_PROJECT;
        }
    }
    int res = compute_geometry(rfs, bc_code);
    if (res != 0) return res;
    // Two names for one host file would let the data and the directory (or two
    // data files) overwrite each other; a range outside the data area would
    // hold the same ROM bytes as the directory area or bytes the disk lacks.
    for (DatFile *a = rfs->datlist; a; a = a->next) {
        if (same_host_file(a->name, rfs->dirname)) {
            rfs_errmsg(RFS_ERR_PROJECT, RFS_T_SEC_SAME_PATH, a->name);
            return RFS_ERR_PROJECT;
        }
        for (DatFile *b = a->next; b; b = b->next) {
            if (same_host_file(a->name, b->name)) {
                rfs_errmsg(RFS_ERR_PROJECT, RFS_T_SEC_SAME_DATFILE, b->name);
                return RFS_ERR_PROJECT;
            }
        }
        if (a->top < 0 || a->siz < 0 || last_lba(a) >= rfs->dir_top) {
            rfs_errmsg(RFS_ERR_PROJECT, RFS_T_SEC_OUT_OF_AREA, a->name, a->top, last_lba(a), rfs->dir_top - 1);
            return RFS_ERR_PROJECT;
        }
    }
    return 0;
}

namespace {
int write_all(std::FILE *fp, const void *data, std::size_t n) {
    return std::fwrite(data, 1, n, fp) == n ? 0 : -1;
}
}  // namespace

// Formats the image: a zeroed directory area whose last block holds the header
// and the root entry, and data files of 4 zero bytes.
int format_project(Rfs *rfs) {
    MfsTime now = rfs_TimeMfs();
    int res = check_sections(rfs, RFS_ERR_PROJECT);
    if (res != 0) return res;
    VolumeHeader &h = rfs->vol_header;
    std::memcpy(h.disk_id, "kdrv-Multi", 10);
    std::memcpy(h.fs_type, "02", 2);
    std::memcpy(h.version, "01", 2);
    _set_be_32(h.created, now);

    FilePtr fp(std::fopen(rfs->dirname, "wb"), std::fclose);
    if (!fp) {
        rfs_errmsg(RFS_ERR_IDFILE_OPEN, RFS_T_IDFILE_OPEN, rfs->dirname);
        return RFS_ERR_IDFILE_OPEN;
    }
    rfs_dprintf("top=%d end=%d siz=%d\n", rfs->dir_top, rfs->dir_end, rfs->dir_siz);
    std::vector<unsigned char> block(kBlockSize[0], 0);
    for (int lba = rfs->dir_top; lba < rfs->dir_end; ++lba) {
        int bs = block_size(rfs, lba);
        rfs_dprintf("Dir Lba=%d Size=%d\n", lba, bs);
        if (write_all(fp.get(), block.data(), static_cast<std::size_t>(bs)) != 0) {
            rfs_errmsg(RFS_ERR_IDFILE_WRITE, RFS_T_IDFILE_WRITE, rfs->dirname);
            return RFS_ERR_IDFILE_WRITE;
        }
    }
    int bs = block_size(rfs, rfs->dir_end);
    std::memcpy(block.data(), &h, kEntrySize);
    DirEntry root{};
    _set_be_16(root.flags, 0xA000);
    _set_be_16(root.pdir, 0xFFFE);
    std::memcpy(root.ccode, rfs->ccode, std::strlen(rfs->ccode));
    std::memcpy(root.gcode, rfs->gcode, std::strlen(rfs->gcode));
    root.name[0] = '/';
    _set_be_32(root.time, now);
    std::memcpy(block.data() + kEntrySize, &root, kEntrySize);
    rfs_dprintf("Dir Lba=%d Size=%d\n", rfs->dir_end, bs);
    if (write_all(fp.get(), block.data(), static_cast<std::size_t>(bs)) != 0 || std::fclose(fp.release()) != 0) {
        rfs_errmsg(RFS_ERR_IDFILE_WRITE, RFS_T_IDFILE_WRITE, rfs->dirname);
        return RFS_ERR_IDFILE_WRITE;
    }

    for (DatFile *d = rfs->datlist; d; d = d->next) {
        rfs_dprintf("Create %s\n", d->name);
        FilePtr df(std::fopen(d->name, "wb"), std::fclose);
        if (!df) {
            rfs_errmsg(RFS_ERR_DATFILE_OPEN, RFS_T_DATFILE_CREATE, d->name);
            return RFS_ERR_DATFILE_OPEN;
        }
        static const unsigned char zeros[4] = {0, 0, 0, 0};
        if (write_all(df.get(), zeros, 4) != 0 || std::fclose(df.release()) != 0) {
            rfs_errmsg(RFS_ERR_DATFILE_WRITE, RFS_T_DATFILE_WRITE, d->name);
            return RFS_ERR_DATFILE_WRITE;
        }
    }
    return 0;
}

int read_volume_header(Rfs *rfs) {
    rfs->vol_header.disk_id[0] = 0;
    rfs->vol_header.volume_name[0] = 0;
    FilePtr fp(std::fopen(rfs->dirname, "rb"), std::fclose);
    if (!fp) {
        rfs_errmsg(RFS_ERR_IDFILE_OPEN, RFS_T_IDFILE_OPEN, rfs->dirname);
        return RFS_ERR_IDFILE_OPEN;
    }
    if (std::fseek(fp.get(), -static_cast<long>(kBlockSize[1]), SEEK_END) != 0) {
        rfs_errmsg(RFS_ERR_IDFILE_SEEK, RFS_T_IDFILE_SEEK, rfs->dirname);
        return RFS_ERR_IDFILE_SEEK;
    }
    if (std::fread(&rfs->vol_header, 1, kEntrySize, fp.get()) != kEntrySize) {
        rfs_errmsg(RFS_ERR_IDFILE_READ, RFS_T_IDFILE_READ, rfs->dirname);
        return RFS_ERR_IDFILE_READ;
    }
    return 0;
}

// Loads the project, reads the header of the image and checks both; the
// directory entry file must be as long as its header says.
int init_context(Rfs *rfs, const char *project) {
    if (rfs->fp) rfs_close(rfs);
    int res = load_project(rfs, project);
    if (res != 0) return res;
    if ((res = read_volume_header(rfs)) != 0) return res;
    if ((res = check_sections(rfs, RFS_ERR_DATA_ERROR)) != 0) return res;
    HostFile f;
    long long want = dir_file_size(rfs);
    long long have = host_stat(rfs->dirname, &f) ? f.size : -1;
    if (have != want) {
        rfs_errmsg(RFS_ERR_IDFILE_READ, RFS_T_IDFILE_LENGTH, rfs->dirname, static_cast<long>(have),
                   static_cast<long>(want));
        return RFS_ERR_IDFILE_READ;
    }
    std::free(rfs->cwd);
    rfs->cwd = rfs_strdup("/");
    return 0;
}

int read_entry(Rfs *rfs, int index, DirEntry *entry) {
    if (!rfs->fp || index < 0 || index >= rfs->entry_count) return -1;
    long long pos = entry_position(rfs, index);
    if (pos < 0 || pos + kEntrySize > static_cast<long long>(g_mirror.size())) return -1;
    std::memcpy(entry, g_mirror.data() + pos, kEntrySize);
    return 0;
}

int write_entry(Rfs *rfs, int index, const DirEntry *entry) {
    if (!rfs->fp || index < 0 || index >= rfs->entry_count) return -1;
    long long pos = entry_position(rfs, index);
    if (pos < 0 || pos + kEntrySize > static_cast<long long>(g_mirror.size())) return -1;
    if (std::fseek(rfs->fp, static_cast<long>(pos), SEEK_SET) != 0 || write_all(rfs->fp, entry, kEntrySize) != 0)
        return -1;
    std::memcpy(g_mirror.data() + pos, entry, kEntrySize);
    if (static_cast<std::size_t>(index) < g_slot_use.size()) g_slot_use[index].datfile = kUnknown;
    if (_get_be_16(entry->flags) == 0) g_used_below = std::min(g_used_below, index);
    return 0;
}

int find_free_entry(Rfs *rfs) {
    for (int i = g_used_below; i < rfs->entry_count; ++i) {
        DirEntry e;
        if (read_entry(rfs, i, &e) != 0) return -1;
        if (_get_be_16(e.flags) == 0) return i;
        g_used_below = i + 1;
    }
    return RFS_ERR_DIR_FULL;
}

bool entry_is_file(const DirEntry *e) { return (_get_be_16(e->flags) & 0x4000) != 0; }
bool entry_is_dir(const DirEntry *e) { return (_get_be_16(e->flags) & 0x8000) != 0; }

DatFile *datfile_of_lba(Rfs *rfs, int lba) {
    for (DatFile *d = rfs->datlist; d; d = d->next)
        if (d->top <= lba && lba < d->end) return d;
    return nullptr;
}

// The position of a file's data within its data file.
int data_position(Rfs *rfs, const DirEntry *e, const DatFile *d, long long *pos) {
    long long p, base;
    int res = lba_position(rfs, static_cast<int>(_get_be_16(e->lba)), _get_be_16(e->offset), &p);
    if (res == 0) res = lba_position(rfs, d->top, 0, &base);
    if (res != 0) return res;
    *pos = p - base;
    return 0;
}

extern "C" {

int KDRVRFS_STDCALL Romfs_Format(const char *project) {
    return rfs_guard([&]() -> int {
        Rfs *rfs = rfs_context();
        set_item_collection(false);
        int res = load_project(rfs, project);
        if (res != 0) return res;
        std::free(rfs->cwd);
        rfs->cwd = rfs_strdup("/");
        return format_project(rfs);
    });
}

int KDRVRFS_CDECL rfs_init(Rfs **prfs, const char *project) {
    return rfs_guard([&]() -> int {
        Rfs *rfs = rfs_context();
        int res = init_context(rfs, project);
        if (res == 0 && prfs) *prfs = rfs;
        return res;
    });
}

int KDRVRFS_CDECL rfs_open(Rfs *rfs, const char *mode) {
    return rfs_guard([&]() -> int {
        if (rfs->fp) rfs_close(rfs);
        std::FILE *fp = rfs->dirname ? std::fopen(rfs->dirname, mode) : nullptr;
        if (!fp) {
            rfs_errmsg(RFS_ERR_IDFILE_OPEN, RFS_T_IDFILE_OPEN, rfs->dirname ? rfs->dirname : "");
            return RFS_ERR_IDFILE_OPEN;
        }
        HostFile f;
        long long size = host_fstat(fp, &f) ? f.size : -1;
        int buffer = size >= 0 ? static_cast<int>((size + 4095) / 4096 * 4096) : 65536;
        if (buffer == 0) buffer = 4096;
        if (std::setvbuf(fp, nullptr, _IOFBF, static_cast<std::size_t>(buffer)) != 0)
            rfs_dprintf("setvbuf(fp,NULL,_IOFBF,%d) error '%s'\n", buffer, rfs->dirname);
        try {
            g_mirror.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
        } catch (...) {
            std::fclose(fp);
            throw;
        }
        std::size_t got = std::fread(g_mirror.data(), 1, g_mirror.size(), fp);
        g_mirror.resize(got);
        forget_slot_use();
        rfs->fp = fp;
        return 0;
    });
}

int KDRVRFS_CDECL rfs_close(Rfs *rfs) {
    if (!rfs->fp) return -1;
    int res = std::fclose(rfs->fp);
    rfs->fp = nullptr;
    std::vector<unsigned char>().swap(g_mirror);
    forget_slot_use();
    return res == 0 ? 0 : -1;
}

int KDRVRFS_CDECL rfs_readdir(Rfs *rfs, int index, DirEntry *entry) { return read_entry(rfs, index, entry); }

int KDRVRFS_CDECL rfs_isdir(const DirEntry *entry) { return entry_is_dir(entry) ? 1 : 0; }

int KDRVRFS_CDECL rfs_isfile(const DirEntry *entry) { return entry_is_file(entry) ? 1 : 0; }

// Capacity and use of every data file. Sizes are summed in 64 bits: a damaged
// entry's size near 4 GiB must not wrap to a small number when rounded up.
int KDRVRFS_CDECL rfs_check_use_size(Rfs *rfs) {
    return rfs_guard([&]() -> int {
        std::vector<DatFile *> files;
        std::vector<long long> use;
        for (DatFile *d = rfs->datlist; d; d = d->next) {
            long long top, end;
            int res = lba_position(rfs, d->top, 0, &top);
            if (res == 0) res = lba_position(rfs, d->end, 0, &end);
            if (res != 0) return res;
            d->capacity = static_cast<int>(end - top);
            d->use = 0;
            files.push_back(d);
            use.push_back(0);
        }
        if (g_slot_use.size() != static_cast<std::size_t>(std::max(rfs->entry_count, 0)))
            g_slot_use.assign(static_cast<std::size_t>(std::max(rfs->entry_count, 0)), SlotUse{kUnknown, 0});
        for (int i = 0; i < rfs->entry_count; ++i) {
            SlotUse &s = g_slot_use[static_cast<std::size_t>(i)];
            if (s.datfile == kUnknown) {
                DirEntry e;
                int res = read_entry(rfs, i, &e);
                if (res != 0) return res;
                if (!entry_is_file(&e)) {
                    s = SlotUse{kNoFile, 0};
                    continue;
                }
                int lba = static_cast<int>(_get_be_16(e.lba));
                std::size_t n = 0;
                while (n < files.size() && !(files[n]->top <= lba && lba < files[n]->end)) ++n;
                if (n == files.size()) {
                    rfs_errmsg(-1, RFS_T_FS_BROKEN);
                    return -1;
                }
                long long size8 = round8(_get_be_32(e.size));
                long long pos;
                if (data_position(rfs, &e, files[n], &pos) != 0 || pos + size8 > files[n]->capacity) {
                    rfs_errmsg(RFS_ERR_DATA_ERROR, RFS_T_DATA_OUTSIDE, i, files[n]->name);
                    return RFS_ERR_DATA_ERROR;
                }
                s = SlotUse{static_cast<int>(n), size8};
            }
            if (s.datfile == kNoFile) continue;
            DatFile *d = files[static_cast<std::size_t>(s.datfile)];
            long long &u = use[static_cast<std::size_t>(s.datfile)];
            u += s.size8;
            if (u > d->capacity) {
                rfs_errmsg(RFS_ERR_DATA_ERROR, RFS_T_DATA_OUTSIDE, i, d->name);
                return RFS_ERR_DATA_ERROR;
            }
            d->use = static_cast<int>(u);
        }
        return 0;
    });
}

}  // extern "C"
