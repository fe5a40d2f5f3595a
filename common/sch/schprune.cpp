// Pruning of the schedule log: kept lines go to a temporary beside the log, which then replaces it.
#include "common/sch/schprune.h"
#include <cstdio>
#include <cstring>
#include "common/nls/nlmsg.h"
#include "common/unx/psfile.h"
#include "common/unx/pslogfile.h"
#include "common/ut/dates.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "schprune.cpp";

enum {
    PRUNE_PIECE = 512,          // at most 511 bytes of a line at a time
    PRUNE_DATE_FIELD = 10,      // a dated piece starts with a 10-character date
    PRUNE_PATH = 4096,
    PRUNE_MIN_SAVE = 8          // a save file smaller than this holds nothing worth keeping
};

namespace {

// Reads a descriptor in pieces as fgets does: up to and including a newline, at most
// PRUNE_PIECE - 1 bytes.
struct pieceReader {
    int fd;
    char buf[8192];
    uint32 len;
    uint32 pos;
    int err;
};

// 1 with a piece in out, 0 at the end, -1 on a read error.
int nextPiece(pieceReader *r, char *out)
{
    size_t n = 0;
    while (n < PRUNE_PIECE - 1) {
        if (r->pos == r->len) {
            uint32 got = 0;
            int rc = psRead(r->fd, r->buf, sizeof r->buf, &got);
            if (rc != 0) {
                r->err = rc;
                return -1;
            }
            if (got == 0)
                break;
            r->len = got;
            r->pos = 0;
        }
        char c = r->buf[r->pos++];
        out[n++] = c;
        if (c == '\n')
            break;
    }
    out[n] = '\0';
    return n > 0 ? 1 : 0;
}

int writeAll(int fd, const char *text)
{
    uint32 len = (uint32)strlen(text), done = 0;
    return psWrite(fd, text, len, &done);
}

// The directory part of path with its "/" ("" when it has none).
void dirOf(const char *path, char *dir, size_t size)
{
    const char *slash = strrchr(path, '/');
    size_t len = slash != nullptr ? (size_t)(slash - path) + 1 : 0;
    if (len >= size)
        len = 0;
    memcpy(dir, path, len);
    dir[len] = '\0';
}

bool pieceDate(const char *piece, const nfDate *today, nfDate *date)
{
    char text[PRUNE_DATE_FIELD + 1];
    if (strlen(piece) < PRUNE_DATE_FIELD) {
        snprintf(text, sizeof text, "NotADate");
    } else {
        memcpy(text, piece, PRUNE_DATE_FIELD);
        text[PRUNE_DATE_FIELD] = '\0';
    }
    *date = *today;
    return dateParse(text, date) == 0;
}

// Undoes a half-made prune: the old log stays as it was.
int failPrune(int logFd, int tempFd, const char *tempPath, int saveFd)
{
    if (logFd >= 0)
        psClose(logFd);
    if (tempFd >= 0)
        psClose(tempFd);
    if (saveFd >= 0)
        psClose(saveFd);
    if (tempPath != nullptr && tempPath[0] != '\0')
        psRemoveFile(tempPath);
    nlprintf(1485);
    return -1;
}

} // namespace

