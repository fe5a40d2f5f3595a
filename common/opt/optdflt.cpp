// Option defaults and the directories and names derived from the environment.
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "common/opt/optdflt.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "optdflt.cpp";

char gStrOSAnyMatch[2] = "*";
char gStrOSExactMatch[2] = "?";
const char gStrDirDelimiter[] = "/";

static int defaultGetHostName(char *buf, size_t size)
{
    if (buf == nullptr || size == 0 || gethostname(buf, size) != 0)
        return -1;
    // POSIX leaves a cut name unterminated.
    buf[size - 1] = '\0';
    return 0;
}

static const optPlatform_t defaultPlatform = {psIsPrivileged, defaultGetHostName};
static optPlatform_t platform = defaultPlatform;

void optSetPlatform(const optPlatform_t *p)
{
    platform = p != nullptr ? *p : defaultPlatform;
    if (platform.isPrivileged == nullptr)
        platform.isPrivileged = defaultPlatform.isPrivileged;
    if (platform.getHostName == nullptr)
        platform.getHostName = defaultPlatform.getHostName;
}

hvBool_t optIsPrivileged()
{
    return platform.isPrivileged();
}

// Copies src into dst only when it fits whole; a cut path would name another place.
static bool copyWhole(char *dst, size_t size, const char *src)
{
    size_t n = strlen(src);
    if (n >= size)
        return false;
    memmove(dst, src, n + 1);
    return true;
}

static void copyText(char *dst, size_t size, const char *src)
{
    if (!copyWhole(dst, size, src))
        dst[0] = '\0';
}

static void dropTrailingDelimiter(char *dir)
{
    size_t n = strlen(dir);
    // "/" alone stays: it is the root, not an empty name.
    if (n > 1 && dir[n - 1] == gStrDirDelimiter[0])
        dir[n - 1] = '\0';
}

RetCode optBuildFullName(optionObject *obj, const char *dir, const char *file,
                         const char *delimiter, char *out, size_t outSize)
{
    if (obj == nullptr || obj->priv == nullptr)
        return RC_INVALID_PARM;
    if (out == nullptr || outSize == 0)
        return RC_NAME_TOO_LONG;
    if (dir == nullptr)
        dir = "";
    if (file == nullptr)
        file = "";
    if (delimiter == nullptr)
        delimiter = "";
    size_t d = strlen(dir);
    size_t s = d > 0 ? strlen(delimiter) : 0;
    size_t f = strlen(file);
    if (d + s + f >= outSize) {
        out[0] = '\0';
        return RC_NAME_TOO_LONG;
    }
    memmove(out, dir, d);
    memcpy(out + d, delimiter, s);
    memcpy(out + d + s, file, f);
    out[d + s + f] = '\0';
    return RC_OK;
}

RetCode optSetOptionDefaults(optionObject *obj, int creation)
{
    if (!optObjectComplete(obj))
        return RC_INVALID_PARM;
    clientOptions *v = obj->values;
    optPrivate_t *p = obj->priv;
    if (creation == 1) {
        memset(v, 0, sizeof(*v));
        copyText(v->language, sizeof v->language, OPT_LANGUAGE_FILE);
    } else {
        // The record owns its lists and texts: emptying them without freeing would lose
        // whatever a source before this one built.
        optFreeOptions(v);
        p->LastNotAllLocal = nullptr;
        p->localFSAdded = 0;
    }
    v->optObjP = obj;
    optApplyCatalogueDefaults(v, creation);

    v->archMC.mcP = nullptr;
    v->dirMC.mcP = nullptr;
    v->dirArchMC.mcP = nullptr;
    v->virtualMachine = 0;
    v->tcpOverSLIP = 0;
    v->waitforPreCmd = 0;
    v->waitforPostCmd = 0;
    v->blockCmd = 0;
    v->allLofs = 0;
    v->schedLogDisposition = OPT_DISP_DELETE;
    v->errorLogDisposition = OPT_DISP_DELETE;
    memset(v->ipxNetwork, 0, sizeof v->ipxNetwork);
    memset(v->ipxNode, 0, sizeof v->ipxNode);
    v->ipxSocket[0] = 0x85;
    v->ipxSocket[1] = 0x22;
    v->passwordaccess = (p->clientType & CLIENT_SPACEMGT) ? 1 : 0;
    v->nodeName[0] = '\0';
    return RC_OK;
}

RetCode optSetReadTimeDefaults(optionObject *obj)
{
    if (!optObjectComplete(obj))
        return RC_INVALID_PARM;
    clientOptions *v = obj->values;
    optPrivate_t *p = obj->priv;
    // A bare name: on this platform the schedule log is not placed in the log directory.
    copyText(v->schedlogname, sizeof v->schedlogname, OPT_SCHEDLOG_FILE);
    copyText(gStrOSAnyMatch, sizeof gStrOSAnyMatch, "*");
    copyText(gStrOSExactMatch, sizeof gStrOSExactMatch, "?");
    copyText(v->netbiosname, sizeof v->netbiosname, "HOLV");

    mxSpecialChars_t set;
    if (mxSetSpecialChars(MX_SET_UNIX, &set) == RC_OK) {
        optSpecialChars_t *sc = &p->specialChars;
        sc->onechar = set.onechar;
        sc->anychars = set.anychars;
        sc->dirsep = set.dirsep;
        sc->drivesep = set.drivesep;
        sc->openclass = set.openclass;
        sc->range = set.range;
        sc->closeclass = set.closeclass;
        sc->literal = set.literal;
        sc->maybedir = set.maybedir;
        sc->sharePrefix[0] = set.sharePrefix[0];
        sc->sharePrefix[1] = set.sharePrefix[1];
        sc->leading_dirsep = set.leading_dirsep;
    }

    if (p->clitype != ctCLAdmin) {
        char host[OPT_NODENAME_SIZE];
        if (platform.getHostName(host, sizeof host) == 0) {
            nls.StrUpper(host);
            copyText(v->nodeName, sizeof v->nodeName, host);
        } else {
            TRACE(TR_CONFIG, "optSetReadTimeDefaults(): the host name is not known\n");
        }
    }
    return RC_OK;
}

