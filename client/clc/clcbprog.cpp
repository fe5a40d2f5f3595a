// Backup progress display: one line per object, the moving percentage, failures, mount prompts, reconnection notices and the counters.
#include "client/clc/clcbprog.h"

#include <cstdio>
#include <cstring>

#include "client/clc/clcreopen.h"
#include "client/clc/clcstats.h"
#include "client/clc/clcutil.h"
#include "client/clc/clcwait.h"
#include "client/clc/hvkccb.h"
#include "common/ba/baarch.h"
#include "common/ba/baobj.h"
#include "common/ba/txnlist.h"
#include "common/com/reopen.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiohandle.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/pkint64.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/numfmt.h"
#include "common/ut/strutils.h"
#include "common/ut/trace.h"

// Turns the backup engine's events into screen lines and running totals. BackNotifyFunc picks a
// handler by event number, then lets keyboardCheck replace the handler's answer with a stop. The
// handlers share one backupStatus, which must go through cgInitBackupStatus before the first event
// and cgTermBackupStatus after the last. It points at the global statistics and no-failure flag,
// so the totals outlive the record. A start event resets the byte count and the timers, timer
// events advance the percentage, and commit or failure events settle the counters. Quiet mode
// drops much of the display but none of the counting.
static const char trSrcFile[] = "clcbprog.cpp";

enum { GO_ON = BA_NOTIFY_GO_ON, STOP = BA_NOTIFY_STOP, UNEXPECTED = RC_UNKNOWN_ERROR };
// The progress text takes 11 columns, for instance "<05%> [-  ]", so 14 leaves three spare at the
// end of a screen line.
enum { TIMER_SECONDS = 3, PATTERN_COLUMNS = 14,
       REPORT_EVERY = 500, TEXT = 64 };

// All four texts are equally wide while the percentage has two digits, so a new one can cover the
// last exactly. The fourth repeats the second, which makes the mark swing back instead of jumping.
static const char progressStyles[4][20] = {"<%02d%%> [-  ]", "<%02d%%> [ - ]", "<%02d%%> [  -]",
                                           "<%02d%%> [ - ]"};

void clcObjectName(const char *fs, const char **shownFs)
{
    *shownFs = strCheckRoot(fs, fs);
}

// Like hlOf and llOf, puts empty text in place of the name when the block has no file
// specification, so the messages can print the three parts without testing for null.
static const char *fsOf(const TxnBlock *b)
{
    const char *shown = "";
    clcObjectName(b->fileSpec != nullptr ? b->fileSpec->fs : "", &shown);
    return shown;
}
static const char *hlOf(const TxnBlock *b) { return b->fileSpec != nullptr ? b->fileSpec->hl : ""; }
static const char *llOf(const TxnBlock *b) { return b->fileSpec != nullptr ? b->fileSpec->ll : ""; }

// Call this once per record: the memset overwrites the timer pointers, so a second call without
// cgTermBackupStatus between them would lose the first pair of timers.
void cgInitBackupStatus(backupStatus *status)
{
    if (status == nullptr)
        return;
    memset(status, 0, sizeof(*status));
    hvkcCB *cb = &hvkcCb;
    // The statistics and the success flag are pointers to shared globals, while failedCount stays
    // in the record and so counts the failures of this operation alone.
    status->stats = &hvkcStatVar;
    clientOptions *o = cb->session != nullptr ? sessGetOptions(cb->session) : nullptr;
    // Without a session or its options the display level falls back to 1, which is not quiet.
    status->displayLevel = o != nullptr ? (uint8)o->verbose : 1;
    status->redirected = cb->stdoutRedirected;
    status->rows = cb->screenRows;
    status->cols = cb->screenCols;
    status->sess = cb->session;
    status->allSucceeded = &cb->noFailure;
    status->lastMountAnswer = GO_ON;
    status->progressTimer = hvCreateTimer();
    status->keyTimer = hvCreateTimer();
}

