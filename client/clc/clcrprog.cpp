// Restore progress display: one line per object, the moving percentage, failures, the file-exists, disk-full, access-denied, mount and restart prompts, reconnection notices and the counters.
#include "client/clc/clcrprog.h"

#include <cstdio>
#include <cstring>

#include "client/clc/clcreopen.h"
#include "client/clc/clcstats.h"
#include "client/clc/clcutil.h"
#include "client/clc/clcwait.h"
#include "client/clc/hvkccb.h"
#include "common/ba/restobj.h"
#include "common/com/sessobj.h"
#include "common/cu/cuevent.h"
#include "common/fio/fioattr.h"
#include "common/fs/ctcorr.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/pkint64.h"
#include "common/unx/psproc.h"
#include "common/ut/numfmt.h"
#include "common/ut/strutils.h"
#include "common/ut/trace.h"

// Receives the restore engine's notifications and turns them into terminal output, counters,
// logged events and questions to the user. RestNotifyFunc is the single entry: it first looks for
// a stop from the keyboard, then clears a leftover progress pattern, then passes the notification
// to the handler for its id. The handler's return value is the engine's instruction to go on,
// skip, retry, replace or stop. What must last between notifications, such as timers, the byte
// count and the number of failures, is kept in the command's restoreStatus, which must be zeroed
// before first use; clcrest.cpp reads its failure count to set the command's result.
static const char trSrcFile[] = "clcrprog.cpp";

enum { GO_ON = RR_CONTINUE, STOP = RR_CANCEL, TIMER_SECONDS = 3, FIRST_KEY_SECONDS = 1,
       // PATTERN_COLUMNS is the room kept at the end of a line for the progress pattern, which
       // takes 11 columns. It must not become smaller than the pattern.
       PATTERN_COLUMNS = 16, REPORT_EVERY = 50, TEXT = 64, NAME_SIZE = 3200 };
// Shown, logged and cached for the server.
enum : uint8 { EVENT_CLASS = CU_EV_NEWLINE | CU_EV_STDOUT | CU_EV_ERRLOG | CU_EV_SERVER |
                             CU_EV_CACHE };
// Transfer reports (id 10) of kind 2 are not data transfers; kind 3 moves no progress.
enum { WAKE_NOT_TIMED = 2, WAKE_NO_PROGRESS = 3 };
// An object whose attrOrigin has this value gets a blank where its size would be shown.
enum { ORIGIN_NO_SIZE = 2 };
// Positions of the stop answer in the answer lists of 11422, 11420 and 1249.
enum { STOP_EXISTS = 5, STOP_DISKFULL = 3, STOP_RESTART = 2 };

// Shown in turn, these move a dash to the right and back. They all print at the same width, so
// each one fully covers the one before; a new style must keep that width and fit the 20 bytes.
static const char progressStyles[4][20] = {"<%02d%%> [-  ]", "<%02d%%> [ - ]", "<%02d%%> [  -]",
                                           "<%02d%%> [ - ]"};

static const char *safe(const char *s) { return s != nullptr ? s : ""; }

// The three inserts of an object's local name.
struct objName {
    // The path and name point into the notification's data and are not copies, so an objName must
    // not be kept after the handler returns.
    const char *fs, *path, *name;
};

// Gives empty strings when there is no data or a part is null, so handlers can print the result
// without tests of their own.
static objName destName(const rCallBackData *d)
{
    objName n = {"", "", ""};
    if (d == nullptr)
        return n;
    n.path = safe(d->destPath);
    n.name = safe(d->destName);
    n.fs = strCheckRoot(safe(d->destFs), n.path);
    return n;
}

// A result longer than the buffer is cut, and it is terminated in either case.
static void joined(const objName &n, char *out, size_t size)
{
    snprintf(out, size, "%s%s%s", n.fs, n.path, n.name);
}

// The joined name with control characters written as \xNN: a server's name must not steer the
// terminal or split a message line.
static void printableJoined(const objName &n, char *out, size_t size)
{
    char raw[NAME_SIZE];
    joined(n, raw, sizeof(raw));
    size_t o = 0;
    // An escape takes four bytes and the end mark one, hence the 5: the loop stops while both
    // still fit. A newline between "a" and "b" comes out as a\x0ab, and a name that is too long is
    // cut between whole escapes.
    for (const unsigned char *p = (const unsigned char *)raw; *p != '\0' && o + 5 < size; p++) {
        if (*p < 0x20 || *p == 0x7f)
            o += (size_t)snprintf(out + o, size - o, "\\x%02x", (unsigned)*p);
        else
            out[o++] = (char)*p;
    }
    out[o] = '\0';
}

