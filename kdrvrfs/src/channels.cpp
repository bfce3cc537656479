// The three channels through which the library talks to its host: error
// messages, console (progress) lines and debug lines. Each has one buffer of
// 1024 bytes into which its text is formatted before the callback sees it.
#include "internal.h"

#include <cstdio>

namespace {

RomfsMessageFunc g_message;
RomfsDPrintfFunc g_dprintf;
RomfsConsoleBegin g_console_begin;
RomfsConsolePrint g_console_print;
RomfsConsoleEnd g_console_end;

char g_error_buf[kChannelBufferSize];
char g_console_buf[kChannelBufferSize];
char g_debug_buf[kChannelBufferSize];

const char *const kOkButtons[] = {"OK", nullptr};

}  // namespace

bool rfs_vformat(char *buf, std::size_t size, const char *fmt, va_list ap) {
    if (size == 0) return false;
    int n = std::vsnprintf(buf, size, fmt, ap);
    buf[size - 1] = '\0';  // some C libraries leave a cut text unterminated
    if (n >= 0 && static_cast<std::size_t>(n) < size) return true;
    if (n < 0) buf[0] = '\0';
    // The text was cut: do not leave the first byte of a two-byte character behind.
    std::size_t i = 0;
    while (buf[i] != '\0') {
        if (sjis_lead(static_cast<unsigned char>(buf[i]))) {
            if (buf[i + 1] == '\0') {
                buf[i] = '\0';
                break;
            }
            i += 2;
        } else {
            i += 1;
        }
    }
    return false;
}

void rfs_errmsg(int code, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    rfs_vformat(g_error_buf, sizeof g_error_buf, fmt, ap);
    va_end(ap);
    if (g_message) g_message("error", g_error_buf, kOkButtons, code);
}

int rfs_nomem() {
    rfs_errmsg(RFS_ERR_MEMORY_FULL, "memory full !\n");
    return RFS_ERR_MEMORY_FULL;
}

void rfs_console_begin(const char *title) {
    if (g_console_begin) g_console_begin(title);
}

int rfs_cprintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    rfs_vformat(g_console_buf, sizeof g_console_buf, fmt, ap);
    va_end(ap);
    if (!g_console_print) return 0;
    return g_console_print(g_console_buf) < 0 ? RFS_ERR_ERR_ABORT : 0;
}

void rfs_console_end() {
    if (g_console_end) g_console_end();
}

void rfs_dprintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    rfs_vformat(g_debug_buf, sizeof g_debug_buf, fmt, ap);
    va_end(ap);
    if (g_dprintf) g_dprintf(g_debug_buf);
}

RomfsMessageFunc rfs_message_func() { return g_message; }

extern "C" {

RomfsConsoleBegin KDRVRFS_CDECL RomfsConsole(RomfsConsoleBegin begin, RomfsConsolePrint print,
                                             RomfsConsoleEnd end) {
    g_console_begin = begin;
    g_console_print = print;
    g_console_end = end;
    return begin;
}

RomfsMessageFunc KDRVRFS_CDECL Romfs_SetMessageFunc(RomfsMessageFunc msg) {
    g_message = msg;
    return g_message;
}

RomfsDPrintfFunc KDRVRFS_CDECL Romfs_SetDPrintfFunc(RomfsDPrintfFunc dprintf) {
    g_dprintf = dprintf;
    return g_dprintf;
}

}  // extern "C"
