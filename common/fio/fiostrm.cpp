// The object data stream: the stream table, opening an object, producing its stream on backup and consuming it on restore.
#include "common/fio/fiostrm.h"
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfield.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Turns an object into one byte stream and back: a version byte, then blocks with a type and
// length ahead of their payload. fioRead walks the rows of sdbVector in order to produce blocks,
// while fioWrite looks up a row for each block header it receives. Progress is held in the
// fioHandle_t made by fioOpen, chiefly its flags, streamIndex and remaining, so both can stop at
// the end of a buffer and go on in the next call. Closing ends the open stream, makes an empty
// file where no main block came, and frees the handle, except when fioCloseAs finds the name
// taken.
static const char trSrcFile[] = "fiostrm.cpp";

// The main-data row over the file handles.
static RetCode mainOpen(fileSpec_t *spec, const Attrib *attrib, int mode, uint64 *length,
                        void **stream, hlHandle_t *handle)
{
    fileStream_t *fs = nullptr;
    RetCode rc = FileOpen(spec, attrib, mode, length, &fs, handle);
    *stream = fs;
    return rc;
}

static RetCode mainClose(void *stream)
{
    return FileClose(static_cast<fileStream_t *>(stream));
}

static RetCode mainRead(void *stream, void *buffer, uint32 length, uint32 *got)
{
    return FileRead(static_cast<fileStream_t *>(stream), buffer, length, got);
}

static RetCode mainWrite(void *stream, const void *buffer, uint32 length, uint32 *written)
{
    return FileWrite(static_cast<fileStream_t *>(stream), buffer, length, written);
}

// Row order matters. fioRead stops at the first row without a read method, so a row to be backed
// up must stand before the end row, and SearchVector stops at the catch-all, so a row placed after
// that would not be found.
const sdbRow_t sdbVector[SDB_ROWS] = {
    {SDB_TYPE_MAIN, SDB_APPLIES_FILES, SDB_METHOD_DIRECT, SDB_METHOD_DIRECT, mainOpen, mainClose,
     mainRead, mainWrite},
    // The end of the object's streams, and the end of the table for the reader.
    {SDB_TYPE_EOF, SDB_APPLIES_ALL, SDB_METHOD_NONE, SDB_METHOD_NONE, nullptr, nullptr, nullptr,
     nullptr},
    // Every type this client does not know: its payload is skipped.
    {SDB_TYPE_CATCHALL, SDB_APPLIES_ALL, SDB_METHOD_SKIP, SDB_METHOD_SKIP, nullptr, nullptr,
     nullptr, nullptr},
};

// Gives 0 for the main type, 1 for the end type and 2, the catch-all row, for other types. The
// result is a valid index as long as the table has a catch-all row.
uint32 SearchVector(uint32 sdbType)
{
    uint32 i = 0;
    for (; i < SDB_ROWS && sdbVector[i].sdbType != SDB_TYPE_CATCHALL; i++)
        if (sdbVector[i].sdbType == sdbType)
            return i;
    return i;
}

static bool rowApplies(const sdbRow_t *row, uint16 objType)
{
    uint16 kind = OBJ_KIND(objType);
    switch (row->appliesTo) {
    case SDB_APPLIES_FILES:
        return kind == OBJ_KIND_FILE || kind == OBJ_KIND_SPECIAL;
    case SDB_APPLIES_DIRS:
        return kind == OBJ_KIND_DIR;
    default:
        return true;
    }
}

// The mark is changed to FIO_EYE_CLOSED just before a handle is freed, and the public calls test
// it before they use other fields.
static bool validHandle(const fioHandle_t *h)
{
    return h != nullptr && h->eyeCatcher == FIO_EYECATCHER;
}

// Without attributes h->attrib holds only the zeros of the allocation, so the open functions are
// given null instead of a zeroed record that would look real.
static const Attrib *attribOf(const fioHandle_t *h)
{
    return (h->flags & FIO_FLAG_NO_ATTRIB) ? nullptr : &h->attrib;
}

static bool isFileKind(const Attrib *a)
{
    uint16 kind = OBJ_KIND(a->objType);
    return kind == OBJ_KIND_FILE || kind == OBJ_KIND_SPECIAL;
}

