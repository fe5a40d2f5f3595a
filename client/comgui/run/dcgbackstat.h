// DcgBackupStatus and DcgBackupStats: the figures of a backup, archive or archive-delete run and the engine's notify sink that keeps them and shows them.
#pragma once
#include <cstdint>
// The model declares what both sinks take: the view, the failed-objects window, the session.
#include "client/comgui/run/dcgrunstat.h"

class DcgBaseController;
struct TxnBlock;

// What changed since the last update of the progress window.
enum : unsigned int {
    BSTAT_INSPECTED = 0x1, BSTAT_EXPIRED = 0x2, BSTAT_BACKEDUP = 0x4, BSTAT_FAILED = 0x8,
    BSTAT_ELAPSED = 0x20, BSTAT_DIR_LOW = 0x40, BSTAT_DIR_HIGH = 0x80, BSTAT_FILE = 0x100,
    BSTAT_SIZE = 0x200, BSTAT_TRANSFERRED = 0x400, BSTAT_RATES = 0x800, BSTAT_PERCENT_ZERO = 0x1000,
    BSTAT_PERCENT = 0x2000, BSTAT_COMPRESSION = 0x4000, BSTAT_LASTERROR = 0x8000, BSTAT_STATUS = 0x10000,
    BSTAT_UPDATED = 0x20000, BSTAT_REBOUND = 0x40000, BSTAT_DELETED = 0x80000,
    // Every field but the percent reset.
    BSTAT_ALL = 0xfefff
};

// The operations a backup-kind progress window serves.
enum { STAT_OP_BACKUP = 2, STAT_OP_ARCHIVE = 3, STAT_OP_ARCHDEL = 4 };

enum { BSTAT_DIR_SIZE = 1024, BSTAT_PATH_SIZE = 1024, BSTAT_FILE_SIZE = 257, BSTAT_ERROR_SIZE = 501,
       BSTAT_STATUS_SIZE = 3586 };

// The run's figures; only the sink writes them, the windows get copies.
struct DcgBackupStatus {
    cliFuncState_t operation = 0;
    uint32_t inspected = 0;
    uint32_t expired = 0;
    uint32_t backedUp = 0;
    uint32_t failed = 0;
    LinkedList_t *failedList = nullptr;   // FailedObjInfo rows; made at the first failure
    int32_t failedPool = -1;              // holds the rows; -1 until then
    uint32_t deleted = 0;
    uint32_t rebound = 0;
    uint32_t updated = 0;
    nfDate elapsedTime{};                 // hours, minutes, seconds
    double elapsedMicros = 0;
    double transferMicros = 0;
    double reserved = 0;
    uint64_t transferred = 0;
    uint64_t objectSize = 0;
    uint64_t sentBytes = 0;
    uint64_t objectBytes = 0;
    char dirText[BSTAT_DIR_SIZE] = {};
    char pathText[BSTAT_PATH_SIZE] = {};
    char fileText[BSTAT_FILE_SIZE] = {};
    char lastError[BSTAT_ERROR_SIZE] = {};
    char statusText[BSTAT_STATUS_SIZE] = {};
    int percent = 0;
    int compression = 0;
};

// Phases of a run; a change of phase shows a new status text.
enum { BSTAT_PHASE_STATUS = 0, BSTAT_PHASE_SENDING = 1, BSTAT_PHASE_SENDING_AFTER_WAIT = 2,
       BSTAT_PHASE_INSPECTING = 3, BSTAT_PHASE_REOPEN = 4 };

class DcgBackupStats {
public:
    DcgBackupStats(DcgBaseController *controller, Sess_o *session, cliFuncState_t operation, hvBool_t flag);
    virtual ~DcgBackupStats();
    virtual void cgSetActivityView(DcgActivityController *view);
    virtual void cgDestroyActivityView();
    virtual void cgSetFailedListView(FailedListIf *view);
    virtual void cgInitBackupStatus();
    virtual void cgFinalStats();
    // 159 when the user confirmed skipping the object being sent, else 0.
    virtual int cgHandleSkipButton(char *name);
    virtual void cgRedisplayStats();

    // The notify function given to the engine; user is the sink.
    static int cgBackStatusCallbackInterface(int msgId, void *record, void *user);
    int cgBackStatusCallbackRoutine(unsigned short msgId, void *record);

    const DcgBackupStatus &cgGetStatus() const { return model.status; }
    LinkedList_t *cgGetFailedList() const { return model.status.failedList; }
    hvBool_t cgStoppedByUser() const { return stoppedByUser; }
    int cgGetPhase() const { return phase; }
    int cgGetLastMountAnswer() const { return lastMountAnswer; }

private:
    void objectTexts(const TxnBlock *block);
    // Appends a failed-list row for msgno and object name; 0 or 102.
    int addFailed(int msgno, const char *objectName);
    int msgStart(TxnBlock *b);
    int msgCommitted(TxnBlock *b);
    int msgFailed(TxnBlock *b);
    int msgTimer(void *record);
    int msgInspected(TxnBlock *b);
    int msgMediaWait(TxnBlock *b);
    int msgReopen(int step, TxnBlock *b);
    int msgStatus(void *record);
    // The archived local file is removed when it is unchanged; otherwise it is listed.
    unsigned int deleteArchived(TxnBlock *b);

    DcgRunStatsModel<DcgBackupStatus> model;
    DcgBaseController *controller = nullptr;
    uint64_t threshold = 0;       // objects from this size on show their percent
    uint32_t lastRefresh = 0;     // inspected count at the last path refresh
    hvBool_t flag = 0;
    hvBool_t waitMessage = 0;
    int lastMountAnswer = 0;
    int phase = 0;
    uint64_t objectSoFar = 0;
    unsigned short lastId = 0;
    void *lastRecord = nullptr;
    hvBool_t showPercent = 0;
    hvBool_t stoppedByUser = 0;
    hvBool_t skipConfirmed = 0;
};
