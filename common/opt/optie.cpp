// Include/exclude statements, directory and file-space excludes, and the name lists.
#include <cstdlib>
#include <cstring>
#include "common/opt/optie.h"
#include "common/opt/optcallb.h"
#include "common/opt/optvalid.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psfsinfo.h"
#include "common/unx/pslogfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Turns include, exclude and file system name statements into the lists of an option object's
// values record. A statement's text is split into tokens and checked first; patterns are then
// compiled and put at the head of their list, while names are appended at the tail without
// duplicates. With store other than 1 the same checks run but nothing is added. Questions about
// the file system go through the fsPlatform table, which optSetFsPlatform can replace. Pattern
// compiling and matching share the special characters kept in the object's private part, which
// specialChars fills on first use.
static const char trSrcFile[] = "optie.cpp";

// ---------------------------------------------------------------------------------------------
// Platform answers

static char **defaultGetFSList(uint32 kindMask)
{
    return GetFSList(kindMask);
}

// Kind of the object and whether it is where another file system is mounted: a directory whose
// device differs from its parent's, or the root (its own parent).
static RetCode defaultGetObjectKind(const char *name, int followLinks, uint16 *kindOut)
{
    psStat_t st;
    // Links are followed only when followLinks is exactly 1; any other value examines the link
    // itself.
    int err = psStat(name, followLinks == 1 ? 1 : 0, &st);
    if (err != 0)
        return TransErrno(err, "optGetObjectKind:stat");
    bool isDir = (st.mode & PS_IFMT) == PS_IFDIR;
    uint16 kind = isDir ? OPT_OBJ_DIR : OPT_OBJ_FILE;
    uint16 mount = OPT_MNT_NONE;
    if (isDir) {
        size_t n = strlen(name);
        // The four extra bytes hold "/.." and its terminator, which the second memcpy copies
        // along.
        char *parent = (char *)HV_MALLOC(n + 4);
        if (parent == nullptr)
            return RC_NO_MEMORY;
        memcpy(parent, name, n);
        memcpy(parent + n, "/..", 4);
        psStat_t up;
        // Equal inodes on the same device mean that ".." leads back to the directory itself, which
        // is how the root is recognised. If the parent cannot be examined, the directory is
        // reported as no mount point rather than as an error.
        if (psStat(parent, 1, &up) == 0 && (up.dev != st.dev || up.ino == st.ino))
            mount = OPT_MNT_MOUNTPOINT;
        HV_FREE(parent);
    }
    *kindOut = (uint16)(kind | mount);
    return RC_OK;
}

static RetCode defaultResolvePath(const char *name, char *out, size_t outSize)
{
    int err = psRealPath(name, out, outSize);
    return err != 0 ? TransErrno(err, "optResolvePath:realpath") : (RetCode)RC_OK;
}

static const optFsPlatform_t defaultFsPlatform = {defaultGetFSList, defaultGetObjectKind,
                                                  defaultResolvePath};
static optFsPlatform_t fsPlatform = defaultFsPlatform;

void optSetFsPlatform(const optFsPlatform_t *p)
{
    // Null brings back the defaults, and a table with gaps has them filled from the defaults
    // below. The rest of the code can therefore call the three pointers without testing them.
    fsPlatform = p != nullptr ? *p : defaultFsPlatform;
    if (fsPlatform.getFSList == nullptr)
        fsPlatform.getFSList = defaultFsPlatform.getFSList;
    if (fsPlatform.getObjectKind == nullptr)
        fsPlatform.getObjectKind = defaultFsPlatform.getObjectKind;
    if (fsPlatform.resolvePath == nullptr)
        fsPlatform.resolvePath = defaultFsPlatform.resolvePath;
}

// ---------------------------------------------------------------------------------------------
// Patterns

static int charStep(const char *p)
{
    // Never less than 1, so loops that step by this value always move on.
    int n = nls.CharSize(p);
    return n < 1 ? 1 : n;
}

