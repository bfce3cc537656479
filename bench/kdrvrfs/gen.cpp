// Writes the benchmark tree for bench/kdrvrfs/run.sh into OUTDIR:
//   src/   2,000 files of mixed sizes (about 40 MB) in nested directories
//   bench.prj  a project storing all of them on a media type 6 image in img/,
//              in one data file sized so that it is nearly full
//   updates.txt  "PATH SIZE" for the 100 updates of the benchmark: files 900
//              to 999, from the middle of the data file, alternately 8 bytes
//              longer and shorter, so that each one moves the data behind it
//              and the data file stays as full as it was
// Sizes come from a fixed pseudo-random sequence, so every run is the same.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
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
    std::string items;
    std::vector<std::string> paths;
    std::vector<long long> sizes;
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
        items += "\"/" + rel + "\",$(DIR0)\"" + rel + "\",,,,\n";
        paths.push_back("/" + rel);
        sizes.push_back(static_cast<long long>(size));
    }

    // Room for the data and for what the updates need beyond it: an update
    // first gives back the file's old space, then needs the new size to fit
    // strictly (use + size < capacity).
    auto round8 = [](long long n) { return (n + 7) / 8 * 8; };
    long long use = 0;
    for (long long n : sizes) use += round8(n);
    long long need = use + 1;
    std::ofstream updates(out / "updates.txt");
    for (int i = 0; i < 100; ++i) {
        std::size_t k = 900 + static_cast<std::size_t>(i);
        long long size = sizes[k] + (i % 2 == 0 ? 8 : -8);
        use -= round8(sizes[k]);
        need = std::max(need, use + size + 1);
        use += round8(size);
        sizes[k] = size;
        updates << paths[k] << " " << size << "\n";
    }
    // The data file starts at LBA 0 and takes as few LBAs of media type 6 as
    // hold that; its last LBA leaves less than one block free.
    const std::pair<int, long long> zones[] = {{268, 19720}, {292, 18360}, {274, 17680}, {274, 16320},
                                               {274, 14960}, {274, 13600}, {274, 12240}, {204, 10880},
                                               {204, 9520},  {274, 10880}, {274, 12240}, {274, 13600}};
    long long capacity = 0;
    int lbas = 0;
    for (const auto &[count, block] : zones)
        for (int n = 0; n < count && capacity < need; ++n, ++lbas) capacity += block;
    if (capacity < need) {
        std::fprintf(stderr, "kdrvrfs_bench_gen: the data does not fit\n");
        return 1;
    }

    std::string prj = "[DirFile]\nName=" + (out / "img" / "rom.dir").string() + "\n";
    // Media type 6 ends at LBA 4291; BC=6 leaves LBAs 0..4285 for data.
    prj += "[DatFile_00]\nName=" + (out / "img" / "rom0.dat").string() + "\nLbaTop=0\nLbaSiz=" +
           std::to_string(lbas) + "\n";
    prj += "[InitVolume]\nName=BENCH\nType=6\nBC=6\n[FileCode]\nCCode=01\nGCode=BNCH\n";
    prj += "[PATH]\nDIR0=" + (out / "src").string() + "/\n[File]\n" + items;
    std::ofstream(out / "bench.prj") << prj;
    std::printf("%lld\n", total);
    return 0;
}
