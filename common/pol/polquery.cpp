// Policy-set query: fetching a set from the server and resolving the overrides and include classes against it.
#include <cstring>
#include <initializer_list>
#include "common/pol/polobj.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Fetches a policy set from the server into a memory pool of its own and ties the options to it.
// psqSendQuery picks the primary or secondary slot, drops the set held there, installs a header
// with the fixed records and lets psqReadItems fill it from the answer. For the primary set
// psqResolve then stores class pointers in the overrides and include statements. Those pointers
// lead into the pool, so psqForgetClasses has to clear them before the primary pool is destroyed.
static const char trSrcFile[] = "polquery.cpp";

// Every class reference the options hold points into the primary set; they are dropped before
// that set goes, so that nothing is left pointing into a destroyed pool, whatever the next
// query's outcome.
static void psqForgetClasses(polPrivate_t *priv)
{
    // Only the resolved pointers are cleared; the names stay, so the next psqResolve can look them
    // up again in the new set.
    for (mcInfo_t *ref : {priv->archMC, priv->dirMC, priv->dirArchMC})
        if (ref != nullptr)
            ref->mcP = nullptr;
    for (OptInclExcl_t **head : {priv->inclExcl, priv->dfsInclExcl})
        for (OptInclExcl_t *s = head != nullptr ? *head : nullptr; s != nullptr; s = s->nextP)
            s->mcInfo.mcP = nullptr;
}

static void psqDropSet(polHdr_t **target)
{
    if (*target != nullptr) {
        // The header lies in the pool it names, so the handle is read before the destroy, and the
        // slot is cleared at once because the header is gone with it.
        mpDestroy((*target)->poolHandle);
        *target = nullptr;
    }
}

static hvBool_t psqNameGiven(const char *name)
{
    return name != nullptr && name[0] != '\0';
}

// The three records besides the classes. A set that the exchange left empty has them too, so
// that no reader that promises a class hands out null.
static RetCode psqAddFixedRecords(polHdr_t *hdr)
{
    mcEntry_t *unknown = static_cast<mcEntry_t *>(mpAlloc(hdr->poolHandle, (int32)sizeof(mcEntry_t)));
    mcEntry_t *grace = static_cast<mcEntry_t *>(mpAlloc(hdr->poolHandle, (int32)sizeof(mcEntry_t)));
    // Whichever of the two allocations succeeded stays in the pool; the caller destroys the whole
    // pool on failure.
    if (unknown == nullptr || grace == nullptr) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_POLICY, 20307);
        return RC_NO_MEMORY;
    }
    // Zeroing leaves both copy group pointers null, so these records offer neither backup nor
    // archive settings.
    memset(unknown, 0, sizeof(*unknown));
    memset(grace, 0, sizeof(*grace));
    // The names are string literals, not pool text, so nobody may write to or free them despite
    // the cast.
    unknown->mcName = const_cast<char *>(PSQ_UNKNOWN_NAME);
    grace->mcName = const_cast<char *>(PSQ_GRACE_NAME);
    hdr->unknownMC = unknown;
    hdr->graceMC = grace;
    return 0;
}

static void psqTraceChoice(const char *what, const mcEntry_t *mc)
{
    if (!Trace[TR_POLICY] && !Trace[TR_CONFIG])
        return;
    if (mc == nullptr)
        trNlsPrintf(trSrcFile, __LINE__, 20302, what);
    else
        trNlsPrintf(trSrcFile, __LINE__, 20303, what, mc->mcName != nullptr ? mc->mcName : "");
}

// The archive-directory class: the class with the largest archive retention; of equal ones the
// first in list order.
static mcEntry_t *psqPickDirArchMC(const polHdr_t *set)
{
    mcEntry_t *chosen = nullptr;
    // The strict comparison keeps the first of equals: with retentions 30, 365 and 365 the second
    // class is chosen. Classes without an archive copy group are passed over, and the result is
    // null if none has one.
    for (mcEntry_t *mc = set->mcList; mc != nullptr; mc = mc->next)
        if (mc->acg != nullptr && (chosen == nullptr || mc->acg->retention > chosen->acg->retention))
            chosen = mc;
    return chosen;
}

