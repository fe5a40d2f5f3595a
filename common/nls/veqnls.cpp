// The NLS global object, catalogue search and reading, and the cache of recently used messages.
#include "common/nls/veqnls.h"

#include <cassert>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include "common/mem/hvkem.h"
#include "common/nls/nllog.h"
#include "common/unx/psnls.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "veqnls.cpp";

static const char missingText[] = "VEQ1111M Error retrieving message %d from hvkclientV3.cat.\n";

static nlsGlobalObject_t nlsGlobal;
static hvBool_t nlsGlobalMade;
static nlOptionValues_t nlOptions;
static hvBool_t nlOptionsSet;

// Copies src into a field of size bytes, cut to fit and always terminated.
static void copyField(char *dst, size_t size, const char *src)
{
    if (dst == nullptr || size == 0)
        return;
    size_t len = strnlen(src, size - 1);
    memcpy(dst, src, len);
    dst[len] = '\0';
}

void nlSetOptionValues(const nlOptionValues_t *values)
{
    if (values == nullptr) {
        memset(&nlOptions, 0, sizeof nlOptions);
        nlOptionsSet = bFalse;
        return;
    }
    nlOptions = *values;
    nlOptions.schedLogName[NL_SCHEDLOGNAME_SIZE - 1] = '\0';
    nlOptionsSet = bTrue;
}

const nlOptionValues_t *nlGetOptionValues()
{
    return nlOptionsSet ? &nlOptions : nullptr;
}

uint32 nlClientType()
{
    return nlOptionsSet ? nlOptions.clientType : 0;
}

void nlShowText(int severity, const char *text)
{
    nlOutputRoutine_t routine = nullptr;
    if (nlsGlobalMade && severity >= 0 && severity < NL_SEVERITIES)
        routine = nlsGlobal.outputRoutines[severity];
    if (routine != nullptr) {
        routine(text);
    } else {
        fputs(text, stdout);
        fflush(stdout);
    }
}

nlsInstanceData_t *newNlsInstanceData()
{
    nlsInstanceData_t *state = static_cast<nlsInstanceData_t *>(HV_CALLOC(1, sizeof(nlsInstanceData_t)));
    if (state == nullptr)
        return nullptr;
    state->catalogue = (nl_catd)-1;
    state->loggingOn = 1;
    state->schedLineStart = 1;
    state->repositoryNameSize = 0;
    return state;
}

static void flushCache(nlsInstanceData_t *state)
{
    nlsMsg_t *node = state->cache;
    if (node == nullptr)
        return;
    node->prev->next = nullptr;     // open the ring, then free it from the front
    while (node != nullptr) {
        nlsMsg_t *next = node->next;
        TRACE(TR_NLS, "Flushing cache entry for message: %d\n", (int)node->number);
        HV_FREE(node);
        node = next;
    }
    state->cache = nullptr;
}

void destroyNlsInstanceData(nlsInstanceData_t *state)
{
    if (state == nullptr)
        return;
    flushCache(state);
    if (state->catalogue != (nl_catd)-1)
        catclose(state->catalogue);
    if (state->errorLogStream != nullptr)
        fclose(state->errorLogStream);
    if (state->schedLogStream != nullptr)
        fclose(state->schedLogStream);
    if (state->outputStream != nullptr)
        fclose(state->outputStream);
    if (state->errorLogName != nullptr)
        HV_FREE(state->errorLogName);
    HV_FREE(state);
}

nlsGlobalObject_t *newNlsGlobalObject(const nlOutputRoutine_t *routines)
{
    if (nlsGlobalMade)
        destroyNlsGlobalObject();
    memset(&nlsGlobal, 0, sizeof nlsGlobal);
    nlsGlobal.nlsInfo = newNlsInfoObject();
    initNlsInfoObject(nlsGlobal.nlsInfo);
    nlsGlobal.instData = newNlsInstanceData();
    if (nlsGlobal.instData == nullptr) {
        destroyNlsInfoObject(nlsGlobal.nlsInfo);
        nlsGlobal.nlsInfo = nullptr;
        return nullptr;
    }
    if (routines != nullptr)
        for (int i = 0; i < NL_SEVERITIES; i++)
            nlsGlobal.outputRoutines[i] = routines[i];
    nlsGlobalMade = bTrue;
    return &nlsGlobal;
}

nlsGlobalObject_t *getNlsGlobalObjectHandle()
{
    return &nlsGlobal;
}

void destroyNlsGlobalObject()
{
    if (nlsGlobal.nlsInfo != nullptr)
        destroyNlsInfoObject(nlsGlobal.nlsInfo);
    nlsGlobal.nlsInfo = nullptr;
    nlsInstanceData_t *state = nlsGlobal.instData;
    nlsGlobal.instData = nullptr;
    destroyNlsInstanceData(state);
    nlsGlobalMade = bFalse;
}

