// Session control: CheckSession, Logon and its answers to a refused sign-on, OpenSess, IsConnected, ConnectionInfo.
#include <cstring>
#include "common/com/loginhook.h"
#include "common/com/password.h"
#include "common/com/pswdfi.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cusignon.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/cu/cuoptsrvr.h"
#include "common/pol/polobj.h"
#include "common/unx/psfile.h"
#include "common/unx/psident.h"
#include "common/com/pswdfile.h"
#include "common/unx/pspswd.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

// Brings a session from uninitialised to signed on and checks that it is still usable.
// CheckSession pings the server, calls Logon when that fails, and on a full check fetches the
// server's options and policy. Logon collects node name and password through the login callback,
// stores them in the session, then repeats OpenSess up to a limit while the answers allow another
// try. A failure in that loop or in the policy query ends in Logoff, whereas a failed
// initialisation returns straight away.
static const char trSrcFile[] = "sesscntl.cpp";

enum { SRV_BIT_ENHANCED = 6 };

// The process's option object; the session's own when the program set none.
static optionObject *optionObjectOf(Sess_o *sess)
{
    optionObject *obj = optGetThreadOptionObjectP();
    if (obj == nullptr) {
        clientOptions *o = sessGetOptions(sess);
        obj = o != nullptr ? o->optObjP : nullptr;
    }
    return obj;
}

uint32 IsConnected(Sess_o *sess)
{
    // The ping is sent only when the state says signed on. A session still marked so whose server
    // no longer answers gives 0, which makes CheckSession log on again.
    return sess->sessIsSignedOn(sess) && cuPing(sess) == 0 ? 1 : 0;
}

RetCode OpenSess(Sess_o *sess)
{
    RetCode rc = sess->sessOpen(sess);
    if (rc == 0)
        rc = sess->NegotiateSession(sess);
    if (rc == 0) {
        // The owner is only a default: an access owner already set is kept. This relies on the
        // setter for the owner having put the same text in both fields earlier, or on a later
        // explicit choice.
        const char *accessOwner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
        if (accessOwner == nullptr || accessOwner[0] == '\0')
            sess->sessSetString(sess, SATTR_ACCESSOWNER, sess->sessGetString(sess, SATTR_OWNER));
    }
    return rc;
}

RetCode CheckSession(Sess_o *sess, uint32 full)
{
    optionObject *obj = optionObjectOf(sess);
    PolicyObject *policy = sess->sessGetPolicy(sess);
    if (!IsConnected(sess)) {
        RetCode rc = Logon(sess);
        if (rc != 0)
            return rc;
    }
    if (full == 1 && sess->sessTestFuncMap(sess, SRV_BIT_ENHANCED) &&
        sess->sessGetUint8(sess, SATTR_SESSIONTYPE) < 6) {
        // Values from both server sources go before the query, since those the server no longer
        // sends would otherwise linger.
        if (obj != nullptr)
            obj->optTypeFreeOptions(obj, OPT_SRC_SERVER_DEF | OPT_SRC_SERVER_FORCE);
        // A failed option query is logged but does not fail the check; the policy query below
        // still runs.
        RetCode rc = optSendQuery(sess);
        if (rc == RC_NOTHING_FOUND)
            TRACE(TR_CONFIG, "checkSession(): optSendQuery(): RC_ABORT_NO_MATCH\n");
        else if (rc != 0)
            trLogPrintf(trSrcFile, __LINE__, TR_CONFIG,
                        "checkSession(): optSendQuery(): reasoncode = %d \n", (int)rc);
    }
    if (Trace[TR_CONFIG] && obj != nullptr)
        obj->optDisplay(obj);
    if (full != 1)
        return 0;
    // Reached with the session signed on, and it stays so; the failed policy query further down
    // does log off.
    if (policy == nullptr)
        return RC_NO_MEMORY;
    RetCode rc = policy->psqSendQuery(policy, sess, sess->sessGetString(sess, SATTR_ACCESSNODE));
    if (rc != 0)
        Logoff(sess);
    return rc;
}

