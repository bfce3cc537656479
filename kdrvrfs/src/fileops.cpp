// File and directory operations on an image: path search, storing a new file,
// replacing a stored file's data (compacting its data file), directories, flags.
//
// Data files are packed: each stored file takes its size rounded up to 8 bytes,
// in the order it was stored, from position 0. Replacing a file with one of a
// different rounded size moves the files behind it down and stores the new
// data wherever there is room, as a new file would be.
#include "internal.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;
constexpr int kLastDirIndex = 0xFFFD;  // highest entry index a directory can have
constexpr std::size_t kStreamBuffer = 131072;
constexpr std::size_t kChunk = 65536;

// Next separator of a disk path at or after p ("/" always, "\\" when asked),
// or the end of the text. The second byte of a two-byte Shift-JIS character is
// never a separator, though it may be the byte of "\\".
const char *next_separator(const char *p, bool backslash) {
    while (*p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (sjis_lead(c) && sjis_trail(static_cast<unsigned char>(p[1]))) {
            p += 2;
            continue;
        }
        if (c == '/' || (backslash && c == '\\')) return p;
        ++p;
    }
    return p;
}

std::vector<std::string> path_components(const char *path) {
    std::vector<std::string> out;
    const char *p = path;
    while (*p) {
        const char *sep = next_separator(p, true);
        out.emplace_back(p, sep);
        if (!*sep) break;
        p = sep + 1;
    }
    return out;
}

// Parent and name of a disk path: split at the last "/", or with none at the
// last "\\"; a separator in the first position gives the parent "/".
void split_parent(const char *path, std::string &parent, std::string &name) {
    const char *last_slash = nullptr, *last_backslash = nullptr;
    for (const char *p = path; *(p = next_separator(p, true)); ++p) (*p == '/' ? last_slash : last_backslash) = p;
    const char *sep = last_slash ? last_slash : last_backslash;
    if (!sep) {
        parent.clear();
        name = path;
        return;
    }
    name = sep + 1;
    parent = sep == path ? std::string("/") : std::string(path, sep);
}

// Display name: name, and for a file a dot and the extension.
void display_name(char out[27], const DirEntry *e) {
    std::size_t n = strnlen(reinterpret_cast<const char *>(e->name), sizeof e->name);
    std::memcpy(out, e->name, n);
    if (entry_is_file(e)) {
        out[n++] = '.';
        std::size_t x = strnlen(reinterpret_cast<const char *>(e->ext), sizeof e->ext);
        std::memcpy(out + n, e->ext, x);
        n += x;
    }
    out[n] = '\0';
}

// Index of the entry named `component` in directory dir, -113 or -1.
int lookup(Rfs *rfs, int dir, const std::string &component, DirEntry *out) {
    char name[27];
    if (dir > kLastDirIndex) return RFS_ERR_NOT_FOUND;  // no pdir can name it
    for (int i = 0; i < rfs->entry_count; ++i) {
        DirEntry e;
        if (read_entry(rfs, i, &e) != 0) return -1;
        if (_get_be_16(e.flags) == 0) return RFS_ERR_NOT_FOUND;
        if (static_cast<int>(_get_be_16(e.pdir)) != dir) continue;
        display_name(name, &e);
        if (component == name) {
            *out = e;
            return i;
        }
    }
    return RFS_ERR_NOT_FOUND;
}

int search(Rfs *rfs, DirEntry *entry, const char *path) {
    std::string full = rfs->cwd && path[0] != '/' ? std::string(rfs->cwd) + path : std::string(path);
    if (full == "/") return read_entry(rfs, 0, entry) == 0 ? 0 : -1;
    int dir = 0;
    DirEntry e{};
    for (const std::string &c : path_components(full.c_str() + (full.empty() ? 0 : 1))) {
        dir = lookup(rfs, dir, c, &e);
        if (dir < 0) return dir;
    }
    if (dir == 0 && read_entry(rfs, 0, &e) != 0) return -1;  // "" names the root
    *entry = e;
    return dir;
}

