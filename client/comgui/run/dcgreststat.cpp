// The restore and retrieve statistics sink: what each engine event changes in the run's figures, the file-exists, access-denied and mount questions, the failed list, skip, and the final figures sent as events.
#include "client/comgui/run/dcgreststat.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/backup/dcgestim.h"
#include "client/comgui/run/dcgrclog.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/restobj.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/fio/fioattr.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/mempool.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/pkint64.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/numfmt.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Receives the engine's events during a restore or retrieve, keeps the run's figures in the model
// and answers each event with a code that tells the engine how to go on. The static interface
// finds the sink, and the callback routine sends each event to its handler, which changes the
// figures first and then calls model.update with the bits of what changed. The handlers share the
// phase, the wait flag and the stop flag, so what one event leaves behind decides the texts and
// answers of later ones. cgInitRestoreStatus prepares the sink for a run, and cgFinalStats closes
// it by storing the transfer rate and logging the summary.
static const char trSrcFile[] = "dcgreststat.cpp";

namespace {
// Objects from this size on show how much of them has arrived.
const uint64_t LARGE_OBJECT = 32767;
// Events of a failed object: the error log and the server, sent with the model.session's cache.
const uint8 EVENT_KIND = CU_EV_ERRLOG | CU_EV_SERVER | CU_EV_CACHE;
// Report kinds of data received: 1 plain and 3 compressed data from the server, 2 expanded
// bytes written (they move the object's percent, not the transfer figures).
enum { WAKE_PLAIN = 1, WAKE_EXPANDED = 2, WAKE_COMPRESSED = 3 };
// Codes the failed list names for the events that carry none of their own.
enum { LIST_DISK_FULL = 111, LIST_UNAVAILABLE = 14, LIST_ACCESS = 106, LIST_TOO_BIG = 166 };
// The answer to the engine for a full disk. It has the same value as LIST_DISK_FULL but another
// use: that one is mapped to the message of the failed list's row.
const int ANSWER_DISK_FULL = 111;
// The display catches up at most this often (25 times a second) between the window's draws.
const double SWITCH_MICROS = 40000;
// Hands the shared model this sink's own bits, so that the model can report its changes in the
// terms the restore window understands.
const DcgStatusFlags FLAGS = {RSTAT_ALL, RSTAT_STATUS, RSTAT_LASTERROR, RSTAT_ELAPSED};
// The engine's re-open phases of a restore, one id each from the first.
const DcgReopenId REOPEN_IDS[] = {
    {RN_REOPEN_FIRST, DCG_REOPEN_START}, {RN_REOPEN_FIRST + 1, DCG_REOPEN_WAIT},
    {RN_REOPEN_FIRST + 2, DCG_REOPEN_NOTICE}, {RN_REOPEN_FIRST + 3, DCG_REOPEN_DONE},
    // The last phase changes nothing the one before it has not.
    {RN_REOPEN_FIRST + 4, DCG_REOPEN_GAVEUP}, {RN_REOPEN_LAST, DCG_REOPEN_GAVEUP},
};

const char *safe(const char *s) { return s ? s : ""; }

// Strings of the callback data are bounded by the engine's buffers, but never trusted to be.
const char *boundedName(const char *s, size_t limit, char *buffer)
{
    const char *t = safe(s);
    // Reads no more than limit characters, so a source without a terminator does no harm. The
    // buffer must hold limit + 1 bytes, which is why the callers pass sizeof - 1.
    size_t n = strnlen(t, limit);
    memcpy(buffer, t, n);
    buffer[n] = '\0';
    return buffer;
}

std::string megKB(uint64_t value)
{
    char t[NUM_TEXT_SIZE];
    const char *s = numFormatUint64ToMegKB(uint32_t(value >> 32), uint32_t(value), t, sizeof t, 8);
    return s ? s : "";
}
}  // namespace

