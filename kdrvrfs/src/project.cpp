// The project file: an INI-like text that names the image's files, the volume
// header values, default codes, host directory macros and the [File] items.
//
//   [Section]          opens a section (the rest of the line is ignored)
//   key=value          stored in the current section; a later line with the
//                      same key (letter case ignored) replaces it in place
//   "dest","src",attr,ccode,gcode,cc    a [File] item
//
// Lines are read in pieces of at most 1023 bytes; a carriage return before a
// line feed is dropped on every host, so Windows and Linux read a file alike.
#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ProjectSection {
    std::string name;
    std::vector<std::string> lines;  // "key=value", whole
};

std::vector<ProjectSection> g_store;
bool g_collect_items;
FileItem *g_items;
FileItem **g_items_tail = &g_items;
std::optional<std::string> g_macros[10];

constexpr std::size_t kPieceSize = 1023;
constexpr int kMaxDatFiles = 99;  // DatFile_00 .. DatFile_98

ProjectSection *find_section(const char *name) {
    for (ProjectSection &s : g_store)
        if (ascii_ieq(s.name.c_str(), name)) return &s;
    return nullptr;
}

// The line "key=..." matches key when it starts with key (letter case ignored)
// immediately followed by "=".
const char *match_key(const std::string &line, const char *key) {
    if (!ascii_iprefix(line.c_str(), key)) return nullptr;
    std::size_t n = std::strlen(key);
    return line[n] == '=' ? line.c_str() + n + 1 : nullptr;
}

void store_line(const std::string &section, const char *line) {
    ProjectSection *s = find_section(section.c_str());
    if (!s) {
        g_store.push_back(ProjectSection{section, {}});
        s = &g_store.back();
    }
    std::string key(line, std::strchr(line, '=') - line);
    for (std::string &old : s->lines) {
        if (match_key(old, key.c_str())) {
            old = line;
            return;
        }
    }
    s->lines.emplace_back(line);
}

void free_item(FileItem *item) {
    std::free(item->dest);
    std::free(item->src);
    std::free(item->attr);
    std::free(item);
}

void append_item(FileItem *item) {
    *g_items_tail = item;
    g_items_tail = &item->next;
}

// Reports a malformed [File] line: the message, then the line in brackets.
int line_error(const char *message, const char *line) {
    rfs_errmsg(RFS_ERR_PROJECT, "%s [%s]\n", message, line);
    return RFS_ERR_PROJECT;
}

struct CodeTexts {
    int length;
    const char *unset, *shorter, *invalid, *longer;
};

const CodeTexts kCompanyCode = {2, RFS_T_CCODE_UNSET, RFS_T_CCODE_SHORT, RFS_T_CCODE_INVALID,
                                RFS_T_CCODE_LONG};
const CodeTexts kGameCode = {4, RFS_T_GCODE_UNSET, RFS_T_GCODE_SHORT, RFS_T_GCODE_INVALID,
                             RFS_T_GCODE_LONG};

// A code is exactly N characters, each 0-9 or A-Z.
int check_code(const char *text, const CodeTexts &t) {
    if (text[0] == '\0') {
        rfs_errmsg(RFS_ERR_PROJECT, "%s", t.unset);
        return RFS_ERR_PROJECT;
    }
    for (int i = 0; i < t.length; ++i) {
        char c = text[i];
        if (c == '\0') {
            rfs_errmsg(RFS_ERR_PROJECT, t.shorter, t.length, text);
            return RFS_ERR_PROJECT;
        }
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            rfs_errmsg(RFS_ERR_PROJECT, t.invalid, text);
            return RFS_ERR_PROJECT;
        }
    }
    if (text[t.length] != '\0') {
        rfs_errmsg(RFS_ERR_PROJECT, t.longer, t.length, text);
        return RFS_ERR_PROJECT;
    }
    return 0;
}

