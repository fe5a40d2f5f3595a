// The schedule verbs: CSQryPending/CSQryPendResp, CSStartOp, CSResults, CSQrySchedules/CSQrySchedResp, SchedPing.
#include "common/sch/schverbs.h"
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/sch/schlist.h"
#include "common/sch/schobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

static const char trSrcFile[] = "schverbs.cpp";

const char *const srvCmdList[SCH_ACTION_MAX + 1] = {
    "Incremental", "Selective", "Archive", "Restore", "Retrieve", "Macro", "Command"};

// Catalogue texts of the action codes in the schedule list.
static const unsigned actionMsg[SCH_ACTION_MAX + 1] = {11041, 11042, 11043, 11139, 11140,
                                                       11169, 11170};

static const char *nodeOf(Sess_o *sess)
{
    const char *node = sess->sessGetString(sess, SATTR_NODENAME);
    return node != nullptr ? node : "";
}

// A received text item into dst, converted to the client's code set. Items longer than dst
// are refused: a cut command or name would run or report something the server never named.
static RetCode copyText(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize,
                        uint8 codeSet, hvBool_t cut)
{
    uint32 len = 0;
    RetCode rc = cut ? cuCopyItemCut(r, pairAt, dst, dstSize, &len)
                     : cuCopyItem(r, pairAt, dst, dstSize, &len);
    if (rc != 0) {
        dst[0] = '\0';
        return RC_PROTOCOL_ERROR;
    }
    Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(dst), len);
    return 0;
}

RetCode schBuildQryPending(uint8 *buffer, uint32 capacity, uint8 codeSet, const char *node,
                           uint16 mode, const char *listenPort, const char *clientAddress,
                           uint32 *length)
{
    cuVerbWriter w;
    cuWriterInit(&w, buffer, capacity, SCH_QRYPENDING_DATA);
    cuPutText(&w, 4, node, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    if (mode == SCH_MODE_PROMPTED) {
        cuPutU32(&w, 8, 1);
        cuPutText(&w, 12, clientAddress, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
        cuPutText(&w, 16, listenPort, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    }
    return cuWriterFinish(&w, VB_CSQryPending, length);
}

RetCode SendSchedQuery(Sess_o *sess, uint16 mode, const char *listenPort,
                       const char *clientAddress)
{
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    uint8 *buffer = sess->sessGetBufferP(sess);
    RetCode rc = schBuildQryPending(buffer, sessGetBufferSize(sess), codeSet, nodeOf(sess), mode,
                                    listenPort, clientAddress, nullptr);
    if (rc == 0)
        rc = sess->sessSendVerb(sess, buffer);
    if (rc != 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20448, (int)rc);
    return rc;
}

RetCode schDecodePendResp(const uint8 *buffer, uint32 capacity, uint8 codeSet, schedCmd_t *cmd)
{
    memset(cmd, 0, sizeof(*cmd));
    cuVerbReader r;
    if (cuReaderInit(&r, buffer, capacity) != 0 || r.code != VB_CSQryPendResp ||
        cuReaderFixed(&r, SCH_QRYPENDRESP_DATA) != 0)
        return RC_PROTOCOL_ERROR;
    uint32 off = 0, nameLen = 0;
    if (cuGetPair(&r, 8, &off, &nameLen) != 0)
        return RC_PROTOCOL_ERROR;
    // The overrides and the server's mode come even when nothing is pending.
    cmd->retryCount = (int16)cuGetU16(&r, 39);
    cmd->retryPeriod = (int16)cuGetU16(&r, 41);
    cmd->queryPeriod = (int16)cuGetU16(&r, 43);
    cmd->serverMode = cuGetU32(&r, 45);
    if (nameLen == 0)
        return r.rc;
    if (copyText(&r, 8, cmd->name, sizeof(cmd->name), codeSet, bFalse) != 0 ||
        copyText(&r, 31, cmd->options, sizeof(cmd->options), codeSet, bFalse) != 0 ||
        copyText(&r, 35, cmd->objects, sizeof(cmd->objects), codeSet, bFalse) != 0) {
        TRACE(TR_SESSION, "RecvSchedResp: a text of the pending schedule does not fit its field\n");
        memset(cmd, 0, sizeof(*cmd));
        return RC_PROTOCOL_ERROR;
    }
    cmd->nameLen = (int16)strlen(cmd->name);
    cuGetDate(&r, 12, &cmd->start);
    cmd->startDelay = cuGetU32(&r, 19);
    uint32 action = cuGetU32(&r, 27);
    if (r.rc != 0)
        return r.rc;
    if (action > SCH_ACTION_MAX)
        return RC_SCH_BAD_ACTION;
    snprintf(cmd->action, sizeof(cmd->action), "%s", srvCmdList[action]);
    return 0;
}

RetCode RecvSchedResp(Sess_o *sess, schedCmd_t *cmd)
{
    cuVerbReader r;
    RetCode rc = cuRecvShort(sess, &r);
    if (rc != 0 && rc != RC_PROTOCOL_ERROR) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20449, (int)rc);
        return rc;
    }
    if (rc != 0 || r.code != VB_CSQryPendResp) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20450, rc != 0 ? 0u : r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, sess->sessGetBufferP(sess));
        return RC_PROTOCOL_ERROR;
    }
    rc = schDecodePendResp(sess->sessGetBufferP(sess), sessGetBufferSize(sess),
                           sess->sessGetUint8(sess, SATTR_CODESET), cmd);
    TRACE(TR_VERBINFO, "RecvSchedResp: rc %u, name '%s', delay %u, action '%s', mode %u\n",
          rc, cmd->name, cmd->startDelay, cmd->action, cmd->serverMode);
    return rc;
}

