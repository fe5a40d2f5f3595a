// The object data stream: the stream table, the stream handle, and reading an object into the stream and writing it back.
#pragma once
#include "common/fio/fioattr.h"
#include "common/fio/fiohandle.h"

// Stream types (the SDB type byte of a data block header).
enum { SDB_TYPE_EOF = 0, SDB_TYPE_CATCHALL = 1, SDB_TYPE_MAIN = 2 };
// The data main header this client writes, and the header lengths of the versions.
enum { SDB_VERSION_WRITTEN = 4, SDB_HDR_LEN_V1 = 5, SDB_HDR_LEN = 9 };
// Which objects a row applies to.
enum { SDB_APPLIES_ALL = 0, SDB_APPLIES_FILES = 1, SDB_APPLIES_DIRS = 2 };
// Read and write methods of a row.
enum { SDB_METHOD_NONE = 0, SDB_METHOD_SKIP = 1, SDB_METHOD_DIRECT = 2 };

typedef RetCode (*sdbOpen_t)(fileSpec_t *spec, const Attrib *attrib, int mode, uint64 *length,
                             void **stream, hlHandle_t *handle);
typedef RetCode (*sdbClose_t)(void *stream);
typedef RetCode (*sdbRead_t)(void *stream, void *buffer, uint32 length, uint32 *got);
typedef RetCode (*sdbWrite_t)(void *stream, const void *buffer, uint32 length, uint32 *written);

typedef struct sdbRow_t {
    uint32 sdbType;
    uint32 appliesTo;
    uint32 readMethod;             // SDB_METHOD_NONE ends the table for the reader
    uint32 writeMethod;
    sdbOpen_t open;
    sdbClose_t close;
    sdbRead_t read;
    sdbWrite_t write;
} sdbRow_t;

enum { SDB_ROWS = 3 };
extern const sdbRow_t sdbVector[SDB_ROWS];

// fioHandle_t flags.
#define FIO_FLAG_NO_ATTRIB     0x01u
#define FIO_FLAG_STREAM_OPEN   0x02u
#define FIO_FLAG_FILE_OPEN     0x04u
#define FIO_FLAG_MAIN_HDR      0x08u
#define FIO_FLAG_BLOCK_HDR     0x10u
#define FIO_FLAG_EMPTY_PENDING 0x20u

typedef struct fioHandle_t {
    uint32 eyeCatcher;             // FIO_EYECATCHER, FIO_EYE_CLOSED once closed
    int16 mode;                    // FH_MODE_UNPROTECT is kept as FH_MODE_REPLACE
    Attrib attrib;
    uint32 streamIndex;            // the current row of sdbVector
    uint32 flags;
    hlHandle_t *fileHandle;
    void *streamHandle;
    uint64 remaining;              // bytes of the current block still to move
    uint8 hdrBuf[SDB_HDR_LEN];
    int16 hdrVersion;
    int16 hdrLength;
    int32 hdrReceived;
    fileSpec_t *spec;              // not owned
} fioHandle_t;

// Opens the object's file for the mode (1, 8 read; 2 replace, 4 new, 64 unprotect and replace).
// attrib may be null for reading. 0 and *handle, RC_FILE_TOO_BIG, RC_FILE_EXISTS, RC_ACCESS_DENIED,
// RC_INVALID_PARM, RC_NO_MEMORY or the error of the open. A missing destination directory is made.
// option FIO_OPEN_UNNAMED (fiohandle.h): 0 with *handle null where no unnamed file can be made.
RetCode fioOpen(fileSpec_t *spec, const Attrib *attrib, int16 mode, uint32 option,
                fioHandle_t **handle);
// The next bytes of the stream into buffer: 0 with *bytesRead > 0, or RC_FINISHED when nothing
// is left. A block header is never split: less than 9 bytes of room gives 0 bytes.
RetCode fioRead(fioHandle_t *handle, void *buffer, uint32 bufferLen, uint32 *bytesRead);
// Consumes the next stream bytes (any split) and writes the payload; *bytesWritten counts the
// bytes consumed, headers included.
RetCode fioWrite(fioHandle_t *handle, const void *buffer, uint32 bufferLen, uint32 *bytesWritten);
// The attributes of the object a read handle has open, through its descriptor, so that a check
// after the data sees the object that was read. An object open without one (a special file) or
// removed meanwhile is looked up by name, following links when follow is set: another object
// there gives its attributes, none RC_FILE_NOT_FOUND.
RetCode fioGetOpenAttrib(fioHandle_t *handle, Attrib *attrib, int follow);
// Reopens the file so that the stream starts again.
RetCode fioGotoStart(fioHandle_t *handle);
// Closes the stream and the file (a restore that got no data leaves an empty file) and frees the
// handle.
RetCode fioClose(fioHandle_t *handle);
// For a handle opened with FIO_OPEN_UNNAMED: finishes the object as fioClose does, then gives
// the file spec's name and closes it. RC_FILE_EXISTS when that name is taken: the handle stays
// open, the object complete, for another fioCloseAs (or fioClose, which drops the file). Any
// other failure closes the handle and the file is gone.
RetCode fioCloseAs(fioHandle_t *handle, fileSpec_t *spec);
uint32 SearchVector(uint32 sdbType);
RetCode MakeEmptyFile(fioHandle_t *handle);
