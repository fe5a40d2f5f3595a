// API options: the order of the option sources, the options string with the API-only options, option errors and the two option queries.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "api/apiint.h"
#include "common/com/sessobj.h"
#include "common/com/commobj.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/opterror.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Collects options from the user file, an optional extra file, the options string and the system
// file, in that order, and copies the resulting values out through two query calls. One optError
// serves all the sources; the first failure ends the sequence, and ApiReportOptionError prints and
// releases it. The options string is split into words: four API keywords are stored directly, the
// others go to the option object's validation. Since the string or a file line can carry a
// password, statements are masked before they are printed and working copies are wiped.
static const char trSrcFile[] = "apiopt.cpp";

// The shortest abbreviation of PASSWORD the option table takes.
enum { PSWD_ABBREV_MIN = 3 };

static bool isPasswordKeyword(const char *kw, size_t len)
{
    static const char full[] = "PASSWORD";
    // PAS, PASS and so on up to PASSWORD match in upper or lower case; PA is too short and
    // PASSWORDS too long.
    if (len < PSWD_ABBREV_MIN || len > sizeof(full) - 1)
        return false;
    for (size_t i = 0; i < len; i++)
        if (toupper((unsigned char)kw[i]) != full[i])
            return false;
    return true;
}

// Masks, in a copy of text, the value of every word that sets PASSWORD: "-PASSWORD=value",
// the same without its dash (which the parser would read under a shortened keyword), and, for an
// options-file line, "PASSWORD value". Quoted values are masked whole.
static void maskInto(const char *text, char *out, size_t size, bool fileLine)
{
    if (size == 0)
        return;
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = '\0';
    char *p = out;
    bool firstWord = true;
    while (*p != '\0') {
        while (*p != '\0' && isspace((unsigned char)*p))
            p++;
        if (*p == '\0')
            break;
        char *word = p;
        char *eq = nullptr;
        while (*p != '\0' && !isspace((unsigned char)*p) && *p != '=')
            p++;
        if (*p == '=')
            eq = p;
        size_t kwLen = (size_t)(p - word);
        // The keyword is tried with and without its first character, so -PAS=x and PAS=x are both
        // caught.
        bool secret = isPasswordKeyword(word, kwLen) ||
                      (kwLen > 1 && isPasswordKeyword(word + 1, kwLen - 1));
        char *value = nullptr;
        if (eq != nullptr) {
            // In a file line a blank may stand in for the equals sign, but only after the first
            // word.
            value = eq + 1;
        } else if (fileLine && firstWord && secret) {
            value = p;
            while (*value != '\0' && isspace((unsigned char)*value))
                value++;
        }
        firstWord = false;
        if (value == nullptr) {
            while (*p != '\0' && !isspace((unsigned char)*p))
                p++;
            continue;
        }
        // The value runs to the next blank outside quotes (to the end of a file line).
        char quote = 0;
        char *v = value;
        while (*v != '\0') {
            if (quote != 0) {
                if (*v == quote)
                    quote = 0;
            } else if (*v == '"' || *v == '\'') {
                quote = *v;
            } else if (!fileLine && isspace((unsigned char)*v)) {
                break;
            }
            // Quotes and inner blanks are masked too: -pas="a b" -x=1 becomes -pas=***** -x=1, and
            // the file line password a b becomes password ***. Other values are walked without
            // change, so that text inside their quotes is not taken for a new word.
            if (secret)
                *v = '*';
            v++;
        }
        p = v;
    }
}

void apiMaskOptString(const char *options, char *out, size_t size)
{
    maskInto(options != nullptr ? options : "", out, size, false);
}

// Copies the next word into token with its quotes and moves cursor past it; token must have room
// for the rest of the text and a NUL. At the end of the text the token is empty and the result 0.
// For example, -A="x y" comes out as one token, while an open quote gives RC_QUOTE_OPEN and the
// text read so far.
int16 GetFullToken(char **cursor, char *token)
{
    const char *p = *cursor;
    while (*p != '\0' && isspace((unsigned char)*p))
        p++;
    char *t = token;
    int16 rc = 0;
    while (*p != '\0' && !isspace((unsigned char)*p)) {
        if (*p == '"' || *p == '\'') {
            const char quote = *p;
            *t++ = *p++;
            while (*p != '\0' && *p != quote)
                *t++ = *p++;
            if (*p == '\0') {
                rc = (int16)RC_QUOTE_OPEN;
                break;
            }
            // The closing quote is kept and ends the token.
            *t++ = *p++;
            break;
        }
        *t++ = *p++;
    }
    *t = '\0';
    *cursor = (char *)p;
    return rc;
}

