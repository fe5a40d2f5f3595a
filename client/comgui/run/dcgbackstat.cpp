// The backup and archive statistics sink: what each engine event changes in the run's figures, the failed list, the mount prompt, the skip and the final figures sent as events.
#include "client/comgui/run/dcgbackstat.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/backup/dcgestim.h"
#include "client/comgui/run/dcgrclog.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/baarch.h"
#include "common/ba/baobj.h"
#include "common/ba/txnlist.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/cu/cuspec.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/unx/pkint64.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/numfmt.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// The engine reports each event of a backup or archive through a static callback, which finds its
// object in the user data and hands the event to one handler. The handler changes the shared
// model's figures, then tells the model by flags what to redraw, and the answer it gets tells the
// engine to go on, stop or skip. A phase value remembers which status text is up, so that it is
// rewritten only on a change. The figures must be initialised before the first event, and the
// final call comes after the last, when the totals are logged.
static const char trSrcFile[] = "dcgbackstat.cpp";

namespace {
// Objects from this size on show how much of them has gone.
const uint64_t LARGE_OBJECT = 32767;
// The path lines follow every object at first, then every this many.
const uint32_t REFRESH_FIRST = 50;
const uint32_t REFRESH_EVERY = 50;
// The low three bits of a directory's object type.
const uint16 OBJTYPE_DIR = 2;
// Gives the shared model this sink's own bits for the updates that the model raises itself.
const DcgStatusFlags FLAGS = {BSTAT_ALL, BSTAT_STATUS, BSTAT_LASTERROR, BSTAT_ELAPSED};
// The engine's re-open reports of a backup; an attempt report is not shown.
const DcgReopenId REOPEN_IDS[] = {
    {TXN_NOTIFY_REOPEN_START, DCG_REOPEN_START}, {TXN_NOTIFY_REOPEN_WAIT, DCG_REOPEN_WAIT},
    {TXN_NOTIFY_REOPEN_NOTICE, DCG_REOPEN_NOTICE}, {TXN_NOTIFY_REOPEN_DONE, DCG_REOPEN_DONE},
    {TXN_NOTIFY_REOPEN_GAVEUP, DCG_REOPEN_GAVEUP},
};

// The kinds that count as backed up and bring byte figures with them; msgCommitted handles the
// rest as plain counts.
bool isDataKind(int kind)
{
    switch (kind) {
    case TXN_KIND_FILE: case TXN_KIND_DIR: case TXN_KIND_SYMLINK: case TXN_KIND_ARCHFILE: case TXN_KIND_SM_OBJ:
    case TXN_KIND_FILE_VARIANT: case TXN_KIND_SM_ARCH: case TXN_KIND_ARCHDIR:
    // Mount points go with their target as data, as files do.
    case TXN_KIND_MOUNTPOINT:
        return true;
    default: return false;
    }
}
}  // namespace

DcgBackupStats::DcgBackupStats(DcgBaseController *c, Sess_o *s, cliFuncState_t operation, hvBool_t f)
    : model(s, operation, FLAGS), controller(c), threshold(LARGE_OBJECT), flag(f), lastMountAnswer(BA_NOTIFY_GO_ON),
      phase(BSTAT_PHASE_STATUS), showPercent(1)
{
}

DcgBackupStats::~DcgBackupStats() = default;

void DcgBackupStats::cgInitBackupStatus()
{
    // A sink serves one run; the rows of an earlier run stay with the sink that owns them.
    model.reset();
    // Has to follow the reset, which starts the figures afresh.
    model.setStatusText(15183);
    lastMountAnswer = BA_NOTIFY_GO_ON;
    phase = BSTAT_PHASE_STATUS;
    waitMessage = stoppedByUser = skipConfirmed = 0;
    showPercent = 1;
    objectSoFar = 0;
    lastRefresh = 0;
    lastId = 0;
    // Forgotten so that a Skip before the first report finds no record from an earlier run.
    lastRecord = nullptr;
    model.startClock();
}

void DcgBackupStats::cgSetActivityView(DcgActivityController *v) { model.attachView(v); }

void DcgBackupStats::cgRedisplayStats() { model.redisplay(); }

void DcgBackupStats::cgDestroyActivityView() { model.detachView(); }

void DcgBackupStats::cgSetFailedListView(FailedListIf *v) { model.failedView = v; }

