// Local file handles, the main-data stream state, directory scans and their entry records.
#pragma once
#include <cstddef>
#include "common/fio/fioattr.h"
#include "common/ut/sortbmrg.h"

struct fileSpec_t;
struct psDir_t;

// Check words: every call tests them; closed handles carry FIO_EYE_CLOSED.
#define FH_EYECATCHER   0x11112222u
#define FIO_EYECATCHER  0x0F1E2D3Cu
#define FIO_EYE_CLOSED  0xFFFFFFFFu

// Open modes of HlOpen (and of the data stream).
enum {
    FH_MODE_READ        = 1,
    FH_MODE_REPLACE     = 2,     // write, replacing what is there
    FH_MODE_NEW         = 4,     // write a new object; an existing one fails
    FH_MODE_READ_LOCKED = 8,     // read under a shared whole-file lock (local file systems)
    FH_MODE_SM_READ     = 16,    // through the space-management device: not on this platform
    FH_MODE_SM_WRITE    = 32,
    FH_MODE_UNPROTECT   = 64,    // the data stream's "make a read-only file writable" (as 2)
    FH_MODE_DMI_READ    = 128,   // through the data-management interface (inert here)
    FH_MODE_DMI_WRITE   = 256
};
inline bool fhIsReadMode(int mode)
{
    return mode == FH_MODE_READ || mode == FH_MODE_READ_LOCKED || mode == FH_MODE_SM_READ ||
           mode == FH_MODE_DMI_READ;
}
inline bool fhIsWriteMode(int mode)
{
    return mode == FH_MODE_REPLACE || mode == FH_MODE_NEW || mode == FH_MODE_SM_WRITE ||
           mode == FH_MODE_DMI_WRITE;
}

// Flags of the file handle (hlHandle_t).
#define FH_FLAG_NO_ATTRIB  0x80000000u   // made without a record: FileClose applies nothing
#define FH_FLAG_NO_OWNER   0x40000000u   // FileClose skips owner and mode (never set here)

// The file handle of one opened local object, from HlOpen to HlClose.
typedef struct hlHandle_t {
    uint32 eyeCatcher;
    uint32 seqNum;                 // from nextHLSeqNum; identifies the handle in traces
    int16 mode;
    Attrib attrib;                 // the caller's record
    uint32 flags;
    uint32 specialFlag;            // platform special-file handling: always 0 here
    uint8 specialKind;
    int32 fd;                      // -1 when nothing was opened
    int32 dmiHandle;
    size_t trustedLen;             // bytes of the name that are the file space (the restore walk)
    // The owner and permissions the file was made with, when certain (an unnamed file): the
    // changes at close are left out where they would change nothing.
    uint32 madeOwnerKnown;
    uint32 madeUid;
    uint32 madeGid;
    uint32 madeModeKnown;
    uint32 madeMode;
    char name[];                   // the object's full name
} hlHandle_t;

// fileStream_t flags.
#define FS_FLAG_HOLE     0x80000000u     // the last block was left as a hole
#define FS_FLAG_SPECIAL  0x40000000u     // platform special file: never set here
// Restored files are written in blocks of this size; an all-zero block becomes a hole.
#define FS_SPARSE_BLOCK  1024

typedef struct fileStream_t {
    uint32 eyeCatcher;
    uint32 seqNum;                 // from nextSeqNum
    uint32 bytesXfer;              // read, or written and skipped, so far
    uint32 flags;
    uint8 specialKind;
    void *specialHandle;
    uint16 sparseBlockSize;
    hlHandle_t *fileHandle;
    // Reads and writes of the file go through this buffer so that each ends on a page boundary
    // of the file: transfers that start or end inside a page cost the system more than the copy.
    // Writing: stageLen bytes wait to be written. Reading: bytes stagePos to stageLen are the
    // file's next ones.
    uint8 *stage;
    uint32 stageLen;
    uint32 stageLimit;
    uint32 stagePos;
} fileStream_t;
// Room of the staging buffer, and the boundary its writes end on.
#define FS_STAGE_SIZE  65536
#define FS_STAGE_ALIGN 4096

// Selection flags of a scan.
enum { SCAN_SEL_DIRS = 1, SCAN_SEL_OTHERS = 2, SCAN_SEL_FOLLOW = 4 };

// Room of the path buffer that a scan writes entry names into.
#define FIO_PATH_BUFFER_SIZE 4352
// Room of an entry name: the delimiter, the name (at most 255 bytes here) and the NUL.
#define FIO_ENTRY_NAME_SIZE 258

