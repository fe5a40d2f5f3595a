// Management-class binding of files and directories through the policy object's statements and classes.
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/opt/optlist.h"
#include "common/opt/opttable.h"
#include "common/ut/matchx.h"
#include "common/ut/trace.h"

// Decides which management class a file or directory is bound to and stores the class pointer, the
// class and copy-group ids and the binding kind in its attribute record. Files go through
// IncludeObj, which walks the include/exclude statements and falls back to the default class;
// directories and explicitly named classes skip the statements. pbIsConsideredExcluded reads back
// what a binder stored, so a record has to be bound before it is asked about.
static const char trSrcFile[] = "polbind.cpp";

// The matcher's special characters, set up on the first binding of the process.
static mxSpecialChars_t pbSpecialChars;
static hvBool_t pbSpecialCharsSet = bFalse;

// Whether a matching exclude statement of function func decides for the operation (and with
// which kind); archives pass every exclude statement.
static hvBool_t pbExcludeDecides(int32 func, int operation, int *kind)
{
    if (operation == PB_OP_ARCHIVE)
        return bFalse;
    switch (func) {
    case OPT_IE_FUNC_ALL:
        *kind = PB_KIND_EXCLUDED;
        return bTrue;
    // A false return sends IncludeObj on to the next statement, so an exclude for backup does not
    // stop a space-management lookup (operation 7); *kind is set by then, yet the caller reads it
    // only on true.
    case OPT_IE_FUNC_BACKUP:
        *kind = PB_KIND_EXCLUDED;
        return operation == PB_OP_BACKUP || operation == PB_OP_INCREMENTAL;
    case OPT_IE_FUNC_SPACEMGMT:
        *kind = PB_KIND_EXCLUDED;
        return operation == PB_OP_SPACEMGMT;
    case OPT_IE_FUNC_IMPLICIT_SPACEMGMT:
        *kind = PB_KIND_HSM_EXCLUDED;
        return operation == PB_OP_SPACEMGMT;
    default:
        return bFalse;
    }
}

int IncludeObj(PolicyObject *policy, const char *name, mcEntry_t **classOut, int operation,
               uint8 fileSystemKind)
{
    *classOut = nullptr;
    if (!pbSpecialCharsSet) {
        mxSetSpecialChars(MX_SET_UNIX, &pbSpecialChars);
        pbSpecialCharsSet = bTrue;
    }
    if (name == nullptr)
        name = "";
    uint8 listKind = fileSystemKind == PB_FSKIND_DFS ? PSQ_REF_DFSINCLEXCL : PSQ_REF_INCLEXCL;
    // The statement read last is at the head and is tried first.
    for (OptInclExcl_t *s = policy->psqGetOptInclExcl(policy, listKind); s != nullptr; s = s->nextP) {
        if (mxMatch(s->pattern, name, &pbSpecialChars) == 0)
            continue;
        // An include ends the search for any operation and whatever its func, so with an include
        // ahead of an exclude and both matching, the name is included.
        if (s->mode != OPT_IE_EXCLUDE) {
            *classOut = s->mcInfo.mcP;
            return PB_KIND_INCLUDED;
        }
        int kind = PB_KIND_EXCLUDED;
        if (pbExcludeDecides(s->func, operation, &kind))
            return kind;
    }
    *classOut = policy->psqGetMC(policy, nullptr, PSQ_PRIMARY);
    // Reached also when excludes matched but none of them decided for this operation.
    return PB_KIND_DEFAULT;
}

static hvBool_t pbIsArchiveOp(int operation)
{
    return operation == PB_OP_ARCHIVE || operation == PB_OP_ARCHIVE2;
}