RetCode cuGetSchedCmd(Sess_o *sess, schedCmd_t *cmd, uint16 mode, const char *listenPort,
                      const char *clientAddress)
{
    RetCode rc = SendSchedQuery(sess, mode, listenPort, clientAddress);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_ERROR, 20446, (int)rc);
        return rc;
    }
    rc = RecvSchedResp(sess, cmd);
    if (rc != 0)
        TRACE_NLS(TR_SESSION, 20447, (int)rc);
    return rc;
}

RetCode schBuildStartOp(uint8 *buffer, uint32 capacity, uint8 codeSet, const char *node,
                        const schedCmd_t *cmd, hvBool_t withResult, int32 result,
                        uint32 *length)
{
    cuVerbWriter w;
    cuWriterInit(&w, buffer, capacity, withResult ? SCH_RESULTS_DATA : SCH_STARTOP_DATA);
    // The schedule name comes first in the data area, the node name behind it.
    cuPutText(&w, 8, cmd->name, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutText(&w, 4, node, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutDate(&w, 12, &cmd->start);
    if (withResult) {
        cuPutU16(&w, 19, result == 0 ? 1 : 0);
        cuPutU32(&w, 21, (uint32)result);
    }
    return cuWriterFinish(&w, withResult ? VB_CSResults : VB_CSStartOp, length);
}

// Sends CSStartOp or CSResults and reads the ConfirmResp.
static RetCode startOrResult(Sess_o *sess, const schedCmd_t *cmd, hvBool_t withResult,
                             int32 result, unsigned sendMsg, unsigned recvMsg, unsigned verbMsg)
{
    uint8 *buffer = sess->sessGetBufferP(sess);
    RetCode rc = schBuildStartOp(buffer, sessGetBufferSize(sess),
                                 sess->sessGetUint8(sess, SATTR_CODESET), nodeOf(sess), cmd,
                                 withResult, result, nullptr);
    if (rc == 0)
        rc = sess->sessSendVerb(sess, buffer);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, sendMsg, (int)rc);
        return rc;
    }
    cuVerbReader r;
    rc = cuRecvShort(sess, &r);
    if (rc != 0 && rc != RC_PROTOCOL_ERROR) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, recvMsg, (int)rc);
        return rc;
    }
    if (rc != 0 || r.code != VB_ConfirmResp || cuReaderFixed(&r, CU_CONFIRMRESP_LEN) != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, verbMsg, rc != 0 ? 0u : r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, buffer);
        return RC_PROTOCOL_ERROR;
    }
    return cuGetU8(&r, 4) == VB_ANSWER_YES ? 0 : (RetCode)RC_SCH_REFUSED;
}

RetCode cuSendStartOp(Sess_o *sess, const schedCmd_t *cmd)
{
    return startOrResult(sess, cmd, bFalse, 0, 20454, 20455, 20456);
}

RetCode cuSendSchedResult(Sess_o *sess, const schedCmd_t *cmd, int32 result)
{
    return startOrResult(sess, cmd, bTrue, result, 20451, 20452, 20453);
}

RetCode cuRequestScheds(Sess_o *sess)
{
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, SCH_QRYSCHEDS_DATA);
    cuPutText(&w, 4, nodeOf(sess), CU_TEXT_UPPER | CU_TEXT_CONVERT,
              sess->sessGetUint8(sess, SATTR_CODESET));
    RetCode rc = cuWriterFinish(&w, VB_CSQrySchedules, nullptr);
    if (rc == 0)
        rc = sess->sessSendVerb(sess, w.verb);
    if (rc != 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20459, (int)rc);
    return rc;
}

