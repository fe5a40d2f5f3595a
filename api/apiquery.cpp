// API queries of archived, backed-up and active objects: hvkBeginQuery, hvkGetNextQObj, hvkEndQuery.
#include <cstdio>
#include <cstring>
#include "api/apisend.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/unx/psfield.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Answers object queries through a begin, next, end sequence on one session handle. Begin checks
// the caller's record by type and version, resolves names and options, and hands the query to the
// verb senders; each next call takes one answer into a local record and copies the requested
// version's bytes back; end reads off whatever the caller left unread. The calls share the
// ApiQueryInfo hung on the session block: its queryType selects the branch in the next and end
// calls and the way the save area is released, and answerEnded tells end whether anything remains
// to drain. File-space and management-class queries are delegated to helpers but pass through the
// same three entry points.
static const char trSrcFile[] = "apiquery.cpp";

// The sizes hvkGetNextQObj reports by record version: version 1 ends where version 2's fields
// begin.
enum : uint32 {
    API_BACKRESP_V1 = offsetof(ApiBackQryResp, restoreOrder),
    API_ARCHRESP_V1 = offsetof(ApiArchQryResp, restoreOrder),
    API_ABACKRESP_V1 = sizeof(ApiActiveBackQryResp)
};
// Callers allocate buffers to these lengths, so a layout change that moved restoreOrder has to
// stop the build rather than shift the version 1 boundary unnoticed.
static_assert(API_BACKRESP_V1 == 2704 && API_ARCHRESP_V1 == 2960, "record sizes");

// Used for tracing only. The default text matters because hvkBeginQuery traces the type even after
// it has refused it as unknown.
static const char *queryName(uint32 type)
{
    switch (type) {
    case HVK_QRY_ARCHIVE: return "Archive";
    case HVK_QRY_BACKUP: return "Backup";
    case HVK_QRY_ACTIVEBACKUP: return "Active Backup";
    case 3: return "Filespace";
    case 4: return "Mgmt Class";
    default: return "???";
    }
}

static bool typeOk(uint8 objType)
{
    return objType == HVK_OBJ_FILE || objType == HVK_OBJ_DIRECTORY || objType == HVK_OBJ_ANY;
}

// queryType must still be the type of the query that made the area, because it picks the release
// routine. Clearing the pointer lets begin, end and the final clean-up all call this without
// freeing twice.
void apiFreeSaveArea(ApiQueryInfo *qi)
{
    if (qi->saveArea == nullptr)
        return;
    if (qi->queryType == HVK_QRY_MGMTCLASS)
        apiFreeMCSave(qi->saveArea);
    else
        HV_FREE(qi->saveArea);
    qi->saveArea = nullptr;
}

// Members go before the block that points to them, and the save area goes first because its
// release reads queryType from that block. With nothing allocated, or on a second call, this does
// nothing.
void apiFreeQueryInfo(ApiSessBlock *blk)
{
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    if (qi == nullptr)
        return;
    apiFreeSaveArea(qi);
    if (qi->savedName != nullptr)
        HV_FREE(qi->savedName);
    if (qi->spec != nullptr)
        fmDeleteFileSpec(qi->spec);
    HV_FREE(qi);
    blk->qryInfo = nullptr;
}

// Prepares the session's query block for a new query. The block is allocated zeroed on first use,
// so its pointers start null, and is then kept between queries. Only the save area is dropped
// here; spec and savedName stay until a later query replaces them or apiFreeQueryInfo runs.
static int16 InitQueryInfo(ApiSessBlock *blk)
{
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    if (qi == nullptr) {
        qi = static_cast<ApiQueryInfo *>(HV_CALLOC(1, sizeof(ApiQueryInfo)));
        if (qi == nullptr)
            return (int16)RC_NO_MEMORY;
        blk->qryInfo = qi;
    }
    qi->answerEnded = 0;
    qi->lastActiveId = 0;
    apiFreeSaveArea(qi);
    return 0;
}