void cgTermBackupStatus(backupStatus *status)
{
    if (status == nullptr)
        return;
    hvDestroyTimer(status->progressTimer);
    hvDestroyTimer(status->keyTimer);
    // Clearing both pointers keeps the record from holding timers that are already destroyed.
    status->progressTimer = status->keyTimer = nullptr;
}

static int quiet(const backupStatus *s) { return s->displayLevel == 0; }
// Governs the moving percentage and the Q key: both need a display that is not quiet and a
// standard output that is not redirected.
static int animated(const backupStatus *s) { return !quiet(s) && !s->redirected; }

// Maps an item kind to the number of the message printed before its name. 0 means no label, and
// cgMsgStart then prints none. File kinds share one label unless the object type says it is a
// special file.
static unsigned kindLabel(const TxnBlock *b)
{
    switch (b->kind) {
    case TXN_KIND_FILE: case TXN_KIND_ARCHFILE: case TXN_KIND_FILE_VARIANT:
    case TXN_KIND_ARCHFILE2:
        return OBJ_KIND(b->attrib.objType) == OBJ_KIND_SPECIAL ? 11138 : 11124;
    case TXN_KIND_SM_OBJ: return 11124;
    case TXN_KIND_DIR: case TXN_KIND_ARCHDIR: return 11127;
    case TXN_KIND_SYMLINK: return 11126;
    case TXN_KIND_EXPIRE: return 11128;
    case TXN_KIND_ARCHDEL: return 11129;
    case TXN_KIND_REBIND: return 11130;
    case TXN_KIND_UPDATTR: case TXN_KIND_UPDATTR_VARIANT: return 11131;
    case TXN_KIND_SM_ARCH: case TXN_KIND_SM_ARCH_VARIANT: return 11125;
    case TXN_KIND_MOUNTPOINT: return 11132;
    default: return 0;
    }
}

static int cgMsgStart(TxnBlock *b, backupStatus *s)
{
    if (quiet(s))
        return GO_ON;
    // Percentage and timers are set up just for a screen. With redirected output objectSize stays
    // 0 from the initialisation, and cgMsgTimer and keyboardCheck return before they touch the
    // timers.
    if (!s->redirected) {
        s->bytesSent = 0;
        s->objectSize = b->attrib.size;
        s->patternIndex = 0;
        hvStartTimer(s->progressTimer, TIMER_SECONDS);
        hvStartTimer(s->keyTimer, TIMER_SECONDS);
    }
    // Adds up the characters of the whole line, which may consist of a retry notice, a label and
    // the name, to find the column where the percentage would start.
    int printed = 0;
    if (b->retries != 0 || b->changeRetries != 0)
        printed += nlprintf(11123, (int)(b->retries + b->changeRetries));
    unsigned label = kindLabel(b);
    if (label != 0)
        printed += nlprintf(label);
    char size[TEXT];
    // itoca64 takes the size as two 32-bit halves: 5368709120 bytes go in as high 1 and low
    // 1073741824.
    const char *sizeText = itoca64((uint32)(b->attrib.size >> 32), (uint32)b->attrib.size, size,
                                   sizeof(size));
    printed += nlprintf(11167, sizeText != nullptr ? sizeText : "", fsOf(b), hlOf(b), llOf(b));
    // Starts a new line when the progress text might wrap. With 80 columns the limit is 66: a line
    // of 70 characters gets the line break, one of 60 does not. The test on cols also guards the
    // remainder against division by zero.
    if (!s->redirected && s->cols > 0 && printed % s->cols > s->cols - PATTERN_COLUMNS)
        fputc('\n', stdout);
    fflush(stdout);
    return GO_ON;
}