void DcgBackupStats::objectTexts(const TxnBlock *b)
{
    // A missing block or name gives three null parts.
    const fileSpec_t *fs = b ? b->fileSpec : nullptr;
    model.objectTexts(fs ? fs->fs : nullptr, fs ? fs->hl : nullptr, fs ? fs->ll : nullptr);
}

int DcgBackupStats::cgBackStatusCallbackInterface(int msgId, void *record, void *user)
{
    auto *self = static_cast<DcgBackupStats *>(user);
    // Without a statistics object the engine is simply told to go on.
    return self ? self->cgBackStatusCallbackRoutine((unsigned short)msgId, record) : BA_NOTIFY_GO_ON;
}

int DcgBackupStats::cgBackStatusCallbackRoutine(unsigned short id, void *record)
{
    // A media wait ends with the next report other than START or SENT. START is let through with
    // the flag still set, because msgStart shows a different text while it is on.
    if (waitMessage && id != TXN_NOTIFY_START && id != TXN_NOTIFY_SENT) {
        waitMessage = 0;
        phase = BSTAT_PHASE_SENDING;
        SwitchProcess(1);
    }
    // Stored before the handler runs: cgHandleSkipButton reads both to learn whether an object's
    // data is on its way.
    lastId = id;
    lastRecord = record;
    auto *b = static_cast<TxnBlock *>(record);
    int answer = BA_NOTIFY_GO_ON;
    switch (id) {
    case TXN_NOTIFY_START: answer = msgStart(b); break;
    case TXN_NOTIFY_COMMITTED: answer = msgCommitted(b); break;
    case TXN_NOTIFY_FAILED: answer = msgFailed(b); break;
    case TXN_NOTIFY_TIMER: answer = msgTimer(record); break;
    case TXN_NOTIFY_SPARSEDIR: answer = msgInspected(b); break;
    case TXN_NOTIFY_SENT: answer = BA_NOTIFY_GO_ON; break;
    case TXN_NOTIFY_MEDIAWAIT: answer = msgMediaWait(b); break;
    case BA_NOTIFY_PREPSTATUS: answer = msgStatus(record); break;
    default: {
        // An id that is not in the re-open table gives a negative step and is passed over.
        int step = dcgReopenStep(REOPEN_IDS, sizeof REOPEN_IDS / sizeof REOPEN_IDS[0], id);
        answer = step >= 0 ? msgReopen(step, b) : BA_NOTIFY_GO_ON;
        break;
    }
    }
    // Remembered for cgFinalStats, which chooses its closing text by it. A stop answered by a
    // handler counts the same whether it came from the progress window or from the mount prompt.
    if (answer == BA_NOTIFY_STOP)
        stoppedByUser = 1;
    SwitchProcess(0);
    return answer;
}

int DcgBackupStats::msgStart(TxnBlock *b)
{
    objectTexts(b);
    model.status.objectSize = b ? b->attrib.size : 0;
    model.now();
    model.status.percent = 0;
    // The bytes of this object start from zero again; msgTimer adds to them for the percentage.
    objectSoFar = 0;
    bool dir = b && (b->attrib.objType & 7) == OBJTYPE_DIR;
    // An object of 32767 bytes shows its percentage and one of 32766 does not. Directories never
    // do, and a missing block counts as size 0.
    showPercent = !dir && model.status.objectSize >= threshold;
    if (waitMessage) {
        phase = BSTAT_PHASE_SENDING_AFTER_WAIT;
        model.setStatusText(15181);
        int a = model.update(0x113e0);
        SwitchProcess(1);
        return a;
    }
    // The sending text is already up, so only the object's own fields are redrawn.
    if (phase == BSTAT_PHASE_SENDING)
        return model.update(0x13e0);
    // Inspecting and sending alternate with every transaction of a run of small files: the
    // display catches up with the callback's own SwitchProcess(0), not with a round trip each time.
    phase = BSTAT_PHASE_SENDING;
    model.setStatusText(15180);
    return model.update(0x113e0);
}