// The locale's separator when it is one ASCII byte; a multibyte one (U+202F in some UTF-8
// locales) would make every formatted number invalid text, so it gives the default instead.
static char singleByteSep(const char *sep, char dflt)
{
    if (sep == nullptr || sep[0] == '\0' || sep[1] != '\0' || (unsigned char)sep[0] >= 0x80)
        return dflt;
    return sep[0];
}

// "C", "POSIX" and "C.<codeset>" have no catalogue of their own: they read the en_US one.
static hvBool_t isPlainLocale(const char *name)
{
    return strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0 || strncmp(name, "C.", 2) == 0;
}

void nlsGetLocale()
{
    const char *name = setlocale(LC_MESSAGES, "");
    if (name == nullptr || isPlainLocale(name))
        name = NL_FALLBACK_LOCALE;
    copyField(nlsGlobal.locale, sizeof nlsGlobal.locale, name);
}

static const char *installDir(const char *directory)
{
    if (directory != nullptr && directory[0] != '\0')
        return directory;
    const char *env = getenv("HVK_DIR");
    return (env != nullptr && env[0] != '\0') ? env : NL_DEFAULT_DIR;
}

// Opens one candidate; a path that does not fit is not tried.
static nl_catd tryCatalogue(char *path, size_t size, const char *dir, const char *locale)
{
    int n = snprintf(path, size, "%s/%s/%s", dir, locale, NL_CATALOGUE_NAME);
    if (n < 0 || (size_t)n >= size)
        return (nl_catd)-1;
    TRACE(TR_NLS, "Opening message catalogue '%s'.\n", path);
    return catopen(path, NL_CAT_LOCALE);
}

int openCat(const char *directory, const char *locale)
{
    nlsInstanceData_t *state = nlsGlobal.instData;
    if (state == nullptr || locale == nullptr)
        return 2;
    const char *dir = installDir(directory);
    char path[4096];

    nl_catd cd = tryCatalogue(path, sizeof path, dir, locale);
    if (cd == (nl_catd)-1) {
        TRACE(TR_NLS, "Opening message catalogue '%s' through NLSPATH.\n", NL_CATALOGUE_NAME);
        cd = catopen(NL_CATALOGUE_NAME, NL_CAT_LOCALE);
    }
    if (cd == (nl_catd)-1) {
        static const char *const expand[][2] = {
            { "Ja", "Ja_JP" }, { "Zh", "Zh_CN" }, { "de", "de_DE" }, { "en", "en_US" },
            { "es", "es_ES" }, { "fr", "fr_FR" }, { "it", "it_IT" }, { "ja", "ja_JP" },
            { "ko", "ko_KR" }, { "pt", "pt_BR" }, { "sv", "sv_SE" }, { "zh", "zh_CN" } };
        char shortLocale[NL_REPOSITORY_NAME_SIZE];
        copyField(shortLocale, sizeof shortLocale, locale);
        char *dot = strchr(shortLocale, '.');
        if (dot != nullptr) {
            *dot = '\0';
        } else if (strlen(shortLocale) == 2) {
            for (const auto &row : expand)
                if (strcmp(shortLocale, row[0]) == 0) {
                    copyField(shortLocale, sizeof shortLocale, row[1]);
                    break;
                }
        }
        cd = tryCatalogue(path, sizeof path, dir, shortLocale);
        if (cd == (nl_catd)-1) {
            copyField(state->repositoryName, state->repositoryNameSize, path);
            return 2;
        }
    }
    if (state->catalogue != (nl_catd)-1)
        catclose(state->catalogue);
    state->catalogue = cd;
    return 0;
}

