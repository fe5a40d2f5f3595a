// DcgRestoreStatus and DcgRestoreStats: the figures of a restore or retrieve run and the engine's notify sink that keeps them, asks the run's questions and shows them.
#pragma once
#include <cstdint>
// The model declares what both sinks take: the view, the failed-objects window, the session.
#include "client/comgui/run/dcgrunstat.h"

class DcgBaseController;
struct CorrSTable;
struct rCallBackData;

// What changed since the last update of a restore progress window.
enum : unsigned int {
    RSTAT_PROCESSED = 0x1, RSTAT_LASTERROR = 0x2, RSTAT_RESTORED = 0x4, RSTAT_FAILED = 0x8,
    RSTAT_ELAPSED = 0x20, RSTAT_DIR_LOW = 0x40, RSTAT_DIR_HIGH = 0x80, RSTAT_FILE = 0x100,
    RSTAT_SIZE = 0x200, RSTAT_BYTES = 0x400, RSTAT_RATES = 0x800, RSTAT_PERCENT_ZERO = 0x1000,
    RSTAT_PERCENT = 0x2000, RSTAT_STATUS = 0x4000,
    RSTAT_ALL = 0x6fff
};

// The operations a restore-kind progress window serves.
enum { RSTAT_OP_RESTORE = 5, RSTAT_OP_RETRIEVE = 6 };

enum { RSTAT_DIR_SIZE = 1024, RSTAT_PATH_SIZE = 1024, RSTAT_FILE_SIZE = 257, RSTAT_ERROR_SIZE = 500,
       RSTAT_STATUS_SIZE = 3583 };

// The run's figures; only the sink writes them, the windows and the transfer-rate store get copies.
struct DcgRestoreStatus {
    cliFuncState_t operation = 0;         // 5 restore, 6 retrieve
    uint32_t processed = 0;               // restored, failed, or existing and left
    uint32_t restored = 0;
    uint32_t failed = 0;
    uint32_t reserved = 0;
    LinkedList_t *failedList = nullptr;   // FailedObjInfo rows; made at the first failure
    int32_t failedPool = -1;              // holds the rows; -1 until then
    nfDate elapsedTime{};                 // hours, minutes, seconds
    double elapsedMicros = 0;
    double networkMicros = 0;             // the engine's data transfer time
    double reserved2 = 0;
    uint64_t bytes = 0;                   // object data received
    uint64_t objectSize = 0;
    char dirText[RSTAT_DIR_SIZE] = {};
    char pathText[RSTAT_PATH_SIZE] = {};
    char fileText[RSTAT_FILE_SIZE] = {};
    char lastError[RSTAT_ERROR_SIZE] = {};
    char statusText[RSTAT_STATUS_SIZE] = {};
    int percent = 0;
};

// Phases of a run; they only steer the status texts.
enum { RSTAT_PHASE_NONE = 0, RSTAT_PHASE_RESTORING = 1, RSTAT_PHASE_AFTER_WAIT = 2, RSTAT_PHASE_WAITING = 4,
       RSTAT_PHASE_REOPEN = 5 };

class DcgRestoreStats {
public:
    // flag is kept for the callers' sake; nothing reads it. corrTable (not owned) names the
    // server's file spaces in the file-exists prompt.
    DcgRestoreStats(DcgBaseController *controller, Sess_o *session, cliFuncState_t operation, hvBool_t flag,
                    CorrSTable *corrTable);
    virtual ~DcgRestoreStats();
    virtual void cgSetFailedListView(FailedListIf *view);
    virtual void cgSetActivityView(DcgActivityController *view);
    virtual void cgDestroyActivityView();
    // Clears the figures; msg > 0 becomes the status text.
    virtual void cgInitRestoreStatus(int msg);
    virtual void cgFinalStats();
    // 159 when the user confirmed skipping the object whose data arrives, else 0. prompt: the
    // run asks before replacing files (the question then says what a skip leaves).
    virtual int cgHandleSkipButton(char *name, hvBool_t prompt);
    virtual void cgRedisplayStats();

    // The notify function given to new_RestoreObj; user is the sink.
    static int cgRestStatusCallbackInterface(int msgId, rCallBackData *data, void *user, int rc, uint64 bytes,
                                             double micros, int kind);
    int cgRestStatusCallbackRoutine(int msgId, rCallBackData *data, int rc, uint64 bytes, double micros, int kind);

    const DcgRestoreStatus &cgGetStatus() const { return model.status; }
    LinkedList_t *cgGetFailedList() const { return model.status.failedList; }
    hvBool_t cgStoppedByUser() const { return stopped; }
    int cgGetPhase() const { return phase; }

private:
    void lastErrorFromRc(int rc);
    // The object's names as the progress window shows them and the full name of the events.
    void objectTexts(const rCallBackData *d);
    void fullName(const rCallBackData *d, char *out, size_t size);
    // Appends a failed-list row for rc; lastError becomes its text.
    void cgAddToFailedList(const rCallBackData *d, int rc);
    void logEvent(const rCallBackData *d, uint16 msgno);
    // A failure that counts as processed and failed, with its row and event.
    void countFailure(const rCallBackData *d, int rc, int listRc, uint16 event);
    int msgRestoring(const rCallBackData *d);
    int msgFileExists(const rCallBackData *d, bool accessDenied, int rc);
    int askFileExists(const rCallBackData *d, hvBool_t accessDenied);
    int msgMount(const rCallBackData *d);
    int msgWakeup(uint64 bytes, double micros, int kind);
    int msgReopen(int step, const rCallBackData *d);

    DcgRunStatsModel<DcgRestoreStatus> model;
    DcgBaseController *controller = nullptr;
    CorrSTable *corrTable = nullptr;
    uint64_t threshold = 0;       // objects from this size on show their percent
    timeValue lastSwitch{};       // the display's last catch-up
    double callbackMicros = 0;    // time spent inside the callback (prompts included)
    hvBool_t waitMessage = 0;
    int phase = 0;
    uint64_t objectSoFar = 0;
    hvBool_t showPercent = 0;
    hvBool_t diskFullReported = 0;
    hvBool_t stopped = 0;
    hvBool_t skipConfirmed = 0;
    int lastId = 0;
    hvBool_t promptShown = 0;
    hvBool_t flag = 0;
};
