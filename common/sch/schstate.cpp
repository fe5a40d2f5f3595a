// The scheduler's states: sleeps, the pending-schedule query, execution with its notices and report, the wait for the server's prompt.
#include <cstdio>
#include <cstring>
#include "common/com/acceptor.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/filem/fmprescan.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrc.h"
#include "common/cu/cuoptsrvr.h"
#include "common/sch/schobj.h"
#include "common/sch/schprune.h"
#include "common/sch/schtimer.h"
#include "common/sch/schverbs.h"
#include "common/unx/pscmdst.h"
#include "common/unx/psproc.h"
#include "common/com/commsock.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "schstate.cpp";

enum { SRV_BIT_ENHANCED = 6 };
enum { SESS_TYPE_BACKUP = 4, SESS_TYPE_SCHEDULED = 5 };
// A refused result report waits at least the retry period, doubling up to a day.
enum { SCH_REPORT_MAX_DELAY = 24 * 60 };

static clientOptions *optionsOf(schedPriv_t *p)
{
    return p->sess->sessGetOptions(p->sess);
}

uint32 schQueryMinutes(int16 queryPeriodHours)
{
    return queryPeriodHours < 1 ? 60u : (uint32)queryPeriodHours * 60u;
}

// A retry period of 0 (a server override) would make every retry a tight loop.
static uint32 retryMinutes(int16 retryPeriod)
{
    return retryPeriod < 1 ? 1u : (uint32)retryPeriod;
}

int NightyNight(schedPriv_t *p, uint32 minutes)
{
    if (minutes < 60) {
        if (minutes == 1)
            nlprintf(11244);
        else
            nlprintf(11245, (int)minutes);
    } else {
        uint32 hours = minutes / 60, rest = minutes % 60;
        if (hours == 1)
            nlprintf(11268);
        else
            nlprintf(11269, (int)hours);
        if (rest == 0)
            nlprintf(11272);
        else if (rest == 1)
            nlprintf(11270);
        else
            nlprintf(11271, (int)rest);
    }
    return hvkSleep(minutes * 60, p->sleepCallbackData, p->sleepCallback);
}

void CloseSchedSession(schedPriv_t *, Sess_o *sess)
{
    if (sess->sessIsSignedOn(sess))
        sess->sessClose(sess);
    sess->sessTerminate(sess);
}

// States 1, 2 and 3: announce, sleep (in-process unless immediate sleeps are off), then go on
// once the timer has run out.
static void HandleSleepState(schedPriv_t *p, uint32 *next)
{
    static const unsigned stateMsg[4] = {0, 11239, 11237, 11236};
    uint32 successor = p->state == SCH_ST_SLEEP_EXECUTE ? SCH_ST_EXECUTE : SCH_ST_QUERY;
    if (p->sleepLength == 0) {
        *next = successor;
        return;
    }
    if (p->timer == nullptr) {
        nlprintf(stateMsg[p->state]);
        p->timer = hvCreateTimer();
        if (p->timer == nullptr) {
            nlprintf(1075);
            p->running = 0;
            return;
        }
        hvStartTimer(p->timer, p->sleepLength * 60);
        if (p->immediateSleep == 1)
            p->running = (uint32)NightyNight(p, p->sleepLength);
    }
    if (hvHasTimerPopped(p->timer)) {
        hvDestroyTimer(p->timer);
        p->timer = nullptr;
        *next = successor;
    }
}

void DisplayCmd(schedPriv_t *, const schedCmd_t *cmd)
{
    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    dateFmt(&cmd->start, dateText, timeText);
    nlprintf(11247);
    nlprintf(11248);
    nlprintf(11249, cmd->name);
    nlprintf(11250, cmd->action);
    nlprintf(11251, cmd->objects);
    nlprintf(11252, cmd->options);
    nlprintf(11253, timeText, dateText);
    nlprintf(11248);
}

