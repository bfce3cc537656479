// rfstool: builds and maintains a KDRV ROM image from a project file, from the
// command line, through libkdrvrfs.
//
// Console lines of the library go to standard output as they come; messages
// (Shift-JIS) are converted to UTF-8 and go to standard error; debug lines go
// to standard error with -v. Exit status 0 on success, 1 on failure, 2 on a
// usage error.
#include "kdrvrfs.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Printed to standard output for --help and to standard error after each usage error.
const char kUsage[] =
    "usage: rfstool [-v] COMMAND ARGS...\n"
    "  build PROJECT                          format a new image and store every [File] item\n"
    "  update PROJECT SOURCE                  store again the item whose source is SOURCE\n"
    "  update-fs PROJECT DISKPATH             store again the item whose image path is DISKPATH\n"
    "  format PROJECT                         write a new, empty image\n"
    "  chmod PROJECT DISKPATH ANDMASK ORMASK  flags = (flags & ANDMASK) | ORMASK\n"
    "  free PROJECT                           print the volume and free-space report\n"
    "  tree PROJECT                           print the directory tree\n"
    "  --help, --version\n"
    "  -v                                     show the library's debug lines\n";

// Set by -v at any position on the command line; on_debug prints library debug lines only when it
// is true.
bool g_verbose;

// Shift-JIS bytes as UTF-8 for the terminal; bytes that do not convert are
// shown as \xNN.
std::string to_utf8(const char *sjis) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // If the converter cannot be opened, the text is returned unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return sjis;
    char *in = const_cast<char *>(sjis);
    std::size_t in_left = std::strlen(sjis);
    char buf[256];
    // Converts in chunks of at most 256 output bytes; E2BIG only means buf is full, so whatever
    // was converted is appended and the loop goes on with the rest.
    while (in_left > 0) {
        char *dst = buf;
        std::size_t out_left = sizeof buf;
        std::size_t rc = iconv(cd, &in, &in_left, &dst, &out_left);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        // Any other failure (an invalid or truncated sequence) stops at the offending byte, which
        // is shown as \xNN and skipped so the loop always advances.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(*in));
            out += hex;
            ++in;
            --in_left;
        }
    }
    iconv_close(cd);
    return out;
}

int on_message(const char *, const char *text, const char *const *, int) {
    std::string t = to_utf8(text);
    // Flushes standard output first so console lines already written appear before the message on
    // a shared terminal; a newline is added unless the text already ends with one.
    std::fflush(stdout);
    std::fprintf(stderr, "rfstool: %s%s", t.c_str(), (!t.empty() && t.back() == '\n') ? "" : "\n");
    return 0;
}

int on_debug(const char *text) {
    if (g_verbose) std::fprintf(stderr, "%s", text);
    return 0;
}

int on_print(const char *text) {
    // Always returns 0: a negative result would ask the library to stop the build or update, so
    // the tool never stops one.
    std::fputs(text, stdout);
    std::fflush(stdout);
    return 0;
}

// Attribute letters of the low 13 bits, as the project file writes them.
std::string attr_text(unsigned flags) {
    // Letters pair with kBits by position, highest bit first; flags 0x1001 gives "r-----------0".
    static const char kLetters[] = "rhec876543210";
    static const unsigned kBits[] = {0x1000, 0x0800, 0x0400, 0x0200, 0x100, 0x80, 0x40,
                                     0x20,   0x10,   0x8,    0x4,    0x2,   0x1};
    std::string s;
    for (int i = 0; i < 13; ++i) s += (flags & kBits[i]) ? kLetters[i] : '-';
    return s;
}

// Indentation grows by two columns per level up to this depth; deeper lines
// keep that indentation and show their level in parentheses instead.
constexpr int kMaxIndentLevel = 40;

void print_node(const RfsDirTree *node, int depth) {
    const DirEntry &e = node->entry;
    unsigned flags = _get_be_16(e.flags);
    bool dir = (flags & 0x8000) != 0;
    // Directories show "-" for size, lba and offset, since a directory's lba holds its own index
    // rather than data.
    char size[16] = "-", lba[16] = "-", offset[16] = "-";
    if (!dir) {
        std::snprintf(size, sizeof size, "%u", static_cast<unsigned>(_get_be_32(e.size)));
        std::snprintf(lba, sizeof lba, "%u", static_cast<unsigned>(_get_be_16(e.lba)));
        std::snprintf(offset, sizeof offset, "%u", static_cast<unsigned>(_get_be_16(e.offset)));
    }
    std::string name = to_utf8(node->name);
    // Every directory except entry index 0 gets a trailing slash.
    if (dir && node->dirid != 0) name += "/";
    // With depth 45 the indentation stays at 80 columns and the name becomes "(45) name"; at depth
    // 40 there is no prefix.
    if (depth > kMaxIndentLevel) name = "(" + std::to_string(depth) + ") " + name;
    int indent = (depth < kMaxIndentLevel ? depth : kMaxIndentLevel) * 2;
    // ccode and gcode are fixed-width fields with no terminator, so the precisions 2 and 4 keep
    // printf inside them.
    std::printf("%10s %5s %6s  %c %s  %.2s %.4s %3u  %*s%s\n", size, lba, offset, dir ? 'd' : 'f',
                attr_text(flags).c_str(), reinterpret_cast<const char *>(e.ccode),
                reinterpret_cast<const char *>(e.gcode), static_cast<unsigned>(e.copy_count), indent, "",
                name.c_str());
}