static int cgMsgTimer(txnTimerReport_t *r, backupStatus *s)
{
    // Transfer time and bytes are added before the display test, so the final statistics are right
    // in quiet mode and with redirected output too.
    if (r->kind == TXN_REPORT_DATAVERB) {
        s->stats->xferTime += r->micros;
        s->stats->bytesXferred += r->bytes;
    }
    // An empty object has no percentage; leaving here also keeps a zero size out of Percent64.
    if (!animated(s) || s->objectSize == 0)
        return GO_ON;
    // Reads advance the percentage, but data verbs do so just when their flag is 1. The statistics
    // above count data verbs whatever the flag, so the two byte counts can differ.
    if ((r->kind == TXN_REPORT_DATAVERB && r->flag == 1) || r->kind == TXN_REPORT_READ)
        s->bytesSent += r->bytes;
    if (hvHasTimerPopped(s->progressTimer)) {
        // The cap at 99 keeps the number at two digits, and with it the width of the text, even if
        // more bytes are reported than the size noted at the start.
        uint32 pct = Percent64(s->bytesSent, s->objectSize);
        if (pct > 99)
            pct = 99;
        char text[TEXT];
        snprintf(text, sizeof(text), progressStyles[s->patternIndex], (int)pct);
        doBackSpace(putString(text), 0);
        fflush(stdout);
        s->patternIndex = (s->patternIndex + 1) % 4;
    }
    return GO_ON;
}

static int cgMsgProcessed(TxnBlock *b, backupStatus *s)
{
    TRACE(TR_AUDIT, "Processed %s%s%s\n", fsOf(b), hlOf(b), llOf(b));
    TRACE_NLS(TR_GENERAL, 21959, fsOf(b), hlOf(b), llOf(b));
    s->stats->inspected++;
    // The count covers the whole command, not one directory: nothing is printed at 499, and a line
    // appears at 500, 1000 and so on.
    if (!quiet(s) && s->stats->inspected % REPORT_EVERY == 0) {
        char text[TEXT];
        char *p = numFormatUint32ToString(s->stats->inspected, text, sizeof(text), 0);
        nlprintf(1898, p != nullptr ? p : text);
    }
    return GO_ON;
}

// Finishes the object's line with the outcome of sending it. No counter changes here: success is
// counted at the commit and failure in cgMsgFailed, so an object is not counted before its fate is
// known.
static int cgMsgSent(TxnBlock *b, backupStatus *s)
{
    if (quiet(s))
        return GO_ON;
    s->bytesSent = 0;
    switch (b->rc) {
    case RC_OK: nlprintf(11119); break;
    case RC_READ_ERROR: nlprintf(11116); fputc('\n', stdout); break;
    case TXN_RC_CHANGED: nlprintf(11117); fputc('\n', stdout); break;
    case RC_OBJ_GREW: nlprintf(11118); fputc('\n', stdout); break;
    default:
        nlprintf(11122);
        TRACE_NLS(TR_GENERAL, 21956, (int)b->rc);
        break;
    }
    return GO_ON;
}

// Codes other than "changed" print nothing here and simply give 0; cgMsgCommitted then reports the
// deletion as unsuccessful.
int clcDeleteArchivedFile(TxnBlock *b)
{
    RetCode rc = baDeleteArchivedFile(b);
    if (rc == TXN_RC_CHANGED)
        nlprintf(11548, fmGetFullName(b->fileSpec));
    return rc == 0;
}

static int cgMsgCommitted(TxnBlock *b, backupStatus *s)
{
    TRACE(TR_AUDIT, "Committed %s%s%s\n", fsOf(b), hlOf(b), llOf(b));
    hvkcStat_t *st = s->stats;
    switch (b->kind) {
    // These two kinds delete the local file, which must wait for the commit because until then the
    // server's copy is not assured. They then fall through and count as backed up whether or not
    // the deletion worked, since the copy itself is stored.
    case TXN_KIND_ARCHFILE2: case TXN_KIND_SM_ARCH_VARIANT: {
        int deleted = clcDeleteArchivedFile(b);
        nlprintf(11137, deleted ? "Successful" : "Unsuccessful", fmGetFullName(b->fileSpec));
    }
        [[fallthrough]];
    case TXN_KIND_FILE: case TXN_KIND_DIR: case TXN_KIND_SYMLINK: case TXN_KIND_ARCHFILE:
    case TXN_KIND_SM_OBJ: case TXN_KIND_FILE_VARIANT: case TXN_KIND_SM_ARCH: case TXN_KIND_ARCHDIR:
    case TXN_KIND_MOUNTPOINT:
        st->bytesPreCompress += b->bytesRead;
        st->bytesPostCompress += b->bytesSent;
        st->backedUp++;
        break;
    case TXN_KIND_EXPIRE: case TXN_KIND_ARCHDEL: st->deleted++; break;
    case TXN_KIND_REBIND: st->rebound++; break;
    case TXN_KIND_UPDATTR: case TXN_KIND_UPDATTR_VARIANT: st->updated++; break;
    default: break;
    }
    return GO_ON;
}

