// Directory entry lists with bound attributes, their order, and making the missing directories of local paths.
#include "common/fio/fiodir.h"
#include <algorithm>
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/sortbmrg.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Lists a directory as linked entries with attributes and policy bindings, and makes the
// directories missing from a local path. Listing pulls entries from a scan handle, filters and
// binds them, copies each into a caller's pool and finally sorts by the case setting shared across
// this code. Making a path for a file specification walks up to an existing ancestor and then down
// again, without following links below the file space. A simpler recursive variant serves plain
// path strings. The restore entry point decides whether the object itself or only its parents are
// to be made.
static const char trSrcFile[] = "fiodir.cpp";

// 1: names are compared with their case. Apart from the directory tree's flag of that name.
static int caseSensitive = 1;

int GetCaseSensitiveState()
{
    return caseSensitive;
}

void SetCaseSensitiveState(int state)
{
    caseSensitive = state;
}

int fioSetCompare(int mode)
{
    // The previous mode is returned even when the new one is unknown and ignored, so a caller can
    // always hand the result back to restore the setting.
    int previous = caseSensitive ? FIO_CMP_CASE : FIO_CMP_NOCASE;
    if (mode == FIO_CMP_CASE) {
        caseSensitive = 1;
        TRACE_NLS(TR_FILEOPS, 22120);
    } else if (mode == FIO_CMP_NOCASE) {
        caseSensitive = 0;
        TRACE_NLS(TR_FILEOPS, 22121);
    } else {
        TRACE_NLS(TR_FILEOPS, 22122, mode);
    }
    return previous;
}

int CmpDirEntNode(const void *a, const void *b)
{
    const dirEntry_t *x = static_cast<const dirEntry_t *>(a);
    const dirEntry_t *y = static_cast<const dirEntry_t *>(b);
    return caseSensitive ? nls.StrCmp(x->name, y->name) : nls.StriCmp(x->name, y->name);
}

static int sortCompare(const void *a, const void *b, void *)
{
    return CmpDirEntNode(a, b);
}

RetCode InsertNodeInList(int32 pool, dirEntry_t **head, dirEntry_t **tail, const dirEntry_t *entry,
                         uint32 length)
{
    // Only the bytes up to the name's end are kept: a large directory lists many short names.
    const uint32 least = (uint32)offsetof(dirEntry_t, name) + 1;
    // The length is held between an empty name with its terminator and the whole record, so the
    // copy neither reads past entry nor loses the fixed part.
    if (length > sizeof(dirEntry_t))
        length = sizeof(dirEntry_t);
    if (length < least)
        length = least;
    dirEntry_t *copy = static_cast<dirEntry_t *>(mpAlloc(pool, (int32)length));
    if (copy == nullptr)
        return RC_NO_MEMORY;
    memcpy(copy, entry, length);
    // The source's link was copied along with the rest and must not survive, since the new entry
    // is the end of the list.
    copy->link.next = nullptr;
    // The tail is read only when the list has a head, so it needs no valid value for an empty
    // list.
    if (*head == nullptr)
        *head = copy;
    else
        (*tail)->link.next = &copy->link;
    *tail = copy;
    return RC_OK;
}

int fioCheckDirExclude(PolicyObject *policy, const char *path, uint8 fsKind)
{
    static mxSpecialChars_t specialChars;
    static bool haveChars = false;
    // The table of special characters is filled on the first call and reused by all later ones.
    if (!haveChars) {
        mxSetSpecialChars(MX_SET_UNIX, &specialChars);
        haveChars = true;
    }
    if (policy == nullptr)
        return FIO_DIR_INCLUDED;
    // List 2 is searched by default; list 5 takes its place, not in addition, when a platform flag
    // is set and the object lies in a DFS file system.
    uint8 kind = 2;
    const gosSystemInfo_t *si = hvGetSystemInfo();
    if (si != nullptr && (si->platformFlag1 == 1 || si->platformFlag2 == 1) && fsKind == PB_FSKIND_DFS)
        kind = 5;
    for (const OptDirExcl_t *s = psqGetOptDirExcl(policy, kind); s != nullptr; s = s->nextP)
        if (mxMatch(s->pattern, path, &specialChars))
            return FIO_DIR_EXCLUDED;
    return FIO_DIR_INCLUDED;
}

