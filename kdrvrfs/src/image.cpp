// Image layout: zone tables, formatting, opening the image and reading entries.
// Not built yet: each export returns -1.
#include "internal.h"

extern "C" {

int KDRVRFS_STDCALL Romfs_Format(const char *) { return -1; }
int KDRVRFS_CDECL rfs_init(Rfs **, const char *) { return -1; }
int KDRVRFS_CDECL rfs_open(Rfs *, const char *) { return -1; }
int KDRVRFS_CDECL rfs_close(Rfs *) { return -1; }
int KDRVRFS_CDECL rfs_readdir(Rfs *, int, DirEntry *) { return -1; }
int KDRVRFS_CDECL rfs_isdir(const DirEntry *) { return -1; }
int KDRVRFS_CDECL rfs_isfile(const DirEntry *) { return -1; }
int KDRVRFS_CDECL rfs_check_use_size(Rfs *) { return -1; }

}  // extern "C"
