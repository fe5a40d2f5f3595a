// Restore without query: the request with its options record and block, the attempts after a lost session or a refused restart, and the receive loop of the server's stream.
#include "common/ba/nqr.h"

#include "common/ba/restdtime.h"
#include "common/ba/restrun.h"
#include <cstdio>
#include <cstring>
#include "common/com/reopen.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "nqr.cpp";

// Instrumentation samples around the receive of a stream verb.
enum { INSTR_RECV_BEGIN = 13, INSTR_RECV_END = 14 };

static void putU32(uint8 *p, uint32 v)
{
    p[0] = (uint8)(v >> 24);
    p[1] = (uint8)(v >> 16);
    p[2] = (uint8)(v >> 8);
    p[3] = (uint8)v;
}

static uint32 getU32(const uint8 *p)
{
    return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | p[3];
}

RetCode InitOptionsInfo(RestoreObj *restoreObj, restSpec_t *spec, uint8 *optionsInfo)
{
    nfDate pit;
    if (spec->pitDateGiven)
        pit = spec->pitDate;
    else
        memset(&pit, 0, sizeof pit);
    memcpy(optionsInfo + NQR_INFO_PIT, &pit, sizeof pit);
    uint32 selector = restoreObj->objType;
    optionsInfo[NQR_INFO_SELECTOR] = selector == RM_TYPE_ANY ? (uint8)CU_NQR_ANY_TYPE : (uint8)selector;
    optionsInfo[NQR_INFO_MOUNTWAIT] = (uint8)(spec->displayLevel == RM_DISPLAY_VERBOSE ? 1 : 2);
    optionsInfo[NQR_INFO_FIXED2] = 2;
    optionsInfo[NQR_INFO_RESTART] = 0;
    optionsInfo[18] = 0;
    optionsInfo[19] = 0;
    clientOptions *o = restoreObj->sess != nullptr ? sessGetOptions(restoreObj->sess) : nullptr;
    putU32(optionsInfo + NQR_INFO_TXNLIMIT, o != nullptr ? (uint32)o->txnbytelimit : 0);
    putU32(optionsInfo + NQR_INFO_CONFIRMSIZE, o != nullptr ? (uint32)o->confirmfilesize : 0);
    return RC_OK;
}

void nqrOptionsFromInfo(const uint8 *info, nqrOptions_t *options)
{
    memset(options, 0, sizeof *options);
    memcpy(&options->pitDate, info + NQR_INFO_PIT, sizeof options->pitDate);
    options->objType = info[NQR_INFO_SELECTOR];
    options->opt1 = info[NQR_INFO_MOUNTWAIT];
    options->opt2 = info[NQR_INFO_FIXED2];
    options->opt3 = info[NQR_INFO_RESTART];
    options->opt4 = info[18];
    options->opt5 = info[19];
    options->txnByteLimit = getU32(info + NQR_INFO_TXNLIMIT);
    options->confirmFileSize = getU32(info + NQR_INFO_CONFIRMSIZE);
}

// A u16 length (NUL included) and the NUL-terminated text; false when it leaves the block.
static bool putName(uint8 *block, uint32 *pos, const char *text, const char *extra)
{
    size_t n = strlen(text) + strlen(extra) + 1;
    if (*pos + 2 + n > NQR_OPTIONS_BLOCK_MAX)
        return false;
    block[(*pos)++] = (uint8)(n >> 8);
    block[(*pos)++] = (uint8)n;
    memcpy(block + *pos, text, strlen(text));
    memcpy(block + *pos + strlen(text), extra, strlen(extra));
    block[*pos + n - 1] = '\0';
    *pos += (uint32)n;
    return true;
}

RetCode buildOptionsInfo(RestoreObj *, restSpec_t *spec, uint8 *block, uint16 *length)
{
    *length = 0;
    block[0] = (uint8)spec->preservePath;
    block[1] = spec->replace;
    block[2] = spec->subdir ? 1 : 0;
    uint32 pos = 3;
    const char *src = spec->source != nullptr ? fmGetFullName(spec->source) : nullptr;
    if (src == nullptr || !putName(block, &pos, src, ""))
        return RC_INVALID_PARM;
    if (spec->dest == nullptr) {
        block[pos++] = 0;
        block[pos++] = 0;
    } else {
        fileSpec_t *d = spec->dest;
        const char *dn = fmGetFullName(d);
        if (dn == nullptr)
            return RC_INVALID_PARM;
        // A destination directory is told by its trailing delimiter.
        bool dir = d->hl[0] != '\0' && d->ll[0] == '\0';
        char delim[2] = {d->dirDelimiter != '\0' ? d->dirDelimiter : '/', '\0'};
        size_t dl = strlen(dn);
        if (dir && dl > 0 && dn[dl - 1] == delim[0])
            dir = false;
        if (!putName(block, &pos, dn, dir ? delim : ""))
            return RC_INVALID_PARM;
    }
    *length = (uint16)pos;
    return RC_OK;
}

