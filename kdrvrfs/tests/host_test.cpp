// The project operations and primitives as a host sees them through
// libkdrvrfs.so: what reaches its callbacks, and the results it is handed.
#include "kdrvrfs.h"
#include "support/image_check.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace kdrvrfs_test;

namespace {

// printf of a Shift-JIS format with one text argument.
std::string format1(const std::string &fmt, const std::string &arg) {
    // snprintf cuts anything past 1023 bytes; the messages compared here are far shorter.
    char buf[1024];
    std::snprintf(buf, sizeof buf, fmt.c_str(), arg.c_str());
    return buf;
}

// Each test gets a fresh temporary folder, recorder and layout, so images and recorded callbacks
// never carry over between tests.
class RfsHostTest : public ::testing::Test {
protected:
    TempDir dir;
    Recorder rec;
    Layout layout;

    // A project of one data file (LBAs 0..9) on media type 0 with one
    // directory LBA; `files` are its [File] lines.
    std::string project(const std::string &files = "", const std::string &name = "p.prj",
                        const std::string &image = "img") {
        // The layout must name the same files as the project text, or check_image would inspect
        // files the library never wrote.
        layout.dirfile = (dir.path() / (image + ".dir")).string();
        // One data file covering LBAs 0..9, matching LbaTop=0 and LbaSiz=10 below.
        layout.datfiles = {{(dir.path() / (image + ".dat")).string(), 0, 10}};
        // DIR0 ends in a slash, so $(DIR0)"a.bin" resolves to the path dir.write("src/a.bin")
        // returns, which the console lines further down expect verbatim.
        return dir.write(name, "[DirFile]\nName=" + layout.dirfile + "\n[DatFile_00]\nName=" +
                                   layout.datfiles[0].path + "\nLbaTop=0\nLbaSiz=10\n[InitVolume]\nType=0\nBC=1\n"
                                   "[FileCode]\nCCode=01\nGCode=ABCD\n[PATH]\nDIR0=" +
                                   (dir.path() / "src").string() + "/\n[File]\n" + files);
    }
    // A path that is never written, so every load of it fails.
    std::string missing() const { return (dir.path() / "none.prj").string(); }

    // Each problem becomes a non-fatal failure, so a test keeps running and still gets the entries
    // to inspect.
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
        // Every failed init or format returns -118, while the message it sends carries -113.
        EXPECT_EQ(rfs_init(&r, path.c_str()), -118);
        // A failed init leaves the output pointer null.
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(Romfs_Format(path.c_str()), -118);
        // One message per call: rfs_init's and Romfs_Format's.
        ASSERT_EQ(rec.messages.size(), 2u);
        for (const Message &m : rec.messages) {
            EXPECT_EQ(m.kind, "error");
            EXPECT_EQ(readable(m.text), readable(want));
            EXPECT_EQ(m.code, -113);
            EXPECT_EQ(m.buttons, std::vector<std::string>{"OK"});
        }
    }
}

TEST_F(RfsHostTest, MessagesOfALoadReachTheHost) {
    // A project written on Windows: CRLF line ends, an invalid default code.
    std::string prj = dir.write("crlf.prj", crlf(read_file(project()) + "[FileCode]\nCCode=A\n"));
    // The appended [FileCode] section's CCode=A is read despite the CRLF line ends and the valid
    // section before it, so the format stops with -118.
    EXPECT_EQ(Romfs_Format(prj.c_str()), -118);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(readable(rec.messages[0].text), readable(sjis("会社コード文字列が 2文字ありません A\n")));
    EXPECT_EQ(rec.messages[0].code, -118);

    // A [File] line short of its sixth field, loaded by a build: the message
    // comes between the console's begin and end.
    rec.events.clear();
    // Five fields where six are needed: the three trailing commas leave the line one field short.
    prj = project("\"/a.bin\",$(DIR0)\"a.bin\",,,\n");
    EXPECT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), -118);
    // The message event carries the code, the Shift-JIS text and the offending line in brackets.
    EXPECT_EQ(rec.events, (std::vector<std::string>{
                              "begin Build Status", "print Project File = " + prj + "\n",
                              "message -118 " + sjis("引数が足りません") + " [\"/a.bin\",$(DIR0)\"a.bin\",,,]\n", "end"}));
}

// ---- Context and callbacks -------------------------------------------------------