DcgRestoreStats::DcgRestoreStats(DcgBaseController *c, Sess_o *s, cliFuncState_t operation, hvBool_t f,
                                 CorrSTable *table)
    : model(s, operation, FLAGS), controller(c), corrTable(table), threshold(LARGE_OBJECT), phase(RSTAT_PHASE_NONE),
      flag(f)
{
    model.startClock();
}

DcgRestoreStats::~DcgRestoreStats() = default;

// Clears what one run leaves behind, including the stop flag and the callback time, and restarts
// the clock last so that elapsed time counts from here. With msg at 0 or below, no starting status
// text is set.
void DcgRestoreStats::cgInitRestoreStatus(int msg)
{
    // A sink serves one run; rows already listed stay with the sink that owns them.
    model.reset();
    if (msg > 0)
        model.setStatusText(unsigned(msg));
    // The first object shows the restoring text whatever came before it.
    phase = RSTAT_PHASE_NONE;
    waitMessage = stopped = skipConfirmed = promptShown = diskFullReported = showPercent = 0;
    objectSoFar = 0;
    lastId = 0;
    callbackMicros = 0;
    model.startClock();
}

void DcgRestoreStats::cgSetActivityView(DcgActivityController *v) { model.attachView(v); }

void DcgRestoreStats::cgRedisplayStats() { model.redisplay(); }

void DcgRestoreStats::cgDestroyActivityView() { model.detachView(); }

void DcgRestoreStats::cgSetFailedListView(FailedListIf *v) { model.failedView = v; }

// Shows the message that rc maps to. Message logging is switched off around the formatting,
// because the text is only wanted for the window, and must be switched on again before returning.
void DcgRestoreStats::lastErrorFromRc(int rc)
{
    char text[NL_MSGTEXT_SIZE];
    SetMsgLoggingMode(0);
    nlsprintf(text, unsigned(DpsRCMap::ciMap(rc)), "");
    SetMsgLoggingMode(1);
    model.setLastError(text);
}

// The local names: where the object is written. A run to the original place has them equal to
// the server's names.
void DcgRestoreStats::objectTexts(const rCallBackData *d)
{
    model.objectTexts(d ? d->destFs : nullptr, d ? d->destPath : nullptr, d ? d->destName : nullptr);
}

void DcgRestoreStats::fullName(const rCallBackData *d, char *out, size_t size)
{
    char fs[RSTAT_DIR_SIZE], path[RSTAT_PATH_SIZE], name[RSTAT_FILE_SIZE];
    boundedName(d ? d->destFs : nullptr, sizeof fs - 1, fs);
    boundedName(d ? d->destPath : nullptr, sizeof path - 1, path);
    boundedName(d ? d->destName : nullptr, sizeof name - 1, name);
    // A name longer than out is cut, not written past its end. The callers size their buffers as
    // the sum of the three parts, so the parts fit as they were bounded above.
    snprintf(out, size, "%s%s%s", strCheckRoot(fs, path), path, name);
}

void DcgRestoreStats::cgAddToFailedList(const rCallBackData *d, int rc)
{
    // Counted all the same; only the list goes without.
    if (!model.ensureFailedList())
        return;
    char name[RSTAT_DIR_SIZE + RSTAT_PATH_SIZE + RSTAT_FILE_SIZE];
    fullName(d, name, sizeof name);
    int msgno = DpsRCMap::ciMap(rc);
    char text[NL_MSGTEXT_SIZE];
    SetMsgLoggingMode(0);
    nlsprintf(text, unsigned(msgno), name);
    SetMsgLoggingMode(1);
    // The window's last error and the list's row get the same text. When no list could be made
    // this is not reached, and the last error stays as the caller left it.
    model.setLastError(text);
    model.appendFailed(msgno, text, name);
}

void DcgRestoreStats::logEvent(const rCallBackData *d, uint16 msgno)
{
    char name[RSTAT_DIR_SIZE + RSTAT_PATH_SIZE + RSTAT_FILE_SIZE];
    fullName(d, name, sizeof name);
    // The session that came with the object is preferred; the model's own serves when the data is
    // null or carries none.
    cuLogEvent(EVENT_KIND, d && d->sess ? d->sess : model.session, msgno, name);
}