int set_codes(Rfs *rfs, DirEntry *e, const char *ccode, const char *gcode, int copy) {
    const char *c = ccode && *ccode ? ccode : rfs->ccode;
    if (check_ccode(c) != 0) return RFS_ERR_PROJECT;
    std::memcpy(e->ccode, c, 2);
    const char *g = gcode && *gcode ? gcode : rfs->gcode;
    if (check_gcode(g) != 0) return RFS_ERR_PROJECT;
    std::memcpy(e->gcode, g, 4);
    if (copy == -1) copy = rfs->cc == -1 ? 0 : rfs->cc;
    e->copy_count = static_cast<unsigned char>(copy);
    return 0;
}

struct Place {
    DatFile *datfile;
    long long pos;  // within the data file
    int lba;
    int offset;
};

// The LBA and the offset within its block of position pos of data file d.
int place_at(Rfs *rfs, DatFile *d, long long pos, Place *place) {
    long long p, lba_pos;
    int res = lba_of_position(rfs, d->top, pos, &place->lba);
    if (res == 0) res = lba_position(rfs, d->top, pos, &p);
    if (res == 0) res = lba_position(rfs, place->lba, 0, &lba_pos);
    if (res != 0) return res;
    place->datfile = d;
    place->pos = pos;
    place->offset = static_cast<int>(p - lba_pos);
    return 0;
}

// The first data file with room for size bytes; "room" is strict: a file as
// large as the remaining space does not fit.
int find_free_space(Rfs *rfs, long long size, Place *place) {
    long long largest = 0;
    for (DatFile *d = rfs->datlist; d; d = d->next) {
        long long free_bytes = static_cast<long long>(d->capacity) - d->use;
        if (free_bytes > largest) largest = free_bytes;
        if (d->use + size < d->capacity) return place_at(rfs, d, d->use, place);
    }
    rfs_errmsg(RFS_ERR_DATFILE_FULL, RFS_T_DATA_FULL, static_cast<int>(largest));
    return RFS_ERR_DATFILE_FULL;
}

long long source_size(const char *path) {
    HostFile f;
    return host_stat(path, &f) ? f.size : -1;
}

// Reads a host source whole: exactly the `size` bytes measured before (a
// source that grew since gives only those). Only a regular file can be read.
// Reading it before anything is written means that a source that cannot be
// read, or turns out shorter, leaves the image as it was.
int read_source(const char *path, long long size, std::vector<char> &out) {
    HostFile f;
    FilePtr src(std::fopen(path, "rb"), std::fclose);
    if (!src || !host_fstat(src.get(), &f) || !f.regular) {
        rfs_errmsg(RFS_ERR_FILE_OPEN, RFS_T_SRC_OPEN, path);
        return RFS_ERR_FILE_OPEN;
    }
    out.resize(static_cast<std::size_t>(size));
    if (!out.empty() && std::fread(out.data(), 1, out.size(), src.get()) != out.size()) {
        rfs_errmsg(RFS_ERR_FILE_READ, RFS_T_SRC_READ, path);
        return RFS_ERR_FILE_READ;
    }
    return 0;
}

int open_datfile(const DatFile *d, FilePtr &out) {
    std::FILE *fp = std::fopen(d->name, "r+b");
    if (!fp || std::setvbuf(fp, nullptr, _IOFBF, kStreamBuffer) != 0) {
        if (fp) std::fclose(fp);
        rfs_errmsg(RFS_ERR_DATFILE_OPEN, RFS_T_DATFILE_OPEN, d->name);
        return RFS_ERR_DATFILE_OPEN;
    }
    out.reset(fp);
    return 0;
}

int datfile_write_error(const DatFile *d) {
    rfs_errmsg(RFS_ERR_DATFILE_WRITE, RFS_T_DATFILE_WRITE, d->name);
    return RFS_ERR_DATFILE_WRITE;
}

