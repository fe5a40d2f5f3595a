// The agent's private working copy of the client's session: checks at attach, taking the control block in and out, and serving a request on private buffers.
#include "agent/tcawork.h"
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "common/com/commobj.h"
#include "common/com/password.h"
#include "common/com/pswdfi.h"
#include "common/com/sessattr.h"
#include "common/com/sessverb.h"
#include "common/com/signon.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "common/opt/opterror.h"
#include "common/opt/optsrc.h"
#include "common/unx/psident.h"
#include "common/unx/pspswd.h"
#include "common/unx/pstca.h"
#include "common/unx/pstrust.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "tcawork.cpp";

// The node password and the session key of the carried session. They never enter the segment:
// with the key a user could decipher the new password of a VerUpd built in the shared buffer.
static char agentPassword[SESS_PASSWORD_SIZE];
static uint8 agentKey[SESS_SESSKEY_SIZE];
// The verb buffer every operation of the agent builds and parses in; the shared one is only
// copied from (a send) or received into (the receive never reads it back), so a user writing
// the segment meanwhile cannot move a length under us.
static uint8 *privateVerb = nullptr;
static LinkedList_t *privateEvents = nullptr;

void tcaAgentWipeSecrets()
{
    hvWipe(agentPassword, sizeof(agentPassword));
    hvWipe(agentKey, sizeof(agentKey));
}

static char *agentGetPasswordAddr(Sess_o *)
{
    return agentPassword;
}

static void agentSetPassword(Sess_o *, const char *password)
{
    hvWipe(agentPassword, sizeof(agentPassword));
    if (password != nullptr)
        memcpy(agentPassword, password, strnlen(password, sizeof(agentPassword) - 1));
}

static void agentClearPassword(Sess_o *)
{
    hvWipe(agentPassword, sizeof(agentPassword));
}

static uint8 *agentGetSessKey(Sess_o *)
{
    return agentKey;
}

static void agentSetSessKey(Sess_o *, const uint8 *key)
{
    memcpy(agentKey, key, sizeof(agentKey));
}

// Nobody is ever asked for a password here; the fetch never calls this, and if it did the
// answer must be a failure, not an empty success.
static RetCode tcaGetVer(Sess_o *)
{
    return RC_AUTH_FAILURE;
}

static RetCode agentNoPswdFI(Sess_o *)
{
    return 0;
}

TcaObj *tcaAgentArea(TcaAgent *agent)
{
    return reinterpret_cast<TcaObj *>(agent->segment + agent->areaOffset);
}

static bool offsetSpan(intptr_t offset, uint64 length, uint64 size, uint64 *out)
{
    if (offset <= 0 || !tcaSpanInside((uint64)offset, length, size))
        return false;
    *out = (uint64)offset;
    return true;
}

