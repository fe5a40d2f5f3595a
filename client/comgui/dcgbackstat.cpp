// The backup and archive statistics sink: what each engine event changes in the run's figures, the failed list, the mount prompt, the skip and the final figures sent as events.
#include "client/comgui/dcgbackstat.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgestim.h"
#include "client/comgui/dcgrclog.h"
#include "client/comgui/dcgrcmap.h"
#include "client/comgui/dcgrecords.h"
#include "client/comgui/guiseams.h"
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

static const char trSrcFile[] = "dcgbackstat.cpp";

namespace {
// Objects from this size on show how much of them has gone.
const uint64_t LARGE_OBJECT = 32767;
// The path lines follow every object at first, then every this many.
const uint32_t REFRESH_FIRST = 50;
const uint32_t REFRESH_EVERY = 50;
// The low three bits of a directory's object type.
const uint16 OBJTYPE_DIR = 2;

void copyText(char *out, size_t size, const char *text)
{
    snprintf(out, size, "%s", text ? text : "");
}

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
    : status(), controller(c), view(nullptr), failedView(nullptr), threshold(LARGE_OBJECT), startTime(),
      currentTime(), lastRefresh(0), flag(f), waitMessage(0), lastMountAnswer(BA_NOTIFY_GO_ON),
      phase(BSTAT_PHASE_STATUS), objectSoFar(0), lastId(0), lastRecord(nullptr), showPercent(1), stoppedByUser(0),
      skipConfirmed(0), session(s)
{
    status.operation = operation;
    status.failedPool = -1;
}

DcgBackupStats::~DcgBackupStats()
{
    // The rows live in the pool; the list only links them.
    if (status.failedPool != -1)
        mpDestroy(status.failedPool);
    if (status.failedList)
        delete_LinkedList(status.failedList);
}

void DcgBackupStats::cgInitBackupStatus()
{
    cliFuncState_t op = status.operation;
    LinkedList_t *list = status.failedList;
    int32_t pool = status.failedPool;
    status = DcgBackupStatus();
    status.operation = op;
    // A sink serves one run; the rows of an earlier run stay with the sink that owns them.
    status.failedList = list;
    status.failedPool = pool;
    setStatusText(15183);
    lastMountAnswer = BA_NOTIFY_GO_ON;
    phase = BSTAT_PHASE_STATUS;
    waitMessage = stoppedByUser = skipConfirmed = 0;
    showPercent = 1;
    objectSoFar = 0;
    lastRefresh = 0;
    lastId = 0;
    lastRecord = nullptr;
    GetTod(&startTime);
    currentTime = startTime;
}

void DcgBackupStats::cgSetActivityView(DcgActivityController *v)
{
    view = v;
    if (session && session->sessSetFeedBackRtn)
        session->sessSetFeedBackRtn(session, DcgActivityController::cgSessionFeedBack, v);
    if (view)
        view->cgAdjustNLS(status.operation);
    update(BSTAT_ALL);
    SwitchProcess(1);
}

void DcgBackupStats::cgRedisplayStats()
{
    update(BSTAT_ALL);
    SwitchProcess(1);
}

void DcgBackupStats::cgDestroyActivityView()
{
    if (session && session->sessSetFeedBackRtn)
        session->sessSetFeedBackRtn(session, nullptr, nullptr);
    if (view)
        view->cgDestroyActivityWindow();
}

void DcgBackupStats::cgSetFailedListView(FailedListIf *v) { failedView = v; }

int DcgBackupStats::update(unsigned int flags) { return view ? view->cgUpdateStatus(status, flags) : 0; }

void DcgBackupStats::elapsed()
{
    numCalcElapsedTime(&status.elapsedTime, &currentTime, &startTime);
    status.elapsedMicros = SubTod(&currentTime, &startTime);
}

void DcgBackupStats::setStatusText(unsigned msgno)
{
    const char *text = nlmessage(msgno);
    copyText(status.statusText, sizeof status.statusText, text);
}

void DcgBackupStats::setLastError(const char *text) { copyText(status.lastError, sizeof status.lastError, text); }

void DcgBackupStats::objectTexts(const TxnBlock *b)
{
    const fileSpec_t *fs = b ? b->fileSpec : nullptr;
    const char *fsName = fs && fs->fs ? fs->fs : "";
    const char *hl = fs && fs->hl ? fs->hl : "";
    const char *ll = fs && fs->ll ? fs->ll : "";
    // The root file system's name is left out where the path already begins with its delimiter.
    bool rootFs = strcmp(fsName, "/") == 0 && (hl[0] == '\0' || hl[0] == '/');
    copyText(status.dirText, sizeof status.dirText, rootFs ? "" : fsName);
    copyText(status.pathText, sizeof status.pathText, hl);
    copyText(status.fileText, sizeof status.fileText, ll);
}

int DcgBackupStats::cgBackStatusCallbackInterface(int msgId, void *record, void *user)
{
    auto *self = static_cast<DcgBackupStats *>(user);
    return self ? self->cgBackStatusCallbackRoutine((unsigned short)msgId, record) : BA_NOTIFY_GO_ON;
}

int DcgBackupStats::cgBackStatusCallbackRoutine(unsigned short id, void *record)
{
    if (waitMessage && id != TXN_NOTIFY_START && id != TXN_NOTIFY_SENT) {
        waitMessage = 0;
        phase = BSTAT_PHASE_SENDING;
        SwitchProcess(1);
    }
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
    case TXN_NOTIFY_REOPEN_START: case TXN_NOTIFY_REOPEN_WAIT: case TXN_NOTIFY_REOPEN_NOTICE:
    case TXN_NOTIFY_REOPEN_DONE: case TXN_NOTIFY_REOPEN_GAVEUP:
        answer = msgReopen(id, b);
        break;
    case BA_NOTIFY_PREPSTATUS: answer = msgStatus(record); break;
    default: answer = BA_NOTIFY_GO_ON; break;
    }
    if (answer == BA_NOTIFY_STOP)
        stoppedByUser = 1;
    SwitchProcess(0);
    return answer;
}