// Works in three steps: checks that depend on the mode, building the handle, and HlOpen, with one
// retry after the directory is made. The caller's attributes are copied into the handle, but spec
// is kept as a pointer and must outlive it.
RetCode fioOpen(fileSpec_t *spec, const Attrib *attrib, int16 mode, uint32 option,
                fioHandle_t **handle)
{
    *handle = nullptr;
    Attrib own;
    // Holds the attributes from before fioResetAttrib, and is filled in only when changed is true.
    Attrib saved;
    bool changed = false;
    switch (mode) {
    case FH_MODE_READ:
    case FH_MODE_READ_LOCKED: {
        if (attrib == nullptr) {
            RetCode rc = fioGetAttrib(spec, &own, 1);
            if (rc != RC_OK)
                return rc;
            // Points at a local, which is enough because the record is copied into the handle
            // before this function returns.
            attrib = &own;
        }
        if (!fioIsFilesizeSupported(attrib)) {
            trLogPrintf(trSrcFile, __LINE__, TR_FILEOPS,
                        "fioOpen(): File '%s' is too large to be backed up, size exceeds the "
                        "maximum supported by the filesystem.\n",
                        fmGetFullName(spec) ? fmGetFullName(spec) : "");
            return RC_FILE_TOO_BIG;
        }
        // No access check first: the open below refuses an unreadable object itself, with the
        // rights the file is read with (the client reads as its real user).
        break;
    }
    case FH_MODE_REPLACE:
        if (attrib == nullptr)
            return RC_INVALID_PARM;
        if (isFileKind(attrib)) {
            RetCode rc = fioCheckFileAccess(spec, PS_W_OK);
            // Other failures pass, a missing file among them, since HlOpen may still create the
            // object.
            if (rc == RC_ACCESS_DENIED || rc == RC_ROOT_READ_ONLY)
                return RC_ACCESS_DENIED;
        }
        break;
    case FH_MODE_NEW:
        // The exclusive create below refuses an existing name itself (RC_FILE_EXISTS), a
        // dangling link too; asking first would only search the directory once more.
        if (attrib == nullptr)
            return RC_INVALID_PARM;
        break;
    case FH_MODE_UNPROTECT:
        if (attrib == nullptr)
            return RC_INVALID_PARM;
        // From here on the mode is plain replace, and the handle stores it so; the directory retry
        // below and finishObject then need no case of their own for unprotect.
        mode = FH_MODE_REPLACE;
        if (isFileKind(attrib) && fioCheckFileAccess(spec, PS_W_OK) == RC_ACCESS_DENIED) {
            // The old attributes must be read before the reset, because the error paths below put
            // them back with FIOChgAttrib. If they cannot be read, nothing is reset.
            if (fioGetAttrib(spec, &saved, 1) != RC_OK || fioResetAttrib(spec) != RC_OK)
                return RC_ACCESS_DENIED;
            changed = true;
        }
        break;
    default:
        break;
    }

    fioHandle_t *h = static_cast<fioHandle_t *>(HV_CALLOC(1, (int32)sizeof(fioHandle_t)));
    if (h == nullptr) {
        if (changed)
            FIOChgAttrib(spec, &saved);
        return RC_NO_MEMORY;
    }
    h->eyeCatcher = FIO_EYECATCHER;
    h->mode = mode;
    if (attrib != nullptr)
        h->attrib = *attrib;
    else
        h->flags |= FIO_FLAG_NO_ATTRIB;
    h->spec = spec;
    h->streamIndex = 0;
    // Stays set until fioWrite meets a main block. If it is still set at close in a write mode,
    // finishObject makes the empty file.
    h->flags |= FIO_FLAG_EMPTY_PENDING;

    RetCode rc = HlOpen(spec, attribOf(h), mode, option, &h->remaining, &h->fileHandle);
    if (rc == RC_FILE_NOT_FOUND && (mode == FH_MODE_REPLACE || mode == FH_MODE_NEW)) {
        // The destination directory is missing: make it and try once more.
        fileSpec_t *copy = fmCopyFileSpec(spec);
        // The copy takes the directory's name so that spec keeps the object's own for the second
        // HlOpen.
        const char *full = fmGetFullName(spec);
        if (copy != nullptr && full != nullptr) {
            const char *last = strrchr(full, spec->dirDelimiter);
            if (last != nullptr) {
                // The path is cut at its last delimiter: "/a/b/c" has it at offset 4, so 5 bytes
                // are taken and "/a/b" remains.
                char *dir = static_cast<char *>(HV_MALLOC((int32)(last - full) + 1));
                if (dir != nullptr) {
                    memcpy(dir, full, (size_t)(last - full));
                    dir[last - full] = '\0';
                    fmSetFileName(copy, dir);
                    HV_FREE(dir);
                    if (fioMkDirPath(copy, nullptr) == RC_OK)
                        rc = HlOpen(spec, attribOf(h), mode, option, &h->remaining,
                                    &h->fileHandle);
                }
            }
        }
    }
    // The one way to get RC_OK with *handle null, so a caller must test the handle as well as the
    // return code.
    if (rc == RC_OK && h->fileHandle == nullptr) {
        // An unnamed file was asked for where none can be made: the caller names one itself.
        h->eyeCatcher = FIO_EYE_CLOSED;
        HV_FREE(h);
        return RC_OK;
    }
    if (rc == RC_OK) {
        h->flags |= FIO_FLAG_FILE_OPEN;
        *handle = h;
        return RC_OK;
    }
    // The open failed after the protection was lifted, so the object gets its earlier attributes
    // back.
    if (changed)
        FIOChgAttrib(spec, &saved);
    h->eyeCatcher = FIO_EYE_CLOSED;
    HV_FREE(h);
    // The answers an access check before the open gave: a name that does not resolve is a
    // missing object.
    if (fhIsReadMode(mode) && (rc == RC_TOO_MANY_LINKS || rc == RC_NAME_TOO_LONG))
        rc = RC_FILE_NOT_FOUND;
    return rc;
}

