// Project build and update, and the directory tree handed to the host.
// Not built yet: each export returns -1.
#include "internal.h"

extern "C" {

int KDRVRFS_CDECL RomfsBuild(const char *, RomfsMessageFunc) { return -1; }
int KDRVRFS_CDECL RomfsUpdate(const char *, const char *, RomfsMessageFunc) { return -1; }
int KDRVRFS_CDECL RomfsUpdateFs(const char *, const char *, RomfsMessageFunc) { return -1; }
int KDRVRFS_CDECL Romfs_MakeRfsDirTree(const char *, RomfsMessageFunc, RfsDirTree **) { return -1; }
int KDRVRFS_CDECL Romfs_FreeRfsDirTree(RomfsMessageFunc, RfsDirTree *) { return -1; }
int KDRVRFS_CDECL rfs_make_dirtree(Rfs *, RfsDirTree **) { return -1; }
int KDRVRFS_CDECL _rfs_make_dirtree(Rfs *, RfsDirTree **) { return -1; }
int KDRVRFS_CDECL rfs_free_dirtree(RfsDirTree *) { return -1; }

}  // extern "C"