int DcgBackupStats::msgStart(TxnBlock *b)
{
    objectTexts(b);
    status.objectSize = b ? b->attrib.size : 0;
    GetTod(&currentTime);
    elapsed();
    status.percent = 0;
    objectSoFar = 0;
    bool dir = b && (b->attrib.objType & 7) == OBJTYPE_DIR;
    showPercent = !dir && status.objectSize >= threshold;
    if (waitMessage) {
        phase = BSTAT_PHASE_SENDING_AFTER_WAIT;
        setStatusText(15181);
        int a = update(0x113e0);
        SwitchProcess(1);
        return a;
    }
    if (phase == BSTAT_PHASE_SENDING)
        return update(0x13e0);
    // Inspecting and sending alternate with every transaction of a run of small files: the
    // display catches up with the callback's own SwitchProcess(0), not with a round trip each time.
    phase = BSTAT_PHASE_SENDING;
    setStatusText(15180);
    return update(0x113e0);
}

unsigned int DcgBackupStats::deleteArchived(TxnBlock *b)
{
    RetCode rc = baDeleteArchivedFile(b);
    if (rc == 0) {
        status.deleted++;
        return BSTAT_DELETED;
    }
    // The copy is on the server, but the local file stays: the user sees why in the failed list.
    const char *name = b && b->fileSpec ? fmGetFullName(b->fileSpec) : "";
    int msgno = rc == TXN_RC_CHANGED ? 11548 : DpsRCMap::ciMap(int(rc));
    status.failed++;
    if (addFailed(msgno, name) != 0)
        return BSTAT_FAILED;
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, unsigned(msgno), name ? name : "");
    setLastError(text);
    return BSTAT_FAILED | BSTAT_LASTERROR;
}