RetCode fioGetOpenAttrib(fioHandle_t *handle, Attrib *attrib, int follow)
{
    if (!validHandle(handle))
        return RC_BAD_HANDLE;
    // A name lookup replaces the descriptor when the file is not open or has no descriptor (fd
    // below 0). follow counts only for that lookup.
    const hlHandle_t *fh = (handle->flags & FIO_FLAG_FILE_OPEN) ? handle->fileHandle : nullptr;
    if (fh != nullptr && fh->fd >= 0) {
        RetCode rc = fioGetAttribOfFd(handle->spec, fh->name, fh->fd, attrib);
        if (rc != RC_FILE_NOT_FOUND)
            return rc;
        // The object read has no name left: what the name holds now (a file saved by renaming
        // a new one over it) tells a change from an object that is gone.
    }
    return fioGetAttrib(handle->spec, attrib, follow);
}

static void putBlockHeader(uint8 *p, uint32 type, uint64 length)
{
    // Type at offset 0, the high half of the length at 1 and the low half at 5: a length of
    // 4294967301 is stored as 1 and 5. fioWrite reads the same offsets back for versions 2 to 4.
    p[0] = (uint8)type;
    SetFour(p + 1, (uint32)(length >> 32));
    SetFour(p + 5, (uint32)length);
}

// Ends the current row's stream and moves on to the next row.
static RetCode endStream(fioHandle_t *h)
{
    const sdbRow_t *row = &sdbVector[h->streamIndex];
    RetCode rc = RC_OK;
    if ((h->flags & FIO_FLAG_STREAM_OPEN) && row->close != nullptr && h->streamHandle != nullptr)
        rc = row->close(h->streamHandle);
    h->streamHandle = nullptr;
    h->flags &= ~(FIO_FLAG_STREAM_OPEN | FIO_FLAG_BLOCK_HDR);
    // The index moves on even when the close failed, so a further fioRead goes on with the next
    // row and does not open this one again.
    h->streamIndex++;
    return rc;
}

