// File and directory operations on an image: search, store, update, chmod.
// Not built yet: each export returns -1.
#include "internal.h"

extern "C" {

int KDRVRFS_CDECL rfs_search(Rfs *, DirEntry *, const char *) { return -1; }
int KDRVRFS_CDECL rfs_make_nametype(char *, const DirEntry *) { return -1; }
int KDRVRFS_CDECL rfs_write(Rfs *, const char *, const char *) { return -1; }
int KDRVRFS_CDECL rfs_mkdir(Rfs *, const char *) { return -1; }
int KDRVRFS_CDECL rfs_chmod(Rfs *, const char *, unsigned int, unsigned int) { return -1; }
int KDRVRFS_STDCALL Romfs_Chmod(const char *, const char *, unsigned int, unsigned int) { return -1; }

}  // extern "C"
