// Sending an object's data: the data stream in Data verbs, compressed or not, link targets, and the Confirm checks between pieces.
#include <cstring>
#include "common/ba/confirm.h"
#include "common/ba/odwrite.h"
#include "common/ba/sendobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiostrm.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/pol/polobj.h"
#include "common/unx/pkint64.h"
#include "common/unx/psfield.h"
#include "common/unx/pslink.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "sendata.cpp";

sdNewCompression_t sdNewCompression = cmNewCompression;

// Reports a timer record to the caller: RC_MORE_DATA goes on, anything else ends the send.
static RetCode reportTimer(txnNotify_t notifyFunc, void *cbData, uint32 kind, uint64 bytes,
                           double micros, uint8 flag)
{
    if (notifyFunc == nullptr)
        return RC_MORE_DATA;
    txnTimerReport_t report;
    memset(&report, 0, sizeof report);
    report.kind = kind;
    report.bytes = bytes;
    report.micros = micros;
    report.flag = flag;
    return (RetCode)notifyFunc(TXN_NOTIFY_TIMER, &report, cbData);
}

// Sends the verb in the buffer, timed, and reports it (kind 16).
static RetCode sendTimed(Sess_o *sess, uint8 *verb, uint32 total, uint8 flag,
                         txnNotify_t notifyFunc, void *cbData)
{
    timeValue before, after;
    GetTod(&before);
    RetCode rc = sess->sessSendVerb(sess, verb);
    GetTod(&after);
    if (rc != 0)
        return rc;
    RetCode answer = reportTimer(notifyFunc, cbData, TXN_REPORT_DATAVERB, total,
                                 SubTod(&after, &before), flag);
    return answer == RC_MORE_DATA ? (RetCode)0 : answer;
}

// A Confirm when the transaction's timer has run out: 0 to go on, or the answer's code.
static RetCode confirmIfDue(Sess_o *sess, ConfirmSettings *settings, const char *who,
                            unsigned failMsg)
{
    if (!hvHasTxnConfirmTimerPopped(settings))
        return 0;
    hvIncrNumberOfConfirmsDone(settings);
    TRACE(TR_CONFIRM, "%s(): Txn Confirm Timer Pop.\n", who);
    RetCode rc = cuConfirm(sess);
    TRACE(TR_CONFIRM, "%s(): cuConfirm: rc=%d.\n", who, (int)rc);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_CONFIRM, failMsg, (int)rc);
        return rc;
    }
    TRACE(TR_CONFIRM, "%s(): Restarting txn confirm timer.\n", who);
    hvStartTxnConfirmTimer(settings);
    return 0;
}

uint32 sdDataVerbSize(Sess_o *sess)
{
    uint32 headerLen = odHeaderLen(sess);
    uint32 size = SEND_SHORT_PAYLOAD;
    if (headerLen == VB_EXT_HDR) {
        size = SEND_EXT_PAYLOAD;
        if (trTestVec[TF_SENDVERBSIZE].set && trTestVec[TF_SENDVERBSIZE].value > 0) {
            uint64 asked = (uint64)trTestVec[TF_SENDVERBSIZE].value * 1024;
            if (asked <= SEND_EXT_PAYLOAD_MAX)
                size = (uint32)asked;
        }
    }
    // Never more than the session's buffer holds behind the header.
    uint32 room = sessGetBufferSize(sess) - headerLen;
    return size < room ? size : room;
}

namespace {
// The engine's side of a writer: every verb timed and reported to the caller.
struct sendCtx {
    txnNotify_t notifyFunc;
    void *cbData;
};

RetCode sendReported(odWriter_t *w, uint32 total)
{
    const sendCtx *ctx = static_cast<const sendCtx *>(w->ctx);
    return sendTimed(w->sess, w->verb, total,
                     w->cm != nullptr ? TXN_REPORT_COMPRESSED : TXN_REPORT_UNCOMPRESSED,
                     ctx->notifyFunc, ctx->cbData);
}

// What one send owns; released on every way out.
struct sendRun {
    sendCtx ctx;
    odWriter_t *w = nullptr;
    uint8 *readBuf = nullptr;
    ~sendRun()
    {
        if (readBuf != nullptr)
            HV_FREE(readBuf);
        delete_odWriter(w);
    }
    bool start(Sess_o *sess, uint8 *verbBuffer, uint32 dataVerbSize, uint8 indicator,
               txnNotify_t notifyFunc, void *cbData)
    {
        ctx = {notifyFunc, cbData};
        w = new_odWriter(sess, verbBuffer, odHeaderLen(sess), dataVerbSize, indicator, TR_TXN);
        if (w == nullptr)
            return false;
        w->sendVerb = sendReported;
        w->ctx = &ctx;
        return true;
    }
};
} // namespace