// Names, file space, owner and node of an archive or backup query. owner and node hold 65
// bytes.
static int16 CommonQueryActions(ApiSessBlock *blk, uint32 type, const ApiObjName *name,
                                const char *recOwner, char *owner, char *node)
{
    // A refused name returns here, before the output strings or the stored file spec have been
    // touched.
    int16 rc = checkDirDel(name);
    if (rc != 0)
        return rc;
    Sess_o *sess = blk->sess;
    // Looks up by name, with id 0. A missing table or an empty file-space name skips the lookup
    // and ends in the same RC_PATH_INVALID as an unknown name.
    corrSInfo_t *entry = blk->corrTable != nullptr && name->fs[0] != '\0'
                             ? blk->corrTable->ctFindItem(blk->corrTable, 0, name->fs)
                             : nullptr;
    if (entry == nullptr)
        return (int16)RC_PATH_INVALID;
    // The owner is settled in rising priority: the session's owner, then the one in the record,
    // then FROMOWNER. With a record owner of "ann" and FROMOWNER "root" the result is the empty
    // string, not "ann".
    const char *sessOwner = sess->sessGetString(sess, SATTR_OWNER);
    if (recOwner != nullptr && recOwner[0] != '\0')
        snprintf(owner, HVK_NAME_SIZE, "%s", recOwner);
    else
        snprintf(owner, HVK_NAME_SIZE, "%s", sessOwner != nullptr ? sessOwner : "");
    // FROMOWNER asks for another owner's objects ("root": every owner's); the server decides
    // what the session's owner may read.
    const clientOptions *opts = sessGetOptions(sess);
    if (opts != nullptr && opts->fromowner[0] != '\0')
        snprintf(owner, HVK_NAME_SIZE, "%s",
                 strcmp(opts->fromowner, "root") == 0 ? "" : opts->fromowner);
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    // The spec of an earlier query on this session is still held here and must be released before
    // it is replaced. The new one belongs to qi, so the begin functions use it without freeing it,
    // also when they fail later.
    if (qi->spec != nullptr) {
        fmDeleteFileSpec(qi->spec);
        qi->spec = nullptr;
    }
    qi->spec = fmNewFileSpec(name->fs, name->hl, name->ll);
    if (qi->spec == nullptr)
        return (int16)RC_NO_MEMORY;
    fmGetFullName(qi->spec);
    fmSetfsID(qi->spec, blk->corrTable->ctGetfsID(blk->corrTable, entry));
    // FROMNODE, when set, replaces the configured node name; without options the node is passed as
    // an empty string.
    snprintf(node, HVK_NAME_SIZE, "%s", opts != nullptr ? opts->nodeName : "");
    if (opts != nullptr && opts->fromnode[0] != '\0')
        snprintf(node, HVK_NAME_SIZE, "%s", opts->fromnode);
    if (type == HVK_QRY_BACKUP)
        TRACE(TR_API, "BeginQueryBackup: node name used = >%s< owner = >%s<\n", node, owner);
    else
        TRACE(TR_API, "BeginQueryArchive: node name used = >%s< owner= >%s<\n", node, owner);
    return 0;
}

// A lowest date of year 0 and a highest of year 65535 are open bounds.
static void boundDate(const ApiDate *in, nfDate *out, bool high)
{
    // Each special year counts only on its own side: year 0 in an upper bound, or 65535 in a lower
    // one, is converted like an ordinary date.
    if (!high && in->year == 0)
        dateSetMinusInfinite(out);
    else if (high && in->year == 65535)
        dateSetPlusInfinite(out);
    else
        HvkDate2Date(in, out);
}