// Handles one piece of the file (at most 1023 bytes, no line feed). Returns
// false when a [File] line failed and reading must stop.
bool read_piece(const char *line, std::string &section, bool &stored) {
    if (line[0] == '\0') return true;
    if (line[0] == '[') {
        const char *close = std::strchr(line, ']');
        if (close) {
            section.assign(line + 1, close - line - 1);
            return true;
        }
    }
    if (g_collect_items && ascii_ieq(section.c_str(), "File") && parse_file_line(line) != 0)
        return false;
    if (std::strchr(line, '=')) {
        store_line(section, line);
        stored = true;
    }
    return true;
}

// Applies the keys of the store to the context, in the order the keys depend on.
int apply_keys(Rfs *rfs) {
    const char *v = project_lookup("DirFile", "Name");
    if (!v) {
        rfs_errmsg(RFS_ERR_PROJECT, RFS_T_PRJ_NO_DIRFILE);
        return RFS_ERR_PROJECT;
    }
    rfs->dirname = rfs_strdup(v);

    DatFile **tail = &rfs->datlist;
    for (int n = 0; n < kMaxDatFiles; ++n) {
        char section[16];
        std::snprintf(section, sizeof section, "DatFile_%02d", n);
        const char *name = project_lookup(section, "Name");
        if (!name) break;
        const char *top = project_lookup(section, "LbaTop");
        const char *siz = project_lookup(section, "LbaSiz");
        if (!top || !siz) continue;
        DatFile *d = static_cast<DatFile *>(rfs_calloc(sizeof(DatFile)));
        *tail = d;  // linked first, so that releasing the context frees it
        tail = &d->next;
        d->name = rfs_strdup(name);
        d->top = rfs_number(top);
        d->siz = rfs_number(siz);
        d->end = static_cast<int>(static_cast<unsigned>(d->top) + static_cast<unsigned>(d->siz));
    }

    VolumeHeader &h = rfs->vol_header;
    if ((v = project_lookup("InitVolume", "Name"))) rfs_pad_copy(h.volume_name, sizeof h.volume_name, v);
    h.attributes = 0x80;
    if ((v = project_lookup("InitVolume", "Protect")) && std::strcmp(v, "ON") == 0) h.attributes |= 0x40;
    if ((v = project_lookup("InitVolume", "Type"))) h.media_type = static_cast<unsigned char>(rfs_number(v));
    if ((v = project_lookup("InitVolume", "BC"))) _set_be_16(h.bc, static_cast<uint32_t>(rfs_number(v)) & 0xFFFF);
    if ((v = project_lookup("InitVolume", "DC"))) h.destination = static_cast<unsigned char>(rfs_number(v));

    if ((v = project_lookup("FileCode", "CCode"))) {
        if (check_ccode(v) != 0) return RFS_ERR_PROJECT;
        std::memcpy(rfs->ccode, v, 2);
        rfs->ccode[2] = '\0';
    }
    if ((v = project_lookup("FileCode", "GCode"))) {
        if (check_gcode(v) != 0) return RFS_ERR_PROJECT;
        std::memcpy(rfs->gcode, v, 4);
        rfs->gcode[4] = '\0';
    }
    if ((v = project_lookup("FileCode", "CC"))) {
        int cc = rfs_number(v);
        if (cc < 0 || cc > 255) {
            rfs_errmsg(RFS_ERR_PROJECT, RFS_T_PRJ_CC_RANGE, v);
            return RFS_ERR_PROJECT;
        }
        rfs->cc = cc;
    } else {
        rfs->cc = -1;
    }
    return 0;
}

}  // namespace

const char *project_lookup(const char *section, const char *key) {
    const ProjectSection *s = find_section(section);
    if (!s) return nullptr;
    for (const std::string &line : s->lines)
        if (const char *value = match_key(line, key)) return value;
    return nullptr;
}

void set_item_collection(bool on) { g_collect_items = on; }

FileItem *file_items() { return g_items; }

void clear_file_items() {
    for (FileItem *item = g_items; item;) {
        FileItem *next = item->next;
        free_item(item);
        item = next;
    }
    g_items = nullptr;
    g_items_tail = &g_items;
}

void project_release_all() {
    std::vector<ProjectSection>().swap(g_store);
    clear_file_items();
    for (auto &m : g_macros) m.reset();
}