int nlinit(char *repositoryName, uint32 cacheCapacity, const char *errorLogName,
           const char *directory, size_t repositoryNameSize)
{
    nlsInstanceData_t *state = nlsGlobal.instData;
    if (!nlsGlobalMade || state == nullptr)
        return 0;

    nlsGlobal.logInOEM = trTestVec[TF_OEMLOGMSGS].set ? 1 : 0;
    nlsGlobal.reposInOEM = trTestVec[TF_ANSINLSREPOS].set ? 0 : 1;
    if (trTestVec[TF_OEMDISPLAY].set)
        nlsGlobal.displayInOEM = 1;
    else if (trTestVec[TF_ANSIDISPLAY].set)
        nlsGlobal.displayInOEM = 0;
    else
        nlsGlobal.displayInOEM = nlClientType() <= 1 ? 1 : 0;

    state->repositoryName = repositoryName;
    state->repositoryNameSize = repositoryName != nullptr ? repositoryNameSize : 0;
    state->cacheCapacity = cacheCapacity < 1 ? 1 : cacheCapacity;
    nlResetErrorLogName(errorLogName);
    if (state->initialised)
        return 0;

    setlocale(LC_ALL, "");
    if (nlsGlobal.nlsInfo != nullptr) {
        nlsGlobal.nlsInfo->thousandsSep = singleByteSep(nl_langinfo(THOUSEP), ',');
        nlsGlobal.nlsInfo->decimalPoint = singleByteSep(nl_langinfo(RADIXCHAR), '.');
        nlsGlobal.nlsInfo->decimalPoint2 = nlsGlobal.nlsInfo->decimalPoint;
    }

    const char *name = setlocale(LC_MESSAGES, "");
    if (name == nullptr)
        name = "C";
    char localeName[NL_REPOSITORY_NAME_SIZE];
    copyField(localeName, sizeof localeName, name);
    copyField(nlsGlobal.locale, sizeof nlsGlobal.locale, localeName);
    copyField(state->repositoryName, state->repositoryNameSize, localeName);
    copyField(nlsGlobal.codeSet, sizeof nlsGlobal.codeSet, nl_langinfo(CODESET));

    int rc = 2;
    if (!isPlainLocale(localeName))
        rc = openCat(directory, localeName);
    if (rc != 0) {
        state->fallBack = 1;
        copyField(nlsGlobal.locale, sizeof nlsGlobal.locale, NL_FALLBACK_LOCALE);
        copyField(state->repositoryName, state->repositoryNameSize, NL_FALLBACK_LOCALE);
        rc = openCat(directory, NL_FALLBACK_LOCALE);
        if (rc != 0) {
            snprintf(state->outputBuffer, sizeof state->outputBuffer,
                     "VEQ0101E NLInit: Unable to open message repository '%s'.\n",
                     state->repositoryName != nullptr ? state->repositoryName : "");
            nlShowText(NL_SEV_E, state->outputBuffer);
            return RC_NO_MSG_CATALOG;
        }
    }

    if (nlsGlobal.nlsInfo != nullptr) {
        const nlOptionValues_t *opt = nlGetOptionValues();
        nlsGlobal.nlsInfo->setDateFmt(nlsGlobal.nlsInfo, opt != nullptr ? opt->dateFormat : 0);
        nlsGlobal.nlsInfo->setTimeFmt(nlsGlobal.nlsInfo, opt != nullptr ? opt->timeFormat : 0);
    }
    state->initialised = 1;
    return 0;
}

void nlterm()
{
    nlsInstanceData_t *state = nlsGlobal.instData;
    if (state == nullptr)
        return;
    if (state->outputStream != nullptr) {
        fclose(state->outputStream);
        state->outputStream = nullptr;
    }
    if (state->errorLogName != nullptr) {
        HV_FREE(state->errorLogName);
        state->errorLogName = nullptr;
    }
    state->schedLogStream = nullptr;
    state->initialised = 0;
    if (state->catalogue != (nl_catd)-1) {
        catclose(state->catalogue);
        state->catalogue = (nl_catd)-1;
    }
}

static int severityOf(char letter)
{
    static const char letters[] = "ZTRKIWESL";
    const char *p = strchr(letters, letter);
    return (p != nullptr && letter != '\0') ? (int)(p - letters) : -1;
}