// Quotes are ignored here, so the count can exceed the number of tokens: -A="x y" counts as two
// words but is one token.
static uint32 countWords(const char *text)
{
    uint32 n = 0;
    bool inWord = false;
    for (const char *p = text; *p != '\0'; p++) {
        bool space = isspace((unsigned char)*p) != 0;
        if (!space && !inWord)
            n++;
        inWord = !space;
    }
    return n;
}

// yes, YES, no and NO only.
static int yesNoValue(const char *value)
{
    if (strcmp(value, "yes") == 0 || strcmp(value, "YES") == 0)
        return 1;
    if (strcmp(value, "no") == 0 || strcmp(value, "NO") == 0)
        return 2;
    return 0;
}

// Applies the string word by word and stops at the first error; the words before it stay applied.
// A blank string succeeds without touching obj. err must not be null, as a refused option is
// written into it.
int16 ParseOptString(optionObject *obj, const char *options, optError *err)
{
    if (obj == nullptr || options == nullptr)
        return (int16)RC_INVALID_PARM;
    uint32 words = countWords(options);
    if (words == 0)
        return 0;
    // No piece of the string is longer than the string itself, so one size serves all four
    // buffers.
    const size_t size = strlen(options) + 1;
    char *copy = static_cast<char *>(HV_MALLOC((int32)size));
    char *token = static_cast<char *>(HV_MALLOC((int32)size));
    char *value = static_cast<char *>(HV_MALLOC((int32)size));
    char *saved = static_cast<char *>(HV_MALLOC((int32)size));
    char *bufs[] = {copy, token, value, saved};
    if (copy == nullptr || token == nullptr || value == nullptr || saved == nullptr) {
        for (char *b : bufs)
            if (b != nullptr)
                HV_FREE(b);
        return (int16)RC_NO_MEMORY;
    }
    memcpy(copy, options, size);
    clientOptions *o = obj->optGetOptionP(obj);
    char *cursor = copy;
    int16 rc = 0;
    for (uint32 w = 0; w < words && rc == 0; w++) {
        GetFullToken(&cursor, token);
        // Blanks inside quotes make the word count too high; the surplus rounds end here.
        if (token[0] == '\0')
            continue;
        // The first character stands for the option's dash, whatever it is.
        char *keyword = token + 1;
        value[0] = '\0';
        char *eq = strchr(keyword, '=');
        if (eq != nullptr) {
            *eq = '\0';
            char *vcur = eq + 1;
            RetCode qrc = GetQuotedToken(&vcur, value, size);
            if (qrc != 0) {
                rc = (int16)qrc;
                break;
            }
        }
        StrUpper(keyword);
        bool failed = false;
        if (strcmp(keyword, "FROMNODE") == 0 || strcmp(keyword, "FROMOWNER") == 0) {
            size_t len = strlen(value);
            // FROMNODE and FROMOWNER take 1 to 63 characters, so at most 64 bytes are copied with
            // the NUL.
            if (len == 0 || len >= 64) {
                failed = true;
            } else {
                // Index 4 is N in FROMNODE and O in FROMOWNER.
                char *field = keyword[4] == 'N' ? o->fromnode : o->fromowner;
                memcpy(field, value, len + 1);
            }
        } else if (strcmp(keyword, "FASTQUERYBACKUP") == 0 ||
                   strcmp(keyword, "ALLOWWILDCARDCH") == 0) {
            int yn = yesNoValue(value);
            if (yn == 0)
                failed = true;
            else if (keyword[0] == 'F')
                o->fastquerybackup = yn;
            else
                o->allowwildcardch = yn;
        } else {
            // The validation may use the keyword's buffer for the value (a password among
            // them): the error names the keyword as it was given.
            memcpy(saved, keyword, strlen(keyword) + 1);
            failed = obj->optValidateOption(obj, value, keyword, 0, 1, OPT_SRC_CMDLINE) != 0;
            keyword = saved;
        }
        if (failed) {
            err->lineNumber = 1;
            // The statement kept for the message is the whole string, masked, not just the failing
            // word.
            apiMaskOptString(options, err->statement, sizeof(err->statement));
            optErrorSetKeyword(err, keyword);
            rc = (int16)RC_OPT_ERROR;
        }
    }
    // The string may carry a password: no copy of it stays in the heap.
    for (char *b : bufs) {
        // The full size is wiped rather than the string length, since parsing puts NULs in the
        // middle of these buffers.
        hvWipe(b, size);
        HV_FREE(b);
    }
    return rc;
}

