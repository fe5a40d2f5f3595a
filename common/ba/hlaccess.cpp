// Archive-description lists of a node and the check that an access rule's path names something the server holds.
#include <cstring>
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

[[maybe_unused]] static const char trSrcFile[] = "hlaccess.cpp";

// Text buffers of one description answer.
enum { LIST_DESC_SIZE = 1024 };
// The API client passes its own file specification.
enum { LIST_CLIENT_API = 5 };

RetCode hlQryUniqueArchDescr(Sess_o *sess, LinkedList_t *list, int32 pool, const char *owner,
                             const char *node, const char *pattern, uint32 confirmMode)
{
    if (!sess->sessTestFuncMap(sess, LIST_FUNC_ARCHDESC))
        return RC_NO_ARCHDESC;
    RetCode rc = cuBeginTxn(sess);
    if (rc)
        return rc;
    rc = cuArchDescQry(sess, node, owner, nullptr, nullptr, pattern);
    if (rc)
        return rc;
    char desc[LIST_DESC_SIZE], second[LIST_DESC_SIZE], third[LIST_DESC_SIZE];
    uint32 value = 0;
    nfDate date;
    uint8 flag = 0;
    uint32 n = 0;
    bool noMemory = false;
    while ((rc = cuGetArchDescQryResp(sess, desc, sizeof desc, second, sizeof second, &value,
                                      third, sizeof third, &date, &flag, confirmMode)) == 0) {
        if (++n % 50 == 0)
            SwitchProcess(0);
        if (noMemory)
            continue;   // the rest of the answer is read so that the session stays usable
        hlArchDescr_t *rec = static_cast<hlArchDescr_t *>(mpAlloc(pool, sizeof(hlArchDescr_t)));
        if (rec) {
            rec->description = mpStrDup(pool, desc);
            rec->second = mpStrDup(pool, second);
            rec->value = value;
            rec->third = mpStrDup(pool, third);
            rec->date = date;
            rec->flag = flag;
        }
        if (!rec || !rec->description || !rec->second || !rec->third ||
            !list->llInsertAtBottom(list, rec))
            noMemory = true;
    }
    if (noMemory && (rc == RC_FINISHED || rc == RC_NOTHING_FOUND || rc == RC_ROOT_READ_ONLY))
        return RC_NO_MEMORY;
    // A declined Confirm is the caller's to ask about: the records read so far stay in the list.
    if (rc == RC_ROOT_READ_ONLY)
        return rc;
    if (rc == RC_FINISHED || rc == RC_NOTHING_FOUND)
        return 0;
    return rc;
}

RetCode hlIsDescriptionUnique(Sess_o *sess, const char *owner, const char *node,
                              const char *pattern, uint32 confirmMode, int *unique)
{
    *unique = 0;
    if (!sess->sessTestFuncMap(sess, LIST_FUNC_ARCHDESC))
        return RC_NO_ARCHDESC;
    LinkedList_t *list = new_LinkedList(nullptr);
    int32 pool = mpCreate(4);
    if (!list || pool < 0) {
        delete_LinkedList(list);
        if (pool >= 0)
            mpDestroy(pool);
        return RC_NO_MEMORY;
    }
    RetCode rc = hlQryUniqueArchDescr(sess, list, pool, owner, node, pattern, confirmMode);
    // Declined, the answer is judged on what came before the Confirm.
    if (rc == RC_ROOT_READ_ONLY)
        rc = 0;
    // The server answers once per description and file space: one description used in two
    // file spaces is still unique.
    if (rc == 0 && list->llGetNumItems(list) > 0) {
        hlArchDescr_t *first = (hlArchDescr_t *)list->llGetData(list, list->llGetItemAt(list, 0));
        *unique = 1;
        for (uint32 i = 1; i < list->llGetNumItems(list) && *unique; i++) {
            hlArchDescr_t *d = (hlArchDescr_t *)list->llGetData(list, list->llGetItemAt(list, i));
            if (strcmp(d->description, first->description) != 0)
                *unique = 0;
        }
    }
    delete_LinkedList(list);
    mpDestroy(pool);
    return rc;
}

int buValidateAccess(Sess_o *sess, int kind, fileSpec_t **spec, CorrSTable *serverTable,
                     const char *path)
{
    int32 clientType = 0;
    if (optionObjectP)
        optGetClientType(optionObjectP, &clientType);
    const bool api = clientType == LIST_CLIENT_API;
    if (path && strcmp(path, "*") == 0) {
        // Every file space: nothing to look up.
        if (!api) {
            *spec = fmNewFileSpec("", "*", "/*");
            if (*spec)
                fmSetfsID(*spec, 0);
        }
        return LIST_ACCESS_VALID;
    }
    char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    char *owner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
    if (!api) {
        *spec = path ? parseRestOperand(path, node, nullptr, serverTable, sess) : nullptr;
        if (!*spec)
            return LIST_ACCESS_BAD_OPERAND;
        if ((*spec)->fsID == 0)
            return LIST_ACCESS_NO_FS;
        if ((*spec)->ll[0] == '\0' && fmSetFileName(*spec, "/*") != 0)
            return LIST_ACCESS_QRY_FAILED;
    }
    if (!*spec)
        return LIST_ACCESS_BAD_OPERAND;
    if (cuBeginTxn(sess) != 0)
        return LIST_ACCESS_QRY_FAILED;
    RetCode rc;
    if (kind == LIST_KIND_BACKUP)
        rc = cuBackQry(sess, node, *spec, CU_OBJ_FILE, 0, 0, owner, 255, 2, nullptr);
    else
        rc = cuArchQry(sess, node, *spec, CU_OBJ_FILE, 0, 0, owner, 2, nullptr, nullptr, nullptr,
                       nullptr, "*");
    if (rc)
        return LIST_ACCESS_QRY_FAILED;
    char hl[LIST_PATH_SIZE], ll[LIST_PATH_SIZE];
    Attrib a;
    ServerAttrib s;
    uint32 fsID = 0;
    do {
        rc = kind == LIST_KIND_BACKUP
                 ? cuGetBackQryResp(sess, &fsID, hl, sizeof hl, ll, sizeof ll, &a, &s)
                 : cuGetArchQryResp(sess, &fsID, hl, sizeof hl, ll, sizeof ll, &a, &s, nullptr, 0);
    } while (rc == 0);
    if (rc == RC_NOTHING_FOUND)
        return LIST_ACCESS_NOTHING;
    return rc == RC_FINISHED ? LIST_ACCESS_VALID : LIST_ACCESS_QRY_FAILED;
}
