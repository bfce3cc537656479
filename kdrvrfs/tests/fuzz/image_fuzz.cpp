// Fuzz target: reading a damaged image. The input overlays the start of the
// directory entry file of a small sound image (one directory block: the header
// and 381 entry slots); the library then opens it, builds the directory tree,
// accounts the used space, prints the report, stores one file and updates
// another. Every outcome is allowed but a crash, a hang or a bad access.
#include "internal.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_dir;
std::string g_project;
std::string g_image;  // the sound directory entry file
std::string g_data;   // and its data file

void write(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void set_up() {
    char pattern[] = "/tmp/kdrvrfs-image-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_dir = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    write(g_dir + "/a.bin", std::string(100, 'a'));
    write(g_dir + "/b.bin", std::string(3000, 'b'));
    g_project = g_dir + "/p.prj";
    write(g_project, "[DirFile]\nName=" + g_dir + "/img.dir\n[DatFile_00]\nName=" + g_dir +
                         "/d0.dat\nLbaTop=0\nLbaSiz=2\n[DatFile_01]\nName=" + g_dir +
                         "/d1.dat\nLbaTop=2\nLbaSiz=1\n[InitVolume]\nType=0\nBC=1\n[FileCode]\nCCode=01\nGCode=ABCD\n"
                         "[File]\n\"/d/a.bin\",\"" + g_dir + "/a.bin\",,,,\n\"/b.bin\",\"" + g_dir + "/b.bin\",,,,\n");
    if (RomfsBuild(g_project.c_str(), nullptr) != 0) std::abort();
    g_image = read(g_dir + "/img.dir");
    g_data = read(g_dir + "/d0.dat");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (g_dir.empty()) set_up();
    std::string image = g_image;
    std::memcpy(image.data(), data, size < image.size() ? size : image.size());
    // Inputs longer than the block also change the length of the file.
    if (size > image.size() + 1 && data[image.size()] & 1) image.resize(image.size() - data[image.size() + 1]);
    write(g_dir + "/img.dir", image);
    write(g_dir + "/d0.dat", g_data);
    write(g_dir + "/d1.dat", std::string(4, '\0'));

    Rfs *rfs = nullptr;
    if (rfs_init(&rfs, g_project.c_str()) == 0) {
        RfsDirTree *root = nullptr;
        if (rfs_make_dirtree(rfs, &root) == 0) rfs_free_dirtree(root);
        if (rfs_open(rfs, "rb") == 0) {
            rfs_check_use_size(rfs);
            DirEntry e;
            rfs_search(rfs, &e, "/d/a.bin");
            rfs_close(rfs);
        }
        rfs_write(rfs, "/n.bin", (g_dir + "/a.bin").c_str());
    }
    RomfsDispFree(g_project.c_str(), nullptr);
    RomfsUpdateFs(g_project.c_str(), "/b.bin", nullptr);
    return 0;
}