// The ends of one result list while it is built.
struct listEnds {
    dirEntry_t **head;
    dirEntry_t *tail;
    int32 pool;
};

static RetCode append(listEnds *l, const dirEntry_t *entry, uint32 length)
{
    return InsertNodeInList(l->pool, l->head, &l->tail, entry, length);
}

// The first eight bytes of a name as one number that orders as strcmp does.
static uint64 namePrefix(const char *name)
{
    uint64 k = 0;
    int i = 0;
    // The cast to unsigned matters: bytes above 0x7F must order after ASCII, as they do in strcmp.
    for (; i < 8 && name[i] != '\0'; i++)
        k = k << 8 | (uint8)name[i];
    // Short names are moved to the high end: "ab" becomes 0x6162000000000000 and sorts before
    // "abc" with 0x6162630000000000. An empty name is handled apart because a shift by 64 bits is
    // undefined.
    return i == 0 ? 0 : k << (8 * (8 - i));
}

// Holding the prefix beside the pointer lets comparisons with different prefixes finish without
// touching the entry.
struct sortKey {
    uint64 prefix;
    dirEntry_t *entry;
};

static bool keyBefore(const sortKey &a, const sortKey &b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    // Equal prefixes say nothing about what follows the eighth byte, so the full names decide.
    return strcmp(a.entry->name, b.entry->name) < 0;
}

static dirEntry_t *sortList(dirEntry_t *head)
{
    if (head == nullptr || head->link.next == nullptr)
        return head;
    // In plain byte order the names of one directory never tie, so every sort gives the one
    // order: an array sort that compares the names' first bytes as numbers is far quicker on a
    // large directory than the list merge, which stays for the other orders.
    if (caseSensitive && nls.StrCmp == strcmp) {
        size_t n = 0;
        for (ChainLink *p = &head->link; p != nullptr; p = p->next)
            n++;
        // The allocator takes a signed 32-bit size, so a larger array is not attempted. In that
        // case, and when the allocation fails, the list merge below does the work and needs no
        // array.
        sortKey *keys = n <= 0x7FFFFFFF / sizeof(sortKey)
                            ? static_cast<sortKey *>(HV_MALLOC((int32)(n * sizeof(sortKey))))
                            : nullptr;
        if (keys != nullptr) {
            size_t i = 0;
            for (ChainLink *p = &head->link; p != nullptr; p = p->next, i++) {
                // The cast from link to entry needs link to be the first member of dirEntry_t.
                dirEntry_t *e = reinterpret_cast<dirEntry_t *>(p);
                keys[i] = {namePrefix(e->name), e};
            }
            std::sort(keys, keys + n, keyBefore);
            // The entries stay where they are and only their links are rewritten. The last one is
            // closed separately, as it may still point to an old successor.
            for (i = 0; i + 1 < n; i++)
                keys[i].entry->link.next = &keys[i + 1].entry->link;
            keys[n - 1].entry->link.next = nullptr;
            dirEntry_t *first = keys[0].entry;
            HV_FREE(keys);
            return first;
        }
    }
    return reinterpret_cast<dirEntry_t *>(
        sortBinMerge(reinterpret_cast<ChainLink *>(head), sortCompare, nullptr));
}

