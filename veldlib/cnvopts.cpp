#include "cnvopts.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>

ConvertOptions ngops{};

namespace {

// How a field appears in the options file: a word alone on its line (dir,
// file), "-name value", or a flag line holding the keyword or nothing.
enum class Kind { Word, Value, Flag };

struct Field {
    const char *keyword;  // "-" and the field's name
    std::size_t offset;
    std::size_t size;
    Kind kind;
    constexpr std::string_view name() const { return std::string_view(keyword).substr(1); }
};

#define FIELD(n, k) Field{"-" #n, offsetof(ConvertOptions, n), sizeof(ConvertOptions::n), Kind::k}
constexpr Field kFields[] = {
    FIELD(dir, Word),         FIELD(header, Value),    FIELD(file, Word),
    FIELD(label, Value),      FIELD(scale, Value),     FIELD(veldinfo, Value),
    FIELD(nocomdef, Flag),    FIELD(vtxshare, Value),  FIELD(vtxcache, Value),
    FIELD(strictflat, Flag),  FIELD(noalignpad, Flag), FIELD(outobj, Value),
    FIELD(nogeomclr, Flag),   FIELD(regmask, Value),   FIELD(outmask, Value),
    FIELD(preview, Value),    FIELD(vtxseg, Value),    FIELD(imgseg, Value),
    FIELD(tlutseg, Value),    FIELD(strictcidx, Flag), FIELD(vtxload, Value),
    FIELD(noreduct, Flag),
};
#undef FIELD

constexpr const Field *find_field(std::string_view name) {
    for (const Field &f : kFields)
        if (f.name() == name) return &f;
    return nullptr;
}

// The field of a name; an unknown name fails the build.
consteval const Field *F(std::string_view name) {
    const Field *f = find_field(name);
    if (!f) throw "unknown converter option field";
    return f;
}

using Order = const Field *const[];

// Lines of the file, in the order they are written.
constexpr Order kFileOrder = {
    F("dir"), F("file"), F("header"), F("label"), F("scale"), F("veldinfo"), F("nocomdef"),
    F("vtxshare"), F("vtxcache"), F("vtxload"), F("strictflat"), F("regmask"), F("noalignpad"),
    F("outobj"), F("nogeomclr"), F("outmask"), F("preview"), F("strictcidx"), F("vtxseg"),
    F("imgseg"), F("tlutseg"), F("noreduct"),
};
static_assert(std::size(kFileOrder) == std::size(kFields));
// Keywords searched in every option line, each whatever the others found.
constexpr Order kEveryMatch = {
    F("header"), F("label"), F("scale"), F("veldinfo"), F("nocomdef"), F("vtxshare"),
    F("vtxcache"), F("vtxload"), F("strictflat"),
};
// Keywords of which only the first found in a line counts.
constexpr Order kFirstMatch = {
    F("regmask"), F("noalignpad"), F("nogeomclr"), F("outobj"), F("outmask"), F("preview"),
    F("strictcidx"), F("vtxseg"), F("imgseg"), F("tlutseg"), F("noreduct"),
};
// Trace printed after reading and before writing.
constexpr Order kReadTrace = {
    F("dir"), F("file"), F("header"), F("label"), F("scale"), F("veldinfo"), F("nocomdef"),
    F("vtxshare"), F("vtxcache"), F("vtxload"), F("strictflat"), F("regmask"), F("noalignpad"),
    F("nogeomclr"), F("outobj"), F("outmask"), F("preview"), F("strictcidx"), F("vtxseg"),
    F("imgseg"), F("tlutseg"), F("noreduct"),
};
constexpr Order kWriteTrace = {
    F("dir"), F("file"), F("header"), F("label"), F("scale"), F("veldinfo"), F("nocomdef"),
    F("vtxshare"), F("vtxcache"), F("vtxload"), F("strictflat"), F("regmask"), F("noalignpad"),
    F("outobj"), F("nogeomclr"), F("outmask"), F("preview"), F("noreduct"),
};
// Options of the converter command, in command-line order.
constexpr Order kCommandOrder = {
    F("scale"), F("veldinfo"), F("vtxshare"), F("vtxcache"), F("vtxload"), F("regmask"),
    F("nocomdef"), F("strictflat"), F("noalignpad"), F("nogeomclr"), F("outobj"), F("outmask"),
    F("strictcidx"), F("vtxseg"), F("imgseg"), F("tlutseg"), F("noreduct"),
};

char *storage(const Field &f) { return reinterpret_cast<char *>(&ngops) + f.offset; }

// Copies value into the field, cut to its capacity.
void store(const Field &f, std::string_view value) {
    std::size_t n = value.size() < f.size - 1 ? value.size() : f.size - 1;
    std::memcpy(storage(f), value.data(), n);
    storage(f)[n] = '\0';
}

template <std::size_t N>
void trace(const Field *const (&order)[N]) {
    for (const Field *f : order) std::printf("%s\n", storage(*f));
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// First white-space separated word of text, and what follows it.
std::string_view first_word(std::string_view text, std::string_view *rest = nullptr) {
    std::size_t b = 0;
    while (b < text.size() && is_space(text[b])) ++b;
    std::size_t e = b;
    while (e < text.size() && !is_space(text[e])) ++e;
    if (rest) *rest = text.substr(e);
    return text.substr(b, e - b);
}

// One line of the file without its end, as a C string (text after a NUL byte
// is dropped). Lines of any length are read whole.
class LineReader {
public:
    explicit LineReader(std::FILE *in) : in_(in) {}
    ~LineReader() { std::free(buf_); }
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    char *next() {
        if (getline(&buf_, &cap_, in_) < 0) return nullptr;
        return buf_;
    }

private:
    std::FILE *in_;
    char *buf_ = nullptr;
    std::size_t cap_ = 0;
};

const char *option_value(const Field &f, char *line) {
    return f.kind == Kind::Flag ? getopt_flag(line) : getopt_string(line);
}

void parse_option_line(char *line) {
    for (const Field *f : kEveryMatch)
        if (std::strstr(line, f->keyword)) store(*f, option_value(*f, line));
    for (const Field *f : kFirstMatch) {
        if (std::strstr(line, f->keyword)) {
            store(*f, option_value(*f, line));
            break;
        }
    }
}

void strip_trailing_space(char *line) {
    std::size_t n = std::strlen(line);
    while (n > 1 && is_space(line[n - 1])) line[--n] = '\0';
}

}  // namespace

std::string set_abs_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    if (path.size() > kCommandSize - 1) path.resize(kCommandSize - 1);
    return path;
}

