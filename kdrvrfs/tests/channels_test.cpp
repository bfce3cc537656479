// The error, console and debug channels: what reaches the host's callbacks,
// what happens without callbacks, and texts longer than a channel's buffer.
#include "internal.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

#include <string>

using kdrvrfs_test::Recorder;
using kdrvrfs_test::sjis;

namespace {

TEST(RfsChannels, ErrorMessageReachesTheHostWithKindButtonsAndCode) {
    Recorder rec;
    rfs_errmsg(RFS_ERR_PROJECT, RFS_T_PRJ_CC_RANGE, "300");
    ASSERT_EQ(rec.messages.size(), 1u);
    const kdrvrfs_test::Message &m = rec.messages[0];
    EXPECT_EQ(m.kind, "error");
    EXPECT_EQ(m.code, -118);
    EXPECT_EQ(m.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(m.text, sjis("コピーカウント値は 0 から 255 までです CC=300\n"));
}

TEST(RfsChannels, ConsoleAndDebugLinesReachTheirCallbacksInOrder) {
    Recorder rec;
    rfs_console_begin("Build Status");
    EXPECT_EQ(rfs_cprintf("Project File = %s\n", "p.prj"), 0);
    rfs_dprintf("%s=%s\n", "DIR0", "C:\\");
    rfs_console_end();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"begin Build Status", "print Project File = p.prj\n",
                                                    "debug DIR0=C:\\\n", "end"}));
}

TEST(RfsChannels, NegativePrintResultAsksToStop) {
    Recorder rec;
    rec.fail_print_at = 1;
    EXPECT_EQ(rfs_cprintf("first\n"), 0);
    EXPECT_EQ(rfs_cprintf("second\n"), -119);
    EXPECT_EQ(rfs_cprintf("third\n"), 0);
}

TEST(RfsChannels, MissingCallbacksAreSkipped) {
    Romfs_SetMessageFunc(nullptr);
    Romfs_SetDPrintfFunc(nullptr);
    RomfsConsole(nullptr, nullptr, nullptr);
    rfs_errmsg(-113, "%s", "dropped");
    rfs_dprintf("dropped\n");
    rfs_console_begin("t");
    EXPECT_EQ(rfs_cprintf("dropped\n"), 0) << "a line without a print callback counts as printed";
    rfs_console_end();
    EXPECT_EQ(rfs_message_func(), nullptr);
    // A failing step still returns its code when nobody hears its message.
    EXPECT_EQ(load_project(rfs_context(), "/nonexistent/kdrvrfs/p.prj"), -118);
}

TEST(RfsChannels, LongTextsAreCutToTheBuffer) {
    Recorder rec;
    std::string long_text(3000, 'x');
    rfs_errmsg(-118, "%s", long_text.c_str());
    EXPECT_EQ(rfs_cprintf("%s", long_text.c_str()), 0);
    rfs_dprintf("%s", long_text.c_str());
    ASSERT_EQ(rec.messages.size(), 1u);
    ASSERT_EQ(rec.printed.size(), 1u);
    ASSERT_EQ(rec.debug.size(), 1u);
    std::string cut(kChannelBufferSize - 1, 'x');
    EXPECT_EQ(rec.messages[0].text, cut);
    EXPECT_EQ(rec.printed[0], cut);
    EXPECT_EQ(rec.debug[0], cut);
}

TEST(RfsChannels, CutNeverSplitsATwoByteCharacter) {
    Recorder rec;
    const std::string kanji = sjis("漢");  // two bytes
    ASSERT_EQ(kanji.size(), 2u);
    // 1022 bytes then a two-byte character: only its first byte would fit.
    std::string text = std::string(1022, 'a') + kanji + "tail";
    rfs_errmsg(-118, "%s", text.c_str());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, std::string(1022, 'a'));
    // 1021 bytes then the character: it fits whole.
    text = std::string(1021, 'a') + kanji + "tail";
    rfs_errmsg(-118, "%s", text.c_str());
    EXPECT_EQ(rec.messages[1].text, std::string(1021, 'a') + kanji);
    // A lead byte followed by a 0x5C second byte is still one character.
    const std::string so = sjis("ソ");
    ASSERT_EQ(so, "\x83\x5c");
    text = std::string(1020, 'a') + so + so;
    rfs_errmsg(-118, "%s", text.c_str());
    EXPECT_EQ(rec.messages[2].text, std::string(1020, 'a') + so);
}

TEST(RfsChannels, AllocationFailureIsReportedAsMemoryFull) {
    Recorder rec;
    int rc = rfs_guard([]() -> int { throw std::bad_alloc(); });
    EXPECT_EQ(rc, -200);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "memory full !\n");
    EXPECT_EQ(rec.messages[0].code, -200);
    EXPECT_EQ(rfs_guard([] { return 7; }), 7);
}

}  // namespace
