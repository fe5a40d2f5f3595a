// Client side of the trusted communication agent: the agent area, the start of hvktca, the request round trip and the session routines that replace the session's own.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct Sess_o;
struct TcaObj;

// The agent's file name, looked for beside the program (the API: in its HVKI_DIR).
#define TCA_PROGRAM_NAME "hvktca"

// Session slot 71: the agent area in the session's shared pool, its offset in the control
// block. 0, or RC_NO_MEMORY (the session then has no area and every request gives 294).
RetCode NewTcaObj(Sess_o *sess);
// Switches slots 0 to 6, 11, 12 and 71 to the agent's request routines.
void psPtrsInitTCA(Sess_o *sess);

// The area of a session, or null.
TcaObj *tcaAreaOf(Sess_o *sess);

// The replacement session routines (same contracts as the slots they fill).
RetCode TcaSessInit(Sess_o *sess);
RetCode TcaSessOpen(Sess_o *sess);
RetCode TcaSessRecvVerb(Sess_o *sess, uint8 *buffer, uint32 capacity);
RetCode TcaSessSendVerb(Sess_o *sess, uint8 *verb);
RetCode TcaSessFlushVerb(Sess_o *sess);
RetCode TcaSessClose(Sess_o *sess);
// Request 4, then the agent's own end is waited for (never any other child). 0.
RetCode TcaSessTerminate(Sess_o *sess);
RetCode TcaSessNegotiate(Sess_o *sess);
RetCode TcaPassExpGenerate(Sess_o *sess);
// Request 8: no agent serves it (295).
RetCode TcaSessReopen(Sess_o *sess);

// Any request id, with the option copy refreshed first: the agent's result, or 294. For the
// routines above and for probes of the protocol.
RetCode TcaSendRequest(Sess_o *sess, uint32 requestId);
// One round trip for the id already written: the result, or 294 when there is no area or the
// agent has ended.
RetCode WakeUpTCAandWait(TcaObj *area);
// Waits until semaphore 0 is 0 or the agent has ended; a signal never ends the wait. 0, or -1
// when the semaphore set is gone.
int WaitForTCA(TcaObj *area);
// The SIGCHLD handler: collects only the agents of registered sessions (and the status
// program), releases a waiting client, and passes the signal on to the handler before it.
void DeadChild(int signal);

// Where the agent is looked for: 0 with its path in path, or 160, 161, 138.
RetCode tcaGetProgramPath(Sess_o *sess, const char *name, char *path, size_t size);
