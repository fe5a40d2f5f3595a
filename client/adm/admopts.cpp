// The administrative client's options: its own keywords, client options, the option files and the command they leave.
#include "client/adm/admopts.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include "client/adm/admglob.h"
#include "common/nls/nlmsg.h"
#include "common/opt/opterror.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"
#include "common/ut/hvrc.h"

const admOption_t admOptions[] = {
    {18007, 2, 1, 32, ADMOPT_ID},         {18008, 2, 1, 64, ADMOPT_PASSWORD},
    {18009, 3, 0, 0, ADMOPT_NOCONFIRM},   {18010, 3, 0, 0, ADMOPT_TRACERESET},
    {18011, 3, 0, 0, ADMOPT_CONSOLE},     {18016, 5, 0, 0, ADMOPT_MOUNT},
    {18012, 1, 0, 0, ADMOPT_ITEMCOMMIT},  {18013, 3, 1, 100, ADMOPT_OUTFILE},
    {18013, 3, 0, 0, ADMOPT_REDIRECT},    {18014, 1, 0, 0, ADMOPT_QUIET},
    {18015, 4, 0, 0, ADMOPT_ECHO},        {18018, 5, 0, 0, ADMOPT_COMMA},
    {18019, 3, 0, 0, ADMOPT_TAB},         {18052, 5, 1, 6, ADMOPT_DISPLAY},
};
const int admOptionCount = (int)(sizeof(admOptions) / sizeof(admOptions[0]));

int admMatchOption(const char *text)
{
    for (int i = 0; i < admOptionCount; i++) {
        const admOption_t &o = admOptions[i];
        if (ValidateParamMsg(text, o.keywordMsg, o.minimum, o.needsValue, o.maxValue))
            return i;
    }
    return -1;
}

int OpenOutputFile(const char *name)
{
    FILE *f = fopen(name, "w");
    if (f == nullptr) {
        const int err = errno;
        adm.fileout = 0;
        OutMsg(8020, 0, name, strerror(err));
        return ADM_RC_OPTION;
    }
    setvbuf(f, nullptr, _IONBF, 0);
    adm.outlist = f;
    return 0;
}

// The value after "=" of an option text.
static const char *valueOf(const char *text)
{
    const char *eq = strchr(text, '=');
    return eq != nullptr ? eq + 1 : "";
}

// The argument as a message may show it: a password's value masked. Any keyword that may stand
// for PASSWORD counts, so an unknown abbreviation is masked too.
static std::string shownArg(const char *arg)
{
    const char *eq = strchr(arg, '=');
    if (eq == nullptr)
        return arg;
    std::string keyword(arg, (size_t)(eq - arg));
    UpperCase(keyword.data());
    size_t start = !keyword.empty() && (keyword[0] == '-' || keyword[0] == '/') ? 1 : 0;
    size_t len = keyword.size() - start;
    if (len >= 2 && len <= 8 && strncmp(keyword.c_str() + start, "PASSWORD", len) == 0)
        return std::string(arg, (size_t)(eq - arg) + 1) + "****";
    return arg;
}

// A client option: keyword up to "=" upper-cased outside quotes, the value as typed.
static int clientOption(int index, char *arg)
{
    std::string keyword, value;
    const char *eq = strchr(arg, '=');
    if (eq != nullptr) {
        keyword.assign(arg, (size_t)(eq - arg));
        value = eq + 1;
    } else {
        keyword = arg;
    }
    std::string upper = keyword;
    UpperCase(upper.data());
    int rc = 0;
    // LANGUAGE is read before the catalogue opens; it cannot change here.
    bool language = upper.size() >= 5 && upper[0] == '-' &&
                    strncmp(upper.c_str() + 1, "LANGUAGE", upper.size() - 1) == 0;
    if (upper.empty() || upper[0] != '-' || language) {
        OutMsg(8017, 0, index, shownArg(arg + 1).c_str());
        rc = ADM_RC_BADOPT;
    }
    char kw[1024];
    char val[1024];
    snprintf(kw, sizeof(kw), "%s", upper.c_str() + (upper.empty() ? 0 : 1));
    snprintf(val, sizeof(val), "%s", value.c_str());
    if (optionObjectP == nullptr ||
        optionObjectP->optValidateOption(optionObjectP, val, kw, 0, 1, OPT_SRC_CMDLINE) != 0) {
        OutMsg(8017, 0, index, shownArg(arg + 1).c_str());
        rc = ADM_RC_BADOPT;
    }
    hvWipe(val, sizeof(val));
    return rc;
}