// A refusal of the segment: the reason for the user, the code for the exit.
static uint32 refuseSegment(TcaAgent *agent, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static uint32 refuseSegment(TcaAgent *agent, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vsnprintf(agent->attachWhy, sizeof(agent->attachWhy), fmt, args);
    va_end(args);
    return TCA_EXIT_PEER;
}

uint32 tcaAgentAdopt(TcaAgent *agent, uint8 *segment, const TcaIpcFacts &segFacts,
                     const TcaIpcFacts &semFacts, uint64 scbOffset, uint32 uid, int32 parent)
{
    agent->attachWhy[0] = '\0';
    // The segment first: nothing of it is read before its maker is known.
    if (tcaCheckPeerWhy(segFacts, segFacts, uid, parent, sizeof(sessCB_t), agent->attachWhy,
                        sizeof(agent->attachWhy)) != 0)
        return TCA_EXIT_PEER;
    if (!tcaSpanInside(scbOffset, sizeof(sessCB_t), segFacts.size) || scbOffset % 8 != 0)
        return refuseSegment(agent, "the session control block offset %llu lies outside the "
                             "shared memory segment or is not aligned", (unsigned long long)scbOffset);
    sessCB_t scb;
    memcpy(&scb, segment + scbOffset, sizeof(scb));
    uint64 area = 0, verb = 0;
    if (scb.cbLayout != SESS_CB_LAYOUT || !offsetSpan(scb.tcaArea, sizeof(TcaObj), segFacts.size, &area) ||
        area % 8 != 0)
        return refuseSegment(agent, "the session control block holds no valid agent area");
    if (scb.bufferSize != SESS_BUFFER_SIZE && scb.bufferSize != SESS_LARGE_BUFFER_SIZE)
        return refuseSegment(agent, "the session control block names a verb buffer of %u bytes",
                             (unsigned)scb.bufferSize);
    if (!offsetSpan(scb.verbBuffer, scb.bufferSize, segFacts.size, &verb))
        return refuseSegment(agent, "the verb buffer lies outside the shared memory segment");
    const TcaObj *a = reinterpret_cast<const TcaObj *>(segment + area);
    int32 clientPid = a->clientPid;
    int32 semId = a->semId;
    if (clientPid != parent)
        return refuseSegment(agent, "the agent area names client process %d, not the agent's "
                             "parent %d", (int)clientPid, (int)parent);
    if (tcaCheckPeerWhy(segFacts, semFacts, uid, parent, sizeof(sessCB_t), agent->attachWhy,
                        sizeof(agent->attachWhy)) != 0)
        return TCA_EXIT_PEER;
    agent->segment = segment;
    agent->segmentSize = segFacts.size;
    agent->scbOffset = scbOffset;
    agent->areaOffset = area;
    agent->verbOffset = verb;
    agent->verbSize = scb.bufferSize;
    agent->clientPid = clientPid;
    agent->semId = semId;
    return 0;
}

static TcaIpcFacts factsOf(const psIpcStat_t &s)
{
    return TcaIpcFacts{s.creatorUid, s.ownerUid, s.mode, s.creatorPid, s.size};
}

// IPC_STAT with root's rights: another user's object is then refused for whose it is, not for
// a look the user may not take. The facts are what ipcs shows anybody.
static int statAsRoot(int (*stat)(int32, psIpcStat_t *), int32 id, psIpcStat_t *out, int *err)
{
    psExtPEnable();
    int r = stat(id, out);
    *err = errno;
    psExtPDisable();
    return r;
}

uint32 tcaAgentAttach(TcaAgent *agent, int32 shmId, uint64 scbOffset, uint32 uid, int32 parent)
{
    agent->attachWhy[0] = '\0';
    psIpcStat_t seg;
    int err = 0;
    if (shmId < 0 || statAsRoot(pkShmStat, shmId, &seg, &err) != 0)
        return refuseSegment(agent, "there is no shared memory segment %d (%s)", (int)shmId,
                             strerror(shmId < 0 ? EINVAL : err));
    TcaIpcFacts segFacts = factsOf(seg);
    if (tcaCheckPeerWhy(segFacts, segFacts, uid, parent, sizeof(sessCB_t), agent->attachWhy,
                        sizeof(agent->attachWhy)) != 0)
        return TCA_EXIT_PEER;
    if (!tcaSpanInside(scbOffset, sizeof(sessCB_t), segFacts.size))
        return refuseSegment(agent, "the session control block offset %llu lies outside the "
                             "shared memory segment", (unsigned long long)scbOffset);
    uint8 *segment = static_cast<uint8 *>(pkShmAttach(shmId));
    if (segment == nullptr)
        return refuseSegment(agent, "the shared memory segment %d cannot be attached (%s)",
                             (int)shmId, strerror(errno));
    // The semaphore id lies in the area: read it through the same checks, then look at the set.
    TcaAgent probe;
    memset(&probe, 0, sizeof(probe));
    if (tcaAgentAdopt(&probe, segment, segFacts, segFacts, scbOffset, uid, parent) != 0)
        return refuseSegment(agent, "%s", probe.attachWhy);
    psIpcStat_t sem;
    if (statAsRoot(pkSemStat, probe.semId, &sem, &err) != 0)
        return refuseSegment(agent, "there is no semaphore set %d (%s)", (int)probe.semId,
                             strerror(err));
    uint32 rc = tcaAgentAdopt(agent, segment, segFacts, factsOf(sem), scbOffset, uid, parent);
    // The set the checks passed is the one used, whatever the area says later.
    if (rc == 0 && agent->semId != probe.semId)
        return refuseSegment(agent, "the agent area changed its semaphore set while it was checked");
    agent->shmId = shmId;
    return rc;
}

// Why a system options file gives no server, for the log.
static const char *untrustedWhy(RetCode rc)
{
    switch (rc) {
    case RC_OPT_FILE_OPEN:
        return "is missing, or is not root's, or others may write it or a directory above it";
    case RC_OPT_NO_STANZA: return "has no stanza for the server";
    case RC_OPT_NO_SERVER_ADDR: return "names no TCPSERVERADDRESS for the server";
    default: return "cannot be read";
    }
}

// The stanza of the client's server (its SERVERNAME chooses among the stanzas root wrote) in the
// trusted system options: the address, port and mail program the session uses, checked by the
// agent's own option object as the client checks them.
static void readTrusted(TcaAgent *agent, FILE *sysOptions, const char *sysName, const char *server)
{
    TcaTrusted &t = agent->trusted;
    memset(&t, 0, sizeof(t));
    snprintf(t.file, sizeof(t.file), "%s", sysName != nullptr ? sysName : "");
    t.rc = RC_OPT_FILE_OPEN;
    optError *err = new_optError();
    if (sysOptions == nullptr || err == nullptr) {
        if (err != nullptr)
            delete_optError(err);
        return;
    }
    clientOptions *v = agent->options->values;
    snprintf(v->servername, sizeof(v->servername), "%s", server);
    static const uint16 ids[] = {OPT_TCPSERVERADDRESS, OPT_TCPPORT, OPT_MAILPROG};
    t.rc = optReadStanzaOptions(agent->options, sysOptions, t.file, ids, sizeof(ids) / sizeof(ids[0]),
                                err);
    delete_optError(err);
    if (t.rc == 0 && !tcaServerNameOk(v->servername, sizeof(v->servername)))
        t.rc = RC_OPT_NO_STANZA;
    static_assert(sizeof(t.address) >= sizeof(v->tcpserveraddress), "the address fits");
    static_assert(sizeof(t.mailProg) >= sizeof(v->mailprog), "the mail program fits");
    if (t.rc != 0) {
        TRACE(TR_TRUSTED, "TCA: %s gives no server for '%s' (%d).\n", t.file, server, (int)t.rc);
        return;
    }
    snprintf(t.serverName, sizeof(t.serverName), "%s", v->servername);
    snprintf(t.address, sizeof(t.address), "%s", v->tcpserveraddress);
    t.port = v->tcpport;
    // A program and its arguments; blanks at the end are no part of them.
    size_t n = strlen(v->mailprog);
    while (n > 0 && (v->mailprog[n - 1] == ' ' || v->mailprog[n - 1] == '\t'))
        n--;
    memcpy(t.mailProg, v->mailprog, n);
    t.mailProg[n] = '\0';
    TRACE(TR_TRUSTED, "TCA: server %s of %s: %s port %d.\n", t.serverName, t.file, t.address,
          (int)t.port);
}

RetCode tcaAgentSession(TcaAgent *agent, const char *passwordDir, FILE *sysOptions,
                        const char *sysName)
{
    snprintf(agent->pswdDir, sizeof(agent->pswdDir), "%s", passwordDir);
    agent->privatePool = mpCreate(64);
    privateVerb = static_cast<uint8 *>(HV_MALLOC((int32)agent->verbSize));
    privateEvents = new_LinkedList(StandardFreeDestructor);
    Sess_o *sess = static_cast<Sess_o *>(HV_CALLOC(1, (int32)sizeof(Sess_o)));
    if (agent->privatePool < 0 || privateVerb == nullptr || privateEvents == nullptr || sess == nullptr)
        return RC_NO_MEMORY;
    memset(privateVerb, 0, agent->verbSize);
    sessPtrsInit(sess);
    sess->sessGetPasswordAddr = agentGetPasswordAddr;
    sess->sessSetPassword = agentSetPassword;
    sess->sessClearPassword = agentClearPassword;
    sess->sessGetSessKey = agentGetSessKey;
    sess->sessSetSessKey = agentSetSessKey;
    // The file routines take root's rights for each file step only (psExtPEnable).
    sess->sessPswdFetch = pswdFGetPassword;
    sess->GetPassword = tcaGetVer;
    sess->sessNewpswdFI = agentNoPswdFI;
    sess->NewTcaObj = nullptr;
    sess->poolBase = agent->segment;
    sess->scb = &agent->work;
    agent->sess = sess;

    const TcaObj *area = tcaAgentArea(agent);
    int32 type = area->options.clientType;
    if (type < 0 || type > ctDIAgent)
        type = 0;
    agent->options = new_optionObject(type, nullptr);
    agent->comm = commNewCommMethod(agent->privatePool, sess);
    if (agent->options == nullptr || agent->comm == nullptr)
        return RC_NO_MEMORY;
    optionObjectP = agent->options;

    char serverName[TCA_NAME_SIZE];
    memcpy(serverName, area->options.serverName, sizeof(serverName));
    serverName[sizeof(serverName) - 1] = '\0';
    readTrusted(agent, sysOptions, sysName, serverName);
    // The password file: the built-in directory and the name of the trusted stanza. Without
    // one no request reaches a server, so the file is never read.
    const TcaTrusted &t = agent->trusted;
    char path[512];
    snprintf(path, sizeof(path), "%s%s", agent->pswdDir, t.rc == 0 ? t.serverName : "");
    uint8 key[PS_PSWD_KEY_SIZE];
    if (psSetUpDesKey(key) != 0)
        return RC_NO_MEMORY;
    // Written files belong to root with mode 0600, as the file of a root client does.
    agent->pswdRecord = pswdFIconstructor(sess, agent->privatePool, path,
                                          t.mailProg[0] != '\0' ? t.mailProg : nullptr,
                                          key, 0, 1, 0, 0);
    hvWipe(key, sizeof(key));
    if (agent->pswdRecord == nullptr)
        return RC_NO_MEMORY;
    pswdFISetGetVer(agent->pswdRecord, tcaGetVer);
    TRACE(TR_TRUSTED, "TCA: password file %s.\n", path);
    return 0;
}

// A text of the option copy into a field of the option values.
static bool takeText(char *field, size_t fieldSize, const char *text, size_t width)
{
    if (!tcaTextOk(text, width))
        return false;
    size_t len = strnlen(text, width);
    if (len >= fieldSize)
        return false;
    memcpy(field, text, len);
    memset(field + len, 0, fieldSize - len);
    return true;
}

// The server the client's options name, when it is not the trusted one: told once in the
// user's error log, since the session goes elsewhere than the user asked.
static void noteReplacedServer(TcaAgent *agent, const TcaOptCopy &c)
{
    const TcaTrusted &t = agent->trusted;
    char asked[TCA_ADDRESS_SIZE];
    memcpy(asked, c.tcpServerAddress, sizeof(asked));
    asked[sizeof(asked) - 1] = '\0';
    if (agent->told || (strcasecmp(asked, t.address) == 0 && c.tcpPort == t.port))
        return;
    agent->told = 1;
    trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED,
                "TCA: the stored password goes only to the server of %s: the session uses %s "
                "port %d, not %s port %d of the client's options.\n",
                t.file, t.address, (int)t.port, asked, (int)c.tcpPort);
}

