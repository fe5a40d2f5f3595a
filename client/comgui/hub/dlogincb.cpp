// hvk's host record: the session's login, password, registration and connection requests answered through the prompts.
#include "client/comgui/hub/guiseams.h"
#include "common/com/loginhook.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvwipe.h"

namespace {
// The box of a status sub-code: its message and box kind; 0 shows nothing.
struct NoticeRow {
    uint16 subCode = 0;
    unsigned msg = 0;
    int kind = 0;
};
const NoticeRow notices[] = {
    {LOGIN_SC_NO_REGISTER, 5001, 1}, {LOGIN_SC_REGISTER_FAILED, 5002, 1}, {LOGIN_SC_NOT_CHANGED, 5000, 1},
    {LOGIN_SC_NOT_ALLOWED, 5157, 1}, {LOGIN_SC_CHANGED, 5143, 3},         {8, 15528, 3},
    {9, 15529, 3},
};

void notice(GuiPrompts *prompts, uint16 subCode, const char *insert)
{
    if (subCode == LOGIN_SC_FILE_WRITE) {
        char text[NL_MSGTEXT_SIZE];
        nlsprintf(text, 1834, insert ? insert : "");
        prompts->alertString(text, 3, nullptr);
        return;
    }
    for (const NoticeRow &n : notices)
        if (n.subCode == subCode) {
            prompts->alertNLS(uint16(n.msg), n.kind, nullptr);
            return;
        }
}

uint32 answer(uint16 request, loginStruct_t *block, GuiPrompts *prompts)
{
    // Without anybody to ask, what needs an answer is cancelled.
    if (!prompts)
        return request >= LOGIN_REQ_LOGIN && request <= LOGIN_REQ_REGISTER ? LOGIN_CANCELLED : 0;
    switch (request) {
    case LOGIN_REQ_LOGIN: {
        auto &l = block->u.login;
        if (l.nodeName && l.nodeName[0] && !l.askPassword)
            return 0;
        if (l.password && l.password[0])
            return 0;
        uint32 rc = uint32(prompts->doLoginDialog(l.nodeName, l.nodeNameSize, l.password, l.passwordSize,
                                                  l.askPassword ? 1 : 0));
        // Nothing typed is handed on after Cancel.
        if (rc != 0 && l.password)
            hvWipe(l.password, l.passwordSize);
        return rc;
    }
    case LOGIN_REQ_EXPIRED: {
        auto &e = block->u.expired;
        return uint32(prompts->doChangePassword(e.nodeName, e.currentPassword, e.newPassword, e.newPasswordSize, 1));
    }
    case LOGIN_REQ_PASSWORD: {
        auto &p = block->u.needPassword;
        if (loginTakeGivenPassword(p.password, p.passwordSize))
            return 0;
        uint32 rc = uint32(prompts->doPassword(p.nodeName, p.password, p.passwordSize));
        if (rc != 0 && p.password)
            hvWipe(p.password, p.passwordSize);
        return rc;
    }
    case LOGIN_REQ_CHANGE: {
        auto &c = block->u.change;
        return uint32(prompts->doChangePassword(c.nodeName, c.currentPassword, c.newPassword, c.newPasswordSize, 0));
    }
    case LOGIN_REQ_REGISTER: {
        auto &r = block->u.registration;
        return uint32(prompts->doOpenRegistration(r.nodeName, r.password, r.passwordSize, r.contact, r.contactSize));
    }
    case LOGIN_REQ_SUCCESS:
        return 0;
    case LOGIN_REQ_STATUS:
        notice(prompts, block->u.status.subCode, block->u.status.insert);
        return 0;
    case LOGIN_REQ_CONNINFO:
        return uint32(prompts->doConnectionInfo(block));
    default:
        return 0;
    }
}
}  // namespace

uint32 guiLoginCallback(uint16 request, loginStruct_t *block)
{
    GuiPrompts *prompts = guiPrompts();
    uint32 rc = block ? answer(request, block, prompts) : 0;
    if (GuiApp *app = guiApp())
        app->switchProcess();
    return rc;
}

void guiInstallHost(void (*switchProcess)(int))
{
    static hvHost_t host;
    host = hvHost_t{switchProcess, guiLoginCallback, nullptr, nullptr, nullptr};
    hvSetHost(&host);
}