// Deletes the local file of an archived object and returns the flags for the caller's update.
// Success raises the deleted count, while a failure raises the failed count and leaves the archive
// copy counted as usual.
unsigned int DcgBackupStats::deleteArchived(TxnBlock *b)
{
    RetCode rc = baDeleteArchivedFile(b);
    if (rc == 0) {
        model.status.deleted++;
        return BSTAT_DELETED;
    }
    // The copy is on the server, but the local file stays: the user sees why in the failed list.
    const char *name = b && b->fileSpec ? fmGetFullName(b->fileSpec) : "";
    // A file that changed gets its own message; other codes go through the common map.
    int msgno = rc == TXN_RC_CHANGED ? 11548 : DpsRCMap::ciMap(int(rc));
    model.status.failed++;
    // When the row cannot be added, the text goes to the last-error line instead, so the reason is
    // still shown.
    if (addFailed(msgno, name) != 0)
        return BSTAT_FAILED;
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, unsigned(msgno), name ? name : "");
    model.setLastError(text);
    return BSTAT_FAILED | BSTAT_LASTERROR;
}

int DcgBackupStats::msgCommitted(TxnBlock *b)
{
    int kind = b ? b->kind : 0;
    unsigned int flags = BSTAT_INSPECTED;
    // These two kinds ask for the local file to go after archiving. They are then treated as a
    // plain archived file, so one object can raise both the deleted and the backed-up count.
    if (kind == TXN_KIND_ARCHFILE2 || kind == TXN_KIND_SM_ARCH_VARIANT) {
        flags |= deleteArchived(b);
        kind = TXN_KIND_ARCHFILE;
    }
    if (isDataKind(kind)) {
        model.status.backedUp++;
        model.status.sentBytes += b->bytesSent;
        model.status.objectBytes += b->bytesRead;
        flags |= BSTAT_BACKEDUP;
        if (model.status.objectBytes != 0) {
            // Worked out from the run's totals, not from this object: with 1000 bytes read and 400
            // sent so far it shows 60. The test above keeps a run of empty objects from dividing
            // by zero.
            model.status.compression = 100 - int(Percent64(model.status.sentBytes, model.status.objectBytes));
            flags |= BSTAT_COMPRESSION;
        }
    } else {
        // These kinds move no file data, so only their count changes; a kind not listed changes no
        // count.
        switch (kind) {
        case TXN_KIND_EXPIRE: model.status.expired++, flags |= BSTAT_EXPIRED; break;
        case TXN_KIND_ARCHDEL: model.status.deleted++, flags |= BSTAT_DELETED; break;
        case TXN_KIND_REBIND: model.status.rebound++, flags |= BSTAT_REBOUND; break;
        case TXN_KIND_UPDATTR: case TXN_KIND_UPDATTR_VARIANT: model.status.updated++, flags |= BSTAT_UPDATED; break;
        default: break;
        }
    }
    return model.update(flags);
}

int DcgBackupStats::addFailed(int msgno, const char *objectName)
{
    // The list is made on the first failure. RC_NO_MEMORY means that there is no list at all;
    // other codes come from adding the row.
    if (!model.ensureFailedList())
        return RC_NO_MEMORY;
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, unsigned(msgno), objectName ? objectName : "");
    return model.appendFailed(msgno, text, objectName);
}

int DcgBackupStats::msgFailed(TxnBlock *b)
{
    // Message logging is turned down while the texts are built. Both ways out of this method have
    // to set it back to 1, the early return included.
    SetMsgLoggingMode(0);
    int rc = b ? b->rc : 0;
    const fileSpec_t *fs = b ? b->fileSpec : nullptr;
    // An excluded object is no failure: it is neither counted, listed nor logged, and the flags at
    // the end leave out the failed and last-error fields.
    if (rc == RC_EXCLUDED) {
        if (Trace[TR_GENERAL])
            trPrintf(trSrcFile, __LINE__, "cgMsgFailed: %s%s%s excluded\n", fs && fs->fs ? fs->fs : "",
                     fs && fs->hl ? fs->hl : "", fs && fs->ll ? fs->ll : "");
    } else {
        model.status.failed++;
        const char *name = fs ? fmGetFullName(const_cast<fileSpec_t *>(fs)) : "";
        // Gives up only when there is no list at all. If the list exists but this one row could
        // not be added, the run goes on with the failure counted.
        if (addFailed(DpsRCMap::ciMap(rc), name) != 0 && !model.status.failedList) {
            SetMsgLoggingMode(1);
            return RC_NO_MEMORY;
        }
    }
    int msgno = DpsRCMap::ciMap(rc);
    char text[NL_MSGTEXT_SIZE];
    // A spare insert: a mapped message may expect one.
    nlsprintf(text, unsigned(msgno), "");
    model.setLastError(text);
    if (Trace[TR_GENERAL])
        trPrintf(trSrcFile, __LINE__, "cgMsgFailed: lastErrMsg = %s, messageID = %d\n", model.status.lastError, msgno);
    SetMsgLoggingMode(1);
    // Comes after logging is back at 1, since this entry is meant for the log.
    if (rc != RC_EXCLUDED) {
        const char *hl = fs && fs->hl ? fs->hl : "";
        DcgRCLog::cgLog(unsigned(msgno), model.session, rc, dcgShownFs(fs ? fs->fs : nullptr, hl), hl,
                        fs && fs->ll ? fs->ll : "", 0);
    }
    return model.update(rc == RC_EXCLUDED ? BSTAT_INSPECTED : BSTAT_LASTERROR | BSTAT_FAILED | BSTAT_INSPECTED);
}