// Fills the buffer across as many rows as fit. On an error bytesRead still counts the bytes
// produced before it. A buffer shorter than SDB_HDR_LEN gives RC_OK with 0 bytes, so a caller that
// loops needs a larger one.
RetCode fioRead(fioHandle_t *handle, void *buffer, uint32 bufferLen, uint32 *bytesRead)
{
    if (!validHandle(handle)) {
        if (Trace[TR_FILEOPS] || Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, 20524);
        return RC_BAD_HANDLE;
    }
    fioHandle_t *h = handle;
    if (!fhIsReadMode(h->mode))
        return RC_ACCESS_DENIED;
    *bytesRead = 0;
    uint8 *out = static_cast<uint8 *>(buffer);
    uint32 n = 0;
    // Room for a whole block header is asked for even in the middle of a payload, so a call can
    // leave up to SDB_HDR_LEN - 1 bytes at the end of the buffer unused.
    while (bufferLen - n >= SDB_HDR_LEN) {
        if (!(h->flags & FIO_FLAG_STREAM_OPEN)) {
            for (;;) {
                const sdbRow_t *row = h->streamIndex < SDB_ROWS ? &sdbVector[h->streamIndex] : nullptr;
                if (row == nullptr || row->readMethod == SDB_METHOD_NONE) {
                    *bytesRead = n;
                    // Bytes already in the buffer are handed over with RC_OK first; the next call
                    // arrives here with n at 0 and reports RC_FINISHED.
                    return n > 0 ? RC_OK : RC_FINISHED;
                }
                if (!rowApplies(row, h->attrib.objType)) {
                    h->streamIndex++;
                    continue;
                }
                // The row's open sets the length. Zeroing it first makes a row that reports none
                // count as empty.
                h->remaining = 0;
                RetCode rc = row->open(h->spec, attribOf(h), h->mode, &h->remaining,
                                       &h->streamHandle, h->fileHandle);
                if (rc != RC_OK) {
                    *bytesRead = n;
                    return rc;
                }
                if (h->remaining == 0) {
                    // An empty stream gives no block at all. The flag is set only so that
                    // endStream closes the stream. An empty file thus yields RC_FINISHED at once,
                    // without even a version byte, and the restoring side relies on MakeEmptyFile.
                    h->flags |= FIO_FLAG_STREAM_OPEN;
                    rc = endStream(h);
                    if (rc != RC_OK) {
                        *bytesRead = n;
                        return rc;
                    }
                    continue;
                }
                h->flags |= FIO_FLAG_STREAM_OPEN;
                // Written once, ahead of the first block that has data, and again only after
                // fioGotoStart clears the flag.
                if (!(h->flags & FIO_FLAG_MAIN_HDR)) {
                    out[n++] = SDB_VERSION_WRITTEN;
                    h->flags |= FIO_FLAG_MAIN_HDR;
                    if (Trace[TR_FILEOPS])
                        trPrintf(trSrcFile, __LINE__,
                                 "fioRead(): dbHdr version set to '%d' on File '%s' .\n",
                                 SDB_VERSION_WRITTEN, h->fileHandle ? h->fileHandle->name : "");
                }
                break;
            }
            // The version byte may have used up the spare room: with a buffer of exactly
            // SDB_HDR_LEN bytes this call returns 1 byte. The stream stays open, and the next call
            // starts with the block header.
            if (bufferLen - n < SDB_HDR_LEN)
                break;      // a block header is never split across calls
        }
        const sdbRow_t *row = &sdbVector[h->streamIndex];
        if (!(h->flags & FIO_FLAG_BLOCK_HDR)) {
            putBlockHeader(out + n, row->sdbType, h->remaining);
            n += SDB_HDR_LEN;
            h->flags |= FIO_FLAG_BLOCK_HDR;
            if (n == bufferLen)
                break;
        }
        uint32 room = bufferLen - n;
        // Compared in 64 bits before the cast, so a length above 4 GB is not cut: 5 GB left and
        // 4096 bytes of room give 4096.
        uint32 want = h->remaining < room ? (uint32)h->remaining : room;
        uint32 got = 0;
        RetCode rc = row->read(h->streamHandle, out + n, want, &got);
        // RC_FINISHED is no error here; bytes that came with it are counted below before the
        // stream is ended.
        if (rc != RC_OK && rc != RC_FINISHED) {
            if (Trace[TR_FILEOPS] || Trace[TR_GENERAL])
                trNlsPrintf(trSrcFile, __LINE__, 20525, (int)rc);
            *bytesRead = n;
            return rc;
        }
        // remaining is unsigned, so subtracting more than it holds would wrap to a huge length.
        if (got > want)
            got = want;
        h->remaining -= got;
        n += got;
        // A file that shrank while it was read ends its block early; the caller compares.
        if (h->remaining == 0 || got == 0 || rc == RC_FINISHED) {
            // After this the loop opens the next row in the same call if there is still room for a
            // header.
            RetCode crc = endStream(h);
            if (crc != RC_OK) {
                *bytesRead = n;
                return crc;
            }
        }
    }
    *bytesRead = n;
    return RC_OK;
}

