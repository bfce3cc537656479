// Internal interface of kdrvrfs, shared by the library's sources and its tests.
// Nothing here is exported: the shared library exports only what kdrvrfs.h declares.
#pragma once

#ifndef KDRVRFS_BUILDING
#define KDRVRFS_BUILDING 1
#endif
#include "kdrvrfs.h"
#include "rfs_texts.h"  // RFS_T_*: the Shift-JIS texts, generated from texts.def

#include <cstdarg>
#include <cstddef>
#include <new>
#include <string>

#if defined(__GNUC__)
#define RFS_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define RFS_PRINTF(f, a)
#endif

// ---- Channels to the host (channels.cpp) ------------------------------------
// Each channel formats into its own 1024-byte buffer; a longer text is cut
// there, never in the middle of a two-byte character.
constexpr std::size_t kChannelBufferSize = 1024;

// Error channel: formats the message and hands it to the message callback
// with the kind "error", the button list {"OK", null} and the code.
void rfs_errmsg(int code, const char *fmt, ...) RFS_PRINTF(2, 3);
// Reports "memory full !\n" with -200 and returns -200.
int rfs_nomem();
// Console channel. rfs_cprintf returns -119 when the print callback returns a
// negative value (the host asks to stop), else 0.
void rfs_console_begin(const char *title);
int rfs_cprintf(const char *fmt, ...) RFS_PRINTF(1, 2);
void rfs_console_end();
// Debug channel.
void rfs_dprintf(const char *fmt, ...) RFS_PRINTF(1, 2);
// Installed message callback (the project operations install theirs first).
RomfsMessageFunc rfs_message_func();

// Formats into buf (size bytes) like vsnprintf, always terminated; a cut text
// loses a dangling lead byte. Returns true when the whole text fitted.
bool rfs_vformat(char *buf, std::size_t size, const char *fmt, va_list ap);

// Runs an export's body and turns an allocation failure into -200 with its message.
template <class F>
int rfs_guard(F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return rfs_nomem();
    }
}

// ---- Allocation (util.cpp): throw std::bad_alloc, caught by rfs_guard -------
char *rfs_strdup(const char *s);
char *rfs_strndup(const char *s, std::size_t n);
void *rfs_calloc(std::size_t size);

// ---- Host files (util.cpp) ----------------------------------------------------
// Size, kind and modification time (seconds since 1970) of a host file. The
// 32-bit Windows build uses the run-time library's 64-bit functions: its plain
// ones fail for files of 2 GiB or more and for files dated after January 2038.
struct HostFile {
    long long size;
    long long mtime;
    bool regular;
};
bool host_stat(const char *path, HostFile *out);
bool host_fstat(std::FILE *fp, HostFile *out);

// ---- Text helpers (util.cpp) ------------------------------------------------
// Shift-JIS byte classes, fixed whatever the system's code page.
inline bool sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool sjis_trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// Letter case is folded for ASCII letters only, as every host would do it.
bool ascii_ieq(const char *a, const char *b);
bool ascii_iprefix(const char *s, const char *prefix);
// Decimal number as the project file writes it: leading blanks, a sign, digits
// up to the first non-digit; no digits give 0; out-of-range values saturate.
int rfs_number(const char *text);
// A copy of s that is at most n bytes, zero-padded to n, into a fixed field.
void rfs_pad_copy(unsigned char *field, std::size_t n, const char *s);

// ---- Context (context.cpp) --------------------------------------------------
Rfs *rfs_context();
// Releases dirname, the data-file list and cwd of the context.
void rfs_release_paths(Rfs *rfs);