// Prints the messages for rc, then wipes the statement and deletes err, so the caller must not use
// err afterwards. A null err prints nothing.
void ApiReportOptionError(int16 rc, optError *err)
{
    if (err == nullptr)
        return;
    // An options-file line that set PASSWORD must not reach the error log with its value.
    char statement[OPT_ERR_STATEMENT_SIZE];
    maskInto(err->statement, statement, sizeof(statement), true);
    // Going through uint16 undoes the narrowing to int16: a code of 40000 would arrive as -25536
    // and is compared as 40000 again.
    switch ((uint32)(uint16)rc) {
    case RC_OPT_FILE_OPEN:
        nlprintf(1035, err->fileName);
        break;
    case API_RC_NO_SYSTEM_OPTFILE:
        nlprintf(1035, err->fileName);
        nlprintf(263);
        break;
    case RC_OPT_NO_STANZA:
        nlprintf(1217, err->keyword);
        break;
    case RC_OPT_NO_SERVER_ADDR:
        nlprintf(1218, err->keyword);
        break;
    case RC_NO_MEMORY:
        nlprintf(1098, err->keyword);
        break;
    case RC_FS_REG_FAILED:
        nlprintf(1131, err->keyword);
        break;
    case DCG_RC_FS_UNUSABLE:
        nlprintf(1130, err->keyword);
        break;
    case RC_FS_NOT_REGISTERED:
        nlprintf(1251, err->keyword);
        break;
    default:
        // The general message gives keyword, file, line and masked statement; the inner switch
        // adds a second message for the codes it lists.
        nlprintf(1036, err->keyword, err->fileName, (int)err->lineNumber, statement);
        switch ((uint32)(uint16)rc) {
        case RC_OPT_ERROR: nlprintf(1038, err->keyword); break;
        case RC_OPT_QUOTE: nlprintf(1043); break;
        case RC_OPT_NODENAME_HOST: nlprintf(1219); break;
        case RC_OPT_NOT_GLOBAL: nlprintf(1037); break;
        case RC_OPT_PAT_NO_ROOM: nlprintf(1039); break;
        case RC_OPT_PAT_OPEN_END: nlprintf(1040); break;
        case RC_PAT_DOTS_NO_SEP_AFTER: nlprintf(1041); break;
        case RC_PAT_DOTS_NO_SEP_BEFORE: nlprintf(1042); break;
        default: break;
        }
        break;
    }
    hvWipe(statement, sizeof(statement));
    hvWipe(err->statement, sizeof(err->statement));
    delete_optError(err);
}

// One options file of kind; name is empty for the file the configuration names.
static int16 processFile(optionObject *obj, int kind, const char *name, optError *err)
{
    char file[OPT_ERR_FILE_SIZE] = "";
    // A name too long for the buffer is refused rather than cut, since a cut name could stand for
    // another file.
    if (name != nullptr && snprintf(file, sizeof(file), "%s", name) >= (int)sizeof(file)) {
        optErrorSetFileName(err, name);
        return (int16)RC_OPT_ERROR;
    }
    RetCode rc = obj->optProcessOptions(obj, kind, file, sizeof(file), OPT_SRC_NONE, err);
    if (rc == 0)
        return 0;
    // A system file that cannot be opened gets its own code, for which the report prints a second
    // message; an invalid parameter is reported as an option error.
    if (rc == RC_OPT_FILE_OPEN && kind == OPT_PROC_SYSTEM)
        rc = API_RC_NO_SYSTEM_OPTFILE;
    else if (rc == RC_INVALID_PARM)
        rc = RC_OPT_ERROR;
    // A file name already recorded in err is kept in preference to the one in the buffer.
    if (err->fileName[0] == '\0')
        optErrorSetFileName(err, file);
    return (int16)rc;
}

