// High-level listing: the point in time, the newest stored version of one directory, and the server subdirectory listing.
#include "common/ba/hllist.h"
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/com/sessobj.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "hllist.cpp";

// 1 when the answer was stored after the point in time.
static bool AfterPointInTime(const ServerAttrib *sAttr)
{
    return toDateptr && dateCmp(&sAttr->insDate, toDateptr) > 0;
}

// Buffers for the path and name of one answer.
enum { LIST_NAME_SIZE = LIST_PATH_SIZE };

// The next answer of a backup or archive query.
static RetCode NextAnswer(Sess_o *sess, int kind, char *path, char *name, Attrib *attrib,
                          ServerAttrib *sAttr)
{
    uint32 fsID = 0;
    if (kind == LIST_KIND_BACKUP)
        return cuGetBackQryResp(sess, &fsID, path, LIST_PATH_SIZE, name, LIST_NAME_SIZE, attrib,
                                sAttr);
    return cuGetArchQryResp(sess, &fsID, path, LIST_PATH_SIZE, name, LIST_NAME_SIZE, attrib, sAttr,
                            nullptr, 0);
}

RetCode hlQryOneObj(Sess_o *sess, int kind, fileSpec_t *spec, uint8 state, const char *node,
                    const char *owner, uint8 flag, Attrib *attrib, ServerAttrib *sAttr,
                    const char *descr)
{
    TRACE_NLS(TR_DIROPS, 21900, kind, spec->fsID, spec->hl, spec->ll, node ? node : "",
              owner ? owner : "");
    // Checked before BeginTxn so that no transaction is left open without a query.
    if (kind != LIST_KIND_BACKUP && kind != LIST_KIND_ARCHIVE)
        return 0;
    RetCode rc = cuBeginTxn(sess);
    if (rc)
        return rc;
    if (kind == LIST_KIND_BACKUP)
        rc = cuBackQry(sess, node, spec, CU_OBJ_DIR, 0, 0, owner, state, flag, nullptr);
    else
        rc = cuArchQry(sess, node, spec, CU_OBJ_DIR, 0, 0, owner, 2, nullptr, nullptr, nullptr,
                       nullptr, descr);
    if (rc)
        return rc;
    memset(sAttr, 0, sizeof *sAttr);
    char path[LIST_PATH_SIZE];
    char name[LIST_NAME_SIZE];
    char bestPath[LIST_PATH_SIZE];
    char bestName[LIST_NAME_SIZE];
    bool kept = false;
    Attrib a;
    ServerAttrib s;
    while ((rc = NextAnswer(sess, kind, path, name, &a, &s)) == 0) {
        if (AfterPointInTime(&s)) {
            TRACE_NLS(TR_DIROPS, 21901, path, name);
            continue;
        }
        if (!kept || memcmp(&s.insDate, &sAttr->insDate, sizeof(nfDate)) > 0) {
            *sAttr = s;
            *attrib = a;
            strcpy(bestPath, path);
            strcpy(bestName, name);
            kept = true;
        }
    }
    if (rc != RC_FINISHED)
        return rc;
    // Every version was newer than the point in time: none was stored at that date.
    if (!kept)
        return RC_NOTHING_FOUND;
    if (fmSetPathName(spec, bestPath) || fmSetFileName(spec, bestName))
        return RC_NO_MEMORY;
    return 0;
}

// Joins path and name into out (LIST_PATH_SIZE bytes): false when they do not fit.
static bool Join(char *out, const char *path, const char *name)
{
    size_t pl = strlen(path), nl = strlen(name);
    if (pl + nl >= LIST_PATH_SIZE)
        return false;
    memcpy(out, path, pl);
    memcpy(out + pl, name, nl + 1);
    return true;
}

// Runs one query (already sent) to its end and inserts its answers into tree: with both
// records (withAttrib), or only the directories that hold them. *empty is set when the server
// had nothing.
static RetCode FillFromAnswers(dirTree_t *tree, Sess_o *sess, int kind, bool withAttrib,
                               bool withName, bool *empty)
{
    char path[LIST_PATH_SIZE];
    char name[LIST_NAME_SIZE];
    char full[LIST_PATH_SIZE];
    Attrib a;
    ServerAttrib s;
    RetCode rc;
    uint32 n = 0;
    *empty = false;
    while ((rc = NextAnswer(sess, kind, path, name, &a, &s)) == 0) {
        if (++n % 50 == 0)
            SwitchProcess(0);
        if (AfterPointInTime(&s))
            continue;
        const char *target = path;
        if (withName) {
            if (!Join(full, path, name))
                continue;   // longer than any tree path: the tree could not hold it
            target = full;
        }
        int ins = withAttrib ? dtInsDir(tree, target, &a, &s) : dtInsDir(tree, target, nullptr, nullptr);
        if (ins == -1 || ins == (int)RC_NO_MEMORY)
            rc = RC_NO_MEMORY;
        if (rc)
            break;
    }
    if (rc == RC_NO_MEMORY) {
        // The rest of the answer is read so that the session stays usable.
        while (NextAnswer(sess, kind, path, name, &a, &s) == 0) {
        }
        return RC_NO_MEMORY;
    }
    if (rc == RC_NOTHING_FOUND) {
        *empty = true;
        return 0;
    }
    return rc == RC_FINISHED ? 0 : rc;
}

