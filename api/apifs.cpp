// API file spaces: hvkRegisterFS, hvkUpdateFS, hvkDeleteFS and the file-space query of hvkBeginQuery type 3.
#include <cstdio>
#include <cstring>
#include "api/apisend.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cufs.h"
#include "common/cu/curestvb.h"
#include "common/fs/ctcorr.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apifs.cpp";

enum { API_TYPE_PREFIX_LEN = 4, API_TYPE_FIELD = 32, API_OLD_HDR_LEN = 8, API_HDR_MARK = 7 };
static const char typePrefix[] = "API:";

const uint8 apiFsInfoHeader[API_FSINFO_HDR_LEN] = {0x33, 0x33, 0x33, 0x33, 0x33, 0x33,
                                                   0x33, 0x00, 0x03, 0x0C, 0xFF, 0x02};

static corrSInfo_t *findFs(ApiSessBlock *blk, const char *name)
{
    return blk->corrTable != nullptr ? blk->corrTable->ctFindItem(blk->corrTable, 0, name)
                                     : nullptr;
}

static uint64 u64Of(hvkUint64 v)
{
    return ((uint64)v.hi << 32) | v.lo;
}

// The registration's check: the file space is listed back. A pattern name may list more than
// one: the rest of the answer is read, so the stream stays in step.
static int16 checkRegistered(ApiSessBlock *blk, const char *fsName)
{
    Sess_o *sess = blk->sess;
    int16 rc = (int16)cuFSQry(sess, sess->sessGetString(sess, SATTR_NODENAME), fsName);
    if (rc != 0)
        return rc;
    char name[HVK_FS_SIZE], type[33];
    uint8 info[API_FSINFO_BUF];
    uint16 infoLen = 0;
    uint32 fsID = 0;
    uint64 occupancy, capacity;
    hvBool_t ended = bFalse;
    rc = apicuGetFSQryResp(sess, name, &fsID, type, info, sizeof(info), &infoLen, nullptr,
                           nullptr, &occupancy, &capacity, &ended);
    if (!ended) {
        RetCode drained = cuFlushServerStream(sess);
        if (rc == 0)
            rc = (int16)drained;
    }
    return rc;
}

