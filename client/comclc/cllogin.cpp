// The shared login hook of the terminal programs: requests dispatched to the program's handlers, the password prompts, the expired-password dialog and the status lines.
#include "client/comclc/cllogin.h"
#include <cstdio>
#include "client/comclc/clnewpw.h"
#include "client/comclc/clsignon.h"
#include "client/comclc/clterm.h"
#include "common/com/loginhook.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cllogin.cpp";

uint32 clAskPassword(const clLoginProgram_t &program, const char *node, char *password, uint16 size)
{
    if (program.flushOutput)
        program.flushOutput();
    else
        fflush(stdout);
    fflush(stderr);
    if (psCanPrompt() != 0)
        return RC_AUTH_FAILURE;
    hvWipe(password, size);
    nlfprintf(stderr, program.passwordPrompt, node != nullptr ? node : "");
    fflush(stderr);
    int r = clUtReadPassword(password, size);
    fputs("\n\n", stderr);
    if (program.checkInterrupt)
        program.checkInterrupt();
    // End of input on the terminal would only be met again by another prompt.
    if (r != 0 || clcPasswordEof()) {
        hvWipe(password, size);
        fputc('\n', stdout);
        nlfprintf(stderr, 1839);
        return RC_NO_TERMINAL;
    }
    return password[0] == '\0' ? (uint32)RC_AUTH_FAILURE : 0u;
}

static uint32 expired(const clLoginProgram_t &program, const char *node, char *current, char *fresh, uint16 size)
{
    nlfprintf(stderr, 11344);
    if (program.expiredNotice)
        program.expiredNotice();
    // The current password is the session's own field, of the size the session hands to the hook.
    uint32 rc = clAskPassword(program, node, current, LOGIN_PASSWORD_SIZE);
    if (rc == 0)
        rc = GetNewPassword(fresh, size, 11345);
    return rc;
}

// The status lines every terminal program shows.
static const clStatusLine_t sharedStatus[] = {
    {LOGIN_SC_NO_REGISTER, 1801, 1507},
    {LOGIN_SC_REGISTER_FAILED, 1801, 0},
    {LOGIN_SC_NOT_CHANGED, 11312, 0},
    {LOGIN_SC_CHANGED, 11313, 0},
    {LOGIN_SC_CHANGED_NO_AUTH, 1144, 0},
    // 11 and 12: the stored password could not be used; 1503 names the server it is kept for.
    {11, 1502, 0},
    {12, 1503, 0, clStatusLine_t::SERVER_NAME},
};

static const clStatusLine_t *findStatus(const clStatusLine_t *lines, size_t count, uint16 subCode)
{
    for (size_t i = 0; i < count; i++)
        if (lines[i].subCode == subCode)
            return &lines[i];
    return nullptr;
}

static void status(const clLoginProgram_t &program, uint16 subCode, const char *insert)
{
    // The program's own line for a sub-code comes before the shared one.
    const clStatusLine_t *line = findStatus(program.status, program.statusCount, subCode);
    if (!line)
        line = findStatus(sharedStatus, sizeof sharedStatus / sizeof sharedStatus[0], subCode);
    if (!line || (line->onlyWhenPrompting && psCanPrompt() != 0))
        return;
    const clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    const char *text = line->insert == clStatusLine_t::REQUEST_TEXT                   ? insert
                       : line->insert == clStatusLine_t::SERVER_NAME && o != nullptr ? o->servername
                                                                                     : nullptr;
    if (line->first != 0)
        nlfprintf(stderr, line->first, text != nullptr ? text : "");
    if (line->second != 0)
        nlfprintf(stderr, line->second);
}

uint32 clLoginCallback(const clLoginProgram_t &program, uint16 request, loginStruct_t *login)
{
    TRACE(TR_SESSION, "gsLoginCallback: request %u\n", (unsigned)request);
    switch (request) {
    case LOGIN_REQ_LOGIN:
        return program.login ? program.login(login->u.login.nodeName, login->u.login.nodeNameSize) : 0;
    case LOGIN_REQ_EXPIRED:
        return expired(program, login->u.expired.nodeName, login->u.expired.currentPassword,
                       login->u.expired.newPassword, login->u.expired.newPasswordSize);
    case LOGIN_REQ_PASSWORD:
        if (program.givenPassword &&
            program.givenPassword(login->u.needPassword.password, login->u.needPassword.passwordSize))
            return 0;
        return clAskPassword(program, login->u.needPassword.nodeName, login->u.needPassword.password,
                             login->u.needPassword.passwordSize);
    case LOGIN_REQ_CHANGE:
        return DoNewPassword(login->u.change.nodeName, login->u.change.currentPassword, login->u.change.newPassword,
                             login->u.change.newPasswordSize);
    case LOGIN_REQ_REGISTER:
        return program.registration
                   ? program.registration(login->u.registration.nodeName, login->u.registration.password,
                                          login->u.registration.passwordSize, login->u.registration.contact,
                                          login->u.registration.contactSize)
                   : 0;
    case LOGIN_REQ_STATUS:
        status(program, login->u.status.subCode, login->u.status.insert);
        return 0;
    case LOGIN_REQ_SUCCESS:
        return clPrintSignOnReport(login);
    case LOGIN_REQ_CONNINFO:
        if (program.connectionInfo)
            program.connectionInfo(login);
        return 0;
    default:
        return 0;
    }
}
