// Writes seed project files for the project-file fuzz target into a folder.
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    // Expects exactly one argument, the folder for the seeds; any other argument count exits with
    // 2 and writes nothing.
    if (argc != 2) return 2;
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::string base =
        "[DirFile]\nName=C:\\img\\rom.dir\n"
        "[DatFile_00]\nName=C:\\img\\d0.dat\nLbaTop=0\nLbaSiz=268\n"
        "[DatFile_01]\nName=d1.dat\nLbaTop=268\nLbaSiz=100\n"
        "[InitVolume]\nName=VOLUME\nProtect=ON\nType=3\nBC=2\nDC=7\n"
        "[FileCode]\nCCode=01\nGCode=AB9Z\nCC=12\nAttr=r\n"
        "[PATH]\nDIR0=C:\\src\\\nDIR1=/data/\n";
    // Four seeds: the full base with a macro source, a line without a source and a last field of
    // 255; a Shift-JIS name whose second byte is 0x5C with a lower-case $(dir1); a CRLF project
    // holding only a bare [File] line; and an 1100-byte name.
    const std::string seeds[] = {
        base + "[File]\n\"/a/b.bin\",$(DIR0)\"b.bin\",rh,,,\n\"/dir\",,h,01,ABCD,\n\"/c.x\",\"c.x\",,,,255\n",
        base + "[File]\n\"/\x82\xa0\x83\x5c.bin\",$(dir1)\"k.bin\",012345678ce,,,3\n",
        "[DirFile]\r\nName=x.dir\r\n[File]\r\n\"/a\",\"a\",,A,,\r\n",
        "[DirFile]\nName=" + std::string(1100, 'n') + "\n",
    };
    int n = 0;
    for (const std::string &s : seeds) {
        // Binary mode keeps the CRLF seed byte for byte; names run seed0.prj to seed3.prj in array
        // order.
        std::ofstream out(dir / ("seed" + std::to_string(n++) + ".prj"), std::ios::binary);
        out << s;
    }
    return 0;
}
