// The statistics sinks' shared pieces that need no status record: texts, re-open steps, the failed list and the transfer summary.
#include "client/comgui/run/dcgrunstat.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/sessobj.h"
#include "common/cu/cuevent.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/numfmt.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Keeps a run's figures and texts in a status record and pushes them to the progress view. The
// free functions work on plain buffers, lists and flags, so they need no knowledge of the record
// type. The model template binds them to one record, whose texts they change, and a later update
// with the matching flags makes the view show the change. Failed-object rows live in a memory pool
// and the list links them, so the two are made, kept and destroyed together.
static const char trSrcFile[] = "dcgrunstat.cpp";

namespace {
// What each re-open step shows; the wait step's status text takes the engine's figure.
struct ReopenTexts {
    unsigned status = 0;
    unsigned lastError = 0;
    bool clearsError = false;
};
// Indexed directly by the DCG_REOPEN_ step, so the rows must keep the order of that enum. A zero
// message number leaves the text as it is.
const ReopenTexts REOPEN_TEXTS[] = {
    {15187, 15188, false},     // started
    {15189, 0, false},         // waiting: the figure in the status text
    {15190, 15191, false},     // noticed by the user
    {0, 0, true},              // done: the error goes
    {0, 0, false},             // given up: the engine's own answer follows
};
}  // namespace

const char *dcgShownFs(const char *fs, const char *path)
{
    fs = fs ? fs : "";
    path = path ? path : "";
    // The path "/home" in file system "/" gives an empty name, so the two join as "/home" and not
    // "//home". With the path "home" the "/" is kept, as nothing else supplies the delimiter.
    bool rootFs = fs[0] == '/' && fs[1] == '\0' && (path[0] == '\0' || path[0] == '/');
    return rootFs ? "" : fs;
}

void dcgCopyText(char *out, size_t size, const char *text)
{
    if (size == 0)
        return;
    // One byte is reserved for the terminator: with size 5, "restore" becomes "rest". strnlen also
    // stops the scan there, so a longer text is not read to its end.
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (n)
        memcpy(out, text, n);
    out[n] = '\0';
}

unsigned int dcgReopenTexts(int step, const char *figure, char *statusText, size_t statusSize, char *lastError,
                            size_t errorSize, const DcgStatusFlags &flags)
{
    unsigned int changed = flags.status;
    // An id outside the table, such as the -1 of dcgReopenStep, changes no text but still returns
    // the status flag.
    if (step < 0 || size_t(step) >= sizeof REOPEN_TEXTS / sizeof REOPEN_TEXTS[0])
        return changed;
    const ReopenTexts &t = REOPEN_TEXTS[step];
    // The one step whose message takes an argument. It is formatted in a full-size message buffer
    // first and then cut to the caller's size. The elapsed flag is added because the model reads
    // the clock before this step.
    if (step == DCG_REOPEN_WAIT) {
        char text[NL_MSGTEXT_SIZE];
        nlsprintf(text, t.status, figure ? figure : "");
        dcgCopyText(statusText, statusSize, text);
        return changed | flags.elapsed;
    }
    if (t.status)
        dcgCopyText(statusText, statusSize, nlmessage(t.status));
    if (t.lastError)
        dcgCopyText(lastError, errorSize, nlmessage(t.lastError));
    if (t.clearsError && errorSize)
        lastError[0] = '\0';
    if (t.lastError || t.clearsError)
        changed |= flags.lastError;
    return changed;
}

int dcgReopenStep(const DcgReopenId *ids, size_t count, int id)
{
    for (size_t i = 0; i < count; i++)
        if (ids[i].id == id)
            return ids[i].step;
    return -1;
}

bool dcgEnsureFailedList(LinkedList_t **list, int32_t *pool)
{
    // -1 alone means no pool; 0 is a valid pool number, hence the tests for >= 0 below.
    if (*pool != -1 && *list)
        return true;
    if (*pool == -1)
        *pool = mpCreate(1);
    if (!*list && *pool >= 0)
        *list = new_LinkedList(nullptr);
    if (*list && *pool >= 0)
        return true;
    // Reached when either half could not be made. A pool without its list is given back, and the
    // reset to -1 lets the next failure try again.
    if (*pool >= 0)
        mpDestroy(*pool);
    *pool = -1;
    return false;
}

int dcgAppendFailed(LinkedList_t *list, int32_t pool, FailedListIf *window, int msgno, const char *text,
                    const char *objectName)
{
    auto *row = list && pool >= 0 ? static_cast<FailedObjInfo *>(mpAlloc(pool, sizeof(FailedObjInfo))) : nullptr;
    if (!row)
        return RC_NO_MEMORY;
    row->messageNumber = uint32_t(msgno);
    // The texts are copied into the row's own pool, so the caller may reuse its buffers and
    // destroying the pool frees row and texts together.
    row->messageText = mpStrDup(pool, text ? text : "");
    row->objectName = mpStrDup(pool, objectName ? objectName : "");
    if (!row->messageText || !row->objectName || !list->llInsertAtBottom(list, row))
        return RC_NO_MEMORY;
    // The window gets the row only once it is complete and linked in the list.
    if (window)
        window->ciInsertItemToListView(row);
    return 0;
}

