// An image checker for the tests: reads the directory entry file and the data
// files itself (no library code) and checks every rule of the layout.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kdrvrfs_test {

struct DatSpec {
    std::string path;
    int top;
    int siz;
};

// Where the image lies and what the project says about it.
struct Layout {
    std::string dirfile;
    std::vector<DatSpec> datfiles;
};

struct CheckedEntry {
    int index;
    unsigned flags, pdir, lba, offset;
    uint32_t size;
    std::string name;  // display name
    std::string path;  // full path in the image ("/" for the root)
    std::string ccode, gcode;
    int copy_count;
    uint32_t time;
    int datfile = -1;       // files: index of the data file holding the data
    long long datpos = -1;  // files: position within it
};

struct CheckedImage {
    std::vector<std::string> problems;  // empty when the image is sound
    std::string disk_id, fs_type, version, volume_name;
    int attributes = 0, media_type = -1, bc = 0, destination = 0;
    uint32_t created = 0;
    int entry_count = 0;
    std::vector<CheckedEntry> entries;  // the used entries, by index
    std::vector<long long> use;         // per data file, sum of rounded sizes

    const CheckedEntry *find(const std::string &path) const;
    std::string problem_text() const;
};

// Checks: header fields; used entries contiguous from 0 with the root first;
// every pdir names an earlier directory; files inside their data file, packed
// in entry order with 8-byte rounding; data files at least as long as their
// data and (with tail_zero) zero behind it. `contents` maps image paths to the bytes expected.
CheckedImage check_image(const Layout &layout, const std::map<std::string, std::string> &contents = {},
                         bool tail_zero = true);

// Zone geometry from the published tables: ROM position of (lba, 0) for a
// media type, and the block size of an LBA.
long long rom_position(int media_type, int lba);
int rom_block_size(int media_type, int lba);
int rom_last_lba(int media_type);

std::string read_file(const std::string &path);

}  // namespace kdrvrfs_test
