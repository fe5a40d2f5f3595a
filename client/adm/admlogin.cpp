// The login hook of hvkadmc: the administrator's name and password prompts and the sign-on reports.
#include <cstdio>
#include <cstring>
#include "client/adm/admexit.h"
#include "client/adm/admglob.h"
#include "client/adm/admlogin.h"
#include "client/comclc/clsignon.h"
#include "client/comclc/clnewpw.h"
#include "client/comclc/clterm.h"
#include "common/com/loginhook.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/vequtil.h"

enum { ADM_NAME_MAX = 64 };

static uint32 DoLoginDialog(char *name, uint16 size)
{
    if (name[0] != '\0')
        return 0;
    admFlushOutput();
    nlfprintf(stderr, 18020);
    fflush(stderr);
    char line[ADM_NAME_MAX + 2];
    size_t max = size > 0 ? (size_t)size - 1 : 0;
    if (max > ADM_NAME_MAX)
        max = ADM_NAME_MAX;
    if (fgets(line, (int)sizeof(line), stdin) == nullptr) {
        line[0] = '\0';
    } else if (strchr(line, '\n') == nullptr) {
        // The rest of an over-long name is not the first command.
        int c;
        while ((c = fgetc(stdin)) != EOF && c != '\n') {
        }
    }
    line[strcspn(line, "\n")] = '\0';
    if (strlen(line) > max)
        line[max] = '\0';
    snprintf(name, size, "%s", line);
    StrUpper(name);
    fputc('\n', stderr);
    return 0;
}

static uint32 DoPassword(const char *node, char *password, uint16 size)
{
    (void)node;
    admFlushOutput();
    fflush(stderr);
    if (psCanPrompt() != 0)
        return RC_AUTH_FAILURE;
    memset(password, 0, size);
    nlfprintf(stderr, 18021);
    fflush(stderr);
    int r = clUtReadPassword(password, size);
    fputs("\n\n", stderr);
    admCheckInterrupt();
    if (r != 0 || clcPasswordEof()) {
        memset(password, 0, size);
        fputc('\n', stdout);
        nlfprintf(stderr, 1839);
        return RC_NO_TERMINAL;
    }
    return password[0] == '\0' ? (uint32)RC_AUTH_FAILURE : 0u;
}

static uint32 DoPasswordExpDialog(const char *node, char *current, char *fresh, uint16 size)
{
    nlfprintf(stderr, 11344);
    uint32 rc = DoPassword(node, current, size);
    if (rc == 0)
        rc = GetNewPassword(fresh, size, 11345);
    return rc;
}

static void DoStatus(uint16 code)
{
    switch (code) {
    case 1: nlfprintf(stderr, 1801); nlfprintf(stderr, 1507); break;
    case 2: nlfprintf(stderr, 1801); break;
    case 4: nlfprintf(stderr, 11312); break;
    case 5: nlfprintf(stderr, 11313); break;
    case 6: nlfprintf(stderr, 1144); break;
    case 10: nlfprintf(stderr, 1051); break;
    case 11: nlfprintf(stderr, 1502); break;
    case 12: {
        const clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
        nlfprintf(stderr, 1503, o != nullptr ? o->servername : "");
        break;
    }
    default: break;
    }
}

static int interrupted()
{
    return admInterrupted != 0;
}

static uint32 admLoginCallback(uint16 request, loginStruct_t *login)
{
    switch (request & 0xFFFF) {
    case LOGIN_REQ_LOGIN:
        return DoLoginDialog(login->u.login.nodeName, login->u.login.nodeNameSize);
    case LOGIN_REQ_EXPIRED:
        return DoPasswordExpDialog(login->u.expired.nodeName, login->u.expired.currentPassword,
                                   login->u.expired.newPassword, login->u.expired.newPasswordSize);
    case LOGIN_REQ_PASSWORD:
        return DoPassword(login->u.needPassword.nodeName, login->u.needPassword.password,
                          login->u.needPassword.passwordSize);
    case LOGIN_REQ_CHANGE:
        return DoNewPassword(login->u.change.nodeName, login->u.change.currentPassword,
                             login->u.change.newPassword, login->u.change.newPasswordSize);
    case LOGIN_REQ_REGISTER:
        return 0;
    case LOGIN_REQ_STATUS:
        DoStatus(login->u.status.subCode);
        return 0;
    case LOGIN_REQ_SUCCESS:
        return clPrintSignOnReport(login);
    default:
        return 0;
    }
}

void admInstallHook()
{
    // hvkadmc has nothing to refresh inside the library's long loops: no switchProcess.
    static const hvHost_t host = {nullptr, admLoginCallback, interrupted, admCheckInterrupt, DoPassword};
    hvSetHost(&host);
}
