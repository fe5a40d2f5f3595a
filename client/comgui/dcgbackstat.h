// DcgBackupStatus and DcgBackupStats: the figures of a backup, archive or archive-delete run and the engine's notify sink that keeps them and shows them.
#pragma once
#include <cstdint>
#include "client/comgui/dcgtree.h"
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

class DcgActivityController;
class DcgBaseController;
class FailedListIf;
struct LinkedList_t;
struct Sess_o;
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
    cliFuncState_t operation;
    uint32_t inspected;
    uint32_t expired;
    uint32_t backedUp;
    uint32_t failed;
    LinkedList_t *failedList;     // FailedObjInfo rows; made at the first failure
    int32_t failedPool;           // holds the rows; -1 until then
    uint32_t deleted;
    uint32_t rebound;
    uint32_t updated;
    nfDate elapsedTime;           // hours, minutes, seconds
    double elapsedMicros;
    double transferMicros;
    double reserved;
    uint64_t transferred;
    uint64_t objectSize;
    uint64_t sentBytes;
    uint64_t objectBytes;
    char dirText[BSTAT_DIR_SIZE];
    char pathText[BSTAT_PATH_SIZE];
    char fileText[BSTAT_FILE_SIZE];
    char lastError[BSTAT_ERROR_SIZE];
    char statusText[BSTAT_STATUS_SIZE];
    int percent;
    int compression;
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

    const DcgBackupStatus &cgGetStatus() const { return status; }
    LinkedList_t *cgGetFailedList() const { return status.failedList; }
    hvBool_t cgStoppedByUser() const { return stoppedByUser; }
    int cgGetPhase() const { return phase; }
    int cgGetLastMountAnswer() const { return lastMountAnswer; }

private:
    int update(unsigned int flags);
    void elapsed();
    void objectTexts(const TxnBlock *block);
    void setStatusText(unsigned msgno);
    void setLastError(const char *text);
    // Appends a failed-list row for msgno and object name; 0 or 102.
    int addFailed(int msgno, const char *objectName);
    int msgStart(TxnBlock *b);
    int msgCommitted(TxnBlock *b);
    int msgFailed(TxnBlock *b);
    int msgTimer(void *record);
    int msgInspected(TxnBlock *b);
    int msgMediaWait(TxnBlock *b);
    int msgReopen(unsigned short id, TxnBlock *b);
    int msgStatus(void *record);
    // The archived local file is removed when it is unchanged; otherwise it is listed.
    unsigned int deleteArchived(TxnBlock *b);

    DcgBackupStatus status;
    DcgBaseController *controller;
    DcgActivityController *view;
    FailedListIf *failedView;
    uint64_t threshold;           // objects from this size on show their percent
    timeValue startTime;
    timeValue currentTime;
    uint32_t lastRefresh;         // inspected count at the last path refresh
    hvBool_t flag;
    hvBool_t waitMessage;
    int lastMountAnswer;
    int phase;
    uint64_t objectSoFar;
    unsigned short lastId;
    void *lastRecord;
    hvBool_t showPercent;
    hvBool_t stoppedByUser;
    hvBool_t skipConfirmed;
    Sess_o *session;
};
