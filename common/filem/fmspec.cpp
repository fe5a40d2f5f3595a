// File specifications: construction in an own or a caller's pool, copies, release and the setters.
#include "common/filem/fmspec.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "common/filem/fmpool.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"

// Builds, copies, changes and releases file specifications whose texts live in a memory pool.
// Construction fills in defaults and empty texts, so the text fields are not null in a finished
// object. The setters put a new text in the pool, switch the field to it and clear the valid flags
// of the composed names that depend on it. The plain forms pass the object's own pool to the fmMP
// forms, and releasing an object means destroying that pool with everything in it.
static const char trSrcFile[] = "fmspec.cpp";

// The engine cannot run without its specifications: a process that cannot make one ends.
int32 fmNewPoolOrExit(int kb)
{
    int pool = mpCreate(kb);
    if (pool < 0) {
        nlfprintf(stderr, 1075);
        exit(-1);
    }
    return pool;
}

char *fmPoolText(int32 pool, const char *text)
{
    return mpStrDup(pool, text ? text : "");
}

char *fmPoolCounted(int32 pool, const char *buffer, uint32 length)
{
    // A null buffer or a zero length still yields a real, empty text, so a null result means the
    // pool had no room.
    if (buffer == nullptr || length == 0)
        return mpStrDup(pool, "");
    char *copy = static_cast<char *>(mpAlloc(pool, (int32)length + 1));
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, buffer, length);
    copy[length] = '\0';
    return copy;
}

char *fmPoolJoin(int32 pool, const char *a, const char *b, const char *c)
{
    // Null parts count as length 0 and are skipped below, so memcpy is not handed a null pointer.
    // "/usr", "/lib" and null need 4 + 4 + 0 + 1 = 9 bytes.
    size_t la = a ? strlen(a) : 0, lb = b ? strlen(b) : 0, lc = c ? strlen(c) : 0;
    char *out = static_cast<char *>(mpAlloc(pool, (int32)(la + lb + lc + 1)));
    if (out == nullptr)
        return nullptr;
    if (la)
        memcpy(out, a, la);
    if (lb)
        memcpy(out + la, b, lb);
    if (lc)
        memcpy(out + la + lb, c, lc);
    out[la + lb + lc] = '\0';
    return out;
}

void fmInvalidate(fileSpec_t *spec, uint32 which)
{
    // Clears flags and leaves the cached texts where they are. A mask of 5 (name and NetWare name)
    // leaves the full path valid.
    if (which & FM_CACHE_NAME)
        spec->fullNameValid = 0;
    if (which & FM_CACHE_PATH)
        spec->fullPathValid = 0;
    if (which & FM_CACHE_NTW)
        spec->ntwFullNameValid = 0;
}

fileSpec_t *fmMPNewFileSpec(int32 pool, const char *aggrName, const char *fs, const char *hl,
                            const char *ll)
{
    fileSpec_t *spec = static_cast<fileSpec_t *>(mpAlloc(pool, (int32)sizeof(fileSpec_t)));
    if (spec == nullptr)
        return nullptr;
    // Zeroing first makes the cached names invalid and the ids, flags and reserved words 0; the
    // lines below set what must differ from that.
    memset(spec, 0, sizeof *spec);
    // The object remembers the pool it was made in. Later plain setters allocate there, and
    // fmDeleteFileSpec destroys it, even when the pool was supplied by the caller.
    spec->memPool = pool;
    spec->dirDelimiter = '/';
    strcpy(spec->volDelimiter, "/");
    strcpy(spec->dirDelimiterText, "/");
    spec->srvDelimiter = '\\';
    strcpy(spec->srvDelimiterText, "\\");
    spec->tsaType = FM_TSA_FILESYSTEM;
    spec->aggrName = fmPoolText(pool, aggrName);
    spec->fs = fmPoolText(pool, fs);
    spec->hl = fmPoolText(pool, hl);
    spec->ll = fmPoolText(pool, ll);
    spec->volume = fmPoolText(pool, "");
    spec->serverName = fmPoolText(pool, "");
    spec->targetService = fmPoolText(pool, "");
    // The texts are checked together after the last allocation. On failure the partly built object
    // stays in the pool, so whoever owns the pool has to dispose of it.
    if (!spec->aggrName || !spec->fs || !spec->hl || !spec->ll || !spec->volume ||
        !spec->serverName || !spec->targetService)
        return nullptr;
    return spec;
}

