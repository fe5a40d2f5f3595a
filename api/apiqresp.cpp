// API query-answer readers: archive and backup answers into the library's targets, the attribute-block forms API objects carry, and the delimiter move.
#include <cstring>
#include "api/apisend.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cucvt.h"
#include "common/cu/curestvb.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/pol/polobj.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Reads one answer verb per call from a running query and unpacks it into the caller's targets.
// Archive and backup answers share one reader driven by a table of field offsets; filespace
// answers have their own. The shared reader checks the items, splits and converts the names, reads
// the fixed fields and decodes the attribute block last. The ended flag tells the caller that the
// answer stream is over: it is set at a readable EndTxn, after a receive failure other than
// RC_PROTOCOL_ERROR, and after a successful flush.
static const char trSrcFile[] = "apiqresp.cpp";

enum { API_OBJINFO_MAX = 256, API_DESCR_SIZE = 256 };

namespace {
// Where an answer keeps its fields (0: the answer has no such field).
struct answerLayout {
    uint32 code, dataStart, fsID, type, hl, ll, copyGroup, mgmtClass, owner, size;
    uint32 restore, restoreWords, media, state, insDate, expDate, description, attrOff;
};
// The columns must agree with each other: in the first row the restore order starts at 37 with 2
// words of 4 bytes and ends where media begins, at 45; with 5 words it ends at 57.
const answerLayout layouts[] = {
    {VB_ArchQryResp, 69, 4, 8, 9, 13, 17, 21, 25, 29, 37, 2, 45, 0, 46, 53, 60, 65},
    {VB_ArchQryRespEnhanced2, 97, 4, 8, 9, 13, 17, 21, 25, 29, 37, 5, 57, 0, 58, 65, 72, 77},
    {VB_BackQryResp, 66, 4, 8, 9, 13, 17, 21, 25, 29, 37, 2, 45, 46, 47, 54, 0, 62},
    {VB_BackQryRespEnhanced2, 94, 4, 8, 9, 13, 17, 21, 25, 29, 37, 5, 57, 58, 59, 66, 0, 74},
    {VB_BackActiveQryResp, 36, 0, 0, 4, 8, 12, 16, 20, 0, 0, 0, 0, 0, 24, 0, 0, 32},
};

const answerLayout *findLayout(uint32 code, bool archive)
{
    for (const answerLayout &l : layouts) {
        // The code alone is not enough: an archive answer met during a backup query must find no
        // layout, so that it is refused as out of sequence.
        const bool isArch = l.code == VB_ArchQryResp || l.code == VB_ArchQryRespEnhanced2;
        if (l.code == code && isArch == archive)
            return &l;
    }
    return nullptr;
}
}  // namespace

// Moves the delimiter that ends hl to the front of ll: hl /dir/ at offset 0 and ll file at offset
// 5 give /dir and /file. This happens only when ll directly follows hl; otherwise both are copied
// as they are. Nothing is written when a result and its NUL would not fit.
int16 apiSlashHack(const uint8 *hl, uint32 hlOff, uint32 hlLen, const uint8 *ll, uint32 llOff,
                uint32 llLen, char *path, size_t pathSize, char *name, size_t nameSize)
{
    const bool move = hlLen > 0 && hl[hlLen - 1] == '/' && llOff == hlOff + hlLen;
    const uint32 pathLen = move ? hlLen - 1 : hlLen;
    const uint32 nameLen = move ? llLen + 1 : llLen;
    if (pathLen >= pathSize || nameLen >= nameSize)
        return (int16)RC_PROTOCOL_ERROR;
    memcpy(path, hl, pathLen);
    path[pathLen] = '\0';
    if (move) {
        name[0] = '/';
        memcpy(name + 1, ll, llLen);
    } else {
        memcpy(name, ll, llLen);
    }
    name[nameLen] = '\0';
    // Conversion comes after the split, because the slash test and the lengths refer to the bytes
    // as received.
    CvtObjName2ClientCS(reinterpret_cast<uint8 *>(path), pathLen);
    CvtObjName2ClientCS(reinterpret_cast<uint8 *>(name), nameLen);
    return 0;
}

