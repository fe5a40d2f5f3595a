// File and volume specifications: construction in an own pool, release, and the setters the lower layers use.
#include "common/filem/fmspec.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "fmspec.cpp";

// Chunk sizes of the objects' own pools, in KB.
enum { FM_SPEC_POOL_KB = 4, FM_VOL_POOL_KB = 2 };

// The engine cannot run without its specifications: a process that cannot make one ends.
static int32 newPoolOrExit(int kb)
{
    int pool = mpCreate(kb);
    if (pool < 0) {
        nlfprintf(stderr, 1075);
        exit(-1);
    }
    return pool;
}

static void setDelimiters(char *dir, char *volText, char *dirText)
{
    *dir = '/';
    strcpy(volText, "/");
    strcpy(dirText, "/");
}

fileSpec_t *fmNewFileSpec(const char *fs, const char *hl, const char *ll)
{
    int32 pool = newPoolOrExit(FM_SPEC_POOL_KB);
    fileSpec_t *spec = static_cast<fileSpec_t *>(mpAlloc(pool, (int32)sizeof(fileSpec_t)));
    if (spec == nullptr) {
        mpDestroy(pool);
        return nullptr;
    }
    memset(spec, 0, sizeof *spec);
    spec->memPool = pool;
    setDelimiters(&spec->dirDelimiter, spec->volDelimiter, spec->dirDelimiterText);
    spec->srvDelimiter = '\\';
    strcpy(spec->srvDelimiterText, "\\");
    spec->tsaType = 9;
    spec->aggrName = mpStrDup(pool, "");
    spec->fs = mpStrDup(pool, fs ? fs : "");
    spec->hl = mpStrDup(pool, hl ? hl : "");
    spec->ll = mpStrDup(pool, ll ? ll : "");
    spec->volume = mpStrDup(pool, "");
    spec->serverName = mpStrDup(pool, "");
    spec->targetService = mpStrDup(pool, "");
    if (!spec->aggrName || !spec->fs || !spec->hl || !spec->ll || !spec->volume ||
        !spec->serverName || !spec->targetService) {
        mpDestroy(pool);
        return nullptr;
    }
    return spec;
}

void fmDeleteFileSpec(fileSpec_t *spec)
{
    if (spec != nullptr)
        mpDestroy(spec->memPool);
}

// Stores a pool copy in *field; the old text stays in the pool until the pool goes.
static RetCode setText(int32 pool, char **field, const char *text)
{
    char *copy = mpStrDup(pool, text ? text : "");
    if (copy == nullptr)
        return RC_NO_MEMORY;
    *field = copy;
    return RC_OK;
}

static void invalidateAll(fileSpec_t *spec)
{
    spec->fullNameValid = 0;
    spec->fullPathValid = 0;
    spec->ntwFullNameValid = 0;
}

RetCode fmSetFileSpace(fileSpec_t *spec, const char *name)
{
    RetCode rc = setText(spec->memPool, &spec->fs, name);
    invalidateAll(spec);
    return rc;
}

RetCode fmSetPathName(fileSpec_t *spec, const char *path)
{
    RetCode rc = setText(spec->memPool, &spec->hl, path);
    invalidateAll(spec);
    return rc;
}

RetCode fmSetFileName(fileSpec_t *spec, const char *name)
{
    RetCode rc = setText(spec->memPool, &spec->ll, name);
    spec->fullNameValid = 0;
    spec->ntwFullNameValid = 0;
    return rc;
}

RetCode fmSetfsID(fileSpec_t *spec, uint32 fsID)
{
    spec->fsID = fsID;
    return RC_OK;
}

volSpec_t *fmNewVolSpec(const char *fs)
{
    int32 pool = newPoolOrExit(FM_VOL_POOL_KB);
    volSpec_t *vs = static_cast<volSpec_t *>(mpAlloc(pool, (int32)sizeof(volSpec_t)));
    if (vs == nullptr) {
        mpDestroy(pool);
        return nullptr;
    }
    memset(vs, 0, sizeof *vs);
    vs->memPool = pool;
    setDelimiters(&vs->dirDelimiter, vs->volDelimiter, vs->dirDelimiterText);
    vs->tsaType = 9;
    vs->fs = mpStrDup(pool, fs ? fs : "");
    vs->volume = mpStrDup(pool, "");
    vs->serverName = mpStrDup(pool, "");
    vs->agentName = mpStrDup(pool, "");
    if (!vs->fs || !vs->volume || !vs->serverName || !vs->agentName) {
        mpDestroy(pool);
        return nullptr;
    }
    return vs;
}

void fmDeleteVolSpec(volSpec_t *vs)
{
    if (vs != nullptr)
        mpDestroy(vs->memPool);
}

RetCode fmSetVolFileSpace(volSpec_t *vs, const char *name)
{
    return setText(vs->memPool, &vs->fs, name);
}
