// Directory scans entry by entry with attributes, deleting objects, making one directory, and the hooks other platforms fill.
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/fio/fiohandle.h"
#include "common/mem/hvkem.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Lists objects one per call, deletes single objects and makes single directories, with platform
// error numbers turned into return codes by TransErrno. A scan runs from fioScanBegin through
// repeated fioScanDirEntry calls to fioScanEnd, and the scan handle carries the open directory,
// the selection and the firstCall mark between them. The path buffer belongs to the caller and is
// rewritten as entries are read, so it must outlive the scan and keep the directory's path in
// front of insertOffset. The hooks at the end give fixed answers.
static const char trSrcFile[] = "fioscan.cpp";

RetCode fioDelete(fileSpec_t *spec)
{
    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return RC_NO_MEMORY;
    TRACE(TR_FILEOPS, "fioDelete: Deleting file '%s'\n", name);
    size_t trusted = fioFileSpacePartLen(spec, name);
    psStat_t st;
    int err = psStatBeneath(name, trusted, &st);
    if (err != 0)
        return TransErrno(err, "lstat");
    // A directory is left in place and answered with RC_OK, so that code alone does not tell a
    // caller that the name is gone.
    if ((st.mode & PS_IFMT) == PS_IFDIR) {
        TRACE(TR_FILEOPS, "fioDelete: Tried to delete a directory '%s'.\n", name);
        return RC_OK;
    }
    err = psUnlinkBeneath(name, trusted);
    return err == 0 ? RC_OK : TransErrno(err, "unlink");
}

RetCode fioMakeDirectory(const char *path)
{
    TRACE(TR_ENTER, "fioMakeDirectory(%s): Entry.\n", path);
    int err = psMakeDirectory(path, 0777);
    return err == 0 ? RC_OK : TransErrno(err, "fioMakeDirectory:mkdir");
}

RetCode fioScanBegin(fileSpec_t *spec, int isDirectory, char *pathBuffer, uint16 insertOffset,
                     uint8 selection, int32 callerWord, scanHandle_t **scan)
{
    // On failure *scan is null, which fioScanEnd accepts.
    scanHandle_t *s = static_cast<scanHandle_t *>(HV_CALLOC(1, (int32)sizeof(scanHandle_t)));
    *scan = s;
    if (s == nullptr)
        return RC_NO_MEMORY;
    // The pointer is kept, not the text. The directory itself is opened by the first
    // fioScanDirEntry call, so a missing one is reported there and not here.
    s->pathBuffer = pathBuffer;
    // The root's names go right after its own delimiter, not after a second one.
    s->insertOffset = strcmp(pathBuffer, spec->dirDelimiterText) == 0 ? 0 : insertOffset;
    s->selection = selection;
    s->dirScan = isDirectory;
    s->firstCall = 1;
    s->callerWord = callerWord;
    s->dir = nullptr;
    return RC_OK;
}

// The entry's name (delimiter first) from text; false when it does not fit the record.
static bool setEntryName(dirEntry_t *entry, const char *text, size_t len, uint32 *entryLength)
{
    // len leaves out the terminator, so a name array of N bytes takes at most N - 1 characters.
    if (len + 1 > sizeof entry->name)
        return false;
    memcpy(entry->name, text, len);
    entry->name[len] = '\0';
    *entryLength = dirEntryLength(len);
    return true;
}

static RetCode readEntryAttrib(fileSpec_t *spec, const char *name, dirEntry_t *entry, bool follow)
{
    RetCode rc = fioGetAttribByName(spec, name, &entry->attrib, follow ? 1 : 0);
    // A link whose target is gone is listed as the link.
    if (rc == RC_FILE_NOT_FOUND && follow)
        rc = fioGetAttribByName(spec, name, &entry->attrib, 0);
    return rc;
}

// The same for an entry of the directory being read, relative to it.
static RetCode readDirEntryAttrib(fileSpec_t *spec, psDir_t *dir, const char *entry,
                                  const char *name, dirEntry_t *e, bool follow)
{
    RetCode rc = fioGetAttribInDir(spec, dir, entry, name, &e->attrib, follow ? 1 : 0);
    if (rc == RC_FILE_NOT_FOUND && follow)
        rc = fioGetAttribInDir(spec, dir, entry, name, &e->attrib, 0);
    return rc;
}

static bool isPlainDir(const Attrib *a)
{
    // A directory of another subkind counts as not plain, so SCAN_SEL_OTHERS selects it.
    return OBJ_KIND(a->objType) == OBJ_KIND_DIR && OBJ_SUBKIND(a->objType) == OBJ_SUB_PLAIN;
}

