// The sparse fill of selective backup and archive: the parent directories of an object that the server does not hold yet are queued before it.
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/ba/hllist.h"
#include "common/ba/txnlist.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/pol/polbind.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Walks an object's path against an in-memory tree of known directories and queues missing parents
// through the ordinary add calls. tlSolveSparseTree sets up a short-lived pool and a private copy
// of the file specification, treeFor finds or makes the tree of the file space, and fill runs the
// loop; for backup, onServer asks the server before a directory is queued. The trees hang off the
// Transaction and outlast a call, so later objects can skip directories already entered.
static const char trSrcFile[] = "txnsparse.cpp";

enum { TXN_SPARSE_POOL_KB = 4 };
// Answer of hlQryOneObj when the server has no such directory.
enum { TXN_QRY_NONE = 2 };
enum { TXN_QRY_STATE_ACTIVE = 1, TXN_QRY_FLAG = 1 };

static txnSparseNode_t *treeFor(Transaction *txn, const fileSpec_t *spec)
{
    for (txnSparseNode_t *n = txn->sparseTrees; n != nullptr; n = n->next)
        if (n->fsID == spec->fsID)
            return n;
    // The pool is made on first use and kept in the transaction, because the nodes must outlive
    // the call that adds them.
    if (txn->sparsePool == -1)
        txn->sparsePool = mpCreate(TXN_SPARSE_POOL_KB);
    if (txn->sparsePool == -1)
        return nullptr;
    txnSparseNode_t *n = (txnSparseNode_t *)mpAlloc(txn->sparsePool, sizeof(txnSparseNode_t));
    if (n == nullptr)
        return nullptr;
    n->fsID = spec->fsID;
    n->tree = dtCreate(spec->fsID, spec->fs);
    if (n->tree == nullptr)
        return nullptr;
    // Linked in only once the tree exists, so a search never meets a node without one.
    n->next = txn->sparseTrees;
    txn->sparseTrees = n;
    return n;
}

// Is the directory copy names stored on the server? 0 yes, 2 no, else the query's failure.
static RetCode onServer(Sess_o *sess, const fileSpec_t *copy)
{
    // The query works on a duplicate, so fill can go on using its copy whatever the query does to
    // the specification.
    fileSpec_t *probe = fmFileSpecDup(copy);
    if (probe == nullptr)
        return RC_NO_MEMORY;
    Attrib attr;
    ServerAttrib sAttr;
    memset(&attr, 0, sizeof attr);
    memset(&sAttr, 0, sizeof sAttr);
    const char *node = sess->sessGetString(sess, SATTR_NODENAME);
    RetCode rc = hlQryOneObj(sess, LIST_KIND_BACKUP, probe, TXN_QRY_STATE_ACTIVE, node, "",
                             TXN_QRY_FLAG, &attr, &sAttr, nullptr);
    fmDeleteFileSpec(probe);
    return rc;
}

