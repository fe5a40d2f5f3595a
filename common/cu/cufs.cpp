// File-space verbs: FSAdd, FSUpd, FSDel, FSQry and the reader of the file-space answers.
#include "common/cu/cufs.h"
#include <cassert>
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Runs the file-space verbs over the session's buffer. Add, update and delete each build one verb
// and leave its transaction to cuSingleUpdate, then log the step that failed. A query instead
// opens a transaction with cuFSQry and leaves it open, and the caller repeats cuGetFSQryResp until
// it returns something other than 0. A small table remembers for each session whether an answer
// has arrived, which lets the end of the stream tell "finished" from "nothing matched".
static const char trSrcFile[] = "cufs.cpp";

// Whether an answer delivered a file space since the session's last FSQry. Kept per session,
// so two sessions of one process do not share it; a slot is taken again by the next query.
namespace {
struct gotOneSlot {
    // The session's address is only compared, never followed, so a slot may outlive its session.
    const Sess_o *sess;
    hvBool_t gotOne;
};
gotOneSlot gotOneGoodFSResp[16];
unsigned gotOneNext;

// Returns the session's slot with its flag as it stands. If there is none, the result is null, or
// with take a cleared slot chosen in rotation. The 17th session to ask takes over the first slot,
// and the session that held it then has none until it takes one again.
gotOneSlot *gotOneFind(const Sess_o *sess, hvBool_t take)
{
    for (gotOneSlot &s : gotOneGoodFSResp)
        if (s.sess == sess)
            return &s;
    if (!take)
        return nullptr;
    gotOneSlot *s = &gotOneGoodFSResp[gotOneNext++ % (sizeof(gotOneGoodFSResp) / sizeof(gotOneGoodFSResp[0]))];
    s->sess = sess;
    s->gotOne = bFalse;
    return s;
}
}  // namespace

static const char *fsDelKindName(uint8 kind)
{
    switch (kind) {
    case FSDEL_ALL: return "ALL";
    case FSDEL_ARCHIVE: return "ARCHIVE";
    case FSDEL_BACKUP: return "BACKUP";
    case FSDEL_ANYMATCH: return "ANYMATCH";
    case FSDEL_DISASTER: return "DISASTERBACKUP";
    default: return "???";
    }
}

// Logs the failed step of a single update with its message and passes the code on.
static RetCode updateResult(RetCode rc, int step, unsigned msgBegin, unsigned msgSend, unsigned msgEnd)
{
    // A step other than begin, send or end selects message 0, which logs nothing; the code is
    // returned unchanged in each case.
    unsigned msg = step == CU_STEP_BEGIN ? msgBegin : step == CU_STEP_SEND ? msgSend
                 : step == CU_STEP_END ? msgEnd : 0;
    if (msg != 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, msg, (int)rc);
    return rc;
}

RetCode cuFSAdd(Sess_o *sess, const char *name, char *type, const uint8 *info, uint16 infoLen,
                uint8 delimiter, uint16 value, uint64 capacity, uint64 occupancy)
{
    if (name == nullptr)
        name = "";
    if (type == nullptr)
        type = const_cast<char *>("");
    gosSystemInfo_t *si = hvGetSystemInfo();
    // Lower-casing happens in the caller's own buffer, so type must be writable and the caller
    // sees the changed text afterwards.
    if (si != nullptr && (si->platformFlag1 == 1 || si->platformFlag2 == 1))
        StrLower(type);
    TRACE_NLS(TR_VERBINFO, 20105, name, type, (int)delimiter);
    TRACE_NLS(TR_VERBINFO, 20106, (unsigned)(capacity >> 32), (unsigned)capacity,
              (unsigned)(occupancy >> 32), (unsigned)occupancy);
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_FSADD_DATA);
    cuPutText(&w, 4, name, CU_TEXT_CONVERT, codeSet);
    cuPutText(&w, 8, type, CU_TEXT_CONVERT, codeSet);
    // With a null info the length is forced to 0, whatever infoLen says.
    cuAppendItem(&w, 12, info, info != nullptr ? infoLen : 0);
    cuPutU8(&w, 16, delimiter);
    cuPutU16(&w, 17, value);
    // The wire has occupancy before capacity.
    cuPutU64(&w, 19, occupancy);
    cuPutU64(&w, 27, capacity);
    int step;
    // The step is filled in along with the code, so that updateResult can name the stage that
    // failed.
    RetCode rc = cuSingleUpdate(sess, &w, VB_FSAdd, &step);
    return updateResult(rc, step, 20107, 20109, 20110);
}

