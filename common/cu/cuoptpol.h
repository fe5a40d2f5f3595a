// Option and policy-set query verbs: OptQry with its OptQryResp answers, PSQry with its one PSQryResp.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Fixed parts of the four verbs (their data areas start here).
enum { CU_OPTQRY_LEN = 16, CU_OPTQRYRESP_DATA = 20, CU_PSQRY_DATA = 8, CU_PSQRYRESP_DATA = 8 };

// Sends BeginTxn and OptQry: 0 or the failing step's code.
RetCode cuOptQry(Sess_o *sess);
// Reads one verb of the option answer. 140 with *item pointing at the option items inside the
// session's verb buffer (valid until the next receive) and *length their count; 0 when the
// server's EndTxn ends the answer; the reason byte of an abort vote (2: nothing is set for this
// node); 136 for another verb or an item outside its verb; or the receive's failure.
RetCode cuGetOptQryResp(Sess_o *sess, const uint8 **item, uint16 *length);
// Sends BeginTxn and PSQry for the policy name (upper-cased on the wire; null goes as "").
RetCode cuPSQry(Sess_o *sess, const char *name);
// Reads the whole policy answer: one PSQryResp and the closing EndTxn. 0 with *item at the
// policy-set bytes inside the session's verb buffer and *length their count (null and 0 when no
// PSQryResp came); 188 for an abort with reason 2, the reason for another abort; 136 for a second
// PSQryResp, another verb or a malformed one; or the receive's failure.
RetCode cuGetPSQryResp(Sess_o *sess, const uint8 **item, uint16 *length);