static RetCode pullOptions(TcaAgent *agent)
{
    TcaOptCopy c;
    memcpy(&c, &tcaAgentArea(agent)->options, sizeof(c));
    clientOptions *v = agent->options->values;
    if (!takeText(v->tcpserveraddress, sizeof(v->tcpserveraddress), c.tcpServerAddress, sizeof(c.tcpServerAddress)) ||
        !takeText(v->tcpclientaddress, sizeof(v->tcpclientaddress), c.tcpClientAddress, sizeof(c.tcpClientAddress)) ||
        !takeText(v->icssname, sizeof(v->icssname), c.icssName, sizeof(c.icssName)) ||
        !takeText(v->nodeName, sizeof(v->nodeName), c.nodeName, sizeof(c.nodeName)) ||
        !takeText(v->servername, sizeof(v->servername), c.serverName, sizeof(c.serverName)))
        return RC_PROTOCOL_ERROR;
    // Where the stored password is shown is root's choice alone: the trusted stanza's server.
    const TcaTrusted &t = agent->trusted;
    noteReplacedServer(agent, c);
    snprintf(v->tcpserveraddress, sizeof(v->tcpserveraddress), "%s", t.address);
    snprintf(v->servername, sizeof(v->servername), "%s", t.serverName);
    v->commmethod = c.commMethod;
    v->tcpport = t.port;
    v->tcpclientport = c.tcpClientPort;
    v->tcpwindowsize = c.tcpWindowSize;
    v->tcpbuffsize = c.tcpBuffSize;
    v->tcpdebug = c.tcpDebug ? 1 : 0;
    v->tcpnodelay = c.tcpNoDelay ? 1 : 0;
    v->largecommbuffers = c.largeCommBuffers ? 1 : 0;
    v->uselargebuffers = c.useLargeBuffers ? 1 : 0;
    // What decides the owner and the files is the agent's, never the user's: the sign-on names
    // the real user, and no directory or command comes from the client.
    v->passwordaccess = SESS_PASSWORD_GENERATE;
    v->virtualMachine = 0;
    v->hv_pw[0] = '\0';
    snprintf(v->mailprog, sizeof(v->mailprog), "%s", t.mailProg);
    return 0;
}