RetCode fioGetDirEntries2(PolicyObject *policy, int32 dirPool, int32 objPool, fileSpec_t *dirSpec,
                          dirEntry_t **dirList, dirEntry_t **objList, int function, int dirScan,
                          int sortObjs, int sortDirs, int32 callerWord)
{
    // Both results are emptied before anything can fail, so an early return never leaves a caller
    // with an old list.
    if (dirList)
        *dirList = nullptr;
    if (objList)
        *objList = nullptr;
    // A caller may pass the same pointer twice to get one mixed list. Everything then goes through
    // objs, because two separate tails for one head would lose entries; objPool and sortObjs
    // apply.
    const bool sameList = dirList != nullptr && dirList == objList;
    listEnds dirs = {dirList, nullptr, dirPool};
    listEnds objs = {objList, nullptr, objPool};
    listEnds *dirTarget = dirList ? (sameList ? &objs : &dirs) : nullptr;
    uint8 selection = 0;
    if (dirList)
        selection |= SCAN_SEL_DIRS;
    if (objList)
        selection |= SCAN_SEL_OTHERS;
    if (function == FIO_FUNC_ARCHIVE)
        selection |= SCAN_SEL_FOLLOW;

    const char *fullPath = fmGetFullPath(dirSpec);
    if (fullPath == nullptr)
        return RC_NO_MEMORY;
    size_t pathLen = strlen(fullPath);
    // The check keeps spare bytes behind the directory's path, since the scan is given this buffer
    // and the loop reads each entry's path from it.
    if (pathLen + 2 >= FIO_PATH_BUFFER_SIZE)
        return RC_PATH_TOO_LONG;
    char *path = static_cast<char *>(HV_MALLOC(FIO_PATH_BUFFER_SIZE));
    dirEntry_t *entry = static_cast<dirEntry_t *>(HV_MALLOC((int32)sizeof(dirEntry_t)));
    scanHandle_t *scan = nullptr;
    // This is the code for a failed allocation just below; the scan handle is null so that the
    // common exit can run from there.
    RetCode rc = RC_NO_MEMORY;
    if (path == nullptr || entry == nullptr)
        goto done;
    memcpy(path, fullPath, pathLen + 1);
    rc = fioScanBegin(dirSpec, dirScan, path, (uint16)pathLen, selection, callerWord, &scan);
    if (rc != RC_OK)
        goto done;

    for (bool first = true;; first = false) {
        // One buffer serves all entries, because each append copies it; it is cleared so that
        // nothing carries over from the entry before.
        memset(entry, 0, sizeof *entry);
        uint32 length = 0;
        rc = fioScanDirEntry(dirSpec, entry, &length, scan);
        // Nothing could be listed at all: the directory (or the object) is not there for us.
        if (first && (rc == RC_FILE_NOT_FOUND || rc == RC_ACCESS_DENIED || rc == RC_PATH_NOT_FOUND) &&
            (!dirScan || entry->name[0] == '\0')) {
            if (Trace[TR_FILEOPS]) {
                const char *shown = dirScan ? fullPath : fmGetFullName(dirSpec);
                trNlsPrintf(trSrcFile, __LINE__, 20521, shown ? shown : "", (int)rc);
            }
            goto done;
        }
        // These codes concern a single entry and let the loop go on. Any other, including
        // RC_FINISHED at the normal end, leaves it.
        if (rc != RC_OK && rc != RC_FILE_NOT_FOUND && rc != RC_ACCESS_DENIED &&
            rc != RC_TOO_MANY_LINKS)
            break;
        SwitchProcess(0);
        Attrib *a = &entry->attrib;
        const uint16 kind = OBJ_KIND(a->objType);
        // Exclusion is tested before binding and listing, so an excluded directory appears in
        // neither list.
        if (kind == OBJ_KIND_DIR && fioCheckDirExclude(policy, path, a->fsKind) == FIO_DIR_EXCLUDED)
            continue;
        RetCode arc = RC_OK;
        if (rc == RC_FILE_NOT_FOUND || rc == RC_ACCESS_DENIED) {
            // An unreadable entry has no known kind, so it goes into both lists when they are
            // separate and only once when they are the same. For an archive it is kept out of the
            // object list.
            entry->flags |= DIRENT_UNREADABLE;
            if (objList && function != FIO_FUNC_ARCHIVE)
                arc = append(&objs, entry, length);
            if (arc == RC_OK && dirList && !sameList)
                arc = append(&dirs, entry, length);
        } else {
            entry->flags &= ~DIRENT_UNREADABLE;
            // The sub-kind is replaced by the loop mark while the kind stays, so the entry no
            // longer passes as a plain directory and falls to the object list.
            if (rc == RC_TOO_MANY_LINKS)
                a->objType = (uint16)((a->objType & ~OBJ_SUB_MASK) | OBJ_SUB_LOOP);
            const uint16 sub = OBJ_SUBKIND(a->objType);
            if (kind == OBJ_KIND_DIR && sub == OBJ_SUB_PLAIN) {
                if (dirTarget != nullptr) {
                    // Binding has to come before the append, which copies the record: a later
                    // change to a would not reach the list.
                    if (policy != nullptr && function != FIO_FUNC_UNBOUND)
                        pbDirBindWithName(policy, path, a, function);
                    arc = append(dirTarget, entry, length);
                }
            } else if (kind == OBJ_KIND_DIR && (sub == OBJ_SUB_MOUNT || sub == OBJ_SUB_AUTOMOUNT)) {
                // Another file space: it is backed up on its own.
            } else if (objList) {
                if (policy != nullptr && function != FIO_FUNC_UNBOUND)
                    pbFileBind(policy, path, a, function);
                arc = append(&objs, entry, length);
            }
        }
        if (arc != RC_OK) {
            // The error skips the sorting; entries appended so far stay in the caller's lists and
            // pools.
            rc = arc;
            goto done;
        }
    }
    if (rc == RC_FINISHED)
        rc = RC_OK;
    if (rc == RC_OK) {
        // Sorting waits until the whole list is built, because it relinks the entries and the kept
        // tail would no longer be the end.
        if (objList && sortObjs)
            *objList = sortList(*objList);
        if (dirList && !sameList && sortDirs)
            *dirList = sortList(*dirList);
    }
done:
    // Every path after the allocations ends here, also with a scan that was never begun.
    fioScanEnd(scan);
    if (entry)
        HV_FREE(entry);
    if (path)
        HV_FREE(path);
    return rc;
}

