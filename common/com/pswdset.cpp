// Set-up of a session's stored-password file: the directory by the privilege rules, the file name and the record.
#include <climits>
#include <cstdlib>
#include <cstring>
#include "common/com/pswdfile.h"
#include "common/com/pswdfi.h"
#include "common/com/sessobj.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/unx/pspswd.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "pswdset.cpp";

// Room the writer's temporary name adds to the file name (".xxxxxxxx.tmp").
enum { PSWD_TEMP_SUFFIX = 14 };

static const char *yesNo(uint32 flag)
{
    return flag ? "true" : "false";
}

static void copyDir(char *dir, size_t size, const char *text)
{
    size_t len = strlen(text);
    if (len >= size)
        len = 0;
    memcpy(dir, text, len);
    dir[len] = '\0';
}

// A SERVERNAME is used as a file name only when it stays inside the directory.
static hvBool_t usableFileName(const char *name)
{
    return strchr(name, '/') == nullptr && strstr(name, "..") == nullptr ? bTrue : bFalse;
}

pswdFI *psSetUpPswdFI(Sess_o *sess, int pool)
{
    const psPswdSysFuncs_t *sys = psCurrentPswdSysFuncs();
    clientOptions *opts = sess->sessGetOptions(sess);
    const char *passwordDir = opts != nullptr ? opts->hv_pw : "";
    const char *serverName = opts != nullptr ? opts->servername : "";
    const char *mailProg = opts != nullptr ? opts->mailprog : "";
    gosSystemInfo_t *info = hvGetSystemInfo();
    static const psPrivRecord_t noRecord = {};
    const psPrivRecord_t *priv = info != nullptr && info->privRecord != nullptr ? info->privRecord : &noRecord;
    // A process with rights its user lacks takes no directory from the user's options or
    // environment: it would write a file of its owner wherever the user points it.
    hvBool_t privileged = sys->isPrivileged();

    char dir[PATH_MAX];
    dir[0] = '\0';
    const char *env = privileged ? nullptr : getenv("HVK_DIR");
    if (env != nullptr && env[0] != '\0')
        copyDir(dir, sizeof(dir), env);
    else if (psGetProgramDir(dir, sizeof(dir)) != 0)
        dir[0] = '\0';

    uint32 needTA = 0;
    hvBool_t setUidOfOther = priv->setFileOwner && priv->ownerUid != 0 ? bTrue : bFalse;
    if (priv->realUid == 0) {
        if (!setUidOfOther)
            copyDir(dir, sizeof(dir), PS_PSWD_SYSTEM_DIR);
    } else if (!priv->setFileOwner) {
        needTA = 1;
        copyDir(dir, sizeof(dir), PS_PSWD_SYSTEM_DIR);
    } else if (!setUidOfOther) {
        copyDir(dir, sizeof(dir), PS_PSWD_SYSTEM_DIR);
    }

    // The agent is privileged too: it must not write where this process's user points it.
    if (passwordDir[0] != '\0') {
        if (privileged || needTA)
            TRACE(TR_TRUSTED, "psSetUpPswdFI: PASSWORDDIR %s ignored: the file is handled with privileges.\n",
                  passwordDir);
        else
            copyDir(dir, sizeof(dir), passwordDir);
    }

    size_t len = strlen(dir);
    if (len > 0 && dir[len - 1] != '/' && len + 1 < sizeof(dir)) {
        dir[len++] = '/';
        dir[len] = '\0';
    }
    // A refused name leaves the path ending in "/": the sign-on then names the file after the
    // server's hashed name, as for an empty SERVERNAME.
    if (!usableFileName(serverName)) {
        nlprintf(1833, serverName);
        serverName = "";
    }
    size_t nameLen = strlen(serverName);
    if (len + nameLen + PSWDFI_NAME_SPARE + PSWD_TEMP_SUFFIX >= sizeof(dir)) {
        TRACE(TR_TRUSTED, "psSetUpPswdFI: the password file's name is too long.\n");
        return nullptr;
    }
    memcpy(dir + len, serverName, nameLen + 1);

    uint8 key[PS_PSWD_KEY_SIZE];
    if (psSetUpDesKey(key) != 0) {
        TRACE(TR_TRUSTED, "psSetUpPswdFI: no key for the password file: no password is stored.\n");
        return nullptr;
    }
    pswdFI *record = pswdFIconstructor(sess, pool, dir, mailProg, key, needTA, priv->setFileOwner,
                                       priv->ownerUid, priv->ownerGid);
    explicit_bzero(key, sizeof(key));
    if (record == nullptr) {
        TRACE(TR_TRUSTED, "psSetUpPswdFI: no room for the password-file record.\n");
        return nullptr;
    }
    TRACE(TR_TRUSTED, "Using password file: %s, useTrustedAgent = %s.\n", dir, yesNo(needTA));
    TRACE(TR_TRUSTED, "savedruid = %d, savedFileuid = %d, savedFilegid = %d\n", (int)priv->realUid,
          (int)priv->ownerUid, (int)priv->ownerGid);
    TRACE(TR_TRUSTED, "setFileUID = %s, pswdAuthorized = %s needSwitchUID = %s\n",
          yesNo(priv->setFileOwner), yesNo(priv->pswdAuthorised), yesNo(priv->needSwitch));
    return record;
}
