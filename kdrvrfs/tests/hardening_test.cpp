// Faults of the image rules taken literally, each shown by a case that would
// corrupt or misread an image: failing updates, directories updated as files,
// names whose second byte is a backslash, damaged sizes, positions and parents.
#include "internal.h"
#include "support/image_check.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kdrvrfs_test;

namespace {

class RfsHardeningTest : public ::testing::Test {
protected:
    TempDir dir;
    Recorder rec;
    Layout layout;
    std::string prj;

    // Media type 0, bc 1, one data file of 10 LBAs, DIR0 = src/.
    void make_project(const std::string &files) {
        layout.dirfile = (dir.path() / "img.dir").string();
        layout.datfiles = {{(dir.path() / "d0.dat").string(), 0, 10}};
        prj = dir.write("p.prj", "[DirFile]\nName=" + layout.dirfile + "\n[DatFile_00]\nName=" +
                                     layout.datfiles[0].path + "\nLbaTop=0\nLbaSiz=10\n[InitVolume]\nType=0\nBC=1\n" +
                                     "[FileCode]\nCCode=01\nGCode=ABCD\n[PATH]\nDIR0=" + (dir.path() / "src").string() +
                                     "/\n[File]\n" + files);
    }
    std::string source(const std::string &name, std::size_t n, char fill) {
        return dir.write("src/" + name, std::string(n, fill));
    }
    std::string snapshot() { return read_file(layout.dirfile) + "|" + read_file(layout.datfiles[0].path); }
    CheckedImage verify(const std::map<std::string, std::string> &contents = {}) {
        CheckedImage img = check_image(layout, contents);
        EXPECT_TRUE(img.problems.empty()) << img.problem_text();
        return img;
    }
    // Changes bytes of entry `index` in the directory entry file (bc 1).
    void patch_entry(int index, std::size_t field, const std::string &bytes) {
        std::string d = read_file(layout.dirfile);
        d.replace(static_cast<std::size_t>(48 + index * 48) + field, bytes.size(), bytes);
        dir.write("img.dir", d);
    }
    const std::string files3 = "\"/a.bin\",$(DIR0)\"a.bin\",,,,\n\"/b.bin\",$(DIR0)\"b.bin\",,,,\n"
                               "\"/c.bin\",$(DIR0)\"c.bin\",,,,\n";
    void build3() {
        source("a.bin", 100, 'a');
        source("b.bin", 50, 'b');
        source("c.bin", 30, 'c');
        make_project(files3);
        ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    }
};

// A source that can be measured but not read as a file (here a directory)
// used to be found out only after the data behind the old file had moved.
TEST_F(RfsHardeningTest, UpdateWithAnUnreadableSourceLeavesTheImage) {
    build3();
    std::filesystem::remove(dir.path() / "src" / "a.bin");
    std::filesystem::create_directories(dir.path() / "src" / "a.bin");
    std::string before = snapshot();
    EXPECT_EQ(RomfsUpdateFs(prj.c_str(), "/a.bin", Recorder::message_func()), -122);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(readable(rec.messages[0].text),
              readable(sjis("ファイル '" + (dir.path() / "src" / "a.bin").string() + "' がオープンできません\n")));
    EXPECT_EQ(snapshot(), before);
    verify({{"/a.bin", std::string(100, 'a')}, {"/b.bin", std::string(50, 'b')}, {"/c.bin", std::string(30, 'c')}});
}

// A data file shorter than its entries say: the move writes only what it read,
// and the bytes it could not read stay as they were, never leftover memory.
TEST_F(RfsHardeningTest, MoveWritesOnlyTheBytesItRead) {
    build3();
    std::string dat = read_file(layout.datfiles[0].path);
    dir.write("d0.dat", dat.substr(0, 130));  // b cut after 26 of its 50 bytes, c gone
    source("a.bin", 200, 'A');
    ASSERT_EQ(RomfsUpdateFs(prj.c_str(), "/a.bin", Recorder::message_func()), 0);
    std::string after = read_file(layout.datfiles[0].path);
    EXPECT_EQ(after.substr(0, 26), std::string(26, 'b'));
    EXPECT_EQ(after.substr(26, 62), std::string(62, 'a'));  // left as they were
    EXPECT_EQ(after.substr(88, 200), std::string(200, 'A'));
    verify({{"/a.bin", std::string(200, 'A')}});
}

TEST_F(RfsHardeningTest, UpdateOfADirectoryIsRefused) {
    source("d", 10, 'x');
    make_project("\"/d\",,,,,\n");
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    make_project("\"/d\",,,,,\n\"/d\",$(DIR0)\"d\",,,,\n");  // a file item on the directory's path
    std::string before = snapshot();
    rec.messages.clear();
    EXPECT_EQ(RomfsUpdateFs(prj.c_str(), "/d", Recorder::message_func()), -117);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(readable(rec.messages[0].text), readable(sjis("/d はディレクトリです。ファイルとして更新できません\n")));
    EXPECT_EQ(snapshot(), before);
    verify();

    Rfs *r = nullptr;
    ASSERT_EQ(rfs_init(&r, prj.c_str()), 0);
    EXPECT_EQ(rfs_write(r, "/", (dir.path() / "src" / "d").string().c_str()), -117);
    EXPECT_EQ(snapshot(), before);
    verify();
}

// 0x95 0x5C and 0x83 0x5C are kanji whose second byte is the backslash byte.
TEST_F(RfsHardeningTest, ShiftJisNamesWithABackslashSecondByte) {
    const std::string hyo = "\x95\x5C", so = "\x83\x5C";
    source("k.bin", 40, 'k');
    std::string dest = "/" + hyo + "/" + so + ".bin";
    make_project("\"" + dest + "\",$(DIR0)\"k.bin\",,,,\n");
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    CheckedImage img = verify({{dest, std::string(40, 'k')}});
    ASSERT_EQ(img.entries.size(), 3u);
    EXPECT_EQ(img.entries[1].path, "/" + hyo);

    Rfs *r = nullptr;
    ASSERT_EQ(rfs_init(&r, prj.c_str()), 0);
    ASSERT_EQ(rfs_open(r, "rb"), 0);
    DirEntry e;
    EXPECT_EQ(rfs_search(r, &e, dest.c_str()), 2);
    EXPECT_EQ(rfs_search(r, &e, ("/" + hyo + "\\" + so + ".bin").c_str()), 2);
    rfs_close(r);
    // An update finds the stored file instead of storing a second one.
    source("k.bin", 80, 'K');
    ASSERT_EQ(RomfsUpdateFs(prj.c_str(), dest.c_str(), Recorder::message_func()), 0);
    EXPECT_EQ(verify({{dest, std::string(80, 'K')}}).entries.size(), 3u);
    EXPECT_EQ(rfs_mkdir(r, ("/" + hyo).c_str()), -117);
    verify({{dest, std::string(80, 'K')}});
}

// Damaged sizes and positions: a size near 4 GiB that wraps to 0 when rounded
// in 32 bits, and data placed past the end of its data file.
TEST_F(RfsHardeningTest, DamagedSizesAndPositionsEndInAnError) {
    struct Case {
        const char *what;
        std::vector<std::pair<std::size_t, std::string>> patches;  // field offset, bytes
        int code;
    } cases[] = {
        {"size 0xFFFFFFFC", {{12, std::string("\xFF\xFF\xFF\xFC", 4)}}, -120},
        {"size past the data file", {{12, std::string("\x00\x10\x00\x00", 4)}}, -120},
        {"offset past the data file", {{10, std::string("\x00\x09", 2)}, {42, std::string("\xFF\xFF", 2)}}, -120},
        {"lba in no data file", {{10, std::string("\x00\x0A", 2)}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build3();
        for (auto &[field, bytes] : c.patches) patch_entry(1, field, bytes);  // /a.bin
        source("n.bin", 8, 'n');
        std::string before = snapshot();
        rec.messages.clear();
        Rfs *r = nullptr;
        ASSERT_EQ(rfs_init(&r, prj.c_str()), 0);
        int res = rfs_write(r, "/n.bin", (dir.path() / "src" / "n.bin").string().c_str());
        EXPECT_EQ(res, c.code);
        EXPECT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(snapshot(), before);
        EXPECT_NE(RomfsUpdateFs(prj.c_str(), "/b.bin", Recorder::message_func()), 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_NE(RomfsDispFree(prj.c_str(), Recorder::message_func()), 0);
    }
}

TEST_F(RfsHardeningTest, ParentsThatLoopFailLikeMissingParents) {
    struct Case {
        const char *what;
        int index;
        unsigned pdir;
        const char *message;
    } cases[] = {
        {"missing parent", 2, 40, "親が見つからない ? dirid=2 name=b pdir=40,28\n"},
        {"own parent", 1, 1, "親が見つからない ? dirid=1 name=a pdir=1,1\n"},
        {"child as parent", 1, 2, "親が見つからない ? dirid=1 name=a pdir=2,2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        make_project("\"/a/b/c\",,,,,\n");
        ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
        patch_entry(c.index, 2, std::string{static_cast<char>(c.pdir >> 8), static_cast<char>(c.pdir & 0xFF)});
        rec.messages.clear();
        RfsDirTree *root = reinterpret_cast<RfsDirTree *>(&rec);
        EXPECT_EQ(Romfs_MakeRfsDirTree(prj.c_str(), Recorder::message_func(), &root), -1);
        EXPECT_EQ(root, nullptr);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, sjis(c.message));
        EXPECT_EQ(rec.messages[0].code, -1);
    }
}

}  // namespace
