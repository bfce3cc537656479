// Reading and writing the options file, and where it is found. Every test
// here runs against the private home directories of private_home.h.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cnvopts.h"
#include "private_home.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Every field in record order.
const char *const kNames[] = {
    "dir", "header", "file", "label", "scale", "veldinfo", "nocomdef", "vtxshare",
    "vtxcache", "strictflat", "noalignpad", "outobj", "nogeomclr", "regmask",
    "outmask", "preview", "vtxseg", "imgseg", "tlutseg", "strictcidx", "vtxload",
    "noreduct",
};

// Names the six fields whose file line is the bare keyword with no value after it; once read, such
// a field holds the keyword itself, for example "-nocomdef".
bool is_flag(const std::string &name) {
    for (const char *f : {"nocomdef", "strictflat", "noalignpad", "nogeomclr", "strictcidx", "noreduct"})
        if (name == f) return true;
    return false;
}

// Reads every field back through get_cnvopt in kNames order. Comparing it with record() therefore
// checks the whole record, so a stray write into an unrelated field fails the test.
Fields snapshot() {
    Fields all;
    for (const char *n : kNames) all.emplace_back(n, get_cnvopt(n));
    return all;
}

// The record with the given fields set and all others empty.
Fields record(const Fields &set) {
    Fields all;
    for (const char *n : kNames) {
        std::string value;
        // If a name appears twice in set, the later entry wins, because the loop keeps overwriting
        // value.
        for (const auto &[name, v] : set)
            if (name == n) value = v;
        all.emplace_back(n, value);
    }
    return all;
}

// Ends each item with a newline, so an empty item becomes a blank line, {"a", ""} gives "a\n\n",
// and an empty vector gives "".
std::string lines(const std::vector<std::string> &items) {
    std::string text;
    for (const std::string &s : items) text += s + "\n";
    return text;
}

class OptionsFile : public ::testing::Test {
protected:
    // Each test starts with no options file and an empty ngops record, so a file or field left by
    // one test cannot feed the next.
    void SetUp() override {
        REQUIRE_PRIVATE_HOME();
        path_ = private_home::options_path();
        // home_ is path_ up to its last slash: "/h/u/.veldcnvops" gives "/h/u", the first line
        // getcnvoptpath traces.
        home_ = path_.substr(0, path_.rfind('/'));
        // remove_all rather than remove, since some tests leave a directory at path_ to make
        // opening fail.
        std::filesystem::remove_all(path_);
        ngops = {};
    }
    void TearDown() override {
        // path_ stays empty if SetUp stopped before assigning it; the check keeps remove_all away
        // from an empty path in that case.
        if (!path_.empty()) std::filesystem::remove_all(path_);
        ngops = {};
    }