int IsThisTheRestartItem(RestoreObj *, RestData_t *rd)
{
    if (rd->lastObjName[0] == '\0') {
        rd->restartSkipping = 0;
        snprintf(rd->lastObjName, sizeof rd->lastObjName, "%s", rd->fullName);
        return 1;
    }
    if (strcmp(rd->fullName, rd->lastObjName) == 0) {
        rd->restartItemFound = 1;
        rd->restartSkipping = 0;
        // The server restarts at the restart item itself; one this run already put in place
        // (or reported) is passed over, or it would prompt about its own file and count twice.
        return rd->lastObjDone ? 0 : 1;
    }
    return 0;
}

static bool objectLost(RetCode code)
{
    static const RetCode lost[] = {
        RC_COMM_OBJECT_LOST, RC_FILE_NOT_FOUND, RC_PATH_NOT_FOUND, RC_ACCESS_DENIED,
        RC_TOO_MANY_OPEN_FILES, RC_FILE_EXISTS, RC_INVALID_PARM, RC_BAD_HANDLE, RC_NOT_A_FILE,
        RC_IS_A_DIRECTORY, RC_TOO_MANY_LINKS, RC_NAME_TOO_LONG, RC_BAD_ATTRIB_BLOCK,
        RC_PATH_TOO_LONG, RC_CM_BAD_MAGIC, RC_CM_BITS_TOO_BIG, RC_AUTH_FAILURE, RC_SDB_VERSION,
        RC_IO_ERROR, RC_WRITE_ERROR, RC_FILE_TOO_BIG, RC_MKDIR_DENIED};
    for (RetCode c : lost)
        if (c == code)
            return true;
    return false;
}

RetCode HandleMapRestoreRC(RestoreObj *restoreObj, RestData_t *rd, RetCode code)
{
    if (code == RC_OK || objectLost(code))
        return RC_OK;
    // Refusals of one object, reported where they were found: the stream goes on in step.
    if (code == RC_REST_UNSAFE_NAME || code == RC_UNUSABLE_SERVER_NAME ||
        code == RC_NOT_A_DIRECTORY || code == RC_SOME_NOT_RESTORED ||
        code == RC_SERVER_COPY_DAMAGED)
        return RC_OK;
    if (code == RR_ABANDON || code == RR_SKIPPED) {
        if (rd->inProgress && !rd->failed) {
            rd->inProgress = bFalse;
            if (!rd->firstDataPending) {
                rcAbandonFile(rd);
                rmNotify(restoreObj, RN_FAILED, (int)code);
            }
        }
        return RC_OK;
    }
    if (trTestVec[TF_CONTINUERESTORE].set)
        return RC_OK;
    return code;
}

static void freeSpecs(RestData_t *rd)
{
    fmDeleteFileSpec(rd->parentSpec);
    rd->parentSpec = nullptr;
    fmDeleteFileSpec(rd->destSpec);
    rd->destSpec = nullptr;
    fmDeleteFileSpec(rd->linkTargetSpec);
    rd->linkTargetSpec = nullptr;
}

static bool isSymLink(const RestData_t *rd)
{
    return OBJ_SUBKIND(rd->attrib.objType) == OBJ_SUB_LINK;
}

