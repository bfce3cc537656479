// Writes seed inputs for the image fuzz target: the first block of sound
// directory entry files (entries of files and directories, a second level).
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void be16(std::string &s, std::size_t at, unsigned v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v);
}

void be32(std::string &s, std::size_t at, unsigned v) {
    be16(s, at, v >> 16);
    be16(s, at + 2, v & 0xFFFF);
}

// Entry i (0 is the root) with flags, parent, lba, size, offset and name.
void entry(std::string &s, int i, unsigned flags, unsigned pdir, unsigned lba, unsigned size, unsigned offset,
           const std::string &name, const std::string &ext) {
    std::size_t at = 48 + static_cast<std::size_t>(i) * 48;
    be16(s, at, flags);
    be16(s, at + 2, pdir);
    s.replace(at + 4, 6, "01ABCD");
    be16(s, at + 10, lba);
    be32(s, at + 12, size);
    s.replace(at + 16, name.size(), name);
    s.replace(at + 36, ext.size(), ext);
    be16(s, at + 42, offset);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    std::string s(18360, '\0');
    s.replace(0, 14, "kdrv-Multi0201");
    s[14] = static_cast<char>(0x80);
    be16(s, 40, 1);
    entry(s, 0, 0xA000, 0xFFFE, 0, 0, 0, "/", "");
    entry(s, 1, 0xA000, 0, 1, 0, 0, "d", "");
    entry(s, 2, 0x6000, 1, 0, 100, 0, "a", "bin");
    entry(s, 3, 0x6000, 0, 0, 3000, 104, "b", "bin");
    std::ofstream(dir / "seed0", std::ios::binary) << s.substr(0, 48 * 6);
    entry(s, 4, 0xA800, 1, 4, 0, 0, "e", "");
    entry(s, 5, 0x7000, 4, 0, 8, 3104, "c", "");
    std::ofstream(dir / "seed1", std::ios::binary) << s.substr(0, 48 * 8);
    return 0;
}
