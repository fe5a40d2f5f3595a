// QUERY BACKUP and QUERY ARCHIVE: the operand against the server's file spaces, the queries and one line per object.
#include "client/clc/clcqryba.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcdisp.h"
#include "client/clc/clcqryfmt.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/numfmt.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "clcqryba.cpp";

// The server's function of point-in-time queries.
enum { FUNC_POINT_IN_TIME = 6 };
// Object selectors of the queries.
enum { SEL_FILES = 1, SEL_DIRS = 2, SEL_ALL = 255, STATE_ANY = 255 };
// Names as the answer readers give them back.
enum { QRY_PATH_SIZE = 1280, QRY_NAME_SIZE = 257 };

// Lines shown so far in this command: the SUBDIR query goes on on the same page.
static int gLineCount = 0;

int PrintQryResp(fileSpec_t *spec, int kind, int *count)
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    PolicyObject *policy = sess->sessGetPolicy(sess);
    char never[64];
    clcMsgWord(11040, never, sizeof(never));
    static char path[QRY_PATH_SIZE], name[QRY_NAME_SIZE], description[CLC_DESCRIPTION_SIZE];
    static char line[CLC_QRY_LINE_SIZE];
    for (;;) {
        Attrib attrib;
        ServerAttrib sAttr;
        uint32 fsID = 0;
        RetCode rc = kind == CLC_QRY_BACKUP
                         ? cuGetBackQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name),
                                            &attrib, &sAttr)
                         : cuGetArchQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name),
                                            &attrib, &sAttr, description, sizeof(description));
        if (rc == RC_FINISHED)
            return 0;
        if (rc != 0)
            return (int)rc;
        char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
        dateFmt(&sAttr.insDate, dateText, timeText);
        const char *fs = clcShownFs(spec, path);
        if (kind == CLC_QRY_BACKUP) {
            // The server answers by insertion only; the date range is the client's.
            if ((cb->fromDateGiven && dateCmp(&sAttr.insDate, &cb->fromDate) < 0) ||
                (cb->toDateGiven && dateCmp(&sAttr.insDate, &cb->toDate) > 0))
                continue;
            const char *mc = policy != nullptr ? psqGetMCName(policy, attrib.mcId, 1) : nullptr;
            char mcName[64];
            snprintf(mcName, sizeof(mcName), "%s", mc != nullptr ? mc : "");
            if (attrib.attrOrigin == CLC_ORIGIN_API) {
                ScaleFileSizeBa(attrib, sAttr, dateText, timeText, line, spec, path, name, mcName);
            } else {
                char sizeText[32];
                if (itoca64((uint32)(attrib.size >> 32), (uint32)attrib.size, sizeText,
                            sizeof(sizeText)) == nullptr)
                    sizeText[0] = '\0';
                clcBackLine(line, sizeof(line), sizeText, dateText, timeText, mcName,
                            sAttr.state == CU_STATE_ACTIVE ? 'A' : 'I', fs, path, name);
            }
        } else {
            char expText[DATE_TEXT_SIZE + 64];
            uint8 year[2] = {sAttr.expDate.year[0], sAttr.expDate.year[1]};
            if (((year[0] << 8) | year[1]) == DATE_PLUS_INFINITE_YEAR)
                snprintf(expText, sizeof(expText), "%s", never);
            else
                dateFmt(&sAttr.expDate, expText, nullptr);
            if (attrib.attrOrigin == CLC_ORIGIN_API) {
                ScaleFileSizeAr(attrib, sAttr, dateText, timeText, line, spec, path, name, expText,
                                description);
            } else {
                char sizeText[32];
                if (itoca64((uint32)(attrib.size >> 32), (uint32)attrib.size, sizeText,
                            sizeof(sizeText)) == nullptr)
                    sizeText[0] = '\0';
                clcArchLine(line, sizeof(line), sizeText, dateText, timeText, fs, path, name,
                            expText, description);
            }
        }
        (*count)++;
        if (HvcDisplayResp(line, kind, &gLineCount) != 0) {
            nlprintf(11323);
            cuFlushServerStream(sess);
            nlprintf(11324);
            return RC_USER_QUIT;
        }
    }
}