extern "C" int16_t hvkRegisterFS(uint32_t handle, ApiRegFSData *rec)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterSignedOn(handle, EV_REGISTER_FS, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    if (rec == nullptr)
        return (int16)API_RC_NO_DATABLK;
    if (rec->version != 1)
        return (int16)API_RC_BAD_VERSION;
    if (rec->fsName == nullptr || rec->fsName[0] == '\0')
        return (int16)API_RC_FS_EMPTY_NAME;
    if (rec->fsName[0] != '/')
        return (int16)API_RC_BAD_FS;
    if (strlen(rec->fsName) >= HVK_FS_SIZE)
        return (int16)API_RC_FS_TOO_LONG;
    rc = GetMyFSTable(blk);
    if (rc != 0)
        return rc;
    int16 result = 0;
    if (findFs(blk, rec->fsName) != nullptr) {
        result = (int16)API_RC_FS_REGISTERED;
    } else {
        if (rec->fsInfoLength > HVK_FSINFO_REG_MAX)
            return (int16)API_RC_FS_FIELD_TOO_LONG;
        uint8 info[(int)API_FSINFO_HDR_LEN + (int)HVK_FSINFO_REG_MAX];
        memcpy(info, apiFsInfoHeader, API_FSINFO_HDR_LEN);
        memcpy(info + API_FSINFO_HDR_LEN, rec->fsInfo, rec->fsInfoLength);
        // "API:" and the type must fit the 32-byte field the server keeps.
        const char *given = rec->fsType != nullptr ? rec->fsType : "";
        if (strlen(given) > HVK_FSTYPE_MAX)
            return (int16)API_RC_FS_FIELD_TOO_LONG;
        char type[API_TYPE_FIELD];
        snprintf(type, sizeof(type), "%s%s", typePrefix, given);
        rc = (int16)cuFSAdd(sess, rec->fsName, type, info,
                            (uint16)(rec->fsInfoLength + API_FSINFO_HDR_LEN), '/', 0,
                            u64Of(rec->capacity), u64Of(rec->occupancy));
        if (rc != 0) {
            TRACE(TR_API, "hvkRegisterFS: cuFSAdd rc = %d\n", (int)rc);
            return rc;
        }
        rc = checkRegistered(blk, rec->fsName);
        if (rc != 0) {
            TRACE(TR_API, "hvkRegisterFS: check query rc = %d\n", (int)rc);
            return rc;
        }
        rc = GetMyFSTable(blk);
        if (rc != 0)
            return rc;
    }
    rc = anFinishStateMachine(anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkRegisterFS: complete for fsName = %s, rc=%d\n", rec->fsName, (int)result);
    if (result == 0)
        TRACE(TR_API, "hvkRegisterFS: occ = %lu-%lu, cap = %lu-%lu, fsInfoLen = %u.\n",
              (unsigned long)rec->occupancy.hi, (unsigned long)rec->occupancy.lo,
              (unsigned long)rec->capacity.hi, (unsigned long)rec->capacity.lo,
              (unsigned)rec->fsInfoLength);
    return result;
}

extern "C" int16_t hvkDeleteFS(uint32_t handle, char *fsName, uint8_t repository)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_DELETE_FS, &anchor);
    if (rc != 0)
        return rc;
    if (!psGetpswdA())
        return (int16)API_RC_PSWD_NOT_ALLOWED;
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    rc = (int16)CheckSession(sess, 1);
    if (rc != 0)
        return rc;
    if (repository != HVK_REPOS_ALL && repository != HVK_REPOS_ARCHIVE &&
        repository != HVK_REPOS_BACKUP)
        return (int16)API_RC_BAD_REPOSITORY;
    corrSInfo_t *entry = fsName != nullptr ? findFs(blk, fsName) : nullptr;
    const uint32 fsID = entry != nullptr ? blk->corrTable->ctGetfsID(blk->corrTable, entry) : 0;
    if (fsID == 0)
        return (int16)API_RC_FS_NOT_REGISTERED;
    rc = (int16)cuFSDel(sess, fsID, repository);
    if (rc != 0) {
        TRACE(TR_API, "hvkDeleteFS: cuFSDel rc = %d\n", (int)rc);
        return rc;
    }
    rc = (int16)blk->corrTable->ctGetTable(blk->corrTable);
    if (rc != 0)
        return rc;
    rc = anFinishStateMachine(anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkDeleteFS: complete for fsName = %s\n", fsName);
    return 0;
}

extern "C" int16_t hvkUpdateFS(uint32_t handle, char *fsName, ApiUpdFSData *rec, uint32_t action)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterSignedOn(handle, EV_UPDATE_FS, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    if (rec == nullptr)
        return (int16)API_RC_NO_DATABLK;
    if (rec->version != 1)
        return (int16)API_RC_BAD_VERSION;
    if ((action & 0x7E) == 0)
        return (int16)API_RC_BAD_ACTION;
    rc = GetMyFSTable(blk);
    if (rc != 0)
        return rc;
    corrSInfo_t *entry = fsName != nullptr ? findFs(blk, fsName) : nullptr;
    if (entry == nullptr)
        return (int16)API_RC_FS_UNKNOWN;
    const uint32 fsID = blk->corrTable->ctGetfsID(blk->corrTable, entry);
    uint8 info[(int)API_FSINFO_HDR_LEN + (int)HVK_FSINFO_UPD_MAX];
    uint16 infoLen = 0;
    if (action & HVK_FSUPD_INFO) {
        if (rec->fsInfoLength > HVK_FSINFO_UPD_MAX)
            return (int16)API_RC_FS_FIELD_TOO_LONG;
        memcpy(info, apiFsInfoHeader, API_FSINFO_HDR_LEN);
        memcpy(info + API_FSINFO_HDR_LEN, rec->fsInfo, rec->fsInfoLength);
        infoLen = (uint16)(rec->fsInfoLength + API_FSINFO_HDR_LEN);
    }
    const uint64 capacity = u64Of(rec->capacity), occupancy = u64Of(rec->occupancy);
    rc = (int16)cuFSUpd(sess, fsID, (uint16)action, nullptr, rec->fsType, info, infoLen,
                        &capacity, &occupancy, nullptr);
    if (rc != 0) {
        TRACE(TR_API, "hvkUpdateFS: cuFSUpd rc = %d\n", (int)rc);
        return rc;
    }
    return anFinishStateMachine(anchor);
}

