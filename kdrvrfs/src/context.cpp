// The one library context. Static storage starts it with null pointers and a
// cleared volume header.
#include "internal.h"

#include <cstdlib>

namespace {
Rfs g_rfs;
}

Rfs *rfs_context() { return &g_rfs; }

void rfs_release_paths(Rfs *rfs) {
    std::free(rfs->dirname);
    rfs->dirname = nullptr;
    for (DatFile *d = rfs->datlist; d;) {
        DatFile *next = d->next;
        std::free(d->name);
        std::free(d);
        d = next;
    }
    rfs->datlist = nullptr;
    std::free(rfs->cwd);
    rfs->cwd = nullptr;
}