int PruneScheduleLog(const char *logName, unsigned retentionDays, char saveMode)
{
    if (logName == nullptr || logName[0] == '\0' || retentionDays >= SCH_RETENTION_NO_LIMIT)
        return 0;
    bool save = saveMode == 'S' || saveMode == 's';
    TRACE(TR_GENERAL, "Schedule log pruning of <%s>, retention %u days, save %d.\n", logName,
          retentionDays, save ? 1 : 0);

    psStat_t st;
    if (psStat(logName, 1, &st) == 0 && (st.mode & PS_IFMT) != PS_IFREG)
        return 0;

    nlprintf(1483);
    // A symbolic link stays: the file it names is the one rewritten, so the new file is made
    // in that file's directory (rename works only within one file system).
    char target[PRUNE_PATH];
    int isLink = 0;
    if (psResolveLink(logName, target, sizeof target, &isLink) != 0)
        return failPrune(-1, -1, nullptr, -1);
    int logFd = -1;
    if (psOpenRead(target, &logFd) != 0)
        return failPrune(-1, -1, nullptr, -1);
    psStat_t logSt;
    if (psFStat(logFd, &logSt) != 0 || (logSt.mode & PS_IFMT) != PS_IFREG)
        return failPrune(logFd, -1, nullptr, -1);

    char targetDir[PRUNE_PATH], nameDir[PRUNE_PATH];
    dirOf(target, targetDir, sizeof targetDir);
    dirOf(logName, nameDir, sizeof nameDir);
    char tempPath[PRUNE_PATH + 32] = "";
    int tempFd = -1;
    if (psTempCreate(targetDir, SCH_PRUNE_TEMP_NAME, logSt.mode & 0777, tempPath, sizeof tempPath,
                     &tempFd) != 0) {
        TRACE(TR_GENERAL, "Couldn't create a temporary file in <%s> for pruning.\n", targetDir);
        return failPrune(logFd, -1, nullptr, -1);
    }
    // Root pruning a user's log hands the new log to the old one's owner.
    if (psGetEuid() == 0)
        psFdSetOwner(tempFd, logSt.uid, logSt.gid);

    char savePath[PRUNE_PATH + 32] = "";
    int saveFd = -1;
    if (save) {
        snprintf(savePath, sizeof savePath, "%s%s", nameDir, SCH_PRUNE_SAVE_NAME);
        if (psOpenAppendNoFollow(savePath, 0600, &saveFd) != 0) {
            TRACE(TR_GENERAL, "Couldn't open save file <%s>.\n", savePath);
            return failPrune(logFd, tempFd, tempPath, -1);
        }
    }

    nfDate today;
    dateLocal(&today);
    char logText[NL_MSGTEXT_SIZE];
    nlsprintf(logText, 11081);

    static pieceReader reader;      // large buffer; the pruner runs one at a time
    reader.fd = logFd;
    reader.len = reader.pos = 0;
    reader.err = 0;
    char piece[PRUNE_PIECE];
    unsigned long processed = 0, pruned = 0;
    bool recentSeen = false;
    int r;
    while ((r = nextPiece(&reader, piece)) > 0) {
        processed++;
        nfDate date;
        bool keep;
        if (pieceDate(piece, &today, &date)) {
            keep = dateSub(&today, &date) < retentionDays;
            if (keep)
                recentSeen = true;
        } else {
            keep = recentSeen;
        }
        if (keep) {
            if (writeAll(tempFd, piece) != 0)
                return failPrune(logFd, tempFd, tempPath, saveFd);
        } else {
            pruned++;
            if (saveFd >= 0 && writeAll(saveFd, piece) != 0)
                return failPrune(logFd, tempFd, tempPath, saveFd);
        }
        SwitchProcess(0);
    }
    if (r < 0)
        return failPrune(logFd, tempFd, tempPath, saveFd);
    psClose(logFd);
    logFd = -1;

    if (psFdSync(tempFd) != 0 || psClose(tempFd) != 0) {
        tempFd = -1;
        return failPrune(-1, -1, tempPath, saveFd);
    }
    tempFd = -1;
    if (saveFd >= 0) {
        psStat_t sst;
        bool small = psFStat(saveFd, &sst) == 0 && sst.size < PRUNE_MIN_SAVE;
        if (psFdSync(saveFd) != 0 || psClose(saveFd) != 0) {
            saveFd = -1;
            return failPrune(-1, -1, tempPath, -1);
        }
        saveFd = -1;
        if (small)
            psRemoveFile(savePath);
    }

    // One step replaces the log: before it the old log is whole, after it the new one is.
    if (psRenameFile(tempPath, target) != 0)
        return failPrune(-1, -1, tempPath, -1);

    nlprintf(11082, logText, processed, pruned);
    if (save)
        nlprintf(1488, savePath);
    nlprintf(1484);
    (void)trSrcFile;
    return 0;
}
