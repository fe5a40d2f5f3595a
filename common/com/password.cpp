// Session passwords: the password fetch, password change, expired passwords (prompted or generated) and open registration.
#include "common/com/password.h"
#include <cstdio>
#include <cstring>
#include "common/com/loginhook.h"
#include "common/com/pswdfi.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuopenreg.h"
#include "common/cu/cusignon.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/com/pswdfile.h"
#include "common/unx/pspswd.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

// Obtains, changes and registers node passwords by asking the login hook and then talking to the
// server. The session's own password field is the meeting point: the hook can fill it in place and
// sign-on uses what it holds. A change switches the session type for its own sign-on, sends the
// new password with cuUpdVerifier, and updates the session's field only after the server has
// accepted it. The stored-password file follows after that, where one is kept. Local copies of new
// passwords are wiped before the methods return.
static const char trSrcFile[] = "password.cpp";

// Session types of the password sessions.
enum { ST_REGISTRATION = 2, ST_NODE_PSWD = 3, ST_FIRST_ADMIN = 6, ST_ADMIN_PSWD = 8 };

// Gives an empty string instead of null, so hooks and status reports can use the name without a
// test.
static const char *nodeOf(Sess_o *sess)
{
    const char *node = sess->sessGetString(sess, SATTR_NODENAME);
    return node != nullptr ? node : "";
}

// The thread's option object takes precedence; the session's options are used only when the thread
// has none.
static RetCode clientTypeOf(Sess_o *sess, int32 *type)
{
    optionObject *obj = optGetThreadOptionObjectP();
    if (obj == nullptr) {
        clientOptions *o = sessGetOptions(sess);
        obj = o != nullptr ? o->optObjP : nullptr;
    }
    return optGetClientType(obj, type);
}

// The session type a password update runs under, for the type the session has now.
static uint8 passwordSessionType(uint8 type)
{
    // Types 0 to 5 give 3, and 6 and above give 8. A session already at 3 or 8 therefore keeps its
    // type.
    return type < ST_FIRST_ADMIN ? ST_NODE_PSWD : ST_ADMIN_PSWD;
}

// Reports that the stored-password file could not be written (sub-code 14, its name).
static void reportFileNotWritten(Sess_o *sess)
{
    char *name = nullptr;
    pswdFGetPswdFileName(sess, &name);
    loginReportStatus(LOGIN_SC_FILE_WRITE, nullptr, name != nullptr ? name : "");
}

// Asks only when the field is empty, so it can serve as the session's password fetch routine
// without prompting again for a password already known. Returns the hook's answer unchanged.
RetCode GetPassword(Sess_o *sess)
{
    char *field = sess->sessGetPasswordAddr(sess);
    if (field[0] != '\0')
        return 0;
    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    login.u.needPassword.nodeName = const_cast<char *>(nodeOf(sess));
    login.u.needPassword.password = field;
    login.u.needPassword.passwordSize = SESS_PASSWORD_SIZE;
    login.u.needPassword.clientUseP = sess->sessGetClientUseP(sess);
    uint32 answer = gsLoginCallback(LOGIN_REQ_PASSWORD, &login);
    // The hook writes straight into the session, so the last byte is forced to NUL whatever it
    // left there.
    field[SESS_PASSWORD_SIZE - 1] = '\0';
    // A refused or cancelled request may leave half an entry behind; cleared, it cannot pass for a
    // password at the next call.
    if (answer != 0)
        sess->sessClearPassword(sess);
    return answer;
}