int DcgBackupStats::msgTimer(void *record)
{
    auto *r = static_cast<txnTimerReport_t *>(record);
    unsigned int flags = 0;
    if (!waitMessage) {
        model.now();
        flags |= BSTAT_ELAPSED;
    }
    if (r && r->kind == TXN_REPORT_DATAVERB) {
        // Bytes and time are summed over the whole run, and the transfer rates and the final
        // summary are drawn from them.
        model.status.transferred += r->bytes;
        model.status.transferMicros += r->micros;
        if (!waitMessage)
            flags |= BSTAT_TRANSFERRED | BSTAT_RATES;
    }
    // Progress within the object comes from read reports and from data reports whose flag is 1;
    // other data reports count only towards the run's total.
    if (r && showPercent && ((r->kind == TXN_REPORT_DATAVERB && r->flag == 1) || r->kind == TXN_REPORT_READ)) {
        objectSoFar += r->bytes;
        // For an object of 100000 bytes, two reports of 25000 give 50. The zero test matters
        // before the first START, when showPercent is already on but no size is known.
        model.status.percent = model.status.objectSize == 0 ? 0 : int(Percent64(objectSoFar, model.status.objectSize));
        flags |= BSTAT_PERCENT;
    }
    if (skipConfirmed) {
        // Cleared at once, so that one confirmed Skip drops one object and not the next as well.
        // The display is still updated, but the engine gets the skip code as the answer.
        skipConfirmed = 0;
        model.update(flags);
        return TXN_RC_SKIPPED_BY_USER;
    }
    return model.update(flags);
}

int DcgBackupStats::msgInspected(TxnBlock *b)
{
    model.status.inspected++;
    unsigned int flags = 0;
    // The first 50 objects each refresh the path lines. After that lastRefresh is 50, so the next
    // refresh comes at object 100, then at 150; in between flags stays 0.
    if (model.status.inspected <= REFRESH_FIRST || model.status.inspected >= lastRefresh + REFRESH_EVERY) {
        model.now();
        lastRefresh = model.status.inspected;
        objectTexts(b);
        flags = 0x1e1;
    }
    // The update is called even with no flags, because its answer is what the engine gets back.
    if (phase == BSTAT_PHASE_INSPECTING)
        return model.update(flags);
    phase = BSTAT_PHASE_INSPECTING;
    model.setStatusText(15182);
    return model.update(flags | BSTAT_STATUS);
}

int DcgBackupStats::msgMediaWait(TxnBlock *b)
{
    // Without a block, or with a code in it, there is nothing to ask: the wait is only noted, and
    // the next START shows it. A block with code 0 leads to the mount prompt.
    if (!b || b->rc != 0) {
        waitMessage = 1;
        return BA_NOTIFY_GO_ON;
    }
    const fileSpec_t *fs = b->fileSpec;
    char name[BSTAT_DIR_SIZE + BSTAT_PATH_SIZE + BSTAT_FILE_SIZE];
    const char *hl = fs && fs->hl ? fs->hl : "";
    // The buffer has room for the three parts together, and snprintf cuts off anything longer.
    snprintf(name, sizeof name, "%s%s%s", dcgShownFs(fs ? fs->fs : nullptr, hl), hl, fs && fs->ll ? fs->ll : "");
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15662, "");
    GuiPrompts *prompts = guiPrompts();
    GuiWindow *parent = model.view ? model.view->cgGetWindowAsSupervisor() : nullptr;
    // With no prompts object nobody can answer, so the run is stopped rather than left waiting for
    // a volume.
    lastMountAnswer = prompts ? prompts->doMountPrompt(name, text, text, 0, 0, parent) : BA_NOTIFY_STOP;
    return lastMountAnswer;
}

