// DcgRunStatsModel: what the backup and the restore statistics sinks share over their status record: the progress view, the failed list, the texts, the clock, the session re-open steps and the summary lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include "client/comgui/tree/dcgtree.h"
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

class DcgActivityController;
class FailedListIf;
struct LinkedList_t;
struct Sess_o;

// The view flags of one kind of status record for the fields the model writes.
struct DcgStatusFlags {
    unsigned int all = 0;
    unsigned int status = 0;
    unsigned int lastError = 0;
    unsigned int elapsed = 0;
};

// The steps of a session re-open as the progress window shows them; the engine numbers them in
// a range of its own for each kind of run.
enum { DCG_REOPEN_START = 0, DCG_REOPEN_WAIT = 1, DCG_REOPEN_NOTICE = 2, DCG_REOPEN_DONE = 3, DCG_REOPEN_GAVEUP = 4 };

// One engine callback id of a re-open and its step.
struct DcgReopenId {
    int id = 0;
    int step = 0;
};

// The file-space name as the progress window and the logs show it before path: empty for the
// root file system where the path already begins with its delimiter.
const char *dcgShownFs(const char *fs, const char *path);
// Copies text (null: empty) into out, cut to size - 1 bytes.
void dcgCopyText(char *out, size_t size, const char *text);
// Sets the status and last-error texts of a re-open step, figure being the time or attempt the
// wait step shows: the view flags of what changed (the status text always).
unsigned int dcgReopenTexts(int step, const char *figure, char *statusText, size_t statusSize, char *lastError,
                            size_t errorSize, const DcgStatusFlags &flags);
// The re-open step of an engine id by the sink's table; -1 when the id is none of them.
int dcgReopenStep(const DcgReopenId *ids, size_t count, int id);
// Makes the pool and the list of failed objects when they are missing: false when they cannot be
// made (the pool is then destroyed, *pool -1).
bool dcgEnsureFailedList(LinkedList_t **list, int32_t *pool);
// Appends a row of the pool to the list and shows it in the failed-objects window when one is
// open: 0, or RC_NO_MEMORY.
int dcgAppendFailed(LinkedList_t *list, int32_t pool, FailedListIf *window, int msgno, const char *text,
                    const char *objectName);
// Destroys the failed rows' pool, then the list that links them.
void dcgFreeFailedList(LinkedList_t *list, int32_t pool);
// The summary lines of the transfer every run sends as events (kind, session) and traces: the
// bytes, the transfer time and both rates, the compression when given, the elapsed time.
void dcgLogTransferSummary(uint8 kind, Sess_o *session, uint64_t bytes, double transferMicros, double elapsedMicros,
                           const int *compression, const nfDate *elapsedTime);

// The record and its view: Record is DcgBackupStatus or DcgRestoreStatus (made for both in
// dcgrunstat.cpp).
template <typename Record>
class DcgRunStatsModel {
public:
    DcgRunStatsModel(Sess_o *session, cliFuncState_t operation, const DcgStatusFlags &flags);
    ~DcgRunStatsModel();
    DcgRunStatsModel(const DcgRunStatsModel &) = delete;
    DcgRunStatsModel &operator=(const DcgRunStatsModel &) = delete;

    // Every figure and text cleared; the operation stays, and so do the rows already listed, which
    // the sink owns until it goes.
    void reset();
    // The session's feedback to the view, the view's texts for the operation, every field shown.
    void attachView(DcgActivityController *view);
    void redisplay();
    // The feedback ends and the window goes; the view pointer stays.
    void detachView();
    // The view's answer: 101 after Stop, else 140; 0 without a view.
    int update(unsigned int flags);
    // The run starts now.
    void startClock()
    {
        GetTod(&startTime);
        currentTime = startTime;
    }
    // The elapsed time up to currentTime; now() reads the clock first.
    void elapsed();
    void now();
    void setStatusText(unsigned msgno);
    void setLastError(const char *text) { dcgCopyText(status.lastError, sizeof status.lastError, text); }
    // The current object's names, its file space as dcgShownFs gives it.
    void objectTexts(const char *fs, const char *path, const char *name);
    bool ensureFailedList() { return dcgEnsureFailedList(&status.failedList, &status.failedPool); }
    int appendFailed(int msgno, const char *text, const char *objectName)
    {
        return dcgAppendFailed(status.failedList, status.failedPool, failedView, msgno, text, objectName);
    }
    // The texts of a re-open step: the view flags of what changed.
    unsigned int reopen(int step, const char *figure);

    Record status{};
    const DcgStatusFlags flags;
    DcgActivityController *view = nullptr;
    FailedListIf *failedView = nullptr;
    Sess_o *session = nullptr;
    timeValue startTime{};
    timeValue currentTime{};       // when the event being handled came in
};