// The pointer and type checks and the name resolution all come before cuBeginTxn, so a bad record
// is refused without a transaction having been started.
static int16 BeginQueryArchive(ApiSessBlock *blk, const ApiArchQry *q)
{
    if (q->objName == nullptr)
        return (int16)API_RC_NO_OBJNAME;
    if (!typeOk(q->objName->objType))
        return (int16)API_RC_BAD_OBJTYPE;
    nfDate insLow, insHigh, expLow, expHigh;
    boundDate(&q->insDateLowerBound, &insLow, false);
    boundDate(&q->insDateUpperBound, &insHigh, true);
    boundDate(&q->expDateLowerBound, &expLow, false);
    boundDate(&q->expDateUpperBound, &expHigh, true);
    char owner[HVK_NAME_SIZE], node[HVK_NAME_SIZE];
    int16 rc = CommonQueryActions(blk, HVK_QRY_ARCHIVE, q->objName, q->owner, owner, node);
    if (rc != 0)
        return rc;
    // Never null here: hvkBeginQuery runs InitQueryInfo first, and CommonQueryActions has just
    // stored the spec in it.
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    rc = (int16)cuBeginTxn(blk->sess);
    if (rc != 0)
        return rc;
    // A null description is sent as an empty string. The four dates go out as converted, without a
    // check that a lower bound precedes its upper one.
    return (int16)cuArchQry(blk->sess, node, qi->spec, q->objName->objType, 0, 0, owner, 1, &insLow,
                            &insHigh, &expLow, &expHigh, q->descr != nullptr ? q->descr : "");
}

static int16 BeginQueryBackup(ApiSessBlock *blk, const ApiBackQry *q)
{
    if (q->objName == nullptr)
        return (int16)API_RC_NO_OBJNAME;
    if (q->objState != HVK_STATE_ACTIVE && q->objState != HVK_STATE_INACTIVE &&
        q->objState != HVK_STATE_ANY)
        return (int16)API_RC_BAD_OBJSTATE;
    if (!typeOk(q->objName->objType))
        return (int16)API_RC_BAD_OBJTYPE;
    nfDate pit;
    // Minus infinity stands for "no point in time" and is what the query carries unless the
    // condition below replaces it.
    dateSetMinusInfinite(&pit);
    // The version test comes first so that pitDate is read only from a version 2 record; a year of
    // 0 in it means that no date was given.
    if (q->version == 2 && q->pitDate.year > 0) {
        nfDate now;
        dateLocal(&now);
        // Only the year is compared with the local clock. If the current year is 2024, a date in
        // 2025 is ignored and the query runs without a point in time, while a later day in 2024 is
        // still converted and sent.
        if (q->pitDate.year <= GetTwo(now.year))
            HvkDate2Date(&q->pitDate, &pit);
    }
    char owner[HVK_NAME_SIZE], node[HVK_NAME_SIZE];
    int16 rc = CommonQueryActions(blk, HVK_QRY_BACKUP, q->objName, q->owner, owner, node);
    if (rc != 0)
        return rc;
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    rc = (int16)cuBeginTxn(blk->sess);
    if (rc != 0)
        return rc;
    rc = (int16)cuBackQry(blk->sess, node, qi->spec, q->objName->objType, 0, 0, owner,
                          q->objState, 1, &pit);
    if (rc != 0)
        return rc;
    // The name buffer is allocated once per query block and overwritten by later backup queries.
    // It is filled only after cuBackQry has succeeded, so a failed begin leaves the previous name
    // in place.
    if (qi->savedName == nullptr) {
        qi->savedName = static_cast<ApiObjName *>(HV_CALLOC(1, sizeof(ApiObjName)));
        if (qi->savedName == nullptr)
            return (int16)RC_NO_MEMORY;
    }
    memcpy(qi->savedName, q->objName, sizeof(ApiObjName));
    return 0;
}

