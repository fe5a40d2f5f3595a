// Steps shared by the object verbs: one answer verb received, the single-update transaction, the server's closing EndTxn.
#pragma once
#include "common/cu/cuverbio.h"
#include "common/ut/hvtypes.h"

struct Sess_o;

// Receives one verb into the session's buffer and opens a reader on it: 0, the receive's
// failure, or RC_PROTOCOL_ERROR for bytes that are no short-header verb (the answers' fields sit
// at their short-header offsets, so an extended header cannot be read as one of them).
RetCode cuRecvOne(Sess_o *sess, cuVerbReader *r);

// Which step of a single update failed.
enum { CU_STEP_NONE = 0, CU_STEP_BEGIN = 1, CU_STEP_SEND = 2, CU_STEP_END = 3 };
// The verb built in w goes out in a transaction of its own: BeginTxn, the verb, EndTxn with vote
// commit. A verb that did not fit its buffer is refused before anything is sent (the writer's
// code, step CU_STEP_NONE). Result: 0 on the server's commit, its reason on abort (136 for an
// abort without reason), or the failed step's code with the step in *step.
RetCode cuSingleUpdate(Sess_o *sess, cuVerbWriter *w, uint32 code, int *step);

// An EndTxn closing an answer stream: 0 with vote and reason, or RC_PROTOCOL_ERROR when the
// verb is too short to carry them.
RetCode cuEndTxnFields(cuVerbReader *r, uint8 *vote, uint8 *reason);
