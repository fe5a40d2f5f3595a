// Splitting a path into its file space and the rest: against the local mount points, and against the server's file spaces of a node.
#include "common/fs/fsparse.h"
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Cuts a path in two at the longest file-space name that begins it. Local splitting scans the
// mount names for that match; server splitting takes a braced name as written, or shortens the
// path step by step and looks up each candidate in the correlation table. Lengths are checked
// before any part is copied, so a caller gets all the parts or none. Server matching points the
// caller's table at the given node and reloads it, so entries fetched from it earlier must not be
// used afterwards.
static const char trSrcFile[] = "fsparse.cpp";

static void clearOut(char *out, size_t size)
{
    if (out != nullptr && size > 0)
        out[0] = '\0';
}

static hvBool_t fits(size_t len, size_t size, const char *out)
{
    // len leaves out the closing NUL, hence the strict comparison: a name of 4 characters needs a
    // size of at least 5.
    return (out != nullptr && len < size) ? bTrue : bFalse;
}

static void putText(char *out, const char *text, size_t len)
{
    memcpy(out, text, len);
    out[len] = '\0';
}

static hvBool_t isDelimiterAlone(const char *fs, size_t len, char delim)
{
    return (len == 1 && fs[0] == delim) ? bTrue : bFalse;
}

RetCode psParseLocalFS(const char *path, char *fsOut, size_t fsOutSize, char *restOut,
                       size_t restOutSize, volSpec_t *volSpec)
{
    if (path == nullptr || fsOut == nullptr || restOut == nullptr)
        return RC_INVALID_PARM;
    const char delim = volSpec != nullptr ? volSpec->dirDelimiter : '/';
    const size_t pathLen = strlen(path);

    char **names = GetFSList(FS_KIND_LOCAL | FS_KIND_NETWORK | FS_KIND_REMOVABLE);
    const char *best = nullptr;
    size_t bestLen = 0;
    for (char **n = names; n != nullptr && *n != nullptr; n++) {
        size_t len = strlen(*n);
        // The length test comes before memcmp so that the comparison stays inside path. Skipping
        // names no longer than the best so far makes the result independent of list order: for
        // "/home/a", "/home" beats "/" whichever comes first.
        if (len == 0 || len > pathLen || len <= bestLen || memcmp(*n, path, len) != 0)
            continue;
        // "/home" begins "/homework" but is not its file system.
        if (len == 1 || path[len] == '\0' || path[len] == delim) {
            best = *n;
            bestLen = len;
        }
    }

    RetCode rc = RC_OK;
    const char *rest = path;
    if (best != nullptr) {
        // Only the root can match without a delimiter after it: the rest keeps its "/".
        rest = (path[bestLen] == '\0' || path[bestLen] == delim) ? path + bestLen
                                                                  : path + bestLen - 1;
        if (!fits(bestLen, fsOutSize, fsOut))
            rc = RC_NAME_TOO_LONG;
    }
    size_t restLen = strlen(rest);
    if (rc == RC_OK && !fits(restLen, restOutSize, restOut))
        rc = RC_NAME_TOO_LONG;
    if (rc == RC_OK) {
        if (best != nullptr)
            putText(fsOut, best, bestLen);
        putText(restOut, rest, restLen);
    } else {
        TRACE(TR_FS, "psParseLocalFS: the parts of %s do not fit.\n", path);
        clearOut(fsOut, fsOutSize);
        clearOut(restOut, restOutSize);
    }
    // best points into one of these strings, so they can be freed only after the copy into fsOut.
    if (names != nullptr) {
        for (char **n = names; *n != nullptr; n++)
            HV_FREE(*n);
        HV_FREE(names);
    }
    // Without a matching mount point fsOut still holds what the caller put there, and that text is
    // what volSpec receives.
    if (rc == RC_OK && volSpec != nullptr)
        rc = fmSetVolFileSpace(volSpec, fsOut);
    return rc;
}

