// Client side of the trusted agent: the area, starting hvktca, request round trips, the replacement session routines and the child-death handler.
#include "common/tca/tcaclnt.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/tca/tcaproto.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/unx/psshm.h"
#include "common/unx/pstca.h"
#include "common/unx/virtstat.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "tcaclnt.cpp";

enum { TCA_SESS_SLOTS = 2 };
// Sessions whose agent runs; the child-death handler looks only at these.
static Sess_o *volatile sessPRegister[TCA_SESS_SLOTS];

static const char *endWord(const TcaObj *area)
{
    return area->exited ? "exited" : area->signalled ? "signalled" : "died";
}

TcaObj *tcaAreaOf(Sess_o *sess)
{
    if (sess == nullptr || sess->scb == nullptr)
        return nullptr;
    return static_cast<TcaObj *>(sessAddrOf(sess, sess->scb->tcaArea));
}

static void feedBack(Sess_o *sess, uint32 phase)
{
    if (sess->feedBackRtn != nullptr)
        sess->feedBackRtn(phase, sess->feedBackArg);
}

// Copies text into a fixed field, cut to fit and NUL-padded.
static void putText(char *field, size_t size, const char *text)
{
    memset(field, 0, size);
    if (text != nullptr)
        memcpy(field, text, strnlen(text, size - 1));
}

// The option values the agent works with, as plain data.
static void tcaFillOptions(Sess_o *sess, TcaObj *area)
{
    TcaOptCopy &c = area->options;
    clientOptions *o = sessGetOptions(sess);
    memset(&c, 0, sizeof(c));
    if (o == nullptr)
        return;
    int32 type = 0;
    if (o->optObjP != nullptr)
        optGetClientType(o->optObjP, &type);
    c.clientType = type;
    c.commMethod = o->commmethod;
    c.tcpPort = o->tcpport;
    c.tcpClientPort = o->tcpclientport;
    c.tcpWindowSize = o->tcpwindowsize;
    c.tcpBuffSize = o->tcpbuffsize;
    c.tcpDebug = (uint32)o->tcpdebug;
    c.tcpNoDelay = (uint32)o->tcpnodelay;
    c.largeCommBuffers = (uint32)o->largecommbuffers;
    c.useLargeBuffers = (uint32)o->uselargebuffers;
    putText(c.tcpServerAddress, sizeof(c.tcpServerAddress), o->tcpserveraddress);
    putText(c.tcpClientAddress, sizeof(c.tcpClientAddress), o->tcpclientaddress);
    putText(c.icssName, sizeof(c.icssName), o->icssname);
    putText(c.nodeName, sizeof(c.nodeName), o->nodeName);
    putText(c.serverName, sizeof(c.serverName), o->servername);
}

// The pool of a session carried by the agent has this room for the area, beside its own needs.
static_assert(sizeof(TcaObj) + 1024 <= SESS_AGENT_POOL_KB * 1024, "the agent area fits its pool's extra room");
static_assert(TCA_BATCH_ROOM >= 4 * SESS_BUFFER_SIZE && TCA_AHEAD_ROOM >= 4 * SESS_BUFFER_SIZE,
              "four full verbs of the session's buffer travel in one hand-over");

RetCode NewTcaObj(Sess_o *sess)
{
    sessCB_t *scb = sess->scb;
    TcaObj *area = static_cast<TcaObj *>(mpAlloc((int)scb->poolHandle, (int32)sizeof(TcaObj)));
    if (area == nullptr) {
        TRACE(TR_TRUSTED, "NewTcaObj: no room for the agent area.\n");
        return RC_NO_MEMORY;
    }
    memset(area, 0, sizeof(*area));
    area->clientPid = psGetProcessId();
    clientOptions *o = sessGetOptions(sess);
    if (o != nullptr) {
        putText(area->language, sizeof(area->language), o->language);
        putText(area->errorLog, sizeof(area->errorLog), o->errorlogname);
        putText(area->hvDir, sizeof(area->hvDir), o->hv_dir);
    }
    tcaFillOptions(sess, area);
    scb->tcaArea = sessOffsetOf(sess, area);
    return 0;
}

void psPtrsInitTCA(Sess_o *sess)
{
    sess->sessInit = TcaSessInit;
    sess->sessOpen = TcaSessOpen;
    sess->sessRecvVerb = TcaSessRecvVerb;
    sess->sessSendVerb = TcaSessSendVerb;
    sess->sessFlushVerb = TcaSessFlushVerb;
    sess->sessClose = TcaSessClose;
    sess->sessTerminate = TcaSessTerminate;
    sess->NegotiateSession = TcaSessNegotiate;
    sess->PasswordExpiredGenerate = TcaPassExpGenerate;
    sess->NewTcaObj = NewTcaObj;
}