RetCode tcaAgentPull(TcaAgent *agent)
{
    memcpy(&agent->pulled, agent->segment + agent->scbOffset, sizeof(sessCB_t));
    sessCB_t &w = agent->work;
    w = agent->pulled;
    if (w.cbLayout != SESS_CB_LAYOUT || w.state > sTRANSERR)
        return RC_PROTOCOL_ERROR;
    w.serverName[sizeof(w.serverName) - 1] = '\0';
    w.serverType[sizeof(w.serverType) - 1] = '\0';
    w.signOnName[sizeof(w.signOnName) - 1] = '\0';
    w.accessNode[sizeof(w.accessNode) - 1] = '\0';
    w.accessOwner[sizeof(w.accessOwner) - 1] = '\0';
    w.owner[sizeof(w.owner) - 1] = '\0';
    w.text3[sizeof(w.text3) - 1] = '\0';
    Sess_o *sess = agent->sess;
    intptr_t *texts[4] = {&w.nodeName, &w.platform, &w.language, &w.serverAddress};
    for (int i = 0; i < 4; i++) {
        if (*texts[i] == 0)
            continue;
        uint64 off = 0;
        if (!offsetSpan(*texts[i], 1, agent->segmentSize, &off))
            return RC_PROTOCOL_ERROR;
        uint64 room = agent->segmentSize - off;
        size_t n = room < (uint64)TCA_POOL_TEXT_SIZE ? (size_t)room : (size_t)TCA_POOL_TEXT_SIZE;
        memcpy(agent->texts[i], agent->segment + off, n);
        if (memchr(agent->texts[i], '\0', n) == nullptr)
            return RC_PROTOCOL_ERROR;
        *texts[i] = sessOffsetOf(sess, agent->texts[i]);
    }
    RetCode rc = pullOptions(agent);
    if (rc != 0)
        return rc;
    // The block's copy of the server too, for everything that reads it there.
    snprintf(agent->texts[3], sizeof(agent->texts[3]), "%s", agent->trusted.address);
    w.serverAddress = sessOffsetOf(sess, agent->texts[3]);
    w.serverPort = (uint32)agent->trusted.port;
    w.shmId = agent->shmId;
    w.poolHandle = (uint32)agent->privatePool;
    w.bufferSize = agent->verbSize;
    w.verbBuffer = sessOffsetOf(sess, privateVerb);
    w.commObject = sessOffsetOf(sess, agent->comm);
    w.pswdFIoff = sessOffsetOf(sess, agent->pswdRecord);
    w.agentSem = 0;
    w.tcaArea = 0;
    w.clientUseP = nullptr;
    w.schedulerP = nullptr;
    w.policy = nullptr;
    w.eventCache = privateEvents;
    w.options = reinterpret_cast<intptr_t>(agent->options->values);
    w.optionsMoved = 0;
    hvWipe(w.password, sizeof(w.password));
    hvWipe(w.sessKey, sizeof(w.sessKey));
    return 0;
}