// Accepted only for a session whose owner string is empty; a session with an owner is refused
// before the record is looked at.
static int16 BeginActiveQueryBackup(ApiSessBlock *blk, const ApiActiveBackQry *q)
{
    Sess_o *sess = blk->sess;
    const char *owner = sess->sessGetString(sess, SATTR_OWNER);
    if (owner != nullptr && owner[0] != '\0')
        return (int16)API_RC_PSWD_NOT_ALLOWED;
    if (q->objName == nullptr)
        return (int16)API_RC_NO_OBJNAME;
    if (!typeOk(q->objName->objType))
        return (int16)API_RC_BAD_OBJTYPE;
    int16 rc = checkDirDel(q->objName);
    if (rc != 0)
        return rc;
    // The file space and object type are kept for the whole query because ABackQueryRespOne does
    // not set them; hvkGetNextQObj puts them into each record from this area.
    ApiActiveSave *save = static_cast<ApiActiveSave *>(HV_CALLOC(1, sizeof(ApiActiveSave)));
    if (save == nullptr)
        return (int16)RC_NO_MEMORY;
    memcpy(save->fs, q->objName->fs, sizeof(save->fs));
    // The copy takes the full field, so a name without a terminator in the caller's record is cut
    // here before it is used as a string.
    save->fs[sizeof(save->fs) - 1] = '\0';
    save->objType = q->objName->objType;
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    // Ownership passes to qi before the lookup and the transaction, so the failure returns below
    // need no release of their own. InitQueryInfo has already freed any earlier area, so nothing
    // is lost by the assignment.
    qi->saveArea = save;
    corrSInfo_t *entry = blk->corrTable != nullptr && save->fs[0] != '\0'
                             ? blk->corrTable->ctFindItem(blk->corrTable, 0, save->fs)
                             : nullptr;
    if (entry == nullptr)
        return (int16)RC_PATH_INVALID;
    const uint32 fsID = blk->corrTable->ctGetfsID(blk->corrTable, entry);
    rc = (int16)cuBeginTxn(sess);
    if (rc != 0)
        return rc;
    // Only the file-space id and the type go into this query; the high-level and low-level names
    // of the caller's record are not passed on.
    return (int16)cuBackActiveQry(sess, fsID, save->objType);
}

extern "C" int16_t hvkBeginQuery(uint32_t handle, uint32_t queryType, void *queryBuffer)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_BEGIN_QUERY, &anchor);
    if (rc != 0)
        return rc;
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(5);
    ApiSessBlock *blk = anchor->sessBlk;
    rc = (int16)CheckSession(blk->sess, 1);
    if (rc != 0)
        return rc;
    const clientOptions *opts = sessGetOptions(blk->sess);
    if (opts != nullptr && opts->fastquerybackup == 2) {
        rc = GetMyFSTable(blk);
        if (rc != 0)
            return rc;
    }
    // Has to run before queryType is overwritten below, since it releases the previous query's
    // save area by that query's type.
    rc = InitQueryInfo(blk);
    if (rc != 0)
        return rc;
    // A null buffer is reported as such only for the known types; a higher type number with a null
    // buffer goes on to the switch and gets API_RC_BAD_QRYTYPE.
    if (queryBuffer == nullptr && queryType <= HVK_QRY_MGMTCLASS)
        return (int16)API_RC_NO_DATABLK;
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    // The save area a begin makes is its type's, also for its release after a failure.
    qi->queryType = queryType;
    // Each query record starts with a 16-bit version. It is read before the type is known, and the
    // pointer is handed on as a specific record only once the version fits that type.
    const uint16 version = queryBuffer != nullptr ? *static_cast<const uint16 *>(queryBuffer) : 0;
    switch (queryType) {
    case HVK_QRY_ARCHIVE:
        rc = version == 1 ? BeginQueryArchive(blk, static_cast<const ApiArchQry *>(queryBuffer))
                          : (int16)API_RC_BAD_VERSION;
        break;
    case HVK_QRY_BACKUP:
        rc = version == 1 || version == 2
                 ? BeginQueryBackup(blk, static_cast<const ApiBackQry *>(queryBuffer))
                 : (int16)API_RC_BAD_VERSION;
        break;
    case HVK_QRY_ACTIVEBACKUP:
        rc = version == 1
                 ? BeginActiveQueryBackup(blk, static_cast<const ApiActiveBackQry *>(queryBuffer))
                 : (int16)API_RC_BAD_VERSION;
        break;
    case HVK_QRY_FILESPACE:
        rc = version == 1 ? beginQueryFS(blk, static_cast<const ApiFSQry *>(queryBuffer))
                          : (int16)API_RC_BAD_VERSION;
        break;
    case HVK_QRY_MGMTCLASS:
        rc = version == 1 ? BeginQueryMC(qi, blk->sess, static_cast<ApiMCQry *>(queryBuffer))
                          : (int16)API_RC_BAD_VERSION;
        break;
    default:
        rc = (int16)API_RC_BAD_QRYTYPE;
    }
    // Traced before the result is tested, so refused queries show up as well.
    TRACE(TR_API, "hvkBeginQuery for %s\n", queryName(queryType));
    if (rc != 0)
        return rc;
    qi->queryType = queryType;
    qi->answerEnded = 0;
    TRACE(TR_API, "hvkBeginQuery: completed for type = %d\n", (int)queryType);
    // Reached only on success. Every failure above returns without advancing the handle's call
    // state.
    return anFinishStateMachine(anchor);
}

