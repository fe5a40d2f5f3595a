// The session object: construction, method slots, destruction and the control block's plain accessors.
#include "common/com/sessobj.h"
#include <cassert>
#include <cstring>
#include "common/com/commobj.h"
#include "common/com/password.h"
#include "common/com/pswdfi.h"
#include "common/com/pswdfile.h"
#include "common/com/sessattr.h"
#include "common/com/sesspol.h"
#include "common/com/sessstate.h"
#include "common/com/sessverb.h"
#include "common/com/signon.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/tca/tcaclnt.h"
#include "common/com/commsock.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Creates the session object, fills its method slots and destroys it again. Sess_o itself lies on
// the heap, while the control block, verb buffer, communication object and attribute strings lie
// in a session pool and are mostly linked by offsets from poolBase, so that they can be found
// wherever a shared pool is mapped. Construction fills the slots and poolBase before it uses
// setters or offsets, and a failure on the way goes through sessDiscard. Destruction releases what
// the control block refers to first, then the pool that holds the block, then the object.
static const char trSrcFile[] = "sessobj.cpp";

// Client function map bits set at creation, in the order they are set.
static const uint8 clientCapabilityTable[] = {0, 1, 3, 4, 8, 6, 5, 7, 9};

// Pieces of the session pool are rounded to 16 bytes so that the communication object, which
// wants 16-byte alignment, never lands on an odd 8.
static void *sessPoolAlloc(int pool, uint32 size)
{
    // Sizes 1 to 16 give 16, and 17 gives 32.
    uint32 rounded = (size + 15u) & ~15u;
    return mpAlloc(pool, (int32)rounded);
}

char *sessPoolStrDup(Sess_o *sess, const char *text)
{
    size_t len = strlen(text);
    // The longest length let through is 0x7FFFFFEF; with its terminator it is 0x7FFFFFF0, already
    // a multiple of 16 and still positive as the int32 that mpAlloc takes.
    if (len >= 0x7FFFFFF0u)
        return nullptr;
    char *copy = static_cast<char *>(sessPoolAlloc((int)sess->scb->poolHandle, (uint32)len + 1));
    if (copy != nullptr)
        memcpy(copy, text, len + 1);
    return copy;
}

