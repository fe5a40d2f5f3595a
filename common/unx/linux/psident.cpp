// Process identity from /proc/self/exe and the privilege record from the program file and the process ids.
#include "common/unx/psident.h"
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"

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

int psWhoAmI(const char *programName, char **pathOut)
{
    if (programName == nullptr || programName[0] == '\0')
        return 0;
    char path[PATH_MAX];
    if (psGetProgramFile(path, sizeof path) != RC_OK)
        return -1;
    char *copy = HV_STRDUP(path);
    if (copy == nullptr)
        return -1;
    *pathOut = copy;
    return 0;
}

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
    return rec;
}
