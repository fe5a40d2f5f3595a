// Readers of the backup and archive query answers and the conversion of a network attribute block.
#include "common/cu/cuqryresp.h"
#include <cassert>
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/cu/cuattrib.h"
#include "common/opt/optobj.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/unx/pkint64.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cuqryresp.cpp";

const char *GetMediaClassName(uint8 code)
{
    switch (code) {
    case 0x10: return "fixed";
    case 0x20: return "library";
    case 0x30: return "network";
    case 0x40: return "shelf";
    case 0x50: return "offsite";
    case 0xF0: return "unavailable";
    default: return "UNKNOWN";
    }
}

void NetDepToAttribDep(const uint8 *block, Attrib *attrib, const uint8 *dependent, uint16 dependentLength)
{
    transSrvAttribDep(block, attrib, dependent, dependentLength);
}

static RetCode clientType(int32 *type)
{
    *type = 0;
    return optGetClientType(optGetThreadOptionObjectP(), type);
}

// NetToAttrib, the reader of the attribute block these answers carry, lives beside the verbs
// (common/cu/cuattrib.cpp): one definition for the whole client.

namespace {
// Where an object answer keeps its fields (0: the answer has no such field).
struct answerLayout {
    uint32 code, dataStart, fsID, type, hl, ll, copyGroup, mgmtClass, owner, size;
    uint32 idAt, idWords, media, state, insDate, secondDate, description, flag, attrOff;
};
const answerLayout backLayouts[] = {
    {VB_BackQryResp, 66, 4, 8, 9, 13, 17, 21, 25, 29, 37, 2, 45, 46, 47, 54, 0, 61, 62},
    {VB_BackQryRespEnhanced2, 94, 4, 8, 9, 13, 17, 21, 25, 29, 37, 5, 57, 58, 59, 66, 0, 73, 74},
    {VB_BackActiveQryResp, 36, 0, 0, 4, 8, 12, 16, 20, 0, 0, 0, 0, 0, 24, 0, 0, 31, 32},
};
const answerLayout archLayouts[] = {
    {VB_ArchQryResp, 69, 4, 8, 9, 13, 17, 21, 25, 29, 37, 2, 45, 0, 46, 53, 60, 64, 65},
    {VB_ArchQryRespEnhanced2, 97, 4, 8, 9, 13, 17, 21, 25, 29, 37, 5, 57, 0, 58, 65, 72, 76, 77},
};

const answerLayout *findLayout(const answerLayout *table, size_t n, uint32 code)
{
    for (size_t i = 0; i < n; i++)
        if (table[i].code == code)
            return &table[i];
    return nullptr;
}

// What the records get from one object answer: 0, RC_BAD_ATTRIB_BLOCK for a block that cannot
// be taken, or RC_PROTOCOL_ERROR for items that leave the verb or do not fit the buffers.
RetCode fillObject(Sess_o *sess, cuVerbReader *r, const answerLayout *l, uint32 *fsID,
                   char *path, size_t pathSize, char *name, size_t nameSize, Attrib *attrib,
                   ServerAttrib *sAttr, char *description, size_t descSize)
{
    if (cuReaderFixed(r, l->dataStart) != 0)
        return RC_PROTOCOL_ERROR;
    if (l->fsID != 0)
        *fsID = cuGetU32(r, l->fsID);
    if (sAttr != nullptr && l->type != 0)
        sAttr->objType = cuGetU8(r, l->type);
    // Answers carry objects whose names follow the delimiter rule.
    RetCode nrc = cuGetObjName(r, l->hl, l->ll, cuDelimAdjust(CU_OBJ_ANY), path, pathSize, name,
                               nameSize);
    if (nrc != 0)
        return nrc == RC_UNUSABLE_SERVER_NAME ? nrc : (RetCode)RC_PROTOCOL_ERROR;
    if (l->description != 0 && description != nullptr) {
        if (cuCopyItem(r, l->description, description, descSize, nullptr) != 0)
            return RC_PROTOCOL_ERROR;
    } else if (l->description != 0) {
        const uint8 *d;
        uint32 dl;
        if (cuGetItem(r, l->description, &d, &dl) != 0)
            return RC_PROTOCOL_ERROR;
    }
    const uint8 *owner;
    uint32 ownerLen;
    if (cuGetItem(r, l->owner, &owner, &ownerLen) != 0)
        return RC_PROTOCOL_ERROR;
    if (sAttr != nullptr) {
        if (l->size != 0)
            sAttr->size = cuGetU64(r, l->size);
        sAttr->state = l->state != 0 ? cuGetU8(r, l->state) : (l->fsID != 0 ? 1 : 0);
        if (l->idWords == 5)
            Set160(&sAttr->objId, cuGetU32(r, l->idAt), cuGetU32(r, l->idAt + 4),
                   cuGetU32(r, l->idAt + 8), cuGetU32(r, l->idAt + 12), cuGetU32(r, l->idAt + 16));
        else if (l->idWords == 2)
            Set160(&sAttr->objId, 0, 0, 0, cuGetU32(r, l->idAt), cuGetU32(r, l->idAt + 4));
        if (l->fsID != 0) {
            cuGetDate(r, l->insDate, &sAttr->insDate);
            if (l->secondDate != 0)
                cuGetDate(r, l->secondDate, &sAttr->expDate);
        }
    }
    attrib->mcId = cuGetU32(r, l->mgmtClass);
    attrib->cgId = cuGetU32(r, l->copyGroup);
    PolicyObject *policy = sessGetPolicy(sess);
    attrib->mcEntry = policy != nullptr ? psqGetMC_N(policy, attrib->mcId, 1) : nullptr;
    cuGetDate(r, l->insDate, &attrib->date);
    pbSetBindKind(attrib, PB_KIND_SERVER);
    attrib->attrFlags &= ~(uint32)ATTR_FLAG_FOREIGN;
    if (r->rc != 0)
        return RC_PROTOCOL_ERROR;
    // The block reaches to the verb's end at most.
    uint32 blockAt = r->dataStart + cuGetU16(r, l->attrOff);
    if (blockAt >= r->length)
        return RC_BAD_ATTRIB_BLOCK;
    RetCode rc = NetToAttrib(attrib, r->verb + blockAt, r->length - blockAt);
    if (rc != 0)
        return rc;
    TRACE_NLS(TR_VERBINFO, l->description != 0 ? 20722 : (l->fsID != 0 ? 20730 : 20728),
              l->fsID != 0 ? *fsID : 0u, path, name);
    TRACE_NLS(TR_VERBINFO, 20723, (int)ownerLen, reinterpret_cast<const char *>(owner),
              attrib->mcId, attrib->cgId);
    if (sAttr != nullptr && l->fsID != 0)
        TRACE_NLS(TR_VERBINFO, 20724, (unsigned)(sAttr->size >> 32), (unsigned)sAttr->size,
                  sAttr->objId.word[3], sAttr->objId.word[4], (int)sAttr->state);
    TRACE_NLS(TR_VERBINFO, 20733, l->media != 0 ? GetMediaClassName(cuGetU8(r, l->media)) : "-",
              cuGetU8(r, l->flag) == 2 ? "true" : "false");
    if (description != nullptr && l->description != 0)
        TRACE_NLS(TR_VERBINFO, 20734, description);
    return 0;
}

// The object answer loop shared by the backup and archive readers.
RetCode readObjects(Sess_o *sess, const answerLayout *table, size_t n, hvBool_t archive,
                    uint32 *fsID, char *path, size_t pathSize, char *name, size_t nameSize,
                    Attrib *attrib, ServerAttrib *sAttr, char *description, size_t descSize,
                    hvBool_t passRefused = bFalse)
{
    int32 type;
    RetCode rc = clientType(&type);
    if (rc != 0)
        return rc;
    for (;;) {
        memset(attrib, 0, sizeof(*attrib));
        if (sAttr != nullptr)
            memset(sAttr, 0, sizeof(*sAttr));
        cuVerbReader r;
        rc = cuRecvOne(sess, &r);
        if (rc != 0)
            return rc;
        const answerLayout *l = findLayout(table, n, r.code);
        if (l != nullptr) {
            assert((l->fsID == 0 || fsID != nullptr) && "fsIDP != NULL");
            assert((l->fsID == 0 || sAttr != nullptr) && "sAttrP != NULL");
            uint32 fsWork = 0;
            rc = fillObject(sess, &r, l, fsID != nullptr ? fsID : &fsWork, path, pathSize, name,
                            nameSize, attrib, sAttr, description, descSize);
            if (rc == 0 || (rc == RC_UNUSABLE_SERVER_NAME && passRefused))
                return rc;
            if (rc != RC_BAD_ATTRIB_BLOCK && rc != RC_PROTOCOL_ERROR && rc != RC_UNUSABLE_SERVER_NAME)
                return rc;
            // One bad object does not end the answer: it is logged and skipped.
            unsigned msg = archive ? 20721 : (l->fsID != 0 ? 20729 : 20727);
            trNlsLogPrintf(trSrcFile, __LINE__, TR_ERROR, msg, fsID != nullptr ? *fsID : fsWork,
                           path != nullptr ? path : "", name != nullptr ? name : "", (int)rc);
            if (path != nullptr && pathSize > 0)
                path[0] = '\0';
            if (name != nullptr && nameSize > 0)
                name[0] = '\0';
            if (description != nullptr && descSize > 0)
                description[0] = '\0';
            SwitchProcess(0);
            continue;
        }
        uint8 vote, reason;
        if (r.code == VB_EndTxn && cuEndTxnFields(&r, &vote, &reason) == 0) {
            if (vote != VB_VOTE_ABORT)
                return RC_FINISHED;
            if (reason == VB_REASON_NO_MATCH)
                return reason;
            trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, archive ? 20725 : 20731, (int)reason);
            return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
        }
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, archive ? 20726 : 20732, r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
        return RC_PROTOCOL_ERROR;
    }
}
}  // namespace

