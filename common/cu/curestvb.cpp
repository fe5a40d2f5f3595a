// Restore and retrieve verbs: NoQueryRestore, the restartable-restore query and cancel, ObjRtrv and the drains of unwanted streams.
#include "common/cu/curestvb.h"
#include <cassert>
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/cu/cuspec.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "curestvb.cpp";

// Instrumentation points around the sends of restore requests.
enum { INSTR_RESTORE_SEND_BEGIN = 13, INSTR_RESTORE_SEND_END = 14 };

static RetCode sendInstrumented(Sess_o *sess, uint8 *verb, unsigned failMsg)
{
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(INSTR_RESTORE_SEND_BEGIN);
    RetCode rc = cuSendVerb(sess, verb, failMsg);
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(INSTR_RESTORE_SEND_END);
    return rc;
}

// One entry of the name-pattern list: u16 length and the pattern, wildcards encoded.
static void putListPattern(cuVerbWriter *w, const char *text, size_t len, char extra)
{
    size_t total = len + (extra != '\0' ? 1 : 0);
    if (total > 0xFFFF) {
        if (w->rc == 0)
            w->rc = RC_INVALID_PARM;
        return;
    }
    uint8 lenBytes[2] = {(uint8)(total >> 8), (uint8)total};
    if (cuAppend(w, lenBytes, 2) == nullptr)
        return;
    uint8 *at = cuAppend(w, text, (uint32)len);
    if (at == nullptr)
        return;
    if (extra != '\0' && cuAppend(w, &extra, 1) == nullptr)
        return;
    EncodePattern(at, (int32)total);
}

RetCode cuNoQryRestore(Sess_o *sess, const fileSpec_t *spec, const char *fsName,
                       const char *owner, const nqrOptions_t *options, uint32 restartFlag,
                       const uint8 *info, uint16 infoLen, const nfDate *pitDate)
{
    assert(spec->fsID != 0 && "fileSpec->fsID != NULL_FSID");
    nfDate none;
    if (pitDate == nullptr) {
        dateSetMinusInfinite(&none);
        pitDate = &none;
    }
    TRACE_NLS(TR_VERBINFO, 22180, fsName != nullptr ? fsName : "", spec->fsID, spec->hl, spec->ll,
              owner != nullptr && owner[0] != '\0' ? owner : "*", options->opt1 == 2 ? "true" : "false");
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_NQR_DATA);
    cuPutText(&w, 4, fsName, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutU32(&w, 8, spec->fsID);
    cuPutU8(&w, 12, options->objType);
    cuPutOwnerPattern(&w, 13, owner, codeSet);
    cuPutDate(&w, 17, pitDate);
    cuPutU8(&w, 24, options->opt4);
    cuPutU8(&w, 25, options->opt3);
    cuPutU8(&w, 26, options->opt5);
    cuPutU8(&w, 27, options->opt1);
    cuPutU16(&w, 28, 1);
    cuPutU16(&w, 30, (uint16)cuDataOffset(&w));
    cuPutU8(&w, 32, options->opt2);
    cuPutU8(&w, 33, restartFlag == 1 ? 1 : 0);
    cuPutU32(&w, 34, options->txnByteLimit);
    cuPutU32(&w, 38, options->confirmFileSize);
    char delim = spec->dirDelimiter != '\0' ? spec->dirDelimiter : '/';
    const char *hl = spec->hl != nullptr ? spec->hl : "";
    const char *ll = spec->ll != nullptr ? spec->ll : "";
    size_t hlLen = strlen(hl);
    // A path ending in '*' already reaches into every directory below it.
    putListPattern(&w, hl, hlLen, (hlLen == 0 || hl[hlLen - 1] != '*') ? delim : '\0');
    if (ll[0] == delim)
        ll++;
    putListPattern(&w, ll, strlen(ll), '\0');
    cuAppendItem(&w, 42, info, info != nullptr ? infoLen : 0);
    RetCode rc = cuWriterFinish(&w, VB_NoQueryRestore, nullptr);
    if (rc != 0) {
        TRACE(TR_VERBINFO, "cuNoQryRestore: the request does not fit the verb, nothing sent.\n");
        return rc;
    }
    return sendInstrumented(sess, w.verb, 22181);
}