// Takes the stream cut at whatever points the caller's buffers end. bytesWritten counts the stream
// bytes used up, with version byte, headers and skipped payload, so it is not the number of bytes
// put into the file.
RetCode fioWrite(fioHandle_t *handle, const void *buffer, uint32 bufferLen, uint32 *bytesWritten)
{
    if (!validHandle(handle)) {
        if (Trace[TR_FILEOPS] || Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, 20526);
        return RC_BAD_HANDLE;
    }
    fioHandle_t *h = handle;
    if (!fhIsWriteMode(h->mode))
        return RC_ACCESS_DENIED;
    *bytesWritten = 0;
    const uint8 *in = static_cast<const uint8 *>(buffer);
    uint32 used = 0;
    const char *name = h->fileHandle ? h->fileHandle->name : "";

    if (!(h->flags & FIO_FLAG_MAIN_HDR) && bufferLen > 0) {
        uint8 version = in[0];
        if (Trace[TR_FILEOPS])
            trPrintf(trSrcFile, __LINE__,
                     "fioWrite(): File '%s': Obtained Data Main Header\n\n   SDB Version = '%02x' \n\n",
                     name, (unsigned)version);
        // The version decides how long the following block headers are, so it must be known before
        // the first of them is collected.
        if (version == 1)
            h->hdrLength = SDB_HDR_LEN_V1;
        else if (version >= 2 && version <= 4)
            h->hdrLength = SDB_HDR_LEN;
        else {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FILEOPS, 20527, name);
            // MAIN_HDR is still clear and bytesWritten 0, so the byte does not count as used and a
            // further call would test its first byte as a version again.
            return RC_SDB_VERSION;
        }
        h->hdrVersion = version;
        used = 1;
        h->flags |= FIO_FLAG_MAIN_HDR;
        h->hdrReceived = 0;
        memset(h->hdrBuf, 0, sizeof h->hdrBuf);
    }

    while (used < bufferLen) {
        if (!(h->flags & FIO_FLAG_BLOCK_HDR)) {
            // Headers can arrive in pieces. If 4 bytes came with the last buffer, need is
            // hdrLength - 4 and the copy goes on at hdrBuf + 4.
            uint32 need = (uint32)(h->hdrLength - h->hdrReceived);
            uint32 take = bufferLen - used < need ? bufferLen - used : need;
            memcpy(h->hdrBuf + h->hdrReceived, in + used, take);
            h->hdrReceived += (int32)take;
            used += take;
            if (h->hdrReceived < h->hdrLength) {
                TRACE(TR_FILEOPS, "fioWrite(): Incomplete Data Block Header, returning.\n");
                *bytesWritten = used;
                // A partial header is normal, so the answer is RC_OK; hdrBuf and hdrReceived keep
                // the piece for the next call.
                return RC_OK;
            }
            if (Trace[TR_FILEOPS])
                trPrintf(trSrcFile, __LINE__,
                         "fioWrite(): Obtained Complete Data Block Header:\n\n   SDB Version    =  "
                         "'%02x'    \n   SDB Type       =  '%02x'    \n\n",
                         (unsigned)h->hdrVersion, (unsigned)h->hdrBuf[0]);
            uint32 index = SearchVector(h->hdrBuf[0]);
            // Blocks of the same type in a row continue one open stream, and their payloads are
            // joined. Only a change of row closes it.
            if ((h->flags & FIO_FLAG_STREAM_OPEN) && index != h->streamIndex) {
                const sdbRow_t *cur = &sdbVector[h->streamIndex];
                RetCode rc = cur->close ? cur->close(h->streamHandle) : RC_OK;
                h->streamHandle = nullptr;
                // Cleared before the result is tested, so that finishObject does not close the
                // same stream again after an error.
                h->flags &= ~FIO_FLAG_STREAM_OPEN;
                if (rc != RC_OK) {
                    if (Trace[TR_FILEOPS] || Trace[TR_GENERAL])
                        trNlsPrintf(trSrcFile, __LINE__, 20528, (int)rc);
                    *bytesWritten = used;
                    return rc;
                }
            }
            h->streamIndex = index;
            // Version 1 carries the length in four bytes. Later versions put the high half first:
            // 1 and 5 give 4294967301.
            if (h->hdrVersion == 1)
                h->remaining = GetFour(h->hdrBuf + 1);
            else
                h->remaining = ((uint64)GetFour(h->hdrBuf + 1) << 32) | GetFour(h->hdrBuf + 5);
            // From now on incoming bytes are payload, until remaining reaches 0. hdrReceived is
            // cleared here for the header that follows.
            h->flags |= FIO_FLAG_BLOCK_HDR;
            h->hdrReceived = 0;
            if (Trace[TR_FILEOPS])
                trPrintf(trSrcFile, __LINE__,
                         "fioWrite(): Finished processing data block header\n\n    Max SDB Stream "
                         "Size = %d.%d\n\n",
                         (int)(h->remaining >> 32), (int)(uint32)h->remaining);
        }

        const sdbRow_t *row = &sdbVector[h->streamIndex];
        // Nothing may follow an end block. BLOCK_HDR stays set after it, so bytes sent in a later
        // call land here too and fail with RC_UNKNOWN_ERROR.
        if (row->sdbType == SDB_TYPE_EOF) {
            if (used < bufferLen) {
                trLogPrintf(trSrcFile, __LINE__, TR_FILEOPS,
                            "fioWrite(): Unrecoverable error: %d Bytes left in receive buffer with "
                            "a BLOCK_EOF sdb type.\n\n",
                            (int)(bufferLen - used));
                *bytesWritten = used;
                return RC_UNKNOWN_ERROR;
            }
            break;
        }
        // A main block of length 0 counts as well, since the stream is opened below even when
        // there is nothing to write.
        if (row->sdbType == SDB_TYPE_MAIN)
            h->flags &= ~FIO_FLAG_EMPTY_PENDING;

        uint32 left = bufferLen - used;
        // n is 0 when the header ended exactly with the buffer. The payload then starts in the
        // next call, with BLOCK_HDR still set.
        uint32 n = h->remaining < left ? (uint32)h->remaining : left;
        // Rows with the skip method go past this branch, so their payload is counted and dropped.
        if (row->writeMethod == SDB_METHOD_DIRECT) {
            if (!(h->flags & FIO_FLAG_STREAM_OPEN)) {
                RetCode rc = row->open(h->spec, attribOf(h), h->mode, nullptr, &h->streamHandle,
                                       h->fileHandle);
                if (rc != RC_OK) {
                    *bytesWritten = used;
                    return rc;
                }
                h->flags |= FIO_FLAG_STREAM_OPEN;
            }
            uint32 w = 0;
            RetCode rc = n > 0 ? row->write(h->streamHandle, in + used, n, &w) : RC_OK;
            if (rc == RC_OK && w != n)
                rc = RC_WRITE_ERROR;    // a short write would stall the stream
            if (rc != RC_OK) {
                if (Trace[TR_FILEOPS] || Trace[TR_GENERAL])
                    trNlsPrintf(trSrcFile, __LINE__, 20529, (int)rc);
                *bytesWritten = used;
                return rc;
            }
        }
        // Skipped and written bytes alike leave the block.
        h->remaining -= n;
        used += n;
        // Only the block ends here. The stream stays open because the next header may carry on the
        // same type.
        if (h->remaining == 0)
            h->flags &= ~FIO_FLAG_BLOCK_HDR;
    }
    *bytesWritten = used;
    return RC_OK;
}