// The pattern characters of the object. An object that never read an options file has not
// had them set yet: it gets set 12, the only set of this platform.
static void specialChars(optionObject *obj, mxSpecialChars_t *set)
{
    optSpecialChars_t *sc = &obj->priv->specialChars;
    // Both tests must hold, so characters already set for the object are not overwritten. If
    // mxSetSpecialChars fails, the flag stays 0 and the next call tries again.
    if (!obj->priv->gotSpecChars && sc->dirsep == '\0') {
        mxSpecialChars_t fresh;
        if (mxSetSpecialChars(MX_SET_UNIX, &fresh) == RC_OK) {
            sc->onechar = fresh.onechar;
            sc->anychars = fresh.anychars;
            sc->dirsep = fresh.dirsep;
            sc->drivesep = fresh.drivesep;
            sc->openclass = fresh.openclass;
            sc->range = fresh.range;
            sc->closeclass = fresh.closeclass;
            sc->literal = fresh.literal;
            sc->maybedir = fresh.maybedir;
            sc->sharePrefix[0] = fresh.sharePrefix[0];
            sc->sharePrefix[1] = fresh.sharePrefix[1];
            sc->leading_dirsep = fresh.leading_dirsep;
            obj->priv->gotSpecChars = 1;
        }
    }
    set->onechar = sc->onechar;
    set->anychars = sc->anychars;
    set->dirsep = sc->dirsep;
    set->drivesep = sc->drivesep;
    set->openclass = sc->openclass;
    set->range = sc->range;
    set->closeclass = sc->closeclass;
    set->literal = sc->literal;
    set->maybedir = sc->maybedir;
    set->sharePrefix[0] = sc->sharePrefix[0];
    set->sharePrefix[1] = sc->sharePrefix[1];
    set->leading_dirsep = sc->leading_dirsep;
}

// Compiles pattern into out (OPT_PATTERN_MAX bytes). The compiler's codes are turned into
// option errors; statementCodes keeps 176 (a multibyte character in a class), which the
// exclude lists report as 411.
static RetCode compilePattern(optionObject *obj, const char *pattern, uint8 *out, uint32 *len,
                              bool statementCodes)
{
    mxSpecialChars_t set;
    specialChars(obj, &set);
    // "..." is an ordinary text only in the statements of the DFSINCLEXCL file.
    int dotsMode = (obj->priv->validMode != VALID_ANY &&
                    (obj->priv->validMode & VALID_DFSINCLEXCL) != 0)
                       ? MX_DOTS_PLAIN
                       : 0;
    // VALID_ANY is tested by itself before the DFSINCLEXCL bit, so an object in that mode keeps
    // the wildcard meaning of "..." whatever bits the value contains.
    RetCode rc = mxCompile(pattern, out, OPT_PATTERN_MAX, len, &set, dotsMode);
    if (rc == RC_OK)
        return RC_OK;
    trLogPrintf(trSrcFile, __LINE__, TR_CONFIG, "Pattern compilation failed, mxCompile rc= %d\n",
                (int)rc);
    switch (rc) {
    case RC_PAT_NO_ROOM:
        return RC_OPT_PAT_NO_ROOM;
    case RC_PAT_OPEN_END:
        return RC_OPT_PAT_OPEN_END;
    case RC_PAT_DOTS_NO_SEP_AFTER:
    case RC_PAT_DOTS_NO_SEP_BEFORE:
        return rc;
    case RC_PAT_MBCS_IN_CLASS:
        // Only callers that pass statementCodes as true see this code. For the others the switch
        // is left, and the code ends as RC_OPT_PAT_NO_ROOM like an unknown one.
        if (statementCodes)
            return rc;
        break;
    default:
        break;
    }
    trLogPrintf(trSrcFile, __LINE__, TR_CONFIG, "Unknown error from mxCompile, rc = %d\n",
                (int)rc);
    return RC_OPT_PAT_NO_ROOM;
}