fileSpec_t *fmNewFileSpec(const char *fs, const char *hl, const char *ll)
{
    int32 pool = fmNewPoolOrExit(FM_SPEC_POOL_KB);
    fileSpec_t *spec = fmMPNewFileSpec(pool, nullptr, fs, hl, ll);
    // The pool was created for this object alone, so destroying it also removes whatever the
    // failed construction had already allocated.
    if (spec == nullptr)
        mpDestroy(pool);
    return spec;
}

// Copies a cached name when it may be returned; false when the pool has no room.
static bool copyCache(int32 pool, char **dst, uint32 *dstValid, const char *src, uint32 srcValid)
{
    *dst = nullptr;
    *dstValid = 0;
    // A stale or absent cache is no error: the copy gets null and flag 0. The false result is kept
    // for a pool without room.
    if (!srcValid || src == nullptr)
        return true;
    *dst = mpStrDup(pool, src);
    if (*dst == nullptr)
        return false;
    *dstValid = 1;
    return true;
}

// The copy that both fmCopyFileSpec and fmMPCopyFileSpec make; reserved words by the caller.
static fileSpec_t *copyInto(int32 pool, const fileSpec_t *src)
{
    // Starts from a freshly constructed object, so the copy's memPool is the target pool and not
    // the source's. The defaults set there are overwritten below.
    fileSpec_t *copy = fmMPNewFileSpec(pool, src->aggrName, src->fs, src->hl, src->ll);
    if (copy == nullptr)
        return nullptr;
    copy->fsID = src->fsID;
    copy->volume = fmPoolText(pool, src->volume);
    memcpy(copy->volDelimiter, src->volDelimiter, sizeof copy->volDelimiter);
    copy->serverName = fmPoolText(pool, src->serverName);
    copy->targetService = fmPoolText(pool, src->targetService);
    // The empty texts from construction have just been replaced, so these three pointers need a
    // check of their own.
    if (!copy->volume || !copy->serverName || !copy->targetService)
        return nullptr;
    copy->connection = src->connection;
    copy->tsaType = src->tsaType;
    copy->nameSpace = src->nameSpace;
    copy->dirDelimiter = src->dirDelimiter;
    memcpy(copy->dirDelimiterText, src->dirDelimiterText, sizeof copy->dirDelimiterText);
    copy->srvDelimiter = src->srvDelimiter;
    memcpy(copy->srvDelimiterText, src->srvDelimiterText, sizeof copy->srvDelimiterText);
    // Both entries are copied as pointers; source and copy then refer to the same correlation and
    // mount entries.
    copy->corrEntry = src->corrEntry;
    copy->mountEntry = src->mountEntry;
    copy->destFlag = src->destFlag;
    copy->isNDS = src->isNDS;
    copy->nwremoteSrv = src->nwremoteSrv;
    if (!copyCache(pool, &copy->fullName, &copy->fullNameValid, src->fullName, src->fullNameValid) ||
        !copyCache(pool, &copy->fullPath, &copy->fullPathValid, src->fullPath, src->fullPathValid) ||
        !copyCache(pool, &copy->ntwFullName, &copy->ntwFullNameValid, src->ntwFullName,
                   src->ntwFullNameValid))
        return nullptr;
    copy->driveLetter = src->driveLetter;
    copy->fsIsUncName = src->fsIsUncName;
    copy->fsIsLocal = src->fsIsLocal;
    copy->fnIsRoot = src->fnIsRoot;
    return copy;
}

fileSpec_t *fmCopyFileSpec(const fileSpec_t *src)
{
    if (src == nullptr)
        return nullptr;
    // Allocates from the source's pool although the source is const: its fields stay unchanged,
    // but its pool grows with each copy.
    fileSpec_t *copy = copyInto(src->memPool, src);
    if (copy != nullptr)
        memcpy(copy->reserved, src->reserved, sizeof copy->reserved);
    return copy;
}

fileSpec_t *fmMPCopyFileSpec(int32 pool, const fileSpec_t *src)
{
    if (src == nullptr || pool == -1)
        return nullptr;
    // The pool remains the caller's after a failure too; nothing is destroyed here, unlike in
    // fmFileSpecDup.
    return copyInto(pool, src);
}

fileSpec_t *fmFileSpecDup(const fileSpec_t *src)
{
    if (src == nullptr)
        return nullptr;
    int32 pool = fmNewPoolOrExit(FM_SPEC_POOL_KB);
    fileSpec_t *copy = copyInto(pool, src);
    if (copy == nullptr) {
        mpDestroy(pool);
        return nullptr;
    }
    memcpy(copy->reserved, src->reserved, sizeof copy->reserved);
    return copy;
}

void fmDeleteFileSpec(fileSpec_t *spec)
{
    // The specification itself lies in the pool, so its pointer is dead after this call. For an
    // object made by fmMPNewFileSpec this ends the caller's pool and everything else in it.
    if (spec != nullptr)
        mpDestroy(spec->memPool);
}