int admParseCommandLine(int argc, char **argv)
{
    if (argc < 2)
        return 0;
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    int result = 0;
    bool inCommand = false;
    for (int i = 1; i < argc; i++) {
        char *arg = argv[i];
        size_t alen = strlen(arg);
        if (alen > ADM_ARG_LIMIT) {
            OutMsg(8016, 0, i, shownArg(arg).c_str());
            return ADM_RC_OPTION;
        }
        if (inCommand) {
            size_t have = strlen(adm.fullcmd);
            if (have + alen + 2 > ADM_FULLCMD_SIZE) {
                OutMsg(8028, 0, (int)ADM_FULLCMD_SIZE);
                return ADM_RC_OPTION;
            }
            adm.fullcmd[have] = ' ';
            memcpy(adm.fullcmd + have + 1, arg, alen + 1);
            continue;
        }
        if (arg[0] != '-' && arg[0] != '/') {
            if (adm.mode == ADM_MODE_CONSOLE) {
                OutMsg(8018, 0);
                result = ADM_RC_MODECMD;
            } else if (adm.mode == ADM_MODE_MOUNT) {
                OutMsg(8036, 0);
                result = ADM_RC_MODECMD;
            } else if (o == nullptr || o->nodeName[0] == '\0' || o->curVerifier[0] == '\0') {
                OutMsg(8019, 0);
                result = ADM_RC_NOID;
            }
            adm.mode = ADM_MODE_BATCH;
            if (alen + 2 > ADM_FULLCMD_SIZE) {
                OutMsg(8028, 0, (int)ADM_FULLCMD_SIZE);
                return ADM_RC_OPTION;
            }
            memcpy(adm.fullcmd, arg, alen + 1);
            inCommand = true;
            continue;
        }
        int row = admMatchOption(arg + 1);
        if (row < 0) {
            int rc = clientOption(i, arg);
            if (rc != 0)
                result = rc;
            continue;
        }
        const char *value = valueOf(arg);
        switch (admOptions[row].id) {
        case ADMOPT_ID:
            if (o != nullptr) {
                snprintf(o->nodeName, sizeof(o->nodeName), "%s", value);
                UpperCase(o->nodeName);
            }
            break;
        case ADMOPT_PASSWORD:
            if (o != nullptr) {
                snprintf(o->curVerifier, sizeof(o->curVerifier), "%s", value);
                UpperCase(o->curVerifier);
            }
            // Nothing of the password stays in the process's argument list.
            memset(const_cast<char *>(value), 0, strlen(value));
            break;
        case ADMOPT_NOCONFIRM: adm.justdoit = 1; break;
        case ADMOPT_TRACERESET: trReset(); break;
        case ADMOPT_CONSOLE: adm.mode = ADM_MODE_CONSOLE; break;
        case ADMOPT_MOUNT: adm.mode = ADM_MODE_MOUNT; break;
        case ADMOPT_ITEMCOMMIT: adm.itemcommit = 1; break;
        case ADMOPT_OUTFILE:
            snprintf(adm.outfile, sizeof(adm.outfile), "%s", value);
            adm.fileout = 1;
            adm.fileopenrc = OpenOutputFile(adm.outfile);
            break;
        case ADMOPT_REDIRECT: adm.batchRedirectOutput = 1; break;
        case ADMOPT_QUIET: adm.quietmode = 1; break;
        case ADMOPT_ECHO: adm.echoall = 1; break;
        case ADMOPT_COMMA: adm.commadelim = 1; break;
        case ADMOPT_TAB: adm.tabdelim = 1; break;
        case ADMOPT_DISPLAY:
            if (ValidateParamMsg(value, 18050, 3, 0, 0)) {
                adm.displayMode = 1;
            } else if (ValidateParamMsg(value, 18051, 3, 0, 0)) {
                adm.displayMode = 2;
            } else {
                int rc = clientOption(i, arg);
                if (rc != 0)
                    result = rc;
            }
            break;
        default: break;
        }
    }
    return result;
}