int16 beginQueryFS(ApiSessBlock *blk, const ApiFSQry *rec)
{
    Sess_o *sess = blk->sess;
    const clientOptions *opts = sessGetOptions(sess);
    const char *node = sess->sessGetString(sess, SATTR_NODENAME);
    if (opts != nullptr && opts->fromnode[0] != '\0') {
        sess->sessSetString(sess, SATTR_ACCESSNODE, opts->fromnode);
        node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    }
    int16 rc = (int16)cuFSQry(sess, node, rec->fsName != nullptr ? rec->fsName : "");
    if (rc != 0)
        TRACE(TR_API, "beginQueryFS: cuFSQry rc = %d\n", (int)rc);
    return rc;
}

int16 getNextFS(ApiSessBlock *blk, DataBlk *block, uint32 *size, hvBool_t *ended)
{
    if (block == nullptr)
        return (int16)API_RC_NO_DATABLK;
    uint16 version = 0;
    if (block->bufferPtr != nullptr && block->bufferLen >= sizeof(version))
        memcpy(&version, block->bufferPtr, sizeof(version));
    const uint32 want = version == 2   ? (uint32)HVK_FSQRYRESP_V2_SIZE
                        : version == 1 ? (uint32)HVK_FSQRYRESP_V1_SIZE
                                       : 0u;
    if (block->bufferPtr == nullptr || block->bufferLen < (want != 0 ? want : 2))
        return (int16)API_RC_BUFFER_SMALL;
    if (want == 0)
        return (int16)API_RC_BAD_VERSION;
    ApiFSQryResp rec;
    memcpy(&rec, block->bufferPtr, want);
    char type[33];
    uint8 info[API_FSINFO_BUF];
    uint16 infoLen = 0;
    uint32 fsID = 0;
    uint64 occupancy = 0, capacity = 0;
    nfDate start, end;
    int16 rc = apicuGetFSQryResp(blk->sess, rec.fsName, &fsID, type, info, sizeof(info),
                                 &infoLen, &start, &end, &occupancy, &capacity, ended);
    if (rc != 0) {
        TRACE(TR_API, "getNextFS: apicuGetFSQryResp rc = %d\n", (int)rc);
        return rc;
    }
    rec.occupancy = {(uint32)(occupancy >> 32), (uint32)occupancy};
    rec.capacity = {(uint32)(capacity >> 32), (uint32)capacity};
    TRACE(TR_API, "getNextFS: fsName = %s\n", rec.fsName);
    const uint8 *from = info;
    uint32 len = infoLen;
    bool ours = false, old = false;
    if (len >= API_FSINFO_HDR_LEN && memcmp(info, apiFsInfoHeader, API_HDR_MARK) == 0) {
        from += API_FSINFO_HDR_LEN;
        len -= API_FSINFO_HDR_LEN;
        ours = true;
    } else if (len >= API_OLD_HDR_LEN && memcmp(info, "\0\0\0\0\0\0\0", API_HDR_MARK) == 0) {
        from += API_OLD_HDR_LEN;
        len -= API_OLD_HDR_LEN;
        old = true;
    }
    // Only the registered part of the information fits the record.
    if (len > sizeof(rec.fsInfo))
        return (int16)RC_PROTOCOL_ERROR;
    memset(rec.fsInfo, 0, sizeof(rec.fsInfo));
    memcpy(rec.fsInfo, from, len);
    rec.fsInfoLength = (uint16)len;
    if (version == 2) {
        snprintf(rec.fsType, sizeof(rec.fsType), "%s", type);
        Date2HvkDate(&start, &rec.backStartDate);
        Date2HvkDate(&end, &rec.backCompleteDate);
    } else if (ours || old) {
        // The prefix comes off only where it is: an updated type is sent as given.
        const bool prefixed = strncmp(type, typePrefix, API_TYPE_PREFIX_LEN) == 0;
        snprintf(rec.fsType, sizeof(rec.fsType), "%s",
                 ours && prefixed ? type + API_TYPE_PREFIX_LEN : type);
    }
    memcpy(block->bufferPtr, &rec, want);
    *size = want;
    return 0;
}