TEST_F(RfsHostTest, InitTwiceHandsOutTheSameContextReloaded) {
    std::string first = project("", "first.prj", "first");
    ASSERT_EQ(Romfs_Format(first.c_str()), 0);
    std::string second = project("", "second.prj", "second");
    ASSERT_EQ(Romfs_Format(second.c_str()), 0);
    Rfs *a = nullptr, *b = nullptr;
    ASSERT_EQ(rfs_init(&a, first.c_str()), 0);
    EXPECT_EQ(std::string(a->dirname), (dir.path() / "first.dir").string());
    ASSERT_EQ(rfs_init(&b, second.c_str()), 0);
    // Both calls hand out one shared context, so the first pointer now also sees the second
    // project's directory file.
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::string(b->dirname), (dir.path() / "second.dir").string());
}

// Every project operation that takes a message function installs it first:
// a null one removes the function installed before, for later calls too.
TEST_F(RfsHostTest, ANullMessageFunctionRemovesTheInstalledOne) {
    std::string none = missing();
    struct Case {
        const char *what;
        // A plain function pointer: the lambdas capture nothing and take the project path as an
        // argument instead.
        int (*call)(const char *project, RomfsMessageFunc msg);
        int result;
    } cases[] = {
        {"RomfsBuild", [](const char *p, RomfsMessageFunc m) { return RomfsBuild(p, m); }, -118},
        {"RomfsUpdate", [](const char *p, RomfsMessageFunc m) { return RomfsUpdate(p, "x.bin", m); }, -118},
        {"RomfsUpdateFs", [](const char *p, RomfsMessageFunc m) { return RomfsUpdateFs(p, "/x.bin", m); }, -118},
        {"RomfsDispFree", [](const char *p, RomfsMessageFunc m) { return RomfsDispFree(p, m); }, -118},
        {"Romfs_MakeRfsDirTree",
         [](const char *p, RomfsMessageFunc m) {
             RfsDirTree *root = nullptr;
             return Romfs_MakeRfsDirTree(p, m, &root);
         },
         -118},
        {"Romfs_FreeRfsDirTree", [](const char *, RomfsMessageFunc m) { return Romfs_FreeRfsDirTree(m, nullptr); },
         0},
    };
    Rfs *r = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Romfs_SetMessageFunc(Recorder::message_func());
        rec.messages.clear();
        // Called with null after the recorder was installed: the failure is heard by nobody.
        EXPECT_EQ(c.call(none.c_str(), nullptr), c.result);
        EXPECT_EQ(rfs_init(&r, none.c_str()), -118);  // installs nothing itself
        // rfs_init's own failure stays silent too, which shows the null replaced the earlier
        // function for later calls as well.
        EXPECT_TRUE(rec.messages.empty());
        // And the function passed is installed in place of none.
        Romfs_SetMessageFunc(nullptr);
        EXPECT_EQ(c.call(none.c_str(), Recorder::message_func()), c.result);
        EXPECT_EQ(rfs_init(&r, none.c_str()), -118);
        // Failing calls give two messages, their own and rfs_init's; Romfs_FreeRfsDirTree succeeds
        // silently, leaving only rfs_init's one.
        EXPECT_EQ(rec.messages.size(), c.result ? 2u : 1u);
    }
}

