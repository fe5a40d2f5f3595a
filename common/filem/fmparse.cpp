// Operand parsing: backup, restore/query and destination operands to file specifications, lexical canonicalisation and the path component iterator.
#include "common/filem/fmparse.h"
#include <cstdio>
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/fs/fsparse.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "fmparse.cpp";

// Client type whose destinations are never completed with the working directory.
enum { FM_CLIENT_NO_CWD = 8 };

static RetCode gLastParseRc = RC_OK;

RetCode fmParseLastRc()
{
    return gLastParseRc;
}

// Bytes of the character at p, at least 1 and never past the terminator.
static size_t charLen(const char *p)
{
    int n = nls.CharSize != nullptr ? nls.CharSize(p) : 1;
    if (n < 1)
        n = 1;
    for (int i = 1; i < n; i++)
        if (p[i] == '\0')
            return (size_t)i;
    return (size_t)n;
}

// ------------------------------------------------------------------ canonical path

void DoCanon(char *path, char d)
{
    if (path == nullptr || path[0] == '\0')
        return;
    size_t len = strlen(path);
    bool endsWithD = path[len - 1] == d;
    // A leading "//" (a network name) is kept whole, as is one root delimiter after it.
    char *p = path;
    if (p[0] == d && p[1] == d)
        p += 2;
    if (*p == d)
        p++;
    char *const base = p;          // components are rebuilt from here
    char *out = base;
    const char *in = base;
    uint32 kept = 0;
    while (*in != '\0') {
        const char *start = in;
        while (*in != '\0' && *in != d)
            in += charLen(in);
        size_t n = (size_t)(in - start);
        if (*in == d)
            in++;
        if (n == 0 || (n == 1 && start[0] == '.'))
            continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            if (kept > 0) {
                // Back to the delimiter in front of the last kept component (or the base).
                char *last = base;
                for (char *q = base; q < out; q += charLen(q))
                    if (*q == d)
                        last = q;
                out = last;
                kept--;
            }
            continue;
        }
        if (kept > 0)
            *out++ = d;
        // out never passes start: the text only shrinks.
        memmove(out, start, n);
        out += n;
        kept++;
    }
    // The root alone already ends with its delimiter.
    if (endsWithD && kept > 0)
        *out++ = d;
    *out = '\0';
}

// ------------------------------------------------------------------ shared steps

// Refuses an operand or completed path of more than FM_OPERAND_MAX bytes, with its message.
static bool tooLong(const char *operand, size_t len)
{
    if (len <= FM_OPERAND_MAX)
        return false;
    nlfprintf(stderr, 1954, (int)FM_OPERAND_MAX, operand);
    gLastParseRc = RC_PATH_TOO_LONG;
    return true;
}

static bool readCwd(char *cwd)
{
    int err = psGetCwd(cwd, FM_CWD_SIZE);
    if (err != 0) {
        TRACE(TR_GENERAL, "Operand parsing: the working directory cannot be read, errno %d.\n",
              err);
        gLastParseRc = TransErrno(err, "psGetCwd");
        return false;
    }
    return true;
}

// path = operand, or the working directory, a delimiter and the operand for a relative one.
// False (with gLastParseRc) when the working directory cannot be read or the result is too long.
static bool completePath(const char *operand, bool relative, char *path)
{
    if (!relative) {
        snprintf(path, FM_PATH_SIZE, "%s", operand);
        return true;
    }
    char cwd[FM_CWD_SIZE];
    if (!readCwd(cwd))
        return false;
    size_t cwdLen = strlen(cwd);
    // "/" as the working directory must not give "//x", which would read as a network name.
    const char *sep = (cwdLen > 0 && cwd[cwdLen - 1] == '/') ? "" : gStrDirDelimiter;
    size_t total = cwdLen + strlen(sep) + strlen(operand);
    if (tooLong(operand, total))
        return false;
    size_t sepLen = strlen(sep);
    memcpy(path, cwd, cwdLen);
    memcpy(path + cwdLen, sep, sepLen);
    memcpy(path + cwdLen + sepLen, operand, total - cwdLen - sepLen + 1);
    return true;
}

// The parts a parse has found, before they are set into the file specification.
typedef struct fmParts_t {
    char path[FM_PATH_SIZE];       // hl
    char name[FM_PATH_SIZE + 1];   // ll
} fmParts_t;