// An object without attributes counts as a file, which selects the file wording in the messages.
static int isDir(const rCallBackData *d)
{
    return d != nullptr && d->attrib != nullptr && OBJ_KIND(d->attrib->objType) == OBJ_KIND_DIR;
}

// Falls back to the client's current session, so an event can be logged even when the notification
// carries none.
static Sess_o *sessOf(const rCallBackData *d)
{
    return d != nullptr && d->sess != nullptr ? d->sess : hvkcCb.session;
}

static int quiet(const restoreStatus *s) { return s->displayLevel == 0; }
// The moving percentage and the keyboard check need a terminal; with output redirected both are
// off, but the lines for each object remain.
static int animated(const restoreStatus *s) { return !quiet(s) && !s->redirected; }

// Two counters are kept in step: the one in stats feeds the statistics, the one in the status
// makes the command end with CLC_RESULT_OBJECTS_FAILED.
static void countFailed(restoreStatus *s)
{
    s->stats->failed++;
    s->failed++;
}

// Sets only the fields taken from the options and the command block. Timers and counts are left
// alone, which is why the caller must have zeroed the structure.
void cgInitRestoreStatus(restoreStatus *status)
{
    if (status == nullptr)
        return;
    hvkcCB *cb = &hvkcCb;
    clientOptions *o = cb->session != nullptr ? sessGetOptions(cb->session) : nullptr;
    status->displayLevel = o != nullptr ? (uint8)o->verbose : 1;
    status->retrieve = cb->commandId == CMD_RETRIEVE;
    status->redirected = cb->stdoutRedirected;
    status->cols = cb->screenCols;
    status->stats = &hvkcStatVar;
}

void cgTermRestoreStatus(restoreStatus *status)
{
    if (status == nullptr)
        return;
    hvDestroyTimer(status->progressTimer);
    hvDestroyTimer(status->keyTimer);
    // Clearing the pointers matters because this runs twice in a normal restore, on RN_FINISHED
    // and again from endRun; without it the timers would be destroyed a second time.
    status->progressTimer = status->keyTimer = nullptr;
}

static int cgMsgStart(restoreStatus *s, int code)
{
    nlsnprintf(s->opName, sizeof(s->opName), s->retrieve ? 11140 : 11139);
    // The operation's name is inserted into the middle of other messages, so the newline that ends
    // the message text is cut off.
    s->opName[strcspn(s->opName, "\n")] = '\0';
    if (code == 0)
        TRACE(TR_GENERAL, "%s processing starting...\n", s->opName);
    if (s->progressTimer == nullptr)
        s->progressTimer = hvCreateTimer();
    // keyboardCheck may already have made this timer, as it runs before the first handler, so it
    // is created only if missing.
    if (s->keyTimer == nullptr)
        s->keyTimer = hvCreateTimer();
    s->patternIndex = 0;
    return GO_ON;
}

