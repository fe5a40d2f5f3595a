// The agent's private working copy of the client's session: attaching and checking the segment, taking the control block in and handing it back, serving one request.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/com/sessobj.h"
#include "common/tca/tcaproto.h"
#include "common/ut/hvtypes.h"

struct commObj;
struct optionObject;
struct pswdFI;

// Room of each pool text the agent copies out of the segment (node, platform, language, address).
enum { TCA_POOL_TEXT_SIZE = 1025 };

// The server the stored password may be shown to, and the mail program: only from the stanza of
// a system options file the agent trusts, never from the client.
struct TcaTrusted {
    RetCode rc;                        // 0 when a stanza with an address was read
    char file[512];                    // the system options file it came from
    char serverName[TCA_NAME_SIZE];    // the stanza's name: also the password file's name
    char address[TCA_ADDRESS_SIZE];
    int32 port;
    char mailProg[128];
};

// Everything the agent trusts lives here, in its own memory: the facts it checked once at start
// and the copies it works on. The segment is only read through copies and written from copies.
struct TcaAgent {
    uint8 *segment;                    // the attached pool
    uint64 segmentSize;
    int32 shmId;
    int32 semId;                       // copied once from the area
    int32 clientPid;                   // the parent that made the segment
    uint64 scbOffset;
    uint64 areaOffset;
    uint64 verbOffset;
    uint32 verbSize;                   // the session's verb buffer, one of the two sizes
    Sess_o *sess;                      // this process's session object over the private block
    sessCB_t work;                     // the control block the served operation sees
    sessCB_t pulled;                   // the block as the client left it
    commObj *comm;                     // private: never the client's, whose vectors are its own
    pswdFI *pswdRecord;                // private: path from the built-in directory only
    optionObject *options;             // private option object fed from the area's copy
    int privatePool;
    char texts[4][TCA_POOL_TEXT_SIZE];
    char pswdDir[256];                 // the built-in password directory
    TcaTrusted trusted;                // from the root-owned system options beside the agent
    int told;                          // the replaced or missing server was logged
    char refusal[512];                 // why the password directory is not trusted; "" when it is
    char attachWhy[384];               // why the segment was refused; "" when it was taken
};

// The segment attached and checked against the real user and the parent: 0, or TCA_EXIT_PEER
// with agent->attachWhy saying what was refused and why (ids and modes, nothing the segment
// holds). uid is the real user, parent the parent pid; shmId and scbOffset come from the
// command line.
uint32 tcaAgentAttach(TcaAgent *agent, int32 shmId, uint64 scbOffset, uint32 uid, int32 parent);
// The same checks over a segment already in memory (tests): its facts and semaphore facts.
uint32 tcaAgentAdopt(TcaAgent *agent, uint8 *segment, const TcaIpcFacts &segFacts,
                     const TcaIpcFacts &semFacts, uint64 scbOffset, uint32 uid, int32 parent);
// The area inside the segment.
TcaObj *tcaAgentArea(TcaAgent *agent);

// Builds the private session, communication object, option object and password record.
// passwordDir is the build's directory ending in "/". sysOptions is the trusted system options
// file (tcaOpenTrustedFile), named sysName, or null: its stanza for the client's server names
// the server, the password file and the mail program; without one the agent serves no request
// that would reach a server. 0, or RC_NO_MEMORY.
RetCode tcaAgentSession(TcaAgent *agent, const char *passwordDir, FILE *sysOptions,
                        const char *sysName);

// Looks at the built-in password directory (tcaAgentSession stored it): unless root or owner
// alone can change it and every directory above it, agent->refusal says why, and no request
// that would read or write the stored password is served.
void tcaAgentCheckPasswordDir(TcaAgent *agent, uint32 owner);

// Takes the client's control block and option copy in: 0, or 136 when a field is malformed (an
// offset or text outside the segment, an option text without its NUL, an unknown state).
RetCode tcaAgentPull(TcaAgent *agent);
// Hands the block back: what the operation changed, never the agent's offsets, password or key.
void tcaAgentPush(TcaAgent *agent);
// Serves one request id: the operation's result, 295 for an id not served, 136 for a malformed
// area. *done is set by the terminate request.
RetCode tcaAgentServe(TcaAgent *agent, uint32 requestId, int *done);

// The password and session key the agent's session uses: private, wiped on request.
void tcaAgentWipeSecrets();

// The system options file, opened only when it is a regular file that root owns and neither its
// group nor others may write, in a directory that only root can change, and not through a link:
// the one rule for everything the agent takes from it. Null otherwise.
FILE *tcaOpenTrustedFile(const char *path);