RetCode optAddIncludeExcludeEntry(optionObject *obj, int store, const char *pattern, int32 mode,
                                  int32 func, OptInclExcl_t **added)
{
    // Cleared before anything can fail. Since a duplicate also returns RC_OK, a null *added is the
    // caller's only sign that no new entry was made.
    if (added != nullptr)
        *added = nullptr;
    if (!optObjectComplete(obj) || pattern == nullptr)
        return RC_INVALID_PARM;
    uint8 compiled[OPT_PATTERN_MAX];
    uint32 len = 0;
    RetCode rc = compilePattern(obj, pattern, compiled, &len, true);
    if (rc != RC_OK)
        return rc;
    // The pattern has been compiled by now, so a call that only checks still reports a bad
    // pattern.
    if (store != 1)
        return RC_OK;

    // The compiled pattern is stored in the len extra bytes of the entry's own block. The zeroed
    // memory leaves mcInfo.mcName null until the caller sets it, and freeing the list depends on
    // that.
    OptInclExcl_t *e = (OptInclExcl_t *)HV_CALLOC(1, sizeof(OptInclExcl_t) + len);
    char *raw = HV_STRDUP(pattern);
    // Either allocation may have failed alone, so whichever succeeded is given back.
    if (e == nullptr || raw == nullptr) {
        if (e != nullptr)
            HV_FREE(e);
        if (raw != nullptr)
            HV_FREE(raw);
        TRACE_NLS(TR_CONFIG, 21318);
        return RC_NO_MEMORY;
    }
    e->mode = mode;
    e->func = func;
    e->rawForm = raw;
    e->patternLen = len;
    memcpy(e->pattern, compiled, len);

    clientOptions *v = obj->values;
    // Mode, function and the text as written must all agree. The same pattern once as include and
    // once as exclude therefore gives two entries, and so do two spellings of one pattern.
    for (OptInclExcl_t *x = v->fileInExList; x != nullptr; x = x->nextP) {
        if (x->mode == mode && x->func == func && x->rawForm != nullptr &&
            strcmp(x->rawForm, pattern) == 0) {
            // The earlier statement keeps its place, class and line.
            TRACE(TR_CONFIG, "optAddIncludeExcludeEntry(): '%s' (mode %d, function %d) is "
                             "already listed; ignored\n",
                  pattern, (int)mode, (int)func);
            HV_FREE(raw);
            HV_FREE(e);
            return RC_OK;
        }
    }
    // The statement read last is tried first.
    e->nextP = v->fileInExList;
    v->fileInExList = e;
    if (added != nullptr)
        *added = e;
    return RC_OK;
}

RetCode AddIncludeExcludeEntry(const char *pattern, int32 mode, int32 func)
{
    // Works on the object in optionObjectP and drops the entry pointer, so this caller cannot tell
    // a duplicate from a new entry.
    return optAddIncludeExcludeEntry(optionObjectP, 1, pattern, mode, func, nullptr);
}

// kind 1: EXCLUDE.DIR, kind 0: EXCLUDE.FS.
static RetCode optAddExcludeEntry(optionObject *obj, const char *pattern, int kind)
{
    if (!optObjectComplete(obj) || pattern == nullptr)
        return RC_INVALID_PARM;
    uint8 compiled[OPT_PATTERN_MAX];
    uint32 len = 0;
    // Passing false gives up the separate code for a multibyte character in a class.
    RetCode rc = compilePattern(obj, pattern, compiled, &len, false);
    if (rc != RC_OK)
        return rc;
    // The pattern is again part of the entry's block. No raw text is kept: rawForm stays null from
    // the zeroed memory, and optFreeDirExclList skips it.
    OptDirExcl_t *e = (OptDirExcl_t *)HV_CALLOC(1, sizeof(OptDirExcl_t) + len);
    if (e == nullptr) {
        TRACE_NLS(TR_CONFIG, 21318);
        return RC_NO_MEMORY;
    }
    e->patternLen = len;
    memcpy(e->pattern, compiled, len);
    // Both kinds share one entry type, and only the head chosen here tells them apart. Repeated
    // patterns are not looked for.
    OptDirExcl_t **head = kind == 1 ? &obj->values->dirExList : &obj->values->fsExList;
    e->nextP = *head;
    *head = e;
    return RC_OK;
}

RetCode optAddDirExcludeEntry(optionObject *obj, const char *pattern)
{
    return optAddExcludeEntry(obj, pattern, 1);
}

RetCode optAddFsExcludeEntry(optionObject *obj, const char *pattern)
{
    return optAddExcludeEntry(obj, pattern, 0);
}