    void put(const std::string &text) {
        // Binary mode writes the text byte for byte, so a case with "\r\n" really puts a carriage
        // return in the file.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string contents() {
        // A missing file yields an empty string rather than an error.
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Reads the file; returns its trace on standard output.
    std::string read() {
        ::testing::internal::CaptureStdout();
        read_convert_options();
        // CaptureStdout redirects the descriptor, so anything still in stdio's buffer must be
        // flushed before the capture ends, or part of the trace is lost.
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
    // The trace lines that getcnvoptpath prints first.
    std::string path_trace() { return home_ + "\n" + path_ + "\n"; }

    std::string path_, home_;
};

TEST_F(OptionsFile, KeywordSearch) {
    struct Case {
        const char *what;
        std::string text;
        Fields preset, expect;
    } cases[] = {
        {"four lines", "/d\nout.c\n-scale 0.5\n\n", {}, {{"dir", "/d"}, {"file", "out.c"}, {"scale", "0.5"}}},
        {"outobj without value", "/d\nout.c\n-outobj a.o\n-outobj \n", {}, {{"dir", "/d"}, {"file", "out.c"}}},
        {"value holding another keyword of the first group", "/d\nout.c\n-label x-header\n", {},
         {{"dir", "/d"}, {"file", "out.c"}, {"label", "x-header"}, {"header", "x-header"}}},
        {"only the first keyword of the second group counts", "/d\nout.c\n-regmask 3 -noreduct\n", {},
         {{"dir", "/d"}, {"file", "out.c"}, {"regmask", "3 -noreduct"}}},
        {"second group searched in its own order", "/d\nout.c\n-preview p -outobj\n", {},
         {{"dir", "/d"}, {"file", "out.c"}, {"outobj", "p -outobj"}}},
        {"flag lines, empty ones ignored", "/d\nout.c\n-nocomdef\n\n  -nogeomclr \r\n\n-strictcidx\n", {},
         {{"dir", "/d"}, {"file", "out.c"}, {"nocomdef", "-nocomdef"}, {"nogeomclr", "-nogeomclr"},
          {"strictcidx", "-strictcidx"}}},
        {"values keep their inner blanks", "/d\nout.c\n-veldinfo a b  c \n", {},
         {{"dir", "/d"}, {"file", "out.c"}, {"veldinfo", "a b  c"}}},
        {"missing lines keep the fields", "/d\nout.c\n-scale 2\n", {{"header", "h.h"}, {"noreduct", "-noreduct"}},
         {{"dir", "/d"}, {"file", "out.c"}, {"scale", "2"}, {"header", "h.h"}, {"noreduct", "-noreduct"}}},
        {"both words on the first line", "/d out.c\n-scale 1\n", {},
         {{"dir", "/d"}, {"file", "out.c"}, {"scale", "1"}}},
        {"blank first line is an empty dir", "\nout.c\n-scale 1\n", {}, {{"file", "out.c"}, {"scale", "1"}}},
        {"blank second line is an empty file", "/d\n\n-scale 1\n", {}, {{"dir", "/d"}, {"scale", "1"}}},
        {"words around blanks", "  /d  \n out.c more\n-scale 1\n", {},
         {{"dir", "/d"}, {"file", "out.c"}, {"scale", "1"}}},
        {"empty file keeps everything", "", {{"dir", "/d"}, {"file", "f.c"}}, {{"dir", "/d"}, {"file", "f.c"}}},
    };
    // ngops is cleared per case and the preset fields are set before reading, so the expected
    // record shows which fields a file overwrites and which it leaves untouched.
    for (const Case &c : cases) {
        ngops = {};
        // The "missing lines keep the fields" and "empty file keeps everything" cases rely on
        // these preset values surviving the read.
        for (const auto &[name, value] : c.preset) set_cnvopt(name, value);
        put(c.text);
        read();
        // c.what names the failing case, since all cases share one EXPECT.
        EXPECT_EQ(snapshot(), record(c.expect)) << c.what;
    }
}

TEST_F(OptionsFile, ReadTracePrintsEveryField) {
    std::string text = "dir\nfile\n";
    for (const char *n : kNames)
        if (std::strcmp(n, "dir") && std::strcmp(n, "file"))
            text += is_flag(n) ? std::string("-") + n + "\n" : std::string("-") + n + " v" + n + "\n";
    put(text);
    // The reader traces dir, file, then each field in its own order, not kNames order; for example
    // vtxload follows vtxcache and regmask comes before noalignpad. Flags print as their keyword,
    // the others as "v" plus their name.
    EXPECT_EQ(read(), path_trace() + lines({"dir", "file", "vheader", "vlabel", "vscale", "vveldinfo",
                                             "-nocomdef", "vvtxshare", "vvtxcache", "vvtxload",
                                             "-strictflat", "vregmask", "-noalignpad", "-nogeomclr",
                                             "voutobj", "voutmask", "vpreview", "-strictcidx",
                                             "vvtxseg", "vimgseg", "vtlutseg", "-noreduct"}));
}

TEST_F(OptionsFile, OverlongValuesAreCutAndLongLinesReadWhole) {
    std::string text = std::string(300, 'D') + "\n" + std::string(300, 'F') + "\n";
    for (const char *n : kNames)
        if (std::strcmp(n, "dir") && std::strcmp(n, "file"))
            text += std::string("-") + n + (is_flag(n) ? "" : " ") + std::string(300, 'x') + "\n";
    put(text);
    read();
    for (const char *n : kNames) {
        std::string got = get_cnvopt(n);
        // Storing 400 characters and measuring what comes back gives the field's capacity without
        // knowing its size, assuming set_cnvopt cuts to fit.
        set_cnvopt(n, std::string(400, 'z'));
        std::size_t room = std::strlen(get_cnvopt(n));
        std::string full = !std::strcmp(n, "dir")    ? std::string(300, 'D')
                           : !std::strcmp(n, "file") ? std::string(300, 'F')
                           : is_flag(n)              ? std::string("-") + n + std::string(300, 'x')
                                                     : std::string(300, 'x');
        // With a room of r characters, the field must hold the first r characters of what the file
        // gave it, so truncation keeps the head of the value.
        EXPECT_EQ(got, full.substr(0, room)) << n;
    }

    // A value longer than 99 characters is not split into a second line.
    ngops = {};
    // The 180-character value sits on one line; the record check shows that no other field picks
    // up its tail.
    put("/d\nout.c\n-outobj " + std::string(180, 'o') + "\n");
    read();
    EXPECT_EQ(snapshot(), record({{"dir", "/d"}, {"file", "out.c"}, {"outobj", std::string(180, 'o')}}));
}

TEST_F(OptionsFile, MissingFileEndsTheProcess) {
    // EXPECT_EXIT runs read() in a child process, so the fatal exit does not end the test binary.
    // The message names the path ending in /.veldcnvops.
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(255), "Can't read convert options\\. .*/\\.veldcnvops");
    // A directory at path_ makes the open fail even though something exists there; only the
    // message prefix is checked here.
    std::filesystem::create_directory(path_);
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(255), "Can't read convert options\\.");
}

