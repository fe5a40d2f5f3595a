// Option sources: options files, server stanzas of the system options file, the include/exclude file.
#include <cstdlib>
#include <cstring>
#include "common/opt/optsrc.h"
#include "common/opt/optdflt.h"
#include "common/opt/optie.h"
#include "common/opt/optvalid.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psuser.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Reads the option sources into an option object's values record: the user options file, the
// system options file with its server stanzas, and the include/exclude file an option names.
// optProcessOptions picks the kind of file and each reader walks it through one LineReader.
// Statements to be stored go to optValidateOption, with the private block's valid mode and source
// telling it what is being read. Because that state is shared, the readers set the mode before
// storing, and the entry points put the source back. The system file is read twice, first for its
// global section and then for the chosen server's stanza.
static const char trSrcFile[] = "optsrc.cpp";

// ---------------------------------------------------------------------------------------------
// Platform answers about the user

static const optUserPlatform_t defaultUserPlatform = {
    psGetRealUid, psGetUserNameOrId, psGetGroupNameOrId, psGetGroupIds, psFopenAsRealUser};
// Process-wide table, not part of the option object: replacing it affects the file opening and
// user checks of every option object.
static optUserPlatform_t userPlatform = defaultUserPlatform;

// Null restores the built-in functions. A partly filled table is completed slot by slot from the
// defaults, so the callers in this file call through userPlatform without testing for null.
void optSetUserPlatform(const optUserPlatform_t *p)
{
    userPlatform = p != nullptr ? *p : defaultUserPlatform;
    if (userPlatform.getRealUid == nullptr)
        userPlatform.getRealUid = defaultUserPlatform.getRealUid;
    if (userPlatform.getUserName == nullptr)
        userPlatform.getUserName = defaultUserPlatform.getUserName;
    if (userPlatform.getGroupName == nullptr)
        userPlatform.getGroupName = defaultUserPlatform.getGroupName;
    if (userPlatform.getGroups == nullptr)
        userPlatform.getGroups = defaultUserPlatform.getGroups;
    if (userPlatform.openAsRealUser == nullptr)
        userPlatform.openAsRealUser = defaultUserPlatform.openAsRealUser;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

static bool isEmpty(const char *s)
{
    return s == nullptr || s[0] == '\0';
}

// Copies src into dst (size bytes) only when it fits whole: a cut file name names another file.
static bool copyWhole(char *dst, size_t size, const char *src)
{
    // The terminator needs a byte too: a 64-character name fits a 65-byte field, a 65-character
    // one is refused and dst stays as it was.
    size_t n = strlen(src);
    if (n >= size)
        return false;
    memmove(dst, src, n + 1);
    return true;
}

static void setValidMode(optionObject *obj, uint32 mode)
{
    obj->priv->validMode = mode;
}

static void traceDump(optionObject *obj, unsigned msgNum)
{
    // Tests the trace flag first, so that the full option display costs nothing when configuration
    // tracing is off. The display goes through the object's method slot, which may be null.
    if (!Trace[TR_CONFIG])
        return;
    trNlsPrintf(trSrcFile, __LINE__, msgNum);
    if (obj->optDisplay != nullptr)
        obj->optDisplay(obj);
}

// The source stores record: files record OPT_SRC_FILE when none was given.
static uint8 storeSource(optionObject *obj)
{
    return obj->priv->source == OPT_SRC_NONE ? (uint8)OPT_SRC_FILE : obj->priv->source;
}

// Tells whether this client type reads the include/exclude file after a stored INCLEXCL. For other
// types the option's value is stored but the file is not opened by the readers here.
static bool ieClient(optionObject *obj)
{
    return (obj->priv->clientType & (CLIENT_BACKUP | CLIENT_GUIBACKUP | CLIENT_SPACEMGT |
                                     CLIENT_API | CLIENT_DIAGENT)) != 0;
}

// The configuration name that makes a missing user options file an error: HVK_CONFIG, or for
// the API its record's field, else HVKI_CONFIG. Null when none is set.
static const char *configName(optionObject *obj)
{
    const bool api = obj->priv->clitype == ctCLAPI;
    // For the API client the record's field wins over the environment, and it is looked at before
    // the privilege test, which concerns the environment variable alone.
    if (api && !isEmpty(obj->values->hv_config))
        return obj->values->hv_config;
    const char *e = getenv(api ? "HVKI_CONFIG" : "HVK_CONFIG");
    if (isEmpty(e))
        return nullptr;
    // Returning null here has two effects: the open method falls back to the default file name,
    // and a missing user options file is no longer an error for optProcUserOptions.
    if (optIsPrivileged()) {
        TRACE(TR_CONFIG, "optOpenUserOptionFile(): %s ignored in a privileged process\n",
              api ? "HVKI_CONFIG" : "HVK_CONFIG");
        return nullptr;
    }
    return e;
}

// ---------------------------------------------------------------------------------------------
// Lines

enum LineKind { lineEnd, lineStatement, lineSkip, lineTooLong, lineReadError };

struct LineReader {
    FILE *f;
    uint32 number;
    char text[OPT_LINE_MAX + 1];             // the line without its line end
    char keyword[OPT_KEYWORD_BUF_SIZE];      // upper case; reused by the callbacks
    char *value;                             // the rest of the line after the keyword
};

// Reads the next line. A line longer than OPT_LINE_MAX is consumed whole and reported: read in
// pieces, its tail would be taken for a statement of its own.
static LineKind nextLine(LineReader *r)
{
    size_t n = 0;
    bool tooLong = false;
    int c;
    while ((c = getc(r->f)) != EOF && c != '\n') {
        // Stops one short of the buffer to leave room for the terminator. A line of exactly
        // OPT_LINE_MAX characters is accepted and one more marks it too long; a carriage return
        // before the line end counts as a character.
        if (n < OPT_LINE_MAX)
            r->text[n++] = (char)c;
        else
            tooLong = true;
    }
    if (c == EOF && ferror(r->f))
        return lineReadError;
    // End of file is reported when nothing was read before it. A last line without a line end is
    // still returned as a line, and the following call then gives lineEnd.
    if (c == EOF && n == 0 && !tooLong)
        return lineEnd;
    // Lets files with CR LF line ends read like others. A cut line is left alone, since its last
    // kept character is not the one before the line end.
    if (!tooLong && n > 0 && r->text[n - 1] == '\r')
        n--;
    r->text[n] = '\0';
    r->number++;

    char *cursor = r->text;
    // GetToken moves cursor past the keyword, so what remains from cursor on is the value. For
    // "SERVERNAME abc" the keyword is SERVERNAME and the value still holds abc in its own case.
    if (GetToken(&cursor, r->keyword, sizeof r->keyword) != RC_OK)
        r->keyword[0] = '\0';
    nls.StrUpper(r->keyword);
    r->value = cursor;
    if (tooLong)
        return lineTooLong;
    // Blank lines and lines whose first token begins with an asterisk are skipped, but they have
    // already been counted, so the numbers in messages match the file.
    if (r->keyword[0] == '\0' || r->keyword[0] == '*')
        return lineSkip;
    return lineStatement;
}

static void describeLine(optError *err, const LineReader *r)
{
    optErrorSetStatementInfo(err, r->keyword, r->text, r->number);
}

// The next statement line of an options file, the lines read on the way described in err:
// 1 with r on it, 0 at the end (*failed 0), -1 with *failed 406 for a read error (fileName
// then in err) or 400 for a line too long.
static int nextStatement(LineReader *r, optError *err, const char *fileName, RetCode *failed)
{
    *failed = RC_OK;
    for (;;) {
        LineKind k = nextLine(r);
        if (k == lineEnd)
            return 0;
        if (k == lineReadError) {
            optErrorSetFileName(err, fileName);
            *failed = RC_OPT_FILE_OPEN;
            return -1;
        }
        // Done before the kind is looked at, so a line that is too long is described as well, and
        // a later failure in storing finds its line already in err.
        describeLine(err, r);
        if (k == lineSkip)
            continue;
        if (k == lineTooLong) {
            *failed = RC_OPT_ERROR;
            return -1;
        }
        return 1;
    }
}

// Validates and stores the statement of the current line.
static RetCode storeLine(optionObject *obj, LineReader *r)
{
    // The line number travels as the context argument, and the 1 asks for the value to be stored,
    // not just checked.
    return optValidateOption(obj, r->value, r->keyword, (int32)r->number, 1, storeSource(obj));
}

// One SERVERNAME value: one token of 1 to 64 characters, upper-cased into out.
static RetCode stanzaName(const char *value, char *out, size_t outSize)
{
    char token[OPT_KEYWORD_BUF_SIZE];
    char *cursor = const_cast<char *>(value);
    if (GetToken(&cursor, token, sizeof token) != RC_OK)
        return RC_OPT_ERROR;
    size_t n = strlen(token);
    if (n == 0 || n > 64 || n >= outSize)
        return RC_OPT_ERROR;
    nls.StrUpper(token);
    memcpy(out, token, n + 1);
    return RC_OK;
}

// ---------------------------------------------------------------------------------------------
// The include/exclude file

// which 0: the file INCLEXCL names; 1: the one DFSINCLEXCL names.
static RetCode optProcIEFile(optionObject *obj, optError *err, int which)
{
    // An unset name is no error: the function returns RC_OK without opening anything. On failure
    // err names the include/exclude file, not the options file that pointed to it.
    const char *value = which == 0 ? obj->values->inclexcl : obj->values->dfsinclexcl;
    const uint32 mode = which == 0 ? VALID_INCLEXCL : VALID_DFSINCLEXCL;
    char name[OPT_FILE_NAME_SIZE];
    if (isEmpty(value))
        return RC_OK;
    if (!copyWhole(name, sizeof name, value)) {
        optErrorSetFileName(err, value);
        return RC_OPT_IEFILE_OPEN;
    }
    // Works on the local copy, so a line end left on the stored option value is dropped for the
    // open while the value itself stays unchanged.
    size_t n = strlen(name);
    if (n > 0 && name[n - 1] == '\n')
        name[n - 1] = '\0';

    // The caller is in the middle of its own file, with its own valid mode. The mode is switched
    // for the statements read here and must be put back at the end, or the caller's next lines
    // would be judged as include/exclude statements.
    const uint32 savedMode = obj->priv->validMode;
    LineReader *r = (LineReader *)HV_CALLOC(1, sizeof(LineReader));
    if (r == nullptr)
        return RC_NO_MEMORY;
    // Opened under the real user's identity, so the file has to be readable by the person running
    // the program and not merely by the process's effective user.
    r->f = userPlatform.openAsRealUser(name, "r");
    if (r->f == nullptr) {
        TRACE_NLS(TR_CONFIG, 21302, name);
        optErrorSetFileName(err, name);
        HV_FREE(r);
        return RC_OPT_IEFILE_OPEN;
    }
    RetCode rc = RC_OK;
    for (;;) {
        LineKind k = nextLine(r);
        if (k == lineEnd)
            break;
        if (k == lineReadError) {
            optErrorSetFileName(err, name);
            rc = RC_OPT_IEFILE_OPEN;
            break;
        }
        describeLine(err, r);
        if (k == lineSkip)
            continue;
        // Both a line too long and a refused statement end the reading at the first bad line;
        // statements stored before it stay in the lists.
        if (k == lineTooLong) {
            rc = RC_OPT_ERROR;
        } else {
            setValidMode(obj, mode);
            rc = storeLine(obj, r);
        }
        if (rc != RC_OK) {
            optErrorSetFileName(err, name);
            break;
        }
        SwitchProcess(0);
    }
    fclose(r->f);
    HV_FREE(r);
    setValidMode(obj, savedMode);
    return rc;
}

// ---------------------------------------------------------------------------------------------
// Options files

// Every line of an options file validated and stored; readIE reads the include/exclude file
// after a stored INCLEXCL (only when the valid mode is VALID_COMBINED).
static RetCode readOptionLines(optionObject *obj, optError *err, LineReader *r, bool readIE,
                               const char *fileName)
{
    for (;;) {
        RetCode failed;
        if (nextStatement(r, err, fileName, &failed) <= 0)
            return failed;
        // The id is taken before the store because the keyword buffer may be reused while the
        // statement is validated.
        uint16 id = optGetOptionId(r->keyword);
        RetCode rc = storeLine(obj, r);
        if (rc != RC_OK)
            return rc;
        // In a user options file read with VALID_USER this test fails even with readIE set. There
        // the include/exclude file is left to the system file's stanza, handled in readStanza.
        if (readIE && id == OPT_INCLEXCL && obj->priv->validMode == VALID_COMBINED &&
            ieClient(obj) && !isEmpty(obj->values->inclexcl)) {
            rc = optProcIEFile(obj, err, 0);
            if (rc != RC_OK)
                return rc;
        }
    }
}

static LineReader *newReader(FILE *f)
{
    LineReader *r = (LineReader *)HV_CALLOC(1, sizeof(LineReader));
    if (r != nullptr)
        r->f = f;
    return r;
}

// Closes the stream as well as freeing the reader, so it is for streams opened in this file.
// optReadStanzaOptions must not use it.
static void closeReader(LineReader *r)
{
    fclose(r->f);
    HV_FREE(r);
}

static RetCode optProcOptions(optionObject *obj, optError *err, char *name, size_t nameSize)
{
    // Defaults come before the open, so that options missing from the file do not keep values of
    // an earlier reading. The 0 spares the fields marked creation-only. If the open then fails,
    // the record already holds usable defaults, which optProcUserOptions relies on.
    RetCode rc = optSetOptionDefaults(obj, 0);
    if (rc == RC_OK)
        rc = optSetReadTimeDefaults(obj);
    if (rc != RC_OK)
        return rc;
    traceDump(obj, 21304);
    // Goes through the method slot, so a replaced open method is honoured. It also writes the name
    // it found into name, which the later messages use.
    FILE *f = obj->optOpenUserOptionFile(obj, name, nameSize, "r");
    if (f == nullptr) {
        optErrorSetFileName(err, name);
        return RC_OPT_FILE_OPEN;
    }
    LineReader *r = newReader(f);
    if (r == nullptr) {
        fclose(f);
        return RC_NO_MEMORY;
    }
    rc = readOptionLines(obj, err, r, true, name);
    closeReader(r);
    if (rc != RC_OK)
        return rc;
    traceDump(obj, 21306);
    return RC_OK;
}

// Runs the same steps as the combined reading but under VALID_USER, and turns a missing default
// file into success. With HVK_CONFIG naming the file in an unprivileged process, the same failure
// is returned to the caller.
static RetCode optProcUserOptions(optionObject *obj, optError *err, char *name, size_t nameSize)
{
    setValidMode(obj, VALID_USER);
    RetCode rc = optProcOptions(obj, err, name, nameSize);
    if (rc == RC_OPT_FILE_OPEN) {
        optErrorSetFileName(err, name);
        // Only a file the configuration variable names must exist.
        if (configName(obj) == nullptr) {
            TRACE(TR_CONFIG, "optProcUserOptions(): no user options file '%s'; defaults kept\n",
                  name);
            rc = RC_OK;
        }
    }
    return rc;
}

// Lays the user options file over the current values: no defaults are written first, so options
// the file does not mention keep what they had. A file that cannot be opened is an error here, and
// a stored INCLEXCL does not cause its file to be read.
static RetCode optProcUpdateOptions(optionObject *obj, optError *err, char *name, size_t nameSize)
{
    setValidMode(obj, VALID_USER);
    traceDump(obj, 21304);
    FILE *f = obj->optOpenUserOptionFile(obj, name, nameSize, "r");
    if (f == nullptr) {
        optErrorSetFileName(err, name);
        return RC_OPT_FILE_OPEN;
    }
    LineReader *r = newReader(f);
    if (r == nullptr) {
        fclose(f);
        return RC_NO_MEMORY;
    }
    RetCode rc = readOptionLines(obj, err, r, false, name);
    closeReader(r);
    if (rc != RC_OK)
        return rc;
    traceDump(obj, 21306);
    return RC_OK;
}

// ---------------------------------------------------------------------------------------------
// The system options file

static bool isGlobalOption(uint16 id)
{
    switch (id) {
    case OPT_DEFAULTSERVER:
    case OPT_MIGRATESERVER:
    case OPT_BACKUPSERVER:
    case OPT_ARCHIVESERVER:
    case OPT_CHECKTHRESHOLDS:
    case OPT_RECONCILEINTERVAL:
    case OPT_MAXTHRESHOLDPROC:
    case OPT_MAXRECONCILEPROC:
    case OPT_MINRECALLDAEMONS:
    case OPT_MAXRECALLDAEMONS:
    case OPT_MIGFILEEXPIRATION:
    case OPT_MINMIGFILESIZE:
    case OPT_OVERLAPRECALL:
    case OPT_KERNELMESSAGES:
        return true;
    default:
        return false;
    }
}

static void copyServer(char *dst, const char *src)
{
    // Both fields are server-name fields of the same size.
    copyWhole(dst, sizeof(clientOptions::servername), src);
}

// The global section: every line up to the first SERVERNAME line; *sawStanza tells whether
// there is one (its value is then r->value).
static RetCode readGlobalSection(optionObject *obj, optError *err, LineReader *r,
                                 const char *fileName, bool *sawStanza)
{
    clientOptions *v = obj->values;
    *sawStanza = false;
    for (;;) {
        RetCode failed;
        if (nextStatement(r, err, fileName, &failed) <= 0)
            return failed;
        uint16 id = optGetOptionId(r->keyword);
        // Tested before isGlobalOption, which does not list SERVERNAME. The line is not stored
        // here; the reader stays on it so that readSystemFile can still take the first stanza's
        // name from it.
        if (id == OPT_SERVERNAME) {
            *sawStanza = true;
            return RC_OK;
        }
        if (!isGlobalOption(id))
            return RC_OPT_NOT_GLOBAL;
        setValidMode(obj, VALID_SYSTEM);
        if (storeLine(obj, r) != RC_OK)
            return RC_OPT_ERROR;
        // Outside space management, the first of these options to appear chooses the server when
        // none is chosen yet. With BACKUPSERVER B followed by ARCHIVESERVER A the result is B; in
        // the reverse order it is A, because servername is no longer empty when B is stored.
        const bool spaceMgt = obj->priv->clitype == ctCLSpaceMGT;
        if (id == OPT_BACKUPSERVER && isEmpty(v->servername) && !spaceMgt)
            copyServer(v->servername, v->backupserver);
        if (id == OPT_ARCHIVESERVER && isEmpty(v->servername) && isEmpty(v->backupserver) &&
            !spaceMgt)
            copyServer(v->servername, v->archiveserver);
    }
}

// Reads from the start up to the SERVERNAME line of the chosen server (the first stanza when
// none is chosen, which then becomes the chosen one).
static RetCode findStanza(optionObject *obj, optError *err, LineReader *r, const char *fileName)
{
    clientOptions *v = obj->values;
    for (;;) {
        RetCode failed;
        int more = nextStatement(r, err, fileName, &failed);
        if (more == 0)
            break;
        if (more < 0)
            return failed;
        // Lines other than SERVERNAME are passed over without validation: the global ones were
        // stored in the first pass, and those of other servers' stanzas do not matter to this
        // client.
        if (optGetOptionId(r->keyword) != OPT_SERVERNAME)
            continue;
        char name[OPT_NODENAME_SIZE];
        // Each SERVERNAME line on the way is checked, so a malformed name in an earlier stanza
        // stops the search even when the wanted one follows.
        if (stanzaName(r->value, name, sizeof name) != RC_OK)
            return RC_OPT_ERROR;
        if (isEmpty(v->servername)) {
            copyServer(v->servername, name);
            return RC_OK;
        }
        // An exact comparison against an upper-cased name: servername has to be in upper case
        // already to match.
        if (strcmp(name, v->servername) == 0)
            return RC_OK;
    }
    // The failure belongs to no single line, so err gets the server's name in place of a keyword,
    // with empty text and line number 0.
    optErrorSetStatementInfo(err, v->servername, "", 0);
    return RC_OPT_NO_STANZA;
}

// Which options of a stanza are stored: all of them, or only those of a list.
struct StanzaFilter {
    const uint16 *ids;
    size_t count;
};

static bool takes(const StanzaFilter &only, uint16 id)
{
    // A null list means every option. A list that is not null but has count 0 takes nothing.
    if (only.ids == nullptr)
        return true;
    for (size_t i = 0; i < only.count; i++)
        if (only.ids[i] == id)
            return true;
    return false;
}

// The stanza's lines up to the next SERVERNAME line or the end.
static RetCode readStanza(optionObject *obj, optError *err, LineReader *r, const char *fileName,
                          const StanzaFilter &only)
{
    for (;;) {
        RetCode failed;
        if (nextStatement(r, err, fileName, &failed) <= 0)
            return failed;
        uint16 id = optGetOptionId(r->keyword);
        if (id == OPT_SERVERNAME)
            return RC_OK;
        // An option outside the filter is skipped before validation, so a wrong value in it goes
        // unreported.
        if (!takes(only, id))
            continue;
        setValidMode(obj, VALID_SYSTEM);
        RetCode rc = storeLine(obj, r);
        if (rc != RC_OK)
            return rc;
        // Read at the point where INCLEXCL stands, so its statements are stored between the stanza
        // lines before and after it. Unlike readOptionLines, no valid mode is asked for.
        if (id == OPT_INCLEXCL && ieClient(obj) && !isEmpty(obj->values->inclexcl)) {
            rc = optProcIEFile(obj, err, 0);
            if (rc != RC_OK)
                return rc;
        }
    }
}

static RetCode readSystemFile(optionObject *obj, optError *err, LineReader *r, const char *name,
                              const StanzaFilter &only)
{
    clientOptions *v = obj->values;
    bool sawStanza = false;
    // The whole global section is stored whatever the filter says; only applies to the stanza
    // alone.
    RetCode rc = readGlobalSection(obj, err, r, name, &sawStanza);
    if (rc != RC_OK)
        return rc;
    // Server choice in order: a name set earlier, then BACKUPSERVER or ARCHIVESERVER from the
    // global section, then DEFAULTSERVER, and in findStanza the first stanza. With DEFAULTSERVER B
    // and stanzas A and B, servername and migrateserver become B and A's lines are passed over;
    // without it both become A.
    if (isEmpty(v->servername) && !isEmpty(v->defaultserver))
        copyServer(v->servername, v->defaultserver);
    if (isEmpty(v->migrateserver) && !isEmpty(v->defaultserver))
        copyServer(v->migrateserver, v->defaultserver);
    // Must run before the next read: r->value is still the name on the first SERVERNAME line,
    // where the global pass stopped.
    if (isEmpty(v->migrateserver) && sawStanza) {
        char first[OPT_NODENAME_SIZE];
        if (stanzaName(r->value, first, sizeof first) != RC_OK)
            return RC_OPT_ERROR;
        optErrorSetKeyword(err, first);
        copyServer(v->migrateserver, first);
    }

    // The first pass has already consumed the first SERVERNAME line, which may be the wanted one,
    // so the search starts again from the top. The line count restarts with it, or messages would
    // give numbers too high. The stream therefore has to be one that can be rewound.
    rewind(r->f);
    r->number = 0;
    rc = findStanza(obj, err, r, name);
    if (rc == RC_OK)
        rc = readStanza(obj, err, r, name, only);
    return rc;
}

static DomainEntry_t *lastEntry(DomainEntry_t *head)
{
    while (head != nullptr && head->nextP != nullptr)
        head = head->nextP;
    return head;
}

static RetCode optProcSysOptions(optionObject *obj, optError *err, char *name, size_t nameSize)
{
    clientOptions *v = obj->values;
    optPrivate_t *p = obj->priv;
    // A failed open returns before the valid mode has been touched; the exits after the reading
    // set it to VALID_USER.
    FILE *f = obj->optOpenSystemOptionFile(obj, name, nameSize, "r");
    if (f == nullptr) {
        optErrorSetFileName(err, name);
        return RC_OPT_FILE_OPEN;
    }
    LineReader *r = newReader(f);
    if (r == nullptr) {
        fclose(f);
        return RC_NO_MEMORY;
    }
    RetCode rc = readSystemFile(obj, err, r, name, StanzaFilter{nullptr, 0});
    closeReader(r);
    if (rc != RC_OK) {
        setValidMode(obj, VALID_USER);
        return rc;
    }

    // Checked after the whole stanza, since the address may stand on any of its lines. Without one
    // the client has no server to talk to, so the reading fails although every line was valid.
    if (isEmpty(v->tcpserveraddress)) {
        optErrorSetStatementInfo(err, v->servername, "", 0);
        optErrorSetFileName(err, name);
        setValidMode(obj, VALID_USER);
        return RC_OPT_NO_SERVER_ADDR;
    }

    // Local file systems are added when no domain was given or ALL-LOCAL was asked for. An
    // explicit domain list without ALL-LOCAL is left as it is, and an API client gets none here.
    if ((p->clientType & (CLIENT_BACKUP | CLIENT_GUIBACKUP | CLIENT_SPACEMGT | CLIENT_DIAGENT)) &&
        (v->domainList == nullptr || p->gotAllLocal)) {
        // Has to be recorded before optGetLocalFS lengthens the list. For a list /a, /b it points
        // to /b, and what follows is local; null means the list was empty.
        p->LastNotAllLocal = lastEntry(v->domainList);
        if (obj->optGetLocalFS(obj) != RC_OK) {
            // Only a name-list entry that cannot be allocated makes it fail.
            setValidMode(obj, VALID_USER);
            return RC_NO_MEMORY;
        }
        p->localFSAdded = 1;
    }
    traceDump(obj, 21303);
    setValidMode(obj, VALID_USER);
    return RC_OK;
}

// ---------------------------------------------------------------------------------------------
// Entry points

RetCode optProcessOptions(optionObject *obj, int kind, char *text, size_t textSize, uint8 source,
                          optError *err)
{
    if (!optObjectComplete(obj) || err == nullptr)
        return RC_INVALID_PARM;
    char local[OPT_FILE_NAME_SIZE] = "";
    char *name = text;
    size_t nameSize = textSize;
    // Without a buffer from the caller the name is built in a local one, and the caller learns it
    // from err alone. With a buffer, an empty text asks for the default name and receives it.
    if (name == nullptr || nameSize == 0) {
        name = local;
        nameSize = sizeof local;
    }
    // The source is set for the length of this call so that storeLine records it, then restored on
    // the unknown-kind exit as well as the normal one.
    const uint8 savedSource = obj->priv->source;
    obj->priv->source = source;
    if (text != nullptr)
        optErrorSetFileName(err, text);

    RetCode rc;
    switch (kind) {
    case OPT_PROC_COMBINED:
        setValidMode(obj, VALID_COMBINED);
        rc = optProcOptions(obj, err, name, nameSize);
        break;
    case OPT_PROC_USER:
        rc = optProcUserOptions(obj, err, name, nameSize);
        break;
    case OPT_PROC_SYSTEM:
        rc = optProcSysOptions(obj, err, name, nameSize);
        break;
    case OPT_PROC_UPDATE:
        rc = optProcUpdateOptions(obj, err, name, nameSize);
        break;
    default:
        obj->priv->source = savedSource;
        err->rc = RC_INVALID_PARM;
        return RC_INVALID_PARM;
    }
    // Fills in the options file's name if nothing has been recorded. A name already there is kept,
    // as it may be that of the include/exclude file in which the error was found.
    if (err->fileName[0] == '\0')
        optErrorSetFileName(err, name);
    err->rc = rc;
    obj->priv->source = savedSource;
    return rc;
}

// Reads selected stanza options from a stream the caller has opened. The stream should stand at
// its start, because the global section is read from the current position before the rewind. No
// local file systems are added to the domain.
RetCode optReadStanzaOptions(optionObject *obj, FILE *f, const char *fileName, const uint16 *ids,
                             size_t count, optError *err)
{
    if (!optObjectComplete(obj) || f == nullptr || fileName == nullptr || ids == nullptr ||
        err == nullptr)
        return RC_INVALID_PARM;
    LineReader *r = newReader(f);
    if (r == nullptr)
        return RC_NO_MEMORY;
    optErrorSetFileName(err, fileName);
    const uint8 savedSource = obj->priv->source;
    obj->priv->source = OPT_SRC_FILE;
    RetCode rc = readSystemFile(obj, err, r, fileName, StanzaFilter{ids, count});
    // A missing server address is an error just when the caller's list asked for that option;
    // otherwise the field was never meant to be filled from the stanza.
    if (rc == RC_OK && takes(StanzaFilter{ids, count}, OPT_TCPSERVERADDRESS) &&
        isEmpty(obj->values->tcpserveraddress)) {
        optErrorSetStatementInfo(err, obj->values->servername, "", 0);
        rc = RC_OPT_NO_SERVER_ADDR;
    }
    obj->priv->source = savedSource;
    setValidMode(obj, VALID_USER);
    // The caller opened the file and closes it.
    HV_FREE(r);
    err->rc = rc;
    return rc;
}

FILE *optOpenUserOptionFile(optionObject *obj, char *name, size_t nameSize, const char *mode)
{
    if (!optObjectComplete(obj) || name == nullptr || nameSize == 0 || mode == nullptr)
        return nullptr;
    // A name passed in is used as it stands. An empty one is replaced by the configuration name,
    // or by OPT_USER_FILE_DEFAULT when there is none, and the caller sees the result in its buffer
    // even if the open then fails.
    if (name[0] == '\0') {
        const char *cfg = configName(obj);
        if (!copyWhole(name, nameSize, cfg != nullptr ? cfg : OPT_USER_FILE_DEFAULT)) {
            TRACE(TR_CONFIG, "optOpenUserOptionFile(): the file name does not fit %u bytes\n",
                  (unsigned)nameSize);
            name[0] = '\0';
            return nullptr;
        }
    }
    TRACE(TR_CONFIG, "optOpenUserOptionFile(): Opening user options file '%s' .\n", name);
    return userPlatform.openAsRealUser(name, mode);
}

FILE *optOpenSystemOptionFile(optionObject *obj, char *name, size_t nameSize, const char *mode)
{
    if (!optObjectComplete(obj) || name == nullptr || nameSize == 0 || mode == nullptr)
        return nullptr;
    // A privileged process uses OPT_DEFAULT_DIR and disregards both the name passed in and hv_dir.
    // Otherwise a given name is kept, and an empty one is built from hv_dir or, if that is empty,
    // from the default directory.
    if (optIsPrivileged()) {
        // The administrator's only control over a privileged client (USERS, GROUPS, the
        // password directory) must not be a file the user picks.
        if (name[0] != '\0')
            TRACE(TR_CONFIG, "optOpenSystemOptionFile(): '%s' ignored in a privileged process\n",
                  name);
        name[0] = '\0';
        if (optBuildFullName(obj, OPT_DEFAULT_DIR, OPT_SYSTEM_FILE, gStrDirDelimiter, name,
                             nameSize) != RC_OK)
            return nullptr;
    } else if (name[0] == '\0') {
        const char *dir = isEmpty(obj->values->hv_dir) ? OPT_DEFAULT_DIR : obj->values->hv_dir;
        if (optBuildFullName(obj, dir, OPT_SYSTEM_FILE, gStrDirDelimiter, name, nameSize) !=
            RC_OK)
            return nullptr;
    }
    // Opened with the process's own effective rights, unlike the user options file, which goes
    // through openAsRealUser.
    FILE *f = fopen(name, mode);
    if (f == nullptr)
        TRACE_NLS(TR_CONFIG, 21301, name);
    return f;
}

// Decides from USERS and GROUPS whether the real user may run the client. Matching either list is
// enough. The lists come from the options, so they must have been read before this call; with both
// empty, everyone is allowed.
RetCode optCheckUser(optionObject *obj)
{
    if (!optObjectComplete(obj) || (obj->priv->environment & ENV_UNIX) == 0)
        return RC_INVALID_PARM;
    clientOptions *v = obj->values;
    // The lists bind the backup, GUI backup and DIAGENT client types; other types are allowed
    // without a look at them.
    if ((obj->priv->clientType & (CLIENT_BACKUP | CLIENT_GUIBACKUP | CLIENT_DIAGENT)) == 0)
        return RC_OPT_USER_ALLOWED;
    const uint32 uid = userPlatform.getRealUid();
    // User id 0 is admitted whatever the lists say, so a list cannot lock out root.
    if (uid == 0 || (isEmpty(v->users) && isEmpty(v->groups)))
        return RC_OPT_USER_ALLOWED;

    // Names are searched with a blank on each side, as the lists are stored (" a b ").
    char word[OPT_KEYWORD_BUF_SIZE];
    if (!isEmpty(v->users)) {
        word[0] = ' ';
        // The size leaves out the leading blank and the trailing one that strcat adds. The blanks
        // keep a name from matching inside a longer one: " bin " is not found in " sbin root ".
        userPlatform.getUserName(uid, word + 1, sizeof word - 2);
        strcat(word, " ");
        if (strstr(v->users, word) != nullptr)
            return RC_OPT_USER_ALLOWED;
    }
    if (!isEmpty(v->groups)) {
        uint32 *gids = nullptr;
        // The group array is allocated by the callee and released here with HV_FREE, so a
        // replacement getGroups must allocate to match. A count of 0 or less skips the loop and
        // leads to a denial.
        int n = userPlatform.getGroups(&gids);
        bool found = false;
        for (int i = 0; i < n && !found; i++) {
            word[0] = ' ';
            userPlatform.getGroupName(gids[i], word + 1, sizeof word - 2);
            strcat(word, " ");
            found = strstr(v->groups, word) != nullptr;
        }
        if (gids != nullptr)
            HV_FREE(gids);
        if (found)
            return RC_OPT_USER_ALLOWED;
    }
    return RC_OPT_USER_DENIED;
}