// ---- Project file (project.cpp) ---------------------------------------------
// Reads a project file into the store and fills the context from it.
int load_project(Rfs *rfs, const char *path);
// The same from a memory image of the file (tests and the fuzzer use it).
int load_project_text(Rfs *rfs, const char *data, std::size_t size);
// Value of key in section (letter case ignored in both), or null.
const char *project_lookup(const char *section, const char *key);
// [File] items are collected only while this is on (build and update).
void set_item_collection(bool on);
FileItem *file_items();
void clear_file_items();
int parse_file_line(const char *line);
int parse_attr(const FileItem *item);
int check_ccode(const char *text);
int check_gcode(const char *text);
int check_kanji_level(const char *name);
void load_path_macros();
const char *path_macro(int n);  // null when absent
int resolve_source(FileItem *item);
// Releases the store, the item list and the macro table.
void project_release_all();

// ---- Image layout (image.cpp) -----------------------------------------------
constexpr int kMediaTypes = 7;     // disk types 0..6
constexpr int kEntrySize = 48;     // a directory entry, and the volume header
static_assert(sizeof(DirEntry) == kEntrySize && sizeof(VolumeHeader) == kEntrySize);
// File data occupies its size rounded up to 8 bytes; 64 bits, so that a damaged
// size near 4 GiB does not wrap.
inline long long round8(long long n) { return (n + 7) / 8 * 8; }
// Zone table of a media type and its last LBA; null and -1 outside 0..6.
const ZoneInfo *zone_table(int media_type);
int last_lba_of_type(int media_type);
// ROM position of (lba, byte): 0, -100 (no zone table) or -111.
int lba_position(const Rfs *rfs, int lba, long long byte, long long *pos);
// LBA of the block holding position (lba, byte): 0, -100 or -111.
int lba_of_position(const Rfs *rfs, int lba, long long byte, int *out);
// Block size of an LBA, or -100 / -111.
int block_size(const Rfs *rfs, int lba);
// typeinfo, dir_siz, dir_top, dir_end, entry_count from the header; a media
// type outside 0..6 fails with -112, an unusable bc with bc_code.
int compute_geometry(Rfs *rfs, int bc_code);
// Byte position of entry index in the directory entry file, or -1.
long long entry_position(const Rfs *rfs, int index);
// Length the directory entry file must have, or -1.
long long dir_file_size(const Rfs *rfs);
int check_sections(Rfs *rfs, int bc_code);
int read_volume_header(Rfs *rfs);
// Formats the image of the loaded project (the format step of a build).
int format_project(Rfs *rfs);
// rfs_init without storing the pointer: load, header, sections, cwd.
int init_context(Rfs *rfs, const char *project);
// Entries through the open stream: 0 or -1.
int read_entry(Rfs *rfs, int index, DirEntry *entry);
int write_entry(Rfs *rfs, int index, const DirEntry *entry);
// The first slot whose flags are 0, -115 when there is none, -1 on a read error.
int find_free_entry(Rfs *rfs);
bool entry_is_file(const DirEntry *e);
bool entry_is_dir(const DirEntry *e);
DatFile *datfile_of_lba(Rfs *rfs, int lba);
// Position of a file entry's data within data file d.
int data_position(Rfs *rfs, const DirEntry *e, const DatFile *d, long long *pos);

// ---- File and directory operations (fileops.cpp); the stream must be open ----
int rfs_search_path(Rfs *rfs, DirEntry *entry, const char *path);
// Stores a new file: 0 or an error code. Null or empty codes and a copy count
// of -1 take the project's defaults.
int add_file(Rfs *rfs, const char *path, const char *source, int attr, const char *ccode, const char *gcode,
             int copy);
// Replaces the data of the stored file at index (entry holds it; path names it
// in messages).
int update_file(Rfs *rfs, int index, DirEntry *entry, const char *source, const char *path);
int make_directory(Rfs *rfs, const char *path, int attr, const char *ccode, const char *gcode);
// Company code, game code and copy count of an entry, defaults applied: 0 or -118.
int apply_codes(Rfs *rfs, DirEntry *e, const char *ccode, const char *gcode, int copy);
void make_display_name(char out[27], const DirEntry *e);
