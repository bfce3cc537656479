// The volume and free-space report.
// Not built yet: the export returns -1.
#include "internal.h"

extern "C" {

int KDRVRFS_CDECL RomfsDispFree(const char *, RomfsMessageFunc) { return -1; }

}  // extern "C"