int DcgBackupStats::msgCommitted(TxnBlock *b)
{
    int kind = b ? b->kind : 0;
    unsigned int flags = BSTAT_INSPECTED;
    if (kind == TXN_KIND_ARCHFILE2 || kind == TXN_KIND_SM_ARCH_VARIANT) {
        flags |= deleteArchived(b);
        kind = TXN_KIND_ARCHFILE;
    }
    if (isDataKind(kind)) {
        status.backedUp++;
        status.sentBytes += b->bytesSent;
        status.objectBytes += b->bytesRead;
        flags |= BSTAT_BACKEDUP;
        if (status.objectBytes != 0) {
            status.compression = 100 - int(Percent64(status.sentBytes, status.objectBytes));
            flags |= BSTAT_COMPRESSION;
        }
    } else {
        switch (kind) {
        case TXN_KIND_EXPIRE: status.expired++, flags |= BSTAT_EXPIRED; break;
        case TXN_KIND_ARCHDEL: status.deleted++, flags |= BSTAT_DELETED; break;
        case TXN_KIND_REBIND: status.rebound++, flags |= BSTAT_REBOUND; break;
        case TXN_KIND_UPDATTR: case TXN_KIND_UPDATTR_VARIANT: status.updated++, flags |= BSTAT_UPDATED; break;
        default: break;
        }
    }
    return update(flags);
}

int DcgBackupStats::addFailed(int msgno, const char *objectName)
{
    if (status.failedPool == -1 || !status.failedList) {
        if (status.failedPool == -1)
            status.failedPool = mpCreate(1);
        if (!status.failedList)
            status.failedList = new_LinkedList(nullptr);
        if (!status.failedList || status.failedPool < 0) {
            if (status.failedPool >= 0)
                mpDestroy(status.failedPool);
            status.failedPool = -1;
            return RC_NO_MEMORY;
        }
    }
    auto *row = static_cast<FailedObjInfo *>(mpAlloc(status.failedPool, sizeof(FailedObjInfo)));
    if (!row)
        return RC_NO_MEMORY;
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, unsigned(msgno), objectName ? objectName : "");
    row->messageNumber = uint32_t(msgno);
    row->messageText = mpStrDup(status.failedPool, text);
    row->objectName = mpStrDup(status.failedPool, objectName ? objectName : "");
    if (!row->messageText || !row->objectName || !status.failedList->llInsertAtBottom(status.failedList, row))
        return RC_NO_MEMORY;
    if (failedView)
        failedView->ciInsertItemToListView(row);
    return 0;
}

int DcgBackupStats::msgFailed(TxnBlock *b)
{
    SetMsgLoggingMode(0);
    int rc = b ? b->rc : 0;
    const fileSpec_t *fs = b ? b->fileSpec : nullptr;
    if (rc == RC_EXCLUDED) {
        if (Trace[TR_GENERAL])
            trPrintf(trSrcFile, __LINE__, "cgMsgFailed: %s%s%s excluded\n", fs && fs->fs ? fs->fs : "",
                     fs && fs->hl ? fs->hl : "", fs && fs->ll ? fs->ll : "");
    } else {
        status.failed++;
        const char *name = fs ? fmGetFullName(const_cast<fileSpec_t *>(fs)) : "";
        if (addFailed(DpsRCMap::ciMap(rc), name) != 0 && !status.failedList) {
            SetMsgLoggingMode(1);
            return RC_NO_MEMORY;
        }
    }
    int msgno = DpsRCMap::ciMap(rc);
    char text[NL_MSGTEXT_SIZE];
    // A spare insert: a mapped message may expect one.
    nlsprintf(text, unsigned(msgno), "");
    setLastError(text);
    if (Trace[TR_GENERAL])
        trPrintf(trSrcFile, __LINE__, "cgMsgFailed: lastErrMsg = %s, messageID = %d\n", status.lastError, msgno);
    SetMsgLoggingMode(1);
    if (rc != RC_EXCLUDED) {
        const char *fsName = fs && fs->fs ? fs->fs : "";
        const char *hl = fs && fs->hl ? fs->hl : "";
        bool rootFs = strcmp(fsName, "/") == 0 && (hl[0] == '\0' || hl[0] == '/');
        DcgRCLog::cgLog(unsigned(msgno), session, rc, rootFs ? "" : fsName, hl, fs && fs->ll ? fs->ll : "", 0);
    }
    return update(rc == RC_EXCLUDED ? BSTAT_INSPECTED : BSTAT_LASTERROR | BSTAT_FAILED | BSTAT_INSPECTED);
}