// Login request 1, the session password of a prompted client and the start-up values, then
// the initialisation.
static RetCode logonInit(Sess_o *sess, clientOptions *o, int32 clientType)
{
    char password[LOGIN_PASSWORD_SIZE];
    memset(password, 0, sizeof(password));
    // A GUI administrator on session type 7 starts with an empty password. The copy stops one byte
    // short, so the zero from the memset ends the text.
    if (!(sess->sessGetUint8(sess, SATTR_SESSIONTYPE) == 7 && clientType == ctGUIAdmin))
        memcpy(password, o->curVerifier, sizeof(password) - 1);
    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    // The callback works on the option's own node name, so a changed name stays in the options and
    // reaches sessFillSCBstartUp below. The password goes through the local buffer instead.
    login.u.login.nodeName = o->nodeName;
    login.u.login.nodeNameSize = sizeof(o->nodeName);
    login.u.login.password = password;
    login.u.login.passwordSize = sizeof(password);
    login.u.login.askPassword = o->passwordaccess == SESS_PASSWORD_GENERATE ? 0 : 1;
    login.u.login.clientUseP = sess->sessGetClientUseP(sess);
    uint32 answer = gsLoginCallback(LOGIN_REQ_LOGIN, &login);
    // The callback may fill both buffers to the last byte, so they are terminated before being
    // read as strings.
    o->nodeName[sizeof(o->nodeName) - 1] = '\0';
    password[sizeof(password) - 1] = '\0';
    if (answer == LOGIN_CANCELLED) {
        hvWipe(password, sizeof(password));
        return LOGIN_CANCELLED;
    }
    // An empty answer leaves the session's password as it was, and with generated passwords the
    // buffer is never taken over.
    if (o->passwordaccess != SESS_PASSWORD_GENERATE && password[0] != '\0')
        sess->sessSetPassword(sess, password);
    hvWipe(password, sizeof(password));
    sess->sessFillSCBstartUp(sess, o->tcpserveraddress, (uint32)o->tcpport, o->nodeName,
                             (uint16)o->commmethod, (uint32)o->largecommbuffers, o->language);
    return sess->sessInit(sess);
}

// The success block of login request 7.
static void reportSuccess(Sess_o *sess)
{
    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    login.u.success.one = 1;
    login.u.success.serverName = sess->sessGetString(sess, SATTR_SERVERNAME);
    login.u.success.serverType = sess->sessGetString(sess, SATTR_SERVERTYPE);
    sess->sessGetServerLevel(sess, &login.u.success.version, &login.u.success.release,
                             &login.u.success.level, &login.u.success.sublevel);
    login.u.success.compression = sess->sessGetUint8(sess, SATTR_COMPRESSION);
    sess->sessGetDate(&login.u.success.serverDate, sess, SATTR_SERVERDATE);
    sess->sessGetDate(&login.u.success.lastAccess, sess, SATTR_LASTACCESS);
    gsLoginCallback(LOGIN_REQ_SUCCESS, &login);
}

RetCode Logon(Sess_o *sess)
{
    clientOptions *o = sessGetOptions(sess);
    optionObject *obj = optionObjectOf(sess);
    int32 clientType = 0;
    RetCode rc = optGetClientType(obj, &clientType);
    if (rc != 0)
        return rc;
    if (o == nullptr)
        return RC_INVALID_PARM;

    // Prompting and start-up values belong to the first logon; a session in any other state keeps
    // those it has.
    if (sess->sessIsUninit(sess)) {
        rc = logonInit(sess, o, clientType);
        if (rc != 0)
            return rc;
    } else if (sess->sessIsTransErr(sess)) {
        // A session left in the wrong state starts again from a fresh initialisation.
        rc = sess->sessInit(sess);
        if (rc != 0)
            return rc;
    }
    loginReportStatus(LOGIN_SC_CONNECTING, o->nodeName, nullptr);

    // A password record exists when the session was created for generated passwords. psExtPEnable
    // is undone after the loop, so the loop must be left by break; a return inside it would skip
    // psExtPDisable.
    hvBool_t stored = sess->sessGetpswdFIp(sess) != nullptr;
    if (stored)
        psExtPEnable();
    uint8 type = sess->sessGetUint8(sess, SATTR_SESSIONTYPE);
    // Every open counts, the one after a stored password was deleted too: a server that keeps
    // refusing cannot hold the client in the loop.
    uint32 opens = 0;
    for (;;) {
        rc = OpenSess(sess);
        opens++;
        if (rc == RC_SIGNON_NODE_UNKNOWN) {
            if (type < 6) {
                // Open registration needs the server's setting to be 1 and a client outside these
                // three kinds; otherwise the unknown-node code stands as the result.
                if (sess->sessGetUint8(sess, SATTR_REGISTRATION) == 1 && clientType != ctCLAPI &&
                    clientType != ctDICAD && clientType != ctDIAgent)
                    rc = OpenRegistration(sess);
                break;
            }
            loginStruct_t login;
            memset(&login, 0, sizeof(login));
            login.u.registration.nodeName = o->nodeName;
            // The new password is typed straight into the session field, so there is no local copy
            // to wipe.
            login.u.registration.password = sess->sessGetPasswordAddr(sess);
            login.u.registration.passwordSize = SESS_PASSWORD_SIZE;
            uint32 answer = gsLoginCallback(LOGIN_REQ_REGISTER, &login);
            sess->sessGetPasswordAddr(sess)[SESS_PASSWORD_SIZE - 1] = '\0';
            if (answer != 0) {
                // The callback may have changed the name in the options. Setting it again also
                // resets the access node; the next open uses both.
                sess->sessSetString(sess, SATTR_NODENAME, o->nodeName);
                if (opens < SC_LOGON_TRIES)
                    continue;
            }
            break;
        }
        if (rc == RC_SIGNON_PSWD_EXPIRED) {
            rc = PasswordExpired(sess);
            break;
        }
        if (rc == RC_AUTH_FAILURE) {
            // Cleared in both branches below, so that the next open cannot send the refused
            // password again.
            sess->sessClearPassword(sess);
            if (!stored) {
                loginReportStatus(LOGIN_SC_REFUSED, o->nodeName, nullptr);
                if (opens < SC_LOGON_TRIES)
                    continue;
                break;
            }
            // The server's word is enough to drop the stored password: it is how a changed
            // password is recovered, but it must leave a trace.
            trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                        "Logon: the server refused the stored password; the password file is deleted.\n");
            psDeletePasswordFile(sess);
            // A retry needs a process that may read the stored password itself; otherwise, or when
            // the opens are used up, the refusal is reported.
            if (psGetpswdA() && opens < SC_LOGON_TRIES)
                continue;
            loginReportStatus(LOGIN_SC_REFUSED, o->nodeName, nullptr);
            break;
        }
        break;
    }
    // Switched off before Logoff and the success callback, so neither runs with it enabled.
    if (stored)
        psExtPDisable();
    TRACE(TR_TRUSTED, "Eff uid after disable = %d, rc=%d. \n", (int)psGetEuid(), (int)rc);
    if (rc != 0) {
        Logoff(sess);
        return rc;
    }
    reportSuccess(sess);
    return 0;
}

