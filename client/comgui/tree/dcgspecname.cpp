// The match-everything-below name of a selection node's file specification.
#include "client/comgui/tree/dcgspecname.h"
#include "common/filem/fmspec.h"
#include "common/opt/optdflt.h"

RetCode dcgAnyMatchName(fileSpec_t *spec)
{
    char delim[2] = {spec->dirDelimiter ? spec->dirDelimiter : '/', '\0'};
    RetCode rc = fmSetFileName(spec, delim);
    return rc ? rc : fmConCat(spec, gStrOSAnyMatch, FM_CONCAT_NAME);
}