RetCode tcaGetProgramPath(Sess_o *sess, const char *name, char *path, size_t size)
{
    clientOptions *o = sessGetOptions(sess);
    int32 type = 0;
    if (o != nullptr && o->optObjP != nullptr)
        optGetClientType(o->optObjP, &type);
    char dir[PATH_MAX] = "";
    if (type == ctCLAPI && o != nullptr && o->hv_dir[0] != '\0')
        snprintf(dir, sizeof(dir), "%.*s", (int)sizeof(o->hv_dir), o->hv_dir);
    else if (psGetProgramDir(dir, sizeof(dir)) != 0)
        return PS_SPAWN_NOT_FOUND;
    size_t len = strlen(dir);
    const char *slash = len > 0 && dir[len - 1] == '/' ? "" : "/";
    if ((size_t)snprintf(path, size, "%s%s%s", dir, slash, name) >= size)
        return PS_SPAWN_NOT_FOUND;
    return psCheckAgentFile(path);
}

int WaitForTCA(TcaObj *area)
{
    for (;;) {
        if (area->ended) {
            pkSemSetVal(area->semId, 0, 0);
            return 0;
        }
        int r = pkSemWaitZero(area->semId, 0);
        if (r == PS_SEM_OK)
            return 0;
        // A signal (a timer, another child) ends the system's wait, never the request: the
        // answer is still to come unless the agent ended meanwhile.
        if (r == PS_SEM_INTERRUPTED)
            continue;
        if (errno == EINVAL || errno == EIDRM)
            return -1;
    }
}

RetCode WakeUpTCAandWait(TcaObj *area)
{
    if (area == nullptr || area->ended)
        return TCA_RC_NO_AGENT;
    // A wrapping trace file is written by both processes in turn: its position goes with the turn.
    area->trace.wrapPos = trGetWrapPos();
    TRACE(TR_TRUSTED, "TCAsess: Waking up TCA process.\n");
    // The usual case: semaphore 0 to 1 and semaphore 1 to 0 in one call. Values it does not
    // expect (a set the user changed) are set one by one.
    int moved = pkSemHandOver(area->semId, 0, 1);
    if (moved == PS_SEM_FAILED)
        return TCA_RC_NO_AGENT;
    if (moved != PS_SEM_OK) {
        if (pkSemSetVal(area->semId, 0, 1) == PS_SEM_FAILED)
            return TCA_RC_NO_AGENT;
        for (;;) {
            int r = pkSemSetVal(area->semId, 1, 0);
            if (r == PS_SEM_OK)
                break;
            if (r == PS_SEM_FAILED)
                return TCA_RC_NO_AGENT;
        }
    }
    if (WaitForTCA(area) != 0)
        return TCA_RC_NO_AGENT;
    trSetWrapPos(area->trace.wrapPos);
    if (area->ended) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "TCA %s, return = %d.\n", endWord(area),
                    (int)area->result);
        return TCA_RC_NO_AGENT;
    }
    return area->result;
}

// The queued sends go with the next request: a receive, a send or a flush carries them in the
// same hand-over, and the first send that fails is its answer, as a buffered write's failure
// shows at the next call of the direct session. Any other request (close, terminate...) follows
// a hand-over of their own and is served whatever became of them.
static RetCode handOver(TcaObj *area, uint32 requestId)
{
    if (area->batchCount == 0) {
        area->requestId = requestId;
        return WakeUpTCAandWait(area);
    }
    hvBool_t carried = requestId == TCA_REQ_RECV || requestId == TCA_REQ_SEND || requestId == TCA_REQ_FLUSH;
    area->batchThen = carried ? requestId : 0;
    area->requestId = TCA_REQ_BATCH;
    RetCode rc = WakeUpTCAandWait(area);
    area->batchCount = 0;
    area->batchUsed = 0;
    if (carried)
        return rc;
    area->requestId = requestId;
    return WakeUpTCAandWait(area);
}

RetCode TcaSendRequest(Sess_o *sess, uint32 requestId)
{
    TcaObj *area = tcaAreaOf(sess);
    if (area == nullptr || area->ended || sess->scb->agentSem == 0)
        return TCA_RC_NO_AGENT;
    tcaFillOptions(sess, area);
    return handOver(area, requestId);
}