// Two headers are known. One starts with 3 and has 4 bytes, with the length at 2; the other starts
// with 5, has 2 at byte 7 and takes 20 bytes, with the length at 3 and a 64-bit size at 8. The
// first form gives a sizeEstimate of 0. objInfo is changed only on success.
int16 ApiNetToAttrib(ApiQryObjInfo *objInfo, const uint8 *block, uint32 avail)
{
    if (avail < 1)
        return (int16)RC_BAD_ATTRIB_BLOCK;
    uint32 len, from;
    uint64 size = 0;
    if (block[0] == 3) {
        if (avail < 4)
            return (int16)RC_PROTOCOL_ERROR;
        len = GetTwo(block + 2);
        // Byte 7 may be read only when 8 bytes are there, so a shorter block starting with 5
        // counts as an unknown format.
        from = 4;
    } else if (block[0] == 5 && avail >= 8 && block[7] == 2) {
        if (avail < 20)
            return (int16)RC_PROTOCOL_ERROR;
        len = GetTwo(block + 3);
        from = 20;
        // The high half comes first: words 1 and 0 give 4294967296.
        size = ((uint64)GetFour(block + 8) << 32) | GetFour(block + 12);
    } else {
        return (int16)RC_BAD_ATTRIB_BLOCK;
    }
    // With 104 bytes available, a 4-byte header and a length of 100 just fit; a length of 101 is
    // refused.
    if (len > API_OBJINFO_MAX || (uint64)from + len > avail)
        return (int16)RC_PROTOCOL_ERROR;
    if (len > 0)
        memcpy(objInfo->buffer, block + from, len);
    objInfo->length = (uint16)len;
    objInfo->sizeEstimate = size;
    return 0;
}