void ProcessGetSchedErr(schedPriv_t *, RetCode rc)
{
    static const struct { RetCode rc; unsigned msg; } table[] = {
        {RC_COMM_FAILED, 1017}, {51, 1351}, {52, 1352}, {53, 1353}, {54, 1354}, {55, 1355},
        {56, 1356}, {57, 1357}, {58, 1358}, {59, 1359}, {61, 1361}, {62, 1362}, {63, 1363},
        {64, 1365}, {65, 1364}, {66, 1366}, {67, 1368}, {69, 1369}, {70, 1367}, {174, 1023}};
    for (const auto &row : table) {
        if (row.rc == rc) {
            // The sign-on texts end without a line end.
            nlfprintf(stderr, row.msg);
            fputc('\n', stderr);
            return;
        }
    }
    nlfprintf(stderr, 1029);
}

static void logSchedMessage(unsigned msgNum)
{
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, msgNum);
    LogSchedMsg(text);
}

RetCode QueryPendingSchedule(SchedObj *obj)
{
    schedPriv_t *p = obj->priv;
    Sess_o *sess = p->sess;
    RetCode rc = CheckSession(sess, 0);
    if (rc != 0)
        return rc;
    if (sess->sessTestFuncMap(sess, SRV_BIT_ENHANCED)) {
        // The server's values replace those of the last query, as at every sign-on.
        if (optionObjectP != nullptr)
            optionObjectP->optTypeFreeOptions(optionObjectP,
                                              OPT_SRC_SERVER_DEF | OPT_SRC_SERVER_FORCE);
        rc = optSendQuery(sess);
        if (rc == RC_NOTHING_FOUND)
            rc = 0;
        if (rc != 0) {
            TRACE(TR_CONFIG, "QueryPendingSchedule(): optSendQuery(): reasoncode = %d \n", (int)rc);
            return rc;
        }
    }
    clientOptions *o = optionsOf(p);
    if (o != nullptr) {
        uint32 schedMode = (uint32)o->schedmode;
        if (schedMode != p->mode && schedMode != p->lastSchedMode)
            InitSchedulerMode(obj, o);
        p->lastSchedMode = schedMode;
    }
    logSchedMessage(11430);
    rc = cuGetSchedCmd(sess, &p->cmd, p->mode, p->listenPort, p->clientAddress);
    if (rc == 0) {
        schedCmd_t *c = &p->cmd;
        if (c->retryCount >= 0) {
            p->retryCount = c->retryCount;
            if (o != nullptr)
                o->maxcmdretries = c->retryCount;
        }
        if (c->retryPeriod >= 0) {
            p->retryPeriod = c->retryPeriod;
            if (o != nullptr)
                o->retryperiod = c->retryPeriod;
        }
        if (c->queryPeriod >= 0) {
            p->queryPeriod = c->queryPeriod;
            if (o != nullptr)
                o->queryschedperiod = c->queryPeriod;
        }
        if (p->mode == SCH_MODE_POLLING) {
            if (c->serverMode == SCH_SRV_EITHER || c->serverMode == SCH_SRV_POLLING)
                p->agreedMode = SCH_MODE_POLLING;
            else
                rc = c->serverMode == SCH_SRV_NEITHER ? RC_SCH_MODE_NEITHER : RC_SCH_MODE_POLLING;
        } else {
            if (c->serverMode == SCH_SRV_EITHER || c->serverMode == SCH_SRV_PROMPTED)
                p->agreedMode = SCH_MODE_PROMPTED;
            else
                rc = RC_SCH_MODE_PROMPTED;
        }
    }
    logSchedMessage(11431);
    return rc;
}