// The file-space name of an answer's id, or null.
static const char *fsNameOf(ApiSessBlock *blk, uint32 fsID)
{
    // The reverse of the lookup in CommonQueryActions: by id, with no name. The table is not
    // tested here, so callers must have done it, as ArchQueryRespOne and readBackAnswer do before
    // a record is filled.
    corrSInfo_t *entry = blk->corrTable->ctFindItem(blk->corrTable, fsID, nullptr);
    return entry != nullptr ? blk->corrTable->ctGetFilespaceName(blk->corrTable, entry) : nullptr;
}

// Cuts the text to size - 1 characters and always terminates it; a null source gives an empty
// string, which is how an unknown file-space id appears in a record.
static void copyName(char *dst, size_t size, const char *src)
{
    snprintf(dst, size, "%s", src != nullptr ? src : "");
}

// Without a policy object, or with an id it has no name for, mcName keeps what it held before the
// call.
static void fillClass(Sess_o *sess, char *mcName, uint32 mcId)
{
    PolicyObject *policy = sess->sessGetPolicy(sess);
    const char *name = policy != nullptr ? psqGetMCName(policy, mcId, PSQ_PRIMARY) : nullptr;
    if (name != nullptr)
        copyName(mcName, HVK_MC_SIZE, name);
}

// Splits the value into 32-bit halves: 0x100000002 becomes hi 1 and lo 2.
static void fillU64(hvkUint64 *out, uint64 value)
{
    out->hi = (uint32)(value >> 32);
    out->lo = (uint32)value;
}

// The fields backup and archive records share, from one answer.
template <class Rec>
static void fillObjectRecord(ApiSessBlock *blk, Rec *rec, uint32 fsID, const ApiQryObjRec &objRec,
                             const ApiQryServerAttr &attr, const ApiQryObjInfo &objInfo)
{
    copyName(rec->objName.fs, sizeof(rec->objName.fs), fsNameOf(blk, fsID));
    fillClass(blk->sess, rec->mcName, attr.mcId);
    rec->copyGroup = attr.cgId;
    copyName(rec->owner, sizeof(rec->owner), attr.owner);
    rec->objName.objType = objRec.objType;
    fillU64(&rec->objId, objRec.objId);
    // Elements 3 and 4 of the answer's restore order have their own field in the record, while the
    // copy below is as long as the record's restoreOrder array. That array opens the version 2
    // part, so a version 1 caller never receives it although it is filled here.
    rec->restoreOrderExt[0] = objRec.restoreOrder[3];
    rec->restoreOrderExt[1] = objRec.restoreOrder[4];
    memcpy(rec->restoreOrder, objRec.restoreOrder, sizeof(rec->restoreOrder));
    fillU64(&rec->sizeEstimate, attr.sizeEstimate);
    rec->mediaClass = attr.mediaClass;
    Date2HvkDate(&objRec.insDate, &rec->insDate);
    Date2HvkDate(&objRec.expDate, &rec->expDate);
    rec->objInfolen = objInfo.length;
    memcpy(rec->objInfo, objInfo.buffer, objInfo.length);
}

