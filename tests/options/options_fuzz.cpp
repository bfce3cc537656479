// Fuzz target: arbitrary text as the options file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cnvopts.h"

namespace {

// Aborts unless each listed ngops field holds a NUL inside its array, so the parser can never
// leave a field that string functions would read past.
void check_terminated() {
    const struct {
        const char *data;
        std::size_t size;
    } fields[] = {
#define F(n) {ngops.n, sizeof ngops.n}
        F(dir), F(header), F(file), F(label), F(scale), F(veldinfo), F(nocomdef), F(vtxshare),
        F(vtxcache), F(strictflat), F(noalignpad), F(outobj), F(nogeomclr), F(regmask),
        F(outmask), F(preview), F(vtxseg), F(imgseg), F(tlutseg), F(strictcidx), F(vtxload),
        F(noreduct),
#undef F
    };
    for (const auto &f : fields)
        if (!std::memchr(f.data, '\0', f.size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char *>(data), size);
    // Cleared first so nothing from the previous input survives into this parse.
    ngops = {};
    std::FILE *in = fmemopen(text.data(), text.size(), "r");
    if (!in) return 0;
    parse_convert_options(in);
    std::fclose(in);
    check_terminated();

    // Allocated at exactly kCommandSize so that a sanitizer reports any write past the command's
    // end.
    std::unique_ptr<char[]> cmd(new char[kCommandSize]);
    // Refusals print a message; keep them out of the fuzzer's log.
    static const int null = open("/dev/null", O_WRONLY);
    static const int saved = dup(2);
    dup2(null, 2);
    int rc = cmd_veld2gfx(cmd.get());
    dup2(saved, 2);
    // On success, the command must end inside the buffer.
    if (rc == 0 && std::strlen(cmd.get()) >= kCommandSize) std::abort();

    // What was written reads back with the same directory and file name.
    char *out = nullptr;
    std::size_t out_size = 0;
    std::FILE *mem = open_memstream(&out, &out_size);
    // Round trip: format the record, parse the text back into a cleared record, and compare dir
    // and file only.
    if (format_convert_options(mem) != 0) std::abort();
    std::fclose(mem);
    std::string dir = ngops.dir, file = ngops.file;
    ngops = {};
    in = fmemopen(out, out_size, "r");
    parse_convert_options(in);
    std::fclose(in);
    std::free(out);
    if (dir != ngops.dir || file != ngops.file) std::abort();
    return 0;
}
