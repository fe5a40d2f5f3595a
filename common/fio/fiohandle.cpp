// File handles and the main-data stream: opening objects for reading and writing, sparse writing, applying attributes at close.
#include "common/fio/fiohandle.h"
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psrestlnk.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "fiohandle.cpp";

// Sequence numbers only identify handles in traces.
static uint32 nextHLSeqNum = 0;
static uint32 nextSeqNum = 0;

static hvBool_t makeSparseFiles()
{
    const clientOptions *opt = optGetThreadOptionP();
    return opt == nullptr ? bTrue : (opt->makesparsefile ? bTrue : bFalse);
}

static bool validMode(int mode)
{
    return fhIsReadMode(mode) || fhIsWriteMode(mode);
}

// Permissions a new object is created with: the set-id bits wait for the owner change at close.
static uint32 creationPerms(const Attrib *attrib)
{
    return attrib->dep.mode & 0777;
}

RetCode HlOpen(fileSpec_t *spec, const Attrib *attrib, int mode, uint32 option, uint64 *size,
               hlHandle_t **handle)
{
    *handle = nullptr;
    if (!validMode(mode))
        return RC_INVALID_PARM;
    if (attrib == nullptr) {
        if (Trace[TR_GENERAL] || Trace[TR_FILEOPS])
            trPrintf(trSrcFile, __LINE__, "HlOpen: Received a NULL attrib pointer\n");
        return RC_INVALID_PARM;
    }
    if (fhIsReadMode(mode) && size != nullptr)
        *size = attrib->size;

    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return RC_NO_MEMORY;
    size_t trusted = fioFileSpacePartLen(spec, name);
    TRACE(TR_FILEOPS, "HlOpen: Opening %s for %s...\n", name,
          fhIsReadMode(mode) ? "reading" : "writing");

    int fd = -1;
    int err = 0;
    const char *call = "open";
    uint16 kind = OBJ_KIND(attrib->objType);
    bool unnamed = (option & FIO_OPEN_UNNAMED) != 0;
    psNewFile_t made = {0, 0, 0, 0, 0};
    if (unnamed && (mode != FH_MODE_NEW || kind != OBJ_KIND_FILE ||
                    OBJ_SUBKIND(attrib->objType) == OBJ_SUB_LINK))
        return RC_OK;           // only a regular file is made unnamed: *handle stays null
    if (unnamed) {
        err = psCreateUnnamed(name, trusted, creationPerms(attrib), &fd, &made);
        if (err == 0 && fd < 0)
            return RC_OK;       // no unnamed files here: *handle stays null
    } else if (kind == OBJ_KIND_SPECIAL) {
        if (mode == FH_MODE_REPLACE || mode == FH_MODE_NEW) {
            uint32 nodeMode = (attrib->dep.mode & PS_IFMT) | creationPerms(attrib);
            err = psMakeNode(name, trusted, nodeMode, attrib->dep.devMajor, attrib->dep.devMinor,
                             mode == FH_MODE_REPLACE);
            call = "mknod";
        }
    } else if (mode == FH_MODE_SM_READ || mode == FH_MODE_SM_WRITE || mode == FH_MODE_DMI_READ ||
               mode == FH_MODE_DMI_WRITE) {
        // Neither a space-management device nor a data-management interface exists here; an
        // open that moved no data while saying it did would lose the object.
        return RC_INVALID_PARM;
    } else if ((mode == FH_MODE_REPLACE || mode == FH_MODE_NEW) && kind == OBJ_KIND_DIR) {
        // A directory has no data; it is made by the directory path builder.
    } else if (fhIsReadMode(mode)) {
        err = psOpenRead(name, &fd);
        if (err == 0 && mode == FH_MODE_READ_LOCKED && attrib->fsKind == ATTR_FSKIND_LOCAL) {
            err = psLockShared(fd);
            call = "fcntl";
            if (err != 0) {
                psClose(fd);
                fd = -1;
            }
        }
    } else {
        err = psCreateFile(name, trusted, creationPerms(attrib), mode == FH_MODE_NEW, &fd);
    }
    if (err != 0)
        return TransErrno(err, call);

    size_t nameLen = strlen(name);
    hlHandle_t *h = static_cast<hlHandle_t *>(HV_CALLOC(1, (int32)(sizeof(hlHandle_t) + nameLen + 1)));
    if (h == nullptr) {
        if (fd >= 0)
            psClose(fd);
        return RC_NO_MEMORY;
    }
    h->eyeCatcher = FH_EYECATCHER;
    h->seqNum = nextHLSeqNum++;
    h->mode = (int16)mode;
    h->attrib = *attrib;
    h->fd = fd;
    h->trustedLen = trusted;
    h->madeOwnerKnown = made.ownerKnown ? 1 : 0;
    h->madeUid = made.uid;
    h->madeGid = made.gid;
    h->madeModeKnown = made.modeKnown ? 1 : 0;
    h->madeMode = made.mode;
    memcpy(h->name, name, nameLen + 1);
    TRACE(TR_FILEOPS, "HlOpen:    file successfully opened: seqNum = %ld\n", (long)h->seqNum);
    *handle = h;
    return RC_OK;
}

