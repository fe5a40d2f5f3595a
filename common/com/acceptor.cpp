// The acceptor: listens for the server's connections in prompted scheduling and accepts them.
#include "common/com/acceptor.h"
#include <cassert>
#include "common/com/commopts.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Wraps one listening communication object behind a small table of function pointers.
// new_AcceptorObj builds the parts, acceptorInit loads the method and opens the listener,
// acceptOne then takes one connection per call, and acceptorTerm closes the listener before
// delete_AcceptorObj releases the memory. The listener lives in the acceptor's own pool, and
// return codes of the communication layer are passed back unchanged.
static const char trSrcFile[] = "acceptor.cpp";

// A communication object and its option block fit one chunk.
#define ACCEPTOR_POOL_KB 2
// Growing either structure past the chunk stops the build here instead of making the allocation
// fail at run time.
static_assert(sizeof(commObj) + sizeof(commInfo) + 64 <= ACCEPTOR_POOL_KB * 1024,
              "the listener fits the acceptor's pool chunk");

AcceptorObj *new_AcceptorObj(uint32 word1, uint32 word2, uint16 method, int nonBlocking,
                             const clientOptions *options)
{
    int pool = mpCreate(ACCEPTOR_POOL_KB);
    if (pool < 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_ERROR, "new_AcceptorObj: Error allocating memory pool\n");
        return nullptr;
    }
    // One zeroed block holds the object and, right behind it, its private part, so a single
    // HV_FREE releases both.
    AcceptorObj *acc =
        static_cast<AcceptorObj *>(HV_CALLOC(1, (int32)(sizeof(AcceptorObj) + sizeof(acceptorPriv_t))));
    if (acc == nullptr) {
        mpDestroy(pool);
        return nullptr;
    }
    acc->acceptorInit = acceptorInit;
    acc->acceptOne = acceptOne;
    acc->acceptorTerm = acceptorTerm;
    acc->acceptorGetValue = acceptorGetValue;
    acc->priv = reinterpret_cast<acceptorPriv_t *>(acc + 1);
    acceptorPriv_t *p = acc->priv;
    p->word1 = word1;
    p->word2 = word2;
    p->pool = pool;
    p->method = method;
    p->nonBlocking = nonBlocking;
    // Only the pointer is kept: the options must still exist when acceptorInit runs without a
    // block.
    p->optP = options;
    p->listenObj = commNewCommMethod(pool, nullptr);
    if (p->listenObj == nullptr) {
        trLogPrintf(trSrcFile, __LINE__, TR_ERROR,
                    "new_AcceptorObj: Error: Insufficient memory to allocate comm object.\n");
        mpDestroy(pool);
        HV_FREE(acc);
        return nullptr;
    }
    return acc;
}

void delete_AcceptorObj(AcceptorObj *acceptor)
{
    if (acceptor == nullptr)
        return;
    // The pool number is stored in the block freed below, so the pool has to go first; the
    // listening object goes with it.
    if (acceptor->priv->pool > 0)
        mpDestroy(acceptor->priv->pool);
    HV_FREE(acceptor);
}

RetCode acceptorInit(AcceptorObj *acceptor, const commInfo *block)
{
    acceptorPriv_t *p = acceptor->priv;
    commObj *lo = p->listenObj;
    // The method is loaded before anything is called through lo->func.
    RetCode rc = commLoad(lo, p->method);
    if (rc != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_ERROR, "acceptorInit: Error %d loading comm object.\n", (int)rc);
        return rc;
    }
    if (block == nullptr) {
        // The scheduler always gives its option values when it hands no block.
        assert(p->optP != nullptr);
        rc = setCommInfo(lo, p->optP, p->method);
        if (rc != 0)
            return rc;
    } else {
        // A ready-made block is taken over by the TCP routine, so other methods are refused here;
        // they can be set up only from the option values.
        if (p->method != COMM_TCPIP && p->method != COMM_TCPIP_ALT && p->method != COMM_TCPIP_SSL)
            return RC_NO_COMM_METHOD;
        TcpLoadCommObjOptions(lo, block);
    }
    rc = lo->func.commInitInbound(lo);
    if (rc != 0)
        trLogPrintf(trSrcFile, __LINE__, TR_ERROR, "acceptorInit: Error %d initializing comm object.\n", (int)rc);
    return rc;
}

RetCode acceptOne(AcceptorObj *acceptor, commObj *connection)
{
    acceptorPriv_t *p = acceptor->priv;
    // The listener only accepts; the new connection goes into the caller's object, so the next
    // call can use the same listener.
    RetCode rc = p->listenObj->func.commAcceptInbound(p->listenObj, connection, p->nonBlocking);
    if (rc != 0)
        trLogPrintf(trSrcFile, __LINE__, TR_ERROR, "acceptOne: Error %d accepting inbound connection\n", (int)rc);
    return rc;
}

RetCode acceptorTerm(AcceptorObj *acceptor)
{
    commObj *lo = acceptor->priv->listenObj;
    RetCode rc = lo->func.commTerminateInbound(lo);
    if (rc != 0)
        trLogPrintf(trSrcFile, __LINE__, TR_ERROR, "acceptorTerm: Error %d terminating connection\n", (int)rc);
    return rc;
}

int acceptorGetValue(AcceptorObj *acceptor, uint32 selector, char *out)
{
    // Filtered here, so no other selector reaches the communication object through the acceptor.
    if (selector != 1 && selector != 2)
        return 0;
    commObj *lo = acceptor->priv->listenObj;
    return lo->func.commGetValue(lo, selector, out);
}