// Splits rest into path and file name: the name is the rest from its last delimiter, the path
// what is before it; a rest without delimiter is the name behind one delimiter.
static void splitRest(const char *rest, char d, fmParts_t *parts)
{
    parts->path[0] = '\0';
    parts->name[0] = '\0';
    if (rest[0] == '\0')
        return;
    const char *last = nullptr;
    for (const char *q = rest; *q != '\0'; q += charLen(q))
        if (*q == d)
            last = q;
    if (last == nullptr) {
        snprintf(parts->name, sizeof parts->name, "%c%s", d, rest);
        return;
    }
    snprintf(parts->name, sizeof parts->name, "%s", last);
    size_t n = (size_t)(last - rest);
    memcpy(parts->path, rest, n);
    parts->path[n] = '\0';
}

// A path gets a leading delimiter when it lacks one and loses a trailing one.
static void trimPath(char *path, char d)
{
    size_t n = strlen(path);
    if (n > 0 && path[0] != d) {
        if (n + 1 >= FM_PATH_SIZE)
            n = FM_PATH_SIZE - 2;
        memmove(path + 1, path, n);
        path[0] = d;
        path[++n] = '\0';
    }
    if (n > 0 && path[n - 1] == d)
        path[n - 1] = '\0';
}

static bool hasWildcards(const char *text)
{
    return clmAnyWildCards(text, (int)strlen(text)) != 0;
}

// Copies the fields of the volume specification the local parser filled.
static RetCode takeVolFields(fileSpec_t *spec, const volSpec_t *vs)
{
    RetCode rc = fmSetNTWServer(spec, vs->serverName);
    if (rc == RC_OK)
        rc = fmSetNTWAgent(spec, vs->agentName);
    if (rc == RC_OK)
        rc = fmSetTsaType(spec, vs->tsaType);
    if (rc == RC_OK)
        rc = fmSetNameSpace(spec, vs->nameType);
    if (rc == RC_OK)
        rc = fmSetDelimiters(spec, vs->nameType);
    if (rc == RC_OK)
        rc = fmSetVolume(spec, vs->volume);
    if (rc == RC_OK)
        rc = fmSetConnection(spec, vs->connection);
    return rc;
}

// File space, path, name and the volume's flags into spec; the NetWare service types name
// their one object.
static RetCode setParts(fileSpec_t *spec, const volSpec_t *vs, const char *fs,
                        const fmParts_t *parts, bool copyLocal)
{
    RetCode rc = fmSetFileSpace(spec, fs);
    if (rc == RC_OK)
        rc = fmSetPathName(spec, parts->path);
    const char *name = parts->name;
    if (spec->tsaType == FM_TSA_BINDERY)
        name = "/BINDERY";
    else if (spec->tsaType == FM_TSA_SSI)
        name = "/Server Specific Info";
    if (rc == RC_OK)
        rc = fmSetFileName(spec, name);
    if (rc == RC_OK)
        rc = fmSetDriveLetter(spec, vs->driveLetter);
    if (rc == RC_OK)
        rc = fmSetFsIsUncName(spec, vs->fsIsUncName);
    if (rc == RC_OK && copyLocal)
        rc = fmSetFsIsLocal(spec, vs->fsIsLocal);
    return rc;
}

// The local parser: the longest mount point that begins path into fs (empty when none).
static RetCode parseLocal(const char *path, char *fs, char *rest, volSpec_t *vs)
{
    fs[0] = '\0';
    RetCode rc = psParseLocalFS(path, fs, FM_PATH_SIZE, rest, FM_PATH_SIZE, vs);
    // NDS names carry no path: their file space is parsed on its own.
    if (rc == RC_OK && vs->nameType == FM_NAMESPACE_NDS) {
        char ignored[FM_PATH_SIZE];
        rc = psParseLocalFS("", fs, FM_PATH_SIZE, ignored, sizeof ignored, vs);
    }
    return rc;
}

static fileSpec_t *failParse(fileSpec_t *spec, volSpec_t *vs, RetCode rc)
{
    if (gLastParseRc == RC_OK)
        gLastParseRc = rc;
    fmDeleteFileSpec(spec);
    fmDeleteVolSpec(vs);
    return nullptr;
}

static bool makeSpecs(fileSpec_t **spec, volSpec_t **vs)
{
    *spec = fmNewFileSpec("", "", "");
    *vs = *spec != nullptr ? fmNewVolSpec("") : nullptr;
    return *spec != nullptr && *vs != nullptr;
}

// ------------------------------------------------------------------ backup operand

