// Test support for kdrvrfs: callbacks that record every call, Shift-JIS
// expectations made with iconv, and temporary folders with project files.
#pragma once

#include "kdrvrfs.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kdrvrfs_test {

struct Message {
    std::string kind;
    std::string text;
    std::vector<std::string> buttons;
    int code;
};

// Installs itself as the library's message, debug and console callbacks for
// its lifetime and records each call, in order, in `events` as well.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // The message callback, for the project operations that take one.
    static RomfsMessageFunc message_func();

    std::vector<Message> messages;
    std::vector<std::string> debug;
    std::vector<std::string> titles;   // console begin
    std::vector<std::string> printed;  // console print
    int ends = 0;                      // console end
    // "begin TITLE", "print TEXT", "message CODE TEXT", "debug TEXT", "end"
    std::vector<std::string> events;
    // The console print call with this index (0 for the first) returns -1.
    int fail_print_at = -1;
    // Called with each debug line as it comes, inside the library's call.
    std::function<void(const std::string &)> on_debug_line;

    // The texts of the messages, in order.
    std::vector<std::string> message_texts() const;
};

// The Shift-JIS (code page 932) bytes of a UTF-8 text, converted with iconv.
std::string sjis(const std::string &utf8);
// Printable form of a Shift-JIS text for failure output.
std::string readable(const std::string &sjis_text);

// A folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    // Writes a file (creating its folders) and returns its full path.
    std::string write(const std::string &name, const std::string &contents) const;

private:
    std::filesystem::path path_;
};

// Replaces every "\n" with "\r\n".
std::string crlf(const std::string &text);

}  // namespace kdrvrfs_test