static void HandleQueryState(SchedObj *obj, uint32 *next)
{
    schedPriv_t *p = obj->priv;
    nlprintf(11235);
    RetCode rc = QueryPendingSchedule(obj);
    switch (rc) {
    case RC_SCH_MODE_NEITHER: nlprintf(1819); break;
    case 0:
        if (p->cmd.nameLen < 1)
            nlprintf(11246, "");
        else
            DisplayCmd(p, &p->cmd);
        break;
    case RC_SIGNON_PSWD_EXPIRED: nlprintf(11344); break;
    case RC_SCH_MODE_POLLING: nlprintf(11336); break;
    case RC_SCH_MODE_PROMPTED: nlprintf(11337); break;
    default: break;
    }
    if (rc == RC_SIGNON_PSWD_EXPIRED || rc == RC_SIGNON_NODE_UNKNOWN || rc == RC_AUTH_FAILURE) {
        p->running = 0;
        *next = SCH_ST_STOP;
        return;
    }
    if (rc != 0) {
        ProcessGetSchedErr(p, rc);
        CloseSchedSession(p, p->sess);
        p->sleepLength = retryMinutes(p->retryPeriod);
        *next = SCH_ST_SLEEP_RETRY;
        return;
    }
    clientOptions *o = optionsOf(p);
    if (o != nullptr) {
        p->queryPeriod = o->queryschedperiod;
        p->retryCount = o->maxcmdretries;
        p->retryPeriod = o->retryperiod;
    }
    uint32 queryMinutes = schQueryMinutes(p->queryPeriod);
    hvBool_t pending = p->cmd.nameLen > 0 ? bTrue : bFalse;
    // Execute-on-wake applies to a schedule still pending: with none there is nothing to run
    // and no result to report.
    if (pending && (p->cmd.startDelay == 0 || p->executeOnWake == 1)) {
        p->executeOnWake = 0;
        *next = SCH_ST_EXECUTE;
        return;
    }
    if (!pending)
        p->executeOnWake = 0;
    if (p->agreedMode == SCH_MODE_PROMPTED) {
        *next = SCH_ST_WAIT_SERVER;
        return;
    }
    CloseSchedSession(p, p->sess);
    if (pending && p->cmd.startDelay <= queryMinutes) {
        p->sleepLength = p->cmd.startDelay;
        p->executeOnWake = p->externalTimer ? 1 : p->executeOnWake;
        *next = p->externalTimer ? SCH_ST_WRITE_TIMER : SCH_ST_SLEEP_EXECUTE;
    } else {
        p->sleepLength = queryMinutes;
        if (p->externalTimer)
            p->executeOnWake = 0;
        *next = p->externalTimer ? SCH_ST_WRITE_TIMER : SCH_ST_SLEEP_QUERY;
    }
}

int osCmdExecute(schedPriv_t *, const char *command, int wait)
{
    int status = psCmdExecute(command, wait);
    if (status == (int)RC_CMD_FORK_FAILED) {
        nlprintf(1821, command);
        // The command did not run: not a success for a Command action.
        return (int)RC_CMD_FORK_FAILED;
    }
    return wait ? psCmdExitCode(status) : status;
}

int schBuildCmdLine(const schedCmd_t *cmd, char *line, const char **badAt)
{
    *badAt = nullptr;
    line[0] = '\0';
    const char *options = cmd->options;
    while (*options == ' ' || *options == '\t')
        options++;
    if (*options != '\0' && *options != '\n' && *options != '-') {
        *badAt = options;
        return 1;
    }
    const char *objects = cmd->objects;
    while (*objects == ' ' || *objects == '\t')
        objects++;
    hvBool_t isCommand = strcmp(cmd->action, srvCmdList[SCH_ACTION_COMMAND]) == 0 ? bTrue : bFalse;
    int n = snprintf(line, SCH_CMDLINE_SIZE, "%s %s %s", cmd->action, options,
                     isCommand ? "" : objects);
    if (n < 0 || n >= SCH_CMDLINE_SIZE) {
        line[0] = '\0';
        return 2;
    }
    return 0;
}