// The record a scan fills (the caller supplies it cleared). The link comes first so that lists
// of entries can be sorted with sortBinMerge.
typedef struct dirEntry_t {
    ChainLink link;
    void *link2;
    Attrib attrib;
    uint32 flags;                  // DIRENT_* ; the scan leaves them alone
    char name[FIO_ENTRY_NAME_SIZE]; // the delimiter, then the entry's name
} dirEntry_t;
// The attributes of a listed entry could not be read.
#define DIRENT_UNREADABLE 0x80000000u
// Bytes of an entry record that hold its name (what the lists copy).
inline uint32 dirEntryLength(size_t nameLen)
{
    return (uint32)(offsetof(dirEntry_t, name) + nameLen + 1);
}

typedef struct scanHandle_t {
    char *pathBuffer;              // the caller's, FIO_PATH_BUFFER_SIZE bytes
    uint16 insertOffset;           // where entry names go: 0 for the root
    uint8 selection;
    int32 dirScan;                 // 0: the one object the file spec names
    int32 firstCall;
    int32 callerWord;
    psDir_t *dir;
} scanHandle_t;

// Option of HlOpen and fioOpen with FH_MODE_NEW for a regular file: the file is made without a
// name in the directory that is to hold spec's name, and gets that name only when it is complete
// (fhLinkAs, fioCloseAs). Where the file system makes no unnamed files the open succeeds with
// *handle null: the caller writes under a name of its own instead.
#define FIO_OPEN_UNNAMED 0x1u

// Opens the object for mode: 0 and a new handle; RC_INVALID_PARM for a bad mode, a missing
// record, or the space-management and data-management modes (neither exists here); the mapped
// error of the failing call; RC_NO_MEMORY. Read modes return the record's size in *size (may be
// null). Write modes create without following a link below the file space (see psCreateFile);
// a device, FIFO or socket record makes its node.
RetCode HlOpen(fileSpec_t *spec, const Attrib *attrib, int mode, uint32 option, uint64 *size,
               hlHandle_t **handle);
// Names the unnamed file of a handle opened with FIO_OPEN_UNNAMED: 0, RC_FILE_EXISTS when the
// name is taken (the handle stays open for another name), or the mapped error of the link.
RetCode fhLinkAs(hlHandle_t *handle, fileSpec_t *spec);
// Closes and frees the handle: 0, RC_BAD_HANDLE, or the mapped error of close.
RetCode HlClose(hlHandle_t *handle);

// The main-data stream over an open handle (row 0 of the stream table).
// Read modes: *size (may be null) gets the size; a size of 0 makes no stream (*stream null).
RetCode FileOpen(fileSpec_t *spec, const Attrib *attrib, int mode, uint64 *size,
                 fileStream_t **stream, hlHandle_t *handle);
RetCode FileRead(fileStream_t *stream, void *buffer, uint32 length, uint32 *got);
// Writes the bytes (sparse when MAKESPARSEFILE is on and the record may hold holes); *written
// counts bytes written and skipped.
RetCode FileWrite(fileStream_t *stream, const void *buffer, uint32 length, uint32 *written);
// Finishes a trailing hole, applies times, owner and mode (write modes), frees the state.
RetCode FileClose(fileStream_t *stream);
// 1 when MAKESPARSEFILE is on and the length bytes at offset are all zero.
int IsItSparse(const void *buffer, uint32 offset, uint32 length);

// Deletes the object unless it is a directory (a symbolic link itself, not its target).
RetCode fioDelete(fileSpec_t *spec);
// One directory of a plain path, mode 0777 less the umask.
RetCode fioMakeDirectory(const char *path);

RetCode fioScanBegin(fileSpec_t *spec, int isDirectory, char *pathBuffer, uint16 insertOffset,
                     uint8 selection, int32 callerWord, scanHandle_t **scan);
// 0 with the next entry, RC_FINISHED at the end, or an error with the entry filled as far as
// it could be (name included). *entryLength counts the record up to the name's NUL.
RetCode fioScanDirEntry(fileSpec_t *spec, dirEntry_t *entry, uint32 *entryLength,
                        scanHandle_t *scan);
void fioScanEnd(scanHandle_t *scan);

// Hooks other platforms fill.
int fioPathCase(fileSpec_t *spec);
int fioUnixNumToName(uint32 number, char *name);
int getAfsMountPoint(void *list, uint32 *count);
int getDfsMountPoint(void *list, uint32 *count);
RetCode fioGetACL_Attrib(fileSpec_t *spec, Attrib *attrib);
// The data-management interface: nothing to do on this platform.
RetCode dmiFileOpen(hlHandle_t *handle, uint32 arg);
RetCode dmiFileRead(hlHandle_t *handle, void *buffer, uint32 length, uint32 *got);
RetCode dmiFileWrite(hlHandle_t *handle, const void *buffer, uint32 length, uint32 *written);
RetCode dmiFileClose(hlHandle_t *handle);