// Only the build, the updates and the free-space report use the console.
TEST_F(RfsHostTest, ConsoleCallbacksAroundEachProjectOperation) {
    std::string src = dir.write("src/a.bin", "0123456789");
    std::string prj = project("\"/a.bin\",$(DIR0)\"a.bin\",,,,\n");
    std::string none = missing();
    // The "tree" case fills root and "free tree" frees it, so these cases must stay in this order.
    RfsDirTree *root = nullptr;
    struct Case {
        const char *what;
        // std::function is needed because these lambdas capture prj, src, none and root by
        // reference.
        std::function<int()> call;
        int result;
        // Only these event kinds are compared; messages recorded in between are filtered out.
        std::vector<std::string> console;  // begin, print and end events
    } cases[] = {
        {"build", [&] { return RomfsBuild(prj.c_str(), Recorder::message_func()); }, 0,
         {"begin Build Status", "print Project File = " + prj + "\n", "print FILE /a.bin <- " + src + "\n", "end"}},
        {"update", [&] { return RomfsUpdate(prj.c_str(), src.c_str(), Recorder::message_func()); }, 0,
         {"begin Update Status", "print Project File = " + prj + "\n", "print UPDATE /a.bin <- " + src + "\n",
          "end"}},
        {"update-fs", [&] { return RomfsUpdateFs(prj.c_str(), "/a.bin", Recorder::message_func()); }, 0,
         {"begin Update Status", "print Project File = " + prj + "\n", "print UPDATE /a.bin <- " + src + "\n",
          "end"}},
        {"failed build", [&] { return RomfsBuild(none.c_str(), Recorder::message_func()); }, -118,
         {"begin Build Status", "print Project File = " + none + "\n", "end"}},
        {"failed report", [&] { return RomfsDispFree(none.c_str(), Recorder::message_func()); }, -118,
         {"begin Free Size", "end"}},
        {"chmod", [&] { return Romfs_Chmod(prj.c_str(), "/a.bin", 0xFFFF, 0x1000); }, 0, {}},
        {"failed chmod", [&] { return Romfs_Chmod(prj.c_str(), "/none", 0xFFFF, 0x1000); }, -113, {}},
        {"tree", [&] { return Romfs_MakeRfsDirTree(prj.c_str(), Recorder::message_func(), &root); }, 0, {}},
        {"free tree", [&] { return Romfs_FreeRfsDirTree(Recorder::message_func(), root); }, 0, {}},
        {"failed tree", [&] { return Romfs_MakeRfsDirTree(none.c_str(), Recorder::message_func(), &root); }, -118,
         {}},
        {"format", [&] { return Romfs_Format(prj.c_str()); }, 0, {}},
        {"failed format", [&] { return Romfs_Format(none.c_str()); }, -118, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec.events.clear();
        EXPECT_EQ(c.call(), c.result);
        std::vector<std::string> console;
        // Filters out message and debug events, keeping console begin, print and end in their
        // order.
        for (const std::string &e : rec.events)
            if (e.rfind("begin ", 0) == 0 || e.rfind("print ", 0) == 0 || e == "end") console.push_back(e);
        EXPECT_EQ(console, c.console);
    }
    // The report prints its lines between its begin and end.
    ASSERT_EQ(RomfsDispFree(prj.c_str(), Recorder::message_func()), 0);
    // A successful report opens with the "Free Size" title and ends its printing with a lone
    // newline before "end".
    EXPECT_EQ(rec.titles.back(), "Free Size");
    EXPECT_EQ(rec.events.back(), "end");
    EXPECT_EQ(rec.printed.back(), "\n");
}

// ---- Directory tree ------------------------------------------------------------

TEST_F(RfsHostTest, AFreshImageIsASingleNode) {
    std::string prj = project();
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    RfsDirTree *root = nullptr;
    ASSERT_EQ(Romfs_MakeRfsDirTree(prj.c_str(), Recorder::message_func(), &root), 0);
    ASSERT_NE(root, nullptr);
    // A formatted image holds only the root: dirid 0, named "/", with no child, sibling or next
    // node.
    EXPECT_EQ(root->dirid, 0);
    EXPECT_STREQ(root->name, "/");
    EXPECT_EQ(root->child, nullptr);
    EXPECT_EQ(root->sibling, nullptr);
    EXPECT_EQ(root->next, nullptr);
    EXPECT_EQ(Romfs_FreeRfsDirTree(Recorder::message_func(), root), 0);
}

TEST_F(RfsHostTest, TreePrimitivesAndTheNoNodeCase) {
    dir.write("src/x.bin", "x");
    std::string prj = project("\"/d/x.bin\",$(DIR0)\"x.bin\",,,,\n\"/y\",,,,,\n");
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    Rfs *r = nullptr;
    ASSERT_EQ(rfs_init(&r, prj.c_str()), 0);
    // Walks the next chain and writes each node as dirid:name(child,sibling), so one string checks
    // every link.
    auto shape = [](const RfsDirTree *n) {
        std::string s;
        for (; n; n = n->next)
            s += std::to_string(n->dirid) + ":" + n->name + "(" + (n->child ? n->child->name : "") + "," +
                 (n->sibling ? n->sibling->name : "") + ") ";
        return s;
    };
    // Dirids follow creation order: /d/x.bin makes d (1) and x.bin (2), then /y (3); d and y share
    // the root as siblings.
    const std::string want = "0:/(d,) 1:d(x.bin,y) 2:x.bin(,) 3:y(,) ";

    // rfs_make_dirtree opens and closes the stream itself.
    RfsDirTree *opened = nullptr;
    ASSERT_EQ(rfs_make_dirtree(r, &opened), 0);
    EXPECT_EQ(shape(opened), want);
    // -1 because rfs_make_dirtree already closed the stream it opened.
    EXPECT_EQ(rfs_close(r), -1);
    // _rfs_make_dirtree works on the stream the caller opened and leaves it open.
    ASSERT_EQ(rfs_open(r, "rb"), 0);
    RfsDirTree *direct = nullptr;
    ASSERT_EQ(_rfs_make_dirtree(r, &direct), 0);
    EXPECT_EQ(shape(direct), want);
    // 0 here because _rfs_make_dirtree left the caller's stream open.
    EXPECT_EQ(rfs_close(r), 0);
    // The two trees are built separately and each is freed once.
    EXPECT_EQ(rfs_free_dirtree(opened), 0);
    EXPECT_EQ(rfs_free_dirtree(direct), 0);

    // Every slot free, the root's too: no node, -1 and no tree, without a message.
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    std::string d = read_file(layout.dirfile);
    // Zeroes the 48-byte slot after the header, the root entry of a bc 1 image.
    d.replace(48, 48, std::string(48, '\0'));
    dir.write("img.dir", d);
    rec.messages.clear();
    ASSERT_EQ(rfs_init(&r, prj.c_str()), 0);
    // Pre-set to non-null so the test sees each call reset it to null.
    RfsDirTree *none = opened;  // any non-null value
    EXPECT_EQ(rfs_make_dirtree(r, &none), -1);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(rfs_open(r, "rb"), 0);
    none = direct;
    EXPECT_EQ(_rfs_make_dirtree(r, &none), -1);
    EXPECT_EQ(none, nullptr);
    rfs_close(r);
    none = direct;
    EXPECT_EQ(Romfs_MakeRfsDirTree(prj.c_str(), Recorder::message_func(), &none), -1);
    EXPECT_EQ(none, nullptr);
    // A missing tree is reported only by the -1 result, not through the message function.
    EXPECT_TRUE(rec.messages.empty());
}

// ---- Formatting and storing ------------------------------------------------------

TEST_F(RfsHostTest, FormattingTwiceGivesTheSameFilesApartFromTheTimeStamps) {
    dir.write("src/a.bin", std::string(300, 'a'));
    std::string prj = project("\"/a.bin\",$(DIR0)\"a.bin\",,,,\n");
    ASSERT_EQ(RomfsBuild(prj.c_str(), Recorder::message_func()), 0);
    // The header's creation time (bytes 36..39) and the root entry's time
    // (bytes 44..47 of the entry after the header) are masked.
    auto image = [&] {
        std::string d = read_file(layout.dirfile);
        d.replace(36, 4, "TTTT");
        d.replace(48 + 44, 4, "TTTT");
        return d + "|" + read_file(layout.datfiles[0].path);
    };
    // Formatting after a build discards the stored file; doing it twice gives identical bytes
    // outside the masked time stamps.
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    std::string first = image();
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    EXPECT_EQ(image(), first);
    // The formatted data file is just four zero bytes, whatever the build stored there before.
    EXPECT_EQ(read_file(layout.datfiles[0].path), std::string(4, '\0'));
    EXPECT_EQ(verify().entries.size(), 1u);
}

TEST_F(RfsHostTest, WriteUnderAMissingParentCreatesNothing) {
    std::string src = dir.write("src/a.bin", "abc");
    std::string prj = project();
    ASSERT_EQ(Romfs_Format(prj.c_str()), 0);
    Rfs *r = nullptr;
    ASSERT_EQ(rfs_init(&r, prj.c_str()), 0);
    // The second round runs on the image the first left, so it also shows that the first added
    // nothing.
    for (const char *parent : {"/e", "/e/f"}) {
        SCOPED_TRACE(parent);
        rec.messages.clear();
        EXPECT_EQ(rfs_write(r, (std::string(parent) + "/a.bin").c_str(), src.c_str()), -113);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(readable(rec.messages[0].text), readable(format1(sjis("ディレクトリ %s がありません\n"), parent)));
        EXPECT_EQ(rec.messages[0].code, -113);
        CheckedImage img = verify();
        // Only the root remains, img.use[0] stays 0 and the data file keeps its four zero bytes,
        // so the failed write changed neither entries nor data.
        EXPECT_EQ(img.entries.size(), 1u);
        EXPECT_EQ(img.use[0], 0);
        EXPECT_EQ(read_file(layout.datfiles[0].path), std::string(4, '\0'));
    }
}

}  // namespace