RetCode HlClose(hlHandle_t *handle)
{
    if (handle == nullptr || handle->eyeCatcher != FH_EYECATCHER)
        return RC_BAD_HANDLE;
    RetCode rc = RC_OK;
    if (handle->mode == FH_MODE_DMI_READ || handle->mode == FH_MODE_DMI_WRITE) {
        rc = dmiFileClose(handle);
    } else if (handle->fd != -1) {
        int err = psClose(handle->fd);
        if (err != 0)
            rc = TransErrno(err, "close");
    }
    handle->eyeCatcher = FIO_EYE_CLOSED;
    HV_FREE(handle);
    return rc;
}

RetCode fhLinkAs(hlHandle_t *handle, fileSpec_t *spec)
{
    if (handle == nullptr || handle->eyeCatcher != FH_EYECATCHER || handle->fd < 0)
        return RC_BAD_HANDLE;
    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return RC_NO_MEMORY;
    int err = psLinkUnnamed(handle->fd, name, fioFileSpacePartLen(spec, name));
    if (err == 0)
        return RC_OK;
    TRACE(TR_FILEOPS, "fhLinkAs: %s not named, errno = %d\n", name, err);
    return TransErrno(err, "link");
}

RetCode FileOpen(fileSpec_t *, const Attrib *, int mode, uint64 *size, fileStream_t **stream,
                 hlHandle_t *handle)
{
    *stream = nullptr;
    if (handle == nullptr || handle->eyeCatcher != FH_EYECATCHER)
        return RC_BAD_HANDLE;
    if (fhIsReadMode(mode)) {
        uint64 s = handle->attrib.size;
        if (size != nullptr)
            *size = s;
        if (s == 0)
            return RC_OK;       // nothing to read
    }
    fileStream_t *fs = static_cast<fileStream_t *>(HV_CALLOC(1, (int32)sizeof(fileStream_t)));
    if (fs == nullptr)
        return RC_NO_MEMORY;
    fs->eyeCatcher = FIO_EYECATCHER;
    fs->seqNum = nextSeqNum++;
    fs->sparseBlockSize = FS_SPARSE_BLOCK;
    fs->fileHandle = handle;
    *stream = fs;
    return RC_OK;
}

// How many bytes from file offset fill the staging buffer as far as the last page boundary.
static uint32 stageLimitAt(uint64 offset)
{
    return FS_STAGE_SIZE - (uint32)((offset + FS_STAGE_SIZE) % FS_STAGE_ALIGN);
}

static bool validStream(const fileStream_t *s)
{
    return s != nullptr && s->eyeCatcher == FIO_EYECATCHER && s->fileHandle != nullptr &&
           s->fileHandle->eyeCatcher == FH_EYECATCHER;
}

