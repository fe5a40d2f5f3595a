// The scheduler object SchedObj, its private state and the current-schedule record.
#pragma once
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

struct Sess_o;
struct AcceptorObj;
struct clientOptions;
struct SchedObj;

// Room of the current schedule's texts, NUL included.
enum {
    SCH_NAME_SIZE = 31,               // up to 30 bytes
    SCH_ACTION_WORD_SIZE = 14,
    SCH_CMD_TEXT_SIZE = 512,          // options, objects: up to 511 bytes
    SCH_ADDR_SIZE = 65,
    SCH_PORT_SIZE = 35,
    SCH_PREPOST_SIZE = 1280,
    SCH_CMDLINE_SIZE = 2048           // the command line handed to the callback
};

// Scheduling modes (the SCHEDMODE values) and the server's modes.
enum { SCH_MODE_POLLING = 1, SCH_MODE_PROMPTED = 2 };
enum { SCH_SRV_EITHER = 0, SCH_SRV_POLLING = 1, SCH_SRV_PROMPTED = 2, SCH_SRV_NEITHER = 3 };

// The states of the scheduler's loop.
enum {
    SCH_ST_NONE = 0, SCH_ST_SLEEP_QUERY = 1, SCH_ST_SLEEP_EXECUTE = 2, SCH_ST_SLEEP_RETRY = 3,
    SCH_ST_QUERY = 4, SCH_ST_EXECUTE = 5, SCH_ST_WAIT_SERVER = 6, SCH_ST_WRITE_TIMER = 7,
    SCH_ST_STOP = 8
};

// Action codes of the server and their words (srvCmdList).
enum { SCH_ACTION_COMMAND = 6, SCH_ACTION_MAX = 6 };
extern const char *const srvCmdList[SCH_ACTION_MAX + 1];

// The current schedule, filled from the server's pending-schedule answer.
typedef struct schedCmd_t {
    char name[SCH_NAME_SIZE];
    int16 nameLen;                     // 0: no schedule pending
    nfDate start;                      // start of the window
    uint32 startDelay;                 // minutes until it starts; 0: it has started
    char action[SCH_ACTION_WORD_SIZE];
    char options[SCH_CMD_TEXT_SIZE];
    char objects[SCH_CMD_TEXT_SIZE];
    int16 retryCount;                  // overrides; negative when the server gives none
    int16 retryPeriod;
    int16 queryPeriod;
    uint32 serverMode;
} schedCmd_t;

// The command callback: 0 success, 4 a result that ends retries too, else a failure.
typedef int16 (*schCmdCallback_t)(char *commandLine, void *data);

typedef struct schedPriv_t {
    uint32 state;
    schedCmd_t cmd;
    uint16 mode;
    uint16 agreedMode;
    uint32 lastSchedMode;
    int16 retryCount, retryPeriod, queryPeriod;
    uint32 running;
    uint32 sleepLength;                // minutes
    hvTimer_t *timer;
    uint32 immediateSleep;
    uint32 externalTimer;
    char *timerFileName;
    uint32 executeOnWake;
    Sess_o *sess;
    schCmdCallback_t cmdCallback;
    void *cmdCallbackData;
    hvSleepCallback_t sleepCallback;
    void *sleepCallbackData;
    char clientAddress[SCH_ADDR_SIZE];
    char listenPort[SCH_PORT_SIZE];
    AcceptorObj *acceptor;
    char preCmd[SCH_PREPOST_SIZE];
    char postCmd[SCH_PREPOST_SIZE];
    // Which pre/post command the schedule's own options gave, and whether it is waited for.
    int32 S_PreCmd, S_PostCmd, S_waitforPreCmd, S_waitforPostCmd;
    SchedObj *self;
} schedPriv_t;

struct SchedObj {
    RetCode (*InitScheduler)(SchedObj *obj);                                    // 0
    RetCode (*Scheduler)(SchedObj *obj);                                        // 1
    RetCode (*DoState)(SchedObj *obj);                                          // 2
    RetCode (*ExecuteSchedule)(SchedObj *obj);                                  // 3
    RetCode (*QueryPendingSchedule)(SchedObj *obj);                             // 4
    schedCmd_t *(*GetCurrentSchedule)(SchedObj *obj);                           // 5
    void (*UseImmediateSleeps)(SchedObj *obj, uint32 flag);                     // 6
    RetCode (*UseExternalTimer)(SchedObj *obj, const char *fileName);           // 7
    int (*QuerySchedules)(Sess_o *sess);                                        // 8
    schedPriv_t *priv;
};

// The object, or null (nothing left allocated) when memory runs out.
SchedObj *new_SchedObj(Sess_o *sess, schCmdCallback_t cmdCallback, void *cmdCallbackData,
                       hvSleepCallback_t sleepCallback, void *sleepCallbackData);
void delete_SchedObj(SchedObj *obj);
RetCode InitScheduler(SchedObj *obj);
// Chooses polling or prompted mode from SCHEDMODE; 0, or the acceptor's initialisation failure
// (the scheduler then polls).
RetCode InitSchedulerMode(SchedObj *obj, clientOptions *options);
RetCode Scheduler(SchedObj *obj);
schedCmd_t *GetCurrentSchedule(SchedObj *obj);
void UseImmediateSleeps(SchedObj *obj, uint32 flag);
// Keeps a copy of the timer file's name, reads its execute-on-wake flag, and makes the
// scheduler write the file instead of sleeping. 0 or 102.
RetCode UseExternalTimer(SchedObj *obj, const char *fileName);

// The state machine (schstate.cpp).
RetCode DoState(SchedObj *obj);
RetCode QueryPendingSchedule(SchedObj *obj);
RetCode ExecuteSchedule(SchedObj *obj);
RetCode ReopenSchedSessionHandler(Sess_o *sess);
// 1 when the time ran out, 0 when the sleep callback ended it early.
int NightyNight(schedPriv_t *priv, uint32 minutes);
void CloseSchedSession(schedPriv_t *priv, Sess_o *sess);
uint32 DoCommand(schedPriv_t *priv);
int osCmdExecute(schedPriv_t *priv, const char *command, int wait);
uint32 ReportResults(schedPriv_t *priv, Sess_o *sess, int32 result, int16 retryPeriod);
void CheckForCompleteAction(schedPriv_t *priv, Sess_o *sess);
void ProcessGetSchedErr(schedPriv_t *priv, RetCode rc);
void DisplayCmd(schedPriv_t *priv, const schedCmd_t *cmd);
// Builds the callback's command line of a schedule into line (SCH_CMDLINE_SIZE bytes):
// 0; 1 when the options do not begin with "-" (*badAt points at them); 2 when the line would
// not fit.
int schBuildCmdLine(const schedCmd_t *cmd, char *line, const char **badAt);
// The query period in minutes; a period below 1 hour counts as 1 so that the loop always
// sleeps before it asks again.
uint32 schQueryMinutes(int16 queryPeriodHours);