void ConnectionInfo(Sess_o *sess)
{
    enum { TEXT_SIZE = 256 };
    char version[TEXT_SIZE] = "", last[TEXT_SIZE] = "", backDel[TEXT_SIZE] = "",
         archDel[TEXT_SIZE] = "";
    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    // Goes by the recorded state without a ping, so a connection that has dropped unnoticed still
    // shows its last known values.
    if (sess->sessIsSignedOn(sess)) {
        uint16 v = 0, r = 0, l = 0, s = 0;
        sess->sessGetServerLevel(sess, &v, &r, &l, &s);
        nlsnprintf(version, sizeof(version), 11371, (int)v, (int)r, (int)l, (int)s);
        nfDate date;
        sess->sessGetDate(&date, sess, SATTR_LASTACCESS);
        char dateText[DATE_TEXT_SIZE] = "", timeText[DATE_TEXT_SIZE] = "";
        dateFmt(&date, dateText, timeText);
        nlsnprintf(last, sizeof(last), 11372, dateText, timeText);
        nlsnprintf(backDel, sizeof(backDel),
                   sess->sessGetUint8(sess, SATTR_BACKDELETE) == 1 ? 11373 : 11374);
        nlsnprintf(archDel, sizeof(archDel),
                   sess->sessGetUint8(sess, SATTR_ARCHDELETE) == 1 ? 11373 : 11374);
        login.u.connInfo.serverName = sess->sessGetString(sess, SATTR_SERVERNAME);
        login.u.connInfo.serverType = sess->sessGetString(sess, SATTR_SERVERTYPE);
    } else {
        login.u.connInfo.serverName = "NOT CONNECTED";
        login.u.connInfo.serverType = "";
    }
    login.u.connInfo.serverVersion = version;
    login.u.connInfo.lastAccess = last;
    login.u.connInfo.backupDelete = backDel;
    login.u.connInfo.archiveDelete = archDel;
    // The node name is a pool string and null while unset, hence the substitute; the three below
    // are fixed fields and have an address from the start.
    const char *node = sess->sessGetString(sess, SATTR_NODENAME);
    login.u.connInfo.nodeName = node != nullptr ? node : "";
    login.u.connInfo.owner = sess->sessGetString(sess, SATTR_OWNER);
    login.u.connInfo.accessNode = sess->sessGetString(sess, SATTR_ACCESSNODE);
    login.u.connInfo.accessOwner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
    gsLoginCallback(LOGIN_REQ_CONNINFO, &login);
}