// One answer of the archive (archive true) or backup reader.
static int16 readAnswer(Sess_o *sess, bool archive, uint32 *fsID, char *path, char *name,
                        ApiQryObjInfo *objInfo, ApiQryObjRec *objRec, char *description,
                        ApiQryServerAttr *attr, hvBool_t *ended)
{
    const char *who = archive ? "apicuGetArchQryResp" : "apicuGetBackQryResp";
    *ended = bFalse;
    cuVerbReader r;
    RetCode rc = cuRecvOne(sess, &r);
    if (rc != 0) {
        TRACE(TR_API, "%s: sessP->sessRecvVerb rc = %d\n", who, (int)rc);
        // A verb that could not be read leaves the stream at an unknown place.
        if (rc != RC_PROTOCOL_ERROR)
            *ended = bTrue;
        return (int16)rc;
    }
    if (r.code == VB_EndTxn) {
        uint8 vote, reason;
        if (cuEndTxnFields(&r, &vote, &reason) != 0)
            return (int16)RC_PROTOCOL_ERROR;
        *ended = bTrue;
        if (vote != VB_VOTE_ABORT)
            return (int16)RC_FINISHED;
        if (reason != VB_REASON_NO_MATCH)
            TRACE(TR_API, "%s: Server aborted txn, reason = %u\n",
                  archive ? "cuGetArchQryResp" : "cuGetBackQryResp", (unsigned)reason);
        // An abort with reason 0 must not come back as 0, which would tell the caller that an
        // answer was read.
        return reason != 0 ? (int16)reason : (int16)RC_PROTOCOL_ERROR;
    }
    const answerLayout *l = findLayout(r.code, archive);
    if (l == nullptr) {
        TRACE(TR_API, "%s: Out of sequence verb received; EndTxn wanted verbHdr = %u\n",
              archive ? "cuGetArchQryResp" : "cuGetBackQryResp", r.code);
        return (int16)RC_PROTOCOL_ERROR;
    }
    if (r.code == VB_ArchQryRespEnhanced2)
        TRACE(TR_API, "cuGetArchQryResp: ver3 server using ArchQryRespEnhanced2 \n");
    else if (r.code == VB_BackQryRespEnhanced2)
        TRACE(TR_API, "cuGetBackQryResp: ver3 server using BackQryRespEnhanced2 \n");
    if (cuReaderFixed(&r, l->dataStart) != 0)
        return (int16)RC_PROTOCOL_ERROR;

    // Every item is checked against the verb and its target before anything is copied.
    const uint8 *hl, *ll, *owner, *descr = nullptr;
    uint32 hlOff, hlLen, llOff, llLen, ownerLen, descrLen = 0;
    if (cuGetItem(&r, l->hl, &hl, &hlLen) != 0 || cuGetItem(&r, l->ll, &ll, &llLen) != 0 ||
        cuGetItem(&r, l->owner, &owner, &ownerLen) != 0 ||
        (l->description != 0 && cuGetItem(&r, l->description, &descr, &descrLen) != 0))
        return (int16)RC_PROTOCOL_ERROR;
    // The offsets are fetched as well, because apiSlashHack needs them to see whether ll directly
    // follows hl.
    cuGetPair(&r, l->hl, &hlOff, &hlLen);
    cuGetPair(&r, l->ll, &llOff, &llLen);
    if (ownerLen >= HVK_NAME_SIZE || descrLen >= API_DESCR_SIZE)
        return (int16)RC_PROTOCOL_ERROR;
    const uint32 blockAt = r.dataStart + cuGetU16(&r, l->attrOff);
    // cuGetU16 returns the value itself, so a failed read shows in r.rc. Keeping blockAt below
    // r.length leaves at least one byte for ApiNetToAttrib.
    if (r.rc != 0 || blockAt >= r.length)
        return (int16)RC_PROTOCOL_ERROR;
    if (apiSlashHack(hl, hlOff, hlLen, ll, llOff, llLen, path, HVK_HL_SIZE, name, HVK_LL_SIZE) != 0)
        return (int16)RC_PROTOCOL_ERROR;

    // An offset of 0 skips the field, so for VB_BackActiveQryResp the file space, type, restore
    // order and media class keep what the caller had in them.
    if (l->fsID != 0)
        *fsID = cuGetU32(&r, l->fsID);
    if (l->type != 0)
        objRec->objType = cuGetU8(&r, l->type);
    attr->cgId = cuGetU32(&r, l->copyGroup);
    attr->mcId = cuGetU32(&r, l->mgmtClass);
    memcpy(attr->owner, owner, ownerLen);
    attr->owner[ownerLen] = '\0';
    Cvt2ClientCS(sess->sessGetUint8(sess, SATTR_CODESET), reinterpret_cast<uint8 *>(attr->owner),
                 ownerLen);
    if (l->restoreWords == 5) {
        for (int i = 0; i < 5; i++)
            objRec->restoreOrder[i] = cuGetU32(&r, l->restore + 4 * (uint32)i);
    } else if (l->restoreWords == 2) {
        // The two-word form fills the low end and clears the rest, so both forms give the same
        // five-word order.
        objRec->restoreOrder[0] = objRec->restoreOrder[1] = objRec->restoreOrder[2] = 0;
        objRec->restoreOrder[3] = cuGetU32(&r, l->restore);
        objRec->restoreOrder[4] = cuGetU32(&r, l->restore + 4);
    }
    // The server's object id is the low 64 bits of the restore order; the 64-bit field before
    // it carries the stored size, which the API takes from the attribute block instead.
    if (l->restoreWords != 0)
        objRec->objId = ((uint64)objRec->restoreOrder[3] << 32) | objRec->restoreOrder[4];
    if (l->media != 0)
        attr->mediaClass = cuGetU8(&r, l->media);
    if (l->fsID != 0)
        objRec->objState = archive ? (uint8)HVK_STATE_ACTIVE : cuGetU8(&r, l->state);
    cuGetDate(&r, l->insDate, &attr->date);
    if (l->fsID != 0) {
        objRec->insDate = attr->date;
        cuGetDate(&r, l->expDate, &objRec->expDate);
    }
    if (description != nullptr) {
        if (descrLen > 0)
            memcpy(description, descr, descrLen);
        description[descrLen] = '\0';
    }
    PolicyObject *policy = sess->sessGetPolicy(sess);
    attr->mc = policy != nullptr ? psqGetMC_N(policy, attr->mcId, PSQ_PRIMARY) : nullptr;
    // The other targets are already filled by now, so after an error from here they hold fields of
    // an answer that was not accepted.
    int16 arc = ApiNetToAttrib(objInfo, r.verb + blockAt, r.length - blockAt);
    if (arc == (int16)RC_BAD_ATTRIB_BLOCK) {
        TRACE(TR_API, "%s: unknown objInfo header format:%lx,%s,%s\n",
              archive ? "cuGetArchQryResp" : "cuGetBackQryResp",
              (unsigned long)(l->fsID != 0 ? *fsID : 0), path, name);
        return arc;
    }
    if (arc != 0)
        return arc;
    attr->sizeEstimate = objInfo->sizeEstimate;
    return 0;
}