RetCode cuFSUpd(Sess_o *sess, uint32 fsID, uint16 action, const char *name, const char *type,
                const uint8 *info, uint16 infoLen, const uint64 *capacity,
                const uint64 *occupancy, const uint8 *delimiter)
{
    // The assertion disappears in builds with NDEBUG, so callers must make sure themselves that
    // the id is not 0.
    assert(fsID != 0 && "fsID != NULL_FSID");
    // The trace shows '-' when no delimiter is passed; the verb itself does not get that
    // character.
    char delimText[2] = {delimiter != nullptr ? (char)*delimiter : '-', '\0'};
    TRACE_NLS(TR_VERBINFO, 20146, fsID, (unsigned)action, name != nullptr ? name : "--",
              type != nullptr ? type : "---", delimText);
    TRACE_NLS(TR_VERBINFO, 20147, capacity != nullptr ? (unsigned)(*capacity >> 32) : 0u,
              capacity != nullptr ? (unsigned)*capacity : 0u,
              occupancy != nullptr ? (unsigned)(*occupancy >> 32) : 0u,
              occupancy != nullptr ? (unsigned)*occupancy : 0u);
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_FSUPD_DATA);
    cuPutU32(&w, 4, fsID);
    cuPutU16(&w, 8, action);
    // Absent items go as (running offset, 0), absent numbers as zeros.
    if (name != nullptr)
        cuPutText(&w, 10, name, CU_TEXT_CONVERT, codeSet);
    else
        cuPutPair(&w, 10, cuDataOffset(&w), 0);
    if (type != nullptr)
        cuPutText(&w, 14, type, CU_TEXT_CONVERT, codeSet);
    else
        cuPutPair(&w, 14, cuDataOffset(&w), 0);
    if (info != nullptr)
        cuAppendItem(&w, 18, info, infoLen);
    else
        cuPutPair(&w, 18, cuDataOffset(&w), 0);
    if (delimiter != nullptr)
        cuPutU8(&w, 22, *delimiter);
    if (occupancy != nullptr)
        cuPutU64(&w, 23, *occupancy);
    if (capacity != nullptr)
        cuPutU64(&w, 31, *capacity);
    int step;
    RetCode rc = cuSingleUpdate(sess, &w, VB_FSUpd, &step);
    return updateResult(rc, step, 20124, 20125, 20126);
}

RetCode cuFSDel(Sess_o *sess, uint32 fsID, uint8 kind)
{
    assert(fsID != 0 && "fsID != NULL_FSID");
    TRACE_NLS(TR_VERBINFO, 20112, fsID, fsDelKindName(kind));
    cuVerbWriter w;
    // The verb has a fixed part only, so the data start equals its whole length and nothing is
    // appended.
    cuWriterOnSession(&w, sess, CU_FSDEL_LEN);
    cuPutU32(&w, 4, fsID);
    cuPutU8(&w, 8, kind);
    int step;
    RetCode rc = cuSingleUpdate(sess, &w, VB_FSDel, &step);
    return updateResult(rc, step, 20111, 20113, 20114);
}

RetCode cuFSQry(Sess_o *sess, const char *node, const char *pattern)
{
    // The flag is cleared explicitly because gotOneFind returns a known session's slot with the
    // value its previous query left.
    gotOneFind(sess, bTrue)->gotOne = bFalse;
    if (pattern == nullptr)
        pattern = "";
    TRACE_NLS(TR_VERBINFO, 20116, node != nullptr ? node : "", pattern);
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_FSQRY_DATA);
    if (node != nullptr)
        cuPutText(&w, 4, node, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutText(&w, 8, pattern, CU_TEXT_PATTERN | CU_TEXT_CONVERT, codeSet);
    // The verb is completed before the transaction starts, so a node or pattern that does not fit
    // is reported without leaving a transaction open.
    RetCode rc = cuWriterFinish(&w, VB_FSQry, nullptr);
    if (rc != 0)
        return rc;
    rc = cuBeginTxn(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20115, (int)rc);
        return rc;
    }
    // After a successful send the transaction is still open, and its EndTxn arrives through
    // cuGetFSQryResp as the last answer.
    return cuSendVerb(sess, w.verb, 20117);
}

