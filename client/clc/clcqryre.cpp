// QUERY RESTORE and the listing of restartable restores (also shown by RESTART and CANCEL RESTORE).
#include "client/clc/clcqryre.h"
#include <cstdio>
#include "client/clc/clcdisp.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/restobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Fetches the restartable restores of a node and owner and shows them through the paged output.
// QueryRE checks the session, reads the access node and owner from it, lets rmGetRestartList fill
// a list it owns, and deletes that list on both ways out. HvcPrintRestQryResp formats each entry
// as several messages and sends them one by one through show, sharing one line count.
static const char trSrcFile[] = "clcqryre.cpp";

// One message of an entry through the paged output: 0 or 101.
static int show(int *lineCount, const char *text)
{
    // Codes other than the user's quit are dropped here, so a listing goes on after them.
    int rc = HvcDisplayResp(text, CLC_LIST_RESTART, lineCount);
    return rc == RC_USER_QUIT ? (int)RC_USER_QUIT : 0;
}

void HvcPrintRestQryResp(RestartList_t *list)
{
    int lineCount = 0;
    // Comes before the first line is shown; lineCount then runs on across entries, so a page may
    // end inside one.
    HvcDisplayStart();
    uint16 n = list->GetNumEntries(list);
    char text[NL_MSGTEXT_SIZE];
    for (uint32 i = 0; i < n; i++) {
        RestartEntry_t *e = list->GetItemAt(list, i);
        // A missing entry ends the listing; the entries after it are not tried.
        if (e == nullptr)
            break;
        char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
        dateFmt(&e->startDate, dateText, timeText);
        nlsprintf(text, 11561, (int)(i + 1));
        if (show(&lineCount, text) != 0)
            return;
        nlsprintf(text, 11562, dateText, timeText);
        if (show(&lineCount, text) != 0)
            return;
        nlsprintf(text, 11563, e->owner);
        if (show(&lineCount, text) != 0)
            return;
        nlsprintf(text, 11564, e->source);
        if (show(&lineCount, text) != 0)
            return;
        // An empty destination has a message of its own, which takes no argument.
        if (e->dest[0] != '\0')
            nlsprintf(text, 11565, e->dest);
        else
            nlsprintf(text, 11566);
        if (show(&lineCount, text) != 0)
            return;
        // An all-blank line keeps its row.
        if (show(&lineCount, " ") != 0)
            return;
    }
}

int QueryRE()
{
    Sess_o *sess = hvkcCb.session;
    int rc = (int)CheckSession(sess, 0);
    if (rc != 0) {
        ProcessError2(rc, sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_NOT_RUN;
    }
    // HvcQueryTop stores both names in the session before it dispatches, which is how a fromNode
    // or fromOwner gets here.
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    const char *owner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
    if (Trace[TR_GENERAL])
        trNlsPrintf(trSrcFile, __LINE__, 22226, node != nullptr ? node : "",
                    owner != nullptr ? owner : "");
    RestartList_t *list = new_RestartList();
    if (list == nullptr)
        return RC_NO_MEMORY;
    rc = (int)rmGetRestartList(sess, node, owner, list);
    // An empty result gets its own message and RC_FINISHED instead of the raw code.
    if (rc == RC_NOTHING_FOUND) {
        nlprintf(11046);
        delete_RestartList(list);
        return RC_FINISHED;
    }
    if (rc == 0)
        HvcPrintRestQryResp(list);
    delete_RestartList(list);
    return rc;
}