std::string getdir(std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "./";
    std::string dir(path.substr(0, slash + 1));
    if (dir.size() > sizeof ngops.dir - 1) dir.resize(sizeof ngops.dir - 1);
    return dir;
}

std::string getcnvoptpath() {
    static const char kName[] = ".veldcnvops";
    const passwd *pw = nullptr;
    if (const char *login = getlogin()) {
        pw = getpwnam(login);
        if (!pw) std::fprintf(stderr, "No password entry for %s.\n", login);
    } else {
        std::fprintf(stderr, "Can't get login name.\n");
    }
    // Without a login name (no controlling terminal: services, cron, CI) the
    // options belong to the user the program runs as.
    if (!pw) pw = getpwuid(geteuid());
    if (!pw || !pw->pw_dir) {
        std::fprintf(stderr, "No home directory for user %u.\n", unsigned(geteuid()));
        return {};
    }
    std::string home = pw->pw_dir;
    if (home.size() + 1 + sizeof kName - 1 > kCommandSize - 1) {
        std::fprintf(stderr, "Home directory path too long: %s\n", home.c_str());
        return {};
    }
    std::printf("%s\n", home.c_str());
    std::string path = set_abs_path(home, kName);
    std::printf("%s\n", path.c_str());
    return path;
}

const char *getopt_string(char *line) {
    strip_trailing_space(line);
    char *end = line + std::strlen(line);
    if (!std::strchr(line, '-')) return end;
    char *blank = std::strchr(line, ' ');
    return blank ? blank + 1 : end;
}

