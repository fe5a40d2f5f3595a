// Pruning of the schedule log: the shared pruning pass writes the kept lines to a temporary beside the log, which then replaces it.
#include "common/sch/schprune.h"
#include <cstdio>
#include <cstring>
#include "common/nls/nlmsg.h"
#include "common/nls/nlprune.h"
#include "common/unx/psfile.h"
#include "common/unx/pslogfile.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "schprune.cpp";

enum {
    PRUNE_PATH = 4096,
    PRUNE_MIN_SAVE = 8          // a save file smaller than this holds nothing worth keeping
};

namespace {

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
    nlPruneDirOf(target, targetDir, sizeof targetDir);
    nlPruneDirOf(logName, nameDir, sizeof nameDir);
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

    char logText[NL_MSGTEXT_SIZE];
    nlsprintf(logText, 11081);

    unsigned long processed = 0, pruned = 0;
    if (nlPruneCopy(logFd, tempFd, saveFd, retentionDays, &processed, &pruned) != 0)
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
