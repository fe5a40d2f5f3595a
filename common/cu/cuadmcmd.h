// The administrator command verb AdmCmd and the receiving of its answer verbs AdmCmdResp.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

enum { CU_ADMCMD_DATA = 10 };

// Builds and sends AdmCmd with the command text (converted to the server's code set and, with
// a session key agreed, enciphered in place at the same length): 0, 102 when the cipher object
// cannot be made, 109 for a text that does not fit the verb, or the send's code.
RetCode cuAdmCmd(Sess_o *sess, const char *command, uint8 commit, uint8 confirm);
// One answer verb: 0 with *data after its header and *length its stream bytes; 136 for any
// other verb; a receive's code. On failure *data is null and *length 0.
RetCode cuGetAdmCmdResp(Sess_o *sess, uint8 **data, uint32 *length);