// One verb of the stream: its code for HandleMapRestoreRC; *end at EndNoQueryRestore.
static RetCode takeVerb(RestoreObj *obj, restSpec_t *spec, RestData_t *rd, bool *end)
{
    Sess_o *sess = obj->sess;
    cuVerbReader r;
    if (cuReaderInit(&r, rd->verbBuf, sessGetBufferSize(sess)) != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 22211, 0u);
        return RC_UNKNOWN_ERROR;
    }
    rd->verbCode = r.code;
    rd->verbLen = r.length;
    rd->extended = r.headerSize == 12 ? bTrue : bFalse;
    rd->hdrLen = r.headerSize;
    switch (r.code) {
    case VB_BackInsNorm:
        return ProcessInsNormVerb(obj, spec, rd);
    case VB_Data:
    case VB_ExtendedData:
        if (!rd->inProgress) {
            SwitchProcess(0);
            return RC_OK;
        }
        if (isSymLink(rd))
            return HandleSymLink(obj, spec, rd);
        return rcWriteFile(obj, spec, rd);
    case VB_EndObjData: {
        // Past its end the object has had its outcome, whatever it was; while the restart item
        // is still ahead, lastObjName is that item's and stays open.
        if (!rd->restartSkipping)
            rd->lastObjDone = bTrue;
        if (rd->destSpec == nullptr)
            return RC_OK;
        if (rd->inProgress && isSymLink(rd))
            return HandleSymLink(obj, spec, rd);
        return ProcessEndObjDataVerb(obj, spec, rd);
    }
    case VB_Confirm: {
        clientOptions *o = sessGetOptions(sess);
        RetCode rc = cuConfirmRespNum(sess, rd->inProgress ? 1 : 3,
                                      o != nullptr ? o->confirmbtwdataverb : 0);
        if (rc != RC_OK)
            TRACE_NLS(TR_GENERAL, 22218, (unsigned)rc);
        return RC_OK;
    }
    case VB_BeginTxn:
        return RC_OK;
    case VB_EndTxn: {
        uint8 vote = cuGetU8(&r, 4);
        uint8 reason = cuGetU8(&r, 5);
        if (vote == VB_VOTE_ABORT)
            TRACE_NLS(TR_GENERAL, 22210, (unsigned)reason);
        // Only EndTxnResp may answer here: the cached events go once the stream has ended.
        return cuEndTxnResp(sess, VB_VOTE_COMMIT, 0);
    }
    case VB_MediaMount:
        return nqrHandleMediaWaitCallBack(obj, spec, rd);
    case VB_EndNoQueryRestore: {
        *end = true;
        uint8 status = cuGetU8(&r, 4);
        if (r.rc != 0)
            return RC_PROTOCOL_ERROR;
        if (status != 0)
            TRACE_NLS(TR_GENERAL, 22210, (unsigned)status);
        return status;
    }
    default:
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TXN, 22211, (unsigned)r.code);
        trLogVerb(trSrcFile, __LINE__, TR_TXN, rd->verbBuf);
        return RC_UNKNOWN_ERROR;
    }
}

RetCode RestoreFiles(RestoreObj *restoreObj, restSpec_t *spec, const timeValue *,
                     char *restartItemName, hvBool_t *restartItemDone)
{
    Sess_o *sess = restoreObj->sess;
    RestData_t *rd = static_cast<RestData_t *>(HV_CALLOC(1, (int32)sizeof(RestData_t)));
    if (rd == nullptr)
        return RC_NO_MEMORY;
    rcSetupRestData(restoreObj, spec, rd);
    if (restartItemName[0] != '\0') {
        snprintf(rd->lastObjName, sizeof rd->lastObjName, "%s", restartItemName);
        rd->lastObjDone = *restartItemDone;
    }
    uint32 capacity = sessGetBufferSize(sess);
    RetCode rc = RC_OK;
    bool end = false;
    bool lost = false;
    for (;;) {
        GetTod(&rd->recvStart);
        if (Trace[TR_INSTR_CLIENT_DETAIL])
            trPrintInstrDetail(INSTR_RECV_BEGIN);
        rd->verbBuf = sess->sessGetBufferP(sess);
        rc = sess->sessRecvVerb(sess, rd->verbBuf, capacity);
        if (Trace[TR_INSTR_CLIENT_DETAIL])
            trPrintInstrDetail(INSTR_RECV_END);
        GetTod(&rd->recvEnd);
        if (rc != RC_OK) {
            TRACE_NLS(TR_GENERAL, 22203, (unsigned)rc);
            lost = true;
            break;
        }
        rc = takeVerb(restoreObj, spec, rd, &end);
        // A retry cannot be honoured: the object's data has gone by in the stream.
        if (rc == RR_RETRY)
            rc = RR_ABANDON;
        if (rc != RC_OK)
            rc = HandleMapRestoreRC(restoreObj, rd, rc);
        if (rc != RC_OK || end)
            break;
    }
    // The events of the objects refused in the stream, now that the server listens again.
    if (end && sess->sessFlushEvent != nullptr)
        sess->sessFlushEvent(sess);
    if (rc == RC_OK && end && rd->restartSkipping && rd->lastObjName[0] != '\0') {
        // Every object behind the restart item was skipped: nothing of them is on disk.
        nlprintf(22260, rd->lastObjName);
        rc = RC_NQR_RESTART_ITEM_MISSING;
    } else if (rc != RC_OK) {
        snprintf(restartItemName, NQR_RESTART_NAME_SIZE, "%s", rd->lastObjName);
        *restartItemDone = rd->lastObjDone;
    }
    // A lost connection has nothing left to read; otherwise the session must stay usable.
    if (!end && !lost && (int32)rc >= 0) {
        RetCode frc = cuFlushServer(sess);
        if ((int32)frc < 0)
            rc = frc;
    }
    if (rd->handle != nullptr || rd->tempSpec != nullptr)
        rcAbandonFile(rd);
    if (rc == RC_DATA_UNAVAILABLE)
        rmNotify(restoreObj, RN_DATA_UNAVAILABLE, RC_DATA_UNAVAILABLE);
    freeSpecs(rd);
    HV_FREE(rd);
    // Nothing of the callback data may point into the state that is gone.
    rCallBackData *cb = restoreObj->cbData;
    cb->path = cb->name = cb->destFs = cb->destPath = cb->destName = "";
    cb->attrib = nullptr;
    cb->destSpec = nullptr;
    cb->volume = cb->devClass = nullptr;
    return rc;
}

