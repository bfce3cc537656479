/*
 * kdrvrfs: builds and maintains the ROM area of a KDRV disk image.
 *
 * Exported interface of the library (libkdrvrfs.so on Linux, kdrvrfs.dll on
 * 32-bit Windows). Every function has C linkage. Romfs_Format and Romfs_Chmod
 * use the stdcall convention on Windows (exported as _Romfs_Format@4 and
 * _Romfs_Chmod@16); every other function and every callback is cdecl.
 *
 * Texts passed in and out are zero-terminated byte strings. Error messages are
 * Shift-JIS (code page 932); progress and debug lines are ASCII.
 *
 * Every multi-byte number inside the image records below is big-endian and is
 * read and written with the _get_be_* and _set_be_* accessors.
 */
#ifndef KDRVRFS_H
#define KDRVRFS_H

#include <stdint.h>
#include <stdio.h>
#include <time.h>

#if defined(_WIN32)
#  define KDRVRFS_CDECL __cdecl
#  define KDRVRFS_STDCALL __stdcall
#  if defined(KDRVRFS_BUILDING)
#    define KDRVRFS_API
#  else
#    define KDRVRFS_API __declspec(dllimport)
#  endif
#else
#  define KDRVRFS_CDECL
#  define KDRVRFS_STDCALL
#  if defined(KDRVRFS_BUILDING)
#    define KDRVRFS_API __attribute__((visibility("default")))
#  else
#    define KDRVRFS_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Callbacks of the host (all cdecl) ---------------------------------- */

/* kind is "error"; buttons is a null-terminated list ("OK"); code the error code. */
typedef int (KDRVRFS_CDECL *RomfsMessageFunc)(const char *kind, const char *text,
                                              const char *const *buttons, int code);
typedef int (KDRVRFS_CDECL *RomfsDPrintfFunc)(const char *text);
typedef void (KDRVRFS_CDECL *RomfsConsoleBegin)(const char *title);
/* A negative result asks the library to stop the build or update in progress. */
typedef int (KDRVRFS_CDECL *RomfsConsolePrint)(const char *text);
typedef void (KDRVRFS_CDECL *RomfsConsoleEnd)(void);

/* ---- Error codes --------------------------------------------------------- */

enum {
    RFS_ERR_NULL_TYPEINFO = -100,
    RFS_ERR_NULL_DIRNAME = -101,
    RFS_ERR_NULL_DATLIST = -102,
    RFS_ERR_IDFILE_OPEN = -103,
    RFS_ERR_IDFILE_SEEK = -104,
    RFS_ERR_IDFILE_READ = -105,
    RFS_ERR_IDFILE_WRITE = -106,
    RFS_ERR_DATFILE_OPEN = -107,
    RFS_ERR_DATFILE_SEEK = -108,
    RFS_ERR_DATFILE_READ = -109,
    RFS_ERR_DATFILE_WRITE = -110,
    RFS_ERR_CONV_LBA_OFFS = -111,
    RFS_ERR_UNKNOWN_TYPE = -112,
    RFS_ERR_NOT_FOUND = -113,
    RFS_ERR_INV_NAME = -114,
    RFS_ERR_DIR_FULL = -115,
    RFS_ERR_DATFILE_FULL = -116,
    RFS_ERR_EXIST_FILE = -117,
    RFS_ERR_PROJECT = -118,
    RFS_ERR_ERR_ABORT = -119,
    RFS_ERR_DATA_ERROR = -120,
    RFS_ERR_FILE_NAME = -121,
    RFS_ERR_FILE_OPEN = -122,
    RFS_ERR_FILE_READ = -123,
    RFS_ERR_MEMORY_FULL = -200
};

/* ---- Image records -------------------------------------------------------- */

/* Packed local time: year-1996 (7 bits), month, day, hour, minute, second/2. */
typedef uint32_t MfsTime;

/* One zone of a media type: LBAs of one block size. A row whose zone is -1
 * closes the table; its offset and lba are the size and LBA count of the ROM area. */
typedef struct ZoneInfo {
    int32_t offset; /* ROM byte position of the zone's first LBA */
    int32_t lba;    /* first LBA of the zone */
    int32_t size;   /* block size in bytes */
    int32_t count;  /* number of LBAs */
    int32_t zone;   /* block-size class 0..8 */
    int32_t head;   /* 0 or 1 */
} ZoneInfo;

/* The 48-byte volume header at the start of the last block of the directory area. */
typedef struct VolumeHeader {
    unsigned char disk_id[10];     /* "kdrv-Multi" */
    unsigned char fs_type[2];      /* "02" */
    unsigned char version[2];      /* "01" */
    unsigned char attributes;      /* 0x80 always, 0x40 protected */
    unsigned char media_type;      /* 0..6 */
    unsigned char volume_name[20]; /* zero-padded */
    unsigned char created[4];      /* MfsTime */
    unsigned char bc[2];           /* LBAs of the directory area */
    unsigned char destination;
    unsigned char reserved[5];
} VolumeHeader;