// Changes the password at the user's request. Both passwords may be null or empty, since the hook
// is given the chance to supply them. The session is logged off for the change and, unless its
// type was 0, signed on again afterwards under its former type.
RetCode NewPassword(Sess_o *sess, const char *current, const char *newPassword)
{
    int32 clientType = 0;
    RetCode rc = clientTypeOf(sess, &clientType);
    if (rc != 0)
        return rc;
    clientOptions *o = sessGetOptions(sess);
    if (o == nullptr)
        return RC_INVALID_PARM;
    if (!psGetpswdA() && !o->virtualMachine) {
        loginReportStatus(LOGIN_SC_NOT_ALLOWED, nodeOf(sess), nullptr);
        return RC_AUTH_FAILURE;
    }
    // This has to precede the hook call, because the request block points at this same field as
    // the current password.
    if (current != nullptr && current[0] != '\0')
        sess->sessSetPassword(sess, current);
    else
        sess->sessClearPassword(sess);
    char fresh[LOGIN_PASSWORD_SIZE];
    memset(fresh, 0, sizeof(fresh));
    if (newPassword != nullptr)
        snprintf(fresh, sizeof(fresh), "%.64s", newPassword);

    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    login.u.change.nodeName = const_cast<char *>(nodeOf(sess));
    login.u.change.currentPassword = sess->sessGetPasswordAddr(sess);
    login.u.change.newPassword = fresh;
    login.u.change.newPasswordSize = sizeof(fresh);
    uint32 answer = gsLoginCallback(LOGIN_REQ_CHANGE, &login);
    sess->sessGetPasswordAddr(sess)[SESS_PASSWORD_SIZE - 1] = '\0';
    fresh[sizeof(fresh) - 1] = '\0';
    if (answer != 0) {
        hvWipe(fresh, sizeof(fresh));
        return answer;
    }

    // The change needs a sign-on of its own under the password session type, so the present one
    // ends first.
    Logoff(sess);
    uint8 savedType = sess->sessGetUint8(sess, SATTR_SESSIONTYPE);
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, passwordSessionType(savedType));
    // A session that was never initialised has no connection details yet; they are taken from the
    // options before OpenSess can use it. GetPassword is installed first, so that a sign-on with
    // an empty field can ask for the password.
    if (sess->sessIsUninit(sess)) {
        sess->sessPswdFetch = GetPassword;
        sess->sessFillSCBstartUp(sess, o->tcpserveraddress, (uint32)o->tcpport, o->nodeName,
                                 (uint16)o->commmethod, (uint32)o->largecommbuffers, o->language);
        rc = sess->sessInit(sess);
        if (rc != 0) {
            sess->sessSetUint8(sess, SATTR_SESSIONTYPE, savedType);
            hvWipe(fresh, sizeof(fresh));
            return rc;
        }
    }
    RetCode updateRc = OpenSess(sess);
    if (updateRc == 0)
        updateRc = cuUpdVerifier(sess, fresh);
    // The server has accepted the change at this point. A file that cannot be written is therefore
    // reported but leaves the result at 0, because the new password is already in force.
    if (updateRc == 0) {
        sess->sessSetPassword(sess, fresh);
        pswdFIsetWritePswd(sess->sessGetpswdFIp(sess));
        if (pswdFCleanUp(sess) == -1)
            reportFileNotWritten(sess);
        loginReportStatus(LOGIN_SC_CHANGED, nodeOf(sess), nullptr);
        if (sess->sessGetUint8(sess, SATTR_AUTHENTICATION) == 0)
            loginReportStatus(LOGIN_SC_CHANGED_NO_AUTH, nodeOf(sess), nullptr);
    } else {
        // After a failure the field may hold a wrong current password, so it is emptied rather
        // than tried again.
        sess->sessClearPassword(sess);
        loginReportStatus(LOGIN_SC_NOT_CHANGED, nodeOf(sess), nullptr);
        // These two client types get the same code, RC_AUTH_FAILURE, for whatever made the update
        // fail.
        if (clientType == ctCLAPI || clientType == ctDIAgent)
            updateRc = RC_AUTH_FAILURE;
    }
    hvWipe(fresh, sizeof(fresh));

    Logoff(sess);
    if (savedType == 0) {
        Disconnect(sess);
        return updateRc;
    }
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, savedType);
    rc = Logon(sess);
    // A change that did not happen is never reported as done, whatever the new sign-on says.
    return updateRc != 0 ? updateRc : rc;
}

// A session with a password file record gets a generated password, and one without it prompts.
// Both helpers put the session type back before they return, so the OpenSess at the end signs on
// with the new password under the original type.
RetCode PasswordExpired(Sess_o *sess)
{
    RetCode rc = sess->sessGetpswdFIp(sess) == nullptr ? PasswordExpiredPrompt(sess)
                                                         : sess->PasswordExpiredGenerate(sess);
    if (rc != 0) {
        loginReportStatus(LOGIN_SC_NOT_CHANGED, nodeOf(sess), nullptr);
        return rc;
    }
    loginReportStatus(LOGIN_SC_CHANGED, nodeOf(sess), nullptr);
    Logoff(sess);
    return OpenSess(sess);
}

// Leaves the session open under the password type's sign-on when it succeeds; PasswordExpired logs
// it off and opens it again. The status reports are also left to that caller.
RetCode PasswordExpiredPrompt(Sess_o *sess)
{
    int32 clientType = 0;
    RetCode rc = clientTypeOf(sess, &clientType);
    if (rc != 0)
        return rc;
    char fresh[LOGIN_PASSWORD_SIZE];
    memset(fresh, 0, sizeof(fresh));
    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    // For ctCLAPI the request block stays zeroed, so the hook gets no buffers to fill. Other
    // client types must pass the psGetpswdA test before the user is asked.
    if (clientType != ctCLAPI) {
        if (!psGetpswdA()) {
            nlfprintf(stderr, 1831);
            return RC_AUTH_FAILURE;
        }
        login.u.expired.nodeName = const_cast<char *>(nodeOf(sess));
        login.u.expired.currentPassword = sess->sessGetPasswordAddr(sess);
        login.u.expired.newPassword = fresh;
        login.u.expired.newPasswordSize = sizeof(fresh);
    }
    uint32 answer = gsLoginCallback(LOGIN_REQ_EXPIRED, &login);
    sess->sessGetPasswordAddr(sess)[SESS_PASSWORD_SIZE - 1] = '\0';
    fresh[sizeof(fresh) - 1] = '\0';
    if (answer != 0) {
        hvWipe(fresh, sizeof(fresh));
        return answer;
    }
    uint8 savedType = sess->sessGetUint8(sess, SATTR_SESSIONTYPE);
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, passwordSessionType(savedType));
    // Signs on with the current password, which the hook may just have corrected in the session's
    // field; only then can the new one be sent.
    rc = OpenSess(sess);
    if (rc == 0)
        rc = cuUpdVerifier(sess, fresh);
    if (rc == 0)
        sess->sessSetPassword(sess, fresh);
    hvWipe(fresh, sizeof(fresh));
    // Restored on success and failure alike, since later sign-ons read the type from the session.
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, savedType);
    return rc;
}