TEST_F(OptionsFile, WriteFormatAndTrace) {
    const Fields values = {
        {"dir", "/out"}, {"header", "h.h"}, {"file", "o.c"}, {"label", "lab"}, {"scale", "0.5"},
        {"veldinfo", "info"}, {"nocomdef", "-nocomdef"}, {"vtxshare", "2"}, {"vtxcache", ""},
        {"strictflat", ""}, {"noalignpad", "-noalignpad"}, {"outobj", "a.o"}, {"nogeomclr", ""},
        {"regmask", "3"}, {"outmask", "5"}, {"preview", "p"}, {"vtxseg", "1"}, {"imgseg", "2"},
        {"tlutseg", "3"}, {"strictcidx", "-strictcidx"}, {"vtxload", "16"}, {"noreduct", "-noreduct"},
    };
    for (const auto &[name, value] : values) set_cnvopt(name, value);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(write_convert_options(), 0);
    std::fflush(stdout);
    // The write trace leaves out strictcidx and the three seg fields, and an empty field still
    // prints a blank line.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              path_trace() + lines({"/out", "o.c", "h.h", "lab", "0.5", "info", "-nocomdef", "2", "",
                                    "16", "", "3", "-noalignpad", "a.o", "", "5", "p", "-noreduct"}));
    // dir and file go out bare on their first two lines. An empty valued field still writes its
    // keyword and a blank ("-vtxcache "), while an empty flag writes a blank line ("").
    EXPECT_EQ(contents(), lines({"/out", "o.c", "-header h.h", "-label lab", "-scale 0.5",
                                 "-veldinfo info", "-nocomdef", "-vtxshare 2", "-vtxcache ",
                                 "-vtxload 16", "", "-regmask 3", "-noalignpad", "-outobj a.o", "",
                                 "-outmask 5", "-preview p", "-strictcidx", "-vtxseg 1", "-imgseg 2",
                                 "-tlutseg 3", "-noreduct"}));
}