void tcaAgentPush(TcaAgent *agent)
{
    sessCB_t out = agent->work;
    const sessCB_t &in = agent->pulled;
    out.cbLayout = in.cbLayout;
    out.shmId = in.shmId;
    out.poolHandle = in.poolHandle;
    out.bufferSize = in.bufferSize;
    out.poolKB = in.poolKB;
    out.reserved = in.reserved;
    out.clientUseP = in.clientUseP;
    out.nodeName = in.nodeName;
    out.platform = in.platform;
    out.language = in.language;
    out.serverAddress = in.serverAddress;
    out.pswdFIoff = in.pswdFIoff;
    out.verbBuffer = in.verbBuffer;
    out.commObject = in.commObject;
    out.agentSem = in.agentSem;
    out.tcaArea = in.tcaArea;
    out.eventCache = in.eventCache;
    out.schedulerP = in.schedulerP;
    out.policy = in.policy;
    out.options = in.options;
    out.optionsMoved = in.optionsMoved;
    hvWipe(out.password, sizeof(out.password));
    hvWipe(out.sessKey, sizeof(out.sessKey));
    memcpy(agent->segment + agent->scbOffset, &out, sizeof(out));
    hvWipe(&out, sizeof(out));
}

// The client's verb (the shared buffer, the area's small one or a queued one) into the private
// buffer: its header first, then as many bytes as that header says, never more than limit (the
// bytes the verb may take) nor than the source holds (readable, at least a long header).
static RetCode takeVerb(const uint8 *src, uint32 readable, uint32 limit)
{
    const uint32 shortHeader = 4, longHeader = 12;
    if (readable < longHeader)
        return RC_PROTOCOL_ERROR;
    memcpy(privateVerb, src, longHeader);
    uint32 header = vbHeaderSize(privateVerb);
    uint32 length = vbLength(privateVerb);
    if (header != shortHeader && header != longHeader)
        return RC_PROTOCOL_ERROR;
    if (length < header || length > readable || length > limit)
        return RC_PROTOCOL_ERROR;
    if (length > longHeader)
        memcpy(privateVerb + longHeader, src + longHeader, length - longHeader);
    return 0;
}