// One query of the operand's objects and its lines: 0 or the failure, reported here.
static int queryOnce(int kind, fileSpec_t *spec, const char *node, const char *owner,
                     uint8 selector, uint8 state, int *count)
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    RetCode rc = cuBeginTxn(sess);
    if (rc == 0 && kind == CLC_QRY_BACKUP) {
        rc = cuBackQry(sess, node, spec, selector, 0, 0, owner, state, 2,
                       cb->pitDateGiven ? &cb->pitDate : nullptr);
    } else if (rc == 0) {
        const char *description = cb->description[0] != '\0' ? cb->description : "*";
        rc = cuArchQry(sess, node, spec, selector, 0, 0, owner, 2,
                       cb->fromDateGiven ? &cb->fromDate : nullptr,
                       cb->toDateGiven ? &cb->toDate : nullptr, nullptr, nullptr, description);
    }
    if (rc != 0) {
        nlprintf(1091);
        return CLC_RESULT_FAILED;
    }
    rc = (RetCode)PrintQryResp(spec, kind, count);
    if (rc != 0 && rc != RC_NOTHING_FOUND) {
        ProcessError2((int32)rc, sess, cb->operands[1], nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_FAILED;
    }
    return 0;
}

int QueryBA(int kind)
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    if (cb->operandCount < 2 || cb->operands[1] == nullptr) {
        nlprintf(1079);
        return CLC_RESULT_FAILED;
    }
    const char *operand = cb->operands[1];
    // Signed on again for the policy set of the node asked for: its class names are shown.
    int rc = (int)CheckSession(sess, 1);
    if (rc != 0) {
        ProcessError2(rc, sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
        return CLC_RESULT_NOT_RUN;
    }
    if (cb->pitDateGiven && !sess->sessTestFuncMap(sess, FUNC_POINT_IN_TIME)) {
        nlprintf(1093);
        return CLC_RESULT_FAILED;
    }
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    const char *owner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
    CorrSTable *table = clcServerTable();
    fileSpec_t *spec =
        table != nullptr ? parseRestOperand(operand, node, nullptr, table, sess) : nullptr;
    if (spec == nullptr) {
        // The parser has said why an over-long operand is refused.
        if (fmParseLastRc() != RC_PATH_TOO_LONG)
            nlprintf(1081, operand);
        return CLC_RESULT_FAILED;
    }
    if (spec->fsID == 0) {
        nlprintf(kind == CLC_QRY_BACKUP ? 1084 : 1083, operand);
        fmDeleteFileSpec(spec);
        return CLC_RESULT_FAILED;
    }
    uint8 selector = cb->filesOnly ? SEL_FILES : cb->dirsOnly ? SEL_DIRS : SEL_ALL;
    uint8 state = cb->inactive ? (uint8)STATE_ANY : (uint8)CU_STATE_ACTIVE;
    clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
    bool subdir = o != nullptr && o->subdir == 1;  // a toggle: 1 yes, 2 no
    gLineCount = 0;
    HvcDisplayStart();
    int count = 0;
    if (kind == CLC_QRY_BACKUP && cb->dirsOnly && subdir &&
        fmConCat(spec, "*", FM_CONCAT_PATH) != 0) {
        fmDeleteFileSpec(spec);
        return CLC_RESULT_FAILED;
    }
    rc = queryOnce(kind, spec, node, owner, selector, state, &count);
    // Then everything below the operand's directories.
    if (rc == 0 && subdir) {
        char below[3] = {spec->dirDelimiter != '\0' ? spec->dirDelimiter : '/', '*', '\0'};
        if (fmConCat(spec, below, FM_CONCAT_PATH) != 0)
            rc = -1;
        else
            rc = queryOnce(kind, spec, node, owner, selector, state, &count);
    }
    fmDeleteFileSpec(spec);
    if (rc != 0)
        return rc;
    if (count == 0)
        nlfprintf(stderr, 1092);
    return 0;
}
