/*
 * Routes the library's message, debug and console callbacks into the Recorder constructed last.
 * The constructor stores itself in g_current and installs static callbacks, each of which appends
 * to that recorder's vectors and to its shared events log. The destructor removes the callbacks
 * and clears the pointer, so later calls are ignored. The file also holds test helpers: Shift-JIS
 * conversion through iconv, an escaping printer for failure output, self-removing temporary
 * folders and CRLF conversion.
 */
#include "recorder.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kdrvrfs_test {

namespace {

// Null outside a Recorder's lifetime; every callback then returns without recording.
Recorder *g_current;

int KDRVRFS_CDECL on_message(const char *kind, const char *text, const char *const *buttons, int code) {
    if (!g_current) return 0;
    // A null kind or text becomes "(null)". buttons is a null-terminated array, and a null array
    // means no buttons.
    Message m{kind ? kind : "(null)", text ? text : "(null)", {}, code};
    for (const char *const *b = buttons; b && *b; ++b) m.buttons.emplace_back(*b);
    g_current->events.push_back("message " + std::to_string(code) + " " + m.text);
    g_current->messages.push_back(std::move(m));
    return 0;
}

int KDRVRFS_CDECL on_debug(const char *text) {
    if (!g_current) return 0;
    g_current->debug.emplace_back(text);
    g_current->events.push_back(std::string("debug ") + text);
    // Runs after the line is recorded, so the hook already sees it in debug and events.
    if (g_current->on_debug_line) g_current->on_debug_line(text);
    return 0;
}

void KDRVRFS_CDECL on_begin(const char *title) {
    if (!g_current) return;
    g_current->titles.emplace_back(title);
    g_current->events.push_back(std::string("begin ") + title);
}

int KDRVRFS_CDECL on_print(const char *text) {
    if (!g_current) return 0;
    int index = static_cast<int>(g_current->printed.size());
    g_current->printed.emplace_back(text);
    g_current->events.push_back(std::string("print ") + text);
    // The index is taken before the append. With fail_print_at 2, the third print returns -1; the
    // default -1 never matches.
    return index == g_current->fail_print_at ? -1 : 0;
}

void KDRVRFS_CDECL on_end() {
    if (!g_current) return;
    ++g_current->ends;
    g_current->events.emplace_back("end");
}

}  // namespace

Recorder::Recorder() {
    g_current = this;
    Romfs_SetMessageFunc(on_message);
    Romfs_SetDPrintfFunc(on_debug);
    RomfsConsole(on_begin, on_print, on_end);
}

Recorder::~Recorder() {
    Romfs_SetMessageFunc(nullptr);
    Romfs_SetDPrintfFunc(nullptr);
    RomfsConsole(nullptr, nullptr, nullptr);
    g_current = nullptr;
}

RomfsMessageFunc Recorder::message_func() { return on_message; }

std::vector<std::string> Recorder::message_texts() const {
    std::vector<std::string> out;
    for (const Message &m : messages) out.push_back(m.text);
    return out;
}

std::string sjis(const std::string &utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert to CP932");
    // The output room is twice the input plus 4. With a single iconv call, output that does not
    // fit makes iconv return -1, which throws.
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    std::size_t in_left = utf8.size();
    char *dst = out.data();
    std::size_t out_left = out.size();
    std::size_t rc = iconv(cd, &in, &in_left, &dst, &out_left);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv failed on: " + utf8);
    // Keeps only the bytes iconv wrote.
    out.resize(out.size() - out_left);
    return out;
}

std::string readable(const std::string &sjis_text) {
    std::string out;
    for (unsigned char c : sjis_text) {
        // Bytes from 0x20 to 0x7E are kept, and every other byte becomes a lowercase escape, as
        // 0x82 gives "\x82".
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kdrvrfs-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern names the created folder
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string &name, const std::string &contents) const {
    std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << contents;
    // The stream state after writing covers both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p.string();
}

std::string crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        // A carriage return goes before every line feed, even one already preceded by a carriage
        // return: "a\r\n" becomes "a\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace kdrvrfs_test
