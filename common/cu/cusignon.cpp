// Sign-on verbs: Identify and IdentifyResp, Ping, SignOn, SignOnEnhanced and the two sign-on answers.
#include "common/cu/cusignon.h"
#include <cstdio>
#include <cstring>
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cusignon.cpp";

// Room of the sign-on verb's own buffer: the fixed part, the platform string, node, owner and a
// LANGUAGE value of the option's full size.
enum { CU_SIGNON_BUFFER = 1536 };

// Receives one verb into the session's buffer and opens a reader on it. The sign-on answers
// come with the short header only, so their fields sit where the layouts put them.
static RetCode recvOne(Sess_o *sess, cuVerbReader *r, unsigned failMsg)
{
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
    if (rc != 0) {
        if (failMsg != 0)
            trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, failMsg, (int)rc);
        return rc;
    }
    if (cuReaderInit(r, buffer, capacity) != 0 || r->headerSize != VB_SHORT_HDR)
        return RC_PROTOCOL_ERROR;
    return 0;
}

// A wrong verb is logged with its code and dumped.
static RetCode outOfSequence(cuVerbReader *r, unsigned msgNum)
{
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, msgNum, (unsigned)r->code);
    trLogVerb(trSrcFile, __LINE__, TR_SESSION, r->verb);
    return RC_PROTOCOL_ERROR;
}

// A text item of a received verb into a field of the session: checked against the verb, cut
// to the field, converted to the client's code set.
static RetCode copyText(cuVerbReader *r, uint32 pairAt, char *dst, size_t dstSize, uint8 codeSet)
{
    uint32 len = 0;
    if (cuCopyItemCut(r, pairAt, dst, dstSize, &len) != 0)
        return RC_PROTOCOL_ERROR;
    Cvt2ClientCS(codeSet, reinterpret_cast<uint8 *>(dst), len);
    return 0;
}

static void traceMap(const char *what, const uint8 *map)
{
    if (!Trace[TR_VERBINFO])
        return;
    char hex[SESS_FUNCMAP_SIZE * 2 + 1];
    for (uint32 i = 0; i < SESS_FUNCMAP_SIZE; i++)
        snprintf(hex + 2 * i, 3, "%02x", map[i]);
    TRACE(TR_VERBINFO, "%s: %s\n", what, hex);
}

static const char *yesNo(uint8 v)
{
    return v == 1 ? "Yes" : "No";
}

static const char *yesNoCd(uint8 v)
{
    return v == 1 ? "Yes" : v == 2 ? "No" : "CD";
}

static const char *sessionTypeName(uint8 type)
{
    switch (type) {
    case 2: return "Open registration";
    case 3: return "Node password update";
    case 4: return "Backup client";
    case 5: return "Scheduled";
    case 6: return "Administrator console";
    case 7: return "Administrator";
    case 8: return "Administrator password update";
    case 10: return "Administrator mount";
    default: return "Unknown";
    }
}

RetCode cuIdentify(Sess_o *sess)
{
    TRACE_NLS(TR_VERBINFO, 20425);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_IDENTIFY_LEN);
    RetCode rc = cuWriterFinish(&w, VB_Identify, nullptr);
    if (rc != 0)
        return rc;
    return cuSendVerb(sess, w.verb, 20414);
}