// Takes two codes: rc is the engine's, listRc the one the failed list names. The rc text is set
// first and then replaced by the listRc text, so it remains only when there is no list. The caller
// must still call model.update, since nothing is shown from here.
void DcgRestoreStats::countFailure(const rCallBackData *d, int rc, int listRc, uint16 event)
{
    model.status.processed++;
    model.status.failed++;
    lastErrorFromRc(rc);
    cgAddToFailedList(d, listRc);
    logEvent(d, event);
}

int DcgRestoreStats::cgRestStatusCallbackInterface(int msgId, rCallBackData *data, void *user, int rc, uint64 bytes,
                                                   double micros, int kind)
{
    auto *self = static_cast<DcgRestoreStats *>(user);
    return self ? self->cgRestStatusCallbackRoutine(msgId, data, rc, bytes, micros, kind) : RR_CONTINUE;
}

int DcgRestoreStats::cgRestStatusCallbackRoutine(int id, rCallBackData *d, int rc, uint64 bytes, double micros,
                                                 int kind)
{
    // RN_WAIT_MSG sets waitMessage and the next event uses it. RN_RESTORING is let through because
    // msgRestoring shows its own text, 15181, and leaves the flag set; the event after that one
    // comes in here, clears the flag and goes back to 15180.
    if (waitMessage && id != RN_RESTORING) {
        phase = RSTAT_PHASE_RESTORING;
        waitMessage = 0;
        model.setStatusText(15180);
        model.update(RSTAT_STATUS);
        SwitchProcess(1);
    }
    // Recorded before the event is handled, so that a skip request arriving during the handling is
    // judged by this event and not by the one before.
    lastId = id;
    // One clock read serves the event's figures and the time spent here.
    GetTod(&model.currentTime);
    const timeValue entered = model.currentTime;
    int answer = RR_CONTINUE;
    switch (id) {
    case RN_START:
        promptShown = 0;
        model.setStatusText(15183);
        model.update(RSTAT_STATUS);
        break;
    case RN_RESTORING: answer = msgRestoring(d); break;
    case RN_RESTORED:
        model.status.processed++;
        model.status.restored++;
        answer = model.update(RSTAT_PROCESSED | RSTAT_RESTORED);
        break;
    case RN_FAILED:
        model.status.processed++;
        model.status.failed++;
        // Also sets the last error text that the update below shows. The event itself goes through
        // DcgRCLog, which picks its number from the mapped message, whereas the other failures log
        // a fixed event number.
        cgAddToFailedList(d, rc);
        if (d) {
            unsigned msgno = unsigned(DpsRCMap::ciMap(rc));
            char dfs[RSTAT_DIR_SIZE], path[RSTAT_PATH_SIZE], name[RSTAT_FILE_SIZE];
            boundedName(d->destFs, sizeof dfs - 1, dfs);
            boundedName(d->destPath, sizeof path - 1, path);
            boundedName(d->destName, sizeof name - 1, name);
            DcgRCLog::cgLog(msgno, d->sess ? d->sess : model.session, rc, strCheckRoot(dfs, path), path, name, 1);
        }
        answer = model.update(RSTAT_PROCESSED | RSTAT_LASTERROR | RSTAT_FAILED);
        break;
    case RN_FILE_EXISTS: answer = msgFileExists(d, false, rc); break;
    case RN_DISK_FULL:
        // Once a run: the later objects meet the same full disk.
        if (!diskFullReported) {
            diskFullReported = 1;
            model.status.processed++;
            model.status.failed++;
            lastErrorFromRc(rc);
            cgAddToFailedList(d, LIST_DISK_FULL);
            logEvent(d, 14009);
            model.update(RSTAT_PROCESSED | RSTAT_LASTERROR | RSTAT_FAILED);
        }
        // Given for the later full-disk events too, although they change no figures. A run already
        // stopped gets cancel, so the engine is not told to go on.
        answer = stopped ? RR_CANCEL : ANSWER_DISK_FULL;
        break;
    case RN_ACCESS_DENIED: answer = msgFileExists(d, true, rc); break;
    case RN_WAIT: answer = msgMount(d); break;
    case RN_FINISHED: break;
    case RN_WAKEUP: answer = msgWakeup(bytes, micros, kind); break;
    // Raises failed but not processed, so it does not go through countFailure and leaves
    // RSTAT_PROCESSED out of the update.
    case RN_DATA_UNAVAILABLE:
        model.status.failed++;
        lastErrorFromRc(rc);
        cgAddToFailedList(d, LIST_UNAVAILABLE);
        logEvent(d, 14035);
        model.update(RSTAT_LASTERROR | RSTAT_FAILED);
        break;
    case RN_FILE_READONLY:
        countFailure(d, rc, LIST_ACCESS, 14007);
        model.update(RSTAT_PROCESSED | RSTAT_LASTERROR | RSTAT_FAILED);
        answer = stopped ? RR_CANCEL : RR_SKIP;
        break;
    case RN_DIR_REST:
        if (Trace[TR_GENERAL] && d)
            trPrintf(trSrcFile, __LINE__, "directory restored: %s%s\n", safe(d->destPath), safe(d->destName));
        break;
    case RN_SIZE_EXCEEDED:
        countFailure(d, rc, LIST_TOO_BIG, 14025);
        model.update(RSTAT_PROCESSED | RSTAT_LASTERROR | RSTAT_FAILED);
        answer = stopped ? RR_CANCEL : RR_CONTINUE;
        break;
    case RN_WAIT_MSG: waitMessage = 1; break;
    case RN_WAIT_FOR_FILES:
        // Leaving the restoring phase makes the next RN_RESTORING show its status text again.
        phase = RSTAT_PHASE_WAITING;
        model.setStatusText(15184);
        answer = model.update(RSTAT_STATUS);
        break;
    case RN_RESTART_NOT_POSSIBLE: {
        if (model.view)
            model.view->cgFlushDisplay();
        GuiPrompts *prompts = guiPrompts();
        // Only the answer 1 retries. Any other answer, or having no prompts to ask with, cancels
        // the run.
        answer = prompts && prompts->alertNLS(5145, 4, nullptr) == 1 ? RR_RETRY : RR_CANCEL;
        break;
    }
    // Named here so that they do not fall into the re-open lookup below; the answer stays
    // RR_CONTINUE.
    case RN_FILES_PROCESSED:
    case RN_NULL_SYMLINK: break;
    default: {
        int step = dcgReopenStep(REOPEN_IDS, sizeof REOPEN_IDS / sizeof REOPEN_IDS[0], id);
        if (step >= 0)
            answer = msgReopen(step, d);
        break;
    }
    }
    timeValue left;
    GetTod(&left);
    // Adds the whole time spent handling the event, including any wait for the user's answer.
    // cgFinalStats takes the sum off the elapsed time.
    callbackMicros += SubTod(&left, &entered);
    // Once set, the flag stays until cgInitRestoreStatus. Later full-disk, read-only and size
    // events then answer cancel, and cgFinalStats picks the status text for a stopped run.
    if (answer == RR_CANCEL)
        stopped = 1;
    // A display round trip per event would cost a run of small files more than the files:
    // the display catches up as often as the window draws.
    if (SubTod(&left, &lastSwitch) >= SWITCH_MICROS) {
        SwitchProcess(0);
        lastSwitch = left;
    }
    return answer;
}