static fileSpec_t *backOperand(const char *operand, bool forDFS)
{
    gLastParseRc = RC_OK;
    TRACE(TR_ENTER, "Enter ParseBackOperand with %s\n", operand ? operand : "Null");
    fileSpec_t *spec;
    volSpec_t *vs;
    if (operand == nullptr)
        return failParse(nullptr, nullptr, RC_INVALID_PARM);
    if (tooLong(operand, strlen(operand)))
        return failParse(nullptr, nullptr, RC_PATH_TOO_LONG);
    if (!makeSpecs(&spec, &vs))
        return failParse(spec, vs, RC_NO_MEMORY);
    const char d = '/';
    char path[FM_PATH_SIZE];
    if (!completePath(operand, operand[0] != d && operand[0] != '{', path))
        return failParse(spec, vs, RC_PATH_NOT_FOUND);
    DoCanon(path, d);
    char fs[FM_PATH_SIZE], rest[FM_PATH_SIZE];
    fs[0] = '\0';
    RetCode rc = forDFS ? psParseLocalFS(path, fs, sizeof fs, rest, sizeof rest, vs)
                        : parseLocal(path, fs, rest, vs);
    if (rc != RC_OK)
        return failParse(spec, vs, rc);
    rc = takeVolFields(spec, vs);
    if (rc != RC_OK)
        return failParse(spec, vs, rc);
    fmParts_t parts;
    splitRest(rest, d, &parts);
    // Wildcards select files of one directory, never directories.
    if (hasWildcards(vs->fs) || hasWildcards(parts.path))
        return failParse(spec, vs, RC_INVALID_PARM);
    trimPath(parts.path, d);
    if (parts.name[0] == d && parts.name[1] == '\0')
        snprintf(parts.name, sizeof parts.name, "%c*", d);
    rc = setParts(spec, vs, vs->fs, &parts, !forDFS);
    if (rc != RC_OK)
        return failParse(spec, vs, rc);
    fmDeleteVolSpec(vs);
    if (Trace[TR_GENERAL]) {
        trPrint("ParseBackOperand fileSpec:\n");
        fmPrintFileSpec(spec);
    }
    return spec;
}

fileSpec_t *parseBackOperand(const char *operand)
{
    return backOperand(operand, false);
}

fileSpec_t *parseBackOperandforDFS(const char *operand)
{
    return backOperand(operand, true);
}

// ------------------------------------------------------------------ restore and query operand

fileSpec_t *parseRestOperand(const char *operand, const char *nodeName, char *fsFullName,
                             CorrSTable *serverTable, Sess_o *sess)
{
    gLastParseRc = RC_OK;
    TRACE(TR_ENTER, "parseRestOperand: enter with '%s'\n", operand ? operand : "Null");
    if (fsFullName != nullptr)
        fsFullName[0] = '\0';
    fileSpec_t *spec;
    volSpec_t *vs;
    if (operand == nullptr)
        return failParse(nullptr, nullptr, RC_INVALID_PARM);
    if (tooLong(operand, strlen(operand)))
        return failParse(nullptr, nullptr, RC_PATH_TOO_LONG);
    if (!makeSpecs(&spec, &vs))
        return failParse(spec, vs, RC_NO_MEMORY);
    const char d = '/';
    char path[FM_PATH_SIZE];
    if (!completePath(operand, operand[0] != d && operand[0] != '{', path))
        return failParse(spec, vs, RC_PATH_NOT_FOUND);
    // A file space in braces is a name as the server keeps it: only what follows is a path.
    char *close = path[0] == '{' ? strchr(path, '}') : nullptr;
    if (path[0] == '{' && close == nullptr)
        return failParse(spec, vs, RC_INVALID_PARM);
    DoCanon(close != nullptr ? close + 1 : path, d);

    char fsFull[FM_FSNAME_SIZE], fsShown[FM_PATH_SIZE], rest[FM_PATH_SIZE];
    int prc = psParseServerFS(vs, sess, serverTable, nodeName, path, fsFull, sizeof fsFull,
                              fsShown, sizeof fsShown, rest, sizeof rest);
    if (prc == 0 && vs->nameType == FM_NAMESPACE_NDS) {
        char none[1] = "";
        char ignored[FM_PATH_SIZE];
        prc = psParseServerFS(vs, sess, serverTable, nodeName, none, fsFull, sizeof fsFull,
                              fsShown, sizeof fsShown, ignored, sizeof ignored);
    }
    if (prc != 0)
        return failParse(spec, vs, prc < 0 ? (RetCode)RC_INVALID_PARM : (RetCode)prc);
    if (fsFullName != nullptr)
        snprintf(fsFullName, FM_FSNAME_SIZE, "%s", fsFull);
    RetCode rc = takeVolFields(spec, vs);
    if (rc != RC_OK)
        return failParse(spec, vs, rc);
    if (rest[0] != '\0' && serverTable != nullptr) {
        // The table may have been switched to another node by an earlier parse.
        rc = ctTempSetFromNode(serverTable, sess, nodeName);
        if (rc != RC_OK)
            return failParse(spec, vs, rc);
        rc = serverTable->ctGetTable(serverTable);
        if (rc != RC_OK)
            TRACE(TR_GENERAL, "parseRestOperand: file spaces of %s not loaded, rc %u.\n",
                  nodeName ? nodeName : "", rc);
        corrSInfo_t *e = serverTable->ctFindItem(serverTable, 0, fsFull);
        fmSetfsID(spec, serverTable->ctGetfsID(serverTable, e));
    }
    if (hasWildcards(fsFull))
        return failParse(spec, vs, RC_INVALID_PARM);
    fmParts_t parts;
    splitRest(rest, d, &parts);
    trimPath(parts.path, d);
    if (parts.name[0] == d && parts.name[1] == '\0')
        snprintf(parts.name, sizeof parts.name, "%c*", d);
    rc = setParts(spec, vs, fsShown, &parts, true);
    if (rc != RC_OK)
        return failParse(spec, vs, rc);
    fmDeleteVolSpec(vs);
    if (Trace[TR_GENERAL]) {
        trPrint("parseRestOperand fileSpec:\n");
        fmPrintFileSpec(spec);
    }
    return spec;
}