// ---- setters ----

static RetCode setText(int32 pool, fileSpec_t *spec, char **field, const char *text, uint32 caches)
{
    // The copy is made before the field changes, so text may be the field's present value. When
    // there is no room the field keeps its old text, though the caches are already marked invalid.
    // With a pool other than the object's own, that pool must live as long as the field is used.
    char *copy = fmPoolText(pool, text);
    fmInvalidate(spec, caches);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    *field = copy;
    return RC_OK;
}

RetCode fmMPSetAggrName(int32 pool, fileSpec_t *spec, const char *name)
{
    // No cache is cleared, as the composed names do not contain the aggregate name.
    return setText(pool, spec, &spec->aggrName, name, 0);
}

RetCode fmSetAggrName(fileSpec_t *spec, const char *name)
{
    return fmMPSetAggrName(spec->memPool, spec, name);
}

RetCode fmMPSetFileSpace(int32 pool, fileSpec_t *spec, const char *name)
{
    return setText(pool, spec, &spec->fs, name, FM_CACHE_ALL);
}

RetCode fmSetFileSpace(fileSpec_t *spec, const char *name)
{
    return fmMPSetFileSpace(spec->memPool, spec, name);
}

RetCode fmMPSetPathName(int32 pool, fileSpec_t *spec, const char *path)
{
    return setText(pool, spec, &spec->hl, path, FM_CACHE_ALL);
}

RetCode fmSetPathName(fileSpec_t *spec, const char *path)
{
    return fmMPSetPathName(spec->memPool, spec, path);
}

// The name is not part of the full path, whose cache stays valid.
RetCode fmMPSetFileName(int32 pool, fileSpec_t *spec, const char *name)
{
    return setText(pool, spec, &spec->ll, name, FM_CACHE_NAME | FM_CACHE_NTW);
}

RetCode fmSetFileName(fileSpec_t *spec, const char *name)
{
    return fmMPSetFileName(spec->memPool, spec, name);
}

RetCode fmzSetPathName(fileSpec_t *spec, const char *buffer, uint32 length)
{
    // The bytes need no terminator, since the pool copy adds one. As in setText, a failed copy
    // leaves the old path in place.
    char *copy = fmPoolCounted(spec->memPool, buffer, length);
    fmInvalidate(spec, FM_CACHE_ALL);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    spec->hl = copy;
    return RC_OK;
}

RetCode fmzSetFileName(fileSpec_t *spec, const char *buffer, uint32 length)
{
    char *copy = fmPoolCounted(spec->memPool, buffer, length);
    // Clears all three caches, including the full path that fmMPSetFileName leaves valid.
    fmInvalidate(spec, FM_CACHE_ALL);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    spec->ll = copy;
    return RC_OK;
}

RetCode fmMPSetVolume(int32 pool, fileSpec_t *spec, const char *name)
{
    // Clears the NetWare name alone; the full name and full path stay valid across a change of
    // volume.
    return setText(pool, spec, &spec->volume, name, FM_CACHE_NTW);
}

RetCode fmSetVolume(fileSpec_t *spec, const char *name)
{
    return fmMPSetVolume(spec->memPool, spec, name);
}

RetCode fmMPSetNTWServer(int32 pool, fileSpec_t *spec, const char *name)
{
    return setText(pool, spec, &spec->serverName, name, FM_CACHE_NTW);
}

RetCode fmSetNTWServer(fileSpec_t *spec, const char *name)
{
    return fmMPSetNTWServer(spec->memPool, spec, name);
}

RetCode fmMPSetNTWAgent(int32 pool, fileSpec_t *spec, const char *name)
{
    return setText(pool, spec, &spec->targetService, name, FM_CACHE_NTW);
}

RetCode fmSetNTWAgent(fileSpec_t *spec, const char *name)
{
    return fmMPSetNTWAgent(spec->memPool, spec, name);
}

RetCode fmSetDirDelimiter(fileSpec_t *spec, char c)
{
    // The character and its one-character text hold the same delimiter in two forms and must
    // change together.
    spec->dirDelimiter = c;
    spec->dirDelimiterText[0] = c;
    spec->dirDelimiterText[1] = '\0';
    fmInvalidate(spec, FM_CACHE_ALL);
    return RC_OK;
}

RetCode fmSetSrvDelimiter(fileSpec_t *spec, char c)
{
    spec->srvDelimiter = c;
    spec->srvDelimiterText[0] = c;
    spec->srvDelimiterText[1] = '\0';
    fmInvalidate(spec, FM_CACHE_ALL);
    return RC_OK;
}

