// QUERY in hvkc: sign-on and dispatch by subcommand, the schedule listing and the credits.
#include "client/clc/clcquery.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clccmds.h"
#include "client/clc/clcdisp.h"
#include "client/clc/clcqryacc.h"
#include "client/clc/clcqryba.h"
#include "client/clc/clcqryfs.h"
#include "client/clc/clcqrymc.h"
#include "client/clc/clcqryre.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/fs/ctcorr.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/sch/schlist.h"
#include "common/unx/psproc.h"
#include "common/ut/trace.h"

// Runs the QUERY command. HvcQueryTop signs on, stores in the session the node and owner whose
// data is wanted, and calls dispatch, which picks the handler by subCommandId. The names must be
// set before the dispatch, because handlers such as QueryRE read them back from the session. The
// server table is released after the handler returns, whatever its result.
static const char trSrcFile[] = "clcquery.cpp";

// Trace-status kinds of the access letter: e enabled, f disabled, g all.
static int traceStatusKind(char letter)
{
    // The letter e gives 101 and f gives 102; g and all other letters give 103.
    return letter == 'e' ? 101 : letter == 'f' ? 102 : 103;
}

// Ours to write; it names nobody.
static const char creditsText[] =
    "\n"
    "    hvkc - the command-line client of this backup system\n"
    "\n"
    "    Written by the engineers of the client team, with thanks to\n"
    "    everyone who tested it against the stand-in server,\n"
    "    filed a fault, or read a message text twice.\n"
    "\n";

// Typed out one character at a time on a terminal; any key ends it early.
static int showCredits()
{
    // Redirected output gets the whole text at once, without flushing per character, delay or key
    // check.
    int typed = !hvkcCb.stdoutRedirected;
    for (const char *p = creditsText; *p != '\0'; p++) {
        fputc(*p, stdout);
        if (!typed)
            continue;
        // Terminal output is normally buffered by line, so without this the text would appear in
        // whole lines.
        fflush(stdout);
        char key;
        if (psKeyhit(&key)) {
            fputc('\n', stdout);
            break;
        }
        psDelay(15000);
    }
    fflush(stdout);
    return 0;
}

// ProcessError2 gets the original code; the caller sees just 1 for a failure and 0 for success.
int QuerySched()
{
    int rc = QuerySchedules(hvkcCb.session);
    if (rc != 0) {
        ProcessError2(rc, hvkcCb.session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return 1;
    }
    return 0;
}

// Handlers with a result pass it through unchanged, while the cases that merely display something
// return 0. An id without a case goes to HvcNotAvailable.
static int dispatch(hvkcCB *cb, Sess_o *sess)
{
    switch (cb->subCommandId) {
    case QRY_ACCESS:
        return PrintAccess(0);
    case QRY_ARCHIVE:
        return QueryBA(CLC_QRY_ARCHIVE);
    case QRY_BACKUP:
        return QueryBA(CLC_QRY_BACKUP);
    case QRY_FILESPACE:
        return QueryFilespace();
    case QRY_MGMTCLASS:
        return QueryMC();
    case QRY_OPTIONS:
        optionObjectP->optDisplay(optionObjectP);
        return 0;
    case QRY_RESTORE:
        return QueryRE();
    case QRY_SCHEDULE:
        return QuerySched();
    case QRY_TRACESTATUS:
        return trStatus(traceStatusKind(cb->accessLetter));
    case QRY_SESSION:
        ConnectionInfo(sess);
        return 0;
    case QRY_DEVELOPERS:
        return showCredits();
    case QRY_INCLEXCL:
        // With an operandCount of 2 the second operand is passed on, with 1 a null pointer.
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

int HvcQueryTop()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    // A failed sign-on returns at once, before the session strings are touched or a handler runs.
    int rc = clcCheckSession(sess, 1);
    if (rc != 0)
        return rc;
    // Empty names ask for the node's and the owner's own data.
    const char *node =
        cb->fromNode[0] != '\0' ? cb->fromNode : sess->sessGetString(sess, SATTR_NODENAME);
    const char *owner =
        cb->fromOwner[0] != '\0' ? cb->fromOwner : sess->sessGetString(sess, SATTR_OWNER);
    // Written on each query, also when fromNode and fromOwner are empty, so names that an earlier
    // query left in the session are replaced.
    sess->sessSetString(sess, SATTR_ACCESSNODE, node != nullptr ? node : "");
    sess->sessSetString(sess, SATTR_ACCESSOWNER, owner != nullptr ? owner : "");
    rc = dispatch(cb, sess);
    clcReleaseServerTable();
    return rc;
}