void DisplayOptionErrMsg(uint32 code, uint32 line, const char *text1, const char *text2,
                         const char *file)
{
    switch (code) {
    case RC_OK: break;
    case RC_NO_MEMORY: OutMsg(8012, 0, text1, text2); break;
    case RC_PAT_DOTS_NO_SEP_AFTER: OutMsg(1042, 0, text1, text2); break;
    case RC_PAT_DOTS_NO_SEP_BEFORE: OutMsg(1041, 0, text1, text2); break;
    case RC_OPT_ERROR: OutMsg(1038, 0, text1, text2); break;
    case RC_OPT_NO_SERVER_ADDR: OutMsg(8014, 0, text1, text2); break;
    case RC_OPT_NO_STANZA: OutMsg(1217, 0, text1, text2); break;
    case RC_OPT_PAT_NO_ROOM: OutMsg(1039, 0, text1, text2); break;
    case RC_OPT_PAT_OPEN_END: OutMsg(1040, 0, text1, text2); break;
    case RC_OPT_FILE_OPEN: OutMsg(1035, 0, file, text2); break;
    case RC_OPT_NOT_GLOBAL: OutMsg(1036, 0, text1, file, (int)line, text2); break;
    default: OutMsg(8015, 0, file, (int)code); break;
    }
}

static int processFile(int kind, optError *err)
{
    char name[OPT_ERR_FILE_SIZE] = "";
    RetCode rc = optionObjectP->optProcessOptions(optionObjectP, kind, name, sizeof(name),
                                                  OPT_SRC_NONE, err);
    if (rc != 0) {
        DisplayOptionErrMsg(err->rc != 0 ? err->rc : rc, err->lineNumber, err->keyword,
                            err->statement, err->fileName);
        return (int)rc;
    }
    return 0;
}

int ProcessAllOptions(int argc, char **argv)
{
    optError *err = new_optError();
    if (err == nullptr)
        return RC_NO_MEMORY;
    clientOptions *o = optionObjectP->values;
    int rc = processFile(OPT_PROC_USER, err);
    // A PASSWORD of the option files is a node's: the administrator's is only the one given
    // with -password or typed at the prompt.
    memset(o->curVerifier, 0, sizeof(o->curVerifier));
    if (rc == 0)
        rc = admParseCommandLine(argc, argv);
    char given[sizeof(o->curVerifier)];
    memcpy(given, o->curVerifier, sizeof(given));
    if (rc == 0)
        rc = processFile(OPT_PROC_SYSTEM, err);
    memcpy(o->curVerifier, given, sizeof(given));
    hvWipe(given, sizeof(given));
    delete_optError(err);
    return rc;
}

void DisplayProcessingOptions()
{
    char word[256], word2[256];
    unsigned modeMsg = adm.mode == ADM_MODE_BATCH     ? 18037
                       : adm.mode == ADM_MODE_CONSOLE ? 18038
                       : adm.mode == ADM_MODE_MOUNT   ? 18048
                                                      : 18039;
    OutMsg(18036, 1, admWord(modeMsg, word, sizeof(word)));
    OutMsg(18040, 1, admWord(adm.itemcommit ? 18041 : 18042, word, sizeof(word)));
    OutMsg(18043, 1, admWord(adm.justdoit ? 11089 : 11088, word, sizeof(word)));
    OutMsg(18044, 1, admWord(adm.quietmode ? 11088 : 11089, word2, sizeof(word2)));
    if (adm.fileout)
        OutMsg(18045, 1, adm.outfile);
    if (adm.fullcmd[0] != '\0')
        OutMsg(18046, 1, adm.fullcmd);
    OutMsg(11281, 1);
}