// A well-formed verb (the checks the session's send makes) is queued when it fits the room; a
// malformed one goes at once, so that it is refused at the call that made it.
static hvBool_t queueSend(TcaObj *area, const uint8 *verb)
{
    uint32 length = vbLength(verb);
    uint32 used = area->batchUsed;
    if (length < vbHeaderSize(verb) || verb[3] != VB_MAGIC || used > TCA_BATCH_ROOM ||
        length > TCA_BATCH_ROOM - used)
        return false;
    memcpy(area->batch + used, verb, length);
    area->batchUsed = used + length;
    area->batchCount++;
    return true;
}

static int registerSession(Sess_o *sess)
{
    for (int i = 0; i < TCA_SESS_SLOTS; i++)
        if (sessPRegister[i] == sess)
            return 0;
    for (int i = 0; i < TCA_SESS_SLOTS; i++)
        if (sessPRegister[i] == nullptr) {
            sessPRegister[i] = sess;
            return 0;
        }
    return -1;
}

static void unregisterSession(Sess_o *sess)
{
    for (int i = 0; i < TCA_SESS_SLOTS; i++)
        if (sessPRegister[i] == sess)
            sessPRegister[i] = nullptr;
}

// An agent without its catalogue cannot say why it ends, so its client names what is missing:
// the English catalogue beside the agent, the one it falls back to.
static void reportNoCatalogue(const char *agentPath)
{
    const char *slash = strrchr(agentPath, '/');
    int dirLen = slash != nullptr ? (int)(slash - agentPath) : 1;
    const char *dir = slash != nullptr ? agentPath : ".";
    char catalogue[PATH_MAX + 32];
    snprintf(catalogue, sizeof(catalogue), "%.*s/en_US/%s", dirLen, dir, NL_CATALOGUE_NAME);
    nlprintf(1288, agentPath, catalogue);
}

// The semaphores, the trace hand-over, the fork and the agent's first release of the client.
static RetCode tcaStartAgent(Sess_o *sess, TcaObj *area, const char *path)
{
    sessCB_t *scb = sess->scb;
    // An agent that already ended leaves its set behind; a new one gets a new set.
    if (scb->agentSem != 0) {
        pkDeleteSemaphores(area->semId);
        scb->agentSem = 0;
    }
    if (registerSession(sess) != 0) {
        // Its agent's death could never be noticed: the client would wait for good.
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED,
                    "Two sessions already use the trusted communication agent.\n");
        return RC_OPT_OPTFILE;
    }
    int32 id = pkSemCreatePair();
    if (id == -1) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "Unable to allocate semaphores, errno = %d.\n", errno);
        unregisterSession(sess);
        return TCA_RC_SEMGET;
    }
    area->clientWait = TcaSemOp{0, 0, 0};
    area->agentWait = TcaSemOp{1, 0, 0};
    if (pkSemSetVal(id, 0, 1) != PS_SEM_OK || pkSemSetVal(id, 1, 0) != PS_SEM_OK) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "Unable to initialize semaphores, errno = %d.\n", errno);
        pkDeleteSemaphores(id);
        unregisterSession(sess);
        return TCA_RC_SEMINIT;
    }
    area->semId = id;
    scb->agentSem = sessOffsetOf(sess, (const void *)&area->semId);

    FILE *stream = trGet();
    const char *traceName = trGetTraceFileName();
    area->traceFd = stream != nullptr && traceName != nullptr && traceName[0] != '\0' ? fileno(stream) : 0;
    if (area->traceFd < 0)
        area->traceFd = 0;
    if (area->traceFd != 0)
        fflush(stream);
    memcpy(area->traceFlags, Trace, sizeof(area->traceFlags));
    area->debugPause = trTestVec[TF_HVTASTOP].set ? 1 : 0;
    traceObj *t = getGlobalTraceObject();
    area->trace.wrapping = t != nullptr ? t->wrapping : 0;
    area->trace.maxLen = t != nullptr ? t->maxLen : 0;
    area->trace.wrapPos = trGetWrapPos();
    area->clientPid = psGetProcessId();
    area->ended = 0;
    area->exited = 0;
    area->signalled = 0;
    area->agentPid = 0;
    area->result = 0;
    psInstallChildHandler(DeadChild);

    char shmText[24], offText[24];
    snprintf(shmText, sizeof(shmText), "%d", (int)scb->shmId);
    snprintf(offText, sizeof(offText), "%ld", (long)sessOffsetOf(sess, scb));
    char marker[sizeof(TCA_START_MARKER)];
    memcpy(marker, TCA_START_MARKER, sizeof(marker));
    char *argv[] = {const_cast<char *>(path), shmText, marker, offText, nullptr};
    int32 pid = psSpawnAgent(path, argv, &area->agentPid);
    if (pid < 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "Unable to create child process for TCA, errno = %d.\n", errno);
        unregisterSession(sess);
        pkDeleteSemaphores(id);
        scb->agentSem = 0;
        return RC_OPT_OPTFILE;
    }
    area->agentPid = pid;
    WaitForTCA(area);
    trSetWrapPos(area->trace.wrapPos);
    if (area->ended) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "TCA %s during initialization, return = %d.\n",
                    endWord(area), (int)area->result);
        if (area->exited && area->result == TCA_EXIT_NO_MESSAGES)
            reportNoCatalogue(path);
        return TCA_RC_NO_AGENT;
    }
    // Both processes have attached: from now on the segment goes with the last of them, also
    // when the client is killed and never removes it. An agent started again for this session
    // still attaches it by its id while the client holds it.
    pkShmMarkRemoved(scb->shmId);
    return 0;
}

