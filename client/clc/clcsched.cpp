// The SCHEDULE command of hvkc: the scheduler object, its sleeps and its schedule log lines.
#include "client/clc/clcsched.h"
#include <cstring>
#include "client/clc/hvkccb.h"
#include "common/com/sessobj.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/sch/schobj.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

[[maybe_unused]] static const char trSrcFile[] = "clcsched.cpp";

// Sleeps of the scheduler go through the client's countdown; an interrupt ends the process
// even in the middle of a sleep, and a countdown that shows nothing still waits between polls.
static RetCode schedSleepCallback(int phase, hvTimer_t *timer, void *data)
{
    hvkcCB *cb = static_cast<hvkcCB *>(data);
    clcCheckInterrupt();
    RetCode answer = cb->sleepCallback != nullptr ? cb->sleepCallback(phase, timer, cb->sleepCallbackData)
                                                  : (RetCode)RC_MORE_DATA;
    if (phase == SLEEP_PHASE_LOOP && (cb->stdoutRedirected || !cb->verbose))
        psSuspendCPU(1);
    return answer;
}

void clcSchedLogLine(hvkcCB *cb, unsigned msgNum)
{
    nlsGlobalObject_t *g = getNlsGlobalObjectHandle();
    if (g == nullptr || !g->schedLogMode || cb->scheduler == nullptr)
        return;
    switch (cb->commandId) {
    case CMD_SELECTIVE: case CMD_INCREMENTAL: case CMD_ARCHIVE: case CMD_RESTORE:
    case CMD_RETRIEVE:
        break;
    default:
        return;
    }
    SchedObj *obj = static_cast<SchedObj *>(cb->scheduler);
    const schedCmd_t *cmd = obj->GetCurrentSchedule(obj);
    char date[DATE_STRING_SIZE];
    dateNfDateToString(&cmd->start, date);
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, msgNum, cmd->name, date);
    LogSchedMsg(text);
}

void clcLogValues(const clientOptions *o)
{
    nlOptionValues_t v;
    memset(&v, 0, sizeof(v));
    v.clientType = 0;
    v.errorLogRetention = o->errorlogretention;
    v.errorLogSaveMode = (char)(o->errorLogDisposition == OPT_DISP_SAVE ? 'S' : 'D');
    snprintf(v.schedLogName, sizeof(v.schedLogName), "%s", o->schedlogname);
    v.dateFormat = o->dateformat;
    v.timeFormat = o->timeformat;
    nlSetOptionValues(&v);
}

// Start-up has handed the values over; a scheduler started some other way hands them over
// itself, so that its log is written from the first message on.
static void schedLogValues(hvkcCB *cb)
{
    if (nlGetOptionValues() != nullptr)
        return;
    clientOptions *o = cb->session->sessGetOptions(cb->session);
    if (o != nullptr)
        clcLogValues(o);
}

void clcSchedCleanUp(hvkcCB *cb)
{
    SchedObj *obj = static_cast<SchedObj *>(cb->scheduler);
    cb->scheduler = nullptr;
    delete_SchedObj(obj);
}

int HvcSchedule(hvkcCB *cb, schCmdCallback_t runCommand)
{
    if (psGetpswdA() == 0) {
        nlprintf(1817);
        return 0;
    }
    if (cb->loopFlag) {
        nlprintf(1818);
        return 0;
    }
    SchedObj *obj = new_SchedObj(cb->session, runCommand, cb, schedSleepCallback, cb);
    if (obj == nullptr) {
        nlprintf(1075);
        return RC_NO_MEMORY;
    }
    // From now on every message also goes to the schedule log.
    nlsGlobalObject_t *g = getNlsGlobalObjectHandle();
    if (g != nullptr)
        g->schedLogMode = 1;
    schedLogValues(cb);
    cb->scheduler = obj;
    RetCode rc = obj->InitScheduler(obj);
    if (rc == 0) {
        if (cb->operandCount > 0 && cb->operands != nullptr && cb->operands[0] != nullptr)
            obj->UseExternalTimer(obj, cb->operands[0]);
        obj->Scheduler(obj);
    }
    cb->scheduler = nullptr;
    delete_SchedObj(obj);
    return (int)rc;
}
