// The agent protocol that the client side and hvktca share: the start marker, the request ids, the result codes, the private-verb room, and the checks the agent makes on what a user hands it.
#pragma once
#include "common/ut/hvrc.h"
#include <cstddef>
#include "common/ut/hvtypes.h"

// The agent's second argument. One printable constant of exactly 32 characters; it tells a
// client's start from a stray one and is no authentication.
inline constexpr char TCA_START_MARKER[] = "hvktca:session-agent/v3.1.0.6:go";
static_assert(sizeof(TCA_START_MARKER) == 33, "the marker has 32 characters");

enum : uint32 {
    TCA_REQ_INIT = 1, TCA_REQ_OPEN = 2, TCA_REQ_CLOSE = 3, TCA_REQ_TERMINATE = 4,
    TCA_REQ_RECV = 5, TCA_REQ_SEND = 6, TCA_REQ_FLUSH = 7, TCA_REQ_REOPEN = 8,
    TCA_REQ_NEGOTIATE = 9, TCA_REQ_PASSEXP = 10,
    // The sends the client queued in the area, in order, then the request batchThen names (a
    // receive, a send of the request's own verb, a flush, or 0 for none): one hand-over for many
    // verbs. Id 11 stays unserved.
    TCA_REQ_BATCH = 12
};

// Exit codes of hvktca (its results are return codes of common/ut/hvrc.tbl).
enum : uint32 {
    TCA_EXIT_ORPHANED = 1, TCA_EXIT_NO_MESSAGES = 104, TCA_EXIT_NOT_ROOT = RC_AGENT_NOT_ROOT,
    TCA_EXIT_PEER = 200
};

// A verb outside the session's buffer travels in the area: room for the largest event verb.
enum : uint32 { TCA_PRIVATE_VERB_ROOM = 3030 };
// Room for the queued sends: four full verbs of the session's buffer, or the verbs of some
// eighty small objects, so that a hand-over's two wake-ups weigh little beside them. Followed
// by a verb header's worth of padding, so that the header of the last verb is always readable.
enum : uint32 { TCA_BATCH_ROOM = 4 * 32776, TCA_BATCH_PAD = 12 };
// Room for the verbs a receive finds already received behind the one asked for: eight of the
// largest data verbs a retrieve answer carries (64 KB of payload), so that a restore's data
// costs a hand-over per half megabyte, not per verb.
enum : uint32 { TCA_AHEAD_ROOM = 8 * (65536 + 12) };

// Sizes of the area's fixed fields.
enum : uint32 {
    TCA_TRACE_FLAGS = 58, TCA_LANGUAGE_SIZE = 1024, TCA_ERRORLOG_SIZE = 1280, TCA_DIR_SIZE = 1024,
    TCA_ADDRESS_SIZE = 65, TCA_NAME_SIZE = 65, TCA_ICSS_SIZE = 8
};

// A semaphore operation as the area keeps it (the layout of the system's own record).
struct TcaSemOp {
    uint16 num;
    int16 op;
    int16 flags;
};

// The option values the agent works with: numbers and fixed-width texts, no pointer. The client
// refreshes it before every request; the agent checks every text for its NUL and takes the
// numbers into an option object of its own.
struct TcaOptCopy {
    int32 clientType;
    int32 commMethod;
    int32 tcpPort;
    int32 tcpClientPort;
    int32 tcpWindowSize;
    uint32 tcpBuffSize;
    uint32 tcpDebug;
    uint32 tcpNoDelay;
    uint32 largeCommBuffers;
    uint32 useLargeBuffers;
    char tcpServerAddress[TCA_ADDRESS_SIZE];
    char tcpClientAddress[TCA_ADDRESS_SIZE];
    char icssName[TCA_ICSS_SIZE];
    char nodeName[TCA_NAME_SIZE];
    char serverName[TCA_NAME_SIZE];
};

// What the agent needs of the client's trace: plain values, never the client's trace object.
struct TcaTraceCopy {
    int32 wrapping;
    uint32 maxLen;
    // A wrapping file's next write position, handed over with every request and its answer:
    // the two processes write the one file in turn.
    uint32 wrapPos;
};