int load_project_text(Rfs *rfs, const char *data, std::size_t size) {
    rfs_release_paths(rfs);
    std::vector<ProjectSection>().swap(g_store);

    std::string section;  // lines before the first header belong to ""
    std::string piece;
    bool stored = false;
    std::size_t pos = 0;
    while (pos < size) {
        const char *start = data + pos;
        const char *lf = static_cast<const char *>(std::memchr(start, '\n', size - pos));
        std::size_t len = lf ? static_cast<std::size_t>(lf - start) : size - pos;
        pos += len + (lf ? 1 : 0);
        if (lf && len > 0 && start[len - 1] == '\r') --len;
        // A longer line is handled as several lines of 1023 bytes; a zero byte
        // ends the text of its piece.
        std::size_t off = 0;
        do {
            std::size_t n = len - off < kPieceSize ? len - off : kPieceSize;
            piece.assign(start + off, n);
            off += n;
            if (!read_piece(piece.c_str(), section, stored)) return RFS_ERR_PROJECT;
        } while (off < len);
    }
    if (!stored) return RFS_ERR_PROJECT;
    return apply_keys(rfs);
}

int load_project(Rfs *rfs, const char *path) {
    rfs_release_paths(rfs);
    std::vector<ProjectSection>().swap(g_store);
    // A file that opens but cannot be read (a directory on POSIX hosts, a read
    // error part-way) counts as one that cannot be opened: nothing of it is used.
    std::FILE *fp = std::fopen(path, "rb");
    std::string text;
    bool read_ok = false;
    if (fp) {
        char buf[8192];
        std::size_t n;
        try {
            while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
        } catch (...) {
            std::fclose(fp);
            throw;
        }
        read_ok = !std::ferror(fp);
        std::fclose(fp);
    }
    if (!read_ok) {
        rfs_errmsg(RFS_ERR_NOT_FOUND, RFS_T_PRJ_OPEN, path);
        return RFS_ERR_PROJECT;
    }
    return load_project_text(rfs, text.data(), text.size());
}

int parse_file_line(const char *line) {
    if (line[0] != '"') return 0;

    // First field: "dest"
    const char *dest_begin = line + 1;
    const char *dest_end = std::strchr(dest_begin, '"');
    if (!dest_end) return line_error(RFS_T_LINE_NO_CLOSE_QUOTE, line);
    const char *comma = std::strchr(dest_end + 1, ',');
    if (!comma) return line_error(RFS_T_LINE_FEW_ARGS, line);

    // Second field: empty for a directory, else up to the comma after its closing quote.
    const char *src_begin = comma + 1;
    const char *src_end;
    bool is_dir = false;
    if (*src_begin == ',') {
        is_dir = true;
        src_end = src_begin;
    } else {
        const char *open = std::strchr(src_begin, '"');
        if (!open) return line_error(RFS_T_LINE_NO_OPEN_QUOTE, line);
        const char *close = std::strchr(open + 1, '"');
        if (!close) return line_error(RFS_T_LINE_NO_CLOSE_QUOTE, line);
        src_end = std::strchr(close + 1, ',');
        if (!src_end) return line_error(RFS_T_LINE_FEW_ARGS, line);
    }

    // Third to fifth fields end at a comma each; the sixth at a comma or the end.
    const char *field[4];
    std::size_t field_len[4];
    const char *p = src_end + 1;
    for (int i = 0; i < 3; ++i) {
        const char *c = std::strchr(p, ',');
        if (!c) return line_error(RFS_T_LINE_FEW_ARGS, line);
        field[i] = p;
        field_len[i] = static_cast<std::size_t>(c - p);
        p = c + 1;
    }
    const char *c = std::strchr(p, ',');
    field[3] = p;
    field_len[3] = c ? static_cast<std::size_t>(c - p) : std::strlen(p);

    std::string dest(dest_begin, dest_end);
    if (check_kanji_level(dest.c_str()) != 0) return RFS_ERR_PROJECT;

    std::string ccode(field[1], field_len[1]);
    std::string gcode(field[2], field_len[2]);
    std::string cc_text(field[3], field_len[3]);
    if (!ccode.empty() && check_ccode(ccode.c_str()) != 0) return RFS_ERR_PROJECT;
    if (!gcode.empty() && check_gcode(gcode.c_str()) != 0) return RFS_ERR_PROJECT;
    int cc = -1;
    if (!cc_text.empty()) {
        cc = rfs_number(cc_text.c_str());
        if (cc < 0 || cc > 255) return line_error(RFS_T_LINE_CC_RANGE, line);
    }

    FileItem *item = static_cast<FileItem *>(rfs_calloc(sizeof(FileItem)));
    try {
        item->dest = rfs_strdup(dest.c_str());
        item->src = rfs_strndup(src_begin, static_cast<std::size_t>(src_end - src_begin));
        item->attr = rfs_strndup(field[0], field_len[0]);
    } catch (...) {
        free_item(item);
        throw;
    }
    if (!ccode.empty()) std::memcpy(item->ccode, ccode.data(), 2);
    if (!gcode.empty()) std::memcpy(item->gcode, gcode.data(), 4);
    item->cc = cc;
    item->is_dir = is_dir ? 1 : 0;
    append_item(item);
    return 0;
}

