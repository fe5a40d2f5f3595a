// Session start and end: hvkInit with its checks and steps, hvkTerminate, and the version and session-information queries.
#include <cstdio>
#include <cstring>
#include "api/apiint.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

static const char trSrcFile[] = "apiinit.cpp";

static bool isEmpty(const char *s)
{
    return s == nullptr || s[0] == '\0';
}

static void copyField(char *dst, size_t size, const char *src)
{
    snprintf(dst, size, "%s", src != nullptr ? src : "");
}

static int16 CheckNodeName(Anchor *anchor, const char *node, const char *owner)
{
    clientOptions *o = anchor->sessBlk->optObj->optGetOptionP(anchor->sessBlk->optObj);
    if (!isEmpty(node)) {
        if (strlen(node) >= OPT_NODENAME_SIZE)
            return (int16)RC_OPT_ERROR;
        // A name the program gives is its own, not one from MACHINENAME.
        o->virtualMachine = 0;
        memcpy(o->nodeName, node, strlen(node) + 1);
        StrUpper(o->nodeName);
    }
    if (o->passwordaccess == SESS_PASSWORD_GENERATE) {
        if (!isEmpty(owner))
            return (int16)API_RC_OWNER_WITH_GENERATE;
        if (!isEmpty(node))
            return (int16)API_RC_NODE_WITH_GENERATE;
    }
    return 0;
}

static void apiSessionPrep(Anchor *anchor, const char *owner, const char *applType)
{
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    clientOptions *o = blk->optObj->optGetOptionP(blk->optObj);
    sess->sessSetClientUseP(sess, anchor);
    if (sess->sessGetBool(sess, SATTR_AGENTNEEDED))
        ApiUnblockSigChild(&blk->sigMask);
    if (!isEmpty(owner) && o->passwordaccess != SESS_PASSWORD_GENERATE)
        sess->sessSetString(sess, SATTR_OWNER, owner);
    if (!isEmpty(applType))
        sess->sessSetString(sess, SATTR_PLATFORM, applType);
}

int16 GetMyFSTable(ApiSessBlock *blk)
{
    Sess_o *sess = blk->sess;
    if (blk->corrTable == nullptr) {
        blk->corrTable = new_CorrSTable(sess, sess->sessGetString(sess, SATTR_NODENAME));
        if (blk->corrTable == nullptr)
            return (int16)RC_NO_MEMORY;
    }
    clientOptions *o = blk->optObj->optGetOptionP(blk->optObj);
    if (!isEmpty(o->fromnode)) {
        sess->sessSetString(sess, SATTR_ACCESSNODE, o->fromnode);
        RetCode rc = ctTempSetFromNode(blk->corrTable, sess, o->fromnode);
        if (rc != 0)
            return (int16)rc;
    }
    return (int16)blk->corrTable->ctGetTable(blk->corrTable);
}

// Every failure after the handle exists ends here: the handle goes, and with it the set-up
// unless hvkSetUp made it.
static int16 failInit(uint32 *handle, int16 rc)
{
    ApiCleanUp(handle, rc);
    return rc;
}

extern "C" int16_t hvkInit(uint32_t *handle, ApiVersion *version, const char *nodeName,
                           const char *ownerName, const char *password, const char *applType,
                           const char *configFile, const char *options)
{
    psIsEntryAllowed(0);
    if (handle == nullptr)
        return (int16)RC_INVALID_PARM;
    *handle = 0;
    if (!globalSetup) {
        if (optionObjectP != nullptr)
            return (int16)RC_API_OUT_OF_SEQ;
        int16 rc = ApiSetUp(0, nullptr, configFile, options);
        if (rc != 0)
            return rc;
    }
    Anchor *anchor = nullptr;
    int16 rc = anCreateAnchor(&anchor);
    if (rc != 0) {
        if (!globalSetup)
            ApiCleanUp(nullptr, rc);
        return rc;
    }
    *handle = anchor->handle;
    ApiSessBlock *blk = anchor->sessBlk;

    if (password != nullptr) {
        if (strlen(password) > HVK_PSWD_MAX)
            return failInit(handle, (int16)API_RC_PSWD_TOO_LONG);
        blk->password = static_cast<char *>(HV_CALLOC(1, API_PSWD_SIZE));
        if (blk->password == nullptr)
            return failInit(handle, (int16)RC_NO_MEMORY);
        memcpy(blk->password, password, strlen(password) + 1);
    }

    blk->optObj = optionObjectP;
    rc = SetAPIConfigOptions(blk->optObj, configFile, options);
    if (rc != 0)
        return failInit(handle, rc);

    clientOptions *o = blk->optObj->optGetOptionP(blk->optObj);
    blk->sess = new_SessionObject(o);
    if (blk->sess == nullptr)
        return failInit(handle, (int16)RC_NO_MEMORY);
    Sess_o *sess = blk->sess;
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, 4);
    if (version != nullptr && version->version == 2)
        sess->sessResetClientFuncMap(sess, 9);

    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(0);
    rc = CheckNodeName(anchor, nodeName, ownerName);
    if (rc != 0)
        return failInit(handle, rc);
    TRACE(TR_API, "caller's ver/rel/lev = %d/%d/%d  library's ver/rel/lev = %d/%d/%d. \n",
          version != nullptr ? (int)version->version : 0,
          version != nullptr ? (int)version->release : 0,
          version != nullptr ? (int)version->level : 0, HVK_API_VERSION, HVK_API_RELEASE,
          HVK_API_LEVEL);
    apiSessionPrep(anchor, ownerName, applType);

    rc = (int16)CheckSession(sess, 1);
    // The handle stays, in state 9, for hvkChangePW or hvkTerminate.
    if (rc == (int16)RC_SIGNON_PSWD_EXPIRED)
        return rc;
    if (rc != 0)
        return failInit(handle, rc);
    TRACE(TR_API, "hvkInit Session started. Use TrustedAgent = %s.\n",
          sess->sessGetBool(sess, SATTR_AGENTNEEDED) ? "true" : "false");
    if (nodeName != nullptr)
        TRACE(TR_API, "hvkInit: node parm = %s.\n", nodeName);
    else
        TRACE(TR_API, "hvkInit: node parm = <NULL>.\n");
    if (ownerName != nullptr)
        TRACE(TR_API, "         owner parm = %s.\n", ownerName);
    else
        TRACE(TR_API, "         owner parm = <NULL>.\n");
    rc = GetMyFSTable(blk);
    if (rc != 0)
        return failInit(handle, rc);
    blk->curState = ST_IDLE_NOMC;
    return 0;
}