RetCode FileRead(fileStream_t *stream, void *buffer, uint32 length, uint32 *got)
{
    *got = 0;
    if (!validStream(stream))
        return RC_BAD_HANDLE;
    hlHandle_t *h = stream->fileHandle;
    if (!fhIsReadMode(h->mode))
        return RC_ACCESS_DENIED;
    if (h->mode == FH_MODE_DMI_READ) {
        RetCode rc = dmiFileRead(h, buffer, length, got);
        stream->bytesXfer += *got;
        return rc;
    }
    uint8 *out = static_cast<uint8 *>(buffer);
    uint32 served = 0;
    int err = 0;
    // A request that reaches the end of the file as its record gives it (a small file, a large
    // one's last piece) is read straight into the caller's buffer: such a read ends where the
    // file does, and staging would only cost a buffer and a copy per file.
    const uint64 offset0 = stream->bytesXfer;
    const bool toTheEnd = stream->stagePos == stream->stageLen && offset0 < h->attrib.size &&
                          h->attrib.size - offset0 <= length;
    if (stream->stage == nullptr && !toTheEnd)
        stream->stage = static_cast<uint8 *>(HV_MALLOC(FS_STAGE_SIZE));
    if (toTheEnd || stream->stage == nullptr) {
        err = psRead(h->fd, out, length, &served);      // without room to stage, as it comes
    } else {
        // At most one read of the file per call, as a plain read would do.
        for (bool readDone = false; served < length;) {
            uint32 left = stream->stageLen - stream->stagePos;
            if (left > 0) {
                uint32 n = left < length - served ? left : length - served;
                memcpy(out + served, stream->stage + stream->stagePos, n);
                stream->stagePos += n;
                served += n;
                continue;
            }
            if (readDone)
                break;
            readDone = true;
            uint64 offset = (uint64)stream->bytesXfer + served;
            uint32 n;
            if (offset % FS_STAGE_ALIGN == 0 && length - served >= FS_STAGE_SIZE) {
                // The rest of a large request straight into the caller's buffer, and in the same
                // read the stage up to the next page boundary: one read per request, and the
                // file's transfers still end on a page.
                uint32 want = length - served;
                err = psReadTwo(h->fd, out + served, want, stream->stage, stageLimitAt(offset + want), &n);
                uint32 direct = n < want ? n : want;
                served += direct;
                stream->stageLen = n - direct;
                stream->stagePos = 0;
            } else {
                err = psRead(h->fd, stream->stage, stageLimitAt(offset), &n);
                stream->stageLen = n;
                stream->stagePos = 0;
            }
            if (err != 0 || n == 0)
                break;
        }
    }
    *got = served;
    stream->bytesXfer += served;
    // Bytes already served are the caller's; an error waits for the next call when there are some.
    if (err != 0 && served == 0) {
        if (psIsConnAborted(err)) {
            TRACE(TR_FILEOPS, "FileRead: Received file accessed ECONNABORTED: %s\n", h->name);
            return RC_READ_ABORTED;
        }
        RetCode rc = TransErrno(err, "read");
        return rc == RC_IO_ERROR ? RC_READ_ERROR : rc;
    }
    return RC_OK;
}

// The first and the last byte decide most blocks of data at once.
static bool allZero(const uint8 *p, uint32 length)
{
    if (length == 0 || p[0] != 0 || p[length - 1] != 0)
        return false;
    for (uint32 i = 1; i + 1 < length; i++)
        if (p[i] != 0)
            return false;
    return true;
}

int IsItSparse(const void *buffer, uint32 offset, uint32 length)
{
    return makeSparseFiles() && allZero(static_cast<const uint8 *>(buffer) + offset, length) ? 1 : 0;
}

static RetCode writeError(int err, const char *call)
{
    RetCode rc = TransErrno(err, call);
    return rc == RC_IO_ERROR ? RC_WRITE_ERROR : rc;
}

static RetCode stageFlush(fileStream_t *s)
{
    if (s->stageLen == 0)
        return RC_OK;
    uint32 done;
    int err = psWrite(s->fileHandle->fd, s->stage, s->stageLen, &done);
    s->stageLen = 0;
    return err == 0 ? RC_OK : writeError(err, "write");
}

// Writes n bytes at the file's current end of data (offset: where they start), through the
// staging buffer so that every write the system sees ends on a page boundary.
static RetCode stageWrite(fileStream_t *s, const uint8 *p, uint32 n, uint64 offset)
{
    if (s->stage == nullptr) {
        s->stage = static_cast<uint8 *>(HV_MALLOC(FS_STAGE_SIZE));
        if (s->stage == nullptr) {
            uint32 done;        // without room to stage, write as it comes
            int err = psWrite(s->fileHandle->fd, p, n, &done);
            return err == 0 ? RC_OK : writeError(err, "write");
        }
    }
    while (n > 0) {
        if (s->stageLen == 0) {
            s->stageLimit = stageLimitAt(offset);
            // Aligned and large: straight from the caller's buffer, whole pages only.
            if (offset % FS_STAGE_ALIGN == 0 && n >= FS_STAGE_SIZE) {
                uint32 direct = n - n % FS_STAGE_ALIGN;
                uint32 done;
                int err = psWrite(s->fileHandle->fd, p, direct, &done);
                if (err != 0)
                    return writeError(err, "write");
                p += direct;
                n -= direct;
                offset += direct;
                continue;
            }
        }
        uint32 take = s->stageLimit - s->stageLen;
        if (take > n)
            take = n;
        memcpy(s->stage + s->stageLen, p, take);
        s->stageLen += take;
        p += take;
        n -= take;
        offset += take;
        if (s->stageLen == s->stageLimit) {
            RetCode rc = stageFlush(s);
            if (rc != RC_OK)
                return rc;
        }
    }
    return RC_OK;
}

