// hvkChangePW: the password of the signed-on node changed on the server.
#include <cstring>
#include "api/apiint.h"
#include "common/com/password.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apipswd.cpp";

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
        rc = GetMyFSTable(blk);
        if (rc != 0)
            return rc;
    }
    PolicyObject *policy = sess->sessGetPolicy(sess);
    if (policy == nullptr)
        return (int16)RC_NO_MEMORY;
    nrc = policy->psqSendQuery(policy, sess, sess->sessGetString(sess, SATTR_ACCESSNODE));
    if (nrc != 0)
        return (int16)nrc;
    return anFinishStateMachine(anchor);
}