RetCode UncompressedFileSend(Sess_o *sess, fioHandle_t *stream, uint8 *verbBuffer,
                             txnNotify_t notifyFunc, void *cbData, uint64 *bytesSent,
                             uint32 dataVerbSize, ConfirmSettings *confirmSettings)
{
    *bytesSent = 0;
    sendRun run;
    if (!run.start(sess, verbBuffer, dataVerbSize, SEND_IND_PLAIN, notifyFunc, cbData))
        return RC_NO_MEMORY;
    odWriter_t *w = run.w;
    // The file's bytes are read straight into the verb, behind the indicator while it is due.
    uint32 fits = 0;
    uint8 *area = odPlainArea(w, &fits);
    uint32 got = 0;
    RetCode rc = fioRead(stream, area, fits, &got);
    while (rc == 0) {
        if (got == 0)
            return RC_UNKNOWN_ERROR;  // a stream that neither ends nor gives bytes
        TRACE_NLS(TR_TXN, 21717, (unsigned)got);
        rc = odPlainSend(w, got);
        if (rc != 0)
            return rc;
        rc = confirmIfDue(sess, confirmSettings, "UncompressedFileSend", 21718);
        if (rc != 0)
            return rc;
        area = odPlainArea(w, &fits);
        rc = fioRead(stream, area, fits, &got);
    }
    if (rc != RC_FINISHED)
        return rc;
    *bytesSent = w->bytesOut;
    return 0;
}

RetCode CompressedFileSend(Sess_o *sess, fioHandle_t *stream, uint8 *verbBuffer, uint8 compress,
                           int compressAlways, txnNotify_t notifyFunc, void *cbData,
                           uint64 *bytesRead, uint64 *bytesSent, uint32 dataVerbSize,
                           ConfirmSettings *confirmSettings)
{
    *bytesSent = 0;
    *bytesRead = 0;
    const uint32 readSize =
        odHeaderLen(sess) == VB_EXT_HDR ? SEND_EXT_READBUF : SEND_SHORT_READBUF;

    sendRun run;
    if (!run.start(sess, verbBuffer, dataVerbSize, compress, notifyFunc, cbData))
        return RC_NO_COMPRESSOR;
    odWriter_t *w = run.w;
    w->compressAlways = compressAlways;
    w->grewRc = RC_OBJ_GREW;
    RetCode rc = odStartLzw(w, sdNewCompression(), SEND_COMPRESS_BITS);
    if (rc == RC_NO_MEMORY)
        return RC_NO_COMPRESSOR;
    if (rc != 0)
        return rc;
    run.readBuf = (uint8 *)HV_MALLOC(readSize);
    if (run.readBuf == nullptr)
        return RC_NO_COMPRESSOR;

    uint32 got = 0;
    rc = fioRead(stream, run.readBuf, readSize, &got);
    if (rc != 0 && rc != RC_FINISHED) {
        TRACE_NLS(TR_TXN, 21710, (int)rc);
        return rc;
    }
    if (rc == RC_FINISHED)
        got = 0;
    RetCode answer = reportTimer(notifyFunc, cbData, TXN_REPORT_READ, got, 0.0,
                                 TXN_REPORT_FROMFILE);
    if (answer != RC_MORE_DATA)
        return answer;

    // The confirm check follows each read after the first, before its bytes are compressed.
    const uint8 *in = got != 0 ? run.readBuf : nullptr;
    for (;;) {
        rc = odCompress(w, in, got);
        if (rc == w->grewRc) {
            *bytesSent = w->bytesOut;
            *bytesRead = w->bytesIn;
            return rc;
        }
        if (rc != 0) {
            // The object's data on the server would be incomplete: never report it sent.
            if (w->cmFailed)
                trNlsLogPrintf(trSrcFile, __LINE__, TR_COMPRESS, 21723, (int)rc);
            return rc;
        }
        if (w->finished) {
            *bytesSent = w->bytesOut;
            *bytesRead = w->bytesIn;
            return 0;
        }
        rc = fioRead(stream, run.readBuf, readSize, &got);
        if (rc == 0) {
            answer = reportTimer(notifyFunc, cbData, TXN_REPORT_READ, got, 0.0,
                                 TXN_REPORT_FROMFILE);
            if (answer != RC_MORE_DATA)
                return answer;
            rc = confirmIfDue(sess, confirmSettings, "CompressedFileSend", 21712);
            if (rc != 0)
                return rc;
            in = run.readBuf;
        } else if (rc == RC_FINISHED) {
            // No more input: the compressor completes its stream.
            in = nullptr;
            got = 0;
        } else {
            TRACE_NLS(TR_TXN, 21713, (int)rc);
            return rc;
        }
    }
}