int DcgRestoreStats::msgRestoring(const rCallBackData *d)
{
    objectTexts(d);
    model.status.objectSize = d && d->attrib ? d->attrib->size : 0;
    model.elapsed();
    model.status.percent = 0;
    objectSoFar = 0;
    // An object of 32767 bytes shows its percent, one of 32766 does not. Without attributes the
    // size is 0 and the percent stays hidden. msgWakeup relies on this flag and on objectSoFar
    // having been set back to 0 here.
    showPercent = model.status.objectSize >= threshold;
    unsigned int flags = 0x13e0;
    // The status bit is added only when the text changes, so a row of objects in the restoring
    // phase does not set the same text again. The wait flag is left for the next event to clear.
    if (waitMessage) {
        phase = RSTAT_PHASE_AFTER_WAIT;
        model.setStatusText(15181);
        flags |= RSTAT_STATUS;
    } else if (phase != RSTAT_PHASE_RESTORING) {
        phase = RSTAT_PHASE_RESTORING;
        model.setStatusText(15180);
        flags |= RSTAT_STATUS;
    }
    return model.update(flags);
}

// Gathers name, size and date of both sides and asks the user, returning the prompt's answer
// unchanged for msgFileExists to interpret. accessDenied only changes how the prompt is shown, not
// what is gathered.
int DcgRestoreStats::askFileExists(const rCallBackData *d, hvBool_t accessDenied)
{
    // The local side is the file that exists: the destination, not the place the server names.
    char fs[RSTAT_DIR_SIZE], path[RSTAT_PATH_SIZE], name[RSTAT_FILE_SIZE];
    boundedName(d ? d->destFs : nullptr, sizeof fs - 1, fs);
    boundedName(d ? d->destPath : nullptr, sizeof path - 1, path);
    boundedName(d ? d->destName : nullptr, sizeof name - 1, name);
    std::string localSize, localDate;
    fileSpec_t *local = fmNewFileSpec(fs, path, name);
    Attrib attrib{};
    nfDate when{};
    // The tests run in this order because each needs the result of the one before. If one fails,
    // size and date both show message 15662, so the user never sees half of the local side.
    if (local && fioGetAttrib(local, &attrib, 0) == 0 && fioAttrToNfdate(&attrib, &when, 1) == 0) {
        localSize = megKB(attrib.size);
        char t[DATE_STRING_SIZE];
        localDate = dateNfDateToString(&when, t);
    } else {
        localSize = localDate = nlmessage(15662);
    }
    // The specification is owned here and is needed only for the attributes, so it is freed before
    // the prompt, on success and failure alike.
    if (local)
        fmDeleteFileSpec(local);
    std::string localDir = path[0] ? std::string(strCheckRoot(fs, path)) + path : std::string(fs);
    const char *shownName = name;
    if (shownName[0] == '/')
        shownName++;

    // The server side is the server's own name for the object.
    char serverPath[RSTAT_PATH_SIZE], serverLeaf[RSTAT_FILE_SIZE];
    boundedName(d ? d->path : nullptr, sizeof serverPath - 1, serverPath);
    boundedName(d ? d->name : nullptr, sizeof serverLeaf - 1, serverLeaf);
    std::string serverName;
    // Without a table or a matching entry the server name has no file space: path "/docs" and name
    // "/a.txt" give "/docs/a.txt".
    if (corrTable && d) {
        corrSInfo_t *e = corrTable->ctFindItem(corrTable, d->fsID, nullptr);
        const char *fsName = e ? corrTable->ctGetFilespaceName(corrTable, e) : nullptr;
        if (fsName)
            serverName = strCheckRoot(fsName, serverPath);
    }
    serverName += serverPath;
    serverName += serverLeaf;
    std::string serverSize, serverDate;
    if (d && d->attrib) {
        serverSize = megKB(d->attrib->size);
        nfDate sd{};
        char t[DATE_STRING_SIZE];
        if (fioAttrToNfdate(d->attrib, &sd, 1) == 0)
            serverDate = dateNfDateToString(&sd, t);
        else
            serverDate = nlmessage(15662);
    } else {
        serverSize = serverDate = nlmessage(15662);
    }
    GuiPrompts *prompts = guiPrompts();
    GuiWindow *owner = model.view ? model.view->cgGetWindowAsSupervisor() : nullptr;
    if (model.view)
        model.view->cgFlushDisplay();
    // With no prompts the answer is cancel, so a replace is never assumed without asking.
    int answer = prompts ? prompts->ciDoFileExists(shownName, localDir.c_str(), localDate.c_str(), localSize.c_str(),
                                                   serverName.c_str(), serverDate.c_str(), serverSize.c_str(),
                                                   accessDenied, owner)
                         : RR_CANCEL;
    SwitchProcess(1);
    return answer;
}