static int cgMsgRestoring(rCallBackData *d, restoreStatus *s)
{
    // The object's file space as the server names it.
    const char *srcFs = "";
    CorrSTable *table = static_cast<CorrSTable *>(hvkcCb.serverTable);
    if (d != nullptr && table != nullptr) {
        corrSInfo_t *e = table->ctFindItem(table, d->fsID, nullptr);
        if (e != nullptr)
            srcFs = safe(table->ctGetFsAccess(table, e));
    }
    if (quiet(s) || d == nullptr)
        return GO_ON;
    // Progress is counted for each object, so the count, the size and the pattern start afresh
    // here.
    s->bytesReceived = 0;
    s->objectSize = d->attrib != nullptr ? d->attrib->size : 0;
    s->patternIndex = 0;
    // The percentage can appear only once this timer has run out, so an object finished within
    // three seconds shows none.
    if (s->progressTimer != nullptr)
        hvStartTimer(s->progressTimer, TIMER_SECONDS);
    if (s->keyTimer != nullptr)
        hvStartTimer(s->keyTimer, TIMER_SECONDS);
    char label[TEXT];
    nlsnprintf(label, sizeof(label), s->retrieve ? 11142 : 11141);
    label[strcspn(label, "\n")] = '\0';
    char size[TEXT] = " ";
    if (d->attrib != nullptr && d->attrib->attrOrigin != ORIGIN_NO_SIZE) {
        // The 64-bit size is passed as two 32-bit halves: 5368709120 bytes become 1 and
        // 1073741824. If it cannot be converted, the column is left blank.
        const char *t = itoca64((uint32)(d->attrib->size >> 32), (uint32)d->attrib->size, size,
                                sizeof(size));
        if (t == nullptr)
            snprintf(size, sizeof(size), " ");
    }
    const char *srcPath = safe(d->path);
    int printed;
    if (d->destGiven) {
        objName dn = destName(d);
        printed = nlprintf(11172, label, size, strCheckRoot(srcFs, srcPath), srcPath,
                           safe(d->name), dn.fs, dn.path, dn.name);
    } else {
        printed = nlprintf(11171, label, size, strCheckRoot(srcFs, srcPath), srcPath,
                           safe(d->name));
    }
    // Starts a new line when the pattern would not fit, since backspaces cannot be relied on to
    // return from a wrapped line. With 80 columns, 150 printed characters leave the cursor at
    // column 70, past the limit of 64, so a newline is written; 140 leave it at 60 and nothing is
    // done.
    if (!s->redirected && s->cols > 0 && printed % s->cols > s->cols - PATTERN_COLUMNS)
        fputc('\n', stdout);
    fflush(stdout);
    return GO_ON;
}

static int cgMsgWakeup(restoreStatus *s, uint64 bytes, double micros, int kind)
{
    // The statistics are updated before the display is considered, so quiet or redirected runs
    // count their transfers too.
    if (kind != WAKE_NOT_TIMED) {
        s->stats->xferTime += micros;
        s->stats->bytesXferred += bytes;
    }
    // An object size of 0 has no percentage to work out, so it is turned away before the division.
    if (!animated(s) || kind == WAKE_NO_PROGRESS || s->objectSize == 0)
        return GO_ON;
    s->bytesReceived += bytes;
    if (s->progressTimer != nullptr && hvHasTimerPopped(s->progressTimer)) {
        uint32 pct = Percent64(s->bytesReceived, s->objectSize);
        // The cap keeps the number at two digits and so the pattern at its fixed width, even when
        // more bytes arrive than the attributes announced.
        if (pct > 99)
            pct = 99;
        char text[TEXT];
        snprintf(text, sizeof(text), progressStyles[s->patternIndex], (int)pct);
        s->patternShown = putString(text);
        // Puts the cursor back at the start of the pattern, so the next one overwrites it.
        // patternShown remembers the width for clearPattern.
        doBackSpace(s->patternShown, 0);
        fflush(stdout);
        s->patternIndex = (s->patternIndex + 1) % 4;
    }
    return GO_ON;
}

static int cgMsgRestored(rCallBackData *d, restoreStatus *s)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Restored ==> %s%s%s\n", n.fs, n.path, n.name);
    if (!quiet(s))
        nlprintf(11120);
    s->stats->restored++;
    // The running total appears at 50, 100, 150 and so on, in quiet mode as well. It comes from
    // the shared statistics and not from the status of this command.
    if (s->stats->restored % REPORT_EVERY == 0) {
        char text[TEXT];
        char *p = numFormatUint32ToString(s->stats->restored, text, sizeof(text), 0);
        nlprintf(s->retrieve ? 1897 : 1896, p != nullptr ? p : text);
    }
    return GO_ON;
}

static int cgMsgFailed(rCallBackData *d, restoreStatus *s, int code)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Failed ==> %s%s%s\n", n.fs, n.path, n.name);
    // A skipped object gets a message but is not counted as failed, so it does not change the
    // command's result.
    if (code == RR_SKIPPED) {
        nlprintf(11550, n.fs, n.path, n.name);
        return GO_ON;
    }
    countFailed(s);
    nlprintf(11122);
    TRACE(TR_GENERAL, "Object %s%s%s failed rc=%d\n", n.fs, n.path, n.name, code);
    char name[NAME_SIZE];
    printableJoined(n, name, sizeof(name));
    ProcessError2(code, sessOf(d), name, nullptr, nullptr, 1, trSrcFile, __LINE__);
    return GO_ON;
}

static void choicesEnd()
{
    nlprintf(11410);
}

