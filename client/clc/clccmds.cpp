// SET of hvkc (ACCESS and PASSWORD) and the answer for a command this program does not run.
#include "client/clc/clccmds.h"
#include <cstdio>
#include "client/clc/clcsetacc.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clctabs.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"

// Runs the two SET subcommands and names a command that cannot be run. HvcSetTop chooses by the
// subcommand id in the shared control block, and HvcNotAvailable looks up keywords in the command
// tables for its message.
static const char trSrcFile[] = "clccmds.cpp";

static const char *commandKeyword(int32 id)
{
    for (int i = 0; i < cmdTableRows; i++)
        if (cmdTable[i].id == id)
            return cmdTable[i].keyword;
    // An id missing from the table gives empty text, not null, so the caller can format it
    // directly.
    return "";
}

static const char *subKeyword(int32 commandId, int32 subId)
{
    int rows = 0;
    const clcCmdRow_t *t = clcSubTable(commandId, &rows);
    // The table pointer is tested as well as the row count, so a command without subcommands also
    // ends in empty text.
    for (int i = 0; t != nullptr && i < rows; i++)
        if (t[i].id == subId)
            return t[i].keyword;
    return "";
}

int HvcNotAvailable(int32 commandId)
{
    char name[64];
    int32 sub = hvkcCb.subCommandId;
    if (sub != 0)
        snprintf(name, sizeof(name), "%s %s", commandKeyword(commandId), subKeyword(commandId, sub));
    else
        snprintf(name, sizeof(name), "%s", commandKeyword(commandId));
    nlfprintf(stderr, 11553, name);
    return CLC_RESULT_NOT_RUN;
}

int HvcSetTop()
{
    hvkcCB *cb = &hvkcCb;
    if (cb->subCommandId == SET_ACCESS) {
        int rc = SetAccess();
        // The server table is released whether SetAccess succeeded or failed.
        clcReleaseServerTable();
        return rc;
    }
    if (cb->subCommandId != SET_PASSWORD)
        return HvcNotAvailable(CMD_SET);
    int rc = SetPassword(0, cb->operands, (uint16)cb->operandCount, cb->session);
    // Result 1 is returned to the caller without a further message here; other nonzero codes are
    // reported first.
    if (rc != 0 && rc != 1)
        ProcessError2(rc, cb->session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
    return rc;
}