TEST_F(OptionsFile, WriteThenReadGivesTheSameRecord) {
    const Fields records[] = {
        {{"dir", "/home/u/out"}, {"file", "model.c"}, {"header", "model.h"}, {"label", "a label"},
         {"scale", "0.25"}, {"veldinfo", "info file.txt"}, {"nocomdef", "-nocomdef"},
         {"vtxshare", "1"}, {"vtxcache", "32"}, {"strictflat", "-strictflat"}, {"noalignpad", ""},
         {"outobj", "x.o y.o"}, {"nogeomclr", "-nogeomclr"}, {"regmask", "31"}, {"outmask", "1023"},
         {"preview", "pv"}, {"vtxseg", "4"}, {"imgseg", "5"}, {"tlutseg", "6"},
         {"strictcidx", "-strictcidx"}, {"vtxload", "64"}, {"noreduct", "-noreduct"}},
        // Empty dir and file are written as blank lines and must come back empty.
        {{"scale", "1"}},
        {{"file", "only.c"}, {"outmask", "7"}},
        {{"dir", "/only/dir"}},
    };
    for (const Fields &r : records) {
        ngops = {};
        for (const auto &[name, value] : r) set_cnvopt(name, value);
        Fields before = snapshot();
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(write_convert_options(), 0);
        // Clearing ngops between write and read makes every field in the second snapshot come from
        // the file.
        ngops = {};
        read_convert_options();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(OptionsFile, UncreatableFileIsReported) {
    // With a directory at path_ the file cannot be opened for writing, so write_convert_options
    // must return -1 and report on stderr.
    std::filesystem::create_directory(path_);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(write_convert_options(), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    // find rather than equality, so other stderr text around the report does not fail the test.
    EXPECT_NE(err.find("Can't write convert options. " + path_ + "\n"), std::string::npos) << err;
}

// getcnvoptpath's result and what it printed.
struct Lookup {
    std::string path, out, err;
    // The defaulted comparison lets EXPECT_EQ check path, stdout and stderr together; operator<<
    // below prints all three when they differ.
    bool operator==(const Lookup &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Lookup &l) {
    return os << "path " << l.path << "\nstdout:\n" << l.out << "stderr:\n" << l.err;
}
Lookup lookup() {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Lookup l;
    l.path = getcnvoptpath();
    // The flush comes before either capture ends, so the buffered trace reaches the captured
    // stdout.
    std::fflush(stdout);
    l.err = ::testing::internal::GetCapturedStderr();
    l.out = ::testing::internal::GetCapturedStdout();
    return l;
}

TEST(OptionsPath, HomeOfTheLoginUser) {
    REQUIRE_PRIVATE_HOME();
    std::string user = private_home::other_user();
    ASSERT_NE(user, "");
    // getcnvoptpath must follow the login user, not the effective user, so the login uid is
    // switched to another user with a private home for this scope.
    private_home::ScopedLoginUid login(getpwnam(user.c_str())->pw_uid);
    if (!login.ok()) GTEST_SKIP() << "cannot set the login user: " << login.why();
    std::string home = private_home::home_of(user);
    // The expected trace is home, then path, with nothing on stderr.
    EXPECT_EQ(lookup(), (Lookup{home + "/.veldcnvops", home + "\n" + home + "/.veldcnvops\n", ""}));
}

TEST(OptionsPath, WithoutLoginNameTheEffectiveUsersHome) {
    REQUIRE_PRIVATE_HOME();
    // unsigned(-1) leaves no login user, so getcnvoptpath must fall back to the effective user's
    // home and report the missing login name on stderr.
    private_home::ScopedLoginUid login(unsigned(-1));
    if (!login.ok()) GTEST_SKIP() << "cannot clear the login user: " << login.why();
    std::string home = private_home::home_of(getpwuid(geteuid())->pw_name);
    EXPECT_EQ(lookup(), (Lookup{home + "/.veldcnvops", home + "\n" + home + "/.veldcnvops\n",
                                "Can't get login name.\n"}));
}

}  // namespace