// ---- making directories ----

static void copyErrorPath(char *errorPath, const char *path)
{
    if (errorPath == nullptr)
        return;
    // A longer path is cut to fit; errorPath must have room for FIO_MAX_PATH bytes.
    size_t n = strnlen(path, FIO_MAX_PATH - 1);
    memcpy(errorPath, path, n);
    errorPath[n] = '\0';
}

static RetCode statBeneath(const char *path, size_t trusted, psStat_t *st)
{
    int err = psStatBeneath(path, trusted, st);
    return err == 0 ? RC_OK : TransErrno(err, "lstat");
}

// Makes the one directory path names; a failure is traced and named in errorPath.
static RetCode makeOne(const char *path, size_t fsPart, char *errorPath)
{
    int err = psMakeDirectoryBeneath(path, fsPart);
    if (err == 0)
        return RC_OK;
    RetCode rc = TransErrno(err, "fioMakeDirectory:mkdir");
    psStat_t st;
    // Someone else made it meanwhile: as good, when it is a directory.
    if (rc == RC_FILE_EXISTS && statBeneath(path, fsPart, &st) == RC_OK &&
        (st.mode & PS_IFMT) == PS_IFDIR)
        return RC_OK;
    if (Trace[TR_GENERAL] || Trace[TR_FILEOPS])
        trNlsPrintf(trSrcFile, __LINE__, 20523, (int)rc, path);
    copyErrorPath(errorPath, path);
    // A denial while making a directory gets a code of its own, so it can be told from a denial
    // while looking at the path.
    return rc == RC_ACCESS_DENIED ? RC_MKDIR_DENIED : rc;
}