RetCode cuIdentifyResp(Sess_o *sess)
{
    cuVerbReader r;
    RetCode rc = recvOne(sess, &r, 20416);
    if (rc != 0)
        return rc;
    if (r.code != VB_IdentifyResp)
        return outOfSequence(&r, 20417);
    if (cuReaderFixed(&r, CU_IDENTIFYRESP_DATA) != 0)
        return RC_PROTOCOL_ERROR;

    uint8 serverId = cuGetU8(&r, 4);
    uint8 codeSet = cuGetU8(&r, 5);
    nfDate date;
    cuGetDate(&r, 6, &date);
    char name[sizeof(sess->scb->serverName)];
    char type[sizeof(sess->scb->serverType)];
    if (copyText(&r, 13, name, sizeof(name), codeSet) != 0 ||
        copyText(&r, 17, type, sizeof(type), codeSet) != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "cuIdentifyResp: the server name or type lies outside the verb.\n");
        return RC_PROTOCOL_ERROR;
    }
    uint16 level[4];
    for (uint32 i = 0; i < 4; i++)
        level[i] = cuGetU16(&r, 21 + 2 * i);
    const uint8 *map = nullptr;
    if (cuGetBytes(&r, 29, SESS_FUNCMAP_SIZE, &map) != 0)
        return RC_PROTOCOL_ERROR;

    if (trTestVec[TF_BUMPDAYS].set)
        dateIncr(&date, trTestVec[TF_BUMPDAYS].value, &date);
    sess->sessSetUint8(sess, SATTR_SERVERID, serverId);
    sess->sessSetUint8(sess, SATTR_CODESET, codeSet);
    sess->sessSetDate(sess, SATTR_SERVERDATE, date);
    sess->sessSetString(sess, SATTR_SERVERNAME, name);
    sess->sessSetString(sess, SATTR_SERVERTYPE, type);
    sess->sessSetServerLevel(sess, level[0], level[1], level[2], level[3]);
    sess->sessCopyFuncMap(sess, map);

    TRACE_NLS(TR_VERBINFO, 20418, name);
    TRACE_NLS(TR_VERBINFO, 20419, (int)serverId, type, (int)GetTwo(date.year), (int)date.mon,
              (int)date.day, (int)date.hour, (int)date.min, (int)date.sec);
    TRACE_NLS(TR_VERBINFO, 20420, (int)level[0], (int)level[1], (int)level[2], (int)level[3]);
    TRACE_NLS(TR_VERBINFO, 20421,
              codeSet == CS_ASCII ? "ASCII" : codeSet == CS_EBCDIC ? "EBCDIC" : "????");
    traceMap("cuIdentifyResp: server function map", map);
    return 0;
}

RetCode cuPing(Sess_o *sess)
{
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_PING_LEN);
    RetCode rc = cuWriterFinish(&w, VB_Ping, nullptr);
    if (rc != 0)
        return rc;
    rc = sess->sessSendVerb(sess, w.verb);
    if (rc != 0)
        return rc;
    cuVerbReader r;
    rc = recvOne(sess, &r, 0);
    if (rc != 0)
        return rc;
    if (r.code != VB_Ping)
        return outOfSequence(&r, 20423);
    return 0;
}

// The client type number of the session's option object, 0 (command line) without one.
static int32 clientTypeOf(Sess_o *sess)
{
    clientOptions *opts = sessGetOptions(sess);
    int32 type = 0;
    if (opts != nullptr && opts->optObjP != nullptr)
        optGetClientType(opts->optObjP, &type);
    return type;
}

// The owner SignOn carries, stored as attribute 8 where it is decided here.
static void decideOwner(Sess_o *sess)
{
    clientOptions *opts = sessGetOptions(sess);
    hvBool_t generate = opts != nullptr && opts->passwordaccess == SESS_PASSWORD_GENERATE;
    const char *current = sess->sessGetString(sess, SATTR_OWNER);
    if (!generate && clientTypeOf(sess) == ctCLAPI && current != nullptr && current[0] != '\0')
        return;
    char owner[sizeof(sess->scb->owner)] = "";
    // A node whose password the process keeps, or one the user named as his own, is signed on
    // for no particular user.
    hvBool_t virtualNode = opts != nullptr && opts->virtualMachine;
    if (!psGetpswdA() && !virtualNode && psGetOwner(owner, sizeof(owner)) != 0)
        owner[0] = '\0';
    sess->sessSetString(sess, SATTR_OWNER, owner);
}

