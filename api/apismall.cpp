// The small session calls: password change, event log and trace.
#include <cstring>
#include "api/apiint.h"
#include "common/com/password.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Changes the node's password, logs an event, or writes a line to the trace for an open handle.
// The first two enter through anEnterCall, which checks the call sequence, and reach
// anFinishStateMachine only when all their work has succeeded. hvkTrace just looks the handle up,
// so it fits between any two calls, even within a transaction.
static const char trSrcFile[] = "apismall.cpp";

// The event text of hvkLogEvent.
enum { MSG_API_EVENT = 14990 };

extern "C" int16_t hvkChangePW(uint32_t handle, const char *oldPassword, const char *newPassword)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_CHANGE_PW, &anchor);
    if (rc != 0)
        return rc;
    if (oldPassword == nullptr || oldPassword[0] == '\0')
        return (int16)API_RC_NO_OLD_PSWD;
    if (newPassword == nullptr || newPassword[0] == '\0')
        return (int16)API_RC_NO_NEW_PSWD;
    // A password of exactly 64 bytes passes and one of 65 is refused, before anything is sent.
    if (strlen(oldPassword) > HVK_PSWD_MAX || strlen(newPassword) > HVK_PSWD_MAX)
        return (int16)API_RC_PSWD_TOO_LONG;
    ApiSessBlock *blk = anchor->sessBlk;
    Sess_o *sess = blk->sess;
    if (sess == nullptr)
        return (int16)API_RC_NO_SESSION;
    clientOptions *o = blk->optObj->optGetOptionP(blk->optObj);
    // Only a process that may keep the node's stored password, or one whose node name came from
    // MACHINENAME, may change the password.
    if (psGetpswdA() == 0 && o->virtualMachine == 0)
        return (int16)API_RC_PSWD_NOT_ALLOWED;
    RetCode nrc = NewPassword(sess, oldPassword, newPassword);
    if (nrc != 0) {
        TRACE(TR_API, "hvkChangePW: rc = %d\n", (int)nrc);
        return (int16)nrc;
    }
    // Finish the session start that an expired password cut short at hvkInit.
    if (blk->corrTable == nullptr) {
        // A null corrTable marks a session that never got its file-space table.
        rc = GetMyFSTable(blk);
        if (rc != 0)
            return rc;
    }
    // Unlike the table above, the policy query is sent after every password change, also in a
    // session that had started normally. NewPassword has succeeded by now, so a code returned from
    // here on does not mean that the old password still holds.
    PolicyObject *policy = sess->sessGetPolicy(sess);
    if (policy == nullptr)
        return (int16)RC_NO_MEMORY;
    nrc = policy->psqSendQuery(policy, sess, sess->sessGetString(sess, SATTR_ACCESSNODE));
    if (nrc != 0)
        return (int16)nrc;
    return anFinishStateMachine(anchor);
}

extern "C" int16_t hvkLogEvent(uint32_t handle, ApiLogEvent *logEvent)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_LOG_EVENT, &anchor);
    if (rc != 0)
        return rc;
    if (logEvent == nullptr || logEvent->message == nullptr)
        return (int16)RC_INVALID_PARM;
    // The scan stops after 1025 bytes, however long the text: 1024 characters pass, and a count of
    // 1025 is too long.
    if (strnlen(logEvent->message, HVK_EVENT_MAX + 1) > HVK_EVENT_MAX)
        return (int16)API_RC_EVENT_TOO_LONG;
    Sess_o *sess = anchor->sessBlk->sess;
    if (sess == nullptr)
        return (int16)API_RC_NO_SESSION;
    // The session is checked for a local event as well, so HVK_LOG_LOCAL also fails on a session
    // that does not pass.
    RetCode crc = CheckSession(sess, 1);
    if (crc != 0)
        return (int16)crc;
    uint8 flags;
    switch (logEvent->logType) {
    case HVK_LOG_SERVER:
        flags = CU_EV_NEWLINE | CU_EV_SERVER;
        break;
    case HVK_LOG_LOCAL:
        flags = CU_EV_NEWLINE | CU_EV_ERRLOG;
        break;
    // HVK_LOG_BOTH and any unknown type, such as 7, end here, so an event is not lost because of
    // its type.
    default:
        flags = CU_EV_NEWLINE | CU_EV_ERRLOG | CU_EV_SERVER;
        break;
    }
    crc = cuLogEvent(flags, sess, MSG_API_EVENT, logEvent->message);
    if (crc != 0)
        return (int16)crc;
    // Flushes the event now, so that it does not wait for a later call on this session.
    crc = sess->sessFlushVerb(sess);
    if (crc != 0)
        return (int16)crc;
    TRACE(TR_API, "hvkLogEvent: logFlags  = %#8.8x message is '%s' .\n", (unsigned)flags,
          logEvent->message);
    return anFinishStateMachine(anchor);
}

extern "C" int16_t hvkTrace(uint32_t handle, const char *text)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    // The text is an argument and not the format, so percent signs in it are printed as they are.
    // A null or empty text writes nothing and still returns 0.
    if (text != nullptr && text[0] != '\0')
        TRACE(TR_API, "hvkTrace: %s\n", text);
    return 0;
}
