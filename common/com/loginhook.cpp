// gsLoginCallback through the host record, its default for programs with nobody to ask, and the
// status-report helper.
#include "common/com/loginhook.h"
#include <cstdio>
#include <cstring>
#include "common/com/sessobj.h"
#include "common/opt/optobj.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Routes login requests to the host program's callback, or answers them itself when none is
// registered. Status reports take the same route, with their answer dropped.
static const char trSrcFile[] = "loginhook.cpp";

// Requests that need a person fail at once instead of waiting; plain notices count as done.
static uint32 nobodyToAsk(uint16 request)
{
    switch (request) {
    case LOGIN_REQ_EXPIRED:
    case LOGIN_REQ_CHANGE:
    case LOGIN_REQ_REGISTER:
        TRACE(TR_SESSION, "gsLoginCallback: request %u needs a user; cancelled.\n", (unsigned)request);
        return LOGIN_CANCELLED;
    case LOGIN_REQ_PASSWORD:
        TRACE(TR_SESSION, "gsLoginCallback: a password is needed and nobody can give one.\n");
        return RC_AUTH_FAILURE;
    default:
        return 0;
    }
}

uint32 gsLoginCallback(uint16 request, loginStruct_t *login)
{
    if (hvHost().loginCallback != nullptr)
        return hvHost().loginCallback(request, login);
    return nobodyToAsk(request);
}

void loginReportStatus(uint16 subCode, const char *nodeName, const char *insert)
{
    loginStruct_t login;
    // Zeroing leaves the ignored members of the status block null for the hook.
    memset(&login, 0, sizeof(login));
    login.u.status.nodeName = nodeName;
    login.u.status.subCode = subCode;
    login.u.status.insert = insert;
    gsLoginCallback(LOGIN_REQ_STATUS, &login);
}

bool loginTakeGivenPassword(char *password, uint16 size)
{
    // One flag serves the whole process, not one session. It is set only when a password is really
    // handed over, so an earlier call that found none does not use up the single chance.
    static bool offered = false;
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    if (offered || o == nullptr || o->passwordaccess != SESS_PASSWORD_GENERATE ||
        o->curVerifier[0] == '\0' || password == nullptr || size == 0)
        return false;
    offered = true;
    // Cuts to fit: a size of 65 keeps 64 characters and the NUL.
    snprintf(password, size, "%s", o->curVerifier);
    return true;
}