int check_ccode(const char *text) { return check_code(text, kCompanyCode); }

int check_gcode(const char *text) { return check_code(text, kGameCode); }

int check_kanji_level(const char *name) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name);
    while (*p) {
        if (!sjis_lead(*p) || p[1] == '\0') {
            ++p;
            continue;
        }
        if (!sjis_trail(p[1])) {
            rfs_errmsg(RFS_ERR_FILE_NAME, RFS_T_NAME_ERROR, name);
            return RFS_ERR_FILE_NAME;
        }
        if (*p >= 0x99) {
            rfs_errmsg(RFS_ERR_FILE_NAME, RFS_T_NAME_LEVEL2, name);
            return RFS_ERR_FILE_NAME;
        }
        p += 2;
    }
    return 0;
}

int parse_attr(const FileItem *item) {
    const char *text = item->attr && item->attr[0] ? item->attr : project_lookup("FileCode", "Attr");
    if (!text) text = "";
    int bits = 0;
    for (const char *p = text; *p; ++p) {
        char c = ascii_lower(*p);
        if (c >= '0' && c <= '8') {
            bits |= 1 << (c - '0');
        } else if (c == 'c') {
            bits |= 0x0200;
        } else if (c == 'e') {
            bits |= 0x0400;
        } else if (c == 'h') {
            bits |= 0x0800;
        } else if (c == 'r') {
            bits |= 0x1000;
        } else {
            rfs_errmsg(RFS_ERR_PROJECT, RFS_T_ATTR_INVALID, text);
            return RFS_ERR_PROJECT;
        }
    }
    return bits;
}

void load_path_macros() {
    for (int n = 0; n < 10; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "DIR%d", n);
        const char *v = project_lookup("PATH", key);
        if (v) {
            rfs_dprintf("%s=%s\n", key, v);
            g_macros[n] = v;
        } else {
            g_macros[n].reset();
        }
    }
}

const char *path_macro(int n) {
    if (n < 0 || n > 9 || !g_macros[n]) return nullptr;
    return g_macros[n]->c_str();
}

int resolve_source(FileItem *item) {
    const char *src = item->src;
    const char *quoted = src;
    const char *prefix = "";
    if (src[0] != '"') {
        // "$(DIRn)" with n a digit, letter case ignored.
        if (!ascii_iprefix(src, "$(DIR") || src[5] < '0' || src[5] > '9' || src[6] != ')') return -1;
        prefix = path_macro(src[5] - '0');
        if (!prefix) return -1;
        quoted = src + 7;
    }
    if (quoted[0] != '"') return -1;
    const char *close = std::strchr(quoted + 1, '"');
    if (!close) return -1;
    std::string path = std::string(prefix) + std::string(quoted + 1, close);
    char *resolved = rfs_strdup(path.c_str());
    std::free(item->src);
    item->src = resolved;
    return 0;
}