// Once err is allocated, each way out disposes of it: the report on failure, delete_optError on
// success.
int16 SetAPIConfigOptions(optionObject *obj, const char *configFile, const char *options)
{
    optError *err = new_optError();
    if (err == nullptr)
        return (int16)RC_NO_MEMORY;
    int16 rc = processFile(obj, OPT_PROC_USER, nullptr, err);
    if (rc == 0 && configFile != nullptr && configFile[0] != '\0')
        rc = processFile(obj, OPT_PROC_UPDATE, configFile, err);
    if (rc != 0) {
        ApiReportOptionError(rc, err);
        return rc;
    }
    if (options != nullptr && options[0] != '\0') {
        rc = ParseOptString(obj, options, err);
        if (rc != 0) {
            // The string has no file, so this label stands where the message shows a file name.
            optErrorSetFileName(err, "OPTIONS STRING");
            ApiReportOptionError(rc, err);
            return rc;
        }
    }
    rc = processFile(obj, OPT_PROC_SYSTEM, nullptr, err);
    if (rc != 0) {
        ApiReportOptionError(rc, err);
        return rc;
    }
    delete_optError(err);
    return 0;
}

static void copyField(char *dst, size_t size, const char *src)
{
    snprintf(dst, size, "%s", src != nullptr ? src : "");
}

// Fills the record from the process-wide option values.
void apiFillOptStruct(ApiOptStruct *out)
{
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->optGetOptionP(optionObjectP)
                                                : nullptr;
    if (out == nullptr || o == nullptr)
        return;
    copyField(out->hvkiDir, sizeof(out->hvkiDir), o->hv_dir);
    copyField(out->hvkiConfig, sizeof(out->hvkiConfig), o->hv_config);
    copyField(out->serverName, sizeof(out->serverName), o->servername);
    out->commMethod = (uint16)o->commmethod;
    const char *address = nullptr;
    // The communication method decides which option holds the address; for a method not listed,
    // address stays null and serverAddress is not written.
    switch (o->commmethod) {
    case 1: case 12: address = o->tcpserveraddress; break;
    case 6: address = o->symbolicdestination; break;
    case 7: address = o->ipxserveraddress; break;
    case 8: address = o->netbiosservername; break;
    case 9: address = o->namedpipename; break;
    case 11: address = o->shmqueuename; break;
    default: break;
    }
    if (address != nullptr)
        copyField(out->serverAddress, sizeof(out->serverAddress), address);
    copyField(out->nodeName, sizeof(out->nodeName), o->nodeName);
    out->compression = o->compression ? 1 : 0;
    out->compressAlways = o->compressalways ? 1 : 0;
    out->passwordAccess = o->passwordaccess == SESS_PASSWORD_GENERATE ? 1 : 0;
}

extern "C" int16_t hvkQuerySessOptions(uint32_t handle, ApiOptStruct *options)
{
    TRACE(TR_API, "hvkQuerySessoptions: function started\n");
    psIsEntryAllowed(0);
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_QUERY_SESS_OPTIONS, &anchor);
    if (rc != 0)
        return rc;
    if (options == nullptr)
        return (int16)RC_INVALID_PARM;
    apiFillOptStruct(options);
    return anFinishStateMachine(anchor);
}

extern "C" int16_t hvkQueryCliOptions(ApiOptStruct *options)
{
    psIsEntryAllowed(0);
    // This query works without a handle, so it is out of sequence while globalAnchor is set;
    // hvkQuerySessOptions serves callers that have one.
    if (globalAnchor != nullptr)
        return (int16)RC_API_OUT_OF_SEQ;
    if (options == nullptr)
        return (int16)RC_INVALID_PARM;
    if (!globalSetup) {
        int16 rc = ApiSetUp(0, nullptr, nullptr, nullptr);
        if (rc != 0)
            return rc;
    }
    // The record is filled before ApiCleanUp runs, and it holds copies of the texts, not pointers
    // into the options.
    apiFillOptStruct(options);
    ApiCleanUp(nullptr, 0);
    return 0;
}