void dcgFreeFailedList(LinkedList_t *list, int32_t pool)
{
    // The rows live in the pool; the list only links them.
    if (pool != -1)
        mpDestroy(pool);
    if (list)
        delete_LinkedList(list);
}

void dcgLogTransferSummary(uint8 kind, Sess_o *session, uint64_t bytes, double transferMicros, double elapsedMicros,
                           const int *compression, const nfDate *elapsedTime)
{
    // Sends one line as an event, and to the trace as well when general tracing is on.
    auto logText = [&](uint16 msgno, const char *t) {
        cuLogEvent(kind, session, msgno, t);
        if (Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, msgno, t);
    };
    // Shared by the lines below, so each must be logged before the next figure is formatted.
    char text[NUM_TEXT_SIZE];
    // The formatters take the count in two halves: 4294967301 bytes give high 1 and low 5.
    uint32 high = uint32(bytes >> 32), low = uint32(bytes);
    logText(14961, numFormatUint64ToMegKB(high, low, text, sizeof text, 8));
    // The line says a time in seconds: the data transfer time, not a rate.
    snprintf(text, sizeof text, "%.2f", transferMicros / 1000000.0);
    logText(14963, text);
    // Same bytes over two times: first the data transfer time alone, then the whole elapsed time.
    logText(14966, numCalcXferRate(high, low, transferMicros, text, sizeof text));
    logText(14967, numCalcXferRate(high, low, elapsedMicros, text, sizeof text));
    if (compression) {
        snprintf(text, sizeof text, "%d", *compression);
        logText(14968, text);
    }
    char when[NUM_TIME_TEXT_SIZE];
    logText(14964, numFormatNfTimeToString(elapsedTime, when));
}

template <typename Record>
DcgRunStatsModel<Record>::DcgRunStatsModel(Sess_o *s, cliFuncState_t operation, const DcgStatusFlags &f)
    : flags(f), session(s)
{
    status.operation = operation;
    status.failedPool = -1;
}

template <typename Record>
DcgRunStatsModel<Record>::~DcgRunStatsModel()
{
    dcgFreeFailedList(status.failedList, status.failedPool);
}

template <typename Record>
void DcgRunStatsModel<Record>::reset()
{
    // Assigning a fresh record would lose the only pointers to the rows, so these three are
    // carried across it.
    cliFuncState_t op = status.operation;
    LinkedList_t *list = status.failedList;
    int32_t pool = status.failedPool;
    status = Record();
    status.operation = op;
    status.failedList = list;
    status.failedPool = pool;
}

template <typename Record>
void DcgRunStatsModel<Record>::attachView(DcgActivityController *v)
{
    view = v;
    // Feedback is registered with the view as its user data, so it has to be cleared before the
    // window goes, as detachView does.
    if (session && session->sessSetFeedBackRtn)
        session->sessSetFeedBackRtn(session, DcgActivityController::cgSessionFeedBack, v);
    if (view)
        view->cgAdjustNLS(status.operation);
    redisplay();
}

template <typename Record>
void DcgRunStatsModel<Record>::redisplay()
{
    update(flags.all);
    SwitchProcess(1);
}

template <typename Record>
void DcgRunStatsModel<Record>::detachView()
{
    if (session && session->sessSetFeedBackRtn)
        session->sessSetFeedBackRtn(session, nullptr, nullptr);
    if (view)
        view->cgDestroyActivityWindow();
}

template <typename Record>
int DcgRunStatsModel<Record>::update(unsigned int f)
{
    return view ? view->cgUpdateStatus(status, f) : 0;
}

template <typename Record>
void DcgRunStatsModel<Record>::elapsed()
{
    // Works from the stored currentTime, so a caller that has already read the clock gets figures
    // for that same moment.
    numCalcElapsedTime(&status.elapsedTime, &currentTime, &startTime);
    status.elapsedMicros = SubTod(&currentTime, &startTime);
}

template <typename Record>
void DcgRunStatsModel<Record>::now()
{
    GetTod(&currentTime);
    elapsed();
}

template <typename Record>
void DcgRunStatsModel<Record>::setStatusText(unsigned msgno)
{
    dcgCopyText(status.statusText, sizeof status.statusText, nlmessage(msgno));
}

template <typename Record>
void DcgRunStatsModel<Record>::objectTexts(const char *fs, const char *path, const char *name)
{
    dcgCopyText(status.dirText, sizeof status.dirText, dcgShownFs(fs, path));
    dcgCopyText(status.pathText, sizeof status.pathText, path);
    dcgCopyText(status.fileText, sizeof status.fileText, name);
}

template <typename Record>
unsigned int DcgRunStatsModel<Record>::reopen(int step, const char *figure)
{
    // Only the waiting step reports the elapsed flag, so the time is refreshed here first.
    if (step == DCG_REOPEN_WAIT)
        now();
    return dcgReopenTexts(step, figure, status.statusText, sizeof status.statusText, status.lastError,
                          sizeof status.lastError, flags);
}

// The member definitions are visible only in this source, so a further record type needs its own
// instantiation here to link.
template class DcgRunStatsModel<DcgBackupStatus>;
template class DcgRunStatsModel<DcgRestoreStatus>;
