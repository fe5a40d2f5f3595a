// The schedule verbs: pending-schedule query, start notice, result, schedule list and the server's prompt.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;
struct schedCmd_t;
struct schedInfo_t;

// Fixed parts (where each verb's data area starts).
enum {
    SCH_QRYPENDING_DATA = 20,
    SCH_QRYPENDRESP_DATA = 49,
    SCH_STARTOP_DATA = 19,
    SCH_RESULTS_DATA = 25,
    SCH_QRYSCHEDS_DATA = 8,
    SCH_QRYSCHEDRESP_DATA = 61,
    SCH_PING_DATA = 8
};

// Room of the node name a prompt may carry.
enum { SCH_PING_NODE_SIZE = 65 };

// SendSchedQuery, then RecvSchedResp: 0 or the first failure.
RetCode cuGetSchedCmd(Sess_o *sess, schedCmd_t *cmd, uint16 mode, const char *listenPort,
                      const char *clientAddress);
// CSQryPending; the address and port go only in prompted mode (2).
RetCode SendSchedQuery(Sess_o *sess, uint16 mode, const char *listenPort,
                       const char *clientAddress);
// One CSQryPendResp into cmd: 0, 136 for another verb or a malformed one, 302 for an action
// code above 6, or the receive failure. Texts longer than their fields are cut to them.
RetCode RecvSchedResp(Sess_o *sess, schedCmd_t *cmd);
// CSStartOp / CSResults and the server's ConfirmResp: 0 accepted, 306 refused, 136 another
// verb, or the send or receive failure.
RetCode cuSendStartOp(Sess_o *sess, const schedCmd_t *cmd);
RetCode cuSendSchedResult(Sess_o *sess, const schedCmd_t *cmd, int32 result);
// CSQrySchedules (the caller has sent BeginTxn).
RetCode cuRequestScheds(Sess_o *sess);
// The next listed schedule into info: 0, 121 at the end of the list, the reason of an aborted
// list, (RetCode)-1 for an action code above 6, 136 another verb, or the receive failure.
RetCode cuReceiveScheds(Sess_o *sess, schedInfo_t *info);
// The session made ready for a connection the server opens.
RetCode cuInboundInit(Sess_o *sess);
// The server's SchedPing: 0 when it names this node, 307 another node, 136 another verb, or the
// receive failure.
RetCode cuRecvSchedPing(Sess_o *sess);

// The decoders alone, over a verb in buffer (capacity bytes), for the receivers above and tests.
RetCode schDecodePendResp(const uint8 *buffer, uint32 capacity, uint8 codeSet, schedCmd_t *cmd);
RetCode schDecodeSchedResp(const uint8 *buffer, uint32 capacity, uint8 codeSet,
                           schedInfo_t *info);
// The node name of a SchedPing into node (SCH_PING_NODE_SIZE bytes): 0, or 136 for a verb that
// is no SchedPing, is malformed, or names a node longer than 64 bytes.
RetCode schDecodePing(const uint8 *buffer, uint32 capacity, uint8 codeSet, char *node);
// Builders into buffer (capacity bytes); 0 with the length in *length, or RC_INVALID_PARM.
RetCode schBuildQryPending(uint8 *buffer, uint32 capacity, uint8 codeSet, const char *node,
                           uint16 mode, const char *listenPort, const char *clientAddress,
                           uint32 *length);
RetCode schBuildStartOp(uint8 *buffer, uint32 capacity, uint8 codeSet, const char *node,
                        const schedCmd_t *cmd, hvBool_t withResult, int32 result,
                        uint32 *length);