// One answer record of each query into a full-size record of the library's; the caller copies
// as many bytes as the version asks for.
static int16 ArchQueryRespOne(ApiSessBlock *blk, ApiArchQryResp *rec, hvBool_t *ended)
{
    uint32 fsID = 0;
    uint8 info[256];
    ApiQryObjInfo objInfo{0, info, 0};
    ApiQryObjRec objRec{};
    ApiQryServerAttr attr{};
    // The names and the description are decoded straight into rec, the other values into locals.
    // On an error rec may be partly written, which does no harm because hvkGetNextQObj then leaves
    // the caller's buffer alone; ended can still be set on that path.
    int16 rc = apicuGetArchQryResp(blk->sess, &fsID, rec->objName.hl, rec->objName.ll, &objInfo,
                                   &objRec, rec->descr, &attr, ended);
    if (rc != 0) {
        TRACE(TR_API, "apicuGetArchQryResp: rc= %d\n", (int)rc);
        return rc;
    }
    // Without the table the answer's file-space id cannot be turned into a name, and fsNameOf
    // would dereference a null pointer.
    if (blk->corrTable == nullptr)
        return (int16)API_RC_BAD_QRYTYPE;
    fillObjectRecord(blk, rec, fsID, objRec, attr, objInfo);
    return 0;
}

// One backup answer as the verb reader gives it, for the two backup queries' records.
struct BackAnswer {
    uint32 fsID = 0;
    uint8 info[256];
    // The buffer pointer refers to this object's own info array. A copied BackAnswer would still
    // point into the original, so the struct is filled and read in place and passed by pointer.
    ApiQryObjInfo objInfo{0, info, 0};
    ApiQryObjRec objRec{};
    ApiQryServerAttr attr{};
    char path[HVK_HL_SIZE];
    char name[HVK_LL_SIZE];
};

// The common reading step of both backup queries. A non-zero result means that the caller must not
// use the answer's fields, but ended may have been set and is still honoured by hvkGetNextQObj.
static int16 readBackAnswer(ApiSessBlock *blk, BackAnswer *a, hvBool_t *ended)
{
    int16 rc = apicuGetBackQryResp(blk->sess, &a->fsID, a->path, a->name, &a->objInfo, &a->objRec,
                                   &a->attr, ended);
    if (rc != 0) {
        TRACE(TR_API, "apicuGetBackQryResp: rc= %d\n", (int)rc);
        return rc;
    }
    if (blk->corrTable == nullptr)
        return (int16)API_RC_BAD_QRYTYPE;
    return 0;
}

static int16 BackQueryRespOne(ApiSessBlock *blk, ApiBackQryResp *rec, hvBool_t *ended)
{
    BackAnswer a;
    int16 rc = readBackAnswer(blk, &a, ended);
    if (rc != 0)
        return rc;
    copyName(rec->objName.hl, sizeof(rec->objName.hl), a.path);
    copyName(rec->objName.ll, sizeof(rec->objName.ll), a.name);
    fillObjectRecord(blk, rec, a.fsID, a.objRec, a.attr, a.objInfo);
    rec->objState = a.objRec.objState;
    // Keeps the id of the latest active object. Inactive answers leave it alone: after active 70,
    // then inactive 65 and 61, it is still 70. InitQueryInfo resets it to 0 for each new query.
    if (a.objRec.objState == HVK_STATE_ACTIVE)
        static_cast<ApiQueryInfo *>(blk->qryInfo)->lastActiveId = a.objRec.objId;
    return 0;
}