// Depth first, children before the next sibling. An explicit stack rather than
// recursion: a damaged image may nest directories tens of thousands deep.
void print_tree(const RfsDirTree *root) {
    // Each stack element pairs a node with its depth.
    std::vector<std::pair<const RfsDirTree *, int>> stack;
    if (root) stack.emplace_back(root, 0);
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        print_node(node, depth);
        if (node->sibling) stack.emplace_back(node->sibling, depth);
        // The child is pushed after the sibling so it is popped first: a whole subtree prints
        // before the next sibling.
        if (node->child) stack.emplace_back(node->child, depth + 1);
    }
}

bool parse_mask(const char *text, unsigned *out) {
    char *end;
    errno = 0;
    // Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal; empty text, trailing
    // characters, overflow and values above 0xFFFF are rejected, so "0x1FFF" gives 8191 while
    // "65536" and "-1" fail.
    unsigned long v = std::strtoul(text, &end, 0);
    if (errno || end == text || *end || v > 0xFFFF) return false;
    *out = static_cast<unsigned>(v);
    return true;
}

int usage_error(const char *what) {
    std::fprintf(stderr, "rfstool: %s\n%s", what, kUsage);
    // Exit status 2 marks a usage error.
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args;
    // Options are recognised anywhere; --help and --version end the program at once, before the
    // remaining arguments are checked.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("rfstool: %s (interface %s)\n", to_utf8(Romfs_Version()).c_str(), Romfs_Dll_IF_Version());
            return 0;
        }
        if (a == "-v") {
            g_verbose = true;
            continue;
        }
        args.push_back(a);
    }
    if (args.empty()) return usage_error("no command given");

    Romfs_SetMessageFunc(on_message);
    Romfs_SetDPrintfFunc(on_debug);
    // Only the print handler is given; begin and end are passed as null.
    RomfsConsole(nullptr, on_print, nullptr);

    const std::string &cmd = args[0];
    struct Command {
        const char *name;
        std::size_t nargs;
    };
    // nargs counts the arguments after the command name, so args[1] is always the project; "chmod
    // p /a 0 1" needs five entries in args.
    static const Command kCommands[] = {{"build", 1}, {"update", 2}, {"update-fs", 2}, {"format", 1},
                                        {"chmod", 4}, {"free", 1},   {"tree", 1}};
    const Command *c = nullptr;
    for (const Command &k : kCommands)
        if (cmd == k.name) c = &k;
    if (!c) return usage_error(("unknown command: " + cmd).c_str());
    if (args.size() != c->nargs + 1) return usage_error(("wrong number of arguments for " + cmd).c_str());
    const char *project = args[1].c_str();

    int rc;
    if (cmd == "build") {
        rc = RomfsBuild(project, on_message);
    } else if (cmd == "update") {
        rc = RomfsUpdate(project, args[2].c_str(), on_message);
    } else if (cmd == "update-fs") {
        rc = RomfsUpdateFs(project, args[2].c_str(), on_message);
    } else if (cmd == "format") {
        rc = Romfs_Format(project);
    } else if (cmd == "chmod") {
        unsigned and_mask, or_mask;
        // Masks are checked before any library call, so a bad mask ends with status 2 and leaves
        // the image untouched.
        if (!parse_mask(args[3].c_str(), &and_mask) || !parse_mask(args[4].c_str(), &or_mask))
            return usage_error("masks are numbers from 0 to 0xFFFF");
        rc = Romfs_Chmod(project, args[2].c_str(), and_mask, or_mask);
    } else if (cmd == "free") {
        rc = RomfsDispFree(project, on_message);
    } else {
        RfsDirTree *root = nullptr;
        rc = Romfs_MakeRfsDirTree(project, on_message, &root);
        if (rc == 0) {
            std::printf("%10s %5s %6s  %c %-13s  %-2s %-4s %3s  %s\n", "size", "lba", "offset", 't', "attributes",
                        "cc", "game", "cpy", "name");
            print_tree(root);
        }
        // The tree is freed whenever the library handed one back, whatever rc is.
        if (root) Romfs_FreeRfsDirTree(on_message, root);
    }
    if (rc == 0) return 0;
    // Flushes console output so it appears before the failure line.
    std::fflush(stdout);
    // RFS_ERR_MEMORY_FULL lies outside -123..-100, the only range for which RomfsErrorDefine and
    // RomfsErrorMessage give a name and text, so it is named here; other codes outside that range
    // show only their number.
    if (rc == RFS_ERR_MEMORY_FULL)
        std::fprintf(stderr, "rfstool: %s failed: RFS_ERR_MEMORY_FULL (%d)\n", cmd.c_str(), rc);
    else if (rc <= -100 && rc >= -123)
        std::fprintf(stderr, "rfstool: %s failed: %s (%d): %s\n", cmd.c_str(), RomfsErrorDefine(rc), rc,
                     to_utf8(RomfsErrorMessage(rc)).c_str());
    else
        std::fprintf(stderr, "rfstool: %s failed (%d)\n", cmd.c_str(), rc);
    return 1;
}