extern "C" int16_t hvkTerminate(uint32_t handle)
{
    psIsEntryAllowed(0);
    if (globalAnchor == nullptr) {
        ApiCleanUp(nullptr, 0);
        return 0;
    }
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_TERMINATE, &anchor);
    if (rc != 0)
        return rc;
    TRACE(TR_API, "hvkTerminate: call ApiCleanUp . rc = %d\n", (int)rc);
    uint32 h = handle;
    ApiCleanUp(&h, 0);
    return 0;
}

extern "C" void hvkQueryApiVersion(ApiVersion *version)
{
    if (version == nullptr)
        return;
    version->version = HVK_API_VERSION;
    version->release = HVK_API_RELEASE;
    version->level = HVK_API_LEVEL;
}

extern "C" int16_t hvkQuerySessInfo(uint32_t handle, ApiSessInfo *info)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    if (info == nullptr)
        return (int16)RC_INVALID_PARM;
    if (info->version != HVK_SESSINFO_VERSION)
        return (int16)API_RC_BAD_VERSION;
    Sess_o *sess = anchor->sessBlk->sess;
    if (sess == nullptr)
        return (int16)API_RC_NO_SESSION;
    PolicyObject *policy = sess->sessGetPolicy(sess);
    polHdr_t *hdr = policy != nullptr ? policy->psqGetPolHdr(policy, PSQ_PRIMARY) : nullptr;
    if (hdr == nullptr)
        return (int16)API_RC_NO_POLICY_HDR;

    copyField(info->serverName, sizeof(info->serverName), sess->sessGetString(sess, SATTR_SERVERADDRESS));
    info->serverPort = (uint16)sess->sessGetServerPort(sess);
    nfDate date;
    sess->sessGetDate(&date, sess, SATTR_SERVERDATE);
    Date2HvkDate(&date, &info->serverDate);
    copyField(info->serverDescr, sizeof(info->serverDescr), sess->sessGetString(sess, SATTR_SERVERTYPE));
    sess->sessGetServerLevel(sess, &info->serverVer, &info->serverRel, &info->serverLev,
                             &info->serverSubLev);
    copyField(info->platform, sizeof(info->platform), sess->sessGetString(sess, SATTR_PLATFORM));
    info->fsDelim = '/';
    info->hlDelim = '/';
    info->compression = sess->sessGetUint8(sess, SATTR_COMPRESSION);
    info->archDel = sess->sessGetUint8(sess, SATTR_ARCHDELETE);
    info->backDel = sess->sessGetUint8(sess, SATTR_BACKDELETE);
    info->maxObjPerTxn = sess->sessGetUint16(sess, SATTR_ITEMLIMIT);
    copyField(info->nodeName, sizeof(info->nodeName), sess->sessGetString(sess, SATTR_NODENAME));
    copyField(info->owner, sizeof(info->owner), sess->sessGetString(sess, SATTR_OWNER));
    info->text[0] = '\0';
    info->flag = 0;
    copyField(info->domainName, sizeof(info->domainName), hdr->domainName);
    copyField(info->policySetName, sizeof(info->policySetName), hdr->policySetName);
    Date2HvkDate(&hdr->actDate, &info->polActDate);
    copyField(info->dfltMCName, sizeof(info->dfltMCName), hdr->defaultMCName);
    info->gpBackRetn = hdr->graceBackRet;
    info->gpArchRetn = hdr->graceArchRet;
    TRACE(TR_API, "hvkQuerySessInfo: completed\n");
    return 0;
}
