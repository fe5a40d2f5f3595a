// Process identity from /proc/self/exe, the privilege record and its effective-id switch, prompting, the session pool and clean-up.
#include "common/unx/psident.h"
#include "common/unx/psuser.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/unx/psfile.h"
#include "common/unx/psproc.h"
#include "common/unx/virtstat.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "psident.cpp";

hvBool_t psIsPrivileged()
{
    if (getauxval(AT_SECURE) != 0)
        return bTrue;
    uid_t ru, eu, su;
    gid_t rg, eg, sg;
    if (getresuid(&ru, &eu, &su) != 0 || getresgid(&rg, &eg, &sg) != 0)
        return bTrue;
    // A set-uid program that gave up its effective id still keeps the saved one.
    return (ru != eu || ru != su || rg != eg || rg != sg) ? bTrue : bFalse;
}

RetCode psGetProgramFile(char *buf, size_t size)
{
    if (size == 0)
        return RC_NAME_TOO_LONG;
    ssize_t n = readlink("/proc/self/exe", buf, size);
    if (n < 0)
        return RC_UNKNOWN_ERROR;
    if ((size_t)n >= size)
        return RC_NAME_TOO_LONG;
    buf[n] = '\0';
    return RC_OK;
}

RetCode psGetProgramDir(char *buf, size_t size)
{
    RetCode rc = psGetProgramFile(buf, size);
    if (rc != RC_OK)
        return rc;
    char *slash = strrchr(buf, '/');
    if (slash == nullptr)
        return RC_UNKNOWN_ERROR;
    slash[1] = '\0';
    return RC_OK;
}

// ---------------------------------------------------------------- the program's file

// dir + "/" + name into out (PATH_MAX bytes); false when it does not fit.
static hvBool_t joinPath(char *out, const char *dir, size_t dirLen, const char *name)
{
    int n = snprintf(out, PATH_MAX, "%.*s/%s", (int)dirLen, dir, name);
    return (n > 0 && n < PATH_MAX) ? bTrue : bFalse;
}

int psFindProgram(const char *programName, char **pathOut)
{
    if (programName == nullptr || programName[0] == '\0')
        return -1;
    char candidate[PATH_MAX];
    struct stat st;
    const char *path = getenv("PATH");
    if (strchr(programName, '/') != nullptr || path == nullptr) {
        if (strlen(programName) >= sizeof candidate)
            return -1;
        strcpy(candidate, programName);
    } else {
        hvBool_t found = bFalse;
        const char *element = path;
        for (;;) {
            const char *end = strchr(element, ':');
            size_t len = end ? (size_t)(end - element) : strlen(element);
            // An empty element is the working directory, as for the shell.
            hvBool_t fitsIn = len == 0 ? joinPath(candidate, ".", 1, programName)
                                       : joinPath(candidate, element, len, programName);
            if (fitsIn && stat(candidate, &st) == 0) {
                found = bTrue;
                break;
            }
            if (end == nullptr)
                break;
            element = end + 1;
        }
        if (!found)
            return -1;
    }
    char full[PATH_MAX];
    if (candidate[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr || !joinPath(full, cwd, strlen(cwd), candidate))
            return -1;
    } else {
        strcpy(full, candidate);
    }
    if (stat(full, &st) != 0)
        return -1;
    char *copy = HV_STRDUP(full);
    if (copy == nullptr)
        return -1;
    *pathOut = copy;
    return 0;
}

int psWhoAmI(const char *programName, char **pathOut)
{
    if (programName == nullptr || programName[0] == '\0')
        return 0;
    char path[PATH_MAX];
    if (psGetProgramFile(path, sizeof path) != RC_OK) {
        if (psIsPrivileged()) {
            TRACE(TR_TRUSTED, "psWhoAmI: the system does not name the program file.\n");
            return -1;
        }
        return psFindProgram(programName, pathOut);
    }
    char *copy = HV_STRDUP(path);
    if (copy == nullptr)
        return -1;
    *pathOut = copy;
    return 0;
}

// ---------------------------------------------------------------- the privilege record

