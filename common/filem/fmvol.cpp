// Volume specifications: what the local path parser fills when it splits a path.
#include <cstring>
#include "common/filem/fmpool.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"

// Builds, fills and frees volume specifications, each living in a memory pool of its own. The
// creator puts the record and its first texts into a new pool and keeps the pool's handle in the
// record. Later text setters allocate from that same pool, and one destroy call releases
// everything together. Of the setters, those for texts can report RC_NO_MEMORY; the others store a
// value and return RC_OK.
static const char trSrcFile[] = "fmvol.cpp";

volSpec_t *fmNewVolSpec(const char *fs)
{
    int32 pool = fmNewPoolOrExit(FM_VOL_POOL_KB);
    volSpec_t *vs = static_cast<volSpec_t *>(mpAlloc(pool, (int32)sizeof(volSpec_t)));
    if (vs == nullptr) {
        mpDestroy(pool);
        return nullptr;
    }
    // Everything not set below starts as zero, such as the connection, the drive letter and the
    // local and UNC flags.
    memset(vs, 0, sizeof *vs);
    vs->memPool = pool;
    vs->dirDelimiter = '/';
    strcpy(vs->volDelimiter, "/");
    strcpy(vs->dirDelimiterText, "/");
    vs->tsaType = FM_TSA_FILESYSTEM;
    vs->fs = fmPoolText(pool, fs);
    vs->volume = fmPoolText(pool, "");
    vs->serverName = fmPoolText(pool, "");
    vs->agentName = fmPoolText(pool, "");
    // One check covers the four copies: destroying the pool also releases the record and the texts
    // that did succeed.
    if (!vs->fs || !vs->volume || !vs->serverName || !vs->agentName) {
        mpDestroy(pool);
        return nullptr;
    }
    return vs;
}

void fmDeleteVolSpec(volSpec_t *vs)
{
    // The record itself lies in the pool, so vs must not be used after this call.
    if (vs != nullptr)
        mpDestroy(vs->memPool);
}

static RetCode setText(volSpec_t *vs, char **field, const char *text)
{
    // The copy is made before the field changes, so a failure leaves the old text in place.
    char *copy = fmPoolText(vs->memPool, text);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    *field = copy;
    return RC_OK;
}

RetCode fmSetVolFileSpace(volSpec_t *vs, const char *name)
{
    return setText(vs, &vs->fs, name);
}

RetCode fmSetVolumeName(volSpec_t *vs, const char *name)
{
    return setText(vs, &vs->volume, name);
}

RetCode fmSetVolNTWServer(volSpec_t *vs, const char *name)
{
    return setText(vs, &vs->serverName, name);
}

RetCode fmSetVolNTWAgent(volSpec_t *vs, const char *name)
{
    return setText(vs, &vs->agentName, name);
}

RetCode fmSetVolConnection(volSpec_t *vs, int32 connection)
{
    vs->connection = connection;
    return RC_OK;
}

RetCode fmSetVolTsaType(volSpec_t *vs, uint16 tsaType)
{
    vs->tsaType = tsaType;
    return RC_OK;
}

RetCode fmSetVolNameSpace(volSpec_t *vs, uint32 nameType)
{
    vs->nameType = nameType;
    return RC_OK;
}

RetCode fmSetVolDirDelimiter(volSpec_t *vs, char c)
{
    vs->dirDelimiter = c;
    // The character and its text form are kept in step; a '\0' gives an empty text.
    vs->dirDelimiterText[0] = c;
    vs->dirDelimiterText[1] = '\0';
    return RC_OK;
}

RetCode fmSetVolVolDelimiter(volSpec_t *vs, const char *text)
{
    // A null text leaves the delimiter empty, and a long one is cut so that the last byte stays
    // zero.
    memset(vs->volDelimiter, 0, sizeof vs->volDelimiter);
    if (text != nullptr)
        memcpy(vs->volDelimiter, text, strnlen(text, sizeof vs->volDelimiter - 1));
    return RC_OK;
}

RetCode fmSetVolDriveLetter(volSpec_t *vs, char letter)
{
    // The cast keeps letters above 0x7F from reaching ToUpper as negative numbers.
    vs->driveLetter = (char)nls.ToUpper((unsigned char)letter);
    return RC_OK;
}

RetCode fmSetVolFsIsUncName(volSpec_t *vs, uint32 flag)
{
    vs->fsIsUncName = flag;
    return RC_OK;
}

RetCode fmSetVolFsIsLocal(volSpec_t *vs, uint32 flag)
{
    vs->fsIsLocal = flag;
    return RC_OK;
}

RetCode fmSetVolDelimiters(volSpec_t *vs, uint32 nameType)
{
    fmApplyDelimiters(vs, nameType);
    return RC_OK;
}
