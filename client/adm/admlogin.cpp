// The login hook of hvkadmc: the administrator's name and password prompts and the sign-on reports.
#include <cstdio>
#include <cstring>
#include "client/adm/admexit.h"
#include "client/adm/admglob.h"
#include "client/adm/admlogin.h"
#include "client/comclc/cllogin.h"
#include "common/com/loginhook.h"
#include "common/nls/nlmsg.h"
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

static int interrupted()
{
    return admInterrupted != 0;
}

// A refused entry is reported whether or not it was typed here.
static const clStatusLine_t statusLines[] = {
    {LOGIN_SC_REFUSED, 1051, 0},
};

static const clLoginProgram_t program = {
    .passwordPrompt = 18021,
    .flushOutput = admFlushOutput,
    .checkInterrupt = admCheckInterrupt,
    .login = DoLoginDialog,
    .status = statusLines,
    .statusCount = sizeof statusLines / sizeof statusLines[0],
};

void admInstallHook()
{
    // hvkadmc has nothing to refresh inside the library's long loops: no switchProcess.
    static const hvHost_t host = {nullptr, clLoginHook<program>, interrupted, admCheckInterrupt,
                                   clPasswordHook<program>};
    hvSetHost(&host);
}