// The answer of a restore prompt; with no input left it is the prompt's stop answer, never a
// replace or a retry that nobody chose.
static int askChoice(unsigned msgNum, int stopAnswer)
{
    // The end of input is tested after the read, and then overrides whatever was read. For 11422
    // it yields 5, which both handlers that use that prompt turn into a stop.
    int answer = CheckResp(msgNum);
    return feof(stdin) ? stopAnswer : answer;
}

static int cgMsgFileExists(rCallBackData *d, restoreStatus *)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "File Exists ==> %s%s%s\n", n.fs, n.path, n.name);
    // Unless the replace option is prompt, the question has been settled already: the object is
    // named and skipped, without counting as failed.
    if (d == nullptr || d->replaceShown != RM_REPLACE_PROMPT) {
        nlprintf(isDir(d) ? 11136 : 11134, n.fs, n.path, n.name);
        return RR_SKIP;
    }
    fputc('\n', stdout);
    nlprintf(11400);
    nlprintf(isDir(d) ? 11503 : 11502, n.fs, n.path, n.name);
    nlprintf(11401);
    // The numbers printed here are the ones the switch below acts on, so a choice that is added or
    // moved has to change in both places, along with STOP_EXISTS.
    nlprintf(11404, 1);
    nlprintf(11405, 2);
    nlprintf(11406, 3);
    nlprintf(11408, 4);
    choicesEnd();
    nlprintf(11422);
    int answer = askChoice(11422, STOP_EXISTS);
    switch (answer) {
    case 1: return RR_REPLACE;
    case 2: return RR_REPLACE_ALL;
    case 3: return RR_SKIP;
    case 4: return RR_SKIP_ALL;
    case 5: return STOP;
    default: return answer;
    }
}

static int cgMsgDiskFull(rCallBackData *d, restoreStatus *s)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Disk Full ==> %s%s%s\n", n.fs, n.path, n.name);
    countFailed(s);
    fputc('\n', stdout);
    nlprintf(11400);
    nlprintf(11501, s->opName, n.fs, n.path, n.name);
    nlprintf(11401);
    nlprintf(11409, 1);
    nlprintf(11406, 2);
    choicesEnd();
    nlprintf(11420);
    int answer = askChoice(11420, STOP_DISKFULL);
    // A retry leaves before the event is logged; the other answers record the object in the log
    // first.
    if (answer == 1)
        return RR_RETRY;
    char name[NAME_SIZE];
    joined(n, name, sizeof(name));
    cuLogEvent(EVENT_CLASS, sessOf(d), 14009, name);
    switch (answer) {
    case 2: return RR_ABANDON;
    case 3: return STOP;
    default: return RR_RETRY;
    }
}

static int cgMsgAccessDenied(rCallBackData *d, restoreStatus *s)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Access Denied ==> %s%s%s\n", n.fs, n.path, n.name);
    fputc('\n', stdout);
    char name[NAME_SIZE];
    joined(n, name, sizeof(name));
    // With this flag the user is not asked: the object is logged, counted as failed and abandoned.
    if (d != nullptr && d->skipAccessDenied) {
        cuLogEvent(EVENT_CLASS, sessOf(d), 14007, name);
        countFailed(s);
        return RR_ABANDON;
    }
    nlprintf(11400);
    nlprintf(11500, n.fs, n.path, n.name);
    nlprintf(11401);
    nlprintf(11402, 1);
    nlprintf(11403, 2);
    nlprintf(11406, 3);
    nlprintf(11407, 4);
    choicesEnd();
    nlprintf(11422);
    int answer = askChoice(11422, STOP_EXISTS);
    // Answers 1 and 2 give the object another chance, so they return before it is logged and
    // counted as failed. This prompt shares 11422 with the file-exists one, but its numbers mean
    // different things, for example 3 abandons the object here and skips it there.
    if (answer == 1)
        return RR_RETRY;
    if (answer == 2)
        return RR_REPLACE_ALL;
    cuLogEvent(EVENT_CLASS, sessOf(d), 14007, name);
    countFailed(s);
    switch (answer) {
    case 3: return RR_ABANDON;
    case 4: return RR_SKIP_ALL;
    case 5: return STOP;
    default: return RR_RETRY;
    }
}