RetCode cuRestQry(Sess_o *sess, const char *node, const char *owner)
{
    TRACE(TR_VERBINFO, "cuRestQry: node '%s', owner '%s'\n", node != nullptr ? node : "",
          owner != nullptr ? owner : "");
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_RESTQRY_DATA);
    cuPutText(&w, 4, node, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutOwnerPattern(&w, 8, owner, codeSet);
    RetCode rc = cuWriterFinish(&w, VB_VB_RestoreQry, nullptr);
    if (rc != 0)
        return rc;
    return cuSendVerb(sess, w.verb, 22227);
}

static RetCode takeRestEntry(Sess_o *sess, cuVerbReader *r, char *fsName, size_t fsNameSize,
                             char *owner, size_t ownerSize, nqrOptions_t *record,
                             const uint8 **info, uint16 *infoLen)
{
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    uint32 len = 0;
    if (cuReaderFixed(r, CU_RESTQRYRESP_DATA) != 0 || fsNameSize == 0 || ownerSize == 0 ||
        cuCopyItem(r, 4, fsName, fsNameSize, &len) != 0)
        return RC_PROTOCOL_ERROR;
    Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(fsName), len);
    if (cuCopyItem(r, 13, owner, ownerSize, &len) != 0)
        return RC_PROTOCOL_ERROR;
    if (len > 0 && (uint8)owner[0] == PAT_MATCH_ANY) {
        owner[0] = '*';
        owner[1] = '\0';
    } else {
        Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(owner), len);
    }
    const uint8 *item = nullptr;
    uint32 itemLen = 0;
    if (cuGetItem(r, 49, &item, &itemLen) != 0)
        return RC_PROTOCOL_ERROR;
    memset(record, 0, sizeof(*record));
    record->objType = cuGetU8(r, 12);
    cuGetDate(r, 17, &record->identDate);
    cuGetDate(r, 24, &record->pitDate);
    record->opt4 = cuGetU8(r, 31);
    record->opt3 = cuGetU8(r, 32);
    record->opt5 = cuGetU8(r, 33);
    record->opt1 = cuGetU8(r, 34);
    record->opt2 = cuGetU8(r, 39);
    record->txnByteLimit = cuGetU32(r, 41);
    record->confirmFileSize = cuGetU32(r, 45);
    record->restartId = cuGetU32(r, 53);
    *info = item;
    *infoLen = (uint16)itemLen;
    TRACE(TR_VERBINFO, "cuGetRestQryResp: restore %u of file space '%s', owner '%s'\n",
          record->restartId, fsName, owner);
    return r->rc;
}

RetCode cuGetRestQryResp(Sess_o *sess, char *fsName, size_t fsNameSize, char *owner,
                         size_t ownerSize, nqrOptions_t *record, const uint8 **info, uint16 *infoLen)
{
    *info = nullptr;
    *infoLen = 0;
    cuVerbReader r;
    RetCode rc = cuRecvOne(sess, &r);
    if (rc != 0)
        return rc;
    uint8 vote, reason;
    if (r.code == VB_EndTxn && cuEndTxnFields(&r, &vote, &reason) == 0) {
        if (vote != VB_VOTE_ABORT)
            return RC_FINISHED;
        if (reason != VB_REASON_NO_MATCH)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20120, (int)reason);
        return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
    }
    if (r.code == VB_VB_RestoreQryResp) {
        if (takeRestEntry(sess, &r, fsName, fsNameSize, owner, ownerSize, record, info, infoLen) == 0)
            return 0;
        *info = nullptr;
        *infoLen = 0;
        if (fsNameSize > 0)
            fsName[0] = '\0';
        if (ownerSize > 0)
            owner[0] = '\0';
    }
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20732, r.code);
    trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
    return RC_PROTOCOL_ERROR;
}