/* A 48-byte directory entry. flags 0 marks a free slot. */
typedef struct DirEntry {
    unsigned char flags[2];   /* 0x8000 dir, 0x4000 file, 0x2000 used, 0x1FFF attributes */
    unsigned char pdir[2];    /* parent's entry index, 0xFFFE for the root */
    unsigned char ccode[2];   /* company code */
    unsigned char gcode[4];   /* game code */
    unsigned char lba[2];     /* file: first LBA of its data; dir: own index */
    unsigned char size[4];    /* file size in bytes */
    unsigned char name[20];   /* name without extension, zero-padded */
    unsigned char ext[5];     /* extension without the dot, zero-padded */
    unsigned char copy_count;
    unsigned char offset[2];  /* byte offset of the data within the block of lba */
    unsigned char time[4];    /* MfsTime */
} DirEntry;

/* One data file of the image: a host file holding LBAs top..end-1. */
typedef struct DatFile {
    char *name;   /* host path */
    int top;      /* first LBA */
    int siz;      /* LBA count */
    int end;      /* top + siz */
    int capacity; /* bytes the file can hold */
    int use;      /* bytes occupied */
    struct DatFile *next;
} DatFile;

/* The library context. There is one; rfs_init always hands out the same. */
typedef struct Rfs {
    char *dirname;           /* host path of the directory entry file */
    DatFile *datlist;        /* data files in project order */
    FILE *fp;                /* the open directory entry file, or null */
    char *cwd;               /* current directory for relative disk paths */
    VolumeHeader vol_header; /* as stored in the file */
    int dir_siz;             /* LBAs of the directory area */
    int dir_top;             /* first LBA of the directory area */
    int dir_end;             /* last LBA of the directory area */
    int entry_count;         /* number of entry slots */
    const ZoneInfo *typeinfo;/* zone table of the media type */
    char ccode[3];           /* default company code */
    char gcode[5];           /* default game code */
    int cc;                  /* default copy count, -1 for none */
} Rfs;

/* One line of the project's [File] section. */
typedef struct FileItem {
    char *dest;     /* path inside the image */
    char *src;      /* source field as written, later the resolved host path */
    char *attr;     /* attribute letters, may be empty */
    char ccode[3];  /* company code or empty */
    char gcode[5];  /* game code or empty */
    int cc;         /* copy count 0..255, -1 for none */
    int is_dir;     /* the item is a directory */
    struct FileItem *next;
} FileItem;

/* A node of the directory tree handed to the host. */
typedef struct RfsDirTree {
    int32_t dirid;               /* entry index */
    struct RfsDirTree *child;    /* first child */
    struct RfsDirTree *sibling;  /* next node with the same parent */
    struct RfsDirTree *next;     /* next node in entry-index order */
    char name[27];               /* display name */
    DirEntry entry;              /* copy of the entry */
} RfsDirTree;

/* ---- Project operations --------------------------------------------------- */

KDRVRFS_API int KDRVRFS_CDECL RomfsBuild(const char *project, RomfsMessageFunc msg);
KDRVRFS_API int KDRVRFS_CDECL RomfsUpdate(const char *project, const char *source,
                                          RomfsMessageFunc msg);
KDRVRFS_API int KDRVRFS_CDECL RomfsUpdateFs(const char *project, const char *diskpath,
                                            RomfsMessageFunc msg);
KDRVRFS_API int KDRVRFS_CDECL RomfsDispFree(const char *project, RomfsMessageFunc msg);
KDRVRFS_API int KDRVRFS_STDCALL Romfs_Format(const char *project);
KDRVRFS_API int KDRVRFS_STDCALL Romfs_Chmod(const char *project, const char *diskpath,
                                            unsigned int and_mask, unsigned int or_mask);
KDRVRFS_API int KDRVRFS_CDECL Romfs_MakeRfsDirTree(const char *project, RomfsMessageFunc msg,
                                                   RfsDirTree **root);
KDRVRFS_API int KDRVRFS_CDECL Romfs_FreeRfsDirTree(RomfsMessageFunc msg, RfsDirTree *root);

/* ---- Set-up, errors and versions ----------------------------------------- */

KDRVRFS_API RomfsConsoleBegin KDRVRFS_CDECL RomfsConsole(RomfsConsoleBegin begin,
                                                         RomfsConsolePrint print,
                                                         RomfsConsoleEnd end);
KDRVRFS_API RomfsMessageFunc KDRVRFS_CDECL Romfs_SetMessageFunc(RomfsMessageFunc msg);
KDRVRFS_API RomfsDPrintfFunc KDRVRFS_CDECL Romfs_SetDPrintfFunc(RomfsDPrintfFunc dprintf);
/* "RFS_ERR_" and the code's name for -123..-100, else "???_ERR_???".
 * The text lives in one buffer that the next call overwrites. */