RetCode fmSetVolDelimiter(fileSpec_t *spec, const char *text)
{
    // Clearing the whole array first supplies the terminator and removes remains of a longer
    // delimiter: ":" set over "::" leaves a single colon. Null leaves the text empty.
    memset(spec->volDelimiter, 0, sizeof spec->volDelimiter);
    if (text != nullptr)
        memcpy(spec->volDelimiter, text, strnlen(text, sizeof spec->volDelimiter - 1));
    fmInvalidate(spec, FM_CACHE_ALL);
    return RC_OK;
}

RetCode fmSetfsID(fileSpec_t *spec, uint32 fsID)
{
    spec->fsID = fsID;
    return RC_OK;
}

RetCode fmSetConnection(fileSpec_t *spec, int32 connection)
{
    spec->connection = connection;
    return RC_OK;
}

RetCode fmSetTsaType(fileSpec_t *spec, uint16 tsaType)
{
    // Set this before calling fmSetDelimiters, which does nothing while the type is
    // FM_TSA_FILESYSTEM, the value given at construction. Delimiters already set are not adjusted
    // here.
    spec->tsaType = tsaType;
    return RC_OK;
}

RetCode fmSetnwremoteSrv(fileSpec_t *spec, uint32 value)
{
    spec->nwremoteSrv = value;
    return RC_OK;
}

RetCode fmSetNameSpace(fileSpec_t *spec, uint32 nameSpace)
{
    spec->nameSpace = nameSpace;
    return RC_OK;
}

RetCode fmSetCorrEntry(fileSpec_t *spec, void *entry)
{
    // Stores the caller's pointer without taking ownership, so the entry must stay valid while
    // this specification or a copy of it uses it.
    spec->corrEntry = entry;
    return RC_OK;
}

RetCode fmSetMountEntry(fileSpec_t *spec, void *entry)
{
    spec->mountEntry = entry;
    return RC_OK;
}

RetCode fmSetFsIsUncName(fileSpec_t *spec, uint32 flag)
{
    spec->fsIsUncName = flag;
    return RC_OK;
}

RetCode fmSetFsIsLocal(fileSpec_t *spec, uint32 flag)
{
    spec->fsIsLocal = flag;
    return RC_OK;
}

RetCode fmSetFnIsRoot(fileSpec_t *spec, uint32 flag)
{
    spec->fnIsRoot = flag;
    return RC_OK;
}

RetCode fmSetDriveLetter(fileSpec_t *spec, char letter)
{
    // The cast keeps bytes above 127 from reaching ToUpper as negative numbers where char is
    // signed.
    spec->driveLetter = (char)nls.ToUpper((unsigned char)letter);
    return RC_OK;
}

RetCode fmMPConCat(int32 pool, fileSpec_t *spec, const char *text, int which)
{
    char **field;
    uint32 caches;
    if (which == FM_CONCAT_PATH) {
        field = &spec->hl;
        caches = FM_CACHE_ALL;
    } else if (which == FM_CONCAT_NAME) {
        field = &spec->ll;
        caches = FM_CACHE_NAME | FM_CACHE_NTW;
    } else {
        // An unknown selector leaves before anything is allocated or invalidated.
        return RC_OK;
    }
    // Joins into a new block instead of extending the old text: "/usr" plus "/lib" gives a
    // separate "/usr/lib". A null text appends nothing, and the field is switched after the join
    // has succeeded.
    char *joined = fmPoolJoin(pool, *field, text, nullptr);
    fmInvalidate(spec, caches);
    if (joined == nullptr)
        return RC_NO_MEMORY;
    *field = joined;
    return RC_OK;
}

RetCode fmConCat(fileSpec_t *spec, const char *text, int which)
{
    return fmMPConCat(spec->memPool, spec, text, which);
}

uint32 fmDelimitersFor(uint32 nameType, char *dir, const char **vol)
{
    // The volume texts are string literals, so the caller must neither free nor alter them;
    // fmApplyDelimiters copies them into the object.
    if (nameType == 1) {
        *dir = ':';
        *vol = "::";
        return 0;
    }
    if (nameType == FM_NAMESPACE_NDS) {
        *dir = '.';
        *vol = ".";
        return 1;
    }
    *dir = '/';
    *vol = ":";
    return 0;
}

RetCode fmSetDelimiters(fileSpec_t *spec, uint32 nameType)
{
    // Caches are dropped when the delimiters were really applied. For an ordinary file system
    // specification the call returns 0 with delimiters and caches untouched.
    if (fmApplyDelimiters(spec, nameType))
        fmInvalidate(spec, FM_CACHE_ALL);
    return RC_OK;
}
