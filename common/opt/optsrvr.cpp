// Options from the server: applying one server option item, and the forced test.
#include "common/opt/optsrvr.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optsrvr.cpp";

// Stand-in bodies until server options are applied.
RetCode optIsOptServerForced(optionObject *, uint16, int *forced)
{
    (void)trSrcFile;
    if (forced != nullptr)
        *forced = 0;
    return RC_INVALID_PARM;
}
RetCode optApplyServerOption(optionObject *, uint16, char *, int) { return RC_INVALID_PARM; }