int DcgRestoreStats::msgFileExists(const rCallBackData *d, bool accessDenied, int rc)
{
    if (!accessDenied) {
        // Set for each file-exists event, even when the replace mode answers it without a
        // question. cgHandleSkipButton chooses its text by it, and RN_START clears it.
        promptShown = 1;
        uint8 mode = d ? d->replaceShown : 0;
        int answer;
        // Returns without counting, because the object is still to be written and its own outcome
        // event counts it. An object that is not replaced gets no such count, so it is added to
        // processed below.
        if (mode == RM_REPLACE_YES || mode == RM_REPLACE_ALL)
            return RR_REPLACE;
        if (mode != RM_REPLACE_PROMPT)
            answer = RR_SKIP;
        else
            answer = askFileExists(d, 0);
        if (answer != RR_REPLACE && answer != RR_REPLACE_ALL) {
            model.status.processed++;
            if (model.update(RSTAT_PROCESSED) == RR_CANCEL)
                answer = RR_CANCEL;
        }
        return answer;
    }
    // The prompt's answers are translated for a refused file: replace becomes retry and skip
    // becomes abandon, while replace-all and cancel pass unchanged. When the data says to skip
    // such files, the user is not asked at all.
    int answer;
    if (d && d->skipAccessDenied) {
        answer = RR_ABANDON;
    } else {
        answer = askFileExists(d, 1);
        if (answer == RR_REPLACE)
            answer = RR_RETRY;
        else if (answer == RR_SKIP)
            answer = RR_ABANDON;
    }
    // A retry or replace-all leaves the object open, so it is not yet a failure; abandon and
    // cancel are counted. The update after it runs in either case, and its cancel overrides the
    // answer chosen here.
    if (answer != RR_RETRY && answer != RR_REPLACE_ALL)
        countFailure(d, rc, LIST_ACCESS, 14007);
    if (model.update(RSTAT_PROCESSED | RSTAT_LASTERROR | RSTAT_FAILED) == RR_CANCEL)
        answer = RR_CANCEL;
    return answer;
}

