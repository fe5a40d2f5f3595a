// The error log (entries, pruning by age) and the schedule log.
#include "common/nls/nllog.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/mem/hvkem.h"
#include "common/nls/veqnls.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "nllog.cpp";

// Pieces of a log line the pruner reads at a time, and the date at their start.
#define PRUNE_PIECE 512
#define DATE_FIELD  10

static nlsInstanceData_t *msgState()
{
    return getNlsGlobalObjectHandle()->instData;
}

// A set-uid process, or root, never follows a symbolic link to a log: the link could point
// anywhere. An ordinary user's log may be a link.
static bool privileged()
{
    return geteuid() == 0 || geteuid() != getuid();
}

static const char *lastComponent(const char *name)
{
    const char *slash = strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

// Several processes of one user share the logs: each entry is appended under an exclusive lock,
// and a file the pruner replaced meanwhile is opened again by its name.
static int lockedOpen(const char *name, int flags)
{
    if (privileged())
        flags |= O_NOFOLLOW;
    for (int attempt = 0; attempt < 5; attempt++) {
        int fd = open(name, flags | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        struct stat st, now;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return fd;      // a device such as /dev/null: nothing to lock
        if (flock(fd, LOCK_EX) != 0)
            return fd;
        int r = privileged() ? lstat(name, &now) : stat(name, &now);
        if (r == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            return fd;
        close(fd);
    }
    return -1;
}

// Opens the log by its name, else by its last component in the current directory.
// *used receives the name that opened.
static FILE *openLog(const char *name, int flags, const char *mode, const char **used)
{
    const char *names[2] = { name, lastComponent(name) };
    for (int i = 0; i < 2; i++) {
        if (i == 1 && (names[1] == names[0] || names[1][0] == '\0'))
            break;
        int fd = lockedOpen(names[i], flags);
        if (fd < 0)
            continue;
        FILE *f = fdopen(fd, mode);
        if (f == nullptr) {
            close(fd);
            continue;
        }
        *used = names[i];
        return f;
    }
    return nullptr;
}

static FILE *openAppend(const char *name, const char **used)
{
    return openLog(name, O_WRONLY | O_APPEND | O_CREAT, "a", used);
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

// True when the piece starts with a date; *date then holds it.
static bool pieceDate(const char *piece, const nfDate *today, nfDate *date)
{
    char text[DATE_FIELD + 1];
    if (strlen(piece) < DATE_FIELD) {
        snprintf(text, sizeof text, "NotADate");
    } else {
        memcpy(text, piece, DATE_FIELD);
        text[DATE_FIELD] = '\0';
    }
    *date = *today;
    return dateParse(text, date) == 0;
}

// The directory part of path, with its "/" ("" for the current directory).
static void dirOf(const char *path, char *dir, size_t size)
{
    const char *slash = strrchr(path, '/');
    size_t len = slash != nullptr ? (size_t)(slash - path) + 1 : 0;
    if (len >= size)
        len = 0;
    memcpy(dir, path, len);
    dir[len] = '\0';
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
    FILE *log = openLog(state->errorLogName, O_RDONLY, "r", &used);
    if (log == nullptr) {
        TRACE(TR_GENERAL, "Couldn't open <%s> for pruning.\n", state->errorLogName);
        return -1;
    }
    state->errorLogStream = log;

    // The new log replaces the file itself, also when the name is a link to it.
    char target[PATH_MAX];
    if (privileged() || realpath(used, target) == nullptr)
        snprintf(target, sizeof target, "%s", used);
    char dir[PATH_MAX];
    dirOf(target, dir, sizeof dir);

    nfDate today;
    dateLocal(&today);
    char piece[PRUNE_PIECE];
    nfDate date;

    // A file in which nothing starts with a date may not be a log at all: leave it alone.
    bool anyDate = false;
    while (!anyDate && fgets(piece, sizeof piece, log) != nullptr)
        anyDate = pieceDate(piece, &today, &date);
    if (!anyDate) {
        TRACE(TR_GENERAL, "Error log <%s> holds no dated entry; it is left as it is.\n", used);
        closeStream(&state->errorLogStream);
        return 0;
    }
    rewind(log);

    FILE *save = nullptr;
    char savePath[PATH_MAX + 32];
    snprintf(savePath, sizeof savePath, "%s%s", dir, NL_PRUNE_SAVE_NAME);
    if (saveMode) {
        int fd = open(savePath, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        save = fd >= 0 ? fdopen(fd, "a") : nullptr;
        if (save == nullptr) {
            if (fd >= 0)
                close(fd);
            TRACE(TR_GENERAL, "Couldn't open save file <%s> to save pruned error log entries.\n",
                  savePath);
            closeStream(&state->errorLogStream);
            return 0;
        }
    }

    char tempPath[PATH_MAX + 32];
    snprintf(tempPath, sizeof tempPath, "%s%s.XXXXXX", dir, NL_PRUNE_TEMP_NAME);
    int tfd = mkstemp(tempPath);
    FILE *temp = tfd >= 0 ? fdopen(tfd, "w") : nullptr;
    if (temp == nullptr) {
        if (tfd >= 0) {
            close(tfd);
            unlink(tempPath);
        }
        TRACE(TR_GENERAL, "Couldn't open temp file <%s> for pruning.\n", tempPath);
        if (save != nullptr)
            fclose(save);
        closeStream(&state->errorLogStream);
        return 0;
    }
    // The new log keeps the old one's mode, and its owner when root prunes a user's log.
    struct stat st;
    if (fstat(fileno(log), &st) == 0) {
        fchmod(tfd, st.st_mode & 07777);
        if (geteuid() == 0 && fchown(tfd, st.st_uid, st.st_gid) != 0)
            TRACE(TR_GENERAL, "Couldn't give <%s> the owner of the error log.\n", tempPath);
    }
    TRACE(TR_GENERAL, "Error log file <%s> opened for pruning.\n", used);
    TRACE(TR_GENERAL, "Temporary error file <%s> opened for pruning.\n", tempPath);

    unsigned long processed = 0, pruned = 0;
    bool keeping = false, failed = false;
    while (fgets(piece, sizeof piece, log) != nullptr) {
        processed++;
        bool keep;
        if (pieceDate(piece, &today, &date)) {
            keep = dateSub(&today, &date) < retention;
            if (keep)
                keeping = true;
        } else {
            keep = keeping;
        }
        if (keep) {
            failed |= fputs(piece, temp) < 0;
        } else {
            pruned++;
            if (save != nullptr)
                failed |= fputs(piece, save) < 0;
        }
        SwitchProcess(0);
    }
    failed |= ferror(log) != 0;
    failed |= fflush(temp) != 0 || fsync(tfd) != 0;
    failed |= fclose(temp) != 0;

    if (save != nullptr) {
        struct stat sst;
        fflush(save);
        bool empty = fstat(fileno(save), &sst) == 0 && sst.st_size < 8;
        fclose(save);
        if (empty) {
            if (unlink(savePath) == 0)
                TRACE(TR_GENERAL, "Empty prune log deleted from directory\n");
            else
                TRACE(TR_GENERAL, "Couldn't remove empty pruned error log. rc = %d\n", errno);
        }
    }

    // rename() replaces the log in one step; the old log is never removed first.
    if (failed) {
        TRACE(TR_GENERAL, "Couldn't write temp error log <%s>; the error log stays as it was.\n",
              tempPath);
        unlink(tempPath);
    } else if (rename(tempPath, target) != 0) {
        TRACE(TR_GENERAL, "Couldn't rename temp error log to %s.  rc = %d\n", target, errno);
        unlink(tempPath);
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