RetCode optCheckFsExclude(optionObject *obj, const char *fsName)
{
    // RC_OK means that the file system is excluded. An incomplete object or a null name therefore
    // has to answer RC_NO_EXCLUDE_MATCH, not an error code, since isExcluded takes any other code
    // for a match.
    if (!optObjectComplete(obj) || fsName == nullptr)
        return RC_NO_EXCLUDE_MATCH;
    mxSpecialChars_t set;
    specialChars(obj, &set);
    // The first matching pattern decides; order does not affect the answer, because the entries of
    // this list all exclude.
    for (OptDirExcl_t *e = obj->values->fsExList; e != nullptr; e = e->nextP)
        if (mxMatch(e->pattern, fsName, &set))
            return RC_OK;
    return RC_NO_EXCLUDE_MATCH;
}

// ---------------------------------------------------------------------------------------------
// The statement rule

RetCode optIncludeExcludeRule(optionObject *obj, char *valueText, char *buffer, int32 context,
                              const optionTableEntry *row, int store, uint8 source)
{
    if (!optObjectComplete(obj) || row == nullptr || valueText == nullptr || buffer == nullptr)
        return RC_INVALID_PARM;
    char *cursor = valueText;
    RetCode rc = optNextQuotedToken(&cursor, buffer, OPT_TOKEN_MAX);
    if (rc != RC_OK)
        return rc;
    // An empty pattern would be compiled as "any name at any depth".
    if (buffer[0] == '\0')
        return RC_OPT_ERROR;
    char pattern[OPT_TOKEN_MAX];
    memcpy(pattern, buffer, strlen(buffer) + 1);

    const bool isInclude = row->parm1 == OPT_IE_INCLUDE;
    char *mcName = nullptr;
    if (row->id != OPT_EXCLUDE_DIR && row->id != OPT_EXCLUDE_FS && isInclude) {
        // The class is read before anything is added, so that a refused statement leaves
        // the lists as they were.
        rc = optNextQuotedToken(&cursor, buffer, OPT_TOKEN_MAX);
        if (rc != RC_OK)
            return rc;
        // The class token is read in both modes, so a malformed one is refused when checking too.
        // Only storing needs the upper-cased copy, "MGMT" for "mgmt".
        if (store == 1) {
            nls.StrUpper(buffer);
            mcName = HV_STRDUP(buffer);
            if (mcName == nullptr)
                return RC_NO_MEMORY;
        }
    }
    const bool excludeList = row->id == OPT_EXCLUDE_DIR || row->id == OPT_EXCLUDE_FS;
    if (store != 1) {
        // Checking compiles too, so that it answers what storing would.
        uint8 compiled[OPT_PATTERN_MAX];
        uint32 len = 0;
        // The flag matches what the adding functions pass: true for include and exclude entries,
        // false for the directory and file system lists. It has to stay in step with them, or
        // checking and storing would report different codes.
        return compilePattern(obj, pattern, compiled, &len, !excludeList);
    }

    if (excludeList) {
        rc = row->id == OPT_EXCLUDE_DIR ? optAddDirExcludeEntry(obj, pattern)
                                        : optAddFsExcludeEntry(obj, pattern);
        if (rc == RC_OK)
            obj->priv->hitInclExcl = 1;
        return rc;
    }

    OptInclExcl_t *added = nullptr;
    rc = optAddIncludeExcludeEntry(obj, 1, pattern, row->parm1, row->parm2, &added);
    // mcName still belongs to this function here, so it must be freed on both paths.
    if (rc != RC_OK || added == nullptr) {
        // A failure, or a duplicate: nothing else changes.
        if (mcName != nullptr)
            HV_FREE(mcName);
        return rc;
    }
    added->source = source;
    obj->priv->hitInclExcl = 1;
    if (isInclude) {
        // The entry takes over the class name, and optFreeInclExclList frees it later. It must not
        // be freed here any more.
        added->mcInfo.mcName = mcName;
        added->lineNumber = context;
    }
    return RC_OK;
}

// ---------------------------------------------------------------------------------------------
// Name lists

