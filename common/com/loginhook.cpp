// The library's default login hook, for programs with nobody to ask, and the status-report helper.
#include "common/com/loginhook.h"
#include <cstring>
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "loginhook.cpp";

__attribute__((weak)) uint32 gsLoginCallback(uint16 request, loginStruct_t *login)
{
    (void)login;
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

void loginReportStatus(uint16 subCode, const char *nodeName, const char *insert)
{
    loginStruct_t login;
    memset(&login, 0, sizeof(login));
    login.u.status.nodeName = nodeName;
    login.u.status.subCode = subCode;
    login.u.status.insert = insert;
    gsLoginCallback(LOGIN_REQ_STATUS, &login);
}
