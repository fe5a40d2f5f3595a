// The session state machine: transition table, init, open, close, terminate and the event cache.
#pragma once
#include "common/com/sessobj.h"

// Operation classes: the rows of the transition table.
enum {
    SESS_OP_INIT = 0, SESS_OP_OPEN = 1, SESS_OP_OPEN2 = 2, SESS_OP_TRAFFIC = 3,
    SESS_OP_CLOSE = 4, SESS_OP_TERMINATE = 5, SESS_OP_COUNT = 6
};
enum { SESS_STATE_COUNT = 5 };

// Next state by operation class and current state; sTRANSERR marks a forbidden operation.
extern const uint8 sessTransition[SESS_OP_COUNT][SESS_STATE_COUNT];
extern const char *const sessStateNames[SESS_STATE_COUNT];

// A state's name; "(invalid)" outside the table.
const char *sessStateName(uint32 state);
// The next state of op from the session's state. A state outside the table counts as
// sTRANSERR, so only an init leaves it.
uint32 sessNextState(const Sess_o *sess, int op);
// The guard every connection operation runs first: 0 when op is allowed, else 136 with the
// state set to sTRANSERR (and msgNum logged with the state's name, unless it already was).
RetCode sessGuard(Sess_o *sess, int op, const char *opName, unsigned msgNum);
// Sets the state and traces the change (to the log too when log is set).
void sessMoveTo(Sess_o *sess, uint32 state, const char *opName, uint32 log);

// Loads the communication method. From sTRANSERR a connection still open is closed first.
RetCode sessInit(Sess_o *sess);
// Opens the connection: sInit -> sSignedOn (no verb exchanged yet).
RetCode sessOpen(Sess_o *sess);
// SignOff (when no transfer failed) and close; only sTRANSERR is refused.
RetCode sessClose(Sess_o *sess);
// Back to sUninit; only without an open connection.
RetCode sessTerminate(Sess_o *sess);
void sessSetOpenState(Sess_o *sess);
hvBool_t sessIsUninit(Sess_o *sess);
hvBool_t sessIsInit(Sess_o *sess);
hvBool_t sessIsOpened(Sess_o *sess);
hvBool_t sessIsSignedOn(Sess_o *sess);
hvBool_t sessIsTransErr(Sess_o *sess);
// Keeps a complete verb to send later. verb must be a heap block (HV_MALLOC): the cache owns it
// from now on and frees it when it is flushed or the session is deleted. 0, or 102 when the cache
// cannot take it (the verb is freed then too).
RetCode sessCacheEvent(Sess_o *sess, void *verb);
// Sends every cached verb in the order cached (results ignored) and empties the cache: 0.
RetCode sessFlushEvent(Sess_o *sess);
void PrintTransition(const char *operation, uint32 from, uint32 to, uint32 log);
