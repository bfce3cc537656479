/*
 * Checks a built image against its layout without using any library code. It reads the directory
 * entry file, takes the header from the start of that file's last block, walks the 48-byte entry
 * slots from that block backwards, and turns each used entry into a CheckedEntry with its full
 * path and its position in a data file. A pass per data file then compares the sorted data
 * positions with running 8-rounded sizes and checks the file's length and zero tail, and a last
 * pass compares expected contents. Broken rules are appended to problems as text; only a short
 * file, a bad media type or a bad bc stop early.
 */
#include "image_check.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kdrvrfs_test {

namespace {

// Block sizes indexed by the class numbers used in kZones. Every zone list ends with a class 1
// zone, so the last LBA, which holds the directory header, is always 18360 bytes long.
const int kBlock[9] = {19720, 18360, 17680, 16320, 14960, 13600, 12240, 10880, 9520};

// Per media type: the zones in LBA order as (class, count).
const std::vector<std::pair<int, int>> kZones[7] = {
    {{0, 268}, {1, 292}, {2, 274}, {2, 292}, {1, 292}},
    {{0, 268}, {1, 292}, {2, 274}, {3, 274}, {3, 274}, {2, 292}, {1, 292}},
    {{0, 268}, {1, 292}, {2, 274}, {3, 274}, {4, 274}, {4, 274}, {3, 274}, {2, 292}, {1, 292}},
    {{0, 268}, {1, 292}, {2, 274}, {3, 274}, {4, 274}, {5, 274}, {5, 274}, {4, 274}, {3, 274}, {2, 292}, {1, 292}},
    {{0, 268}, {1, 292}, {2, 274}, {3, 274}, {4, 274}, {5, 274}, {6, 274}, {6, 274}, {5, 274}, {4, 274}, {3, 274},
     {2, 292}, {1, 292}},
    {{0, 268}, {1, 292}, {2, 274}, {3, 274}, {4, 274}, {5, 274}, {6, 274}, {7, 204}, {7, 274}, {6, 274}, {5, 274},
     {4, 274}, {3, 274}, {2, 292}, {1, 292}},
    {{0, 268}, {1, 292}, {2, 274}, {3, 274}, {4, 274}, {5, 274}, {6, 274}, {7, 204}, {8, 204}, {7, 274}, {6, 274},
     {5, 274}, {4, 274}, {3, 274}, {2, 292}, {1, 292}},
};

// Big-endian readers; the image stores every multi-byte field most significant byte first.
unsigned be16(const unsigned char *p) { return unsigned(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Text of a fixed-width field, cut at the first NUL or at n bytes when the field has no NUL.
std::string field(const unsigned char *p, std::size_t n) {
    return std::string(reinterpret_cast<const char *>(p), strnlen(reinterpret_cast<const char *>(p), n));
}

// Rounds up to a multiple of 8: 0 stays 0, 13 becomes 16, 16 stays 16.
long long round8(long long n) { return (n + 7) / 8 * 8; }

}  // namespace

// A missing or unreadable file gives an empty string, which callers see as too short rather than
// as an error.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Total LBA count of the media type minus one. For type 0 this is 268 + 292 + 274 + 292 + 292 - 1
// = 1417.
int rom_last_lba(int type) {
    int n = 0;
    for (auto &z : kZones[type]) n += z.second;
    return n - 1;
}

// Sums the block sizes of all LBAs before lba, zone by zone. For type 0 and lba 300: 268 × 19720 +
// 32 × 18360 = 5872480. lba 0 gives 0, and lba one past the last gives the total length, which the
// length checks below rely on.
long long rom_position(int type, int lba) {
    long long pos = 0;
    for (auto &z : kZones[type]) {
        int n = lba < z.second ? lba : z.second;
        pos += static_cast<long long>(n) * kBlock[z.first];
        lba -= n;
        if (lba == 0) break;
    }
    return pos;
}

// Returns -1 for an LBA beyond the last zone.
int rom_block_size(int type, int lba) {
    for (auto &z : kZones[type]) {
        if (lba < z.second) return kBlock[z.first];
        lba -= z.second;
    }
    return -1;
}

const CheckedEntry *CheckedImage::find(const std::string &path) const {
    for (const CheckedEntry &e : entries)
        if (e.path == path) return &e;
    return nullptr;
}

std::string CheckedImage::problem_text() const {
    std::string s;
    for (const std::string &p : problems) s += p + "\n";
    return s;
}

CheckedImage check_image(const Layout &layout, const std::map<std::string, std::string> &contents,
                         bool tail_zero) {
    CheckedImage img;
    // Records a problem and lets checking go on, so one run reports every broken rule it can
    // reach.
    auto problem = [&](const std::string &p) { img.problems.push_back(p); };
    std::string dir = read_file(layout.dirfile);
    if (dir.size() < 18360) {
        problem("directory entry file shorter than one block");
        return img;
    }
    // The header is taken from the start of the last 18360 bytes, which assumes the file ends
    // exactly at the last LBA. A wrong length is reported at the length check below, but parsing
    // still goes on.
    const unsigned char *h = reinterpret_cast<const unsigned char *>(dir.data()) + dir.size() - 18360;
    img.disk_id = std::string(reinterpret_cast<const char *>(h), 10);
    img.fs_type = std::string(reinterpret_cast<const char *>(h) + 10, 2);
    img.version = std::string(reinterpret_cast<const char *>(h) + 12, 2);
    img.attributes = h[14];
    img.media_type = h[15];
    img.volume_name = field(h + 16, 20);
    img.created = be32(h + 36);
    img.bc = static_cast<int>(be16(h + 40));
    img.destination = h[42];
    // The header fields take 48 bytes: id, type, version, attributes, media type, volume name,
    // creation time at 36, bc at 40, destination at 42 and reserved bytes 43 to 47.
    if (img.disk_id != "kdrv-Multi" || img.fs_type != "02" || img.version != "01") problem("header identification");
    // Bit 0x80 must be set and the low six bits clear; bit 0x40 is not checked.
    if (!(img.attributes & 0x80) || (img.attributes & 0x3F)) problem("header attributes");
    for (int i = 43; i < 48; ++i)
        if (h[i]) problem("header reserved bytes");
    if (img.media_type > 6) {
        problem("media type");
        return img;
    }
    int type = img.media_type;
    // The directory occupies the last bc LBAs. For type 0 with bc 3, dir_end is 1417 and dir_top
    // is 1415.
    int dir_end = rom_last_lba(type), dir_top = dir_end - img.bc + 1;
    if (img.bc < 1 || dir_top < 0) {
        problem("bc");
        return img;
    }
    long long base = rom_position(type, dir_top);
    // The file must cover exactly the LBAs from dir_top to dir_end.
    if (static_cast<long long>(dir.size()) != rom_position(type, dir_end + 1) - base) problem("directory file length");

    // Slot positions, entry 0 after the header of the last block.
    std::vector<long long> slots;
    // Entries are numbered from the last block backwards, in ascending position within each block.
    // Slot 0 of the last block is skipped because the header fills it.
    for (int lba = dir_end; lba >= dir_top; --lba) {
        // A partial slot at a block's end is unused: 18360 / 48 gives 382 slots.
        int n = rom_block_size(type, lba) / 48;
        for (int s = (lba == dir_end ? 1 : 0); s < n; ++s) slots.push_back(rom_position(type, lba) - base + s * 48);
    }
    img.entry_count = static_cast<int>(slots.size());

    std::vector<long long> dat_base;
    std::vector<long long> capacity;
    for (const DatSpec &d : layout.datfiles) {
        dat_base.push_back(rom_position(type, d.top));
        // The number of bytes in the siz LBAs starting at top, which may span zones of different
        // block sizes.
        capacity.push_back(rom_position(type, d.top + d.siz) - rom_position(type, d.top));
    }
    img.use.assign(layout.datfiles.size(), 0);
    std::vector<long long> next_pos(layout.datfiles.size(), 0);
    std::vector<std::string> dat_bytes;
    for (const DatSpec &d : layout.datfiles) dat_bytes.push_back(read_file(d.path));

    bool free_seen = false;
    std::map<int, std::size_t> by_index;
    for (int i = 0; i < img.entry_count; ++i) {
        // Slots lying past the end of a short file end the walk.
        if (slots[i] + 48 > static_cast<long long>(dir.size())) break;
        const unsigned char *p = reinterpret_cast<const unsigned char *>(dir.data()) + slots[i];
        unsigned flags = be16(p);
        // Flags 0 marks a free slot. All 48 bytes must be zero, and any used entry after one is
        // reported.
        if (flags == 0) {
            free_seen = true;
            for (int k = 0; k < 48; ++k)
                if (p[k]) {
                    problem("free slot " + std::to_string(i) + " not zero");
                    break;
                }
            continue;
        }
        if (free_seen) problem("used entry " + std::to_string(i) + " after a free slot");
        CheckedEntry e;
        e.index = i;
        e.flags = flags;
        e.pdir = be16(p + 2);
        e.ccode = field(p + 4, 2);
        e.gcode = field(p + 6, 4);
        e.lba = be16(p + 10);
        e.size = be32(p + 12);
        e.copy_count = p[41];
        e.offset = be16(p + 42);
        e.time = be32(p + 44);
        bool is_dir = flags & 0x8000, is_file = flags & 0x4000;
        e.name = field(p + 16, 20);
        if (is_file) e.name += "." + field(p + 36, 5);
        std::string at = "entry " + std::to_string(i) + " (" + e.name + "): ";
        // Bit 0x2000 must be set, together with exactly one of the directory bit 0x8000 and the
        // file bit 0x4000.
        if (!(flags & 0x2000) || is_dir == is_file) problem(at + "type bits");
        if (i == 0) {
            if (!is_dir || e.pdir != 0xFFFE || e.name != "/") problem(at + "root");
            e.path = "/";
        } else {
            // by_index holds only entries already walked, so a parent must have a lower index and
            // must be a directory. If it is not, path stays empty and find never matches this
            // entry.
            auto parent = by_index.find(static_cast<int>(e.pdir));
            if (parent == by_index.end() || !(img.entries[parent->second].flags & 0x8000)) {
                problem(at + "pdir names no directory");
            } else {
                const std::string &pp = img.entries[parent->second].path;
                e.path = (pp == "/" ? "" : pp) + "/" + e.name;
            }
        }
        if (is_dir) {
            if (i > 0xFFFD) problem(at + "directory in a slot past 0xFFFD");
            // A directory has no size, offset, copy count or extension byte, and its lba field
            // holds its own slot index.
            if (e.size || e.offset || e.copy_count || p[36] || e.lba != static_cast<unsigned>(i))
                problem(at + "directory fields");
        } else if (is_file) {
            std::size_t k = 0;
            // The first data file whose LBA range [top, top + siz) holds the entry's lba owns it.
            for (; k < layout.datfiles.size(); ++k)
                if (static_cast<int>(e.lba) >= layout.datfiles[k].top &&
                    static_cast<int>(e.lba) < layout.datfiles[k].top + layout.datfiles[k].siz)
                    break;
            if (k == layout.datfiles.size()) {
                problem(at + "lba in no data file");
            } else {
                e.datfile = static_cast<int>(k);
                // The position of (lba, offset) relative to the data file's first byte. For type 0
                // with top 268, lba 269 and offset 40, this is one 18360-byte block plus 40,
                // giving 18400.
                e.datpos = rom_position(type, static_cast<int>(e.lba)) + e.offset - dat_base[k];
                if (e.offset >= static_cast<unsigned>(rom_block_size(type, static_cast<int>(e.lba))))
                    problem(at + "offset past its block");
                // Capacity is measured with the 8-rounded size, because the next file starts at
                // the rounded end.
                if (e.datpos + round8(e.size) > capacity[k]) problem(at + "data past the data file's range");
                // The sum of rounded sizes regardless of position. The tail check starts here, so
                // it matches the end of the data only when the files are packed.
                img.use[k] += round8(e.size);
            }
        }
        by_index[i] = img.entries.size();
        img.entries.push_back(e);
    }
    // Packing: within each data file, files in entry order at 0, 8-rounded.
    // Entry order and data order may differ after an update moved a file, so
    // compare the sorted positions with the running sums of the sizes. An
    // empty file takes no space: it shares its position with the next file.
    for (std::size_t k = 0; k < layout.datfiles.size(); ++k) {
        std::vector<const CheckedEntry *> files;
        for (const CheckedEntry &e : img.entries)
            if (e.datfile == static_cast<int>(k)) files.push_back(&e);
        // Ties on position sort by rounded size, so an empty file comes before the file that
        // shares its position. For A of 13 bytes at 0, empty B at 16 and C at 16, the expected
        // position goes 0, 16, 16, 24 with no problem.
        std::stable_sort(files.begin(), files.end(), [](const CheckedEntry *a, const CheckedEntry *b) {
            return a->datpos != b->datpos ? a->datpos < b->datpos : round8(a->size) < round8(b->size);
        });
        long long expect = 0, end_of_data = 0;
        for (const CheckedEntry *e : files) {
            if (e->datpos < expect)
                problem("data of " + e->path + " at " + std::to_string(e->datpos) + " overlaps the file before it");
            else if (e->datpos > expect)
                problem("data of " + e->path + " at " + std::to_string(e->datpos) + ", expected " +
                        std::to_string(expect));
            expect = e->datpos + round8(e->size);
            // The length requirement uses unrounded sizes, so the data file may end before the
            // padding of its last file.
            if (e->size) end_of_data = std::max(end_of_data, e->datpos + static_cast<long long>(e->size));
        }
        const std::string &bytes = dat_bytes[k];
        // At least 4 bytes are required even when the data file holds no data.
        if (static_cast<long long>(bytes.size()) < std::max<long long>(4, end_of_data))
            problem("data file " + std::to_string(k) + " shorter than its data");
        // Stops at the first nonzero byte past the data and reports its position.
        for (long long i = img.use[k]; tail_zero && i < static_cast<long long>(bytes.size()); ++i)
            if (bytes[static_cast<std::size_t>(i)] != 0) {
                problem("data file " + std::to_string(k) + " not zero behind its data at " + std::to_string(i));
                break;
            }
    }
    for (auto &[path, want] : contents) {
        const CheckedEntry *e = img.find(path);
        if (!e || e->datfile < 0) {
            problem("no file " + path);
            continue;
        }
        const std::string &bytes = dat_bytes[static_cast<std::size_t>(e->datfile)];
        std::size_t at = static_cast<std::size_t>(e->datpos);
        // The size must match. For non-empty expectations the bytes must also be present at datpos
        // and equal; an empty expectation checks the size alone.
        if (e->size != want.size() ||
            (!want.empty() && (bytes.size() < at + want.size() || bytes.compare(at, want.size(), want) != 0)))
            problem("contents of " + path);
    }
    return img;
}

}  // namespace kdrvrfs_test
