// The server's file-space table of the session, made when a command needs it.
#include "client/clc/clcsrvtab.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/fs/ctcorr.h"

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
