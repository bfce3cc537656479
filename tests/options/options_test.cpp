// Option-line helpers, paths, field capacities and the converter command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cnvopts.h"

namespace {

// Copies value and its terminator into a fixed field. The assertion keeps value shorter than N, so
// a 32-byte field takes at most 31 characters.
template <std::size_t N>
void put(char (&field)[N], const std::string &value) {
    ASSERT_LT(value.size(), N);
    std::memcpy(field, value.c_str(), value.size() + 1);
}

// Going by the rows, getopt_string returns what follows the first blank, and nothing when the line
// holds no "-". getopt_flag returns the text from the first "-" on. Both cut trailing whitespace.
TEST(OptionLine, ValueAndFlag) {
    struct Case {
        const char *line, *value, *flag;
    } cases[] = {
        {"-scale 0.5", "0.5", "-scale 0.5"},
        {"-scale 0.5 \t\r\n", "0.5", "-scale 0.5"},
        {"-veldinfo a b c", "a b c", "-veldinfo a b c"},
        {"-outobj", "", "-outobj"},
        {"-outobj \n", "", "-outobj"},           // the blank goes with the trailing space
        {"scale 0.5", "", ""},                    // no "-": no value
        {"x-header", "", "-header"},
        {" -scale 0.5", "-scale 0.5", "-scale 0.5"},  // value starts after the first blank
        {"  -nocomdef  \n", " -nocomdef", "-nocomdef"},
        {"", "", ""},
        {"\n", "", ""},
    };
    for (const Case &c : cases) {
        // Two copies are needed because both helpers cut the line in place, and each must see it
        // whole. 64 bytes hold the longest row.
        char a[64], b[64];
        std::strcpy(a, c.line);
        std::strcpy(b, c.line);
        EXPECT_STREQ(getopt_string(a), c.value) << '"' << c.line << '"';
        EXPECT_STREQ(getopt_flag(b), c.flag) << '"' << c.line << '"';
    }
}

TEST(OptionLine, StripsTrailingSpaceInPlaceButNeverTheFirstCharacter) {
    char line[] = "-label lab \t\n";
    getopt_string(line);
    EXPECT_STREQ(line, "-label lab");
    // All blanks: the cut stops at index 0 and leaves one blank. With no "-" in the line, the flag
    // is empty.
    char blank[] = " \t \n";
    EXPECT_STREQ(getopt_flag(blank), "");
    EXPECT_STREQ(blank, " ");
}

TEST(Paths, JoinAndDirectoryPart) {
    // Join puts one "/" between a directory and the name, and none after an empty directory.
    EXPECT_EQ(set_abs_path("", "a"), "a");
    EXPECT_EQ(set_abs_path("/x/", "a"), "/x/a");
    EXPECT_EQ(set_abs_path("/x", "a"), "/x/a");
    EXPECT_EQ(set_abs_path("/x", ""), "/x/");
    // Long parts are cut: 300 d's, one "/", then only 210 characters of the name, 511 in all.
    EXPECT_EQ(set_abs_path(std::string(300, 'd'), std::string(300, 'n')),
              std::string(300, 'd') + "/" + std::string(210, 'n'));

    EXPECT_EQ(getdir("/x/y.veld"), "/x/");
    // A name without a "/" lies in "./". Otherwise the directory is kept through its last "/".
    EXPECT_EQ(getdir("y.veld"), "./");
    EXPECT_EQ(getdir("/y.veld"), "/");
    EXPECT_EQ(getdir("a/b/"), "a/b/");
    // A 400-character directory keeps only its first 255 characters, and so loses the "/".
    EXPECT_EQ(getdir(std::string(400, 'd') + "/y"), std::string(255, 'd'));
}

TEST(Fields, CapacitiesAndCutting) {
    struct Case {
        const char *name;
        const char *storage;
        std::size_t capacity;
    } cases[] = {
        {"dir", ngops.dir, 256},           {"header", ngops.header, 32},
        {"file", ngops.file, 32},          {"label", ngops.label, 32},
        {"scale", ngops.scale, 32},        {"veldinfo", ngops.veldinfo, 100},
        {"nocomdef", ngops.nocomdef, 16},  {"vtxshare", ngops.vtxshare, 32},
        {"vtxcache", ngops.vtxcache, 32},  {"strictflat", ngops.strictflat, 16},
        {"noalignpad", ngops.noalignpad, 16}, {"outobj", ngops.outobj, 256},
        {"nogeomclr", ngops.nogeomclr, 16}, {"regmask", ngops.regmask, 32},
        {"outmask", ngops.outmask, 32},    {"preview", ngops.preview, 32},
        {"vtxseg", ngops.vtxseg, 32},      {"imgseg", ngops.imgseg, 32},
        {"tlutseg", ngops.tlutseg, 32},    {"strictcidx", ngops.strictcidx, 32},
        {"vtxload", ngops.vtxload, 32},    {"noreduct", ngops.noreduct, 32},
    };
    // ngops is global, so it is cleared before the fields are filled and again afterwards, which
    // leaves no long values behind for later tests.
    ngops = {};
    for (const Case &c : cases) {
        EXPECT_EQ(get_cnvopt(c.name), c.storage) << c.name;
        // Each 400-character set is cut to capacity - 1 characters plus the terminator, for
        // example 31 for a 32-byte field.
        EXPECT_EQ(set_cnvopt(c.name, std::string(400, 'v')), 0);
        EXPECT_EQ(std::string(c.storage), std::string(c.capacity - 1, 'v')) << c.name;
    }
    // Neighbours were not overrun: each still holds its own full cut value.
    for (const Case &c : cases) EXPECT_EQ(std::strlen(c.storage), c.capacity - 1) << c.name;
    // Unknown names fail: the setter returns -1 and the getter returns null.
    EXPECT_EQ(set_cnvopt("nosuch", "x"), -1);
    EXPECT_EQ(get_cnvopt("nosuch"), nullptr);
    ngops = {};
}

// Clears the global record around each test, because put writes straight into ngops.
class Command : public ::testing::Test {
protected:
    void SetUp() override { ngops = {}; }
    void TearDown() override { ngops = {}; }
    // Exactly the command buffer's size, so that an overrun is caught.
    std::unique_ptr<char[]> buf{new char[kCommandSize]};
};

// With nothing set, the command is only the prefix, trailing space included.
TEST_F(Command, EmptyRecordGivesTheBarePrefix) {
    ASSERT_EQ(cmd_veld2gfx(buf.get()), 0);
    EXPECT_STREQ(buf.get(), "(cd ../qrvprev ; ./veld2gfx ");
}

// dir and file add no words of their own. dir only prefixes veldinfo, as the next test shows.
TEST_F(Command, OnlyTheOptionsThatAreSet) {
    put(ngops.dir, "/out");
    put(ngops.file, "o.c");
    put(ngops.scale, "0.5");
    ASSERT_EQ(cmd_veld2gfx(buf.get()), 0);
    EXPECT_STREQ(buf.get(), "(cd ../qrvprev ; ./veld2gfx  -scale 0.5");
}

TEST_F(Command, EveryOptionInCommandOrder) {
    put(ngops.dir, "/out");
    put(ngops.header, "h.h");
    put(ngops.file, "o.c");
    put(ngops.label, "lab");
    put(ngops.preview, "p");
    put(ngops.scale, "0.5");
    put(ngops.veldinfo, "info.txt");
    put(ngops.nocomdef, "-nocomdef");
    put(ngops.vtxshare, "2");
    put(ngops.vtxcache, "32");
    put(ngops.strictflat, "-strictflat");
    put(ngops.noalignpad, "-noalignpad");
    put(ngops.outobj, "a.o");
    put(ngops.nogeomclr, "-nogeomclr");
    put(ngops.regmask, "3");
    put(ngops.outmask, "5");
    put(ngops.vtxseg, "1");
    put(ngops.imgseg, "2");
    put(ngops.tlutseg, "3");
    put(ngops.strictcidx, "-strictcidx");
    put(ngops.vtxload, "16");
    put(ngops.noreduct, "-noreduct");
    ASSERT_EQ(cmd_veld2gfx(buf.get()), 0);
    // Command order is not record order: vtxload comes before regmask, and header, label and
    // preview add nothing.
    EXPECT_STREQ(buf.get(),
                 "(cd ../qrvprev ; ./veld2gfx  -scale 0.5 -veldinfo /out/info.txt"
                 " -vtxshare 2 -vtxcache 32 -vtxload 16 -regmask 3 -nocomdef  -strictflat "
                 " -noalignpad  -nogeomclr  -outobj a.o -outmask 5 -strictcidx  -vtxseg 1"
                 " -imgseg 2 -tlutseg 3 -noreduct ");
}

// Words with a blank or a shell character are wrapped in single quotes. A quote inside becomes
// '\'', which closes the quoting, adds an escaped quote and reopens it.
TEST_F(Command, WordsTheShellWouldInterpretAreQuoted) {
    put(ngops.dir, "/home/u/My Models");
    put(ngops.veldinfo, "info.txt");
    put(ngops.outobj, "x.o; touch pwned");
    put(ngops.vtxseg, "$(id)");
    put(ngops.imgseg, "it's");
    ASSERT_EQ(cmd_veld2gfx(buf.get()), 0);
    EXPECT_STREQ(buf.get(),
                 "(cd ../qrvprev ; ./veld2gfx  -veldinfo '/home/u/My Models/info.txt'"
                 " -outobj 'x.o; touch pwned' -vtxseg '$(id)' -imgseg 'it'\\''s'");

    // Each word reaches the program as it is, through sh as system() runs it.
    const struct {
        const char *word, *quoted;
    } words[] = {
        {"../a-b_c/d.e,f:g=h+i@j%k", "../a-b_c/d.e,f:g=h+i@j%k"},
        {"", "''"},
        {"~/x.veld", "'~/x.veld'"},          // tilde expansion
        {"~", "'~'"},
        {"a=~/x:~/y", "'a=~/x:~/y'"},        // after "=" and ":" in some shells
        {"#x.veld", "'#x.veld'"},            // a comment at the start of a word
        {"{a,b}.veld", "'{a,b}.veld'"},      // brace expansion
        {"/*", "'/*'"},                      // globs
        {"/?", "'/?'"},
        {"/[a-z]*", "'/[a-z]*'"},
    };
    for (const auto &w : words) {
        EXPECT_EQ(shell_word(w.word), w.quoted) << w.word;
        // HOME is set to /veld-home, so an unquoted ~ would print that path instead of the word.
        // printf %s adds no newline, so the output must equal the word exactly.
        const std::string cmd = "HOME=/veld-home; printf %s " + shell_word(w.word);
        std::FILE *sh = popen(cmd.c_str(), "r");
        ASSERT_NE(sh, nullptr);
        std::string got;
        for (int c; (c = std::fgetc(sh)) != EOF;) got += char(c);
        EXPECT_EQ(pclose(sh), 0) << w.word;
        EXPECT_EQ(got, w.word);
    }
}

TEST_F(Command, OptionsThatDoNotFitAreRefused) {
    // 28 bytes of prefix, " -veldinfo " and a 355-character path, " -outobj ":
    // an outobj of 108 characters fills the buffer to its last byte.
    put(ngops.dir, std::string(255, 'd'));
    // 99 i's fill veldinfo's 100-byte field, and none of these three words needs quoting.
    put(ngops.veldinfo, std::string(99, 'i'));
    put(ngops.outobj, std::string(108, 'o'));
    ASSERT_EQ(cmd_veld2gfx(buf.get()), 0);
    EXPECT_EQ(std::strlen(buf.get()), kCommandSize - 1);

    // One more character leaves no room for the terminator. The call returns -1, prints a message
    // and leaves the buffer empty.
    put(ngops.outobj, std::string(109, 'o'));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(cmd_veld2gfx(buf.get()), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(buf.get(), "");
}

}  // namespace
