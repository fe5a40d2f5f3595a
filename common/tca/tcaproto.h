// The agent protocol that the client side and hvktca share: the start marker, the request ids, the result codes, the private-verb room, and the checks the agent makes on what a user hands it.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// The agent's second argument. One printable constant of exactly 32 characters; it tells a
// client's start from a stray one and is no authentication.
inline constexpr char TCA_START_MARKER[] = "hvktca:session-agent/v3.1.0.6:go";
static_assert(sizeof(TCA_START_MARKER) == 33, "the marker has 32 characters");

enum : uint32 {
    TCA_REQ_INIT = 1, TCA_REQ_OPEN = 2, TCA_REQ_CLOSE = 3, TCA_REQ_TERMINATE = 4,
    TCA_REQ_RECV = 5, TCA_REQ_SEND = 6, TCA_REQ_FLUSH = 7, TCA_REQ_REOPEN = 8,
    TCA_REQ_NEGOTIATE = 9, TCA_REQ_PASSEXP = 10
};

// Results and exit codes.
enum : uint32 {
    TCA_RC_NO_AGENT = 294,             // the agent has ended (or never had an area)
    TCA_RC_BAD_REQUEST = 295,          // an id the agent does not serve
    TCA_RC_FORK = 292, TCA_RC_SEMGET = 297, TCA_RC_SEMINIT = 298,
    TCA_EXIT_ORPHANED = 1, TCA_EXIT_NO_MESSAGES = 104, TCA_EXIT_NOT_ROOT = 138,
    TCA_EXIT_PEER = 200
};

// A verb outside the session's buffer travels in the area: room for the largest event verb.
enum : uint32 { TCA_PRIVATE_VERB_ROOM = 3030 };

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
