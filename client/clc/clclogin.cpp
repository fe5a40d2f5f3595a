// The login hook of hvkc: node name, password and new-password prompts and the sign-on reports.
#include <cstdio>
#include <cstring>
#include "client/clc/clclogin.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "client/comclc/clsignon.h"
#include "client/comclc/clnewpw.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

static const char trSrcFile[] = "clclogin.cpp";

// A line of at most max characters from standard input into buffer; its newline dropped.
// 0, or -1 at end of input.
static int readLine(char *buffer, size_t size, size_t max)
{
    char line[300];
    if (fgets(line, sizeof(line), stdin) == nullptr) {
        buffer[0] = '\0';
        return -1;
    }
    line[strcspn(line, "\n")] = '\0';
    if (max + 1 < size)
        size = max + 1;
    size_t n = strlen(line);
    if (n > size - 1)
        n = size - 1;
    memcpy(buffer, line, n);
    buffer[n] = '\0';
    return 0;
}

static uint32 DoLoginDialog(char *nodeName, uint16 size)
{
    if (utIsEmptyString(nodeName)) {
        nlfprintf(stderr, 11083);
        fflush(stderr);
        int r = readLine(nodeName, size, 64);
        StrUpper(nodeName);
        fputc('\n', stderr);
        if (r != 0)
            return RC_NO_TERMINAL;
    } else {
        nlprintf(11084, nodeName);
    }
    return 0;
}

static uint32 DoPassword(const char *nodeName, char *password, uint16 size)
{
    fflush(stdout);
    fflush(stderr);
    if (psCanPrompt() != 0)
        return RC_AUTH_FAILURE;
    memset(password, 0, size);
    nlfprintf(stderr, 11085, nodeName != nullptr ? nodeName : "");
    fflush(stderr);
    int r = clUtReadPassword(password, size);
    fputs("\n\n", stderr);
    clcCheckInterrupt();
    // End of input on the terminal would only be met again by another prompt.
    if (r != 0 || clcPasswordEof()) {
        fputc('\n', stdout);
        nlfprintf(stderr, 1839);
        return RC_NO_TERMINAL;
    }
    return password[0] == '\0' ? (uint32)RC_AUTH_FAILURE : 0u;
}

static uint32 DoPasswordExpDialog(const char *nodeName, char *current, char *fresh, uint16 size)
{
    nlfprintf(stderr, 11344);
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    if (o != nullptr && o->passwordaccess == SESS_PASSWORD_GENERATE && !o->virtualMachine)
        nlfprintf(stderr, 1835, o->servername);
    uint32 rc = DoPassword(nodeName, current, 65);
    if (rc == 0)
        rc = GetNewPassword(fresh, size, 11345);
    return rc;
}

static uint32 DoOpenRegDialog(const char *nodeName, char *password, uint16 size, char *contact,
                              uint16 contactSize)
{
    nlfprintf(stderr, 11329, nodeName != nullptr ? nodeName : "");
    uint32 rc = GetNewPassword(password, size, 11086);
    if (rc != 0)
        return rc;
    nlfprintf(stderr, 11087);
    fflush(stderr);
    readLine(contact, contactSize, 255);
    fputc('\n', stderr);
    return 0;
}

static void DoStatus(uint16 subCode, const char *insert)
{
    switch (subCode) {
    case 1: nlfprintf(stderr, 1801); nlfprintf(stderr, 1507); break;
    case 2: nlfprintf(stderr, 1801); break;
    case 4: nlfprintf(stderr, 11312); break;
    case 5: nlfprintf(stderr, 11313); break;
    case 6: nlfprintf(stderr, 1144); break;
    case 10:
        if (psCanPrompt() == 0)
            nlfprintf(stderr, 1051);
        break;
    case 11: nlfprintf(stderr, 1502); break;
    case 12: nlfprintf(stderr, 1503); break;
    case 13: nlfprintf(stderr, 1507); break;
    case 14: nlfprintf(stderr, 1834, insert != nullptr ? insert : ""); break;
    default: break;
    }
}

static const char *orEmpty(const char *s)
{
    return s != nullptr ? s : "";
}

static uint32 DoConnectionInfo(const loginStruct_t *l)
{
    nlprintf(11370);
    nlprintf(11360, orEmpty(l->u.connInfo.serverName));
    nlprintf(11361, orEmpty(l->u.connInfo.serverType));
    nlprintf(11362, orEmpty(l->u.connInfo.serverVersion));
    nlprintf(11365, orEmpty(l->u.connInfo.lastAccess));
    nlprintf(11363, orEmpty(l->u.connInfo.backupDelete));
    nlprintf(11364, orEmpty(l->u.connInfo.archiveDelete));
    nlprintf(11281);
    nlprintf(11366, orEmpty(l->u.connInfo.nodeName));
    nlprintf(11368, utIsEmptyString(l->u.connInfo.owner) ? "root" : l->u.connInfo.owner);
    nlprintf(11281);
    return 0;
}

// With PASSWORDACCESS GENERATE the password given with -password is not the session's: it is
// asked for only when no password is stored yet, and then taken (once: a refused one must not
// be tried again) as the answer a prompt would give, to be stored once the server accepts it.
static bool givenPassword(char *password, uint16 size)
{
    static bool offered = false;
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    if (offered || o == nullptr || o->passwordaccess != SESS_PASSWORD_GENERATE ||
        o->curVerifier[0] == '\0' || password == nullptr || size == 0)
        return false;
    offered = true;
    snprintf(password, size, "%s", o->curVerifier);
    return true;
}

static int interrupted()
{
    return clcInterrupted != 0;
}

static uint32 clcLoginCallback(uint16 request, loginStruct_t *login)
{
    TRACE(TR_SESSION, "gsLoginCallback: request %u\n", (unsigned)request);
    switch (request) {
    case LOGIN_REQ_LOGIN:
        return DoLoginDialog(login->u.login.nodeName, login->u.login.nodeNameSize);
    case LOGIN_REQ_EXPIRED:
        return DoPasswordExpDialog(login->u.expired.nodeName, login->u.expired.currentPassword,
                                   login->u.expired.newPassword, login->u.expired.newPasswordSize);
    case LOGIN_REQ_PASSWORD:
        if (givenPassword(login->u.needPassword.password, login->u.needPassword.passwordSize))
            return 0;
        return DoPassword(login->u.needPassword.nodeName, login->u.needPassword.password,
                          login->u.needPassword.passwordSize);
    case LOGIN_REQ_CHANGE:
        return DoNewPassword(login->u.change.nodeName, login->u.change.currentPassword,
                             login->u.change.newPassword, login->u.change.newPasswordSize);
    case LOGIN_REQ_REGISTER:
        return DoOpenRegDialog(login->u.registration.nodeName, login->u.registration.password,
                               login->u.registration.passwordSize, login->u.registration.contact,
                               login->u.registration.contactSize);
    case LOGIN_REQ_STATUS:
        DoStatus(login->u.status.subCode, login->u.status.insert);
        return 0;
    case LOGIN_REQ_SUCCESS:
        return clPrintSignOnReport(login);
    case LOGIN_REQ_CONNINFO:
        DoConnectionInfo(login);
        return 0;
    default:
        return 0;
    }
}

void clcInstallHook()
{
    // hvkc has nothing to refresh inside the library's long loops: no switchProcess.
    static const hvHost_t host = {nullptr, clcLoginCallback, interrupted, clcCheckInterrupt, DoPassword};
    hvSetHost(&host);
}