RetCode schDecodeSchedResp(const uint8 *buffer, uint32 capacity, uint8 codeSet,
                           schedInfo_t *info)
{
    memset(info, 0, sizeof(*info));
    cuVerbReader r;
    if (cuReaderInit(&r, buffer, capacity) != 0 || r.code != VB_CSQrySchedResp ||
        cuReaderFixed(&r, SCH_QRYSCHEDRESP_DATA) != 0)
        return RC_PROTOCOL_ERROR;
    // Only shown: a text longer than its field keeps its start.
    if (copyText(&r, 8, info->name, sizeof(info->name), codeSet, bTrue) != 0 ||
        copyText(&r, 12, info->description, sizeof(info->description), codeSet, bTrue) != 0 ||
        copyText(&r, 24, info->options, sizeof(info->options), codeSet, bTrue) != 0 ||
        copyText(&r, 28, info->objects, sizeof(info->objects), codeSet, bTrue) != 0)
        return RC_PROTOCOL_ERROR;
    info->nextRun = cuGetU32(&r, 16);
    uint32 action = cuGetU32(&r, 20);
    info->priority = cuGetU16(&r, 32);
    info->period1Value = cuGetU32(&r, 34);
    info->period1Unit = cuGetU32(&r, 38);
    info->period2Value = cuGetU32(&r, 42);
    info->period2Unit = cuGetU32(&r, 46);
    info->dayOfWeek = cuGetU32(&r, 50);
    cuGetDate(&r, 54, &info->date);
    if (r.rc != 0)
        return r.rc;
    if (action > SCH_ACTION_MAX)
        return (RetCode)-1;
    nlsnprintf(info->action, sizeof(info->action), actionMsg[action]);
    return 0;
}

RetCode cuReceiveScheds(Sess_o *sess, schedInfo_t *info)
{
    for (;;) {
        cuVerbReader r;
        RetCode rc = cuRecvShort(sess, &r);
        if (rc != 0 && rc != RC_PROTOCOL_ERROR) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20460, (int)rc);
            return rc;
        }
        uint8 *buffer = sess->sessGetBufferP(sess);
        if (rc == 0 && r.code == VB_EndTxn && cuReaderFixed(&r, CU_ENDTXN_LEN) == 0) {
            uint8 vote = cuGetU8(&r, 4), reason = cuGetU8(&r, 5);
            if (vote == VB_VOTE_ABORT && reason != VB_REASON_NO_MATCH) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20461, (int)reason);
                // An abort without a reason must not read as a schedule received.
                return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
            }
            return RC_FINISHED;
        }
        if (rc == 0 && r.code == VB_CSQrySchedResp) {
            uint32 off = 0, nameLen = 0;
            if (cuReaderFixed(&r, SCH_QRYSCHEDRESP_DATA) == 0 &&
                cuGetPair(&r, 8, &off, &nameLen) == 0 && nameLen == 0)
                continue;
            rc = schDecodeSchedResp(buffer, sessGetBufferSize(sess),
                                    sess->sessGetUint8(sess, SATTR_CODESET), info);
            if (rc == (RetCode)-1) {
                trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "Invalid action in schedule\n");
                return rc;
            }
            if (rc == 0)
                return 0;
        }
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20462, rc != 0 ? 0u : r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, buffer);
        return RC_PROTOCOL_ERROR;
    }
}

RetCode cuInboundInit(Sess_o *sess)
{
    clientOptions *o = sess->sessGetOptions(sess);
    if (o == nullptr)
        return RC_INVALID_PARM;
    sess->sessFillSCBstartUp(sess, o->tcpserveraddress, (uint32)o->tcpport, o->nodeName,
                             (uint16)o->commmethod, (uint32)o->largecommbuffers, o->language);
    RetCode rc = sess->sessInit(sess);
    if (rc != 0) {
        if (sess->sessIsSignedOn(sess))
            sess->sessClose(sess);
        sess->sessTerminate(sess);
    }
    return rc;
}

RetCode schDecodePing(const uint8 *buffer, uint32 capacity, uint8 codeSet, char *node)
{
    node[0] = '\0';
    cuVerbReader r;
    if (cuReaderInit(&r, buffer, capacity) != 0 || r.code != VB_SchedPing ||
        cuReaderFixed(&r, SCH_PING_DATA) != 0)
        return RC_PROTOCOL_ERROR;
    return copyText(&r, 4, node, SCH_PING_NODE_SIZE, codeSet, bFalse);
}

RetCode cuRecvSchedPing(Sess_o *sess)
{
    cuVerbReader r;
    RetCode rc = cuRecvShort(sess, &r);
    if (rc != 0 && rc != RC_PROTOCOL_ERROR) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20457, (int)rc);
        return rc;
    }
    char node[SCH_PING_NODE_SIZE];
    if (rc != 0 || schDecodePing(sess->sessGetBufferP(sess), sessGetBufferSize(sess),
                                 sess->sessGetUint8(sess, SATTR_CODESET), node) != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20458, rc != 0 ? 0u : r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, sess->sessGetBufferP(sess));
        return RC_PROTOCOL_ERROR;
    }
    char own[SCH_PING_NODE_SIZE];
    snprintf(own, sizeof(own), "%s", nodeOf(sess));
    MemUpper(own, (int)strlen(own));
    if (strcmp(node, own) != 0) {
        TRACE(TR_GENERAL, "cuRecvSchedPing: a prompt for node '%s' ignored\n", node);
        return RC_SCH_OTHER_NODE;
    }
    return 0;
}