static int cgMsgFailed(TxnBlock *b, backupStatus *s)
{
    TRACE(TR_AUDIT, "Failed %s%s%s\n", fsOf(b), hlOf(b), llOf(b));
    // An excluded object is not a failure: it returns before the failure counters and the success
    // flag are touched, and its message is left out in quiet mode.
    if (b->rc == RC_EXCLUDED) {
        if (Trace[TR_GENERAL] || Trace[TR_AUDIT])
            trNlsPrintf(trSrcFile, __LINE__, 21958, fsOf(b), hlOf(b), llOf(b), (int)b->rc);
        if (!quiet(s))
            nlprintf(1115, fsOf(b), hlOf(b), llOf(b));
        return GO_ON;
    }
    s->stats->failed++;
    // HvcDeleteArchive reads this count after the run to tell refused copies from full success,
    // because the engine's own return code can be 0 in both cases.
    s->failedCount++;
    if (s->allSucceeded != nullptr)
        *s->allSucceeded = 0;
    if (b->kind == TXN_KIND_DIR && b->rc == RC_ACCESS_DENIED) {
        // A directory the walk could not list: nothing of it was to be sent.
        nlprintf(1229, fsOf(b), hlOf(b));
        TRACE_NLS(TR_GENERAL, 21958, fsOf(b), hlOf(b), llOf(b), (int)b->rc);
        return GO_ON;
    }
    nlprintf(1228, fsOf(b), hlOf(b), llOf(b));
    TRACE_NLS(TR_GENERAL, 21958, fsOf(b), hlOf(b), llOf(b), (int)b->rc);
    char name[NL_MSGTEXT_SIZE];
    snprintf(name, sizeof(name), "%s%s%s", fsOf(b), hlOf(b), llOf(b));
    // Three codes get a short message of their own on standard error; the rest go to ProcessError2
    // with the full object name.
    switch (b->rc) {
    case TXN_RC_NOT_OWNER: nlfprintf(stderr, 1136); break;
    case TXN_RC_CHANGED: nlfprintf(stderr, 14037, name); break;
    case RC_OBJ_NO_SERVER_SPACE: nlfprintf(stderr, 1312); fputc('\n', stderr); break;
    default: ProcessError2(b->rc, s->sess, name, nullptr, nullptr, 0, trSrcFile, __LINE__); break;
    }
    return GO_ON;
}

static int cgMsgWait(TxnBlock *b, backupStatus *s)
{
    TRACE(TR_AUDIT, "Wait for Tape ==> %s%s%s\n", fsOf(b), hlOf(b), llOf(b));
    // A nonzero code on the item means no prompt: a message is printed and the operation goes on.
    if (b->rc != 0) {
        nlprintf(1114);
        return GO_ON;
    }
    char name[NL_MSGTEXT_SIZE];
    snprintf(name, sizeof(name), "%s%s%s", fsOf(b), hlOf(b), llOf(b));
    int answer = ciDoMountPrompt(name, "N/A", "N/A", 0, 0);
    s->lastMountAnswer = answer;
    // The session is checked again once the user has answered, and a bad session outranks the
    // answer: its code goes back to the engine, while lastMountAnswer still holds what the user
    // chose.
    RetCode rc = CheckSession(s->sess, 0);
    return rc != 0 ? (int)rc : answer;
}

