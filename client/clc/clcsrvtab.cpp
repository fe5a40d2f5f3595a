// The server's file-space table of the session, made when a command needs it.
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/fs/ctcorr.h"
#include "common/nls/nlmsg.h"

// The table lives for one command when the frame has none: a FROMNODE query points it at
// another node, and the next command must not find that node's file spaces in it.
static int gTableIsOurs = 0;

CorrSTable *clcServerTable()
{
    hvkcCB *cb = &hvkcCb;
    if (cb->serverTable == nullptr) {
        Sess_o *sess = cb->session;
        const char *node = sess->sessGetString(sess, SATTR_NODENAME);
        cb->serverTable = new_CorrSTable(sess, node != nullptr ? node : "");
        gTableIsOurs = cb->serverTable != nullptr;
    }
    return static_cast<CorrSTable *>(cb->serverTable);
}

void clcReleaseServerTable()
{
    if (gTableIsOurs) {
        delete_CorrSTable(static_cast<CorrSTable *>(hvkcCb.serverTable));
        hvkcCb.serverTable = nullptr;
        gTableIsOurs = 0;
    }
}

int clcFileSpaceIndex(Sess_o *sess, CorrSTable **table, corrSInfo_t ***index, int *count)
{
    *index = nullptr;
    *count = 0;
    int rc = clcCheckSession(sess, 0);
    if (rc != 0)
        return rc;
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    CorrSTable *t = clcServerTable();
    *table = t;
    if (t == nullptr || ctTempSetFromNode(t, sess, node) != 0 || t->ctGetTable(t) != 0)
        return CLC_RESULT_FAILED;
    *count = (int)t->ctGetNumEntries(t);
    if (*count == 0) {
        nlprintf(11318, node != nullptr ? node : "");
        return 0;
    }
    *index = t->ctMakeIndexArray(t);
    return *index != nullptr ? 0 : CLC_RESULT_FAILED;
}