// The copy group's serialization decides the object's open and its change rules.
uint8 sdSerializationOf(const Attrib *attrib, int kind)
{
    const mcEntry_t *mc = attrib->mcEntry;
    if (mc == nullptr)
        return 0;
    switch (kind) {
    case TXN_KIND_FILE: case TXN_KIND_DIR: case TXN_KIND_SYMLINK: case TXN_KIND_REBIND:
    case TXN_KIND_UPDATTR: case TXN_KIND_FILE_VARIANT: case TXN_KIND_MOUNTPOINT:
        return mc->bcg != nullptr ? mc->bcg->serialization : 0;
    case TXN_KIND_ARCHFILE: case TXN_KIND_SM_ARCH: case TXN_KIND_ARCHFILE2:
    case TXN_KIND_SM_ARCH_VARIANT: case TXN_KIND_ARCHDIR:
        return mc->acg != nullptr ? mc->acg->serialization : 0;
    default:
        return 0;
    }
}

RetCode SendFileData(Sess_o *sess, fileSpec_t *fileSpec, Attrib *attrib, uint8 compress,
                     int compressAlways, txnNotify_t notifyFunc, void *cbData, int follow,
                     uint64 estimate, uint64 *bytesRead, uint64 *bytesSent, int kind,
                     ConfirmSettings *confirmSettings)
{
    (void)estimate;
    *bytesRead = 0;
    *bytesSent = 0;
    const char *fullName = fmGetFullName(fileSpec);
    if (fullName == nullptr)
        fullName = "";
    const uint8 serialization = sdSerializationOf(attrib, kind);
    int16 mode = kind == TXN_KIND_SM_OBJ ? (int16)FH_MODE_SM_READ
                 : serialization == SERIAL_STATIC ? (int16)FH_MODE_READ_LOCKED
                                                  : (int16)FH_MODE_READ;
    fioHandle_t *stream = nullptr;
    RetCode rc = fioOpen(fileSpec, attrib, mode, 0, &stream);
    if (rc != 0) {
        TRACE_NLS(TR_TXN, 21705, fullName, (int)rc);
        return rc;
    }

    const uint32 dataVerbSize = sdDataVerbSize(sess);
    TRACE(TR_TXN, "SendFileData(): DataVerbSize is %d Byte, %d KByte.\n", (int)dataVerbSize,
          (int)(dataVerbSize / 1024));
    uint8 *verbBuffer = sess->sessGetBufferP(sess);

    if (compress != 0) {
        rc = CompressedFileSend(sess, stream, verbBuffer, compress, compressAlways, notifyFunc,
                                cbData, bytesRead, bytesSent, dataVerbSize, confirmSettings);
        if (rc == RC_OBJ_GREW && *bytesSent == 0) {
            // Nothing went yet: the same insert carries the data uncompressed.
            rc = fioGotoStart(stream);
            if (rc == 0)
                rc = UncompressedFileSend(sess, stream, verbBuffer, notifyFunc, cbData, bytesSent,
                                          dataVerbSize, confirmSettings);
            *bytesRead = *bytesSent;
        }
    } else {
        rc = UncompressedFileSend(sess, stream, verbBuffer, notifyFunc, cbData, bytesSent,
                                  dataVerbSize, confirmSettings);
        *bytesRead = *bytesSent;
    }
    if (rc != 0) {
        fioClose(stream);
        return rc;
    }

    // The status of the object that was read, through its open descriptor: no name is looked
    // up again, and a file renamed meanwhile is still the one compared.
    Attrib fresh;
    memset(&fresh, 0, sizeof fresh);
    attrState_t saved;
    SaveAttrState(&saved, attrib);
    rc = fioGetOpenAttrib(stream, &fresh, follow);
    RestoreAttrState(&fresh, &saved);
    RetCode closeRc = fioClose(stream);
    if (closeRc != 0)
        return closeRc;
    if (rc != 0) {
        TRACE_NLS(TR_TXN, 21706, fullName, (int)rc);
        return rc == RC_FILE_NOT_FOUND ? (RetCode)RC_READ_ERROR : rc;
    }

    if (Trace[TR_TXN]) {
        uint32 sentPct = *bytesRead != 0 ? Percent64(*bytesSent, *bytesRead) : 100;
        trNlsPrintf(trSrcFile, __LINE__, 21707, (unsigned long)*bytesRead,
                    (unsigned long)*bytesSent, (int)(100 - (int)sentPct));
    }
    TRACE_NLS(TR_TXN, 21708, fullName, 0);

    if (fioCmpAttribs(attrib, &fresh, nullptr) != ATTRIBS_EQUAL &&
        OBJ_SUBKIND(attrib->objType) != OBJ_SUB_MOUNT_OBJ &&
        OBJ_SUBKIND(fresh.objType) != OBJ_SUB_MOUNT_OBJ) {
        if (serialization == SERIAL_SHARED_STATIC && attrib->size > fresh.size) {
            char text[NL_MSGTEXT_SIZE];
            nlMessage(1829, text, fullName);
        }
        TRACE_NLS(TR_TXN, 21709, fullName);
        *attrib = fresh;
        return TXN_RC_CHANGED;
    }
    return 0;
}