int optAddDomainEntry(optionObject *, const char *name, FSnameEntry_t **head)
{
    // Returns 1 when the name is in the list afterwards, whether it was added or already there,
    // and 0 for a null argument or lack of memory.
    if (name == nullptr || head == nullptr)
        return 0;
    // tail points at the link to be filled, not at an entry. An empty list and a longer one are
    // thus handled alike, and names keep the order in which they were given.
    FSnameEntry_t **tail = head;
    while (*tail != nullptr) {
        if (strcmp((*tail)->name, name) == 0)
            return 1;
        tail = &(*tail)->nextP;
        SwitchProcess(0);
    }
    size_t n = strlen(name);
    // The name is stored at the end of the entry, with one byte more for its terminator.
    FSnameEntry_t *e = (FSnameEntry_t *)HV_MALLOC(sizeof(FSnameEntry_t) + n + 1);
    if (e == nullptr) {
        TRACE_NLS(TR_CONFIG, 21317);
        return 0;
    }
    e->nextP = nullptr;
    memcpy(e->name, name, n + 1);
    *tail = e;
    return 1;
}

RetCode optGetLocalFS(optionObject *obj)
{
    if (!optObjectComplete(obj))
        return RC_INVALID_PARM;
    clientOptions *v = obj->values;
    optPrivate_t *p = obj->priv;
    // LastNotAllLocal is the last entry to keep; null means that the whole list goes. With "/a",
    // "/b", "/home" and the mark on "/b", the list is cut at the link inside "/b", leaving "/a"
    // and "/b". The cut comes before the new query, so file systems no longer mounted drop out.
    if (p->localFSAdded) {
        // Only the entries appended last time go; the explicit ones stay.
        FSnameEntry_t **from = p->LastNotAllLocal != nullptr ? &p->LastNotAllLocal->nextP
                                                             : &v->domainList;
        optFreeNameList(from);
    }
    char **list = fsPlatform.getFSList(FS_KIND_LOCAL);
    RetCode rc = RC_OK;
    if (list != nullptr) {
        // The loop runs to the end even after a failure, because each string must be freed as well
        // as the array. Once rc is set, the remaining names are freed without being added.
        for (char **n = list; *n != nullptr; n++) {
            // These two are left out only when they come from the mount list; an entry the user
            // named stays. A file system already in the list is not added twice, since
            // optAddDomainEntry treats it as done.
            if (rc == RC_OK && strcmp(*n, "/tmp") != 0 && strcmp(*n, "/vrm") != 0 &&
                !optAddDomainEntry(obj, *n, &v->domainList))
                rc = 1;
            HV_FREE(*n);
        }
        HV_FREE(list);
    }
    if (rc != RC_OK)
        return rc;
    // Cleared only after success, so a failed call leaves the request as it was.
    p->GetAllLocal = 0;
    return RC_OK;
}

// ---------------------------------------------------------------------------------------------
// Environment variables in values

RetCode optGetEnvString(optionObject *, const char *in, char *out, size_t outSize)
{
    if (in == nullptr || out == nullptr || outSize == 0)
        return RC_INVALID_PARM;
    // used stays below outSize at every step, which keeps a byte for the terminator on each way
    // out. With outSize 8, seven bytes fit: the eighth gives 7 + 1 >= 8 and is refused.
    size_t used = 0;
    const char *p = in;
    const char *lastName = nullptr;
    char name[OPT_TOKEN_MAX];
    out[0] = '\0';
    while (*p != '\0') {
        // Characters are copied whole, so a byte inside a multibyte character is not mistaken for
        // '$'.
        if (*p != '$') {
            int n = charStep(p);
            if (used + (size_t)n >= outSize)
                goto tooLong;
            memcpy(out + used, p, (size_t)n);
            used += (size_t)n;
            p += n;
            continue;
        }
        if (p[1] != '{') {
            // A lone '$' is dropped; what follows is copied as it is ("$$" gives "$").
            p++;
            if (*p == '\0')
                break;
            int n = charStep(p);
            if (used + (size_t)n >= outSize)
                goto tooLong;
            memcpy(out + used, p, (size_t)n);
            used += (size_t)n;
            p += n;
            continue;
        }
        const char *start = p + 2;
        const char *end = strchr(start, '}');
        if (end == nullptr) {
            out[used] = '\0';
            nlprintf(1045);
            return RC_OPT_ERROR;
        }
        // The name runs up to the first '}' and must leave room for its terminator in name. With
        // HOME set to "/u/a", "${HOME}/x" has a name length of 4 and gives "/u/a/x".
        size_t nameLen = (size_t)(end - start);
        if (nameLen >= sizeof name) {
            out[used] = '\0';
            return RC_OPT_ERROR;
        }
        memcpy(name, start, nameLen);
        name[nameLen] = '\0';
        const char *value = getenv(name);
        if (value == nullptr) {
            out[used] = '\0';
            nlprintf(1044, name);
            return RC_ENV_VAR_UNSET;
        }
        size_t valueLen = strlen(value);
        // Remembered for the tooLong exit: when ordinary text after a variable no longer fits, the
        // message names the variable expanded last. Without any expansion no message is printed.
        lastName = name;
        // A cut value would name another file: refuse it.
        if (valueLen >= OPT_TOKEN_MAX || used + valueLen >= outSize) {
            out[used] = '\0';
            nlprintf(1046, name);
            return RC_OPT_ERROR;
        }
        memcpy(out + used, value, valueLen);
        used += valueLen;
        // Scanning goes on behind the '}', so a '$' inside the value is copied as it is and not
        // expanded again.
        p = end + 1;
    }
    out[used] = '\0';
    return RC_OK;

tooLong:
    out[used] = '\0';
    if (lastName != nullptr)
        nlprintf(1046, lastName);
    return RC_OPT_ERROR;
}

