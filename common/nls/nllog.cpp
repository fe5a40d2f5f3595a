// The error log (entries, pruning by age) and the schedule log.
#include "common/nls/nllog.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/mem/hvkem.h"
#include "common/nls/nlprune.h"
#include "common/nls/veqnls.h"
#include "common/unx/psfile.h"
#include "common/unx/pslogfile.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "nllog.cpp";

static nlsInstanceData_t *msgState()
{
    return getNlsGlobalObjectHandle()->instData;
}

static const char *lastComponent(const char *name)
{
    const char *slash = strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

// Opens the log by its name, else by its last component in the current directory.
// *used receives the name that opened.
// Several processes of one user share the logs: each entry is appended under an exclusive lock
// (psOpenSharedLog). errno tells why when nothing opened.
static FILE *openLog(const char *name, int forAppend, const char *mode, const char **used)
{
    const char *names[2] = { name, lastComponent(name) };
    int err = ENOENT;
    for (int i = 0; i < 2; i++) {
        if (i == 1 && (names[1] == names[0] || names[1][0] == '\0'))
            break;
        int fd = -1;
        if ((err = psOpenSharedLog(names[i], forAppend, &fd)) != 0)
            continue;
        FILE *f = fdopen(fd, mode);
        if (f == nullptr) {
            err = errno;
            psClose(fd);
            continue;
        }
        *used = names[i];
        return f;
    }
    errno = err;
    return nullptr;
}

static FILE *openAppend(const char *name, const char **used)
{
    return openLog(name, 1, "a", used);
}

static void closeStream(FILE **stream)
{
    if (*stream != nullptr)
        fclose(*stream);
    *stream = nullptr;
}

static bool endsLine(const char *text)
{
    size_t len = strlen(text);
    return len > 0 && text[len - 1] == '\n';
}

static void nowText(char *date, char *time)
{
    nfDate now;
    dateLocal(&now);
    dateFmt(&now, date, time);
}

void nlResetErrorLogName(const char *name)
{
    nlsInstanceData_t *state = msgState();
    if (state == nullptr || name == nullptr)
        return;
    char *copy = HV_STRDUP(name);
    if (copy == nullptr)
        return;
    if (state->errorLogName != nullptr)
        HV_FREE(state->errorLogName);
    state->errorLogName = copy;
}

void SetMsgLoggingMode(int on)
{
    nlsInstanceData_t *state = msgState();
    if (state != nullptr)
        state->loggingOn = on ? 1 : 0;
}

// Reports an error log that cannot be opened, once per process.
static void reportOpenFailure(nlsInstanceData_t *state, const char *name, int err)
{
    if (state->logFailureReported)
        return;
    state->logFailureReported = 1;
    char text[PATH_MAX + 100];
    snprintf(text, sizeof text, "\nVEQ0110E LogMsg: Unable to open error log file '%s' for output.\n",
             lastComponent(name));
    nlShowText(NL_SEV_E, text);
    if (nlClientType() != NL_CLIENT_API) {
        errno = err;
        perror("LogMsg");
    }
    TRACE(TR_NLS, "%s", text);
}

int LogMsg(const char *text)
{
    nlsInstanceData_t *state = msgState();
    const nlOptionValues_t *opt = nlGetOptionValues();
    if (state == nullptr || opt == nullptr || !state->loggingOn || text == nullptr)
        return 0;
    if (state->errorLogName == nullptr)
        return RC_ERRLOG_NO_NAME;

    const char *used;
    state->errorLogStream = openAppend(state->errorLogName, &used);
    if (state->errorLogStream == nullptr) {
        reportOpenFailure(state, state->errorLogName, errno);
        return RC_ERRLOG_OPEN;
    }

    if (!state->pruningDone) {
        if (opt->errorLogRetention == NL_NO_PRUNING) {
            TRACE(TR_GENERAL, "Error log not pruned: errorlogret set to no pruning\n");
            state->pruningDone = 1;
        } else {
            if (ErrorLogPrune() != 0) {
                closeStream(&state->errorLogStream);
                return RC_ERRLOG_OPEN;
            }
            closeStream(&state->errorLogStream);
            state->errorLogStream = openAppend(state->errorLogName, &used);
            if (state->errorLogStream == nullptr) {
                TRACE(TR_GENERAL, "Couldn't open <%s> for logging after pruning.\n",
                      state->errorLogName);
                return RC_ERRLOG_OPEN;
            }
        }
    }

    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    nowText(dateText, timeText);
    int n = fprintf(state->errorLogStream, "%s %s %s%s", dateText, timeText, text, endsLine(text) ? "" : "\n");
    int rc = n;
    if (n < 0 || fflush(state->errorLogStream) != 0)
        rc = RC_ERRLOG_WRITE;
    if (fclose(state->errorLogStream) != 0)
        rc = RC_ERRLOG_WRITE;
    state->errorLogStream = nullptr;
    return rc;
}

int ErrorLogPrune()
{
    nlsInstanceData_t *state = msgState();
    const nlOptionValues_t *opt = nlGetOptionValues();
    if (state == nullptr || opt == nullptr || state->errorLogName == nullptr)
        return -1;
    state->pruningDone = 1;
    unsigned retention = opt->errorLogRetention;
    bool saveMode = opt->errorLogSaveMode == 'S' || opt->errorLogSaveMode == 's';
    TRACE(TR_GENERAL, "Error Log Pruner started.\n");
    TRACE(TR_GENERAL, "Error Log Retention Days = %u.\n", retention);

    closeStream(&state->errorLogStream);
    const char *used;
    // Held open, and so locked, until the new log has replaced it.
    FILE *log = openLog(state->errorLogName, 0, "r", &used);
    if (log == nullptr) {
        TRACE(TR_GENERAL, "Couldn't open <%s> for pruning.\n", state->errorLogName);
        return -1;
    }
    state->errorLogStream = log;

    // The new log replaces the file itself, also when the name is a link to it.
    char target[PATH_MAX];
    if (psLogNoFollow() || psRealPath(used, target, sizeof target) != 0)
        snprintf(target, sizeof target, "%s", used);
    char dir[PATH_MAX];
    nlPruneDirOf(target, dir, sizeof dir);

    nfDate today;
    dateLocal(&today);
    char piece[NL_PRUNE_PIECE];
    nfDate date;

    // A file in which nothing starts with a date may not be a log at all: leave it alone.
    bool anyDate = false;
    while (!anyDate && fgets(piece, sizeof piece, log) != nullptr)
        anyDate = nlPruneDate(piece, &today, &date) != 0;
    if (!anyDate) {
        TRACE(TR_GENERAL, "Error log <%s> holds no dated entry; it is left as it is.\n", used);
        closeStream(&state->errorLogStream);
        return 0;
    }
    // Back to the start: the pass below reads the descriptor itself.
    rewind(log);
    int logFd = fileno(log);

    int saveFd = -1;
    char savePath[PATH_MAX + 32];
    snprintf(savePath, sizeof savePath, "%s%s", dir, NL_PRUNE_SAVE_NAME);
    if (saveMode && psOpenAppendNoFollow(savePath, 0644, &saveFd) != 0) {
        TRACE(TR_GENERAL, "Couldn't open save file <%s> to save pruned error log entries.\n",
              savePath);
        closeStream(&state->errorLogStream);
        return 0;
    }

    // The new log keeps the old one's mode, and its owner when root prunes a user's log.
    psStat_t st;
    bool haveStat = psFStat(logFd, &st) == 0;
    char tempPath[PATH_MAX + 32];
    int tfd = -1;
    if (psTempCreate(dir, NL_PRUNE_TEMP_NAME, haveStat ? st.mode & 07777 : 0600, tempPath,
                     sizeof tempPath, &tfd) != 0) {
        TRACE(TR_GENERAL, "Couldn't open temp file <%s%s> for pruning.\n", dir, NL_PRUNE_TEMP_NAME);
        if (saveFd >= 0)
            psClose(saveFd);
        closeStream(&state->errorLogStream);
        return 0;
    }
    if (haveStat && psGetEuid() == 0 && psFdSetOwner(tfd, st.uid, st.gid) != 0)
        TRACE(TR_GENERAL, "Couldn't give <%s> the owner of the error log.\n", tempPath);
    TRACE(TR_GENERAL, "Error log file <%s> opened for pruning.\n", used);
    TRACE(TR_GENERAL, "Temporary error file <%s> opened for pruning.\n", tempPath);

    unsigned long processed = 0, pruned = 0;
    bool failed = nlPruneCopy(logFd, tfd, saveFd, retention, &processed, &pruned) != 0;
    failed |= psFdSync(tfd) != 0;
    failed |= psClose(tfd) != 0;

    if (saveFd >= 0) {
        psStat_t sst;
        bool empty = psFStat(saveFd, &sst) == 0 && sst.size < 8;
        psClose(saveFd);
        if (empty) {
            int err = psRemoveFile(savePath);
            if (err == 0)
                TRACE(TR_GENERAL, "Empty prune log deleted from directory\n");
            else
                TRACE(TR_GENERAL, "Couldn't remove empty pruned error log. rc = %d\n", err);
        }
    }

    // The rename replaces the log in one step; the old log is never removed first.
    int err = 0;
    if (failed) {
        TRACE(TR_GENERAL, "Couldn't write temp error log <%s>; the error log stays as it was.\n",
              tempPath);
        psRemoveFile(tempPath);
    } else if ((err = psRenameFile(tempPath, target)) != 0) {
        TRACE(TR_GENERAL, "Couldn't rename temp error log to %s.  rc = %d\n", target, err);
        psRemoveFile(tempPath);
    } else {
        TRACE(TR_GENERAL, "Error Log Pruner: %lu lines processed. %lu lines pruned.\n",
              processed, pruned);
        TRACE(TR_GENERAL, "Error Log Pruner finished.\n");
    }
    // Closing the old log releases the lock that kept other writers waiting.
    closeStream(&state->errorLogStream);
    return 0;
}

int LogSchedMsg(const char *text)
{
    nlsInstanceData_t *state = msgState();
    const nlOptionValues_t *opt = nlGetOptionValues();
    if (state == nullptr || opt == nullptr || !state->loggingOn || text == nullptr)
        return 0;
    const char *name = opt->schedLogName[0] != '\0' ? opt->schedLogName : NL_DEFAULT_SCHEDLOG;

    const char *used;
    state->schedLogStream = openAppend(name, &used);
    if (state->schedLogStream == nullptr) {
        char msg[NL_SCHEDLOGNAME_SIZE + 100];
        snprintf(msg, sizeof msg,
                 "VEQ0118E LogSchedMsg: Unable to open schedule log file '%s' for output.\n",
                 lastComponent(name));
        nlShowText(NL_SEV_E, msg);
        TRACE(TR_NLS, "%s", msg);
        return 1;
    }
    if (state->schedLineStart) {
        char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
        nowText(dateText, timeText);
        fprintf(state->schedLogStream, "%s %s ", dateText, timeText);
    }
    fputs(text, state->schedLogStream);
    state->schedLineStart = endsLine(text) ? 1 : 0;
    fflush(state->schedLogStream);
    fclose(state->schedLogStream);
    state->schedLogStream = nullptr;
    return 0;
}