int DcgBackupStats::msgTimer(void *record)
{
    auto *r = static_cast<txnTimerReport_t *>(record);
    unsigned int flags = 0;
    if (!waitMessage) {
        GetTod(&currentTime);
        elapsed();
        flags |= BSTAT_ELAPSED;
    }
    if (r && r->kind == TXN_REPORT_DATAVERB) {
        status.transferred += r->bytes;
        status.transferMicros += r->micros;
        if (!waitMessage)
            flags |= BSTAT_TRANSFERRED | BSTAT_RATES;
    }
    if (r && showPercent && ((r->kind == TXN_REPORT_DATAVERB && r->flag == 1) || r->kind == TXN_REPORT_READ)) {
        objectSoFar += r->bytes;
        status.percent = status.objectSize == 0 ? 0 : int(Percent64(objectSoFar, status.objectSize));
        flags |= BSTAT_PERCENT;
    }
    if (skipConfirmed) {
        skipConfirmed = 0;
        update(flags);
        return TXN_RC_SKIPPED_BY_USER;
    }
    return update(flags);
}

int DcgBackupStats::msgInspected(TxnBlock *b)
{
    status.inspected++;
    unsigned int flags = 0;
    if (status.inspected <= REFRESH_FIRST || status.inspected >= lastRefresh + REFRESH_EVERY) {
        GetTod(&currentTime);
        elapsed();
        lastRefresh = status.inspected;
        objectTexts(b);
        flags = 0x1e1;
    }
    if (phase == BSTAT_PHASE_INSPECTING)
        return update(flags);
    phase = BSTAT_PHASE_INSPECTING;
    setStatusText(15182);
    return update(flags | BSTAT_STATUS);
}

int DcgBackupStats::msgMediaWait(TxnBlock *b)
{
    if (!b || b->rc != 0) {
        waitMessage = 1;
        return BA_NOTIFY_GO_ON;
    }
    const fileSpec_t *fs = b->fileSpec;
    char name[BSTAT_DIR_SIZE + BSTAT_PATH_SIZE + BSTAT_FILE_SIZE];
    const char *fsName = fs && fs->fs ? fs->fs : "";
    const char *hl = fs && fs->hl ? fs->hl : "";
    bool rootFs = strcmp(fsName, "/") == 0 && (hl[0] == '\0' || hl[0] == '/');
    snprintf(name, sizeof name, "%s%s%s", rootFs ? "" : fsName, hl, fs && fs->ll ? fs->ll : "");
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15662, "");
    GuiPrompts *prompts = guiPrompts();
    GuiWindow *parent = view ? view->cgGetWindowAsSupervisor() : nullptr;
    lastMountAnswer = prompts ? prompts->doMountPrompt(name, text, text, 0, 0, parent) : BA_NOTIFY_STOP;
    return lastMountAnswer;
}

int DcgBackupStats::msgReopen(unsigned short id, TxnBlock *b)
{
    phase = BSTAT_PHASE_REOPEN;
    unsigned int flags = BSTAT_STATUS;
    switch (id) {
    case TXN_NOTIFY_REOPEN_START:
        setStatusText(15187);
        setLastError(nlmessage(15188));
        flags |= BSTAT_LASTERROR;
        break;
    case TXN_NOTIFY_REOPEN_WAIT: {
        char text[NL_MSGTEXT_SIZE];
        nlsprintf(text, 15189, b && b->reopenText ? b->reopenText : "");
        copyText(status.statusText, sizeof status.statusText, text);
        GetTod(&currentTime);
        elapsed();
        flags |= BSTAT_ELAPSED;
        break;
    }
    case TXN_NOTIFY_REOPEN_NOTICE:
        setStatusText(15190);
        setLastError(nlmessage(15191));
        flags |= BSTAT_LASTERROR;
        break;
    case TXN_NOTIFY_REOPEN_DONE:
        status.lastError[0] = '\0';
        flags |= BSTAT_LASTERROR;
        break;
    default: break;
    }
    int a = update(flags);
    SwitchProcess(1);
    return a;
}