// Expects an object zeroed by HV_CALLOC, because slots not assigned here have to read as null.
void sessPtrsInit(Sess_o *sess)
{
    sess->sessInit = sessInit;
    sess->sessOpen = sessOpen;
    sess->sessRecvVerb = sessRecvVerb;
    sess->sessSendVerb = sessSendVerb;
    sess->sessFlushVerb = sessFlushVerb;
    sess->sessClose = sessClose;
    sess->sessTerminate = sessTerminate;
    sess->sessCacheEvent = sessCacheEvent;
    sess->sessFlushEvent = sessFlushEvent;
    // Both slots start with the same function. sessNewpswdFI may point sessPswdFetch at the
    // password record's fetch, while GetPassword keeps the original for that record to use.
    sess->sessPswdFetch = GetPassword;
    sess->GetPassword = GetPassword;
    sess->NegotiateSession = NegotiateSession;
    sess->PasswordExpiredGenerate = PasswordExpiredGenerate;
    sess->afterReopen = nullptr;
    sess->sessGetChar = sessGetChar;
    sess->sessGetString = sessGetString;
    sess->sessGetCharP = sessGetCharP;
    sess->sessGetBool = sessGetBool;
    sess->sessGetUint8 = sessGetUint8;
    sess->sessGetUint16 = sessGetUint16;
    sess->sessGetUint32 = sessGetUint32;
    sess->sessGetDate = sessGetDate;
    sess->sessGetVoid = sessGetVoid;
    sess->sessGetSessKey = sessGetSessKey;
    sess->sessGetServerPort = sessGetServerPort;
    sess->sessGetBufferP = sessGetBufferP;
    sess->sessGetClientUseP = sessGetClientUseP;
    sess->sessGetCommt = sessGetCommt;
    sess->sessGetCommAddrString = sessGetCommAddrString;
    sess->sessSetOpenState = sessSetOpenState;
    sess->sessSetClientUseP = sessSetClientUseP;
    sess->sessSetString = sessSetString;
    sess->sessSetBool = sessSetBool;
    sess->sessSetUint8 = sessSetUint8;
    sess->sessSetUint16 = sessSetUint16;
    sess->sessSetUint32 = sessSetUint32;
    sess->sessSetDate = sessSetDate;
    sess->sessSetVoid = sessSetVoid;
    sess->sessSetCommFuncVecIndx = sessSetCommFuncVecIndx;
    sess->sessSetSessKey = sessSetSessKey;
    sess->sessGetServerLevel = sessGetServerLevel;
    sess->sessSetServerLevel = sessSetServerLevel;
    sess->sessSetEventVector = sessSetEventVector;
    sess->sessTestEventVector = sessTestEventVector;
    sess->sessCopyFuncMap = sessCopyFuncMap;
    sess->sessTestFuncMap = sessTestFuncMap;
    sess->sessResetClientFuncMap = sessResetClientFuncMap;
    sess->sessGetPasswordAddr = sessGetPasswordAddr;
    sess->sessSetPassword = sessSetPassword;
    sess->sessClearPassword = sessClearPassword;
    sess->sessNewpswdFI = sessNewpswdFI;
    sess->sessGetpswdFIp = sessGetpswdFIp;
    sess->sessSetFeedBackRtn = sessSetFeedBackRtn;
    sess->sessTcpShutDown = sessTcpShutDown;
    sess->sessFillSCBstartUp = sessFillSCBstartUp;
    sess->sessFillSCBadmin = sessFillSCBadmin;
    sess->sessFillSCBsignon = sessFillSCBsignon;
    sess->sessFillSCBsignonE = sessFillSCBsignonE;
    sess->sessFillSCBlastCall = sessFillSCBlastCall;
    sess->sessIsOpened = sessIsOpened;
    sess->sessIsInit = sessIsInit;
    sess->sessIsSignedOn = sessIsSignedOn;
    sess->sessIsUninit = sessIsUninit;
    sess->sessIsTransErr = sessIsTransErr;
    sess->sessGetPolicy = sessGetPolicy;
    sess->sessSetPolicy = sessSetPolicy;
    sess->SessVerbType = SessVerbType;
    sess->SessSetVBXlate = SessSetVBXlate;
    sess->sessGetOptions = sessGetOptions;
    // Slots 13 (the scheduler's after-reopen hook), 53/54 (feedback) and 71 (the agent area,
    // installed by the agent binding) start empty.
    sess->NewTcaObj = nullptr;
}

// Releases what a construction took so far.
static void sessDiscard(Sess_o *sess, int pool)
{
    // Copes with a half-built session: sess may be null, and scb is null until the control block
    // has been attached. The block lies in the pool, so its members are released before mpDestroy.
    if (sess != nullptr) {
        if (sess->scb != nullptr) {
            delete_PolicyObject(sess->scb->policy);
            delete_LinkedList(sess->scb->eventCache);
        }
        HV_FREE(sess);
    }
    if (pool != -1)
        mpDestroy(pool);
}

