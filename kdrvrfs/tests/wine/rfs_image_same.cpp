// rfs_image_same DIRFILE_A DIRFILE_B: exit 0 when two directory entry files
// are byte-identical apart from the time stamps that record when the image was
// made (the header's creation time and the times of directory entries, which
// are taken when a directory is created); else prints the first difference.
#include "support/image_check.h"

#include <cstdio>
#include <string>

using namespace kdrvrfs_test;

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rfs_image_same DIRFILE_A DIRFILE_B\n");
        return 2;
    }
    std::string a = read_file(argv[1]), b = read_file(argv[2]);
    if (a.size() != b.size() || a.size() < 18360) {
        std::printf("lengths differ or too short: %zu and %zu\n", a.size(), b.size());
        return 1;
    }
    std::size_t header = a.size() - 18360;
    int type = static_cast<unsigned char>(a[header + 15]);
    int bc = static_cast<unsigned char>(a[header + 40]) << 8 | static_cast<unsigned char>(a[header + 41]);
    if (type > 6 || bc < 1 || bc > rom_last_lba(type) + 1) {
        std::printf("header not readable\n");
        return 1;
    }
    auto mask = [](std::string &s, std::size_t at) { s.replace(at, 4, 4, '\0'); };
    mask(a, header + 36);
    mask(b, header + 36);
    int end = rom_last_lba(type), top = end - bc + 1;
    long long base = rom_position(type, top);
    for (int lba = end; lba >= top; --lba) {
        int n = rom_block_size(type, lba) / 48;
        for (int s = (lba == end ? 1 : 0); s < n; ++s) {
            std::size_t at = static_cast<std::size_t>(rom_position(type, lba) - base + s * 48);
            bool dir_a = static_cast<unsigned char>(a[at]) & 0x80, dir_b = static_cast<unsigned char>(b[at]) & 0x80;
            if (dir_a) mask(a, at + 44);
            if (dir_b) mask(b, at + 44);
        }
    }
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            std::printf("first difference at byte %zu: %02x and %02x\n", i, static_cast<unsigned char>(a[i]),
                        static_cast<unsigned char>(b[i]));
            return 1;
        }
    return 0;
}