// The area both processes map, in the session's shared pool; the control block holds its
// offset. Everything the agent reads here is copied once and checked before use.
struct TcaObj {
    volatile uint32 requestId;         // written by the client
    volatile uint32 result;            // the agent's answer, or its exit code or signal
    volatile int32 clientPid;
    volatile int32 agentPid;           // written by the forked child before it runs the agent
    volatile int32 semId;              // 0 until the agent is started
    TcaSemOp clientWait;               // semaphore 0 reaching 0
    TcaSemOp agentWait;                // semaphore 1 reaching 0
    volatile uint32 ended;             // set by the client's child-death handler
    volatile uint32 exited;
    volatile uint32 signalled;
    uint32 debugPause;                 // the HVTASTOP test flag: the agent waits at start
    uint32 smallBuffer;                // the request's verb is in smallVerb
    uint32 smallCapacity;              // bytes the client's own buffer takes on a receive
    TcaOptCopy options;
    uint8 traceFlags[TCA_TRACE_FLAGS];
    int32 traceFd;                     // 0: the client has no trace file
    TcaTraceCopy trace;
    char language[TCA_LANGUAGE_SIZE];
    char errorLog[TCA_ERRORLOG_SIZE];
    char hvDir[TCA_DIR_SIZE];
    alignas(8) uint8 smallVerb[TCA_PRIVATE_VERB_ROOM + 2];
    // The sends queued since the last request, whole verbs one after the other: batchCount verbs
    // in batchUsed bytes (written by the client, read by the agent for a TCA_REQ_BATCH only).
    uint32 batchCount;
    uint32 batchUsed;
    uint32 batchThen;
    alignas(8) uint8 batch[TCA_BATCH_ROOM + TCA_BATCH_PAD];
    // Written by the agent at every receive: the verbs that followed the received one and were
    // already in its receive buffer (aheadCount verbs in aheadUsed bytes, taken by the client's
    // next receives without a hand-over), and the result of the receive that ended them when it
    // failed (0 otherwise). aheadNext and aheadPos are the client's own place in them.
    uint32 aheadCount;
    uint32 aheadUsed;
    uint32 aheadResult;
    uint32 aheadNext;
    uint32 aheadPos;
    alignas(8) uint8 ahead[TCA_AHEAD_ROOM];
};
static_assert(sizeof(TcaSemOp) == 6, "a semaphore operation is 6 bytes");

// What the agent learns of a segment or semaphore set from IPC_STAT.
struct TcaIpcFacts {
    uint32 creatorUid;
    uint32 ownerUid;
    uint32 mode;                       // the mode word; only its permission bits are compared
    int32 creatorPid;                  // segments only; -1 for a semaphore set
    uint64 size;                       // segments only
};

// The agent runs as root for any user, so it takes a segment and semaphore set only when the
// real user made both for itself in its parent process: creator and owner are the real user,
// the modes are exactly 0600, the segment's creator is the parent, and the segment holds every
// byte the agent will read (need). 0, or TCA_EXIT_PEER.
uint32 tcaCheckPeer(const TcaIpcFacts &segment, const TcaIpcFacts &semaphores, uint32 realUid,
                    int32 parentPid, uint64 need);
// The same checks; on a refusal why (when not null) receives the first fact that failed, as a
// text for the user ("the shared memory segment belongs to user 0, not to user 1001"). It
// names ids and modes only, nothing the objects hold.
uint32 tcaCheckPeerWhy(const TcaIpcFacts &segment, const TcaIpcFacts &semaphores, uint32 realUid,
                       int32 parentPid, uint64 need, char *why, size_t whySize);

// A field of length bytes at offset inside a segment of size bytes (sums in 64 bits).
bool tcaSpanInside(uint64 offset, uint64 length, uint64 size);

// The server name that completes the password file's path: 1 to 64 printable characters
// without blanks, no '/', no "..", not ".".
bool tcaServerNameOk(const char *name, size_t width);

// A LANGUAGE value becomes part of the catalogue's path: only a plain locale name (letters,
// digits, '_', '.', '-', '@'; 1 to 63 characters) is taken.
bool tcaLocaleOk(const char *name, size_t width);

// A fixed-width text of the area: its NUL lies inside the field.
bool tcaTextOk(const char *text, size_t width);
