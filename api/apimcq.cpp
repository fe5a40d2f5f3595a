// API management-class query: the classes of the session's policy set, with or without their copy groups, one record per hvkGetNextQObj.
#include <cstdio>
#include <cstring>
#include "api/apisend.h"
#include "common/com/sessobj.h"
#include "common/mem/hvkem.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Answers a management-class query in two stages that share a save area kept in the ApiQueryInfo.
// The begin step checks the caller's name and, when it is empty, fetches the list of class names;
// each GetNextMC call then turns one name into one record in the caller's buffer. A filled record
// returns API_RC_MORE_DATA even when it is the last, and the call after that returns RC_FINISHED.
// The save area lasts until apiFreeMCSave.
static const char trSrcFile[] = "apimcq.cpp";

enum { API_MC_NAME_SIZE = 32, API_SERIAL_STATIC = 1, API_SERIAL_SHSTATIC = 2,
       API_SERIAL_SHDYNAMIC = 3, API_SERIAL_DYNAMIC = 4, API_MODE_MODIFIED = 1,
       API_MODE_ABSOLUTE = 2 };

// A non-empty className means a query for that single class and a null classList; an empty one
// means that classList is walked by listPos.
struct ApiMCSave {
    uint32 detail;
    uint32 done;
    char className[API_MC_NAME_SIZE];
    char **classList;                  // every class; null for one by name
    uint16 listPos;
};

// Accepts null, and releases the array of names but not the names it points to.
void apiFreeMCSave(void *save)
{
    ApiMCSave *s = static_cast<ApiMCSave *>(save);
    if (s == nullptr)
        return;
    if (s->classList != nullptr)
        HV_FREE(s->classList);
    HV_FREE(s);
}

int16 BeginQueryMC(ApiQueryInfo *qi, Sess_o *sess, ApiMCQry *record)
{
    PolicyObject *policy = sess->sessGetPolicy(sess);
    if (record->className == nullptr)
        return (int16)API_RC_NO_OBJNAME;
    // The caller's text itself is upper-cased: callers rely on it.
    StrUpper(record->className);
    // The save area needs a byte for the NUL, so 31 characters are the longest name taken; 32 are
    // refused rather than cut.
    if (strlen(record->className) >= API_MC_NAME_SIZE)
        return (int16)API_RC_BAD_MCNAME;
    ApiMCSave *save = static_cast<ApiMCSave *>(HV_CALLOC(1, sizeof(ApiMCSave)));
    if (save == nullptr)
        return (int16)RC_NO_MEMORY;
    save->detail = record->detail;
    snprintf(save->className, sizeof(save->className), "%s", record->className);
    // An empty name asks for all classes. Without a policy there is no list, and the save area is
    // freed here because qi does not hold it yet.
    if (save->className[0] == '\0') {
        save->classList = policy != nullptr ? psqGetMCList(policy, PSQ_PRIMARY) : nullptr;
        if (save->classList == nullptr) {
            TRACE(TR_API, "BeginQueryMC: psqGetMCList no list returned\n");
            HV_FREE(save);
            return (int16)API_RC_NO_POLICY_HDR;
        }
    }
    qi->saveArea = save;
    return 0;
}

static uint8 serialization(uint8 value)
{
    switch (value) {
    case 1: return API_SERIAL_STATIC;
    case 2: return API_SERIAL_SHSTATIC;
    case 3: return API_SERIAL_SHDYNAMIC;
    default: return API_SERIAL_DYNAMIC;
    }
}

static uint8 mode(uint8 value)
{
    return value == 1 ? (uint8)API_MODE_MODIFIED : (uint8)API_MODE_ABSOLUTE;
}

static void copyText(char *dst, size_t size, const char *src)
{
    // Text longer than the field is cut to size - 1 bytes, and a null source gives an empty
    // string.
    const size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
    memcpy(dst, src != nullptr ? src : "", n);
    dst[n] = '\0';
}

int16 GetNextMC(ApiQueryInfo *qi, Sess_o *sess, DataBlk *block)
{
    PolicyObject *policy = sess->sessGetPolicy(sess);
    ApiMCSave *save = static_cast<ApiMCSave *>(qi->saveArea);
    if (save == nullptr) {
        TRACE(TR_API, "GetNextMC: Save area not set up\n");
        return (int16)RC_API_OUT_OF_SEQ;
    }
    if (block == nullptr)
        return (int16)API_RC_NO_DATABLK;
    const bool detail = save->detail == 1;
    const uint32 size = detail ? (uint32)sizeof(ApiMCQryRespDetail) : (uint32)sizeof(ApiMCQryResp);
    // The size is checked before the version, because the version is read from this same buffer;
    // the caller must have set it to 1.
    if (block->bufferPtr == nullptr || block->bufferLen < size)
        return (int16)API_RC_BUFFER_SMALL;
    uint16 version;
    memcpy(&version, block->bufferPtr, sizeof(version));
    if (version != 1)
        return (int16)API_RC_BAD_VERSION;
    const char *name = save->className[0] != '\0' ? save->className
                       : save->classList != nullptr ? save->classList[save->listPos]
                                                    : nullptr;
    if (name == nullptr || save->done)
        return (int16)RC_FINISHED;
    mcEntry_t *mc = policy != nullptr ? psqGetMC(policy, name, PSQ_PRIMARY) : nullptr;
    if (mc == nullptr || mc->mcName == nullptr || strcmp(mc->mcName, name) != 0)
        return (int16)API_RC_BAD_MCNAME;

    ApiMCQryRespDetail rec;
    // Cleared first, so a class without a copy group shows zeros and empty names in that half of
    // the record.
    memset(&rec, 0, sizeof(rec));
    rec.version = 1;
    copyText(rec.className, sizeof(rec.className), name);
    copyText(rec.description, sizeof(rec.description), mc->description);
    if (detail) {
        const bcgEntry_t *b = mc->bcg;
        if (b != nullptr && b->cgName != nullptr) {
            copyText(rec.backDet.cgName, sizeof(rec.backDet.cgName), b->cgName);
            rec.backDet.frequency = b->frequency;
            rec.backDet.verDataExst = b->verExists;
            rec.backDet.verDataDltd = b->verDeleted;
            rec.backDet.retXtraVers = b->retExtra;
            rec.backDet.retOnlyVers = b->retOnly;
            rec.backDet.serialization = serialization(b->serialization);
            rec.backDet.mode = mode(b->mode);
            copyText(rec.backDet.destination, sizeof(rec.backDet.destination), b->destination);
        }
        const acgEntry_t *a = mc->acg;
        if (a != nullptr && a->cgName != nullptr) {
            copyText(rec.archDet.cgName, sizeof(rec.archDet.cgName), a->cgName);
            rec.archDet.frequency = a->frequency;
            rec.archDet.retainVersion = a->retention;
            rec.archDet.serialization = serialization(a->serialization);
            rec.archDet.mode = mode(a->mode);
            copyText(rec.archDet.destination, sizeof(rec.archDet.destination), a->destination);
        }
    }
    // The short form copies only the leading bytes, so ApiMCQryResp must stay laid out like the
    // start of ApiMCQryRespDetail.
    memcpy(block->bufferPtr, &rec, size);
    block->numBytes = size;
    TRACE(TR_API, "GetNextMC: mcName = %s\n", name);
    if (save->className[0] != '\0') {
        save->done = 1;
    } else {
        save->listPos++;
        // Looks one entry ahead: with two names, the call that returns the second moves listPos to
        // 2, finds the null there and sets done.
        if (save->classList[save->listPos] == nullptr)
            save->done = 1;
    }
    return (int16)API_RC_MORE_DATA;
}