// Sparse writing decides block by block; neighbouring blocks of one kind are moved together, so
// that a file of data costs one write per buffer and a run of holes one seek.
struct sparseWriter {
    fileStream_t *s;
    const uint8 *base;
    uint32 dataStart, dataLen;     // bytes of the buffer still to be written
    uint64 holeLen;                // bytes still to be skipped
};

static RetCode flushData(sparseWriter *w)
{
    if (w->dataLen == 0)
        return RC_OK;
    RetCode rc = stageWrite(w->s, w->base + w->dataStart, w->dataLen,
                            (uint64)w->s->bytesXfer + w->dataStart);
    w->dataLen = 0;
    return rc;
}

// A hole moves the file position: what is staged goes out first.
static RetCode flushHole(sparseWriter *w)
{
    if (w->holeLen == 0)
        return RC_OK;
    RetCode rc = stageFlush(w->s);
    if (rc != RC_OK)
        return rc;
    int err = psSeek(w->s->fileHandle->fd, (int64)w->holeLen, PS_SEEK_CUR, nullptr);
    w->holeLen = 0;
    return err == 0 ? RC_OK : writeError(err, "lseek");
}

// One piece: a hole when it is all zero and test is set, else data.
static RetCode sparsePiece(sparseWriter *w, uint32 at, uint32 n, bool test)
{
    if (test && allZero(w->base + at, n)) {
        RetCode rc = flushData(w);
        w->holeLen += n;
        w->s->flags |= FS_FLAG_HOLE;
        return rc;
    }
    RetCode rc = flushHole(w);
    if (w->dataLen == 0)
        w->dataStart = at;
    w->dataLen += n;
    w->s->flags &= ~FS_FLAG_HOLE;
    return rc;
}

RetCode FileWrite(fileStream_t *stream, const void *buffer, uint32 length, uint32 *written)
{
    *written = 0;
    if (!validStream(stream))
        return RC_BAD_HANDLE;
    hlHandle_t *h = stream->fileHandle;
    if (!fhIsWriteMode(h->mode))
        return RC_ACCESS_DENIED;
    TRACE(TR_FILEOPS, "FileWrite: Writing %u bytes to seqNum = %ld...\n", (unsigned)length,
          (long)stream->seqNum);
    if (h->mode == FH_MODE_DMI_WRITE) {
        RetCode rc = dmiFileWrite(h, buffer, length, written);
        stream->bytesXfer += *written;
        return rc;
    }
    const uint8 *p = static_cast<const uint8 *>(buffer);
    const bool sparse = makeSparseFiles() && !(h->flags & FH_FLAG_NO_ATTRIB) &&
                        (h->attrib.attrFlags & (ATTR_FLAG_FOREIGN | ATTR_FLAG_SPARSE)) != 0;
    RetCode rc = RC_OK;
    if (!sparse) {
        rc = stageWrite(stream, p, length, stream->bytesXfer);
        if (rc != RC_OK)
            return rc;
    } else {
        // Blocks are counted from the start of the file, which the stream wrote from offset 0.
        const uint32 bs = stream->sparseBlockSize;
        sparseWriter w = {stream, p, 0, 0, 0};
        uint32 pos = 0;
        uint32 toBoundary = bs - (stream->bytesXfer % bs);
        uint32 first = toBoundary < length ? toBoundary : length;
        if (stream->flags & FS_FLAG_HOLE) {
            rc = sparsePiece(&w, 0, first, true);
            pos = first;
        } else if (first < bs && first < length) {
            rc = sparsePiece(&w, 0, first, false);
            pos = first;
        }
        while (rc == RC_OK && pos < length) {
            uint32 offsetInBlock = (stream->bytesXfer + pos) % bs;
            uint32 n = bs - offsetInBlock;
            if (n > length - pos)
                n = length - pos;
            rc = sparsePiece(&w, pos, n, true);
            pos += n;
        }
        if (rc == RC_OK)
            rc = flushData(&w);
        if (rc == RC_OK)
            rc = flushHole(&w);
        if (rc != RC_OK)
            return rc;
    }
    *written = length;
    stream->bytesXfer += length;
    TRACE(TR_FILEOPS, "FileWrite:   ---> wrote %lu \n", (unsigned long)length);
    return RC_OK;
}