// The pre- or post-schedule command: the schedule's own, else the option's.
static void runPrePost(schedPriv_t *p, int32 given, const char *buffer, int32 waitGiven,
                       const char *waitOption, const char *noWaitOption)
{
    const char *text = given ? buffer : waitOption;
    int wait = given ? waitGiven : 1;
    if (text == nullptr || text[0] == '\0') {
        text = noWaitOption;
        wait = 0;
    }
    if (text == nullptr || text[0] == '\0')
        return;
    nlprintf(11282, text);
    int status = osCmdExecute(p, text, wait);
    if (wait)
        nlprintf(11283, status);
}

// The schedule's own PRE/POST(N)SCHEDULECMD values into the private part.
static void scanPrePost(schedPriv_t *p, const char *line)
{
    clPreScanRow_t table[] = {
        {"PRENSCHEDULECMD", nullptr, 4}, {"PRESCHEDULECMD", nullptr, 4},
        {"POSTNSCHEDULECMD", nullptr, 5}, {"POSTSCHEDULECMD", nullptr, 5},
        {nullptr, nullptr, 0}};
    enum { PREN, PRE, POSTN, POST };
    p->S_PreCmd = p->S_PostCmd = 0;
    if (clPreScan(table, line) == 0) {
        if (table[PRE].value != nullptr || table[PREN].value != nullptr) {
            p->S_PreCmd = 1;
            p->S_waitforPreCmd = table[PRE].value != nullptr ? 1 : 0;
            snprintf(p->preCmd, sizeof(p->preCmd), "%s",
                     table[PRE].value != nullptr ? table[PRE].value : table[PREN].value);
        }
        if (table[POST].value != nullptr || table[POSTN].value != nullptr) {
            p->S_PostCmd = 1;
            p->S_waitforPostCmd = table[POST].value != nullptr ? 1 : 0;
            snprintf(p->postCmd, sizeof(p->postCmd), "%s",
                     table[POST].value != nullptr ? table[POST].value : table[POSTN].value);
        }
    }
    clPreScanFree(table);
}

// The start notice; on refusal or failure the session is closed and 1814/1815 shown.
static RetCode sendStartNotice(schedPriv_t *p)
{
    RetCode rc = cuSendStartOp(p->sess, &p->cmd);
    if (rc != 0) {
        CloseSchedSession(p, p->sess);
        nlprintf(1814, p->cmd.name);
        nlprintf(1815);
    }
    return rc;
}

// Between attempts: close, announce, sleep the retry period. The new keep-running value.
static uint32 retrySleep(schedPriv_t *p, hvBool_t announceAfterCut)
{
    CloseSchedSession(p, p->sess);
    nlprintf(11240);
    uint32 keep = (uint32)NightyNight(p, retryMinutes(p->retryPeriod));
    if (keep != 0 || announceAfterCut)
        nlprintf(11241, p->cmd.name);
    return keep;
}

