// Reads the server-forced options of a controller's dialog and logs the failed queries once.
#include "client/comgui/shared/dcgforced.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrvr.h"
#include "common/ut/trace.h"

long dcgReadForcedOptions(const DcgForcedOption *options, size_t count, uint32_t &mask, const char *srcFile)
{
    long sum = 0;
    for (size_t i = 0; i < count; i++) {
        int forced = 0;
        RetCode rc = optionObjectP ? optIsOptServerForced(optionObjectP, options[i].id, &forced) : 0;
        sum += long(rc);
        if (rc == 0 && forced)
            mask |= options[i].bit;
    }
    // A failed query is an error of the client's own, traced with the errors.
    if (sum != 0)
        trLogPrintf(srcFile, __LINE__, TR_ERROR, "Error %d obtaining server force setting for options.\n", int(sum));
    return sum;
}
