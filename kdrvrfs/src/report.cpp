// The volume and free-space report, printed piece by piece to the console.
#include "internal.h"

#include <ctime>

namespace {

// Loading the project comes first because every header value printed below, and the data file list
// used by the table, come from the context that init_context fills.
int report(Rfs *rfs, const char *project) {
    int res = init_context(rfs, project);
    if (res != 0) return res;
    const VolumeHeader &h = rfs->vol_header;
    rfs_cprintf("    Disk-ID : %.10s", reinterpret_cast<const char *>(h.disk_id));
    rfs_cprintf("    FS-Type:%c%c", h.fs_type[0], h.fs_type[1]);
    rfs_cprintf("    Version:%c%c", h.version[0], h.version[1]);
    rfs_cprintf("    Media-Type:%d", h.media_type);
    rfs_cprintf("\n");
    rfs_cprintf("    Volume  : %.20s ", reinterpret_cast<const char *>(h.volume_name));
    rfs_cprintf("( created on: ");
    // The created stamp is stored big-endian; rfs_TimeMfs2Tm returns one shared record, so t must
    // be read before any other call to it. tm_year counts years since 1900, so 1998 prints "98"
    // and 2000 prints "100".
    const struct tm *t = rfs_TimeMfs2Tm(_get_be_32(h.created));
    rfs_cprintf("%02d/", t->tm_year);
    rfs_cprintf("%02d/", t->tm_mon + 1);
    rfs_cprintf("%02d ", t->tm_mday);
    rfs_cprintf("%02d:", t->tm_hour);
    rfs_cprintf("%02d:", t->tm_min);
    rfs_cprintf("%02d", t->tm_sec);
    rfs_cprintf(" )\n");
    rfs_cprintf("Destination : %d\n", h.destination);
    rfs_cprintf(" Attributes : ");
    // Bit 0x80 prints 'w' and 0x40 prints 'v'; apply_keys always sets 0x80 and adds 0x40 for
    // Protect=ON, so a protected volume shows "wv------".
    static const char kLetters[] = "wv******";
    for (int bit = 0; bit < 8; ++bit) {
        if (h.attributes & (0x80 >> bit))
            rfs_cprintf("%c", kLetters[bit]);
        else
            rfs_cprintf("-");
    }
    rfs_cprintf("\n");

    // The result of rfs_check_use_size is checked only after rfs_close, so the image is closed on
    // failure too.
    if ((res = rfs_open(rfs, "rb")) != 0) return res;
    res = rfs_check_use_size(rfs);
    rfs_close(rfs);
    if (res != 0) return res;

    rfs_cprintf("\n");
    rfs_cprintf("    Section   top   end   siz   capacity      use       free\n");
    rfs_cprintf(" ----------- ----- ----- ----- ---------- ---------- ----------\n");
    // Data files lie inside the ROM area (checked at loading), so the sums fit.
    int siz = 0, capacity = 0, use = 0;
    int i = 0;
    for (const DatFile *d = rfs->datlist; d; d = d->next, ++i) {
        rfs_cprintf(" DatFile_%02d ", i);
        // end is top + siz, so the inclusive last LBA is printed: top 100 with siz 50 prints "100
        // 149 50".
        rfs_cprintf(" %5d %5d %5d", d->top, d->end - 1, d->siz);
        rfs_cprintf(" %10d", d->capacity);
        rfs_cprintf(" %10d", d->use);
        rfs_cprintf(" %10d", d->capacity - d->use);
        rfs_cprintf("\n");
        siz += d->siz;
        capacity += d->capacity;
        use += d->use;
    }
    rfs_cprintf("      Total ");
    rfs_cprintf(" ----- ----- %5d", siz);
    rfs_cprintf(" %10d", capacity);
    rfs_cprintf(" %10d", use);
    rfs_cprintf(" %10d", capacity - use);
    rfs_cprintf("\n");
    return 0;
}

}  // namespace

extern "C" {

int KDRVRFS_CDECL RomfsDispFree(const char *project, RomfsMessageFunc msg) {
    Romfs_SetMessageFunc(msg);
    rfs_console_begin("Free Size");
    // rfs_console_end runs after rfs_guard returns, so a console begun here is always ended,
    // whatever report returned.
    int res = rfs_guard([&]() -> int { return report(rfs_context(), project); });
    rfs_console_end();
    return res;
}

}  // extern "C"
