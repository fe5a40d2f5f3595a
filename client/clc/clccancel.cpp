// CANCEL RESTORE and RESTART RESTORE of hvkc: the restartable restores the server keeps.
#include "client/clc/clccancel.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcrest.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/restobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "clccancel.cpp";

// Server reasons DELETE FILESPACE explains itself.
enum { FSDEL_NOT_AUTHORISED = 27, FSDEL_NO_MATCH = 20 };
// The server's answer to a rule for the node itself.
enum { AUTHDEF_SELF_RULE = 28 };
// Answers of prompt 11004.
enum { FSCHOICE_QUIT = 1 };
// rmGetRestartList: the server keeps none.
enum { RESTART_NONE = 2 };

int CancelRestore()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    int rc = clcCheckSession(sess, 1);
    if (rc != 0)
        return rc;
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    const char *owner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
    TRACE_NLS(TR_GENERAL, 22226, node != nullptr ? node : "", owner != nullptr ? owner : "");
    RestartList_t *list = new_RestartList();
    if (list == nullptr)
        return RC_NO_MEMORY;
    rc = (int)rmGetRestartList(sess, node, owner, list);
    if (rc == RESTART_NONE) {
        nlprintf(11046);
        rc = RC_FINISHED;
    } else if (rc == 0) {
        RestartEntry_t *entry = nullptr;
        rc = ChooseRestartSession(list, &entry, 1);
        if (rc == 0 && entry != nullptr) {
            rc = (int)cuCancelRestore(sess, entry->word, &entry->startDate);
            if (rc != 0)
                ProcessError2(rc, sess, entry->source, nullptr, nullptr, 0, trSrcFile, __LINE__);
        }
    }
    delete_RestartList(list);
    return rc;
}

int HvcCancelTop()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    int rc = clcCheckSession(sess, 0);
    if (rc != 0)
        return rc;
    sess->sessSetString(sess, SATTR_ACCESSNODE, cb->fromNode);
    if (cb->subCommandId != SUB_RESTORE)
        return CLC_RESULT_NOT_RUN;
    return CancelRestore();
}

int HvcRestartTop()
{
    hvkcCB *cb = &hvkcCb;
    if (cb->subCommandId != SUB_RESTORE)
        return CLC_RESULT_NOT_RUN;
    // From here on this is a RESTORE: its restart list heading and its statistics.
    cb->restart = 1;
    cb->commandId = CMD_RESTORE;
    return HvcRestore(cb->session);
}