int DcgRestoreStats::msgMount(const rCallBackData *d)
{
    char name[RSTAT_DIR_SIZE + RSTAT_PATH_SIZE + RSTAT_FILE_SIZE];
    fullName(d, name, sizeof name);
    GuiPrompts *prompts = guiPrompts();
    GuiWindow *owner = model.view ? model.view->cgGetWindowAsSupervisor() : nullptr;
    if (!prompts)
        return RR_CANCEL;
    if (model.view)
        model.view->cgFlushDisplay();
    return prompts->doMountPrompt(name, d ? safe(d->volume) : "", d ? safe(d->devClass) : "", 1,
                                  d && d->volSkipAllowed ? 1 : 0, owner);
}

// Plain data moves both the transfer figures and the percent, compressed data only the former,
// expanded data only the latter, so nothing is counted twice. If 1000 compressed bytes expand to
// 4000 in an object of 40000, the transferred bytes grow by 1000 and the percent is taken from
// 4000 of 40000.
int DcgRestoreStats::msgWakeup(uint64 bytes, double micros, int kind)
{
    model.elapsed();
    unsigned int flags = RSTAT_ELAPSED;
    if (kind == WAKE_PLAIN || kind == WAKE_COMPRESSED) {
        model.status.bytes += bytes;
        model.status.networkMicros += micros;
        flags |= RSTAT_BYTES | RSTAT_RATES;
    }
    if (showPercent && (kind == WAKE_PLAIN || kind == WAKE_EXPANDED)) {
        objectSoFar += bytes;
        model.status.percent = model.status.objectSize == 0 ? 0 : int(Percent64(objectSoFar, model.status.objectSize));
        flags |= RSTAT_PERCENT;
    }
    int answer = model.update(flags);
    // Looked at after the update, so a skip confirmed while the display ran is reported at once.
    // The flag is cleared as it is reported, so one confirmation skips one object.
    if (skipConfirmed) {
        skipConfirmed = 0;
        return RR_SKIPPED;
    }
    return answer;
}