int DcgBackupStats::msgReopen(int step, TxnBlock *b)
{
    // Leaving the sending or inspecting phase makes the next START or inspected report write its
    // status text again over the re-open text.
    phase = BSTAT_PHASE_REOPEN;
    int a = model.update(model.reopen(step, b ? b->reopenText : nullptr));
    SwitchProcess(1);
    return a;
}

int DcgBackupStats::msgStatus(void *record)
{
    phase = BSTAT_PHASE_STATUS;
    const uint32 *words = static_cast<const uint32 *>(record);
    // The code is the third 32-bit word of the record. Code 4 shows message 5167 and 5 shows 5168;
    // other codes, and a null record, change only the phase.
    uint32 code = words ? words[2] : 0;
    if (code != 4 && code != 5)
        return BA_NOTIFY_GO_ON;
    model.setStatusText(code == 4 ? 5167 : 5168);
    int a = model.update(BSTAT_STATUS);
    SwitchProcess(1);
    return a;
}

int DcgBackupStats::cgHandleSkipButton(char *name)
{
    const auto *b = static_cast<const txnTimerReport_t *>(lastRecord);
    // Skipping makes sense only while an object's data is being sent, so the last report must be a
    // timer report for a data verb; otherwise the button does nothing.
    if (lastId != TXN_NOTIFY_TIMER || !b || b->kind != TXN_REPORT_DATAVERB)
        return 0;
    char text[NL_MSGTEXT_SIZE];
    char title[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15192, name ? name : "");
    nlsprintf(title, 15153, "");
    GuiPrompts *prompts = guiPrompts();
    // Only the answer 1 confirms. The flag is what reaches the engine, through the next timer
    // report that tests it; the return value just tells the caller.
    skipConfirmed = prompts && prompts->alertString(text, 4, title) == 1 ? 1 : 0;
    return skipConfirmed ? TXN_RC_SKIPPED_BY_USER : RC_OK;
}

void DcgBackupStats::cgFinalStats()
{
    model.now();
    // The measured rate is handed over for later estimates, even when the run was stopped.
    DcgEstimation::StoreTransferRate(model.status.backedUp, model.status.inspected, model.status.transferred, model.status.elapsedMicros,
                                     model.status.transferMicros, model.status.compression);
    model.setStatusText(stoppedByUser ? 15186 : 15185);
    model.update(0x109e1);
    // A run that inspected nothing still shows its closing text but logs no totals.
    if (model.status.inspected == 0)
        return;
    bool connected = model.session && IsConnected(model.session) != 0;
    // The events are marked for the server only while the session is connected; otherwise they are
    // logged with no flag.
    uint8 evFlag = connected ? CU_EV_SERVER : 0;
    char count[35];
    auto logCount = [&](uint16 msgno, uint32_t value) {
        const char *t = numFormatInt32ToString(int32(value), count, sizeof count, 0);
        // Skips leading blanks of the formatted number, so that the message text has no gap.
        while (t && *t == ' ')
            t++;
        cuLogEvent(evFlag, model.session, msgno, t ? t : "");
        if (Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, msgno, t ? t : "");
    };
    logCount(14952, model.status.inspected);
    // Everything other than a backup uses the archive wording.
    logCount(model.status.operation == STAT_OP_BACKUP ? 14954 : 14953, model.status.backedUp);
    logCount(14958, model.status.updated);
    logCount(14960, model.status.rebound);
    logCount(14957, model.status.deleted);
    logCount(14959, model.status.failed);
    if (Trace[TR_GENERAL])
        trPrintf(trSrcFile, __LINE__, "transferred bytes: %llu\n", (unsigned long long)model.status.transferred);
    dcgLogTransferSummary(evFlag, model.session, model.status.transferred, model.status.transferMicros, model.status.elapsedMicros,
                          &model.status.compression, &model.status.elapsedTime);
    if (Trace[TR_GENERAL] && model.status.backedUp != 0) {
        // The outer test keeps this from dividing by zero. The formatter takes the value as two
        // halves: an average of 5368709120 bytes goes in as high 1 and low 1073741824.
        uint64_t average = model.status.objectBytes / model.status.backedUp;
        char text[NUM_TEXT_SIZE];
        trNlsPrintf(trSrcFile, __LINE__, 14962,
                    numFormatUint64ToMegKB(uint32(average >> 32), uint32(average), text, sizeof text, 8));
    }
    // Comes last, so that the events logged above are included in what is flushed to the server.
    if (connected)
        model.session->sessFlushVerb(model.session);
}
