// The scheduler object: creation, preparation of a run, the choice of polling or prompted mode, the loop.
#include "common/sch/schobj.h"
#include <cstring>
#include "common/com/acceptor.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/sch/schlist.h"
#include "common/sch/schtimer.h"
#include "common/unx/pssock.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "schobj.cpp";

SchedObj *new_SchedObj(Sess_o *sess, schCmdCallback_t cmdCallback, void *cmdCallbackData,
                       hvSleepCallback_t sleepCallback, void *sleepCallbackData)
{
    SchedObj *obj = static_cast<SchedObj *>(HV_CALLOC(1, (int32)sizeof(SchedObj)));
    if (obj == nullptr)
        return nullptr;
    schedPriv_t *p = static_cast<schedPriv_t *>(HV_CALLOC(1, (int32)sizeof(schedPriv_t)));
    if (p == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    obj->InitScheduler = InitScheduler;
    obj->Scheduler = Scheduler;
    obj->DoState = DoState;
    obj->ExecuteSchedule = ExecuteSchedule;
    obj->QueryPendingSchedule = QueryPendingSchedule;
    obj->GetCurrentSchedule = GetCurrentSchedule;
    obj->UseImmediateSleeps = UseImmediateSleeps;
    obj->UseExternalTimer = UseExternalTimer;
    obj->QuerySchedules = QuerySchedules;
    obj->priv = p;
    p->self = obj;
    p->sess = sess;
    p->cmdCallback = cmdCallback;
    p->cmdCallbackData = cmdCallbackData;
    p->sleepCallback = sleepCallback;
    p->sleepCallbackData = sleepCallbackData;
    p->state = SCH_ST_NONE;
    p->running = 1;
    p->immediateSleep = 1;
    return obj;
}

static void dropAcceptor(schedPriv_t *p, hvBool_t terminate)
{
    if (p->acceptor == nullptr)
        return;
    if (terminate)
        p->acceptor->acceptorTerm(p->acceptor);
    delete_AcceptorObj(p->acceptor);
    p->acceptor = nullptr;
}

void delete_SchedObj(SchedObj *obj)
{
    if (obj == nullptr)
        return;
    schedPriv_t *p = obj->priv;
    if (p != nullptr) {
        if (p->timerFileName != nullptr)
            HV_FREE(p->timerFileName);
        hvDestroyTimer(p->timer);
        dropAcceptor(p, bTrue);
        if (p->sess != nullptr && p->sess->sessGetVoid(p->sess, SATTR_SCHEDULERP) == obj) {
            p->sess->sessSetVoid(p->sess, SATTR_SCHEDULERP, nullptr);
            p->sess->afterReopen = nullptr;
        }
        HV_FREE(p);
    }
    HV_FREE(obj);
}

RetCode InitScheduler(SchedObj *obj)
{
    schedPriv_t *p = obj->priv;
    Sess_o *sess = p->sess;
    clientOptions *o = sess->sessGetOptions(sess);
    if (o != nullptr) {
        // Nobody answers a tape prompt while the scheduler runs.
        o->tapeprompt = bFalse;
        p->retryCount = o->maxcmdretries;
        p->retryPeriod = o->retryperiod;
        p->queryPeriod = o->queryschedperiod;
    }
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, 5);
    sess->sessSetVoid(sess, SATTR_SCHEDULERP, obj);
    sess->afterReopen = ReopenSchedSessionHandler;
    InitSchedulerMode(obj, o);
    if (o != nullptr)
        p->lastSchedMode = (uint32)o->schedmode;
    p->state = SCH_ST_QUERY;
    return 0;
}

RetCode InitSchedulerMode(SchedObj *obj, clientOptions *o)
{
    schedPriv_t *p = obj->priv;
    int32 schedMode = o != nullptr ? o->schedmode : SCH_MODE_POLLING;
    if (schedMode == SCH_MODE_POLLING) {
        dropAcceptor(p, bTrue);
        p->mode = SCH_MODE_POLLING;
        return 0;
    }
    if (schedMode != SCH_MODE_PROMPTED) {
        dropAcceptor(p, bTrue);
        nlprintf(1816);
        nlprintf(11335);
        p->mode = SCH_MODE_POLLING;
        return 0;
    }
    uint16 method = (uint16)o->commmethod;
    if (method != COMM_TCPIP && method != COMM_TCPIP_ALT) {
        nlprintf(11334);
        nlprintf(11335);
        p->mode = SCH_MODE_POLLING;
        return 0;
    }
    if (p->acceptor != nullptr) {
        // Prompted already: the listener stays as it is.
        p->mode = SCH_MODE_PROMPTED;
        return 0;
    }
    int nonBlocking = psUseNonBlockingSockets() == 1 && !trTestVec[TF_DISABLENONBLOCKING].set;
    p->acceptor = new_AcceptorObj(0, 0, method, nonBlocking, o);
    RetCode rc = 0;
    if (p->acceptor != nullptr)
        rc = p->acceptor->acceptorInit(p->acceptor, nullptr);
    if (p->acceptor == nullptr || rc != 0) {
        dropAcceptor(p, bFalse);
        nlprintf(11335);
        p->mode = SCH_MODE_POLLING;
        return rc;
    }
    p->mode = SCH_MODE_PROMPTED;
    char value[COMM_VALUE_SIZE];
    value[0] = '\0';
    p->acceptor->acceptorGetValue(p->acceptor, 1, value);
    snprintf(p->clientAddress, sizeof(p->clientAddress), "%s", value);
    value[0] = '\0';
    p->acceptor->acceptorGetValue(p->acceptor, 2, value);
    snprintf(p->listenPort, sizeof(p->listenPort), "%s", value);
    TRACE(TR_GENERAL, "InitSchedulerMode: prompted, listening at '%s' port '%s'\n",
          p->clientAddress, p->listenPort);
    return 0;
}

RetCode Scheduler(SchedObj *obj)
{
    while (obj->priv->running != 0)
        obj->DoState(obj);
    nlprintf(11276);
    return 0;
}

schedCmd_t *GetCurrentSchedule(SchedObj *obj)
{
    return &obj->priv->cmd;
}

void UseImmediateSleeps(SchedObj *obj, uint32 flag)
{
    obj->priv->immediateSleep = flag;
}

RetCode UseExternalTimer(SchedObj *obj, const char *fileName)
{
    schedPriv_t *p = obj->priv;
    if (fileName == nullptr || fileName[0] == '\0')
        return 0;
    char *copy = HV_STRDUP(fileName);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    if (p->timerFileName != nullptr)
        HV_FREE(p->timerFileName);
    p->timerFileName = copy;
    p->externalTimer = 1;
    hvBool_t execute = bFalse;
    schReadExternalTimer(copy, &execute, nullptr);
    p->executeOnWake = execute ? 1 : 0;
    return 0;
}
