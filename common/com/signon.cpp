// Sign-on steps: identify, sign on (plain or enhanced), authenticate, and the administrator's sign-on.
#include "common/com/signon.h"
#include <cassert>
#include "common/com/authent.h"
#include "common/com/pswdfi.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessstate.h"
#include "common/cu/cusignon.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "signon.cpp";

// Server function map bits the sign-on tests.
enum { SRV_BIT_LARGE_BUFFERS = 5, SRV_BIT_ENHANCED = 6 };

void Logoff(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->sessClose(sess);
}

void Disconnect(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->sessTerminate(sess);
}

RetCode scIdentifyTheSession(Sess_o *sess)
{
    RetCode rc = cuIdentify(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20013, (int)rc);
        Logoff(sess);
        return rc;
    }
    rc = cuIdentifyResp(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20014, (int)rc);
        Logoff(sess);
    }
    return rc;
}

// A failed sign-on answer: the server waits for the close, so no SignOff goes out.
static RetCode signOnAnswerFailed(Sess_o *sess, RetCode rc)
{
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20016, (int)rc);
    sess->sessSetUint8(sess, SATTR_ERRORFLAG, 1);
    Logoff(sess);
    return rc;
}

RetCode scSignOnTheSession(Sess_o *sess)
{
    if (!sess->sessTestFuncMap(sess, SRV_BIT_LARGE_BUFFERS) &&
        sess->sessGetBool(sess, SATTR_LARGEBUFFERS)) {
        TRACE_NLS(TR_SESSION, 20777);
        sess->sessSetBool(sess, SATTR_LARGEBUFFERS, 0);
    }
    pswdFAddserverName(sess);
    RetCode rc = cuSignOn(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20015, (int)rc);
        Logoff(sess);
        return rc;
    }
    if (sess->sessGetUint8(sess, SATTR_SIGNONKIND) == 2 &&
        sess->sessTestFuncMap(sess, SRV_BIT_ENHANCED)) {
        rc = cuSignOnEnhanced(sess);
        if (rc != 0) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20015, (int)rc);
            Logoff(sess);
            return rc;
        }
        rc = cuSignOnEResp(sess);
        if (rc != 0)
            return signOnAnswerFailed(sess, rc);
    }
    rc = cuSignOnResp(sess);
    if (rc == RC_SIGNON_NOTICE)
        rc = 0;
    if (rc != 0)
        return signOnAnswerFailed(sess, rc);
    return 0;
}

// The AuthResult that ends every sign-on but a registration's.
static RetCode readAuthResult(Sess_o *sess)
{
    RetCode rc = cuGetAuthResult(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20021, (int)rc);
        Logoff(sess);
    }
    return rc;
}

RetCode scAuthenticateTheSession(Sess_o *sess)
{
    if (sess->sessGetUint8(sess, SATTR_SESSIONTYPE) == 2)
        return 0;
    uint8 auth = sess->sessGetUint8(sess, SATTR_AUTHENTICATION);
    // A key of an earlier sign-on must not outlive it: without authentication the key is zero,
    // as the server's is.
    static const uint8 zeroKey[SESS_SESSKEY_SIZE] = {0};
    sess->sessSetSessKey(sess, zeroKey);
    if (auth == 0) {
        TRACE_NLS(TR_SESSION, 20017);
        sess->sessSetUint8(sess, SATTR_AUTHENTICATED, 0);
        return readAuthResult(sess);
    }
    if (auth != 1) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20020, (int)auth);
        Logoff(sess);
        return RC_PROTOCOL_ERROR;
    }
    TRACE_NLS(TR_VERBINFO, 20018);
    RetCode rc = Authenticate(sess);
    if (rc != 0) {
        // The server still sends its verdict after a wrong echo: take it off the line.
        if (rc == RC_AUTH_FAILURE && sess->sessGetUint8(sess, SATTR_ERRORFLAG) == 1)
            cuGetAuthResult(sess);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20019, (int)rc);
        Logoff(sess);
        return rc;
    }
    return readAuthResult(sess);
}

RetCode NegotiateSession(Sess_o *sess)
{
    RetCode rc = scIdentifyTheSession(sess);
    if (rc == 0)
        rc = scSignOnTheSession(sess);
    if (rc == 0)
        rc = scAuthenticateTheSession(sess);
    return rc;
}

RetCode scInitializeTheSession(Sess_o *sess)
{
    if (sess->sessIsUninit(sess)) {
        clientOptions *o = sessGetOptions(sess);
        if (o != nullptr)
            sess->sessFillSCBstartUp(sess, o->tcpserveraddress, (uint32)o->tcpport, o->nodeName,
                                     (uint16)o->commmethod, (uint32)o->largecommbuffers,
                                     o->language);
        RetCode rc = sess->sessInit(sess);
        if (rc != 0)
            return rc;
    }
    return sess->sessOpen(sess);
}

RetCode scSignOnAsAdmin(Sess_o *sess, const char *admin, char *password, uint16 passwordLength)
{
    RetCode rc = cuSignOnAsAdmin(sess, admin, password, passwordLength);
    if (rc != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "scSignOnAsAdmin: Error %d sending SignOnAsAdmin verb to server\n", (int)rc);
        return rc;
    }
    rc = cuSignOnAsAdminResp(sess);
    if (rc != 0)
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "scSignOnAsAdmin: Error %d receiving SignOnAsAdminResp verb from server\n", (int)rc);
    return rc;
}