RetCode cuGetBackQryResp(Sess_o *sess, uint32 *fsID, char *path, size_t pathSize, char *name,
                         size_t nameSize, Attrib *attrib, ServerAttrib *sAttr)
{
    return readObjects(sess, backLayouts, sizeof(backLayouts) / sizeof(backLayouts[0]), bFalse,
                       fsID, path, pathSize, name, nameSize, attrib, sAttr, nullptr, 0);
}

RetCode cuGetArchQryResp(Sess_o *sess, uint32 *fsID, char *path, size_t pathSize, char *name,
                         size_t nameSize, Attrib *attrib, ServerAttrib *sAttr,
                         char *description, size_t descSize)
{
    return readObjects(sess, archLayouts, sizeof(archLayouts) / sizeof(archLayouts[0]), bTrue,
                       fsID, path, pathSize, name, nameSize, attrib, sAttr, description, descSize);
}

RetCode cuGetRestQryResp(Sess_o *sess, hvBool_t archive, uint32 *fsID, char *path,
                         size_t pathSize, char *name, size_t nameSize, Attrib *attrib,
                         ServerAttrib *sAttr, char *description, size_t descSize)
{
    if (archive)
        return readObjects(sess, archLayouts, sizeof(archLayouts) / sizeof(archLayouts[0]), bTrue,
                           fsID, path, pathSize, name, nameSize, attrib, sAttr, description,
                           descSize, bTrue);
    return readObjects(sess, backLayouts, sizeof(backLayouts) / sizeof(backLayouts[0]), bFalse,
                       fsID, path, pathSize, name, nameSize, attrib, sAttr, nullptr, 0, bTrue);
}

