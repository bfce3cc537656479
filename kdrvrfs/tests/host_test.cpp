// The project operations and primitives as a host sees them through
// libkdrvrfs.so: what reaches its callbacks, and the results it is handed.
#include "kdrvrfs.h"
#include "support/image_check.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace kdrvrfs_test;

namespace {

// printf of a Shift-JIS format with one text argument.
std::string format1(const std::string &fmt, const std::string &arg) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, fmt.c_str(), arg.c_str());
    return buf;
}

class RfsHostTest : public ::testing::Test {
protected:
    TempDir dir;
    Recorder rec;
    Layout layout;

    // A project of one data file (LBAs 0..9) on media type 0 with one
    // directory LBA; `files` are its [File] lines.
    std::string project(const std::string &files = "", const std::string &name = "p.prj",
                        const std::string &image = "img") {
        layout.dirfile = (dir.path() / (image + ".dir")).string();
        layout.datfiles = {{(dir.path() / (image + ".dat")).string(), 0, 10}};
        return dir.write(name, "[DirFile]\nName=" + layout.dirfile + "\n[DatFile_00]\nName=" +
                                   layout.datfiles[0].path + "\nLbaTop=0\nLbaSiz=10\n[InitVolume]\nType=0\nBC=1\n"
                                   "[FileCode]\nCCode=01\nGCode=ABCD\n[PATH]\nDIR0=" +
                                   (dir.path() / "src").string() + "/\n[File]\n" + files);
    }
    std::string missing() const { return (dir.path() / "none.prj").string(); }

    CheckedImage verify() {
        CheckedImage img = check_image(layout);
        EXPECT_TRUE(img.problems.empty()) << img.problem_text();
        return img;
    }
};

// ---- Loading the project file ----------------------------------------------------

TEST_F(RfsHostTest, AProjectThatCannotBeReadIsReportedAsNotOpened) {
    // A directory opens on POSIX hosts but gives a read error.
    for (const std::string &path : {missing(), dir.path().string()}) {
        SCOPED_TRACE(path);
        std::string want = format1(sjis("プロジェクトファイル %s をオープンできません\n"), path);
        rec.messages.clear();
        Rfs *r = nullptr;
        EXPECT_EQ(rfs_init(&r, path.c_str()), -118);
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(Romfs_Format(path.c_str()), -118);
        ASSERT_EQ(rec.messages.size(), 2u);
        for (const Message &m : rec.messages) {
            EXPECT_EQ(m.kind, "error");
            EXPECT_EQ(readable(m.text), readable(want));
            EXPECT_EQ(m.code, -113);
            EXPECT_EQ(m.buttons, std::vector<std::string>{"OK"});
        }
    }
}

}  // namespace