int close_datfile(const DatFile *d, FilePtr &fp) {
    return std::fclose(fp.release()) == 0 ? 0 : datfile_write_error(d);
}

// The data-file steps below work on a stream the caller opened (with
// open_datfile) before changing anything, so that a data file that cannot be
// opened stops an operation before it has written a byte.

// Writes the source's bytes at position pos of data file d.
int copy_into_datfile(std::FILE *fp, const DatFile *d, long long pos, const std::vector<char> &data) {
    if (std::fseek(fp, static_cast<long>(pos), SEEK_SET) != 0 ||
        (!data.empty() && std::fwrite(data.data(), 1, data.size(), fp) != data.size()))
        return datfile_write_error(d);
    return 0;
}

// Moves length bytes from `from` down to `to` (to < from). Only bytes actually
// read are written: a data file shorter than its entries say moves what it has.
int move_datfile_bytes(std::FILE *fp, const DatFile *d, long long to, long long from, long long length) {
    std::vector<char> buf(length < static_cast<long long>(kChunk) ? static_cast<std::size_t>(length) + 1 : kChunk);
    for (long long done = 0; done < length;) {
        std::size_t want =
            length - done < static_cast<long long>(buf.size()) ? static_cast<std::size_t>(length - done) : buf.size();
        if (std::fseek(fp, static_cast<long>(from + done), SEEK_SET) != 0) break;
        std::size_t got = std::fread(buf.data(), 1, want, fp);
        if (got == 0) break;
        if (std::fseek(fp, static_cast<long>(to + done), SEEK_SET) != 0 || std::fwrite(buf.data(), 1, got, fp) != got)
            return datfile_write_error(d);
        done += static_cast<long long>(got);
        if (got < want) break;
    }
    return 0;
}

int clear_datfile_bytes(std::FILE *fp, const DatFile *d, long long pos, long long length) {
    static const char zeros[32] = {};
    if (std::fseek(fp, static_cast<long>(pos), SEEK_SET) != 0) return datfile_write_error(d);
    for (long long left = length; left > 0; left -= 32) {
        std::size_t n = left < 32 ? static_cast<std::size_t>(left) : 32;
        if (std::fwrite(zeros, 1, n, fp) != n) return datfile_write_error(d);
    }
    return 0;
}

struct MovedEntry {
    int index;
    DirEntry entry;
};

// The entries of the files stored behind position `after` of data file d, with
// the places their data gets when it moves by delta bytes (delta < 0). They
// are computed before any data moves and written after: a damaged image,
// where a file starts inside the space that is given up, is refused (-120)
// before it is changed, and no entry ever gets a place outside its data file.
int shift_entries(Rfs *rfs, DatFile *d, long long after, long long delta, std::vector<MovedEntry> &moved) {
    for (int i = 0; i < rfs->entry_count; ++i) {
        DirEntry e;
        int res = read_entry(rfs, i, &e);
        if (res != 0) return res;
        int lba = static_cast<int>(_get_be_16(e.lba));
        if (!entry_is_file(&e) || lba < d->top || lba >= d->end) continue;
        long long p;
        if ((res = data_position(rfs, &e, d, &p)) != 0) return res;
        if (p <= after) continue;
        if (p + delta < after) {
            rfs_errmsg(RFS_ERR_DATA_ERROR, RFS_T_FS_BROKEN);
            return RFS_ERR_DATA_ERROR;
        }
        Place place;
        if ((res = place_at(rfs, d, p + delta, &place)) != 0) return res;
        _set_be_16(e.lba, static_cast<uint32_t>(place.lba));
        _set_be_16(e.offset, static_cast<uint32_t>(place.offset));
        moved.push_back({i, e});
    }
    return 0;
}

