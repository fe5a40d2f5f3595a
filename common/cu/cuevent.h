// Event log verb: a numbered client message formatted, shown locally and sent or cached for the server's activity log.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Event flags, the first argument of cuLogEvent. The local outputs are the formatter's own.
enum : uint8 {
    CU_EV_NEWLINE = 0x01,              // a line end for the local outputs
    CU_EV_STDOUT = 0x02,               // standard output
    CU_EV_ERRLOG = 0x04,               // the error log
    CU_EV_SERVER = 0x08,               // send the message to the server
    CU_EV_CACHE = 0x10,                // keep the verb in the session's event cache, sent later
    CU_EV_ROUTINE = 0x20               // the output routine of the message's severity
};

// Limits: the formatter's buffer, the largest message the server takes, the largest verb.
enum { CU_EV_TEXT_SIZE = 7164, CU_EV_MSG_MAX = 3000, CU_EV_DATA = 30, CU_EV_VERB_MAX = 3030 };

// Formats message msgNum with its inserts (the arguments after it) and performs the local
// outputs the flags select. The message goes to the server only with CU_EV_SERVER, a session,
// the server's function-map bit 6 and the message in the session's event vector. 0; 616 when
// the message formats to nothing; 623 when it is longer than the server takes (message 14999 is
// logged in its place); or the send or cache result.
RetCode cuLogEvent(uint8 flags, Sess_o *sess, uint16 msgNum, ...);
