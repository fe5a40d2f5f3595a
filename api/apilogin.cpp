// The library's host record: the sign-on layer's requests answered from the password given to hvkInit, never by a prompt.
#include <cstring>
#include "api/apiint.h"
#include "common/com/loginhook.h"
#include "common/com/signon.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"

// The password of the handle the session's client pointer names, or null.
static const char *passwordOf(void *clientUseP)
{
    Anchor *anchor = static_cast<Anchor *>(clientUseP);
    if (anchor == nullptr || anchor->magic != AN_MAGIC || anchor->sessBlk == nullptr)
        return nullptr;
    const char *pw = anchor->sessBlk->password;
    return pw != nullptr && pw[0] != '\0' ? pw : nullptr;
}

static void copyPassword(char *dst, uint16 size, const char *pw)
{
    if (dst == nullptr || size == 0)
        return;
    size_t n = strnlen(pw, size - 1);
    memcpy(dst, pw, n);
    dst[n] = '\0';
}

static uint32 apiLoginCallback(uint16 request, loginStruct_t *login)
{
    switch (request) {
    case LOGIN_REQ_LOGIN: {
        const char *pw = login != nullptr ? passwordOf(login->u.login.clientUseP) : nullptr;
        if (pw != nullptr)
            copyPassword(login->u.login.password, login->u.login.passwordSize, pw);
        return 0;
    }
    case LOGIN_REQ_EXPIRED:
        return RC_SIGNON_PSWD_EXPIRED;
    case LOGIN_REQ_PASSWORD: {
        const char *pw = login != nullptr ? passwordOf(login->u.needPassword.clientUseP) : nullptr;
        if (pw == nullptr)
            return RC_AUTH_FAILURE;
        copyPassword(login->u.needPassword.password, login->u.needPassword.passwordSize, pw);
        return 0;
    }
    case LOGIN_REQ_REGISTER:
        return RC_SIGNON_NODE_UNKNOWN;
    default:
        return 0;
    }
}

void apiInstallHost()
{
    // The library keeps no user interface alive and has no terminal: only the login slot.
    static const hvHost_t host = {nullptr, apiLoginCallback, nullptr, nullptr, nullptr};
    hvSetHost(&host);
}