RetCode cuSignOn(Sess_o *sess)
{
    decideOwner(sess);
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    uint8 kind = sess->sessGetUint8(sess, SATTR_SIGNONKIND);
    uint8 type = sess->sessGetUint8(sess, SATTR_SESSIONTYPE);
    hvBool_t admin = kind == 1;
    const char *platform = sess->sessGetString(sess, SATTR_PLATFORM);
    const char *node = sess->sessGetString(sess, SATTR_NODENAME);
    const char *owner = sess->sessGetString(sess, SATTR_OWNER);
    const char *language = sess->sessGetString(sess, SATTR_LANGUAGE);

    uint8 buffer[CU_SIGNON_BUFFER];
    cuVerbWriter w;
    cuWriterInit(&w, buffer, sizeof(buffer), CU_SIGNON_DATA);
    cuPutU8(&w, 4, admin ? 'g' : 'f');
    cuPutText(&w, 5, platform, CU_TEXT_CONVERT, codeSet);
    cuPutU8(&w, 9, type);
    cuPutU8(&w, 10, kind);
    cuPutText(&w, 11, node, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    cuPutText(&w, 15, owner, CU_TEXT_CONVERT, codeSet);
    cuPutU8(&w, 19, sess->sessGetUint8(sess, SATTR_ADMINSETTING));
    cuPutText(&w, 20, language, CU_TEXT_CONVERT, codeSet);
    uint8 wild[2] = {(uint8)sess->sessGetChar(sess, SATTR_MATCHALL),
                     (uint8)sess->sessGetChar(sess, SATTR_MATCHONE)};
    if (admin)
        Cvt2ServerCS(codeSet, wild, 2);
    cuPutU8(&w, 24, wild[0]);
    cuPutU8(&w, 25, wild[1]);

    uint8 map[SESS_FUNCMAP_SIZE];
    memcpy(map, sess->sessGetString(sess, SATTR_CLIENTMAP), sizeof(map));
    if (!sess->sessTestFuncMap(sess, 4))
        sessBitClear(map, sizeof(map), 6);
    if (!sess->sessGetBool(sess, SATTR_LARGEBUFFERS))
        sessBitClear(map, sizeof(map), 7);
    cuPutBytes(&w, 26, map, sizeof(map));

    TRACE_NLS(TR_VERBINFO, 20426, sessionTypeName(type), node != nullptr ? node : "");
    TRACE_NLS(TR_VERBINFO, 20415, platform != nullptr ? platform : "", admin ? "Admin" : "Node",
              owner != nullptr ? owner : "");
    if (admin) {
        TRACE_NLS(TR_VERBINFO, 20422, language != nullptr ? language : "");
        TRACE_NLS(TR_VERBINFO, 20424,
                  sess->sessGetUint8(sess, SATTR_ADMINSETTING) == 1 ? "Default" : "???",
                  (int)sess->sessGetChar(sess, SATTR_MATCHALL),
                  (int)sess->sessGetChar(sess, SATTR_MATCHONE));
    }
    TRACE_NLS(TR_VERBINFO, 20438);
    traceMap("cuSignOn: client function map", map);

    RetCode rc = cuWriterFinish(&w, VB_SignOn, nullptr);
    if (rc != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuSignOn: the sign-on names do not fit the verb.\n");
        return rc;
    }
    return cuSendVerb(sess, buffer, 20427);
}

RetCode cuSignOnEnhanced(Sess_o *sess)
{
    TRACE(TR_ENTER, "Enter function: cuSignOnEhanched\n");
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    char osLevel[PS_OS_LEVEL_SIZE];
    snprintf(osLevel, sizeof(osLevel), "%s", hvGetSystemInfo()->osLevel);
    clientOptions *opts = sessGetOptions(sess);
    uint32 bit = opts != nullptr && opts->optObjP != nullptr && opts->optObjP->priv != nullptr
                     ? opts->optObjP->priv->clientType : 0;
    uint8 clientKind = bit == CLIENT_SPACEMGT ? 2 : bit == CLIENT_API ? 3 : 1;

    // The writer zeroes the fixed part, so the reserved bytes 17 to 32 go out as zeros.
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_SIGNONE_DATA);
    cuPutU16(&w, 4, CU_CLIENT_VERSION);
    cuPutU16(&w, 6, CU_CLIENT_RELEASE);
    cuPutU16(&w, 8, CU_CLIENT_LEVEL);
    cuPutU16(&w, 10, CU_CLIENT_SUBLEVEL);
    cuPutText(&w, 12, osLevel, CU_TEXT_CONVERT, codeSet);
    cuPutU8(&w, 16, clientKind);
    TRACE_NLS(TR_VERBINFO, 22300, (int)CU_CLIENT_VERSION, (int)CU_CLIENT_RELEASE,
              (int)CU_CLIENT_LEVEL, (int)CU_CLIENT_SUBLEVEL);
    TRACE_NLS(TR_VERBINFO, 22301, osLevel, (int)clientKind);
    RetCode rc = cuWriterFinish(&w, VB_SignOnEnhanced, nullptr);
    if (rc != 0)
        return rc;
    return cuSendVerb(sess, w.verb, 20427);
}