// One FSQryResp into the caller's variables: 0, or RC_PROTOCOL_ERROR for an item outside the
// verb or longer than its buffer.
static RetCode takeFSQryResp(Sess_o *sess, cuVerbReader *r, char *name, size_t nameSize,
                             uint32 *fsID, char *type, size_t typeSize, uint8 *info,
                             size_t infoSize, uint16 *infoLen, uint8 *delimiter, uint16 *value,
                             nfDate *backupStart, nfDate *backupEnd)
{
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    // The fixed part has to be complete before the numbers and dates at its fixed offsets are
    // read.
    if (cuReaderFixed(r, CU_FSQRYRESP_DATA) != 0)
        return RC_PROTOCOL_ERROR;
    uint32 len = 0;
    const uint8 *bytes = nullptr;
    if (name != nullptr) {
        if (nameSize == 0 || cuCopyItem(r, 4, name, nameSize, &len) != 0)
            return RC_PROTOCOL_ERROR;
        Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(name), len);
    } else if (cuGetItem(r, 4, &bytes, &len) != 0) {
        // A name the caller does not want is still checked, so a bad item fails the verb either
        // way.
        return RC_PROTOCOL_ERROR;
    }
    // The type goes through a local copy because it is traced even when the caller passes no
    // buffer. This also limits it to CU_FSTYPE_MAX bytes for every caller.
    char typeWork[CU_FSTYPE_MAX + 1];
    if (cuCopyItem(r, 12, typeWork, sizeof(typeWork), &len) != 0)
        return RC_PROTOCOL_ERROR;
    Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(typeWork), len);
    if (type != nullptr) {
        if (len >= typeSize)
            return RC_PROTOCOL_ERROR;
        // The extra byte copies the terminator, which is why a length equal to typeSize was
        // refused above.
        memcpy(type, typeWork, len + 1);
    }
    const uint8 *infoBytes = nullptr;
    uint32 infoWire = 0;
    if (cuGetItem(r, 16, &infoBytes, &infoWire) != 0)
        return RC_PROTOCOL_ERROR;
    if (info != nullptr) {
        // The copy is cut to the smallest of the wire length, CU_FSINFO_KEEP and infoSize, while
        // *infoLen reports the wire length. For 50 bytes on the wire and an infoSize of 10, at
        // most 10 are copied but *infoLen is 50, so it must not be used as the count of valid
        // bytes.
        size_t keep = infoWire < (uint32)CU_FSINFO_KEEP ? (size_t)infoWire : (size_t)CU_FSINFO_KEEP;
        if (keep > infoSize)
            keep = infoSize;
        memcpy(info, infoBytes, keep);
    }
    if (infoLen != nullptr)
        *infoLen = (uint16)infoWire;
    if (fsID != nullptr)
        *fsID = cuGetU32(r, 8);
    uint8 delim = cuGetU8(r, 20);
    if (delimiter != nullptr)
        *delimiter = delim;
    if (value != nullptr)
        *value = cuGetU16(r, 21);
    if (backupStart != nullptr)
        cuGetDate(r, 23, backupStart);
    if (backupEnd != nullptr)
        cuGetDate(r, 30, backupEnd);
    TRACE_NLS(TR_VERBINFO, 20122, name != nullptr ? name : "", cuGetU32(r, 8), typeWork);
    TRACE_NLS(TR_VERBINFO, 20123, (int)infoWire, (int)(delim != 0 ? delim : ' '));
    TRACE_NLS(TR_VERBINFO, 20132, (int)cuGetU16(r, 21));
    // An error the reader recorded while the fields were taken still fails the verb here.
    return r->rc;
}

RetCode cuGetFSQryResp(Sess_o *sess, char *name, size_t nameSize, uint32 *fsID, char *type,
                       size_t typeSize, uint8 *info, size_t infoSize, uint16 *infoLen,
                       uint8 *delimiter, uint16 *value, nfDate *backupStart, nfDate *backupEnd)
{
    cuVerbReader r;
    RetCode rc = cuRecvOne(sess, &r);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20119, (int)rc);
        return rc;
    }
    // The lookup takes no slot, so an end of stream for a session without one counts as nothing
    // delivered.
    gotOneSlot *slot = gotOneFind(sess, bFalse);
    if (r.code == VB_EndTxn) {
        uint8 vote, reason;
        // An EndTxn whose fields cannot be read leaves this block and ends in the protocol error
        // at the bottom.
        if (cuEndTxnFields(&r, &vote, &reason) == 0) {
            if (vote == VB_VOTE_ABORT) {
                // Finding no match is a normal outcome of a query, so it is returned without a log
                // entry.
                if (reason != VB_REASON_NO_MATCH)
                    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20120, (int)reason);
                return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
            }
            // A vote other than abort ends the stream. If no file space was delivered, the result
            // is the no-match code, so callers handle an empty answer the same way whether the
            // server commits or aborts.
            return slot != nullptr && slot->gotOne ? (RetCode)RC_FINISHED : (RetCode)VB_REASON_NO_MATCH;
        }
    } else if (r.code == VB_FSQryResp) {
        if (takeFSQryResp(sess, &r, name, nameSize, fsID, type, typeSize, info, infoSize, infoLen,
                          delimiter, value, backupStart, backupEnd) == 0) {
            // The slot is looked up again with take because another session may have claimed it
            // since the query.
            gotOneFind(sess, bTrue)->gotOne = bTrue;
            return 0;
        }
        // Parsing may have filled name and type before a later item failed, so both are emptied to
        // keep a half-read answer from being used.
        if (name != nullptr && nameSize > 0)
            name[0] = '\0';
        if (type != nullptr && typeSize > 0)
            type[0] = '\0';
    }
    // Unexpected verbs, unreadable EndTxn verbs and rejected answers all arrive here, and the
    // whole verb is logged with its code.
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20121, r.code);
    trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
    return RC_PROTOCOL_ERROR;
}