// The queued sends, each taken into the private buffer and sent as a single send would be, in
// order; the first failure ends them. Count and size are the user's words: read once, and the
// verbs must fill exactly the bytes said, none longer than the session's buffer (the private
// one has that size).
static RetCode sendQueued(TcaAgent *agent, TcaObj *area, Sess_o *sess)
{
    uint32 count = area->batchCount;
    uint32 used = area->batchUsed;
    if (used > TCA_BATCH_ROOM || count == 0 || count > used / 4)
        return RC_PROTOCOL_ERROR;
    uint32 pos = 0;
    for (uint32 i = 0; i < count; i++) {
        if (pos >= used)
            return RC_PROTOCOL_ERROR;
        uint32 limit = used - pos < agent->verbSize ? used - pos : agent->verbSize;
        RetCode rc = takeVerb(area->batch + pos, TCA_BATCH_ROOM + TCA_BATCH_PAD - pos, limit);
        if (rc != 0)
            return rc;
        pos += vbLength(privateVerb);
        rc = sess->sessSendVerb(sess, privateVerb);
        if (rc != 0)
            return rc;
    }
    return pos == used ? (RetCode)0 : (RetCode)RC_PROTOCOL_ERROR;
}

// After a receive: the verbs that have already arrived whole (in the receive buffer, or beyond
// it in the system's), at most cap bytes each, go to the client with it, since it would take
// them one hand-over each. Only what would be handed to the client anyway is read; nothing
// waits for the network.
static void readAhead(TcaAgent *agent, TcaObj *area, uint32 cap)
{
    Sess_o *sess = agent->sess;
    commObj *comm = agent->comm;
    uint32 used = 0, count = 0;
    RetCode rc = 0;
    for (;;) {
        uint8 head[VB_EXT_HDR];
        int32 held = comm->func.commHeld(comm, head, sizeof(head));
        if (held < (int32)VB_SHORT_HDR || head[3] != VB_MAGIC || (uint32)held < vbHeaderSize(head))
            break;
        uint32 length = vbLength(head);
        if (length < vbHeaderSize(head) || length > cap || length > TCA_AHEAD_ROOM - used)
            break;
        // A verb longer than the receive buffer (a restore's data) is never whole in it: the
        // system's count says whether the rest is there too.
        if (length > (uint32)held && (uint64)length > (uint64)held + (uint64)comm->func.commQueued(comm))
            break;
        // Straight into the room: the receive only writes there, and the length counted is
        // the one checked above, never what the room holds afterwards.
        uint32 room = TCA_AHEAD_ROOM - used;
        rc = sess->sessRecvVerb(sess, area->ahead + used, cap < room ? cap : room);
        if (rc != 0)
            break;
        used += length;
        count++;
    }
    area->aheadCount = count;
    area->aheadUsed = used;
    area->aheadResult = rc;
}

