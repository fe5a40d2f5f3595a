// The option query after sign-on: asking the server for the options it sets and applying them.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Asks the server for the options it sets for this node and applies every item to the process's
// option object (the session's own when the process has none). Items that cannot be applied are
// traced and change nothing. The last answer of the option query (0 when it ended normally, 2
// when the server sets nothing), 136 for a damaged item stream (the rest of the answer is read
// and dropped), or the failure of the query.
RetCode optSendQuery(Sess_o *sess);