void pbFileBind(PolicyObject *policy, const char *name, Attrib *attrib, int operation)
{
    int kind = IncludeObj(policy, name, &attrib->mcEntry, operation, attrib->fsKind);
    pbSetBindKind(attrib, (uint32)kind);
    hvBool_t excluded = kind == PB_KIND_EXCLUDED || kind == PB_KIND_HSM_EXCLUDED;
    // Excluded objects still carry a class, so that listings can show one.
    if (excluded)
        attrib->mcEntry = policy->psqGetMC(policy, nullptr, PSQ_PRIMARY);

    mcEntry_t *mc;
    if (pbIsArchiveOp(operation)) {
        // The archive override replaces even an include statement's class, while the stored kind
        // still tells what the statements decided.
        mcInfo_t *archMC = policy->psqGetOverRideMC(policy, PSQ_REF_ARCHMC);
        if (archMC != nullptr && archMC->mcP != nullptr)
            attrib->mcEntry = archMC->mcP;
        mc = attrib->mcEntry;
        attrib->mcId = mc != nullptr ? mc->mcId : 0;
        attrib->cgId = mc != nullptr && mc->acg != nullptr ? mc->acg->cgId : 0;
        return;
    }
    // mcId and cgId keep their earlier contents here; only the kind and the class pointer are
    // written.
    if (excluded)
        return;
    mc = attrib->mcEntry;
    if (operation == PB_OP_SPACEMGMT) {
        if (mc != nullptr) {
            attrib->mcId = mc->mcId;
        } else {
            attrib->mcId = 0;
            attrib->cgId = 0;
        }
        return;
    }
    attrib->mcId = mc != nullptr ? mc->mcId : 0;
    attrib->cgId = mc != nullptr && mc->bcg != nullptr ? mc->bcg->cgId : 0;
}

void pbDirBindWithName(PolicyObject *policy, const char *, Attrib *attrib, int operation)
{
    mcInfo_t *ref = policy->psqGetOverRideMC(policy, pbIsArchiveOp(operation) ? PSQ_REF_DIRARCHMC
                                                                              : PSQ_REF_DIRMC);
    mcEntry_t *mc = ref != nullptr ? ref->mcP : nullptr;
    attrib->mcEntry = mc;
    if (mc == nullptr) {
        attrib->mcId = 0;
        attrib->cgId = 0;
        // Without a directory class the kind has to say excluded, as pbIsConsideredExcluded does
        // not count a null class by itself.
        pbSetBindKind(attrib, PB_KIND_EXCLUDED);
        return;
    }
    attrib->mcId = mc->mcId;
    if (pbIsArchiveOp(operation))
        attrib->cgId = mc->acg != nullptr ? mc->acg->cgId : 0;
    else
        attrib->cgId = mc->bcg != nullptr ? mc->bcg->cgId : 0;
    pbSetBindKind(attrib, PB_KIND_DEFAULT);
}

void pbDirBind(PolicyObject *policy, Attrib *attrib, int operation)
{
    pbDirBindWithName(policy, nullptr, attrib, operation);
}

void pbSetMgmtClass(PolicyObject *policy, Attrib *attrib, const char *className, int operation)
{
    mcEntry_t *mc = policy->psqGetMC(policy, className, PSQ_PRIMARY);
    if (mc == nullptr) {
        // No caller should name a class the set lacks; a null class would be followed later.
        TRACE(TR_POLICY, "pbSetMgmtClass: class '%s' is not in the policy set; bound to DEFAULT.\n",
              className != nullptr ? className : "");
        // A null result here is handled below by setting both ids to 0.
        mc = policy->psqGetMC(policy, nullptr, PSQ_PRIMARY);
    }
    attrib->mcEntry = mc;
    attrib->mcId = mc != nullptr ? mc->mcId : 0;
    if (mc == nullptr)
        attrib->cgId = 0;
    else if (operation == PB_OP_ARCHIVE)
        attrib->cgId = mc->acg != nullptr ? mc->acg->cgId : 0;
    else
        attrib->cgId = mc->bcg != nullptr ? mc->bcg->cgId : 0;
}

int pbIsConsideredExcluded(const Attrib *attrib, int operation)
{
    if (attrib == nullptr)
        return 0;
    const mcEntry_t *mc = attrib->mcEntry;
    switch (operation) {
    case PB_OP_BACKUP:
    case PB_OP_INCREMENTAL:
    case PB_OP_SELDIRS: {
        // PB_KIND_EXCLUDED is 0, so a record whose flag word is still zero reads as excluded;
        // pbSetMgmtClass does not change that, since it leaves the kind alone.
        uint32 kind = pbGetBindKind(attrib);
        if (kind == PB_KIND_EXCLUDED || kind == PB_KIND_HSM_EXCLUDED)
            return 1;
        // Even an included object counts as excluded when its class has no backup copy group; a
        // null class does not.
        return mc != nullptr && mc->bcg == nullptr ? 1 : 0;
    }
    // The kind is not asked, because archives pass the exclude statements; only a class lacking an
    // archive copy group counts.
    case PB_OP_ARCHIVE:
        return mc != nullptr && mc->acg == nullptr ? 1 : 0;
    default:
        return 0;
    }
}