// The path buffer needs HVK_HL_SIZE bytes, name HVK_LL_SIZE and description API_DESCR_SIZE;
// description may be null when it is not wanted.
int16 apicuGetArchQryResp(Sess_o *sess, uint32 *fsID, char *path, char *name,
                          ApiQryObjInfo *objInfo, ApiQryObjRec *objRec, char *description,
                          ApiQryServerAttr *attr, hvBool_t *ended)
{
    return readAnswer(sess, true, fsID, path, name, objInfo, objRec, description, attr, ended);
}

int16 apicuGetBackQryResp(Sess_o *sess, uint32 *fsID, char *path, char *name,
                          ApiQryObjInfo *objInfo, ApiQryObjRec *objRec, ApiQryServerAttr *attr,
                          hvBool_t *ended)
{
    return readAnswer(sess, false, fsID, path, name, objInfo, objRec, nullptr, attr, ended);
}

// Returns 0 for an answer and RC_FINISHED at the normal end. The name buffer needs HVK_FS_SIZE
// bytes, type 33 and info infoSize; backStart and backEnd may be null.
int16 apicuGetFSQryResp(Sess_o *sess, char *name, uint32 *fsID, char *type, uint8 *info,
                        uint32 infoSize, uint16 *infoLen, nfDate *backStart, nfDate *backEnd,
                        uint64 *occupancy, uint64 *capacity, hvBool_t *ended)
{
    enum { FSQRYRESP_DATA = 53, FS_TYPE_SIZE = 33 };
    *ended = bFalse;
    cuVerbReader r;
    RetCode rc = cuRecvOne(sess, &r);
    if (rc != 0) {
        TRACE(TR_API, "apicuGetFSQryResp: sessRecvVerb rc = %d\n", (int)rc);
        if (rc != RC_PROTOCOL_ERROR)
            *ended = bTrue;
        return (int16)rc;
    }
    if (r.code == VB_EndTxn) {
        uint8 vote, reason;
        if (cuEndTxnFields(&r, &vote, &reason) != 0)
            return (int16)RC_PROTOCOL_ERROR;
        *ended = bTrue;
        if (vote != VB_VOTE_ABORT)
            return (int16)RC_FINISHED;
        return reason != 0 ? (int16)reason : (int16)RC_PROTOCOL_ERROR;
    }
    if (r.code != VB_FSQryResp || cuReaderFixed(&r, FSQRYRESP_DATA) != 0) {
        TRACE(TR_API, "apicuGetFSQryResp: unexpected verb %u\n", (unsigned)r.code);
        return (int16)RC_PROTOCOL_ERROR;
    }
    const uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    uint32 nameLen = 0, typeLen = 0, wireLen = 0;
    const uint8 *wireInfo = nullptr;
    if (cuCopyItem(&r, 4, name, HVK_FS_SIZE, &nameLen) != 0 ||
        cuCopyItem(&r, 12, type, FS_TYPE_SIZE, &typeLen) != 0 ||
        cuGetItem(&r, 16, &wireInfo, &wireLen) != 0)
        return (int16)RC_PROTOCOL_ERROR;
    if (wireLen > infoSize) {
        // More than any caller of this library stored: the rest of the answer is read first.
        TRACE(TR_API, "apicuGetFSQryResp: information of %u bytes refused\n", (unsigned)wireLen);
        // The stream is reported as over only when the flush worked; name and type are already in
        // the caller's buffers, not yet converted.
        if (cuFlushServerStream(sess) == 0)
            *ended = bTrue;
        return (int16)RC_PROTOCOL_ERROR;
    }
    Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(name), nameLen);
    Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(type), typeLen);
    if (wireLen > 0)
        memcpy(info, wireInfo, wireLen);
    *infoLen = (uint16)wireLen;
    *fsID = cuGetU32(&r, 8);
    if (backStart != nullptr)
        cuGetDate(&r, 23, backStart);
    if (backEnd != nullptr)
        cuGetDate(&r, 30, backEnd);
    *occupancy = cuGetU64(&r, 37);
    *capacity = cuGetU64(&r, 45);
    // The number reads above return values only, so a failure among them is picked up here, after
    // the targets have been written.
    return r.rc != 0 ? (int16)RC_PROTOCOL_ERROR : (int16)0;
}