// ---------------------------------------------------------------------------------------------
// DOMAIN, AUTOMOUNT, FILESPACE, VIRTUALMOUNTPOINT

static bool blankRest(const char *p)
{
    while (*p != '\0') {
        if (!nls.IsSpace(p))
            return false;
        p += charStep(p);
    }
    return true;
}

// Commas to blanks, then ${NAME} expanded into out (OPT_TOKEN_MAX bytes). 0 (an unset
// variable leaves out empty: the statement then changes nothing) or 400.
static RetCode prepareNameValue(optionObject *obj, char *valueText, char *out)
{
    // This changes the caller's text in place.
    optCommasToBlanks(valueText);
    if ((obj->priv->environment & ENV_UNIX) == 0) {
        size_t n = strlen(valueText);
        if (n >= OPT_TOKEN_MAX)
            return RC_OPT_ERROR;
        memcpy(out, valueText, n + 1);
        return RC_OK;
    }
    RetCode rc = optGetEnvString(obj, valueText, out, OPT_TOKEN_MAX);
    if (rc == RC_ENV_VAR_UNSET) {
        // Text expanded before the unset variable is dropped as well: "/a ${NONE}" does not leave
        // "/a" behind.
        out[0] = '\0';
        return RC_OK;
    }
    return rc == RC_OK ? RC_OK : RC_OPT_ERROR;
}

// Every token of text read once: 0, 402 or 400, so that a statement is refused before any
// of its names is stored.
static RetCode checkTokens(const char *text, char *buffer)
{
    // The cast only satisfies the tokenizer's parameter type. Callers pass a writable array of
    // their own, and buffer holds the last token afterwards.
    char *cursor = const_cast<char *>(text);
    while (!blankRest(cursor)) {
        RetCode rc = optNextQuotedToken(&cursor, buffer, OPT_TOKEN_MAX);
        if (rc != RC_OK)
            return rc;
    }
    return RC_OK;
}

OPT_CALLBACK(optDomainCallBack)
{
    (void)context;
    (void)source;
    if (!optObjectComplete(obj) || row == nullptr || valueText == nullptr || buffer == nullptr)
        return RC_INVALID_PARM;
    char text[OPT_TOKEN_MAX];
    RetCode rc = prepareNameValue(obj, valueText, text);
    if (rc == RC_OK)
        rc = checkTokens(text, buffer);
    // All tokens have been read once by now, so a bad quote late in the statement cannot leave its
    // earlier names in the list.
    if (rc != RC_OK || store != 1)
        return rc;
    char *cursor = text;
    while (!blankRest(cursor)) {
        // The return code is not looked at because checkTokens has already read the same text.
        optNextQuotedToken(&cursor, buffer, OPT_TOKEN_MAX);
        if (buffer[0] == '\0')
            continue;
        // Keywords are compared in an upper-cased copy. buffer keeps its case, since "/Data" and
        // "/data" are different names on Unix.
        char upper[OPT_TOKEN_MAX];
        memcpy(upper, buffer, strlen(buffer) + 1);
        nls.StrUpper(upper);
        if (Abbrev(upper, "ALL-LOFS", 8)) {
            // A flag, not a file system: as a name it would be reported on every backup.
            obj->values->allLofs = 1;
        } else if (Abbrev(upper, "ALL-LOCAL", 9)) {
            // Only the wish is noted here; finding and appending the local file systems is the
            // work of optGetLocalFS.
            obj->priv->gotAllLocal = 1;
        } else if (!optAddDomainEntry(obj, buffer, &obj->values->domainList)) {
            return RC_NO_MEMORY;
        }
    }
    return RC_OK;
}

