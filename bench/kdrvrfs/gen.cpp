// Writes the benchmark tree for bench/kdrvrfs/run.sh into OUTDIR:
//   src/   2,000 files of mixed sizes (about 40 MB) in nested directories
//   bench.prj  a project storing all of them on a media type 6 image in img/
//   files.txt  the image path of every file, in project order
// Sizes come from a fixed pseudo-random sequence, so every run is the same.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kdrvrfs_bench_gen OUTDIR\n");
        return 2;
    }
    fs::path out = fs::absolute(argv[1]);
    fs::create_directories(out / "src");
    fs::create_directories(out / "img");
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    std::string prj = "[DirFile]\nName=" + (out / "img" / "rom.dir").string() + "\n";
    // Media type 6 ends at LBA 4291; with BC=6 the data area is LBAs 0..4285.
    prj += "[DatFile_00]\nName=" + (out / "img" / "rom0.dat").string() + "\nLbaTop=0\nLbaSiz=4286\n";
    prj += "[InitVolume]\nName=BENCH\nType=6\nBC=6\n[FileCode]\nCCode=01\nGCode=BNCH\n";
    prj += "[PATH]\nDIR0=" + (out / "src").string() + "/\n[File]\n";
    std::ofstream list(out / "files.txt");
    std::vector<char> buf(1 << 20);
    long long total = 0;
    for (int i = 0; i < 2000; ++i) {
        // 5 top directories, 8 below each, some files one level deeper still.
        std::string rel = "t" + std::to_string(i % 5) + "/s" + std::to_string(i / 5 % 8);
        if (i % 3 == 0) rel += "/deep";
        rel += "/file" + std::to_string(i) + ".bin";
        // Mostly small files, every 20th one large: about 40 MB in all.
        std::size_t size = i % 20 == 0 ? 100000 + next() % 300000 : 1000 + next() % 16000;
        fs::create_directories((out / "src" / rel).parent_path());
        for (std::size_t k = 0; k < size; ++k) buf[k % buf.size()] = static_cast<char>(next());
        std::ofstream f(out / "src" / rel, std::ios::binary);
        f.write(buf.data(), static_cast<std::streamsize>(size));
        total += static_cast<long long>(size);
        prj += "\"/" + rel + "\",$(DIR0)\"" + rel + "\",,,,\n";
        list << "/" << rel << "\n";
    }
    std::ofstream(out / "bench.prj") << prj;
    std::printf("%lld\n", total);
    return 0;
}