// The parent directory's index and a free slot for a new entry, or an error
// code with its message. A directory is named by its index in 16-bit fields
// (its own lba, its children's pdir), and 0xFFFE is the root's parent: a
// directory cannot live in a slot from 0xFFFE up, nor have children there.
int parent_and_slot(Rfs *rfs, const std::string &parent, bool for_directory, int *slot) {
    DirEntry pe;
    int parent_index = search(rfs, &pe, parent.c_str());
    if (parent_index < 0) {
        rfs_errmsg(RFS_ERR_NOT_FOUND, RFS_T_DIR_MISSING, parent.c_str());
        return RFS_ERR_NOT_FOUND;
    }
    *slot = find_free_entry(rfs);
    if (*slot >= 0 && (parent_index > kLastDirIndex || (for_directory && *slot > kLastDirIndex)))
        *slot = RFS_ERR_DIR_FULL;
    if (*slot < 0) {
        if (*slot == RFS_ERR_DIR_FULL) rfs_errmsg(RFS_ERR_DIR_FULL, RFS_T_DIR_AREA_FULL);
        return *slot;
    }
    return parent_index;
}

int size_error(const char *source) {
    rfs_errmsg(RFS_ERR_NOT_FOUND, RFS_T_SRC_SIZE, source);
    return RFS_ERR_NOT_FOUND;
}

}  // namespace

int rfs_search_path(Rfs *rfs, DirEntry *entry, const char *path) { return search(rfs, entry, path); }

int add_file(Rfs *rfs, const char *path, const char *source, int attr, const char *ccode, const char *gcode,
             int copy) {
    long long size = source_size(source);
    if (size < 0) return size_error(source);
    std::string parent, name;
    split_parent(path, parent, name);
    int slot;
    int parent_index = parent_and_slot(rfs, parent, false, &slot);
    if (parent_index < 0) return parent_index;
    int res = rfs_check_use_size(rfs);
    if (res != 0) return res;
    Place place;
    if ((res = find_free_space(rfs, size, &place)) != 0) return res;
    {
        std::vector<char> data;
        FilePtr out(nullptr, std::fclose);
        if ((res = read_source(source, size, data)) != 0 || (res = open_datfile(place.datfile, out)) != 0 ||
            (res = copy_into_datfile(out.get(), place.datfile, place.pos, data)) != 0 ||
            (res = close_datfile(place.datfile, out)) != 0)
            return res;
    }
    MfsTime time = rfs_FileTimeMfs(source);

    DirEntry e{};
    _set_be_16(e.flags, (static_cast<uint32_t>(attr) & 0x1FFF) | 0x6000);
    _set_be_16(e.pdir, static_cast<uint32_t>(parent_index));
    if ((res = set_codes(rfs, &e, ccode, gcode, copy)) != 0) return res;
    _set_be_16(e.lba, static_cast<uint32_t>(place.lba));
    _set_be_32(e.size, static_cast<uint32_t>(size));

    std::string base = name, ext;
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
        if (ext.find('.') != std::string::npos) {
            rfs_errmsg(RFS_ERR_INV_NAME, RFS_T_NAME_MULTI_EXT, base.c_str(), ext.c_str());
            return RFS_ERR_INV_NAME;
        }
    }
    auto too_long = [&] {
        if (dot != std::string::npos)
            rfs_errmsg(RFS_ERR_INV_NAME, RFS_T_NAME_TOO_LONG_EXT, base.c_str(), ext.c_str(), 20, 5);
        else
            rfs_errmsg(RFS_ERR_INV_NAME, RFS_T_NAME_TOO_LONG, base.c_str(), 20);
        return RFS_ERR_INV_NAME;
    };
    if (base.size() > sizeof e.name) return too_long();
    std::memcpy(e.name, base.data(), base.size());
    if (ext.size() > sizeof e.ext) return too_long();
    std::memcpy(e.ext, ext.data(), ext.size());
    _set_be_16(e.offset, static_cast<uint32_t>(place.offset));
    _set_be_32(e.time, time);
    return write_entry(rfs, slot, &e) == 0 ? 0 : -1;
}

