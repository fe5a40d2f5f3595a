// API access rules: hvkSetAccess, hvkDeleteAccess and hvkQueryAccess with the rule array the handle owns.
#include <cstdio>
#include <cstring>
#include "api/apisend.h"
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuaccrule.h"
#include "common/cu/curestvb.h"
#include "common/cu/cuspec.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmaccrule.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Lets an API caller set, delete and list access rules for stored objects. The entry points share
// a pattern: find the handle's anchor, check the sign-on, have the state table accept the event,
// talk to the server, then commit the step with anFinishStateMachine. A call that fails before
// that commit leaves the session's current state as it was. Listed rules are gathered in one
// growing block that hangs on the session block, so the caller borrows the array and does not free
// it.
static const char trSrcFile[] = "apiacc.cpp";

enum { API_RULES_FIRST = 10, API_RULES_GROW = 5, API_RULES_HDR = 4 };

// The rule block: its capacity, two bytes of padding, then the records.
struct ApiAccessBlock {
    uint16 capacity;
    uint16 pad;
    ApiAccessRule rules[1];
};
// blockSize counts 4 bytes before the first record. A record type with wider alignment would push
// rules further in and make the allocations too short.
static_assert(offsetof(ApiAccessBlock, rules) == API_RULES_HDR, "rules follow the capacity");

static size_t blockSize(uint32 rules)
{
    return API_RULES_HDR + (size_t)rules * sizeof(ApiAccessRule);
}

// Cuts the text to fit and ends it with a NUL: with size 5, "abcdef" becomes "abcd". A null source
// gives an empty text. size must be at least 1, because size - 1 would wrap round at 0.
static void copyText(char *dst, size_t size, const char *src)
{
    const size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
    memcpy(dst, src != nullptr ? src : "", n);
    dst[n] = '\0';
}

