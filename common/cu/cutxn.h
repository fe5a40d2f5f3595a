// Transaction verbs: BeginTxn, BeginTxnEnhanced, EndTxn, Confirm and the small answers of a restore stream.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Lengths of the small verbs.
enum { CU_BEGINTXN_LEN = 4, CU_BEGINTXNE_LEN = 20, CU_ENDTXN_LEN = 6, CU_CONFIRM_LEN = 4,
       CU_CONFIRMRESP_LEN = 5, CU_CONFIRMRESPNUM_LEN = 7, CU_MEDIAMOUNTRESP_LEN = 5,
       CU_ENDTXNRESP_LEN = 6 };

// Each returns the send result.
RetCode cuBeginTxn(Sess_o *sess);
RetCode cuBeginTxnEnhanced(Sess_o *sess, uint64 value);
// Sends the client's vote and reason, then reads the server's EndTxn and stores its vote and
// reason through the same pointers: 0, 136 for another verb, or the send or receive failure.
RetCode cuEndTxn(Sess_o *sess, uint8 *vote, uint8 *reason);
// Reads one verb that must be the server's EndTxn: 0 with its vote and reason, or 136.
RetCode cuGetEndTxn(Sess_o *sess, uint8 *vote, uint8 *reason);
// Asks the server to confirm: 0 for yes, RC_CONFIRM_NO for any other answer, 136 for another
// verb, or the send or receive failure. The verb in the session's buffer is left alone.
RetCode cuConfirm(Sess_o *sess);
RetCode cuConfirmResp(Sess_o *sess, uint8 answer);
RetCode cuConfirmRespNum(Sess_o *sess, uint8 answer, uint16 number);
RetCode cuMediaMountResp(Sess_o *sess, uint8 answer);
RetCode cuEndTxnResp(Sess_o *sess, uint8 vote, uint8 reason);