// ------------------------------------------------------------------ destination operand

fileSpec_t *parseDestOperand(const char *operand)
{
    gLastParseRc = RC_OK;
    TRACE(TR_ENTER, "parseDestOperand: enter with '%s'\n", operand ? operand : "Null");
    fileSpec_t *spec;
    volSpec_t *vs;
    if (operand == nullptr)
        return failParse(nullptr, nullptr, RC_INVALID_PARM);
    if (tooLong(operand, strlen(operand)))
        return failParse(nullptr, nullptr, RC_PATH_TOO_LONG);
    if (!makeSpecs(&spec, &vs))
        return failParse(spec, vs, RC_NO_MEMORY);
    if (hasWildcards(operand))
        return failParse(spec, vs, RC_INVALID_PARM);
    const char d = '/';
    int32 clientType = 0;
    if (optGetClientType(optGetThreadOptionObjectP(), &clientType) != RC_OK)
        clientType = 0;
    char path[FM_PATH_SIZE];
    if (!completePath(operand, clientType != FM_CLIENT_NO_CWD && operand[0] != d, path))
        return failParse(spec, vs, RC_PATH_NOT_FOUND);
    DoCanon(path, d);
    char fs[FM_PATH_SIZE], rest[FM_PATH_SIZE];
    RetCode rc = parseLocal(path, fs, rest, vs);
    if (rc == RC_OK)
        rc = takeVolFields(spec, vs);
    if (rc != RC_OK)
        return failParse(spec, vs, rc);
    fmParts_t parts;
    splitRest(rest, d, &parts);
    if (fs[0] == '\0') {
        // No mount point begins the destination: it lies in the working directory's file space.
        char cwd[FM_CWD_SIZE], cwdRest[FM_PATH_SIZE];
        if (!readCwd(cwd))
            return failParse(spec, vs, RC_PATH_NOT_FOUND);
        rc = parseLocal(cwd, fs, cwdRest, vs);
        if (rc != RC_OK)
            return failParse(spec, vs, rc);
    }
    trimPath(parts.path, d);
    rc = setParts(spec, vs, vs->fs, &parts, true);
    if (rc != RC_OK)
        return failParse(spec, vs, rc);
    spec->destFlag = 1;
    fmDeleteVolSpec(vs);
    if (Trace[TR_GENERAL]) {
        trPrint("ParseDestOperand fileSpec:\n");
        fmPrintFileSpec(spec);
    }
    return spec;
}

// ------------------------------------------------------------------ path iteration

char *parsePath(parsePathState_t *state, const char *path)
{
    if (state == nullptr)
        return nullptr;
    if (path != nullptr) {
        TRACE(TR_DIRDETAIL, "parsePath: path: '%s'\n", path);
        state->tooLong = 0;
        state->cursor = nullptr;
        state->path[0] = '\0';
        state->component[0] = '\0';
        size_t n = strlen(path);
        if (n >= sizeof state->path) {
            state->tooLong = 1;
            return nullptr;
        }
        if (n == 0)
            return nullptr;
        memcpy(state->path, path, n + 1);
        state->delimiter = state->path[0];
        state->cursor = state->path + 1;
        return nullptr;
    }
    TRACE(TR_DIRDETAIL, "parsePath: path: '%s'\n", "Null");
    if (state->cursor == nullptr || *state->cursor == '\0')
        return nullptr;
    char *out = state->component;
    *out++ = state->delimiter;
    char *in = state->cursor;
    while (*in != '\0' && *in != state->delimiter) {
        size_t n = charLen(in);
        memcpy(out, in, n);
        out += n;
        in += n;
    }
    *out = '\0';
    state->cursor = *in == state->delimiter ? in + 1 : in;
    TRACE(TR_DIRDETAIL, "parsePath: Returning '%s'\n", state->component);
    return state->component;
}