// Verbs received ahead belong to the session that received them.
static void forgetAhead(TcaObj *area)
{
    area->aheadCount = 0;
    area->aheadUsed = 0;
    area->aheadResult = 0;
    area->aheadNext = 0;
    area->aheadPos = 0;
}

RetCode TcaSessInit(Sess_o *sess)
{
    sessCB_t *scb = sess->scb;
    TRACE(TR_SESSION, "TCASess entry to sessInit(), session state is %d.\n", (int)scb->state);
    if (scb->state != sUninit && scb->state != sTRANSERR)
        return RC_PROTOCOL_ERROR;
    TcaObj *area = tcaAreaOf(sess);
    if (area == nullptr)
        return TCA_RC_NO_AGENT;
    forgetAhead(area);
    if (scb->agentSem == 0 || area->ended) {
        char path[PATH_MAX];
        RetCode rc = tcaGetProgramPath(sess, TCA_PROGRAM_NAME, path, sizeof(path));
        if (rc != 0) {
            trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "Unable to locate valid trusted communication agent.\n");
            return rc;
        }
        TRACE(TR_TRUSTED, "tcaPath is >%s<.\n", path);
        tcaFillOptions(sess, area);
        rc = tcaStartAgent(sess, area, path);
        if (rc != 0)
            return rc;
    }
    return TcaSendRequest(sess, TCA_REQ_INIT);
}

RetCode TcaSessOpen(Sess_o *sess)
{
    return TcaSendRequest(sess, TCA_REQ_OPEN);
}

RetCode TcaSessNegotiate(Sess_o *sess)
{
    return TcaSendRequest(sess, TCA_REQ_NEGOTIATE);
}

RetCode TcaPassExpGenerate(Sess_o *sess)
{
    return TcaSendRequest(sess, TCA_REQ_PASSEXP);
}

RetCode TcaSessReopen(Sess_o *sess)
{
    return TcaSendRequest(sess, TCA_REQ_REOPEN);
}

RetCode TcaSessClose(Sess_o *sess)
{
    feedBack(sess, 0);
    TcaObj *area = tcaAreaOf(sess);
    if (area != nullptr)
        forgetAhead(area);
    if (area == nullptr || area->ended || sess->scb->agentSem == 0) {
        sess->scb->state = sUninit;
        sess->scb->errorFlag = 1;
        return 0;
    }
    return TcaSendRequest(sess, TCA_REQ_CLOSE);
}

RetCode TcaSessFlushVerb(Sess_o *sess)
{
    feedBack(sess, 1);
    RetCode rc = TcaSendRequest(sess, TCA_REQ_FLUSH);
    feedBack(sess, 0);
    return rc;
}

RetCode TcaSessSendVerb(Sess_o *sess, uint8 *verb)
{
    feedBack(sess, 1);
    TcaObj *area = tcaAreaOf(sess);
    if (area == nullptr) {
        feedBack(sess, 0);
        return TCA_RC_NO_AGENT;
    }
    // A private verb keeps the small room's limit, queued or not.
    hvBool_t fits = verb == sessGetBufferP(sess) || vbLength(verb) <= TCA_PRIVATE_VERB_ROOM;
    if (fits && !area->ended && sess->scb->agentSem != 0 && queueSend(area, verb)) {
        feedBack(sess, 0);
        return 0;
    }
    if (verb == sessGetBufferP(sess)) {
        area->smallBuffer = 0;
    } else {
        // The length as the verb layer reads it: the extended header's u32 where there is one.
        uint32 length = vbLength(verb);
        if (length > TCA_PRIVATE_VERB_ROOM) {
            TRACE(TR_TRUSTED, "Verb in private buffer too large to use small buffer.\n");
            feedBack(sess, 0);
            return RC_UNKNOWN_ERROR;
        }
        memcpy(area->smallVerb, verb, length);
        area->smallBuffer = 1;
    }
    RetCode rc = TcaSendRequest(sess, TCA_REQ_SEND);
    feedBack(sess, 0);
    return rc;
}