// Closes the stream and the file and opens the file again, so the next fioRead or fioWrite begins
// with the version byte. The reopen passes option 0, whatever fioOpen was given. After a failure
// the handle still exists, and the caller must still release it with fioClose.
RetCode fioGotoStart(fioHandle_t *handle)
{
    if (!validHandle(handle)) {
        if (Trace[TR_FILEOPS] || Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, 20530);
        return RC_BAD_HANDLE;
    }
    fioHandle_t *h = handle;
    if (Trace[TR_FILEOPS])
        trNlsPrintf(trSrcFile, __LINE__, 20531, h->fileHandle ? h->fileHandle->name : "");
    if ((h->flags & FIO_FLAG_STREAM_OPEN) && h->streamIndex < SDB_ROWS &&
        sdbVector[h->streamIndex].close != nullptr)
        sdbVector[h->streamIndex].close(h->streamHandle);
    h->streamHandle = nullptr;
    h->flags &= ~FIO_FLAG_STREAM_OPEN;
    if (h->flags & FIO_FLAG_FILE_OPEN) {
        RetCode rc = HlClose(h->fileHandle);
        h->fileHandle = nullptr;
        // Cleared before the return, so a later fioClose does not call HlClose a second time for
        // the same file.
        h->flags &= ~FIO_FLAG_FILE_OPEN;
        if (rc != RC_OK)
            return rc;
    }
    RetCode rc = HlOpen(h->spec, attribOf(h), h->mode, 0, &h->remaining, &h->fileHandle);
    if (rc != RC_OK)
        return rc;
    h->flags |= FIO_FLAG_FILE_OPEN;
    h->flags &= ~(FIO_FLAG_MAIN_HDR | FIO_FLAG_BLOCK_HDR);
    h->streamIndex = 0;
    h->hdrReceived = 0;
    return RC_OK;
}

