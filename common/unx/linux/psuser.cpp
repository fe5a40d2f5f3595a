// The user the process runs for: real user id, user and group names, group ids, and files opened with the real user's rights.
#include "common/unx/psuser.h"
#include "common/unx/psfile.h"
#include "common/unx/psident.h"
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "psuser.cpp";

static uint32 sysRealUid()
{
    return (uint32)getuid();
}

// The process is single-threaded: the static answers of getpwnam and getgrnam are safe here.
static int sysUserIdByName(const char *name, uint32 *id)
{
    const struct passwd *pw = name != nullptr && name[0] != '\0' ? getpwnam(name) : nullptr;
    if (pw == nullptr)
        return 0;
    *id = (uint32)pw->pw_uid;
    return 1;
}

static int sysGroupIdByName(const char *name, uint32 *id)
{
    const struct group *gr = name != nullptr && name[0] != '\0' ? getgrnam(name) : nullptr;
    if (gr == nullptr)
        return 0;
    *id = (uint32)gr->gr_gid;
    return 1;
}

static void boundedName(const char *name, char *buf, size_t size);

static int sysUserNameById(uint32 uid, char *buf, size_t size)
{
    const struct passwd *pw = getpwuid((uid_t)uid);
    if (pw == nullptr || pw->pw_name == nullptr)
        return 0;
    boundedName(pw->pw_name, buf, size);
    return 1;
}

static int sysGroupNameById(uint32 gid, char *buf, size_t size)
{
    const struct group *gr = getgrgid((gid_t)gid);
    if (gr == nullptr || gr->gr_name == nullptr)
        return 0;
    boundedName(gr->gr_name, buf, size);
    return 1;
}

static const psUserOps_t sysUserOps = {sysRealUid, psGetpswdASystem, sysUserIdByName, sysGroupIdByName,
                                       sysUserNameById, sysGroupNameById};
static const psUserOps_t *userOps = &sysUserOps;

const psUserOps_t *psSetUserOps(const psUserOps_t *ops)
{
    const psUserOps_t *previous = userOps;
    userOps = ops != nullptr ? ops : &sysUserOps;
    return previous;
}

uint32 psGetRealUid()
{
    return userOps->realUid();
}

int psUserIdByName(const char *name, uint32 *id)
{
    return id != nullptr ? userOps->userIdByName(name, id) : 0;
}

int psGroupIdByName(const char *name, uint32 *id)
{
    return id != nullptr ? userOps->groupIdByName(name, id) : 0;
}

int psUserPswdAuthorised()
{
    return userOps->pswdAuthorised();
}

static void decimalName(uint32 id, char *buf, size_t size)
{
    snprintf(buf, size, "%u", (unsigned)id);
}

static void boundedName(const char *name, char *buf, size_t size)
{
    size_t n = strlen(name);
    if (n >= size)
        n = size - 1;
    memcpy(buf, name, n);
    buf[n] = '\0';
}

// The process is single-threaded: the static answers of getpwuid and getgrgid are safe here.
void psGetUserNameOrId(uint32 uid, char *buf, size_t size)
{
    if (buf == nullptr || size == 0)
        return;
    int (*byId)(uint32, char *, size_t) = userOps->userNameById ? userOps->userNameById : sysUserNameById;
    if (!byId(uid, buf, size))
        decimalName(uid, buf, size);
}

void psGetGroupNameOrId(uint32 gid, char *buf, size_t size)
{
    if (buf == nullptr || size == 0)
        return;
    int (*byId)(uint32, char *, size_t) = userOps->groupNameById ? userOps->groupNameById : sysGroupNameById;
    if (!byId(gid, buf, size))
        decimalName(gid, buf, size);
}

int psGetGroupIds(uint32 **gidsOut)
{
    int n = getgroups(0, nullptr);
    if (n < 0)
        n = 0;
    gid_t *sys = (gid_t *)HV_CALLOC((size_t)n + 1, sizeof(gid_t));
    uint32 *out = (uint32 *)HV_CALLOC((size_t)n + 1, sizeof(uint32));
    if (sys == nullptr || out == nullptr) {
        if (sys != nullptr)
            HV_FREE(sys);
        if (out != nullptr)
            HV_FREE(out);
        return -1;
    }
    int got = n > 0 ? getgroups(n, sys) : 0;
    if (got < 0)
        got = 0;
    out[0] = (uint32)getgid();
    for (int i = 0; i < got; i++)
        out[i + 1] = (uint32)sys[i];
    HV_FREE(sys);
    *gidsOut = out;
    return got + 1;
}

// A process with rights its user lacks opens what the user named as the user: the file's
// lines end up in error reports, so a file the user may not read must not be read for them.
FILE *psFopenAsRealUser(const char *name, const char *mode)
{
    const uid_t euid = geteuid(), ruid = getuid();
    const gid_t egid = getegid(), rgid = getgid();
    if (euid == ruid && egid == rgid)
        return fopen(name, mode);
    if ((egid != rgid && setegid(rgid) != 0) || (euid != ruid && seteuid(ruid) != 0)) {
        if (getegid() != egid && setegid(egid) != 0)
            TRACE(TR_CONFIG, "psFopenAsRealUser(): the group could not be switched back\n");
        TRACE(TR_CONFIG, "psFopenAsRealUser(): cannot take the real user's rights for '%s'\n",
              name);
        psIdentityChanged();
        return nullptr;
    }
    FILE *f = fopen(name, mode);
    // Back to the rights the process had; failing that it keeps the user's, the safe side.
    if ((euid != ruid && seteuid(euid) != 0) || (egid != rgid && setegid(egid) != 0))
        TRACE(TR_CONFIG, "psFopenAsRealUser(): the rights could not be switched back\n");
    psIdentityChanged();
    return f;
}