static const char *sessText(Sess_o *sess, uint8 id)
{
    const char *s = sessGetString(sess, id);
    return s != nullptr ? s : "";
}

RetCode nqrNoQryRestore(RestoreObj *restoreObj, restSpec_t *spec)
{
    Sess_o *sess = restoreObj->sess;
    if (rmNotify(restoreObj, RN_START, 0) == RR_CANCEL)
        return RR_CANCEL;
    // Hard-linked objects are grouped in the restore list as the stream brings them.
    rpInitRunOps(restoreObj);
    rcForgetDirTimes();
    if (restoreObj->objType == RM_TYPE_ANY)
        restoreObj->objType = CU_NQR_ANY_TYPE;
    clientOptions *o = sessGetOptions(sess);
    bool prompts = o != nullptr && o->tapeprompt && o->verbose != 0;
    spec->displayLevel = prompts ? RM_DISPLAY_VERBOSE : RM_DISPLAY_QUIET;
    sess->sessSetBool(sess, SATTR_NQRFLAG, prompts ? 1 : 0);

    uint8 info[NQR_OPTIONS_INFO_SIZE];
    memset(info, 0, sizeof info);
    InitOptionsInfo(restoreObj, spec, info);
    fileSpec_t *source = fmFileSpecDup(spec->source);
    if (source == nullptr)
        return RC_NO_MEMORY;
    if (spec->subdir) {
        char more[3] = {source->dirDelimiter != '\0' ? source->dirDelimiter : '/', '*', '\0'};
        if (fmConCat(source, more, FM_CONCAT_PATH) != RC_OK) {
            fmDeleteFileSpec(source);
            return RC_NO_MEMORY;
        }
    }
    const char *node = spec->node[0] != '\0' ? spec->node : sessText(sess, SATTR_ACCESSNODE);
    if (node[0] == '\0')
        node = sessText(sess, SATTR_NODENAME);
    // As the classic path queries: the owner the restore specification was made for (empty: any).
    const char *owner = spec->owner;

    uint8 *block = static_cast<uint8 *>(HV_MALLOC(NQR_OPTIONS_BLOCK_MAX));
    char *restartName = static_cast<char *>(HV_CALLOC(1, NQR_RESTART_NAME_SIZE));
    hvBool_t restartDone = bFalse;
    // Where a restarted stream begins: lost again there before anything new came, it would
    // be lost there after every re-open too (a server that fails at the same place).
    char *restartedAt = static_cast<char *>(HV_CALLOC(1, NQR_RESTART_NAME_SIZE));
    hvBool_t restartedDone = bFalse;
    if (block == nullptr || restartName == nullptr || restartedAt == nullptr) {
        if (block != nullptr)
            HV_FREE(block);
        if (restartName != nullptr)
            HV_FREE(restartName);
        if (restartedAt != nullptr)
            HV_FREE(restartedAt);
        fmDeleteFileSpec(source);
        return RC_NO_MEMORY;
    }
    timeValue start;
    GetTod(&start);
    // The objects of one directory come together: its descriptor stays open between them.
    psKeepWalkedDir(1);
    RetCode rc = RC_OK;
    uint32 restarts = 0;
    bool reopened = false;
    bool again;
    do {
        again = false;
        bool restarted = reopened;
        if (reopened) {
            sess->sessSetBool(sess, SATTR_NQRFLAG, spec->displayLevel == RM_DISPLAY_VERBOSE ? 1 : 0);
            spec->restart = 1;
            info[NQR_INFO_RESTART] = 1;
            restarts++;
            TRACE_NLS(TR_GENERAL, 22217, restarts);
        } else if (spec->restart) {
            info[NQR_INFO_RESTART] = 0;
            restartName[0] = '\0';
            restartDone = bFalse;
            TRACE_NLS(TR_GENERAL, 22224);
        } else {
            info[NQR_INFO_RESTART] = 0;
            restartName[0] = '\0';
        }
        reopened = false;
        uint16 blockLen = 0;
        rc = buildOptionsInfo(restoreObj, spec, block, &blockLen);
        if (rc != RC_OK)
            break;
        nfDate date;
        if (spec->pitDateGiven)
            date = spec->pitDate;
        else
            dateSetMinusInfinite(&date);
        nqrOptions_t opts;
        nqrOptionsFromInfo(info, &opts);
        memcpy(restartedAt, restartName, NQR_RESTART_NAME_SIZE);
        restartedDone = restartDone;
        rc = cuNoQryRestore(sess, source, node, owner, &opts, spec->restart, block, blockLen, &date);
        if (rc != RC_OK) {
            TRACE_NLS(TR_GENERAL, 22200, (unsigned)rc);
        } else {
            if (rmNotify(restoreObj, RN_WAIT_FOR_FILES, 0) == RR_CANCEL) {
                // The server's stream is still coming: read it away so the session stays usable.
                cuFlushServer(sess);
                rc = RR_CANCEL;
                break;
            }
            rc = RestoreFiles(restoreObj, spec, &start, restartName, &restartDone);
        }
        if ((int32)rc < 0 && restarted && restartDone == restartedDone &&
            strcmp(restartName, restartedAt) == 0) {
            // The lost session's code stands: the communication failure is what is reported.
            TRACE(TR_GENERAL, "nqrNoQryRestore: the restarted stream was lost again before "
                              "anything new came (rc %d); not re-opened\n", (int)rc);
        } else if ((int32)rc < 0) {
            RetCode orc = ReopenSess(sess, rcHandleReopenCallBack, restoreObj);
            if (orc == RC_OK) {
                rc = RR_RETRY;
                reopened = true;
            } else {
                rc = orc;
            }
        }
        if (rc == NQR_RC_NO_RESTART || rc == RC_NQR_RESTART_ITEM_MISSING) {
            int ans = rmNotify(restoreObj, RN_RESTART_NOT_POSSIBLE, NQR_RC_NO_RESTART);
            if (ans == RR_RETRY) {
                spec->restart = 0;
                TRACE_NLS(TR_GENERAL, 22225);
                again = true;
            } else if (rc == NQR_RC_NO_RESTART) {
                rc = (RetCode)ans;
            }
        }
    } while (rc == RR_RETRY || again);

    // The hard-link groups of this restore go with their list.
    rpAbort(restoreObj, spec);
    rcApplyDirTimes();
    psKeepWalkedDir(0);
    if (rc != RR_CANCEL && rc != RC_NOTHING_FOUND) {
        if (restoreObj->objType == RM_TYPE_DIRS)
            nlprintf(1095);
        else
            rmNotify(restoreObj, RN_FINISHED, (int)rc);
    }
    if (rc != RC_OK)
        TRACE_NLS(TR_GENERAL, 22201, (unsigned)rc);
    HV_FREE(block);
    HV_FREE(restartName);
    HV_FREE(restartedAt);
    fmDeleteFileSpec(source);
    return rc;
}