RetCode FileClose(fileStream_t *stream)
{
    if (!validStream(stream))
        return RC_BAD_HANDLE;
    hlHandle_t *h = stream->fileHandle;
    TRACE(TR_FILEOPS, "FileClose: Closing seqNum = %ld\n", (long)stream->seqNum);
    RetCode rc = fhIsWriteMode(h->mode) ? stageFlush(stream) : RC_OK;
    if (stream->stage != nullptr)
        HV_FREE(stream->stage);
    if (rc == RC_OK && (stream->flags & FS_FLAG_HOLE) && h->mode != FH_MODE_DMI_WRITE && h->fd >= 0) {
        // A hole at the end gives the file no length: the last byte is written.
        static const uint8 zero = 0;
        uint32 done;
        int err = psSeek(h->fd, -1, PS_SEEK_CUR, nullptr);
        if (err != 0)
            rc = writeError(err, "lseek");
        else if ((err = psWrite(h->fd, &zero, 1, &done)) != 0)
            rc = writeError(err, "write");
    }

    if ((h->mode == FH_MODE_REPLACE || h->mode == FH_MODE_NEW) && !(h->flags & FH_FLAG_NO_ATTRIB)) {
        const Attrib *a = &h->attrib;
        int64 atime = (a->attrFlags & ATTR_FLAG_FOREIGN) ? psTimeNow() : (int64)a->dep.atime;
        int64 mtime = a->dep.mtime;
        // Objects without a descriptor (device nodes, FIFOs) are reached by the restore walk.
        int err = h->fd >= 0 ? psFdSetTimes(h->fd, atime, mtime)
                             : psSetTimesBeneath(h->name, h->trustedLen, atime, mtime);
        if (err != 0)
            TRACE(TR_FILEOPS, "FileClose: times of %s not set, errno = %d\n", h->name, err);
        if (!(h->flags & FH_FLAG_NO_OWNER)) {
            bool ownerSet = false;
            uint32 euid = psGetEuid();
            if (h->madeOwnerKnown && h->madeUid == a->dep.uid && h->madeGid == a->dep.gid) {
                ownerSet = true;
            } else if (euid == 0 || euid == a->dep.uid) {
                err = h->fd >= 0 ? psFdSetOwner(h->fd, a->dep.uid, a->dep.gid)
                                 : psSetOwnerBeneath(h->name, h->trustedLen, a->dep.uid, a->dep.gid);
                ownerSet = err == 0;
                if (err != 0)
                    TRACE(TR_FILEOPS, "FileClose: owner of %s not set, errno = %d\n", h->name, err);
            }
            uint32 mode = a->dep.mode & PS_PERMS;
            // A set-id bit on an object its owner does not own would hand out someone's rights.
            if (!ownerSet)
                mode &= ~(uint32)(PS_ISUID | PS_ISGID);
            // The mode the file was made with stands when it is the one wanted. Made modes hold
            // no set-id bits: a mode with some (which an owner change clears) is always set.
            if (h->madeModeKnown && h->madeMode == mode)
                err = 0;
            else
                err = h->fd >= 0 ? psFdSetMode(h->fd, mode)
                                 : psSetModeBeneath(h->name, h->trustedLen, mode);
            if (err != 0)
                TRACE(TR_FILEOPS, "FileClose: mode of %s not set, errno = %d\n", h->name, err);
        }
    }
    stream->eyeCatcher = FIO_EYE_CLOSED;
    HV_FREE(stream);
    return rc;
}

// ---- the data-management interface: inert on this platform ----

RetCode dmiFileOpen(hlHandle_t *, uint32)
{
    return RC_OK;
}

RetCode dmiFileRead(hlHandle_t *, void *, uint32, uint32 *got)
{
    *got = 0;
    return RC_OK;
}

RetCode dmiFileWrite(hlHandle_t *, const void *, uint32, uint32 *written)
{
    *written = 0;
    return RC_OK;
}

RetCode dmiFileClose(hlHandle_t *)
{
    return RC_OK;
}