nlsMsg_t *mbcsReadMsg(unsigned number)
{
    nlsInstanceData_t *state = nlsGlobal.instData;
    if (state == nullptr || state->catalogue == (nl_catd)-1 || number > 0xFFFF)
        return nullptr;
    const char *answer = catgets(state->catalogue, 1, (int)number, missingText);
    if (answer == nullptr || strncmp(answer, missingText, sizeof missingText - 1) == 0)
        return nullptr;

    // "VEQ", 4 or 5 digits, the severity letter, the blank, the format marker.
    size_t len = strlen(answer);
    size_t sevAt = 3;
    while (sevAt < len && answer[sevAt] >= '0' && answer[sevAt] <= '9')
        sevAt++;
    size_t digits = sevAt - 3;
    if (len < 3 || sevAt >= len) {
        TRACE(TR_NLS, "Message %u has no id.\n", number);
        return nullptr;
    }
    char letter = answer[sevAt];
    if (letter == 'M')
        return nullptr;
    int severity = severityOf(letter);
    if (severity < 0) {
        fputs("Error determining severity.\n", stdout);
        return nullptr;
    }
    if ((digits != 4 && digits != 5) || sevAt + 2 >= len) {
        TRACE(TR_NLS, "Message %u is too short or has a malformed id.\n", number);
        return nullptr;
    }

    const char *text = answer;
    hvBool_t dropDigit = bFalse;
    if (severity <= NL_SEV_R || severity == NL_SEV_L)
        text = answer + sevAt + 2;
    else
        dropDigit = digits == 5;

    // The answer list starts at the marker at the earliest, so the id always stays whole.
    const char *respAt = strchr(answer + sevAt + 2, 0x12);
    size_t textLen = respAt != nullptr ? (size_t)(respAt - text) : strlen(text);
    size_t storeLen = dropDigit ? textLen - 1 : textLen;
    nlsMsg_t *node = static_cast<nlsMsg_t *>(HV_MALLOC((int32)(sizeof(nlsMsg_t) + storeLen + 1)));
    if (node == nullptr) {
        static const char noMem[] =
            "VEQ0109E ReadMsg: Insufficient memory for allocation of message structure.\n";
        copyField(state->outputBuffer, sizeof state->outputBuffer, noMem);
        nlShowText(NL_SEV_E, state->outputBuffer);
        TRACE(TR_NLS, "%s", noMem);
        return nullptr;
    }
    memset(node, 0, sizeof *node);
    node->text = reinterpret_cast<char *>(node + 1);
    node->number = (uint16)number;
    node->severity = (uint8)severity;
    if (respAt != nullptr)
        copyField(node->response, sizeof node->response, respAt + 1);
    if (dropDigit) {
        // A five-digit id is shown with its last four digits, so every id is 9 characters.
        memcpy(node->text, text, 3);
        memcpy(node->text + 3, text + 4, textLen - 4);
    } else {
        memcpy(node->text, text, textLen);
    }
    node->text[storeLen] = '\0';
    node->textLen = (uint32)storeLen;
    return node;
}

nlsMsg_t *ReadMsg(unsigned number)
{
    nlsMsg_t *node = mbcsReadMsg(number);
    if (node != nullptr && nlsGlobal.reposInOEM)
        psOEMToAnsi(node->text);
    return node;
}

void AddList(nlsMsg_t *node)
{
    nlsInstanceData_t *state = nlsGlobal.instData;
    assert(node->next == NULL);
    nlsMsg_t *head = state->cache;
    if (head == nullptr) {
        node->next = node;
        node->prev = node;
    } else {
        assert(head->prev != NULL);
        node->next = head;
        node->prev = head->prev;
        head->prev->next = node;
        head->prev = node;
    }
    state->cache = node;
}

void DeleteList(nlsMsg_t *nlsMsgP)
{
    nlsInstanceData_t *state = nlsGlobal.instData;
    assert(nlsMsgP->next != NULL);
    assert(nlsMsgP->prev != NULL);
    if (nlsMsgP->next == nlsMsgP) {
        state->cache = nullptr;
    } else {
        nlsMsgP->prev->next = nlsMsgP->next;
        nlsMsgP->next->prev = nlsMsgP->prev;
        if (state->cache == nlsMsgP)
            state->cache = nlsMsgP->next;
    }
    nlsMsgP->next = nullptr;
    nlsMsgP->prev = nullptr;
}

nlsMsg_t *GetMsg(unsigned number)
{
    nlsInstanceData_t *state = nlsGlobal.instData;
    if (state == nullptr)
        return nullptr;
    TRACE(TR_NLS, "Searching for message number: %d\n", (int)number);

    uint32 count = 0;
    nlsMsg_t *head = state->cache;
    if (head != nullptr) {
        nlsMsg_t *node = head;
        do {
            count++;
            if (node->number == number && number <= 0xFFFF) {
                TRACE(TR_NLS, "Found message: %d in cache.\n", (int)number);
                if (node != head) {
                    DeleteList(node);
                    AddList(node);
                }
                return node;
            }
            node = node->next;
        } while (node != head);
    }

    nlsMsg_t *node = ReadMsg(number);
    if (node == nullptr)
        return nullptr;
    uint32 capacity = state->cacheCapacity < 1 ? 1 : state->cacheCapacity;
    // A second nlinit may have lowered the capacity: evict down to it.
    while (count >= capacity && state->cache != nullptr) {
        nlsMsg_t *oldest = state->cache->prev;
        TRACE(TR_NLS, "Deleting message: %d from the cache.\n", (int)oldest->number);
        DeleteList(oldest);
        HV_FREE(oldest);
        count--;
    }
    TRACE(TR_NLS, "Adding message: %d to the cache.\n", (int)number);
    AddList(node);
    return node;
}

void FlushNLSCache()
{
    if (nlsGlobal.instData != nullptr)
        flushCache(nlsGlobal.instData);
}