// Whether a directory can serve as a virtual mount point: it must be reachable and, unless
// links are followed, be named as it resolves (no link on the way, no "." or "..").
static bool usableMountPointName(const char *name, int follow)
{
    char resolved[OPT_TOKEN_MAX];
    // A name that cannot be resolved is refused even when links are followed. Otherwise
    // "/data/../home" resolves to "/home", differs from the text given and is refused, unless
    // follow is 1.
    if (fsPlatform.resolvePath(name, resolved, sizeof resolved) != RC_OK)
        return false;
    return follow == 1 || strcmp(resolved, name) == 0;
}

OPT_CALLBACK(optMountPointCallBack)
{
    (void)context;
    (void)source;
    if (!optObjectComplete(obj) || row == nullptr || valueText == nullptr || buffer == nullptr)
        return RC_INVALID_PARM;
    // Without the Unix bit the statement is accepted and has no effect; its tokens are not even
    // checked.
    if ((obj->priv->environment & ENV_UNIX) == 0)
        return RC_OK;
    char text[OPT_TOKEN_MAX];
    RetCode rc = prepareNameValue(obj, valueText, text);
    if (rc == RC_OK)
        rc = checkTokens(text, buffer);
    if (rc != RC_OK || store != 1)
        return rc;

    clientOptions *v = obj->values;
    const bool automount = row->id == OPT_AUTOMOUNT;
    // The setting is read as it stands when this statement is handled. Changing it later does not
    // revisit names already accepted or passed over.
    const int follow = v->followsymbolic == 1 ? 1 : 0;
    char *cursor = text;
    while (!blankRest(cursor)) {
        optNextQuotedToken(&cursor, buffer, OPT_TOKEN_MAX);
        if (buffer[0] == '\0')
            continue;
        uint16 kind = 0;
        RetCode arc = fsPlatform.getObjectKind(buffer, follow, &kind);
        // One unusable name does not fail the statement: it is reported or traced, and the loop
        // goes on with the next. Only lack of memory ends the loop early.
        if (arc == RC_FILE_NOT_FOUND || arc == RC_ACCESS_DENIED) {
            nlprintf(1837, buffer);
            continue;
        }
        if (arc != RC_OK) {
            TRACE(TR_CONFIG, "optMountPointCallBack(): '%s' passed over, rc %u\n", buffer,
                  (unsigned)arc);
            continue;
        }
        // getObjectKind packs two answers into one value, and the masks separate them: the type of
        // object, and how something is mounted on it.
        const bool isDir = (kind & OPT_OBJ_KIND_MASK) == OPT_OBJ_DIR;
        const uint16 mount = (uint16)(kind & OPT_MNT_KIND_MASK);
        FSnameEntry_t **list = nullptr;
        // AUTOMOUNT stores only directories reported as automounted. An ordinary mount point is
        // passed over without a message, and anything else gets 1837.
        if (automount) {
            if (isDir && mount == OPT_MNT_AUTOMOUNT)
                list = &v->automountList;
            else if (mount != OPT_MNT_MOUNTPOINT)
                nlprintf(1837, buffer);
        } else if (mount == OPT_MNT_MOUNTPOINT || mount == OPT_MNT_AUTOMOUNT) {
            // Already a file space of its own.
        } else if (isDir) {
            if (usableMountPointName(buffer, follow))
                list = &v->fileSpaceList;
            else
                nlprintf(1837, buffer);
        } else {
            nlprintf(1837, buffer);
        }
        // A null list means that the name was passed over above. A name already listed counts as
        // success, so a zero here can only mean lack of memory.
        if (list != nullptr && !optAddDomainEntry(obj, buffer, list))
            return RC_NO_MEMORY;
    }
    return RC_OK;
}