psPrivRecord_t *psExtPConstructor(char *programPath)
{
    psPrivRecord_t *rec = static_cast<psPrivRecord_t *>(HV_CALLOC(1, sizeof(psPrivRecord_t)));
    if (rec == nullptr)
        return nullptr;
    const uid_t real = getuid();
    rec->realUid = real;
    struct stat st;
    if (programPath != nullptr && programPath[0] != '\0' && stat(programPath, &st) == 0 &&
        S_ISREG(st.st_mode)) {
        rec->ownerUid = st.st_uid;
        rec->ownerGid = st.st_gid;
        rec->setFileOwner = (st.st_mode & S_ISUID) ? 1 : 0;
        rec->pswdAuthorised = 1;
        if (real != 0) {
            if (!rec->setFileOwner) {
                rec->pswdAuthorised = 0;
            } else if (st.st_uid != real) {
                rec->pswdAuthorised = 0;
                rec->needSwitch = 1;
            }
        }
        // The process runs with its user's own rights until psExtPEnable; the saved set-user-id
        // keeps the way back.
        if (geteuid() != real && seteuid(real) != 0)
            TRACE(TR_TRUSTED, "psExtPConstructor: seteuid(%u) failed, errno %d.\n",
                  (unsigned)real, errno);
        psIdentityChanged();
        char *slash = strrchr(programPath, '/');
        if (slash != nullptr)
            slash[1] = '\0';
    } else {
        if (geteuid() != real) {
            rec->ownerUid = geteuid();
            rec->ownerGid = getegid();
            rec->setFileOwner = 1;
        }
        if (geteuid() == 0)
            rec->pswdAuthorised = 1;
    }
    TRACE(TR_TRUSTED, "psExtPConstructor: real %u, owner %u, set-uid %u, switch %u, authorised %u.\n",
          rec->realUid, rec->ownerUid, rec->setFileOwner, rec->needSwitch, rec->pswdAuthorised);
    return rec;
}

static psPrivRecord_t *privRecord()
{
    return hvGetSystemInfo()->privRecord;
}

int psExtPEnable()
{
    psPrivRecord_t *rec = privRecord();
    if (rec == nullptr || !rec->needSwitch)
        return 0;
    int switched = 0;
    if (rec->switchDepth == 0) {
        int saved = errno;
        switched = seteuid(rec->ownerUid) == 0 ? 1 : 0;
        psIdentityChanged();
        if (!switched)
            TRACE(TR_TRUSTED, "psExtPEnable: seteuid(%u) failed, errno %d.\n", rec->ownerUid, errno);
        errno = saved;
    }
    rec->switchDepth++;
    return switched;
}

int psExtPDisable()
{
    psPrivRecord_t *rec = privRecord();
    if (rec == nullptr || !rec->needSwitch || rec->switchDepth == 0)
        return 0;
    int switched = 0;
    if (rec->switchDepth == 1) {
        int saved = errno;
        switched = seteuid(rec->realUid) == 0 ? 1 : 0;
        psIdentityChanged();
        if (!switched)
            TRACE(TR_TRUSTED, "psExtPDisable: seteuid(%u) failed, errno %d.\n", rec->realUid, errno);
        errno = saved;
    }
    rec->switchDepth--;
    return switched;
}

int psGetpswdASystem()
{
    psPrivRecord_t *rec = privRecord();
    return rec != nullptr ? (int)rec->pswdAuthorised : 0;
}

int psGetpswdA()
{
    return psUserPswdAuthorised();
}

void psSetpswdA()
{
    psPrivRecord_t *rec = privRecord();
    if (rec != nullptr)
        rec->pswdAuthorised = 1;
}

// ---------------------------------------------------------------- the user and the terminal

RetCode psGetOwner(char *out, size_t outSize)
{
    return GetSingleIDName((uint32)getuid(), out, outSize, PS_ID_USER);
}

RetCode psCanPrompt()
{
    pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return (foreground != -1 && foreground == getpgrp()) ? RC_OK : RC_AUTH_FAILURE;
}

// ---------------------------------------------------------------- pools and clean-up

// Room the session needs beyond the verb buffer: control block, communication object.
enum { PS_SESSION_POOL_EXTRA_KB = 25 };

int32 psCreateSessionPool(int32 kilobytes, int shared)
{
    int32 pool = mpCreate(kilobytes + PS_SESSION_POOL_EXTRA_KB);
    if (pool < 0)
        return -1;
    if (shared && mpSetShmPoolBit(pool) != 0) {
        mpDestroy(pool);
        return -1;
    }
    return pool;
}

void psCleanUpatExit()
{
    hvkcleanUpShared();
    psUnInitialization();
}

void psGetApiPath()
{
}

// ---------------------------------------------------------------- files a user names

int psOpenAsRealUser(const char *name, int flags, unsigned mode)
{
    if (!psIsPrivileged())
        return open(name, flags | O_NOFOLLOW, (mode_t)mode);
    // The file-system ids decide every access check of the open and own what it creates; the
    // group goes first, while the process still has the right to change it.
    const uid_t ru = getuid();
    const gid_t rg = getgid();
    const int oldGid = setfsgid(rg);
    const int oldUid = setfsuid(ru);
    int fd = -1;
    int err = EPERM;
    if ((gid_t)setfsgid(rg) == rg && (uid_t)setfsuid(ru) == ru) {
        fd = open(name, flags | O_NOFOLLOW, (mode_t)mode);
        err = errno;
    }
    setfsuid((uid_t)oldUid);
    setfsgid((gid_t)oldGid);
    errno = err;
    return fd;
}

const trFileAccess_t *psTraceFileAccess()
{
    static const trFileAccess_t access = {psIsPrivileged, psOpenAsRealUser};
    return &access;
}