uint32 DoCommand(schedPriv_t *p)
{
    Sess_o *sess = p->sess;
    schedCmd_t *cmd = &p->cmd;
    clientOptions *o = optionsOf(p);
    uint32 keep = 1;
    int32 result = 1;
    int32 budget = p->retryCount;
    static char line[SCH_CMDLINE_SIZE];
    const char *badAt = nullptr;
    int built = schBuildCmdLine(cmd, line, &badAt);
    if (built == 1) {
        nlprintf(1038, badAt);
        nlprintf(1820);
        return ReportResults(p, sess, 4, p->retryPeriod);
    }
    if (built == 2) {
        nlprintf(11399, SCH_CMDLINE_SIZE - 1);
        return ReportResults(p, sess, 4, p->retryPeriod);
    }
    const char *objects = cmd->objects;
    while (*objects == ' ' || *objects == '\t')
        objects++;
    hvBool_t noObjects = (*objects == '\0' || *objects == '\n') ? bTrue : bFalse;
    if (noObjects && optionObjectP != nullptr && optionObjectP->optRefreshLocal(optionObjectP) &&
        optionObjectP->optGetLocalFS(optionObjectP) != 0)
        return 0;
    scanPrePost(p, line);
    int32 blockCmd = o != nullptr ? o->blockCmd : 0;
    if (!blockCmd)
        runPrePost(p, p->S_PreCmd, p->preCmd, p->S_waitforPreCmd,
                   o != nullptr ? o->preschedulecmd : nullptr,
                   o != nullptr ? o->prenschedulecmd : nullptr);

    if (strcmp(cmd->action, srvCmdList[SCH_ACTION_COMMAND]) == 0) {
        if (!noObjects && !blockCmd) {
            for (;;) {
                if (CheckSession(sess, 0) == 0) {
                    if (sendStartNotice(p) != 0)
                        return keep;
                    break;
                }
                if (budget > 0)
                    keep = retrySleep(p, bTrue);
                budget--;
                if (budget < 0 || keep == 0)
                    break;
            }
            nlprintf(11282, objects);
            int status = osCmdExecute(p, objects, 1);
            nlprintf(11283, status);
            // The command's own outcome is the result: a failed command is no success.
            result = status == 0 ? 0 : status > 0 ? status : 1;
        }
    } else {
        do {
            if (CheckSession(sess, 0) == 0) {
                if (sendStartNotice(p) != 0)
                    return keep;
                result = p->cmdCallback != nullptr ? p->cmdCallback(line, p->cmdCallbackData) : 1;
                if (sess->sessGetUint8(sess, SATTR_SESSIONTYPE) == SESS_TYPE_BACKUP) {
                    CloseSchedSession(p, sess);
                    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, SESS_TYPE_SCHEDULED);
                }
                if (result != 0 && result != 4 && budget > 0)
                    keep = retrySleep(p, bFalse);
            } else if (budget > 0) {
                keep = retrySleep(p, bTrue);
            }
            budget--;
        } while (result != 0 && result != 4 && budget >= 0 && keep != 0);
    }

    if (!blockCmd)
        runPrePost(p, p->S_PostCmd, p->postCmd, p->S_waitforPostCmd,
                   o != nullptr ? o->postschedulecmd : nullptr,
                   o != nullptr ? o->postnschedulecmd : nullptr);
    if (keep != 0)
        keep = ReportResults(p, sess, result, p->retryPeriod);
    return keep;
}

uint32 ReportResults(schedPriv_t *p, Sess_o *sess, int32 result, int16 retryPeriod)
{
    uint32 keep = 1;
    if (result == 0)
        nlprintf(11266, p->cmd.name);
    else
        nlprintf(1512, p->cmd.name, (int)result);
    nlprintf(11267, p->cmd.name);
    uint32 delay = retryMinutes(retryPeriod);
    for (;;) {
        RetCode rc = CheckSession(sess, 0);
        if (rc == 0)
            rc = cuSendSchedResult(sess, &p->cmd, result);
        if (rc == 0)
            break;
        CloseSchedSession(p, sess);
        nlprintf(11242, p->cmd.name);
        if (NightyNight(p, delay) == 0) {
            keep = 0;
            break;
        }
        nlprintf(11243, p->cmd.name);
        // A server that keeps refusing is asked less and less often.
        delay = delay * 2 > SCH_REPORT_MAX_DELAY ? (uint32)SCH_REPORT_MAX_DELAY : delay * 2;
    }
    CloseSchedSession(p, sess);
    nlprintf(11333, p->cmd.name);
    return keep;
}

void CheckForCompleteAction(schedPriv_t *p, Sess_o *sess)
{
    clientOptions *o = optionsOf(p);
    uint8 action = o != nullptr ? o->schedcompleteaction : 0;
    if (action == 1)
        p->running = 0;
    else if (action == 2)
        CloseSchedSession(p, sess);
}