RetCode optEnvVarInit(optionObject *obj)
{
    return optEnvVarInitialize(obj, nullptr);
}

RetCode optNwEnvVarInit(optionObject *obj, void *arg)
{
    return optEnvVarInitialize(obj, arg);
}

// One variable as a value: null when unset, empty, too long for its field, or when the process
// is privileged (the user would then choose where a process with rights the user lacks reads
// and writes).
static const char *envValue(const char *name, size_t fieldSize, bool privileged)
{
    const char *e = getenv(name);
    if (e == nullptr || e[0] == '\0')
        return nullptr;
    if (privileged) {
        TRACE(TR_CONFIG, "optEnvVarInitialize(): %s ignored in a privileged process\n", name);
        return nullptr;
    }
    if (strlen(e) >= fieldSize) {
        TRACE(TR_CONFIG, "optEnvVarInitialize(): %s ignored: longer than %u bytes\n", name,
              (unsigned)(fieldSize - 1));
        return nullptr;
    }
    return e;
}

// Builds dir + "/" + file into out with the file-name part lower-cased.
static RetCode buildLowerName(optionObject *obj, const char *dir, const char *file, char *out,
                              size_t outSize)
{
    RetCode rc = optBuildFullName(obj, dir, file, gStrDirDelimiter, out, outSize);
    if (rc == RC_OK)
        nls.StrLower(out + strlen(out) - strlen(file));
    return rc;
}

RetCode optEnvVarInitialize(optionObject *obj, void *)
{
    if (!optObjectComplete(obj))
        return RC_INVALID_PARM;
    clientOptions *v = obj->values;
    const bool privileged = optIsPrivileged();
    const bool api = obj->priv->clitype == ctCLAPI;

    // Private copies: the record's own fields are rewritten below.
    char dirVal[OPT_DIR_SIZE] = "";
    char logVal[OPT_DIR_SIZE] = "";
    if (api) {
        // The calling program may have filled the fields itself; it is trusted as the
        // program is.
        const char *e;
        if (v->hv_dir[0] != '\0')
            copyText(dirVal, sizeof dirVal, v->hv_dir);
        else if ((e = envValue("HVKI_DIR", sizeof dirVal, privileged)) != nullptr)
            copyText(dirVal, sizeof dirVal, e);
        if (v->hv_config[0] == '\0' &&
            (e = envValue("HVKI_CONFIG", sizeof v->hv_config, privileged)) != nullptr)
            copyText(v->hv_config, sizeof v->hv_config, e);
        if (v->hv_log[0] != '\0')
            copyText(logVal, sizeof logVal, v->hv_log);
        else if ((e = envValue("HVKI_LOG", sizeof logVal, privileged)) != nullptr)
            copyText(logVal, sizeof logVal, e);
    } else {
        const char *e;
        if ((e = envValue("HVK_DIR", sizeof dirVal, privileged)) != nullptr)
            copyText(dirVal, sizeof dirVal, e);
        if ((e = envValue("HVK_LOG", sizeof logVal, privileged)) != nullptr)
            copyText(logVal, sizeof logVal, e);
    }
    TRACE_NLS(TR_CONFIG, 21312);

    // Installation directory and the message file in it.
    bool dirTaken = false;
    if (dirVal[0] != '\0') {
        TRACE_NLS(TR_CONFIG, 21314, dirVal);
        dropTrailingDelimiter(dirVal);
        if (buildLowerName(obj, dirVal, OPT_LANGUAGE_FILE, v->language, sizeof v->language) ==
            RC_OK) {
            copyText(v->hv_dir, sizeof v->hv_dir, dirVal);
            dirTaken = true;
        } else {
            TRACE(TR_CONFIG, "optEnvVarInitialize(): installation directory '%s' too long\n",
                  dirVal);
        }
    }
    if (!dirTaken) {
        copyText(v->hv_dir, sizeof v->hv_dir, OPT_DEFAULT_DIR);
        buildLowerName(obj, v->hv_dir, OPT_LANGUAGE_FILE, v->language, sizeof v->language);
    }

    // Log directory: HVK_LOG, else the installation directory the environment named, else the
    // current directory. A privileged process keeps its log in the built-in directory.
    if (logVal[0] != '\0') {
        TRACE_NLS(TR_CONFIG, 21315, logVal);
        dropTrailingDelimiter(logVal);
        copyText(v->hv_log, sizeof v->hv_log, logVal);
    } else if (dirTaken) {
        copyText(v->hv_log, sizeof v->hv_log, v->hv_dir);
    } else if (privileged) {
        copyText(v->hv_log, sizeof v->hv_log, OPT_DEFAULT_DIR);
    } else {
        v->hv_log[0] = '\0';
    }
    // hv_log holds at most 1022 bytes: the error log name always fits its 1280.
    buildLowerName(obj, v->hv_log, api ? OPT_API_ERRORLOG_FILE : OPT_ERRORLOG_FILE,
                   v->errorlogname, sizeof v->errorlogname);
    return RC_OK;
}