extern "C" int16_t hvkSetAccess(uint32_t handle, uint32_t accessType, ApiObjName *objName,
                                char *node, char *owner)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterSignedOn(handle, EV_SET_ACCESS, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    if (objName == nullptr)
        return (int16)API_RC_NO_OBJNAME;
    const bool wholeServer = strcmp(objName->fs, "*") == 0;
    if (!wholeServer && (rc = checkDirDel(objName)) != 0)
        return rc;
    uint8 repository;
    if (accessType == HVK_ACCESS_BACKUP)
        repository = LIST_KIND_BACKUP;
    else if (accessType == HVK_ACCESS_ARCHIVE)
        repository = LIST_KIND_ARCHIVE;
    else
        return (int16)API_RC_BAD_ACCESS_TYPE;
    // "root" stands for every user, which the server knows as no user; callers rely on their
    // own text being emptied.
    if (owner != nullptr && strcmp(owner, "root") == 0)
        owner[0] = '\0';
    // An owner of "root" has already been emptied in the caller's buffer, so that change stands
    // even when the call is refused here or later.
    if (node == nullptr || node[0] == '\0')
        return (int16)API_RC_ACCESS_NO_SPEC;
    fileSpec_t *spec;
    char path[API_FULL_PATH_SIZE];
    if (wholeServer) {
        spec = fmNewFileSpec("", "*", "/*");
        snprintf(path, sizeof(path), "*");
    } else {
        // Id 0 with a name searches by name; fillRule searches the other way, by id with a null
        // name. The spec needs the id of this entry, so a file space absent from the table ends
        // the call.
        corrSInfo_t *entry = blk->corrTable != nullptr
                                 ? blk->corrTable->ctFindItem(blk->corrTable, 0, objName->fs)
                                 : nullptr;
        if (entry == nullptr)
            return (int16)RC_PATH_INVALID;
        spec = fmNewFileSpec(objName->fs, objName->hl, objName->ll);
        if (spec != nullptr)
            fmSetfsID(spec, blk->corrTable->ctGetfsID(blk->corrTable, entry));
        getFullPath(path, objName);
    }
    if (spec == nullptr)
        return (int16)RC_NO_MEMORY;
    // The spec goes in by address, so the callee can replace or clear it; the failure path
    // therefore tests the pointer before freeing it.
    int valid = buValidateAccess(sess, repository, &spec, blk->corrTable, path);
    if (valid != LIST_ACCESS_VALID) {
        if (spec != nullptr)
            fmDeleteFileSpec(spec);
        TRACE(TR_API, "hvkSetAccess: buValidateAccess rc = %d\n", valid);
        switch (valid) {
        case LIST_ACCESS_NO_FS: return (int16)RC_PATH_INVALID;
        case LIST_ACCESS_NOTHING:
            return (int16)(repository == LIST_KIND_BACKUP ? API_RC_NO_BACKUP_MATCH
                                                          : API_RC_NO_ARCHIVE_MATCH);
        case LIST_ACCESS_QRY_FAILED: return (int16)API_RC_ACCESS_QRY_FAILED;
        default: return (int16)API_RC_ACCESS_NO_SPEC;
        }
    }
    // A null owner, an empty one and "root" all arrive here as the empty text, which fillRule
    // shows as "root".
    rc = (int16)cuAuthDef(sess, repository, node, owner != nullptr ? owner : "", spec);
    if (rc != 0) {
        TRACE(TR_API, "hvkSetAccess: cuAuthDef rc = %d\n", (int)rc);
        TRACE(TR_API, "fs ='%s' hl='%s' ll='%s'\n", spec->fs, spec->hl, spec->ll);
        TRACE(TR_API, "node='%s' owner='%s'\n", node, owner != nullptr ? owner : "");
        fmDeleteFileSpec(spec);
        return rc;
    }
    fmDeleteFileSpec(spec);
    rc = anFinishStateMachine(anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkSetAccess: completed. \n");
    return 0;
}

// Works on the server's rule number, which fillRule reports in ruleNumber. An array from an
// earlier hvkQueryAccess is not updated and still lists the deleted rule.
extern "C" int16_t hvkDeleteAccess(uint32_t handle, uint32_t ruleNumber)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    // The sign-on comes first: a session that cannot sign on says so whatever the sequence.
    rc = (int16)CheckSession(blk->sess, 1);
    if (rc != 0)
        return rc;
    rc = anRunStateMachine(anchor, EV_DELETE_ACCESS);
    if (rc != 0)
        return rc;
    rc = (int16)cuAuthDel(blk->sess, ruleNumber);
    if (rc != 0) {
        TRACE(TR_API, "hvkDeleteAccess: cuAuthDel rc = %d\n", (int)rc);
        return rc;
    }
    rc = anFinishStateMachine(anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkDeleteAccess: complete for rule %d\n", (int)ruleNumber);
    return 0;
}

// Clearing the pointer makes a repeated call harmless and keeps anDeleteAnchor from freeing the
// block again.
static void apiFreeAccessRules(ApiSessBlock *blk)
{
    if (blk->accQryInfo != nullptr) {
        HV_FREE(blk->accQryInfo);
        blk->accQryInfo = nullptr;
    }
}

// One rule as a caller sees it: a whole-server rule keeps the path "*"; otherwise "*" and "/"
// alone mean no path.
static void fillRule(ApiSessBlock *blk, ApiAccessRule *rule, const fileSpec_t *spec,
                     uint32 number, uint8 kind, const char *node, const char *owner)
{
    memset(rule, 0, sizeof(*rule));
    rule->version = 1;
    copyText(rule->node, sizeof(rule->node), node);
    copyText(rule->owner, sizeof(rule->owner), owner[0] != '\0' ? owner : "root");
    const char *fs = "";
    const char *hl = spec->hl != nullptr ? spec->hl : "";
    const char *ll = spec->ll != nullptr ? spec->ll : "";
    if (spec->fsID == 0) {
        if (strcmp(hl, "*") == 0 && strcmp(ll, "/*") == 0)
            ll = "";
        else
            hl = "";
    } else {
        corrSInfo_t *entry = blk->corrTable != nullptr
                                 ? blk->corrTable->ctFindItem(blk->corrTable, spec->fsID, nullptr)
                                 : nullptr;
        // A file space the table does not know has no name to give.
        if (entry != nullptr)
            fs = blk->corrTable->ctGetFilespaceName(blk->corrTable, entry);
        if (strcmp(hl, "*") == 0 || strcmp(hl, "/") == 0)
            hl = "";
    }
    copyText(rule->objName.fs, sizeof(rule->objName.fs), fs);
    copyText(rule->objName.hl, sizeof(rule->objName.hl), hl);
    copyText(rule->objName.ll, sizeof(rule->objName.ll), ll);
    rule->objName.objType = 0;
    rule->accessType = kind == LIST_KIND_BACKUP ? HVK_ACCESS_BACKUP : HVK_ACCESS_ARCHIVE;
    rule->ruleNumber = number;
}

// On success *rules points into the session's block, just past its header, and stays valid until a
// later query replaces the block or the handle is deleted. On an early failure *count is 0 and
// *rules is left untouched.
extern "C" int16_t hvkQueryAccess(uint32_t handle, ApiAccessRule **rules, uint16_t *count)
{
    if (count != nullptr)
        *count = 0;
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    rc = (int16)CheckSession(sess, 1);
    if (rc != 0)
        return rc;
    rc = anRunStateMachine(anchor, EV_QUERY_ACCESS);
    if (rc != 0)
        return rc;
    if (rules == nullptr || count == nullptr)
        return (int16)API_RC_NO_DATABLK;
    rc = (int16)cuAuthQry(sess);
    if (rc != 0) {
        TRACE(TR_API, "hvkQueryAccess: cuAuthQry rc = %d\n", (int)rc);
        return rc;
    }
    // The previous array is given up once the new query has been sent successfully; a failure
    // before this point leaves it readable.
    apiFreeAccessRules(blk);
    ApiAccessBlock *block = static_cast<ApiAccessBlock *>(HV_CALLOC(1, (int32)blockSize(API_RULES_FIRST)));
    fileSpec_t *spec = block != nullptr ? fmNewFileSpec("", "", "") : nullptr;
    if (spec == nullptr) {
        if (block != nullptr)
            HV_FREE(block);
        cuFlushServerStream(sess);
        return (int16)RC_NO_MEMORY;
    }
    block->capacity = API_RULES_FIRST;
    // The session owns the block before the first answer is read, so a reading error needs no
    // cleanup of the block here: the next query or anDeleteAnchor frees it.
    blk->accQryInfo = block;
    uint32 got = 0;
    for (;;) {
        uint32 number = 0;
        uint8 kind = 0;
        char node[HVK_NAME_SIZE], owner[HVK_NAME_SIZE];
        rc = (int16)cuGetAuthQryResp(sess, &number, &kind, node, sizeof(node), owner,
                                     sizeof(owner), spec);
        if (rc != 0)
            break;
        if (got == block->capacity) {
            // With 10 rules stored and capacity 10, this makes room for 16 records and capacity
            // becomes 15, so one record stays spare. The block may move, so both block and
            // accQryInfo must take the new address. If growing fails, the old block is still owned
            // by the session and is freed through it.
            void *grown = HV_REALLOC(block, (int32)blockSize(got + 6));
            if (grown == nullptr) {
                // The answer is read to its end, so that the session stays usable.
                cuFlushServerStream(sess);
                fmDeleteFileSpec(spec);
                apiFreeAccessRules(blk);
                return (int16)RC_NO_MEMORY;
            }
            block = static_cast<ApiAccessBlock *>(grown);
            blk->accQryInfo = block;
            block->capacity = (uint16)(block->capacity + API_RULES_GROW);
        }
        fillRule(blk, &block->rules[got], spec, number, kind, node, owner);
        got++;
    }
    fmDeleteFileSpec(spec);
    // An answer without rules ends with "nothing matched": that is an empty list.
    if (rc == (int16)VB_REASON_NO_MATCH && got == 0)
        rc = (int16)RC_FINISHED;
    // Any other ending discards the partial list: *count is still 0, although records may already
    // sit in the block.
    if (rc != (int16)RC_FINISHED) {
        TRACE(TR_API, "hvkQueryAccess: cuAuthQryResp rc = %d\n", (int)rc);
        return rc;
    }
    *rules = block->rules;
    *count = (uint16)got;
    rc = anFinishStateMachine(anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkQueryAccess: completed. \n");
    return 0;
}