// Everything that can fail for want of a source, a data file or room is
// checked before the first byte moves, so that such a failure leaves the image
// as it was.
int update_file(Rfs *rfs, int index, DirEntry *entry, const char *source, const char *path) {
    // Only a file's data can be replaced; a directory entry has none.
    if (!entry_is_file(entry)) {
        rfs_errmsg(RFS_ERR_EXIST_FILE, RFS_T_UPDATE_DIR, path);
        return RFS_ERR_EXIST_FILE;
    }
    long long size = source_size(source);
    if (size < 0) return size_error(source);
    int res = rfs_check_use_size(rfs);
    if (res != 0) return res;
    DatFile *d = datfile_of_lba(rfs, static_cast<int>(_get_be_16(entry->lba)));
    if (!d) {
        rfs_errmsg(RFS_ERR_DATA_ERROR, RFS_T_FS_BROKEN);
        return RFS_ERR_DATA_ERROR;
    }
    long long pos;
    if ((res = data_position(rfs, entry, d, &pos)) != 0) return res;
    long long old = round8(_get_be_32(entry->size));
    long long new8 = round8(size);
    long long u = d->use;
    if (pos < 0 || pos + old > u) {
        rfs_errmsg(RFS_ERR_DATA_ERROR, RFS_T_DATA_OUTSIDE, index, d->name);
        return RFS_ERR_DATA_ERROR;
    }
    bool compact = old != new8;
    Place place{d, pos, static_cast<int>(_get_be_16(entry->lba)), static_cast<int>(_get_be_16(entry->offset))};
    std::vector<MovedEntry> moved;
    if (compact) {
        d->use = static_cast<int>(u - old);
        rfs_dprintf("check new pos !\n");
        if ((res = find_free_space(rfs, size, &place)) != 0) return res;
        if ((res = shift_entries(rfs, d, pos, -old, moved)) != 0) return res;
    }
    std::vector<char> data;
    if ((res = read_source(source, size, data)) != 0) return res;
    FilePtr dfp(nullptr, std::fclose), other(nullptr, std::fclose);
    if ((res = open_datfile(d, dfp)) != 0) return res;
    if (place.datfile != d && (res = open_datfile(place.datfile, other)) != 0) return res;

    if (compact) {
        if ((res = move_datfile_bytes(dfp.get(), d, pos, pos + old, u - pos - old)) != 0 ||
            (res = clear_datfile_bytes(dfp.get(), d, u - old, old)) != 0)
            return res;
        for (const MovedEntry &m : moved)
            if (write_entry(rfs, m.index, &m.entry) != 0) return -1;
    }
    rfs_dprintf("rewrite !\n");
    std::FILE *out = other ? other.get() : dfp.get();
    if ((res = copy_into_datfile(out, place.datfile, place.pos, data)) != 0 || (res = close_datfile(d, dfp)) != 0 ||
        (other && (res = close_datfile(place.datfile, other)) != 0))
        return res;
    _set_be_16(entry->lba, static_cast<uint32_t>(place.lba));
    _set_be_16(entry->offset, static_cast<uint32_t>(place.offset));
    _set_be_32(entry->size, static_cast<uint32_t>(size));
    _set_be_32(entry->time, rfs_FileTimeMfs(source));
    return write_entry(rfs, index, entry) == 0 ? 0 : -1;
}