Sess_o *new_SessionObject(clientOptions *options)
{
    // Without options the session gets the small pool and buffer and no generated password.
    hvBool_t large = options != nullptr && (options->largecommbuffers || options->uselargebuffers);
    uint32 kb = large ? SESS_LARGE_POOL_KB : SESS_POOL_KB;
    uint32 bufferSize = large ? SESS_LARGE_BUFFER_SIZE : SESS_BUFFER_SIZE;
    hvBool_t generate = options != nullptr && options->passwordaccess == SESS_PASSWORD_GENERATE;

    // The agent maps the pool when this process may not read the stored password itself; its
    // area (with the room for queued sends and verbs received ahead) lives there too, and a
    // shared pool never grows: the room is there from the start.
    kb += SESS_AGENT_POOL_KB;
    // The second argument asks for a pool the agent can map: it is true when passwords are
    // generated and this process may not read them itself.
    int pool = (int)psCreateSessionPool((int32)kb, generate && !psGetpswdA());
    assert(pool != -1 && "mempool != MEMPOOL_INVALID");

    Sess_o *sess = static_cast<Sess_o *>(HV_CALLOC(1, (int32)sizeof(Sess_o)));
    sessCB_t *scb = static_cast<sessCB_t *>(sessPoolAlloc(pool, (uint32)sizeof(sessCB_t)));
    if (sess == nullptr || scb == nullptr) {
        TRACE(TR_SESSION, "new_SessionObject: no memory for the session.\n");
        sessDiscard(sess, pool);
        return nullptr;
    }

    // Has to precede the calls through sess further down, such as sess->sessNewpswdFI.
    sessPtrsInit(sess);
    // sessOffsetOf and sessAddrOf depend on this base, so it is set before the first pool string
    // is stored.
    sess->poolBase = static_cast<uint8 *>(mpGetShmPoolAddr(pool));
    sess->scb = scb;
    // Zero is the unset value of the offset fields, which is why string getters answer null until
    // something is stored. It also lets sessDiscard tell what has been created.
    memset(scb, 0, sizeof(*scb));
    scb->cbLayout = SESS_CB_LAYOUT;
    scb->poolHandle = (uint32)pool;
    scb->shmId = mpGetShmPoolID(pool);
    scb->bufferSize = bufferSize;
    // sessInPool takes this figure as the extent of the first chunk, so it must include the extra
    // KB beyond the size requested.
    scb->poolKB = kb + SESS_POOL_EXTRA_KB;
    scb->eventCache = new_LinkedList(StandardFreeDestructor);
    scb->state = sUninit;
    // A plain address for now. Once optionsMoved is set the same field holds a pool offset, and
    // sessGetOptions chooses the reading.
    scb->options = reinterpret_cast<intptr_t>(options);
    scb->optionsMoved = 0;
    scb->policy = new_PolicyObject(sessGetOptions(sess));
    psqSetServerLink(scb->policy, sessPolicyLink());
    if (scb->eventCache == nullptr || scb->policy == nullptr) {
        TRACE(TR_SESSION, "new_SessionObject: no memory for the event cache or policy object.\n");
        sessDiscard(sess, pool);
        return nullptr;
    }
    scb->sessionType = 4;
    scb->signOnKind = 2;
    scb->result19 = 0;
    // The setter reports no failure, so the platform offset is tested for 0 below together with
    // the buffer and communication object.
    sessSetString(sess, SATTR_PLATFORM, SESS_PLATFORM_NAME);

    // The order does not affect the result: bit 2 is absent, so byte 0 becomes 0xDF, and bits 8
    // and 9 make byte 1 0xC0.
    for (uint8 bit : clientCapabilityTable)
        sessBitSet(scb->clientFuncMap, SESS_FUNCMAP_SIZE, bit);

    uint8 *buffer = static_cast<uint8 *>(sessPoolAlloc(pool, bufferSize));
    commObj *comm = buffer != nullptr ? commNewCommMethod(pool, sess) : nullptr;
    if (buffer == nullptr || comm == nullptr || scb->platform == 0) {
        TRACE(TR_SESSION, "new_SessionObject: no memory for the verb buffer or the communication object.\n");
        sessDiscard(sess, pool);
        return nullptr;
    }
    scb->verbBuffer = sessOffsetOf(sess, buffer);
    scb->commObject = sessOffsetOf(sess, comm);

    // The password record comes last, when the pool, slots and control block it needs are in
    // place. NewTcaObj is tested after sessNewpswdFI because that call may bind the agent and fill
    // the slot.
    if (generate) {
        sess->sessNewpswdFI(sess);
        if (scb->agentNeeded && sess->NewTcaObj != nullptr)
            sess->NewTcaObj(sess);
    }
    TRACE(TR_SESSION, "new_SessionObject: session created, %s pool %d, verb buffer %u bytes.\n",
          scb->shmId != -1 ? "shared" : "private", pool, bufferSize);
    return sess;
}

RetCode sessNewpswdFI(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sessCB_t *scb = sess->scb;
    hvGetSystemInfo();
    pswdFI *record = psSetUpPswdFI(sess, (int)scb->poolHandle);
    scb->agentNeeded = pswdFIgetneedTA(record);
    // Two ways to the stored password: through the agent, whose binding changes the slots, or in
    // this process, where the record is given the plain GetPassword and sessPswdFetch goes to the
    // record's fetch.
    if (scb->agentNeeded) {
        psPtrsInitTCA(sess);
    } else {
        pswdFISetGetVer(record, sess->GetPassword);
        sess->sessPswdFetch = pswdFGetPassword;
    }
    // From here on sessGetpswdFIp is non-null, which Logon reads as the sign that a stored
    // password is in use.
    scb->pswdFIoff = sessOffsetOf(sess, record);
    return 0;
}