RetCode cuCancelRestore(Sess_o *sess, uint32 restartId, const nfDate *identDate)
{
    TRACE(TR_VERBINFO, "cuCancelRestore: cancelling restartable restore %u\n", restartId);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_CANCELRESTORE_LEN);
    cuPutU32(&w, 4, restartId);
    cuPutDate(&w, 8, identDate);
    int step;
    RetCode rc = cuSingleUpdate(sess, &w, VB_CancelRestore, &step);
    if (step == CU_STEP_BEGIN)
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuCancelRestore: Received rc: %d from cuBeginTxn\n", (int)rc);
    else if (step == CU_STEP_SEND)
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuCancelRestore: Received rc: %d trying to send CancelRestoreVerb\n", (int)rc);
    else if (step == CU_STEP_END)
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuCancelRestore: Received rc: %d trying to read a EndTxn verb\n", (int)rc);
    return rc;
}

RetCode cuObjRtrv(Sess_o *sess, const uint64 *ids, uint16 count, uint8 copyType, uint8 flag)
{
    TRACE_NLS(TR_VERBINFO, 20127, (int)count, (int)copyType, flag == 2 ? "true" : "false");
    if (count > 0)
        TRACE_NLS(TR_VERBINFO, 20128, (unsigned)(ids[0] >> 32), (unsigned)ids[0]);
    if (count == 0 || ids == nullptr)
        return RC_INVALID_PARM;
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_OBJRTRV_DATA);
    cuPutU8(&w, 4, copyType);
    cuPutU8(&w, 5, flag);
    // The ids' item must fit the buffer and its u16 length: the writer refuses anything more.
    uint32 bytes = 8u * count;
    if (bytes > 0xFFFF)
        return RC_INVALID_PARM;
    uint8 *at = cuAppendItem(&w, 6, nullptr, bytes);
    if (at == nullptr) {
        TRACE(TR_VERBINFO, "cuObjRtrv: %d ids do not fit the verb, nothing sent.\n", (int)count);
        return RC_INVALID_PARM;
    }
    for (uint32 i = 0; i < count; i++)
        for (int b = 0; b < 8; b++)
            at[8 * i + b] = (uint8)(ids[i] >> (56 - 8 * b));
    RetCode rc = cuWriterFinish(&w, VB_ObjRtrv, nullptr);
    if (rc != 0)
        return rc;
    return sendInstrumented(sess, w.verb, 20129);
}

// One verb of a stream being drained, whatever its header form: 0 with its code, the receive's
// failure, or RC_PROTOCOL_ERROR for bytes that are no verb.
static RetCode drainOne(Sess_o *sess, uint32 *code)
{
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
    if (rc != 0)
        return rc;
    cuVerbReader r;
    if (cuReaderInit(&r, buffer, capacity) != 0)
        return RC_PROTOCOL_ERROR;
    *code = r.code;
    return 0;
}

RetCode cuFlushServerStream(Sess_o *sess)
{
    TRACE_NLS(TR_SESSION, 20145);
    for (;;) {
        uint32 code = 0;
        RetCode rc = drainOne(sess, &code);
        if (rc != 0)
            return rc;
        if (code == VB_Confirm && (rc = cuConfirmResp(sess, VB_ANSWER_NO)) != 0)
            return rc;
        SwitchProcess(0);
        if (code == VB_EndTxn)
            return 0;
    }
}

RetCode cuFlushServer(Sess_o *sess)
{
    TRACE_NLS(TR_SESSION, 20145);
    for (;;) {
        uint32 code = 0;
        RetCode rc = drainOne(sess, &code);
        if (rc != 0)
            return rc;
        if (code == VB_Confirm)
            rc = cuConfirmRespNum(sess, VB_ANSWER_NO, 0);
        else if (code == VB_MediaMount && sess->sessGetBool(sess, SATTR_NQRFLAG))
            rc = cuMediaMountResp(sess, VB_ANSWER_NO);
        else if (code == VB_EndTxn)
            rc = cuEndTxnResp(sess, VB_VOTE_ABORT, 0);
        if (rc != 0)
            return rc;
        SwitchProcess(0);
        if (code == VB_EndNoQueryRestore)
            return 0;
    }
}