KDRVRFS_API const char *KDRVRFS_CDECL RomfsErrorDefine(int code);
/* The code's Shift-JIS text for -123..-100, else the text for an unknown error. */
KDRVRFS_API const char *KDRVRFS_CDECL RomfsErrorMessage(int code);
KDRVRFS_API const char *KDRVRFS_CDECL Romfs_Version(void);
KDRVRFS_API const char *KDRVRFS_CDECL Romfs_Dll_IF_Version(void);
KDRVRFS_API const char *KDRVRFS_CDECL Romfs_Copyright(void);

/* ---- Primitives ----------------------------------------------------------- */

KDRVRFS_API int KDRVRFS_CDECL rfs_init(Rfs **prfs, const char *project);
KDRVRFS_API int KDRVRFS_CDECL rfs_open(Rfs *rfs, const char *mode);
KDRVRFS_API int KDRVRFS_CDECL rfs_close(Rfs *rfs);
KDRVRFS_API int KDRVRFS_CDECL rfs_readdir(Rfs *rfs, int index, DirEntry *entry);
KDRVRFS_API int KDRVRFS_CDECL rfs_search(Rfs *rfs, DirEntry *entry, const char *diskpath);
KDRVRFS_API int KDRVRFS_CDECL rfs_isdir(const DirEntry *entry);
KDRVRFS_API int KDRVRFS_CDECL rfs_isfile(const DirEntry *entry);
/* out must hold 27 bytes or more. */
KDRVRFS_API int KDRVRFS_CDECL rfs_make_nametype(char *out, const DirEntry *entry);
KDRVRFS_API int KDRVRFS_CDECL rfs_write(Rfs *rfs, const char *diskpath, const char *source);
KDRVRFS_API int KDRVRFS_CDECL rfs_mkdir(Rfs *rfs, const char *diskpath);
KDRVRFS_API int KDRVRFS_CDECL rfs_chmod(Rfs *rfs, const char *diskpath,
                                        unsigned int and_mask, unsigned int or_mask);
KDRVRFS_API int KDRVRFS_CDECL rfs_check_use_size(Rfs *rfs);
KDRVRFS_API int KDRVRFS_CDECL rfs_make_dirtree(Rfs *rfs, RfsDirTree **root);
KDRVRFS_API int KDRVRFS_CDECL _rfs_make_dirtree(Rfs *rfs, RfsDirTree **root);
KDRVRFS_API int KDRVRFS_CDECL rfs_free_dirtree(RfsDirTree *root);

/* ---- Time stamps ----------------------------------------------------------- */

KDRVRFS_API MfsTime KDRVRFS_CDECL rfs_TimeMfs(void);
/* 0 when the file's status cannot be read. */
KDRVRFS_API MfsTime KDRVRFS_CDECL rfs_FileTimeMfs(const char *path);
/* Returns a record of the library that the next call overwrites. */
KDRVRFS_API struct tm *KDRVRFS_CDECL rfs_TimeMfs2Tm(MfsTime t);
KDRVRFS_API MfsTime KDRVRFS_CDECL rfs_TimeTm2Mfs(const struct tm *t);

/* ---- Byte order ------------------------------------------------------------ */

KDRVRFS_API uint32_t KDRVRFS_CDECL _get_be_08(const void *p);
KDRVRFS_API uint32_t KDRVRFS_CDECL _get_be_16(const void *p);
KDRVRFS_API uint32_t KDRVRFS_CDECL _get_be_24(const void *p);
KDRVRFS_API uint32_t KDRVRFS_CDECL _get_be_32(const void *p);
KDRVRFS_API uint32_t KDRVRFS_CDECL _get_le_08(const void *p);
KDRVRFS_API uint32_t KDRVRFS_CDECL _get_le_16(const void *p);
KDRVRFS_API uint32_t KDRVRFS_CDECL _get_le_24(const void *p);
KDRVRFS_API uint32_t KDRVRFS_CDECL _get_le_32(const void *p);
KDRVRFS_API void KDRVRFS_CDECL _set_be_08(void *p, uint32_t v);
KDRVRFS_API void KDRVRFS_CDECL _set_be_16(void *p, uint32_t v);
KDRVRFS_API void KDRVRFS_CDECL _set_be_24(void *p, uint32_t v);
KDRVRFS_API void KDRVRFS_CDECL _set_be_32(void *p, uint32_t v);
KDRVRFS_API void KDRVRFS_CDECL _set_le_08(void *p, uint32_t v);
KDRVRFS_API void KDRVRFS_CDECL _set_le_16(void *p, uint32_t v);
KDRVRFS_API void KDRVRFS_CDECL _set_le_24(void *p, uint32_t v);
KDRVRFS_API void KDRVRFS_CDECL _set_le_32(void *p, uint32_t v);

#ifdef __cplusplus
}
#endif

#endif /* KDRVRFS_H */