RetCode ExecuteSchedule(SchedObj *obj)
{
    schedPriv_t *p = obj->priv;
    nlprintf(11238);
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(0);
    p->running = DoCommand(p);
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(19);
    clientOptions *o = optionsOf(p);
    if (o != nullptr && o->schedlogname[0] != '\0')
        PruneScheduleLog(o->schedlogname, o->schedlogretention,
                         (char)(o->schedLogDisposition == OPT_DISP_SAVE ? 'S' : 'D'));
    if (p->running != 0)
        CheckForCompleteAction(p, p->sess);
    return 0;
}

// The server we signed on to, as a dotted address: what a prompt must come from.
static hvBool_t promptFromOurServer(Sess_o *sess, char *peer)
{
    commObj *comm = sess->sessGetCommt(sess);
    peer[0] = '\0';
    if (comm == nullptr || comm->func.commGetValue == nullptr)
        return bFalse;
    comm->func.commGetValue(comm, 3, peer);
    clientOptions *o = sess->sessGetOptions(sess);
    if (o == nullptr || peer[0] == '\0')
        return bFalse;
    const psRawSocketFuncs_t *raw = psSystemSocketFuncs();
    uint32 serverAddr = 0, peerAddr = 0;
    if (raw->inet_addr(peer, &peerAddr) != 0)
        return bFalse;
    if (raw->inet_addr(o->tcpserveraddress, &serverAddr) != 0 &&
        raw->gethostbyname(o->tcpserveraddress, &serverAddr) != 0)
        return bFalse;
    return peerAddr == serverAddr ? bTrue : bFalse;
}

// Waits for a connection to the listener, giving the sleep callback a look once a second so
// that the user (or an interrupt) can end the wait: 0 when one is waiting, 101 when the wait
// was ended. A listener whose readiness cannot be told is left to the accept.
static RetCode waitForConnection(schedPriv_t *p)
{
    commObj *listener = p->acceptor->priv->listenObj;
    int quickFailures = 0;
    for (;;) {
        timeValue before, after;
        GetTod(&before);
        if (psIsSocketReady(listener, PS_WAIT_READ, 1, 0))
            return 0;
        if (p->sleepCallback != nullptr &&
            p->sleepCallback(SLEEP_PHASE_WAIT, nullptr, p->sleepCallbackData) == RC_USER_QUIT)
            return RC_USER_QUIT;
        GetTod(&after);
        quickFailures = SubTod(&after, &before) < 500000.0 ? quickFailures + 1 : 0;
        if (quickFailures >= 3)
            return 0;
    }
}

static void WaitForServerTap(schedPriv_t *p)
{
    Sess_o *sess = p->sess;
    CloseSchedSession(p, sess);
    for (;;) {
        RetCode rc = cuInboundInit(sess);
        if (rc == 0)
            rc = waitForConnection(p);
        if (rc == 0)
            rc = p->acceptor->acceptOne(p->acceptor, sess->sessGetCommt(sess));
        while (rc == RC_COMM_FAILED) {
            p->acceptor->acceptorTerm(p->acceptor);
            psSuspendCPU(5);
            rc = p->acceptor->acceptorInit(p->acceptor, nullptr);
            if (rc == 0)
                rc = p->acceptor->acceptOne(p->acceptor, sess->sessGetCommt(sess));
        }
        if (rc == RC_USER_QUIT) {
            p->running = 0;
            break;
        }
        hvBool_t accepted = rc == 0 ? bTrue : bFalse;
        if (accepted) {
            char peer[COMM_VALUE_SIZE];
            if (!promptFromOurServer(sess, peer)) {
                // Only the server this node signs on to may wake it.
                clientOptions *o = sess->sessGetOptions(sess);
                nlprintf(11398, peer, o != nullptr ? o->tcpserveraddress : "");
                rc = RC_SCH_BAD_PEER;
            } else {
                LogSchedMsg("TCP/IP accepted connection from server.\n");
                sess->sessSetOpenState(sess);
                rc = cuRecvSchedPing(sess);
            }
        }
        sess->sessSetUint8(sess, SATTR_ERRORFLAG, 1);
        sess->sessClose(sess);
        if (rc == 0)
            break;
        if (!accepted && rc != RC_COMM_FAILED) {
            // A listener that fails at once would otherwise spin.
            TRACE(TR_GENERAL, "WaitForServerTap: accept failed, rc %u\n", rc);
            psSuspendCPU(5);
        }
        CloseSchedSession(p, sess);
    }
    CloseSchedSession(p, sess);
}