int DcgRestoreStats::msgReopen(int step, const rCallBackData *d)
{
    // A phase other than restoring makes the next object show its status text again once the
    // connection is back.
    phase = RSTAT_PHASE_REOPEN;
    char bounded[64];
    return model.update(model.reopen(step, boundedName(d ? d->reconnText : nullptr, sizeof bounded - 1, bounded)));
}

int DcgRestoreStats::cgHandleSkipButton(char *name, hvBool_t prompt)
{
    // A skip makes sense only while an object's data is arriving. After any other event the button
    // is ignored without a question.
    if (lastId != RN_WAKEUP)
        return 0;
    char title[NL_MSGTEXT_SIZE];
    // Copied because the upper-casing below changes the text in place.
    dcgCopyText(title, sizeof title, nlmessage(15153));
    if (nls.StrUpper)
        nls.StrUpper(title);
    char text[NL_MSGTEXT_SIZE];
    unsigned msgno = prompt ? (promptShown ? 15193 : 15192) : 15198;
    nlsprintf(text, msgno, name ? name : "");
    if (model.view)
        model.view->cgFlushDisplay();
    GuiPrompts *prompts = guiPrompts();
    // The engine hears of the skip through this flag, at the next RN_WAKEUP. Each question
    // overwrites the flag, so a later refusal withdraws a confirmation not yet reported.
    skipConfirmed = prompts && prompts->alertString(text, 4, title) != 0 ? 1 : 0;
    return skipConfirmed ? RR_SKIPPED : 0;
}

void DcgRestoreStats::cgFinalStats()
{
    model.now();
    double total = model.status.elapsedMicros;
    // The stored rate leaves out the time the user spent answering the run's questions.
    double working = total - callbackMicros;
    DcgEstimation::StoreTransferRate(model.status.restored, model.status.processed, model.status.bytes, working > 0 ? working : 0,
                                     model.status.networkMicros, -999);
    model.status.elapsedMicros = total;
    model.setStatusText(stopped ? 15186 : 15185);
    model.update(0x41e1);
    if (model.status.restored == 0 && model.status.failed == 0)
        return;
    bool connected = model.session && IsConnected(model.session) != 0;
    // Events kept in the session's cache, such as those of failed objects, are flushed before the
    // summary is logged, so they come ahead of it.
    if (connected && model.session->sessFlushEvent)
        model.session->sessFlushEvent(model.session);
    // Without a model.session the summary stays local, and only when the statistics are traced.
    if (!connected && !Trace[TR_GENERAL])
        return;
    uint8 kind = connected ? CU_EV_SERVER : 0;
    char text[NUM_TEXT_SIZE];
    auto logText = [&](uint16 msgno, const char *t) {
        cuLogEvent(kind, model.session, msgno, t);
        if (Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, msgno, t);
    };
    // Leading blanks of the formatted number are skipped, so "   12" is logged as "12". All counts
    // share one buffer, so each must be logged before the next is formatted.
    auto logCount = [&](uint16 msgno, uint32_t value) {
        const char *t = numFormatUint32ToString(value, text, sizeof text, 0);
        while (t && *t == ' ')
            t++;
        logText(msgno, t ? t : "");
    };
    logCount(model.status.operation == RSTAT_OP_RESTORE ? 14955 : 14956, model.status.restored);
    logCount(14959, model.status.failed);
    dcgLogTransferSummary(kind, model.session, model.status.bytes, model.status.networkMicros, model.status.elapsedMicros, nullptr,
                          &model.status.elapsedTime);
    if (connected)
        model.session->sessFlushVerb(model.session);
}