// Whether address lies in the session pool's first chunk (a shared pool has no other).
static hvBool_t sessInPool(Sess_o *sess, const void *address)
{
    const uint8 *p = static_cast<const uint8 *>(address);
    // The end is exclusive: 64 KB covers offsets 0 to 65535. The cast to size_t comes before the
    // multiplication, so a large KB count does not overflow 32 bits.
    return p != nullptr && p >= sess->poolBase && p < sess->poolBase + (size_t)sess->scb->poolKB * 1024;
}

// The option values lie in the pool that is about to go: give the option object heap copies,
// so that the options outlive the session.
static void sessRescueOptions(Sess_o *sess)
{
    clientOptions *moved = sessGetOptions(sess);
    optionObject *obj = moved != nullptr ? moved->optObjP : nullptr;
    if (obj == nullptr)
        return;
    clientOptions *values = static_cast<clientOptions *>(HV_MALLOC((int32)sizeof(clientOptions)));
    if (values == nullptr)
        return;
    // A flat copy: pointers inside the values, such as optObjP, keep pointing where they did.
    memcpy(values, moved, sizeof(*values));
    obj->values = values;
    // The private part is copied only when it lies in the pool; one already on the heap stays as
    // it is.
    if (sessInPool(sess, obj->priv)) {
        optPrivate_t *priv = static_cast<optPrivate_t *>(HV_MALLOC((int32)sizeof(optPrivate_t)));
        if (priv == nullptr) {
            // Null is better than an address in a pool that is about to be destroyed.
            obj->priv = nullptr;
            return;
        }
        memcpy(priv, obj->priv, sizeof(*priv));
        obj->priv = priv;
    }
    // The copy is the object's own now: its destructor frees it.
    if (obj->priv != nullptr)
        obj->priv->optionsAllocated = 1;
}

void delete_SessionObject(Sess_o *sess)
{
    if (sess == nullptr)
        return;
    sessCB_t *scb = sess->scb;
    // The handle is kept in a local because the control block goes away together with the pool.
    int pool = (int)scb->poolHandle;
    // A connection still open would keep its descriptor and send buffer past the pool.
    commObj *comm = sessGetCommt(sess);
    if (scb->connOpen && comm != nullptr) {
        comm->func.commClose(comm);
        scb->connOpen = 0;
    }
    // The offset is 0, and so the address null, when no agent semaphores were made. Their handle
    // lies in the pool and must be read before it is destroyed.
    int32 *sem = static_cast<int32 *>(sessAddrOf(sess, scb->agentSem));
    if (sem != nullptr)
        pkDeleteSemaphores(*sem);
    delete_PolicyObject(scb->policy);
    scb->policy = nullptr;
    delete_LinkedList(scb->eventCache);
    scb->eventCache = nullptr;
    // Has to run while the pool still exists, since it reads the option values from there.
    if (scb->optionsMoved)
        sessRescueOptions(sess);
    // Takes the control block, verb buffer, communication object and strings along; scb must not
    // be used after this.
    mpDestroy(pool);
    HV_FREE(sess);
}

clientOptions *sessGetOptions(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    sessCB_t *scb = sess->scb;
    if (scb->optionsMoved)
        return static_cast<clientOptions *>(sessAddrOf(sess, scb->options));
    return reinterpret_cast<clientOptions *>(scb->options);
}

PolicyObject *sessGetPolicy(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->policy;
}

void sessSetPolicy(Sess_o *sess, PolicyObject *policy)
{
    assert(sess != nullptr && "sessP != NULL");
    // The earlier policy is not freed, so the caller has to deal with it. The new one belongs to
    // the session, and delete_SessionObject deletes it.
    sess->scb->policy = policy;
}

uint8 *sessGetBufferP(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return static_cast<uint8 *>(sessAddrOf(sess, sess->scb->verbBuffer));
}

