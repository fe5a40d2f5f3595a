// The login hook of hvkc: node name, password and new-password prompts and the sign-on reports.
#include <cstdio>
#include <cstring>
#include "client/clc/clclogin.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "client/comclc/cllogin.h"
#include "client/comclc/clsignon.h"
#include "client/comclc/clnewpw.h"
#include "client/comclc/clterm.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/vequtil.h"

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

// PASSWORDACCESS GENERATE: the server's name tells the user which password has expired.
static void expiredNotice()
{
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    if (o != nullptr && o->passwordaccess == SESS_PASSWORD_GENERATE && !o->virtualMachine)
        nlfprintf(stderr, 1835, o->servername);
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

static int interrupted()
{
    return clcInterrupted != 0;
}

// The lines only a node's own client shows, besides the shared ones.
static const clStatusLine_t statusLines[] = {
    // A background process was never asked: no word of a refused entry.
    {LOGIN_SC_REFUSED, 1051, 0, clStatusLine_t::NO_INSERT, true},
    {LOGIN_SC_NOT_ALLOWED, 1507, 0},
    {LOGIN_SC_FILE_WRITE, 1834, 0, clStatusLine_t::REQUEST_TEXT},
};

static const clLoginProgram_t program = {
    .passwordPrompt = 11085,
    .checkInterrupt = clcCheckInterrupt,
    .login = DoLoginDialog,
    .expiredNotice = expiredNotice,
    .givenPassword = loginTakeGivenPassword,
    .registration = DoOpenRegDialog,
    .connectionInfo = DoConnectionInfo,
    .status = statusLines,
    .statusCount = sizeof statusLines / sizeof statusLines[0],
};

void clcInstallHook()
{
    // hvkc has nothing to refresh inside the library's long loops: no switchProcess.
    static const hvHost_t host = {nullptr, clLoginHook<program>, interrupted, clcCheckInterrupt,
                                   clPasswordHook<program>};
    hvSetHost(&host);
}