// Opens and closes the main row without writing, so an empty file takes the same route as one with
// data. The handle's file must be open and its main stream must not be.
RetCode MakeEmptyFile(fioHandle_t *handle)
{
    const sdbRow_t *row = &sdbVector[SearchVector(SDB_TYPE_MAIN)];
    void *stream = nullptr;
    RetCode rc = row->open(handle->spec, attribOf(handle), handle->mode, nullptr, &stream,
                           handle->fileHandle);
    if (rc != RC_OK)
        return rc;
    return row->close(stream);
}

// The stream's end and the attributes of a written object; the file stays open.
static RetCode finishObject(fioHandle_t *h)
{
    RetCode rc = RC_OK;
    if ((h->flags & FIO_FLAG_STREAM_OPEN) && h->streamIndex < SDB_ROWS &&
        sdbVector[h->streamIndex].close != nullptr) {
        RetCode crc = sdbVector[h->streamIndex].close(h->streamHandle);
        // Closing a restored file writes its last byte: a failure there loses data.
        if (fhIsWriteMode(h->mode))
            rc = crc;
    }
    h->streamHandle = nullptr;
    h->flags &= ~FIO_FLAG_STREAM_OPEN;
    // Directories and other kinds get no file. An object without attributes is treated as a file.
    if ((h->mode == FH_MODE_REPLACE || h->mode == FH_MODE_NEW) &&
        (h->flags & FIO_FLAG_EMPTY_PENDING) && (h->flags & FIO_FLAG_FILE_OPEN) &&
        ((h->flags & FIO_FLAG_NO_ATTRIB) || isFileKind(&h->attrib))) {
        RetCode mrc = MakeEmptyFile(h);
        // The first error is the one reported; a later one does not replace it.
        if (rc == RC_OK)
            rc = mrc;
    }
    // Makes a second call harmless: after fioCloseAs returned RC_FILE_EXISTS, this function runs
    // again and finds neither an open stream nor an empty file to make.
    h->flags &= ~FIO_FLAG_EMPTY_PENDING;
    return rc;
}

static RetCode closeFile(fioHandle_t *h, RetCode rc)
{
    if (h->flags & FIO_FLAG_FILE_OPEN) {
        // The file is closed even if an earlier step failed, and its error is reported only when
        // there was none before. The handle is freed in both cases.
        RetCode hrc = HlClose(h->fileHandle);
        if (rc == RC_OK)
            rc = hrc;
    }
    h->eyeCatcher = FIO_EYE_CLOSED;
    HV_FREE(h);
    return rc;
}

RetCode fioClose(fioHandle_t *handle)
{
    if (!validHandle(handle)) {
        if (Trace[TR_FILEOPS] || Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, 20532);
        return RC_BAD_HANDLE;
    }
    // finishObject runs first because the stream works on the open file, which closeFile then
    // closes.
    return closeFile(handle, finishObject(handle));
}

RetCode fioCloseAs(fioHandle_t *handle, fileSpec_t *spec)
{
    // Nothing is freed on this path, so a valid handle without an open file still has to go to
    // fioClose.
    if (!validHandle(handle) || !(handle->flags & FIO_FLAG_FILE_OPEN))
        return RC_BAD_HANDLE;
    RetCode rc = finishObject(handle);
    // The name is given only to a finished object; if the last close failed, the link is left out
    // and that error is returned.
    if (rc == RC_OK) {
        rc = fhLinkAs(handle->fileHandle, spec);
        if (rc == RC_FILE_EXISTS)
            return rc;          // still open, complete, for another name
    }
    return closeFile(handle, rc);
}
