// The QUERY and SET commands this build runs, and the answer for commands it does not run yet.
#include <cstdio>
#include "client/clc/clctabs.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "clccmds.cpp";

// Result of a command whose work this build does not have.
enum { CLC_RC_NOT_AVAILABLE = 1 };

static const char *commandKeyword(int32 id)
{
    for (int i = 0; i < cmdTableRows; i++)
        if (cmdTable[i].id == id)
            return cmdTable[i].keyword;
    return "";
}

static const char *subKeyword(int32 commandId, int32 subId)
{
    int rows = 0;
    const clcCmdRow_t *t = clcSubTable(commandId, &rows);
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
    return CLC_RC_NOT_AVAILABLE;
}

// Trace-status kinds of the access letter: e enabled, f disabled, g all.
static int traceStatusKind(char letter)
{
    return letter == 'e' ? 101 : letter == 'f' ? 102 : 103;
}

int HvcQueryTop()
{
    hvkcCB *cb = &hvkcCb;
    switch (cb->subCommandId) {
    case QRY_SESSION: case QRY_OPTIONS: case QRY_TRACESTATUS: case QRY_INCLEXCL: case QRY_TSA:
        break;
    default:
        return HvcNotAvailable(CMD_QUERY);
    }
    Sess_o *sess = cb->session;
    int rc = (int)CheckSession(sess, 1);
    if (rc != 0) {
        ProcessError2(rc, sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return rc;
    }
    if (cb->fromNode[0] != '\0')
        sess->sessSetString(sess, SATTR_ACCESSNODE, cb->fromNode);
    if (cb->fromOwner[0] != '\0')
        sess->sessSetString(sess, SATTR_ACCESSOWNER, cb->fromOwner);
    switch (cb->subCommandId) {
    case QRY_SESSION:
        ConnectionInfo(sess);
        return 0;
    case QRY_OPTIONS:
        optionObjectP->optDisplay(optionObjectP);
        return 0;
    case QRY_TRACESTATUS:
        return trStatus(traceStatusKind(cb->accessLetter));
    case QRY_INCLEXCL:
        optionObjectP->optDispInclExclList(optionObjectP,
                                           cb->operandCount > 1 ? cb->operands[1] : nullptr);
        return 0;
    case QRY_TSA:
        nlprintf(11567);
        return 0;
    default:
        return HvcNotAvailable(CMD_QUERY);
    }
}

int HvcSetTop()
{
    hvkcCB *cb = &hvkcCb;
    if (cb->subCommandId != SET_PASSWORD)
        return HvcNotAvailable(CMD_SET);
    int rc = SetPassword(0, cb->operands, (uint16)cb->operandCount, cb->session);
    if (rc != 0 && rc != 1)
        ProcessError2(rc, cb->session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
    return rc;
}