RetCode fioMkDirPath(fileSpec_t *spec, char *errorPath)
{
    const char *full = fmGetFullPath(spec);
    if (full == nullptr)
        return RC_NO_MEMORY;
    TRACE_NLS(TR_FILEOPS, 20522, full);
    // When the specification names the root, there is nothing to make.
    if (spec->fnIsRoot)
        return RC_OK;
    size_t len = strlen(full);
    if (len >= FIO_MAX_PATH) {
        copyErrorPath(errorPath, full);
        return RC_PATH_TOO_LONG;
    }
    // The file space itself is never made here.
    const size_t fsPart = fioFileSpacePartLen(spec, full);
    const char delim = spec->dirDelimiter;
    char work[FIO_MAX_PATH];
    memcpy(work, full, len + 1);
    size_t cuts[FIO_MAX_PATH / 2 + 1];
    size_t ncuts = 0;

    // The deepest existing ancestor. Links below the file space are never followed, so one
    // there stops the walk as something that is not a directory.
    psStat_t st;
    RetCode rc = statBeneath(work, fsPart, &st);
    while (rc == RC_FILE_NOT_FOUND || rc == RC_PATH_NOT_FOUND || rc == RC_ACCESS_DENIED) {
        char *cut = strrchr(work, delim);
        // A relative path with no delimiter left offers no ancestor to start from.
        if (cut == nullptr)
            return RC_PATH_INVALID;
        size_t pos = (size_t)(cut - work);
        // Above lies the file space (or the root): work is the topmost part that may be made.
        if (pos == 0 || pos <= fsPart)
            break;
        *cut = '\0';
        // The positions are kept to rebuild the path. With file space "/fs" and nothing of
        // "/fs/a/b/c" present, 7 and then 5 are saved; work is then "/fs/a", and its delimiter at
        // 3 ends the loop.
        cuts[ncuts++] = pos;
        // A denied part is climbed past like a missing one, since a readable ancestor may still
        // lie above it.
        rc = statBeneath(work, fsPart, &st);
    }
    if (rc == RC_OK) {
        // The existing part must be a directory; a file or a link there cannot take the missing
        // ones.
        if ((st.mode & PS_IFMT) != PS_IFDIR) {
            copyErrorPath(errorPath, work);
            return RC_NOT_A_DIRECTORY;
        }
    } else if (rc != RC_FILE_NOT_FOUND && rc != RC_PATH_NOT_FOUND) {
        // This covers a denial on the topmost part that could be made, and any status error that
        // ended the walk.
        copyErrorPath(errorPath, work);
        return rc;
    } else if ((rc = makeOne(work, fsPart, errorPath)) != RC_OK) {
        return rc;
    }

    // Top down: put each delimiter back and make that directory.
    while (ncuts > 0) {
        // The position saved last lies nearest the root, so taking them in reverse makes each
        // parent before its child. In the example above "/fs/a/b" comes first, then "/fs/a/b/c".
        work[cuts[--ncuts]] = delim;
        if ((rc = makeOne(work, fsPart, errorPath)) != RC_OK)
            return rc;
    }
    return RC_OK;
}

static int buildPath(char *path)
{
    // The full path is tried first, so one call is enough when only the last directory is missing.
    int err = psMakeDirectory(path, 0777);
    if (err == 0)
        return 0;
    psStat_t st;
    // The status follows links, so a link to a directory counts as an existing directory here.
    if (psStat(path, 1, &st) == 0 && (st.mode & PS_IFMT) == PS_IFDIR)
        return 0;
    char *slash = strrchr(path, '/');
    // Nothing is left to climb to: the path has one component, or its parent is the root.
    if (slash == nullptr || slash == path)
        return -1;
    *slash = '\0';
    // The call works on the same buffer, shortened at the slash. For "/a/b/c" it makes "/a/b"
    // first, and "/a" before that if needed. The slash is put back before the result is examined,
    // so callers get their path whole even after a failure.
    int rc = buildPath(path);
    *slash = '/';
    if (rc != 0)
        return rc;
    err = psMakeDirectory(path, 0777);
    return err == 0 ? 0 : (int)TransErrno(err, "fioBuildPath:mkdir");
}