// The three outputs, written only when all fit.
static int putServerParts(const char *fs, size_t fsLen, hvBool_t shown, const char *rest,
                          char *fsOut, size_t fsOutSize, char *fsShown, size_t fsShownSize,
                          char *restOut, size_t restOutSize)
{
    size_t restLen = strlen(rest);
    size_t shownLen = shown ? fsLen : 0;
    if (!fits(fsLen, fsOutSize, fsOut) || !fits(shownLen, fsShownSize, fsShown) ||
        !fits(restLen, restOutSize, restOut))
        return (int)RC_NAME_TOO_LONG;
    putText(fsOut, fs, fsLen);
    putText(fsShown, fs, shownLen);
    putText(restOut, rest, restLen);
    return 0;
}

int psParseServerFS(volSpec_t *volSpec, Sess_o *sess, CorrSTable *corrTable, const char *node,
                    char *path, char *fsOut, size_t fsOutSize, char *fsShown, size_t fsShownSize,
                    char *restOut, size_t restOutSize)
{
    // Clearing comes before the argument check, so even a rejected call leaves the outputs it was
    // given empty.
    clearOut(fsOut, fsOutSize);
    clearOut(fsShown, fsShownSize);
    clearOut(restOut, restOutSize);
    if (path == nullptr || fsOut == nullptr || fsShown == nullptr || restOut == nullptr)
        return (int)RC_INVALID_PARM;
    const char delim = volSpec != nullptr ? volSpec->dirDelimiter : '/';

    // path must be writable, and the caller finds it cut at the brace afterwards. "{/home}:/a/b"
    // gives "/home" and "/a/b"; "{/}/etc" gives "/" with an empty fsShown and the rest "/etc".
    if (path[0] == '{') {
        char *close = strchr(path, '}');
        if (close == nullptr)
            return -1;
        *close = '\0';
        const char *rest = close + 1;
        if (*rest == ':')
            rest++;
        const char *fs = path + 1;
        size_t fsLen = strlen(fs);
        return putServerParts(fs, fsLen, !isDelimiterAlone(fs, fsLen, delim), rest, fsOut,
                              fsOutSize, fsShown, fsShownSize, restOut, restOutSize);
    }

    const size_t pathLen = strlen(path);
    size_t hitLen = 0;
    if (corrTable != nullptr && pathLen > 0) {
        if (ctTempSetFromNode(corrTable, sess, node) != RC_OK)
            return (int)RC_NO_MEMORY;
        RetCode rc = corrTable->ctGetTable(corrTable);
        // A failed load is only traced: the table is then empty, no prefix matches, and the whole
        // path comes back as the rest with an empty file space.
        if (rc != RC_OK)
            TRACE(TR_FS, "psParseServerFS: the file spaces of %s could not be loaded, rc %u.\n",
                  node ? node : "", rc);
        char *prefix = static_cast<char *>(HV_MALLOC((int32)(pathLen + 1)));
        if (prefix == nullptr)
            return (int)RC_NO_MEMORY;
        // Going from long to short makes the first hit the longest one. "/home/ann/x" is tried as
        // a whole, then as "/home/ann", "/home" and "/".
        for (size_t len = pathLen; len >= 1 && hitLen == 0; len--) {
            char next = path[len];
            // Length 1 is exempt from the boundary test because the root is itself the delimiter:
            // in "/etc" it is followed by "e". Accepting '*' lets "/home*" find "/home".
            if (len != 1 && next != '\0' && next != delim && next != '*')
                continue;
            putText(prefix, path, len);
            if (corrTable->ctFindItem(corrTable, 0, prefix) != nullptr)
                hitLen = len;
        }
        HV_FREE(prefix);
    }
    if (hitLen == 0)
        return putServerParts(path, 0, bFalse, path, fsOut, fsOutSize, fsShown, fsShownSize,
                              restOut, restOutSize);
    // The root shown alone would double the path's first delimiter.
    if (isDelimiterAlone(path, hitLen, delim))
        return putServerParts(path, hitLen, bFalse, path, fsOut, fsOutSize, fsShown,
                              fsShownSize, restOut, restOutSize);
    // For "/home/a" with "/home" registered, fsOut and fsShown both get "/home" and the rest is
    // "/a", so shown name and rest join up to the original path.
    return putServerParts(path, hitLen, bTrue, path + hitLen, fsOut, fsOutSize, fsShown,
                          fsShownSize, restOut, restOutSize);
}