static void HandleWriteSleep(schedPriv_t *p, uint32 *next)
{
    schTimerInfo_t info;
    memset(&info, 0, sizeof(info));
    info.sleepMinutes = p->sleepLength;
    info.executeOnWake = p->executeOnWake ? bTrue : bFalse;
    if (p->cmd.nameLen > 0) {
        info.name = p->cmd.name;
        info.action = p->cmd.action;
        info.objects = p->cmd.objects;
        info.options = p->cmd.options;
        info.windowStart = &p->cmd.start;
    }
    int rc = schWriteExternalTimer(p->timerFileName, &info);
    if (rc != 0)
        TRACE(TR_GENERAL, "HandleWriteSleep: the timer file '%s' was not written, errno %d\n",
              p->timerFileName, rc);
    *next = SCH_ST_STOP;
}

static void HandleSleepRefreshState(schedPriv_t *p, uint32 *next) { HandleSleepState(p, next); }
static void HandleSleepExecuteState(schedPriv_t *p, uint32 *next) { HandleSleepState(p, next); }
static void HandleSleepRetryState(schedPriv_t *p, uint32 *next) { HandleSleepState(p, next); }

static void HandleExecuteState(SchedObj *obj, uint32 *next)
{
    if (obj->priv->running == 1)
        ExecuteSchedule(obj);
    *next = SCH_ST_QUERY;
}

static void HandleWaitForServerState(schedPriv_t *p, uint32 *next)
{
    nlprintf(11338);
    if (p->acceptor != nullptr)
        WaitForServerTap(p);
    *next = SCH_ST_QUERY;
}

RetCode DoState(SchedObj *obj)
{
    schedPriv_t *p = obj->priv;
    uint32 next = p->state;
    switch (p->state) {
    case SCH_ST_SLEEP_QUERY:
        HandleSleepRefreshState(p, &next);
        break;
    case SCH_ST_SLEEP_EXECUTE:
        HandleSleepExecuteState(p, &next);
        break;
    case SCH_ST_SLEEP_RETRY:
        HandleSleepRetryState(p, &next);
        break;
    case SCH_ST_QUERY:
        HandleQueryState(obj, &next);
        break;
    case SCH_ST_EXECUTE:
        HandleExecuteState(obj, &next);
        break;
    case SCH_ST_WAIT_SERVER:
        HandleWaitForServerState(p, &next);
        break;
    case SCH_ST_WRITE_TIMER:
        HandleWriteSleep(p, &next);
        break;
    case SCH_ST_STOP:
        p->running = 0;
        break;
    default:
        break;
    }
    p->state = next;
    return 0;
}

RetCode ReopenSchedSessionHandler(Sess_o *sess)
{
    SchedObj *obj = static_cast<SchedObj *>(sess->sessGetVoid(sess, SATTR_SCHEDULERP));
    if (obj == nullptr)
        return 0;
    RetCode rc = CheckSession(sess, 0);
    if (rc != 0)
        return rc;
    if (cuSendStartOp(sess, &obj->priv->cmd) == 0)
        return 0;
    // The server no longer takes this run as scheduled: go on as an ordinary session.
    sess->sessClose(sess);
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, SESS_TYPE_BACKUP);
    rc = sess->sessOpen(sess);
    if (rc == 0)
        rc = sess->NegotiateSession(sess);
    if (rc == 0) {
        cuLogEvent(CU_EV_SERVER, sess, 14900, obj->priv->cmd.name);
        sess->sessFlushVerb(sess);
        return 0;
    }
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, SESS_TYPE_SCHEDULED);
    return rc;
}