RetCode hlGetServSubDir(dirTree_t *tree, Sess_o *sess, int kind, uint32 fsID, const char *path,
                        uint8 state, const char *node, const char *owner, const nfDate *date)
{
    const char *sessOwner = sess->sessGetString(sess, SATTR_OWNER);
    clientOptions *opts = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    bool fast = kind == LIST_KIND_BACKUP && (!sessOwner || !sessOwner[0]) && node && opts &&
                nls.StriCmp(node, opts->nodeName) == 0;
    TRACE_NLS(TR_DIROPS, 21907, fsID, path ? path : "", owner ? owner : "", node ? node : "",
              fast ? "Fast" : "Slow", kind == LIST_KIND_BACKUP ? "Backup" : "Archive");

    // A start at the delimiter alone (or with one after it) lists from the file space's top:
    // the queries put the delimiter between path and name themselves.
    char base[LIST_PATH_SIZE];
    size_t len = path ? strlen(path) : 0;
    if (len + 3 >= LIST_PATH_SIZE)
        return RC_PATH_TOO_LONG;
    if (len)
        memcpy(base, path, len);
    base[len] = '\0';
    if (len && base[len - 1] == '/')
        base[--len] = '\0';
    bool emptyPath = len == 0;

    fileSpec_t *spec = fmNewFileSpec("", emptyPath ? "*" : base, "/*");
    if (!spec)
        return RC_NO_MEMORY;
    fmSetfsID(spec, fsID);
    fmSetNameSpace(spec, LIST_NAMESPACE_FS);
    char deeper[LIST_PATH_SIZE];
    memcpy(deeper, base, len);
    memcpy(deeper + len, "/*", 3);

    RetCode rc = 0;
    bool firstEmpty = false, secondEmpty = false, slowEmpty = false;
    bool firstRan = false, secondRan = false, slowRan = false;
    if (kind == LIST_KIND_BACKUP) {
        // The directories directly below the path (every directory for an empty path) ...
        rc = cuBeginTxn(sess);
        if (!rc)
            rc = cuBackQry(sess, node, spec, CU_OBJ_DIR, 0, 0, owner, state, 1, date);
        if (!rc) {
            firstRan = true;
            rc = FillFromAnswers(tree, sess, kind, true, true, &firstEmpty);
        }
        // ... and those deeper down.
        if (!rc && !emptyPath) {
            fmSetPathName(spec, deeper);
            rc = cuBeginTxn(sess);
            if (!rc)
                rc = cuBackQry(sess, node, spec, CU_OBJ_DIR, 0, 0, owner, state, 1, date);
            if (!rc) {
                secondRan = true;
                rc = FillFromAnswers(tree, sess, kind, true, true, &secondEmpty);
            }
        }
    }
    if (!rc && !fast) {
        // Every directory that holds something the query may see is put in, without records.
        fmSetPathName(spec, emptyPath ? "*" : deeper);
        rc = cuBeginTxn(sess);
        if (!rc) {
            if (kind == LIST_KIND_BACKUP)
                rc = cuBackQry(sess, node, spec, CU_OBJ_FILE, 0, 0, owner, state, 2, date);
            else
                rc = cuArchQry(sess, node, spec, CU_OBJ_DIR, 0, 0, owner, 2, nullptr, nullptr,
                               nullptr, nullptr, "*");
        }
        if (!rc) {
            slowRan = true;
            // An archived directory is listed itself, not only the directory that holds it.
            rc = FillFromAnswers(tree, sess, kind, false, kind == LIST_KIND_ARCHIVE, &slowEmpty);
        }
    }
    fmDeleteFileSpec(spec);
    if (rc)
        return rc;
    if (firstRan && secondRan && slowRan && firstEmpty && secondEmpty && slowEmpty)
        return RC_NOTHING_FOUND;
    return 0;
}

RetCode hlGetFirstServSubDir(Sess_o *sess, int kind, uint32 fsID, uint8 state, char *path,
                             size_t pathSize, const char **name, Attrib **attrib,
                             ServerAttrib **sAttr, uint32 *count, const char *node,
                             const char *owner, const nfDate *date)
{
    if (!path || pathSize == 0)
        return RC_INVALID_PARM;
    RetCode rc = hlStartListing(fsID, nullptr);
    if (rc)
        return rc;
    rc = hlGetServSubDir(theTree, sess, kind, fsID, path, state, node, owner, date);
    if (rc) {
        hlEndListing();
        return rc;
    }
    if ((kind == LIST_KIND_BACKUP && strcmp(path, "/") == 0) || path[0] == '\0') {
        // The file space's root directory object, when the server holds one.
        fileSpec_t *rootSpec = fmNewFileSpec("", "", "");
        if (!rootSpec) {
            hlEndListing();
            return RC_NO_MEMORY;
        }
        fmSetfsID(rootSpec, fsID);
        fmSetNameSpace(rootSpec, LIST_NAMESPACE_FS);
        Attrib a;
        ServerAttrib s;
        if (hlQryOneObj(sess, LIST_KIND_BACKUP, rootSpec, state, node, owner, 1, &a, &s,
                        nullptr) == 0)
            rc = hlSetListingRoot(&a, &s);
        fmDeleteFileSpec(rootSpec);
        if (rc)
            return rc;
    }
    return hlFirstListed(path, pathSize, name, attrib, sAttr, count);
}

RetCode hlGetNextServSubDir(char *path, size_t pathSize, const char **name, Attrib **attrib,
                            ServerAttrib **sAttr, int *depth, int *lastSibling)
{
    return hlNextListed(path, pathSize, name, attrib, sAttr, depth, lastSibling);
}