static int cgMsgWait(rCallBackData *d)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Wait for Tape ==> %s%s%s\n", n.fs, n.path, n.name);
    char name[NAME_SIZE];
    joined(n, name, sizeof(name));
    // The answer to the mount prompt goes back to the engine unchanged. Whether the volume may be
    // skipped is decided by the notification, and missing data means it may not.
    return ciDoMountPrompt(name, d != nullptr ? safe(d->volume) : "",
                           d != nullptr ? safe(d->devClass) : "", 1,
                           d != nullptr && d->volSkipAllowed ? 1 : 0);
}

// Uses the name that cgMsgStart stored, so a start must have come first for the message to name
// the operation.
static int cgMsgFinished(restoreStatus *s, int code)
{
    if (!quiet(s))
        nlprintf(code == 0 ? 11160 : 11161, s->opName);
    cgTermRestoreStatus(s);
    return GO_ON;
}

// The restore goes on without this object, but the count makes the command end as one with failed
// objects.
static int cgMsgDataUnavailable(rCallBackData *d, restoreStatus *s)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Data Unavailable ==> %s%s%s\n", n.fs, n.path, n.name);
    countFailed(s);
    char name[NAME_SIZE];
    joined(n, name, sizeof(name));
    cuLogEvent(EVENT_CLASS, sessOf(d), 14035, name);
    return GO_ON;
}

static int cgMsgFileReadonly(rCallBackData *d, restoreStatus *s)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "File Read Only ==> %s%s%s\n", n.fs, n.path, n.name);
    // Unlike an existing file that is skipped, a read-only one counts as a failure, although both
    // show the same message.
    countFailed(s);
    nlprintf(isDir(d) ? 11136 : 11134, n.fs, n.path, n.name);
    return RR_SKIP;
}

static int cgMsgDirRest(rCallBackData *d, restoreStatus *s)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Directory Restored (?] ==> %s%s%s\n", n.fs, n.path, n.name);
    if (!quiet(s)) {
        // With the size at 0, transfer reports that follow a directory draw no percentage until
        // the next object starts.
        s->objectSize = s->bytesReceived = 0;
        nlprintf(11146, n.fs, n.path, n.name, '/');
    }
    return GO_ON;
}

static int cgMsgSizeExceeded(rCallBackData *d, restoreStatus *s)
{
    objName n = destName(d);
    TRACE(TR_AUDIT, "Size Exceeded ==> %s%s%s\n", n.fs, n.path, n.name);
    countFailed(s);
    char name[NAME_SIZE];
    joined(n, name, sizeof(name));
    // The size stays an empty text when there are no attributes or the conversion fails, and the
    // event is logged all the same.
    char size[TEXT] = "";
    if (d != nullptr && d->attrib != nullptr &&
        itoca64((uint32)(d->attrib->size >> 32), (uint32)d->attrib->size, size, sizeof(size)) ==
            nullptr)
        size[0] = '\0';
    cuLogEvent(EVENT_CLASS, sessOf(d), 14026, name, size);
    return GO_ON;
}

static int cgMsgRestartNotPossible()
{
    nlprintf(1249);
    nlprintf(1250);
    // At the end of input this gives 2, so an unattended restore stops here and does not retry for
    // ever.
    int answer = askChoice(1249, STOP_RESTART);
    if (answer == 1)
        return RR_RETRY;
    if (answer == 2)
        return STOP;
    return answer;
}

static int cgMsgFilesProcessed(rCallBackData *d)
{
    uint64 count = d != nullptr ? d->count : 0;
    char text[TEXT];
    char *p = i64toca((uint32)(count >> 32), (uint32)count, text, sizeof(text), 0);
    nlprintf(1899, p != nullptr ? p : "");
    return GO_ON;
}

static int cgMsgNullSymlink(rCallBackData *d)
{
    char name[NAME_SIZE];
    joined(destName(d), name, sizeof(name));
    nlprintf(1805, name);
    return GO_ON;
}

static int cgMsgReopen(int id, rCallBackData *d)
{
    // Maps consecutive notification ids to phases counted from 1: RN_REOPEN_FIRST gives 1, the
    // next id gives 2. The two sets of constants must therefore stay in the same order.
    return clcReopenReport((uint8)(id - RN_REOPEN_FIRST + 1), d != nullptr ? d->reconnText : nullptr);
}