// The directory class: the class whose backup copy group keeps the last version longest,
// preferring one that is not in absolute mode (that one would send every directory again).
static mcEntry_t *psqPickDirMC(const polHdr_t *set)
{
    mcEntry_t *chosen = nullptr, *fallback = nullptr;
    for (mcEntry_t *mc = set->mcList; mc != nullptr; mc = mc->next) {
        if (mc->bcg == nullptr)
            continue;
        // Once a class outside absolute mode is chosen, only a strictly longer retOnly is looked
        // at further, so a tie keeps the earlier class.
        if (chosen != nullptr && mc->bcg->retOnly <= chosen->bcg->retOnly)
            continue;
        if (mc->bcg->mode == 2)
            fallback = mc;
        else
            chosen = mc;
    }
    return chosen != nullptr ? chosen : fallback;
}

static void psqResolveStatements(PolicyObject *obj, OptInclExcl_t **head)
{
    for (OptInclExcl_t *s = head != nullptr ? *head : nullptr; s != nullptr; s = s->nextP) {
        if (s->mode != OPT_IE_INCLUDE)
            continue;
        mcEntry_t *mc = psqGetMC(obj, s->mcInfo.mcName, PSQ_PRIMARY);
        if (mc == nullptr) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_POLICY, 20306,
                           s->mcInfo.mcName != nullptr ? s->mcInfo.mcName : "", (int)s->lineNumber);
            // The name was not found, so the statement falls back to the DEFAULT record, which a
            // null name selects. A statement without a name gets that record from the first lookup
            // and logs nothing.
            mc = psqGetMC(obj, nullptr, PSQ_PRIMARY);
        }
        s->mcInfo.mcP = mc;
    }
}

// Resolves the overrides and include statements against the primary set just fetched.
static RetCode psqResolve(PolicyObject *obj)
{
    polPrivate_t *priv = obj->priv;
    polHdr_t *set = priv->primary;
    RetCode result = 0;

    mcInfo_t *arch = priv->archMC;
    // Without a name there is nothing to look up, and mcP stays null as psqForgetClasses left it.
    if (arch != nullptr && psqNameGiven(arch->mcName)) {
        // The class lookup compares names exactly, so the option's own text is changed to upper
        // case in place before it.
        nls.StrUpper(arch->mcName);
        arch->mcP = nls.StrCmp(arch->mcName, PSQ_DEFAULT_NAME) == 0 ? set->defaultMC
                                                                     : psqGetMC(obj, arch->mcName, PSQ_PRIMARY);
        if (arch->mcP == nullptr) {
            TRACE(TR_POLICY, "psqSendQuery: ARCHMC class '%s' is not in the policy set.\n", arch->mcName);
            // An unknown ARCHMC is only remembered, so the directory class and the statements are
            // still resolved; a DIRMC failure further down replaces this code.
            result = RC_POL_ARCHMC_UNKNOWN;
        }
    }
    obj->psqSetOverRideMC(obj, PSQ_REF_ARCHMC, arch);

    mcInfo_t *dirArch = priv->dirArchMC;
    if (dirArch != nullptr && !psqNameGiven(dirArch->mcName)) {
        dirArch->mcP = psqPickDirArchMC(set);
        psqTraceChoice("archive directory", dirArch->mcP);
    }
    obj->psqSetOverRideMC(obj, PSQ_REF_DIRARCHMC, dirArch);

    mcInfo_t *dir = priv->dirMC;
    if (dir != nullptr) {
        if (!psqNameGiven(dir->mcName)) {
            dir->mcP = psqPickDirMC(set);
            psqTraceChoice("directory", dir->mcP);
        } else {
            nls.StrUpper(dir->mcName);
            dir->mcP = psqGetMC(obj, dir->mcName, PSQ_PRIMARY);
            if (dir->mcP == nullptr) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_CONFIG, 20305, dir->mcName);
                // Leaving here skips the include statements, whose class pointers therefore stay
                // null.
                return RC_POL_DIRMC_UNKNOWN;
            }
            // The class exists but cannot govern directories without a backup copy group; this
            // also catches a name of DEFAULT whose class has none.
            if (dir->mcP->bcg == nullptr) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_CONFIG, 20305, dir->mcName);
                return RC_POL_DIRMC_NO_BACKUP;
            }
        }
    }
    obj->psqSetOverRideMC(obj, PSQ_REF_DIRMC, dir);

    psqResolveStatements(obj, priv->inclExcl);
    psqResolveStatements(obj, priv->dfsInclExcl);
    return result;
}