uint32 sessGetBufferSize(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->bufferSize;
}

commObj *sessGetCommt(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return static_cast<commObj *>(sessAddrOf(sess, sess->scb->commObject));
}

pswdFI *sessGetpswdFIp(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    // Null unless sessNewpswdFI has run, which at creation happens only for generated passwords.
    return static_cast<pswdFI *>(sessAddrOf(sess, sess->scb->pswdFIoff));
}

void *sessGetClientUseP(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->clientUseP;
}

void sessSetClientUseP(Sess_o *sess, void *p)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->scb->clientUseP = p;
}

uint32 sessGetServerPort(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    return sess->scb->serverPort;
}

void sessSetCommFuncVecIndx(Sess_o *sess, uint16 index)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->scb->commVecIndex = index;
}

int sessGetCommAddrString(Sess_o *sess, char *out)
{
    assert(sess != nullptr && "sessP != NULL");
    commObj *comm = sess->sessGetCommt(sess);
    // Emptied first, so the caller gets a terminated string even without a communication object.
    // No size is passed, so out needs room for whatever commGetValue writes.
    out[0] = '\0';
    if (comm == nullptr)
        return 0;
    return comm->func.commGetValue(comm, 3, out);
}

int sessTcpShutDown(Sess_o *sess)
{
    assert(sess != nullptr && "sessP != NULL");
    commObj *comm = sessGetCommt(sess);
    // The result -1 stands for a session without a communication object.
    return comm == nullptr ? -1 : psTcpShutDown(comm);
}

void sessFillSCBstartUp(Sess_o *sess, const char *serverAddress, uint32 serverPort,
                        const char *nodeName, uint16 commMethod, uint32 largeBuffers,
                        const char *language)
{
    assert(sess != nullptr && "sessP != NULL");
    // A null address, node name or language leaves the earlier value in place. The port has no
    // attribute number and is therefore written to the block directly.
    sess->sessSetString(sess, SATTR_SERVERADDRESS, serverAddress);
    sess->scb->serverPort = serverPort;
    // Sets the access node to the same name, so one chosen earlier has to be set again after this
    // call.
    sess->sessSetString(sess, SATTR_NODENAME, nodeName);
    sess->sessSetUint16(sess, SATTR_COMMMETHOD, commMethod);
    sess->sessSetBool(sess, SATTR_LARGEBUFFERS, largeBuffers);
    sess->sessSetString(sess, SATTR_LANGUAGE, language);
}

void sessFillSCBadmin(Sess_o *sess, uint8 matchAll, uint8 matchOne, uint8 setting)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->scb->matchAll = matchAll;
    sess->scb->matchOne = matchOne;
    sess->scb->adminSetting = setting;
}

void sessFillSCBsignon(Sess_o *sess, uint8 registration, uint8 compression, uint8 b11,
                       uint8 archiveDelete, uint8 backupDelete, uint8 b15, uint8 authentication,
                       uint16 itemLimit)
{
    assert(sess != nullptr && "sessP != NULL");
    // The slots follow sessSignOnIndex: archiveDelete goes to slot 3, where SATTR_ARCHDELETE reads
    // it, and backupDelete to slot 4 for SATTR_BACKDELETE. Swapping the two would make
    // ConnectionInfo show each in place of the other.
    uint8 *s = sess->scb->signOnSettings;
    s[0] = registration;
    s[1] = compression;
    s[2] = b11;
    s[3] = archiveDelete;
    s[4] = backupDelete;
    s[5] = b15;
    s[6] = authentication;
    sess->scb->itemLimit = itemLimit;
}

void sessFillSCBsignonE(Sess_o *sess, uint32 value)
{
    assert(sess != nullptr && "sessP != NULL");
    // Read back through sessGetUint32 with SATTR_DATACONFIRM, which has no case in the matching
    // setter.
    sess->scb->dataConfirm = value;
}

void sessFillSCBlastCall(Sess_o *sess, uint16 a, uint16 b, uint16 c)
{
    assert(sess != nullptr && "sessP != NULL");
    sess->scb->lastCall[0] = a;
    sess->scb->lastCall[1] = b;
    sess->scb->lastCall[2] = c;
}