static RetCode scanSingle(fileSpec_t *spec, dirEntry_t *entry, uint32 *entryLength,
                          scanHandle_t *scan)
{
    if (!scan->firstCall)
        return RC_FINISHED;
    scan->firstCall = 0;
    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return RC_NO_MEMORY;
    // The result waits in rc until the name is set, so that a caller who gets an error still finds
    // in entry which object it concerns.
    RetCode rc = readEntryAttrib(spec, name, entry, (scan->selection & SCAN_SEL_FOLLOW) != 0);
    size_t llLen = strlen(spec->ll);
    if (!setEntryName(entry, spec->ll, llLen, entryLength))
        return RC_NAME_TOO_LONG;
    if (rc != RC_OK)
        return rc;
    if (isPlainDir(&entry->attrib) && scan->selection == 0)
        return RC_FINISHED;
    // The 1 is for the terminator: offset 10 and a 5-character name need 16 bytes. A name that
    // does not fit leaves the buffer as it was, and the entry is still returned.
    if ((size_t)scan->insertOffset + llLen + 1 <= FIO_PATH_BUFFER_SIZE)
        memcpy(scan->pathBuffer + scan->insertOffset, spec->ll, llLen + 1);
    return RC_OK;
}

RetCode fioScanDirEntry(fileSpec_t *spec, dirEntry_t *entry, uint32 *entryLength,
                        scanHandle_t *scan)
{
    *entryLength = 0;
    if (!scan->dirScan)
        return scanSingle(spec, entry, entryLength, scan);

    if (scan->firstCall) {
        // Cleared before the open, so a failed open is not tried again: the next call finds dir
        // null and answers RC_FINISHED.
        scan->firstCall = 0;
        int err = psDirOpen(scan->pathBuffer, &scan->dir);
        if (err != 0) {
            RetCode rc = TransErrno(err, "opendir");
            // The separate code keeps a missing directory apart from an entry that vanished during
            // the scan, which comes back as RC_FILE_NOT_FOUND.
            return rc == RC_FILE_NOT_FOUND ? RC_PATH_NOT_FOUND : rc;
        }
    }
    if (scan->dir == nullptr)
        return RC_FINISHED;

    const bool follow = (scan->selection & SCAN_SEL_FOLLOW) != 0;
    char *slot = scan->pathBuffer + scan->insertOffset;
    for (;;) {
        const char *n;
        int r = psDirRead(scan->dir, &n);
        if (r == PS_DIR_END)
            return RC_FINISHED;
        if (r != 0)
            return TransErrno(r, "readdir");
        if (n[0] == '\0' || strcmp(n, ".") == 0 || strcmp(n, "..") == 0)
            continue;
        size_t len = strlen(n);
        // The 2 covers the delimiter and the terminator: offset 100 and a 20-character name need
        // 122 bytes. Such a name is passed over so that the rest of the directory is still listed.
        if ((size_t)scan->insertOffset + len + 2 > FIO_PATH_BUFFER_SIZE ||
            len + 2 > sizeof entry->name) {
            TRACE(TR_DIROPS, "fioScanDirEntry: a name in %s is too long to list\n",
                  scan->pathBuffer);
            continue;
        }
        // With "/home/a" in the buffer and insertOffset 7, entry b makes it "/home/a/b" and slot
        // "/b". For the root the offset is 0, so the new delimiter replaces the old one.
        slot[0] = spec->dirDelimiter;
        memcpy(slot + 1, n, len + 1);
        if (fmSetFileName(spec, slot) != RC_OK)
            return RC_NO_MEMORY;
        RetCode rc = readDirEntryAttrib(spec, scan->dir, n, scan->pathBuffer, entry, follow);
        // Set before rc is looked at, so a failed entry has its name. The directory stays open,
        // and the next call goes on with the following entry.
        setEntryName(entry, slot, len + 1, entryLength);
        if (rc != RC_OK)
            return rc;
        // An entry that matches neither test is dropped and the loop reads on; with both selection
        // bits clear the scan therefore runs to its end without returning one.
        bool plain = isPlainDir(&entry->attrib);
        if ((plain && (scan->selection & SCAN_SEL_DIRS)) ||
            (!plain && (scan->selection & SCAN_SEL_OTHERS)))
            return RC_OK;
    }
}

void fioScanEnd(scanHandle_t *scan)
{
    if (scan == nullptr)
        return;
    if (scan->dir != nullptr)
        psDirClose(scan->dir);
    HV_FREE(scan);
}

// ---- hooks that other platforms fill ----

int fioPathCase(fileSpec_t *)
{
    return 0;   // names keep their case
}

int fioUnixNumToName(uint32, char *)
{
    return 0;
}

int getAfsMountPoint(void *, uint32 *count)
{
    if (count)
        *count = 0;
    return 0;
}

int getDfsMountPoint(void *, uint32 *count)
{
    if (count)
        *count = 0;
    return 0;
}

RetCode fioGetACL_Attrib(fileSpec_t *, Attrib *)
{
    return RC_OK;
}