RetCode cuSignOnResp(Sess_o *sess)
{
    cuVerbReader r;
    RetCode rc = recvOne(sess, &r, 20430);
    if (rc != 0)
        return rc;
    if (r.code != VB_SignOnResp)
        return outOfSequence(&r, 20431);
    if (cuReaderFixed(&r, CU_SIGNONRESP_DATA) != 0)
        return RC_PROTOCOL_ERROR;
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    char name[sizeof(sess->scb->signOnName)];
    if (copyText(&r, 4, name, sizeof(name), codeSet) != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuSignOnResp: the name lies outside the verb.\n");
        return RC_PROTOCOL_ERROR;
    }
    uint8 result = cuGetU8(&r, 8);
    uint8 b[7];
    for (uint32 i = 0; i < 7; i++)
        b[i] = cuGetU8(&r, 9 + i);
    uint16 items = cuGetU16(&r, 16);
    sess->sessSetString(sess, SATTR_SIGNONNAME, name);
    sess->sessFillSCBsignon(sess, b[0], b[1], b[2], b[3], b[4], b[5], b[6], items);
    sess->sessFillSCBlastCall(sess, 0, 0, 0);

    TRACE_NLS(TR_VERBINFO, 20432, b[6] == 1 ? "On" : "Off", b[0] == 1 ? "Open" : "Closed",
              yesNoCd(b[1]));
    TRACE_NLS(TR_VERBINFO, 20433, yesNo(b[3]), yesNo(b[4]), yesNo(b[5]));
    TRACE_NLS(TR_VERBINFO, 20434, yesNoCd(b[2]), (int)items);
    TRACE_NLS(TR_VERBINFO, 20435, name, (int)result);

    // The attribute says what the last sign-on was answered with.
    sess->sessSetBool(sess, SATTR_RESULT19, result == CU_SIGNON_NOTICE ? 1 : 0);
    if (result == 0)
        return 0;
    if (result == CU_SIGNON_NOTICE) {
        sess->sessGetBufferP(sess)[8] = 0;
        return 0;
    }
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20436, (int)(CU_SIGNON_REFUSED_BASE + result));
    return CU_SIGNON_REFUSED_BASE + result;
}

RetCode cuSignOnEResp(Sess_o *sess)
{
    cuVerbReader r;
    RetCode rc = recvOne(sess, &r, 20430);
    if (rc != 0)
        return rc;
    if (r.code != VB_SignOnEResp)
        return outOfSequence(&r, 20431);
    if (cuReaderFixed(&r, CU_SIGNONERESP_DATA) != 0)
        return RC_PROTOCOL_ERROR;
    uint8 result = cuGetU8(&r, 4);
    if (result != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20436, (int)(CU_SIGNON_REFUSED_BASE + result));
        return CU_SIGNON_REFUSED_BASE + result;
    }
    const uint8 *events = nullptr;
    uint32 length = 0;
    if (cuGetItem(&r, 5, &events, &length) != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "cuSignOnEResp: the event vector lies outside the verb.\n");
        return RC_PROTOCOL_ERROR;
    }
    sess->sessSetEventVector(sess, events, length);
    uint32 confirm = cuGetU32(&r, 9);
    sess->sessFillSCBsignonE(sess, confirm);
    TRACE(TR_VERBINFO, "cuSignOnResp: event vector of %u bytes, data-confirmation setting %u etc.\n",
          length, confirm);
    return 0;
}