const char *getopt_flag(char *line) {
    strip_trailing_space(line);
    char *dash = std::strchr(line, '-');
    return dash ? dash : line + std::strlen(line);
}

void parse_convert_options(std::FILE *in) {
    LineReader lines(in);
    // dir and file are the first two words. Each normally stands alone on its
    // line, and a blank line stands for an empty field (that is how they are
    // written); both words on the first line are accepted too.
    char *line = lines.next();
    if (!line) return;
    std::string_view rest;
    store(*F("dir"), first_word(line, &rest));
    std::string_view second = first_word(rest);
    if (!second.empty()) {
        store(*F("file"), second);
    } else if ((line = lines.next())) {
        store(*F("file"), first_word(line));
    }
    while ((line = lines.next())) parse_option_line(line);
}

int format_convert_options(std::FILE *out) {
    for (const Field *f : kFileOrder) {
        if (f->kind == Kind::Value)
            std::fprintf(out, "%s %s\n", f->keyword, storage(*f));
        else
            std::fprintf(out, "%s\n", storage(*f));
    }
    return std::ferror(out) ? -1 : 0;
}

void read_convert_options() {
    std::string path = getcnvoptpath();
    std::FILE *in = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (!in) {
        std::fprintf(stderr, "Can't read convert options. %s\n", path.c_str());
        std::exit(-1);
    }
    parse_convert_options(in);
    if (std::ferror(in)) {  // e.g. the path names a directory
        std::fprintf(stderr, "Can't read convert options. %s\n", path.c_str());
        std::exit(-1);
    }
    trace(kReadTrace);
    std::fclose(in);
}

int write_convert_options() {
    std::string path = getcnvoptpath();
    std::FILE *out = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "Can't write convert options. %s\n", path.c_str());
        return -1;
    }
    trace(kWriteTrace);
    int rc = format_convert_options(out);
    if (std::fclose(out) != 0) rc = -1;
    if (rc != 0) std::fprintf(stderr, "Can't write convert options. %s\n", path.c_str());
    return rc;
}

std::string shell_word(std::string_view word) {
    // Characters no shell expands anywhere in an argument word. "~" is not
    // one of them: it names a home directory at the start of a word, and
    // after "=" or ":" in some shells.
    static const char kPlain[] = "_-+=.,/:@%";
    bool plain = !word.empty();
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(kPlain, c)) plain = false;
    if (plain) return std::string(word);
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

int cmd_veld2gfx(char *dst) {
    std::string cmd = "(cd ../qrvprev ; ./veld2gfx ";
    for (const Field *f : kCommandOrder) {
        const char *value = storage(*f);
        if (!*value) continue;
        cmd += ' ';
        cmd += f->keyword;
        cmd += ' ';
        if (f->kind == Kind::Flag) continue;
        // The converter runs in ../qrvprev; the info file lives in the output directory.
        cmd += shell_word(f == F("veldinfo") ? set_abs_path(ngops.dir, value) : std::string(value));
    }
    if (cmd.size() > kCommandSize - 1) {
        std::fprintf(stderr, "Converter options too long for the command line (%zu of %zu bytes).\n",
                     cmd.size() + 1, kCommandSize);
        dst[0] = '\0';
        return -1;
    }
    std::memcpy(dst, cmd.c_str(), cmd.size() + 1);
    return 0;
}

const char *get_cnvopt(std::string_view name) {
    const Field *f = find_field(name);
    return f ? storage(*f) : nullptr;
}

int set_cnvopt(std::string_view name, std::string_view value) {
    const Field *f = find_field(name);
    if (!f) return -1;
    store(*f, value);
    return 0;
}