// A receive, a send or a flush, alone or after the queued sends.
static RetCode serveVerb(TcaAgent *agent, TcaObj *area, uint32 requestId)
{
    Sess_o *sess = agent->sess;
    uint32 small = area->smallBuffer;
    uint8 *shared = small ? area->smallVerb : agent->segment + agent->verbOffset;
    uint32 room = small ? (uint32)TCA_PRIVATE_VERB_ROOM : (uint32)agent->verbSize;
    switch (requestId) {
    case TCA_REQ_RECV: {
        uint32 cap = room;
        if (small) {
            uint32 asked = area->smallCapacity;
            cap = asked < room ? asked : room;
        }
        area->aheadCount = 0;
        area->aheadUsed = 0;
        area->aheadResult = 0;
        // The verb lands where the client reads it, with no copy on the way: the receive takes
        // every length from its own copy of the header and never reads the buffer back, so a
        // user writing the area meanwhile spoils only its own verb.
        RetCode rc = sess->sessRecvVerb(sess, shared, cap);
        if (rc == 0)
            readAhead(agent, area, cap);
        return rc;
    }
    case TCA_REQ_SEND: {
        RetCode rc = takeVerb(shared, room, room);
        return rc != 0 ? rc : sess->sessSendVerb(sess, privateVerb);
    }
    case TCA_REQ_FLUSH: return sess->sessFlushVerb(sess);
    default: return TCA_RC_BAD_REQUEST;
    }
}