int make_directory(Rfs *rfs, const char *path, int attr, const char *ccode, const char *gcode) {
    DirEntry e;
    if (search(rfs, &e, path) >= 0) {
        rfs_errmsg(RFS_ERR_EXIST_FILE, RFS_T_DIR_EXISTS, path);
        return RFS_ERR_EXIST_FILE;
    }
    std::string parent, name;
    split_parent(path, parent, name);
    if (name.find('.') != std::string::npos) {
        rfs_errmsg(RFS_ERR_INV_NAME, RFS_T_DIR_HAS_EXT, name.c_str());
        return RFS_ERR_INV_NAME;
    }
    if (name.size() > sizeof e.name) {
        rfs_errmsg(RFS_ERR_INV_NAME, RFS_T_DIR_TOO_LONG, name.c_str(), 20);
        return RFS_ERR_INV_NAME;
    }
    int slot;
    int parent_index = parent_and_slot(rfs, parent, true, &slot);
    if (parent_index < 0) return parent_index;
    MfsTime now = rfs_TimeMfs();
    e = DirEntry{};
    _set_be_16(e.flags, (static_cast<uint32_t>(attr) & 0x1FFF) | 0xA000);
    _set_be_16(e.pdir, static_cast<uint32_t>(parent_index));
    int res = set_codes(rfs, &e, ccode, gcode, 0);
    if (res != 0) return res;
    _set_be_16(e.lba, static_cast<uint32_t>(slot));
    std::memcpy(e.name, name.data(), name.size());
    _set_be_32(e.time, now);
    return write_entry(rfs, slot, &e) == 0 ? 0 : -1;
}

int apply_codes(Rfs *rfs, DirEntry *e, const char *ccode, const char *gcode, int copy) {
    return set_codes(rfs, e, ccode, gcode, copy);
}

void make_display_name(char out[27], const DirEntry *e) { display_name(out, e); }

namespace {
// Opens the directory entry file for writing, runs the work, closes it.
template <class F>
int with_open_image(Rfs *rfs, F &&work) {
    return rfs_guard([&]() -> int {
        int res = rfs_open(rfs, "r+b");
        if (res != 0) return res;
        try {
            res = work();
        } catch (...) {
            rfs_close(rfs);
            throw;
        }
        rfs_close(rfs);
        return res;
    });
}
}  // namespace

extern "C" {

int KDRVRFS_CDECL rfs_search(Rfs *rfs, DirEntry *entry, const char *diskpath) {
    return rfs_guard([&]() -> int { return search(rfs, entry, diskpath); });
}

int KDRVRFS_CDECL rfs_make_nametype(char *out, const DirEntry *entry) {
    display_name(out, entry);
    return 0;
}

int KDRVRFS_CDECL rfs_write(Rfs *rfs, const char *diskpath, const char *source) {
    return with_open_image(rfs, [&]() -> int {
        DirEntry e;
        int index = search(rfs, &e, diskpath);
        if (index < 0) return add_file(rfs, diskpath, source, 0, nullptr, nullptr, -1);
        return update_file(rfs, index, &e, source, diskpath);
    });
}

int KDRVRFS_CDECL rfs_mkdir(Rfs *rfs, const char *diskpath) {
    return with_open_image(rfs, [&]() -> int { return make_directory(rfs, diskpath, 0, nullptr, nullptr); });
}

int KDRVRFS_CDECL rfs_chmod(Rfs *rfs, const char *diskpath, unsigned int and_mask, unsigned int or_mask) {
    return with_open_image(rfs, [&]() -> int {
        DirEntry e;
        int index = search(rfs, &e, diskpath);
        if (index < 0) return index;
        uint32_t flags = (_get_be_16(e.flags) & and_mask) | or_mask;
        _set_be_16(e.flags, flags & 0xFFFF);
        return write_entry(rfs, index, &e) == 0 ? 0 : -1;
    });
}

int KDRVRFS_STDCALL Romfs_Chmod(const char *project, const char *diskpath, unsigned int and_mask,
                                unsigned int or_mask) {
    Rfs *rfs = nullptr;
    int res = rfs_init(&rfs, project);
    if (res != 0) return res;
    return rfs_chmod(rfs, diskpath, and_mask, or_mask);
}

}  // extern "C"
