// Pool texts and cache flags shared by the file-specification sources.
#pragma once
#include <cstring>
#include "common/filem/fmspec.h"

// Chunk sizes of the objects' own pools, in KB.
enum { FM_SPEC_POOL_KB = 4, FM_VOL_POOL_KB = 2 };

// Cached composed names, as bits for fmInvalidate.
enum { FM_CACHE_NAME = 1, FM_CACHE_PATH = 2, FM_CACHE_NTW = 4, FM_CACHE_ALL = 7 };

// A new pool, or message 1075 on standard error and the end of the process.
int32 fmNewPoolOrExit(int kb);
// Copies into pool: the text (null gives ""), length counted bytes, the three texts joined (null
// ones left out). Null when the pool has no room.
char *fmPoolText(int32 pool, const char *text);
char *fmPoolCounted(int32 pool, const char *buffer, uint32 length);
char *fmPoolJoin(int32 pool, const char *a, const char *b, const char *c);
void  fmInvalidate(fileSpec_t *spec, uint32 which);
// The directory delimiter and the volume delimiter text of a name type (1 NetWare, 8 NDS, any
// other the default); 1 when the names are NDS names, else 0.
uint32 fmDelimitersFor(uint32 nameType, char *dir, const char **vol);
// Sets the delimiters and the NDS flag of a file or volume specification for a name type;
// nothing for the ordinary target-service type. True when it changed them.
template <class Spec> bool fmApplyDelimiters(Spec *spec, uint32 nameType)
{
    if (spec->tsaType == FM_TSA_FILESYSTEM)
        return false;
    char dir;
    const char *vol;
    spec->isNDS = fmDelimitersFor(nameType, &dir, &vol);
    spec->dirDelimiter = dir;
    spec->dirDelimiterText[0] = dir;
    spec->dirDelimiterText[1] = '\0';
    memset(spec->volDelimiter, 0, sizeof spec->volDelimiter);
    memcpy(spec->volDelimiter, vol, strnlen(vol, sizeof spec->volDelimiter - 1));
    return true;
}
