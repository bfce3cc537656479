// Converter options: the per-user options file ~/.veldcnvops, the in-memory
// record `ngops`, and the command prefix that runs the external converter.
#ifndef VELD_CNVOPTS_H
#define VELD_CNVOPTS_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Fixed-size, zero-terminated text fields. A value field holds the option's
// argument; a flag field holds its own keyword (e.g. "-nocomdef") when on and
// the empty string when off. Values longer than a field are cut to fit.
struct ConvertOptions {
    char dir[256];        // directory that conversions write into
    char header[32];      // header file (.h) written into dir
    char file[32];        // output file (.c) written into dir
    char label[32];
    char scale[32];
    char veldinfo[100];
    char nocomdef[16];    // flag
    char vtxshare[32];
    char vtxcache[32];
    char strictflat[16];  // flag
    char noalignpad[16];  // flag
    char outobj[256];
    char nogeomclr[16];   // flag
    char regmask[32];     // decimal bit mask as text
    char outmask[32];     // decimal bit mask as text
    char preview[32];
    char vtxseg[32];
    char imgseg[32];
    char tlutseg[32];
    char strictcidx[32];  // flag
    char vtxload[32];
    char noreduct[32];    // flag
};

extern ConvertOptions ngops;

// Size of the buffers that hold a converter shell command.
constexpr std::size_t kCommandSize = 512;

// Path of the options file: the login user's home directory joined with
// ".veldcnvops". Prints the home directory and the path on standard output.
// Without a login name (no controlling terminal) the effective user's
// password entry is used. Returns "" when no home directory can be found.
std::string getcnvoptpath();

// dir and name joined with one "/" (none when dir is empty or ends in "/");
// at most 511 characters.
std::string set_abs_path(std::string_view dir, std::string_view name);

// Directory part of path up to and including its last "/", "./" when it has
// none; at most 255 characters.
std::string getdir(std::string_view path);

// Option-line helpers. Both strip trailing white space from line in place
// (never its first character) and return a pointer into line.
// getopt_string: the text after the first blank, "" when the line has no "-"
// or no blank. getopt_flag: the text from the first "-" on, or "".
const char *getopt_string(char *line);
const char *getopt_flag(char *line);

// Fills ngops from the options file; prints every field on standard output.
// Ends the process with exit status -1 when the file cannot be read.
void read_convert_options();

// Writes ngops to the options file. Returns 0, or -1 (with a message on
// standard error) when the file cannot be written.
int write_convert_options();

// The stream halves of the two functions above (no path lookup, no trace).
// A field whose line is missing keeps its content.
void parse_convert_options(std::FILE *in);
int format_convert_options(std::FILE *out);

// Writes the converter command prefix "(cd ../qrvprev ; ./veld2gfx " plus the
// options of ngops into dst, which holds kCommandSize bytes. Returns 0, or -1
// with a message on standard error and dst empty when it would not fit.
int cmd_veld2gfx(char *dst);

// Access to a field by its name ("dir", "scale", "nocomdef", ...), for the
// options dialog. set_cnvopt copies value cut to the field's capacity.
// Both fail (nullptr / -1) for an unknown name.
const char *get_cnvopt(std::string_view name);
int set_cnvopt(std::string_view name, std::string_view value);

// word as one shell word: unchanged when it holds only characters the shell
// takes literally, otherwise in single quotes.
std::string shell_word(std::string_view word);

#endif