int fioBuildPath(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return -1;
    char work[FIO_MAX_PATH];
    size_t len = strlen(path);
    if (len >= sizeof work)
        return -1;
    memcpy(work, path, len + 1);
    // Trailing slashes would give the recursion an empty last component: "/a/b//" becomes "/a/b",
    // while "/" alone is kept.
    while (len > 1 && work[len - 1] == '/')
        work[--len] = '\0';
    return buildPath(work);
}

RetCode fioMkRestorePath(fileSpec_t *spec, const Attrib *attrib)
{
    RetCode rc = fioCheckFileAccess(spec, PS_F_OK);
    // Success means the object is already there and nothing has to be made; a denial goes back to
    // the caller. Only a missing object leads to making directories.
    if (rc != RC_FILE_NOT_FOUND)
        return rc;
    // A directory is to exist itself after this call, so its own name is added to the path to be
    // made. For other objects only the directories above them are needed. The change is made on a
    // copy, which leaves spec's path as it was.
    if (attrib != nullptr && OBJ_KIND(attrib->objType) == OBJ_KIND_DIR) {
        fileSpec_t *copy = fmCopyFileSpec(spec);
        if (copy == nullptr || fmConCat(copy, spec->ll, FM_CONCAT_PATH) != RC_OK)
            return RC_NO_MEMORY;
        return fioMkDirPath(copy, nullptr);
    }
    return fioMkDirPath(spec, nullptr);
}

int fioDoSubdirsExist(fileSpec_t *dirSpec, int anyEntry)
{
    fileSpec_t *tmp = fmNewFileSpec(dirSpec->fs, dirSpec->hl, "");
    if (tmp == nullptr)
        return 0;
    // The new specification is built from names only, so the fields that describe the file space
    // are carried over by hand before its path is formed.
    tmp->corrEntry = dirSpec->corrEntry;
    tmp->connection = dirSpec->connection;
    tmp->driveLetter = dirSpec->driveLetter;
    tmp->fsIsUncName = dirSpec->fsIsUncName;
    tmp->fsIsLocal = dirSpec->fsIsLocal;
    tmp->tsaType = dirSpec->tsaType;
    tmp->nameSpace = dirSpec->nameSpace;
    int answer = 0;
    const char *full = fmGetFullPath(tmp);
    char *path = static_cast<char *>(HV_MALLOC(FIO_PATH_BUFFER_SIZE));
    dirEntry_t *entry = static_cast<dirEntry_t *>(HV_CALLOC(1, (int32)sizeof(dirEntry_t)));
    if (full != nullptr && path != nullptr && entry != nullptr &&
        strlen(full) + 2 < FIO_PATH_BUFFER_SIZE) {
        // An empty path stands for the root directory, which the scan needs by name.
        strcpy(path, full[0] != '\0' ? full : "/");
        scanHandle_t *scan = nullptr;
        // Only the value 1 widens the question from subdirectories to entries of any kind.
        uint8 selection = anyEntry == 1 ? (SCAN_SEL_DIRS | SCAN_SEL_OTHERS) : SCAN_SEL_DIRS;
        if (fioScanBegin(tmp, 1, path, (uint16)strlen(path), selection, 0, &scan) == RC_OK) {
            uint32 length;
            // The first entry settles the answer, so a large directory is not read through. A
            // first entry that gives an error counts as none.
            answer = fioScanDirEntry(tmp, entry, &length, scan) == RC_OK ? 1 : 0;
        }
        fioScanEnd(scan);
    }
    if (entry)
        HV_FREE(entry);
    if (path)
        HV_FREE(path);
    fmDeleteFileSpec(tmp);
    return answer;
}

void setMntPntFlag(int)
{
}