static RetCode fill(Transaction *txn, Sess_o *sess, int32 pool, fileSpec_t *copy,
                    dirTree_t *tree, int kind, const char *description)
{
    const int bindOp = kind == TXN_SPARSE_ARCHIVE ? PB_OP_ARCHIVE : PB_OP_BACKUP;
    // The object's path: the copy is pointed at each missing directory in turn.
    char target[DT_MAX_PATH + 2];
    if (strlen(copy->hl) >= sizeof target)
        return RC_PATH_TOO_LONG;
    // Saved because the path in copy is overwritten in the loop, while each search needs the
    // object's full path.
    strcpy(target, copy->hl);
    char missing[DT_MAX_PATH + 2];
    while (dtFindMissingDir(tree, target, missing, sizeof missing) == RC_PATH_NOT_FOUND) {
        Attrib attr;
        memset(&attr, 0, sizeof attr);
        // For reading the attributes the whole directory goes in as the path, with an empty name;
        // further down it is split into path and name for the queued item.
        if (fmMPSetPathName(pool, copy, missing) != 0 || fmMPSetFileName(pool, copy, "") != 0)
            return RC_NO_MEMORY;
        // A directory whose attributes cannot be read ends the fill: the object goes without.
        if (fioGetAttrib(copy, &attr, 1) != 0)
            return 0;
        pbDirBind(sess->sessGetPolicy(sess), &attr, bindOp);
        // Entered whether or not the server holds it, so a directory found there is not asked
        // about again for the next object.
        int ins = dtInsDir(tree, missing, &attr, nullptr);
        if (ins == -1 || ins == (int)RC_NO_MEMORY)
            return RC_NO_MEMORY;
        if (ins != 0 && ins != 1)
            return (RetCode)ins;
        char *cut = strrchr(missing, copy->dirDelimiter != '\0' ? copy->dirDelimiter : '/');
        if (cut == nullptr)
            return 0;
        // The name is set before the cut, because the terminator written at cut would leave it
        // empty. For a missing /a/b the name becomes /b and the path /a.
        if (fmMPSetFileName(pool, copy, cut) != 0)
            return RC_NO_MEMORY;
        *cut = '\0';
        if (fmMPSetPathName(pool, copy, missing) != 0)
            return RC_NO_MEMORY;
        // Only a backup asks the server; an archive queues the directory without a query.
        if (kind == TXN_SPARSE_BACKUP) {
            RetCode q = onServer(sess, copy);
            if (q == 0)
                continue;
            if (q != TXN_QRY_NONE)
                return q;
        }
        // tlSolveSparseTree returns at once while sparseMode is 0, so the add below cannot start a
        // second fill inside this one. The old value is put back before rc is tested, so a failed
        // add does not leave the fill switched off.
        int saved = txn->sparseMode;
        txn->sparseMode = 0;
        TxnBlock block;
        memset(&block, 0, sizeof block);
        block.fileSpec = copy;
        if (txn->notifyFunc != nullptr)
            txn->notifyFunc(TXN_NOTIFY_SPARSEDIR, &block, txn->cbData);
        RetCode rc = kind == TXN_SPARSE_BACKUP
                         ? tlBackObj(txn, TXN_KIND_DIR, copy, &attr)
                         : tlArchFile(txn, TXN_KIND_ARCHDIR, copy, &attr, description);
        txn->sparseMode = saved;
        if (rc != 0)
            return rc;
    }
    return 0;
}

RetCode tlSolveSparseTree(Transaction *txn, Sess_o *sess, fileSpec_t *fileSpec, int kind,
                          const char *description)
{
    if (!txn->sparseMode)
        return 0;
    int32 pool = mpCreate(TXN_SPARSE_POOL_KB);
    if (pool == -1) {
        SpTrDestroy(txn);
        return RC_NO_MEMORY;
    }
    fileSpec_t *copy = fmMPCopyFileSpec(pool, fileSpec);
    txnSparseNode_t *node = copy != nullptr ? treeFor(txn, copy) : nullptr;
    if (node == nullptr) {
        mpDestroy(pool);
        SpTrDestroy(txn);
        return RC_NO_MEMORY;
    }
    RetCode rc = fill(txn, sess, pool, copy, node->tree, kind, description);
    mpDestroy(pool);
    // After other failures the trees stay, and the next object continues with them.
    if (rc == RC_NO_MEMORY)
        SpTrDestroy(txn);
    return rc;
}

RetCode tlNoteSparseDir(Transaction *txn, const fileSpec_t *fileSpec, const Attrib *attrib)
{
    txnSparseNode_t *node = treeFor(txn, fileSpec);
    if (node == nullptr)
        return RC_NO_MEMORY;
    char path[DT_MAX_PATH + 2];
    const char *hl = fileSpec->hl != nullptr ? fileSpec->hl : "";
    const char *ll = fileSpec->ll != nullptr ? fileSpec->ll : "";
    if (strlen(hl) + strlen(ll) >= sizeof path)
        return 0;  // too long for the tree: a later fill may queue it once more, no harm
    // Path and name are joined into the same form that fill enters: /a and /b make /a/b.
    strcpy(path, hl);
    strcat(path, ll);
    int ins = dtInsDir(node->tree, path, attrib, nullptr);
    return ins == -1 || ins == (int)RC_NO_MEMORY ? (RetCode)RC_NO_MEMORY : 0;
}