// One ArchDescQryResp into the caller's variables: 0, or RC_PROTOCOL_ERROR.
static RetCode takeDescResp(Sess_o *sess, cuVerbReader *r, char *description, size_t descSize,
                            char *second, size_t secondSize, uint32 *value, char *third,
                            size_t thirdSize, nfDate *date, uint8 *byteValue)
{
    if (cuReaderFixed(r, CU_ARCHDESCQRYRESP_DATA) != 0)
        return RC_PROTOCOL_ERROR;
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    const uint8 *bytes;
    uint32 len;
    struct { uint32 pairAt; char *dst; size_t size; hvBool_t convert; } texts[] = {
        {4, description, descSize, bFalse}, {8, second, secondSize, bTrue}, {16, third, thirdSize, bTrue}};
    for (auto &t : texts) {
        if (t.dst == nullptr) {
            if (cuGetItem(r, t.pairAt, &bytes, &len) != 0)
                return RC_PROTOCOL_ERROR;
            continue;
        }
        if (cuCopyItem(r, t.pairAt, t.dst, t.size, &len) != 0)
            return RC_PROTOCOL_ERROR;
        if (t.convert)
            Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(t.dst), len);
    }
    if (value != nullptr)
        *value = cuGetU32(r, 12);
    if (date != nullptr)
        cuGetDate(r, 20, date);
    if (byteValue != nullptr)
        *byteValue = cuGetU8(r, 27);
    return r->rc;
}

RetCode cuGetArchDescQryResp(Sess_o *sess, char *description, size_t descSize, char *second,
                             size_t secondSize, uint32 *value, char *third, size_t thirdSize,
                             nfDate *date, uint8 *byteValue, uint32 continueFlag)
{
    hvBool_t declined = bFalse;
    for (;;) {
        cuVerbReader r;
        RetCode rc = cuRecvOne(sess, &r);
        if (rc != 0)
            return rc;
        if (r.code == VB_Confirm) {
            uint8 answer = continueFlag == 1 ? VB_ANSWER_YES : VB_ANSWER_NO;
            if (answer == VB_ANSWER_NO)
                declined = bTrue;
            rc = cuConfirmResp(sess, answer);
            if (rc != 0)
                return rc;
            continue;
        }
        if (r.code == VB_ArchDescQryResp) {
            if (takeDescResp(sess, &r, description, descSize, second, secondSize, value, third,
                             thirdSize, date, byteValue) == 0)
                return 0;
            // Like an object that cannot be taken: logged, skipped.
            trNlsLogPrintf(trSrcFile, __LINE__, TR_ERROR, 20735);
            SwitchProcess(0);
            continue;
        }
        uint8 vote, reason;
        if (r.code == VB_EndTxn && cuEndTxnFields(&r, &vote, &reason) == 0) {
            if (vote == VB_VOTE_ABORT) {
                if (reason == VB_REASON_NO_MATCH)
                    return reason;
                trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20725, (int)reason);
                return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
            }
            return declined ? (RetCode)RC_ROOT_READ_ONLY : (RetCode)RC_FINISHED;
        }
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20726, r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
        return RC_PROTOCOL_ERROR;
    }
}