// The next verb the agent received ahead, into buffer, as the agent's receive would have given
// it: 1 when there was one (*rc its result), 0 when the agent must be asked.
static int takeAhead(Sess_o *sess, TcaObj *area, uint8 *buffer, uint32 capacity, RetCode *rc)
{
    uint32 next = area->aheadNext, count = area->aheadCount;
    if (next >= count) {
        *rc = area->aheadResult;
        area->aheadResult = 0;
        return *rc != 0;
    }
    uint32 pos = area->aheadPos;
    const uint8 *verb = area->ahead + pos;
    uint32 length = vbLength(verb);
    uint32 limit = buffer != sessGetBufferP(sess) && capacity > TCA_PRIVATE_VERB_ROOM ? TCA_PRIVATE_VERB_ROOM : capacity;
    area->aheadNext = next + 1;
    area->aheadPos = pos + length;
    if (length > limit) {
        // The agent's receive would have refused it and ended the session: so does this one.
        TRACE(TR_TRUSTED, "A verb of %u bytes does not fit a buffer of %u bytes.\n", length, limit);
        area->aheadNext = area->aheadCount;
        area->aheadResult = 0;
        sess->scb->errorFlag = 1;
        TcaSessClose(sess);
        *rc = RC_PROTOCOL_ERROR;
        return 1;
    }
    memcpy(buffer, verb, length);
    *rc = 0;
    return 1;
}

RetCode TcaSessRecvVerb(Sess_o *sess, uint8 *buffer, uint32 capacity)
{
    feedBack(sess, 2);
    TcaObj *area = tcaAreaOf(sess);
    if (area == nullptr) {
        feedBack(sess, 0);
        return TCA_RC_NO_AGENT;
    }
    RetCode taken = 0;
    if (!area->ended && takeAhead(sess, area, buffer, capacity, &taken)) {
        feedBack(sess, 0);
        return taken;
    }
    area->aheadCount = 0;
    area->aheadNext = 0;
    area->aheadPos = 0;
    hvBool_t small = buffer != sessGetBufferP(sess);
    area->smallBuffer = small ? 1 : 0;
    area->smallCapacity = capacity < TCA_PRIVATE_VERB_ROOM ? capacity : TCA_PRIVATE_VERB_ROOM;
    RetCode rc = TcaSendRequest(sess, TCA_REQ_RECV);
    feedBack(sess, 0);
    if (rc != 0 || !small)
        return rc;
    uint32 length = vbLength(area->smallVerb);
    if (length > area->smallCapacity || length > capacity) {
        TRACE(TR_TRUSTED, "Verb in private buffer too large to use small buffer.\n");
        return RC_UNKNOWN_ERROR;
    }
    memcpy(buffer, area->smallVerb, length);
    return 0;
}

RetCode TcaSessTerminate(Sess_o *sess)
{
    TcaObj *area = tcaAreaOf(sess);
    if (area == nullptr || sess->scb->agentSem == 0)
        return 0;
    unregisterSession(sess);
    if (area->ended)
        return 0;
    int32 pid = area->agentPid;
    handOver(area, TCA_REQ_TERMINATE);
    int status = 0;
    if (psWaitChild(pid, &status, 0) == pid) {
        int32 code = 0;
        int kind = psChildEnd(status, &code);
        area->result = (uint32)code;
        area->exited = kind == 1;
        area->signalled = kind == 2;
    }
    area->ended = 1;
    return 0;
}

void DeadChild(int signal)
{
    int saved = errno;
    for (int i = 0; i < TCA_SESS_SLOTS; i++) {
        Sess_o *sess = sessPRegister[i];
        TcaObj *area = tcaAreaOf(sess);
        if (area == nullptr || area->agentPid <= 0)
            continue;
        int status = 0;
        if (psWaitChild(area->agentPid, &status, 1) != area->agentPid)
            continue;
        sessPRegister[i] = nullptr;
        int32 code = 0;
        int kind = psChildEnd(status, &code);
        area->result = kind == 0 ? (uint32)status : (uint32)code;
        area->exited = kind == 1;
        area->signalled = kind == 2;
        area->ended = 1;
        pkSemSetVal(area->semId, 0, 0);
    }
    // A status program that ended while this handler stood in for its own is forgotten, not left
    // a zombie.
    int32 stat = hvkStatProgramPid();
    int status = 0;
    if (stat > 0 && psWaitChild(stat, &status, 1) == stat)
        hvkNoteChildEnded(stat);
    psChainChildHandler(signal);
    errno = saved;
}