RetCode SendSymData(Sess_o *sess, const char *fileSpace, const char *path, const char *name,
                    txnNotify_t notifyFunc, void *cbData, uint64 *bytesSent)
{
    *bytesSent = 0;
    char full[FIO_PATH_BUFFER_SIZE];
    int n = snprintf(full, sizeof full, "%s%s%s", fileSpace != nullptr ? fileSpace : "",
                     path != nullptr ? path : "", name != nullptr ? name : "");
    if (n < 0 || (size_t)n >= sizeof full)
        return RC_PATH_TOO_LONG;
    // Leading "//" when the file space is the root itself.
    const char *linkName = full;
    if (full[0] == '/' && full[1] == '/')
        linkName = full + 1;

    // The whole target goes in one short Data verb: a target cut short would point elsewhere
    // after a restore. Reading one byte more than the verb holds tells a target that does not
    // fit (the session's buffer has room for it).
    uint8 *verb = sess->sessGetBufferP(sess);
    char *target = (char *)verb + VB_SHORT_HDR;
    const size_t room = SEND_SHORT_PAYLOAD;
    size_t length = 0;
    int sysErrno = 0;
    RetCode rc = psReadLink(linkName, target, room + 1, &length, &sysErrno);
    if (rc != 0) {
        TRACE_NLS(TR_TXN, 21719, linkName, sysErrno);
        return RC_READ_ERROR;
    }
    if (length > room) {
        nlprintf(21722, linkName, (unsigned)room);
        return RC_NAME_TOO_LONG;
    }

    if (Trace[TR_TXN]) {
        char shown[FIO_PATH_BUFFER_SIZE];
        size_t k = length < sizeof shown - 1 ? length : sizeof shown - 1;
        memcpy(shown, target, k);
        shown[k] = '\0';
        trNlsPrintf(trSrcFile, __LINE__, 21720, shown);
    }
    uint32 total = (uint32)length + VB_SHORT_HDR;
    odPutDataHeader(verb, VB_SHORT_HDR, (uint32)length);
    TRACE_NLS(TR_TXN, 21721, (unsigned)total);
    timeValue before, after;
    GetTod(&before);
    rc = sess->sessSendVerb(sess, verb);
    GetTod(&after);
    if (rc != 0)
        return rc;
    *bytesSent = total;
    RetCode answer = reportTimer(notifyFunc, cbData, TXN_REPORT_DATAVERB, total,
                                 SubTod(&after, &before), TXN_REPORT_UNCOMPRESSED);
    return answer == RC_MORE_DATA ? (RetCode)0 : answer;
}

RetCode SendMntData(Sess_o *sess, const char *fileSpace, const char *path, const char *name,
                    txnNotify_t notifyFunc, void *cbData, uint64 *bytesSent, uint8 fsKind)
{
    (void)sess;
    (void)fileSpace;
    (void)path;
    (void)name;
    (void)notifyFunc;
    (void)cbData;
    *bytesSent = 0;
    // Only the distributed file systems of other platforms give a mount point a target; the
    // hooks answer none here, so the insert goes without data.
    uint32 count = 0;
    int rc = 0;
    if (fsKind == ATTR_FSKIND_AFS)
        rc = getAfsMountPoint(nullptr, &count);
    else if (fsKind == ATTR_FSKIND_DFS)
        rc = getDfsMountPoint(nullptr, &count);
    return rc != 0 ? (RetCode)rc : (RetCode)0;
}