RetCode psqSendQuery(PolicyObject *obj, Sess_o *sess, const char *nodeName)
{
    if (obj == nullptr || obj->priv == nullptr || sess == nullptr)
        return RC_INVALID_PARM;
    polPrivate_t *priv = obj->priv;
    const psqServerLink_t *server = priv->server;
    // This test comes before any set is touched, so a disabled query returns success and leaves
    // the sets already held in place.
    if (!priv->queryEnabled) {
        TRACE(TR_POLICY, "psqSendQuery: the query is disabled; nothing fetched.\n");
        return 0;
    }
    if (server == nullptr)
        return RC_INVALID_PARM;

    const char *ownNode = server->ownNode(sess);
    hvBool_t secondary = bFalse;
    const char *name = ownNode;
    if (psqNameGiven(nodeName)) {
        // Naming the session's own node refreshes the primary set and also discards a secondary
        // set left from another node, so readers asking for the secondary one then get the
        // primary.
        if (nls.StrCmp(nodeName, ownNode) == 0) {
            psqDropSet(&priv->secondary);
        } else {
            secondary = bTrue;
            name = nodeName;
        }
    }
    polHdr_t **target = secondary ? &priv->secondary : &priv->primary;
    // The options refer only to the primary set, so fetching a secondary one leaves their class
    // pointers valid.
    if (!secondary)
        psqForgetClasses(priv);
    // The old set goes before the new one is requested, so a failed query never leaves outdated
    // classes in this slot.
    psqDropSet(target);

    int pool = mpCreate(1);
    if (pool == -1) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_POLICY, 20307);
        return RC_NO_MEMORY;
    }
    polHdr_t *hdr = static_cast<polHdr_t *>(mpAlloc(pool, (int32)sizeof(polHdr_t)));
    if (hdr == nullptr) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_POLICY, 20307);
        mpDestroy(pool);
        return RC_NO_MEMORY;
    }
    memset(hdr, 0, sizeof(*hdr));
    // From here the header knows its own pool, which psqAddFixedRecords allocates from and
    // psqDropSet later destroys.
    hdr->poolHandle = pool;
    RetCode rc = psqAddFixedRecords(hdr);
    if (rc != 0) {
        mpDestroy(pool);
        return rc;
    }
    *target = hdr;

    const uint8 *data = nullptr;
    uint16 length = 0;
    rc = server->query(sess, name, &data, &length);
    // The header stays installed with only its fixed records, so psqGetMC_N answers with the
    // unknown record while psqGetMC finds no class.
    if (rc != 0) {
        TRACE(TR_POLICY, "psqSendQuery: the policy query for '%s' failed, rc %u.\n", name, rc);
        return rc;
    }

    rc = psqReadItems(hdr, data, length, server->toClient, server->codeSet(sess));
    hdr->unknownMC->mcId = 0;
    // The grace-period id arrives with the items, so the record made beforehand can take it only
    // after the read.
    hdr->graceMC->mcId = hdr->graceMCId;
    // A damaged answer, or one without a default class, is dropped completely, unlike a failed
    // exchange, and the slot is null afterwards.
    if (rc != 0 || hdr->defaultMC == nullptr) {
        if (rc == 0)
            rc = RC_POL_NO_DEFAULT;
        TRACE(TR_POLICY, "psqSendQuery: the policy set of '%s' is not usable, rc %u.\n", name, rc);
        psqDropSet(target);
        return rc;
    }

    if (Trace[TR_POLICY]) {
        trNlsPrintf(trSrcFile, __LINE__, 20301, name);
        DumpPS(hdr);
    }
    if (secondary)
        return 0;
    return psqResolve(obj);
}

void psqSetServerLink(PolicyObject *obj, const psqServerLink_t *link)
{
    if (obj != nullptr && obj->priv != nullptr)
        obj->priv->server = link;
}