// Fills the shorter active-backup record. Its file space and object type are left to the caller,
// which has them in the save area, and its insert date comes from the attribute part of the
// answer, not from objRec as in fillObjectRecord.
static int16 ABackQueryRespOne(ApiSessBlock *blk, ApiActiveBackQryResp *rec, hvBool_t *ended)
{
    BackAnswer a;
    int16 rc = readBackAnswer(blk, &a, ended);
    if (rc != 0)
        return rc;
    fillClass(blk->sess, rec->mcName, a.attr.mcId);
    rec->copyGroup = a.attr.cgId;
    copyName(rec->owner, sizeof(rec->owner), a.attr.owner);
    copyName(rec->objName.hl, sizeof(rec->objName.hl), a.path);
    copyName(rec->objName.ll, sizeof(rec->objName.ll), a.name);
    Date2HvkDate(&a.attr.date, &rec->insDate);
    rec->objInfolen = a.objInfo.length;
    memcpy(rec->objInfo, a.info, a.objInfo.length);
    return 0;
}

// A delivered record is reported as API_RC_MORE_DATA, not 0, so a caller loops while it gets that
// code; RC_FINISHED is the other code that completes the call's state step. Length and version are
// checked before an answer is read, so a refused buffer does not cost the caller a record.
extern "C" int16_t hvkGetNextQObj(uint32_t handle, DataBlk *dataBlk)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_GET_NEXT_QOBJ, &anchor);
    if (rc != 0)
        return rc;
    if (dataBlk == nullptr)
        return (int16)API_RC_NO_DATABLK;
    if (dataBlk->version != HVK_DATABLK_VERSION)
        return (int16)API_RC_BAD_VERSION;
    // Cleared early so that each later failure reports no bytes; it is set again only when a
    // record has been delivered.
    dataBlk->numBytes = 0;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    // No query block means that no query has been begun on this session.
    if (qi == nullptr)
        return (int16)API_RC_BAD_QRYTYPE;
    // The record's own version decides its size; nothing is read from a buffer too small for
    // the version field itself.
    uint16 version = 0;
    if (dataBlk->bufferPtr != nullptr && dataBlk->bufferLen >= sizeof(version))
        memcpy(&version, dataBlk->bufferPtr, sizeof(version));
    uint32 size = 0;
    hvBool_t ended = bFalse;
    switch (qi->queryType) {
    case HVK_QRY_BACKUP: {
        TRACE(TR_API, "hvkGetNextQObj for Backup\n");
        // Size 0 marks an unknown version.
        size = version == 2   ? (uint32)sizeof(ApiBackQryResp)
               : version == 1 ? (uint32)API_BACKRESP_V1
                              : 0u;
        // For an unknown version only room for the version field is required. A version 1 buffer
        // of 2703 bytes is too small; version 7 in 100 bytes passes this test and gets
        // API_RC_BAD_VERSION; a 1-byte buffer is too small.
        if (dataBlk->bufferPtr == nullptr || dataBlk->bufferLen < (size != 0 ? size : 2))
            return (int16)API_RC_BUFFER_SMALL;
        if (size == 0)
            return (int16)API_RC_BAD_VERSION;
        ApiBackQryResp rec;
        // Starting from the caller's bytes preserves fields that the fill functions do not set,
        // such as the version. For version 1 the local record's tail is not loaded from the
        // caller, and the copy back, of the same size, never exposes it.
        memcpy(&rec, dataBlk->bufferPtr, size);
        rc = BackQueryRespOne(blk, &rec, &ended);
        if (rc == 0)
            memcpy(dataBlk->bufferPtr, &rec, size);
        break;
    }
    case HVK_QRY_ACTIVEBACKUP: {
        TRACE(TR_API, "hvkGetNextQObj for Active Backup\n");
        // This record has a single size, so length is tested before version: a wrong version in a
        // short buffer is reported as a small buffer.
        size = API_ABACKRESP_V1;
        if (dataBlk->bufferPtr == nullptr || dataBlk->bufferLen < size)
            return (int16)API_RC_BUFFER_SMALL;
        if (version != 1)
            return (int16)API_RC_BAD_VERSION;
        ApiActiveBackQryResp rec;
        memcpy(&rec, dataBlk->bufferPtr, size);
        rc = ABackQueryRespOne(blk, &rec, &ended);
        if (rc == 0) {
            const ApiActiveSave *save = static_cast<const ApiActiveSave *>(qi->saveArea);
            // Completes the record from what BeginActiveQueryBackup saved. Only the local record
            // is changed until the copy below.
            memcpy(rec.objName.fs, save->fs, sizeof(rec.objName.fs));
            rec.objName.objType = save->objType;
            memcpy(dataBlk->bufferPtr, &rec, size);
        }
        break;
    }
    case HVK_QRY_ARCHIVE: {
        TRACE(TR_API, "hvkGetNextQObj for Archive\n");
        // Same scheme as for backup, with 2960 bytes as the version 1 length.
        size = version == 2   ? (uint32)sizeof(ApiArchQryResp)
               : version == 1 ? (uint32)API_ARCHRESP_V1
                              : 0u;
        if (dataBlk->bufferPtr == nullptr || dataBlk->bufferLen < (size != 0 ? size : 2))
            return (int16)API_RC_BUFFER_SMALL;
        if (size == 0)
            return (int16)API_RC_BAD_VERSION;
        ApiArchQryResp rec;
        memcpy(&rec, dataBlk->bufferPtr, size);
        rc = ArchQueryRespOne(blk, &rec, &ended);
        if (rc == 0)
            memcpy(dataBlk->bufferPtr, &rec, size);
        break;
    }
    case HVK_QRY_FILESPACE:
        TRACE(TR_API, "hvkGetNextQObj for Filespace\n");
        // The helper gets the caller's data block itself and reports the size and the end of the
        // answer, so the common tail below serves this type too.
        rc = getNextFS(blk, dataBlk, &size, &ended);
        break;
    case HVK_QRY_MGMTCLASS:
        TRACE(TR_API, "hvkGetNextQObj for Mgmt Class\n");
        // Returns from here, past the common tail: there is no end flag for this type, so
        // answerEnded stays 0, and hvkEndQuery leaves the type out of its drain.
        rc = GetNextMC(qi, blk->sess, dataBlk);
        if (rc == (int16)API_RC_MORE_DATA || rc == (int16)RC_FINISHED)
            anFinishStateMachine(anchor);
        return rc;
    default:
        TRACE(TR_API, "hvkGetNextQObj: invalid type= %d\n", (int)qi->queryType);
        return (int16)API_RC_BAD_QRYTYPE;
    }
    // The answer is over only when its EndTxn was read or receiving failed: after a refused
    // record hvkEndQuery still drains the rest, and the caller may read on.
    if (ended)
        qi->answerEnded = 1;
    // Turns the helpers' 0 into the code callers see, together with the number of bytes delivered.
    if (rc == 0) {
        dataBlk->numBytes = size;
        rc = (int16)API_RC_MORE_DATA;
    }
    // Other codes leave the call state where it was.
    if (rc == (int16)API_RC_MORE_DATA || rc == (int16)RC_FINISHED)
        anFinishStateMachine(anchor);
    return rc;
}

// Ends the query but keeps the query block, with its spec and saved name, for the next begin on
// this session.
extern "C" int16_t hvkEndQuery(uint32_t handle)
{
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(6);
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_END_QUERY, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    ApiQueryInfo *qi = static_cast<ApiQueryInfo *>(blk->qryInfo);
    int16 drained = 0;
    if (qi != nullptr) {
        apiFreeSaveArea(qi);
        // Unread answers would otherwise be taken for the reply to the next request. If a caller
        // stops after 2 of 10 records, the other 8 are read off here. The flag is set only after a
        // successful drain, so after a failure the answer still counts as unfinished.
        if (!qi->answerEnded && qi->queryType <= HVK_QRY_FILESPACE) {
            drained = (int16)cuFlushServerStream(blk->sess);
            if (drained == 0)
                qi->answerEnded = 1;
        }
    }
    TRACE(TR_API, "hvkEndQuery: completed\n");
    // A failed drain is returned without finishing the state step; the save area has been released
    // by then in either case.
    if (drained != 0)
        return drained;
    return anFinishStateMachine(anchor);
}