// Blanks over the pattern left under the cursor, so that what follows is not mixed with it.
static void clearPattern(restoreStatus *s)
{
    if (s->patternShown == 0)
        return;
    char blanks[TEXT];
    // The width is limited so that the blanks and the end mark fit the buffer. For an 11-column
    // pattern, 11 blanks are written and the cursor goes back 11.
    uint8 n = s->patternShown < sizeof(blanks) ? s->patternShown : (uint8)(sizeof(blanks) - 1);
    memset(blanks, ' ', n);
    blanks[n] = '\0';
    doBackSpace(putString(blanks), 0);
    s->patternShown = 0;
}

// Before every notification: Q, then Q again, stops the restore. At most once a second until
// the first object, then every 3 seconds; never without a terminal.
static int keyboardCheck(restoreStatus *s)
{
    if (!animated(s))
        return 0;
    // Notifications can arrive before RN_START has made the timer, so it is made here when needed.
    // If that fails, the keyboard is simply not checked.
    if (s->keyTimer == nullptr) {
        s->keyTimer = hvCreateTimer();
        if (s->keyTimer == nullptr)
            return 0;
        hvStartTimer(s->keyTimer, FIRST_KEY_SECONDS);
    }
    char key = 0;
    // The order of the tests matters: until the timer has run out, the keyboard is not touched.
    if (!hvHasTimerPopped(s->keyTimer) || !psKeyhit(&key) || (key != 'q' && key != 'Q'))
        return 0;
    nlprintf(11350);
    fflush(stdout);
    int second = psGetkey();
    // Any other second key lets the restore go on.
    return second == 'q' || second == 'Q';
}

int RestNotifyFunc(int msgId, rCallBackData *d, void *statusP, int code, uint64 bytes,
                   double micros, int kind)
{
    restoreStatus *s = static_cast<restoreStatus *>(statusP);
    // Covers a notification that arrives before cgInitRestoreStatus has set the counters, since
    // the restore object is created earlier than that.
    if (s->stats == nullptr)
        s->stats = &hvkcStatVar;
    // A confirmed stop returns at once, so the notification that triggered the check is neither
    // shown nor counted.
    if (keyboardCheck(s))
        return STOP;
    // A transfer report draws over the old pattern itself; any other notification may print a
    // line, which must not begin on top of it.
    if (msgId != RN_WAKEUP)
        clearPattern(s);
    switch (msgId) {
    case RN_START: return cgMsgStart(s, code);
    case RN_RESTORING: return cgMsgRestoring(d, s);
    case RN_RESTORED: return cgMsgRestored(d, s);
    case RN_FAILED: return cgMsgFailed(d, s, code);
    case RN_FILE_EXISTS: return cgMsgFileExists(d, s);
    case RN_DISK_FULL: return cgMsgDiskFull(d, s);
    case RN_ACCESS_DENIED: return cgMsgAccessDenied(d, s);
    case RN_WAIT: return cgMsgWait(d);
    case RN_FINISHED: return cgMsgFinished(s, code);
    case RN_WAKEUP: return cgMsgWakeup(s, bytes, micros, kind);
    case RN_DATA_UNAVAILABLE: return cgMsgDataUnavailable(d, s);
    case RN_FILE_READONLY: return cgMsgFileReadonly(d, s);
    case RN_DIR_REST: return cgMsgDirRest(d, s);
    case RN_SIZE_EXCEEDED: return cgMsgSizeExceeded(d, s);
    case RN_WAIT_MSG: nlprintf(11121); nlprintf(1114); return GO_ON;
    case RN_WAIT_FOR_FILES:
        nlprintf(1247);
        fputc('\n', stdout);
        TRACE(TR_GENERAL, "Waiting for restore files from the server...\n");
        return GO_ON;
    case RN_RESTART_NOT_POSSIBLE: return cgMsgRestartNotPossible();
    case RN_FILES_PROCESSED: return cgMsgFilesProcessed(d);
    case RN_NULL_SYMLINK: return cgMsgNullSymlink(d);
    default:
        break;
    }
    if (msgId >= RN_REOPEN_FIRST && msgId <= RN_REOPEN_LAST)
        return cgMsgReopen(msgId, d);
    // The engine and this client disagree about the protocol: nothing sound can follow.
    char name[NAME_SIZE];
    joined(destName(d), name, sizeof(name));
    // Reached only by an id that is neither in the switch nor in the re-open range. The id is
    // logged with the object's name before the process ends.
    cuLogEvent(EVENT_CLASS, sessOf(d), 14027, name, msgId);
    clcCleanUpAndExit(CLC_EXIT_FAILED);
}