// Translates the engine's event number into the phase clcReopenReport expects and passes that
// function's result back. The block may be null here, and then no text is handed on.
static int cgMsgReopen(int id, TxnBlock *b)
{
    static const struct { int id; uint8 phase; } phases[] = {
        {TXN_NOTIFY_REOPEN_START, REOPEN_PHASE_START}, {TXN_NOTIFY_REOPEN_WAIT, REOPEN_PHASE_WAIT},
        {TXN_NOTIFY_REOPEN_ATTEMPT, REOPEN_PHASE_ATTEMPT},
        {TXN_NOTIFY_REOPEN_NOTICE, REOPEN_PHASE_NOTICE}, {TXN_NOTIFY_REOPEN_DONE, REOPEN_PHASE_DONE},
        {TXN_NOTIFY_REOPEN_GAVEUP, REOPEN_PHASE_GAVE_UP}};
    for (const auto &p : phases)
        if (p.id == id)
            return clcReopenReport(p.phase, b != nullptr ? b->reopenText : nullptr);
    return GO_ON;
}

// The data of this event is an array of words, not an item. The third word selects the message, 4
// or 5; other values print nothing.
static int cgMsgStatus(const uint32 *words, backupStatus *s)
{
    char text[TEXT];
    char *p = numFormatUint32ToString(s->stats->inspected, text, sizeof(text), 0);
    if (words[2] == 4)
        nlprintf(1445, p != nullptr ? p : text);
    else if (words[2] == 5)
        nlprintf(1446, p != nullptr ? p : text);
    return GO_ON;
}

// Q, then Q again, stops the operation; any other key goes on.
static int keyboardCheck(backupStatus *s, int result)
{
    // Returning here while the timer still runs keeps the keyboard from being polled at every
    // event.
    if (!animated(s) || !hvHasTimerPopped(s->keyTimer))
        return result;
    char key = 0;
    // A key other than Q is read and dropped. After a first Q the code asks for a second key, and
    // if that is not Q the handler's result stands.
    if (!psKeyhit(&key) || (key != 'q' && key != 'Q'))
        return result;
    nlprintf(11350);
    fflush(stdout);
    int second = psGetkey();
    return (second == 'q' || second == 'Q') ? STOP : result;
}

int BackNotifyFunc(int msgId, void *data, void *statusP)
{
    backupStatus *s = (backupStatus *)statusP;
    // The cast is made for all events, but timer reports and event 83 carry other data, so their
    // cases use the original pointer and must not touch b.
    TxnBlock *b = (TxnBlock *)data;
    int result = GO_ON;
    switch (msgId) {
    case TXN_NOTIFY_START: result = cgMsgStart(b, s); break;
    case TXN_NOTIFY_COMMITTED: result = cgMsgCommitted(b, s); break;
    case TXN_NOTIFY_FAILED: result = cgMsgFailed(b, s); break;
    case TXN_NOTIFY_TIMER: result = cgMsgTimer((txnTimerReport_t *)data, s); break;
    case TXN_NOTIFY_SPARSEDIR: result = cgMsgProcessed(b, s); break;
    case TXN_NOTIFY_SENT: result = cgMsgSent(b, s); break;
    case TXN_NOTIFY_MEDIAWAIT: result = cgMsgWait(b, s); break;
    case TXN_NOTIFY_ADDFAILED: break;
    case TXN_NOTIFY_REOPEN_START: case TXN_NOTIFY_REOPEN_WAIT: case TXN_NOTIFY_REOPEN_ATTEMPT:
    case TXN_NOTIFY_REOPEN_NOTICE: case TXN_NOTIFY_REOPEN_DONE: case TXN_NOTIFY_REOPEN_GAVEUP:
        result = cgMsgReopen(msgId, b);
        break;
    case 83: result = cgMsgStatus((const uint32 *)data, s); break;
    default:
        TRACE_NLS(TR_GENERAL, 21960, msgId);
        // An unknown number returns at once, without the keyboard check, so the error code cannot
        // be replaced by a stop.
        return UNEXPECTED;
    }
    return keyboardCheck(s, result);
}