// Replaces an expired password without asking anyone. The steps run as a chain in which each needs
// a 0 from the one before, and the server is given the new password only after the file check, the
// sign-on, the generation and the pswdFGetPassword call have all succeeded.
RetCode PasswordExpiredGenerate(Sess_o *sess)
{
    uint8 savedType = sess->sessGetUint8(sess, SATTR_SESSIONTYPE);
    // The generated password exists nowhere but in the file: unless the file can be written,
    // the server must not be given it.
    if (psCheckPswdFile(sess) != 0) {
        reportFileNotWritten(sess);
        return RC_PSWD_FILE_OPEN;
    }
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, ST_NODE_PSWD);
    RetCode rc = OpenSess(sess);
    if (rc == 0) {
        char generated[PSWDF_GEN_SIZE];
        rc = pswdFGeneratePswd(generated);
        if (rc == 0)
            rc = pswdFGetPassword(sess);
        if (rc == 0)
            rc = cuUpdVerifier(sess, generated);
        if (rc == 0) {
            sess->sessSetPassword(sess, generated);
            pswdFI *record = sess->sessGetpswdFIp(sess);
            // The marks are set before pswdFCleanUp, which does the writing.
            pswdFIsetWritePswd(record);
            pswdFIsetMailPswd(record);
            // Unlike in NewPassword, a failed write is an error here: no user knows the generated
            // password, so later programs could not sign on with it.
            if (pswdFCleanUp(sess) != 0) {
                trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                            "PasswordExpiredGenerate: the server took the new password, but the password file could not be written.\n");
                reportFileNotWritten(sess);
                rc = RC_PSWD_FILE_OPEN;
            }
        }
        hvWipe(generated, sizeof(generated));
    } else {
        sess->sessClearPassword(sess);
        // Only the server's refusal says the stored password is wrong; a connection that
        // failed says nothing about it.
        if (rc == RC_AUTH_FAILURE)
            psDeletePasswordFile(sess);
    }
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, savedType);
    return rc;
}

// Registers an unknown node with the password and contact the hook supplies, then signs on as that
// node. Returns 0 only when that last sign-on works too.
RetCode OpenRegistration(Sess_o *sess)
{
    if (!psGetpswdA()) {
        loginReportStatus(LOGIN_SC_NO_REGISTER, nullptr, nullptr);
        return RC_SIGNON_NODE_UNKNOWN;
    }
    char contact[LOGIN_CONTACT_SIZE];
    memset(contact, 0, sizeof(contact));
    char *password = sess->sessGetPasswordAddr(sess);
    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    login.u.registration.nodeName = const_cast<char *>(nodeOf(sess));
    login.u.registration.password = password;
    login.u.registration.passwordSize = SESS_PASSWORD_SIZE;
    login.u.registration.contact = contact;
    login.u.registration.contactSize = sizeof(contact);
    uint32 answer = gsLoginCallback(LOGIN_REQ_REGISTER, &login);
    password[SESS_PASSWORD_SIZE - 1] = '\0';
    contact[sizeof(contact) - 1] = '\0';
    // A cancel also drops the connection and sends no status report. Another non-zero answer, such
    // as 137, skips the registration and ends in the failure report below.
    if (answer == LOGIN_CANCELLED) {
        Logoff(sess);
        Disconnect(sess);
        return LOGIN_CANCELLED;
    }

    uint8 savedType = sess->sessGetUint8(sess, SATTR_SESSIONTYPE);
    RetCode rc = answer;
    if (rc == 0) {
        sess->sessSetUint8(sess, SATTR_SESSIONTYPE, ST_REGISTRATION);
        rc = OpenSess(sess);
        if (rc == 0)
            rc = cuOpenReg(sess, password, contact);
        // Put back before the second OpenSess, so that the new node signs on under its normal type
        // and not as a registration.
        sess->sessSetUint8(sess, SATTR_SESSIONTYPE, savedType);
    }
    if (rc == 0) {
        Logoff(sess);
        pswdFIsetWritePswd(sess->sessGetpswdFIp(sess));
        if (pswdFCleanUp(sess) == -1)
            reportFileNotWritten(sess);
        rc = OpenSess(sess);
        if (rc == 0)
            return 0;
    }
    // Reached after a hook error, a failed registration and a failed sign-on following a good one;
    // rc tells them apart.
    loginReportStatus(LOGIN_SC_REGISTER_FAILED, nullptr, nullptr);
    Logoff(sess);
    return rc;
}