int DcgBackupStats::msgStatus(void *record)
{
    phase = BSTAT_PHASE_STATUS;
    const uint32 *words = static_cast<const uint32 *>(record);
    uint32 code = words ? words[2] : 0;
    if (code != 4 && code != 5)
        return BA_NOTIFY_GO_ON;
    setStatusText(code == 4 ? 5167 : 5168);
    int a = update(BSTAT_STATUS);
    SwitchProcess(1);
    return a;
}

int DcgBackupStats::cgHandleSkipButton(char *name)
{
    const auto *b = static_cast<const txnTimerReport_t *>(lastRecord);
    if (lastId != TXN_NOTIFY_TIMER || !b || b->kind != TXN_REPORT_DATAVERB)
        return 0;
    char text[NL_MSGTEXT_SIZE];
    char title[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15192, name ? name : "");
    nlsprintf(title, 15153, "");
    GuiPrompts *prompts = guiPrompts();
    skipConfirmed = prompts && prompts->alertString(text, 4, title) == 1 ? 1 : 0;
    return skipConfirmed ? TXN_RC_SKIPPED_BY_USER : RC_OK;
}

void DcgBackupStats::cgFinalStats()
{
    GetTod(&currentTime);
    elapsed();
    DcgEstimation::StoreTransferRate(status.backedUp, status.inspected, status.transferred, status.elapsedMicros,
                                     status.transferMicros, status.compression);
    setStatusText(stoppedByUser ? 15186 : 15185);
    update(0x109e1);
    if (status.inspected == 0)
        return;
    bool connected = session && IsConnected(session) != 0;
    uint8 evFlag = connected ? CU_EV_SERVER : 0;
    char count[35];
    auto logCount = [&](uint16 msgno, uint32_t value) {
        const char *t = numFormatInt32ToString(int32(value), count, sizeof count, 0);
        while (t && *t == ' ')
            t++;
        cuLogEvent(evFlag, session, msgno, t ? t : "");
        if (Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, msgno, t ? t : "");
    };
    auto logText = [&](uint16 msgno, const char *t) {
        cuLogEvent(evFlag, session, msgno, t);
        if (Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, msgno, t);
    };
    uint32 high = uint32(status.transferred >> 32), low = uint32(status.transferred);
    logCount(14952, status.inspected);
    logCount(status.operation == STAT_OP_BACKUP ? 14954 : 14953, status.backedUp);
    logCount(14958, status.updated);
    logCount(14960, status.rebound);
    logCount(14957, status.deleted);
    logCount(14959, status.failed);
    char text[64];
    logText(14961, numFormatUint64ToMegKB(high, low, text, sizeof text, 8));
    if (Trace[TR_GENERAL])
        trPrintf(trSrcFile, __LINE__, "transferred bytes: %llu\n", (unsigned long long)status.transferred);
    // The line says a time in seconds: the data transfer time, not a rate.
    snprintf(text, sizeof text, "%.2f", status.transferMicros / 1000000.0);
    logText(14963, text);
    logText(14966, numCalcXferRate(high, low, status.transferMicros, text, sizeof text));
    logText(14967, numCalcXferRate(high, low, status.elapsedMicros, text, sizeof text));
    snprintf(text, sizeof text, "%d", status.compression);
    logText(14968, text);
    char when[NUM_TIME_TEXT_SIZE];
    logText(14964, numFormatNfTimeToString(&status.elapsedTime, when));
    if (Trace[TR_GENERAL] && status.backedUp != 0) {
        uint64_t average = status.objectBytes / status.backedUp;
        trNlsPrintf(trSrcFile, __LINE__, 14962,
                    numFormatUint64ToMegKB(uint32(average >> 32), uint32(average), text, sizeof text, 8));
    }
    if (connected)
        sessFlushVerb(session);
}