RetCode tcaAgentServe(TcaAgent *agent, uint32 requestId, int *done)
{
    TcaObj *area = tcaAgentArea(agent);
    Sess_o *sess = agent->sess;
    // Without a trusted server the stored password goes nowhere: only the session's end is
    // served, so that the client can finish.
    const TcaTrusted &t = agent->trusted;
    if (t.rc != 0 && requestId != TCA_REQ_CLOSE && requestId != TCA_REQ_TERMINATE) {
        if (!agent->told) {
            agent->told = 1;
            trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED,
                        "TCA: the stored password goes only to a server of the system options "
                        "file %s, which %s: request %u refused.\n",
                        t.file, untrustedWhy(t.rc), (unsigned)requestId);
        }
        return TCA_RC_BAD_REQUEST;
    }
    // A directory that another user could change could hold a password file, or a link, of
    // theirs: nothing is read there or written.
    if (agent->refusal[0] != '\0' && requestId != TCA_REQ_CLOSE && requestId != TCA_REQ_TERMINATE) {
        if (!agent->told) {
            agent->told = 1;
            trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED,
                        "TCA: the stored password is kept only where nobody but root can change "
                        "it, and %s: request %u refused.\n",
                        agent->refusal, (unsigned)requestId);
        }
        return TCA_RC_BAD_REQUEST;
    }
    RetCode rc = tcaAgentPull(agent);
    if (rc != 0)
        return rc;
    switch (requestId) {
    case TCA_REQ_INIT: rc = sess->sessInit(sess); break;
    case TCA_REQ_OPEN: rc = sess->sessOpen(sess); break;
    case TCA_REQ_CLOSE: rc = sess->sessClose(sess); break;
    case TCA_REQ_TERMINATE:
        *done = 1;
        rc = sess->sessTerminate(sess);
        break;
    case TCA_REQ_RECV:
    case TCA_REQ_SEND:
    case TCA_REQ_FLUSH: rc = serveVerb(agent, area, requestId); break;
    case TCA_REQ_BATCH: {
        uint32 then = area->batchThen;
        rc = sendQueued(agent, area, sess);
        if (rc == 0 && then != 0)
            rc = serveVerb(agent, area, then);
        break;
    }
    case TCA_REQ_NEGOTIATE: rc = sess->NegotiateSession(sess); break;
    case TCA_REQ_PASSEXP: rc = sess->PasswordExpiredGenerate(sess); break;
    default:
        if (Trace[TR_TRUSTED] || Trace[TR_GENERAL])
            trPrintf(trSrcFile, __LINE__, "TCA: Received invalid request id %d.\n", (int)requestId);
        rc = TCA_RC_BAD_REQUEST;
        break;
    }
    tcaAgentPush(agent);
    return rc;
}

FILE *tcaOpenTrustedFile(const char *path)
{
    // Only a file that root owns and nobody else may change decides a command to run or the
    // server the stored password is shown to.
    char why[512];
    FILE *f = psOpenTrustedFile(path, 0, why, sizeof(why));
    if (f == nullptr)
        TRACE(TR_TRUSTED, "TCA: %s.\n", why);
    return f;
}

void tcaAgentCheckPasswordDir(TcaAgent *agent, uint32 owner)
{
    agent->refusal[0] = '\0';
    char why[sizeof(agent->refusal)];
    // Walked with root's rights, as the password file is used: a directory above it that only
    // root may enter (a home directory) is no reason to refuse it.
    psExtPEnable();
    int trusted = psCheckTrustedDir(agent->pswdDir, owner, why, sizeof(why));
    psExtPDisable();
    if (trusted != PS_TRUST_OK)
        snprintf(agent->refusal, sizeof(agent->refusal), "%s", why[0] != '\0' ? why : agent->pswdDir);
}
