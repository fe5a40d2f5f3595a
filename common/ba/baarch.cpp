// The removal of an archived local file, after the check that it did not change since it was read.
#include "common/ba/baarch.h"
#include <cstring>
#include "common/ba/txnlist.h"
#include "common/fio/fioattr.h"
#include "common/fio/fiohandle.h"
#include "common/ut/hvrc.h"

RetCode baDeleteArchivedFile(TxnBlock *b)
{
    if (b == nullptr || b->fileSpec == nullptr)
        return RC_INVALID_PARM;
    Attrib now;
    memset(&now, 0, sizeof(now));
    RetCode rc = fioGetAttrib(b->fileSpec, &now, 0);
    if (rc != 0)
        return rc;
    if (now.size != b->attrib.size || now.dep.mtime != b->attrib.dep.mtime || now.dep.ctime != b->attrib.dep.ctime)
        return TXN_RC_CHANGED;
    return fioDelete(b->fileSpec);
}
