// Verb codes of the protocol and their names, as the server logs them.
#pragma once
#include <cstdint>

namespace srv {

// Numbers the verbs for both directions: decodeAny picks a decoder by these codes, and the
// builders hand one to VerbBuilder to stamp the answer. Both ends of the connection must agree on
// the numbers, so a changed value breaks the exchange even though everything still compiles. The
// values have gaps and each is written out, since an enumerator without one would silently take
// its predecessor's plus one. The 32-bit base type is needed because vExtendedData, 256, does not
// fit a byte.
enum VerbCode : uint32_t {
    vAuthDel = 3, vAuthQry = 4, vData = 7, vExtendedMark = 8, vConfirm = 9, vConfirmResp = 10,
    vArchQryResp = 13, vBackQryResp = 14, vArchDescQryResp = 15, vAuthResult = 17,
    vBeginTxn = 18, vEndTxn = 19, vSignOff = 20, vSignOnAuth = 22, vPing = 24, vSignOn = 26,
    vSignOnEnhanced = 27, vSignOnResp = 28, vIdentify = 29, vIdentifyResp = 30,
    vSignOnEResp = 31, vCSQryPending = 32, vCSQryPendResp = 33, vCSStartOp = 34,
    vCSResults = 35, vCSQrySchedules = 36, vCSQrySchedResp = 37, vSchedPing = 38,
    vSignOnAsAdmin = 39, vSignOnAsAdminResp = 40, vArchDescQry = 69, vArchQry = 70,
    vBackQry = 71, vObjRtrv = 72, vObjRtrvPartial = 73, vBeginObjData = 80, vEndObjData = 81,
    vPartialObjData = 82, vNoQueryRestore = 83, vEndTxnResp = 84, vEndNoQueryRestore = 85,
    vConfirmRespNum = 86, vMediaMount = 87, vMediaMountResp = 88, vBackQryRespEnhanced2 = 89,
    vBackActiveQry = 96, vBackActiveQryResp = 97, vVBRestoreQry = 98, vVBRestoreQryResp = 99,
    vCancelRestore = 100, vArchDel = 136, vArchIns = 137, vBackDel = 140, vBackIns = 141,
    vBackInsNorm = 143, vBackRebind = 144, vBackUpd = 145, vPSQry = 160, vPSQryResp = 161,
    vOptQry = 162, vOptQryResp = 163, vFSAdd = 176, vFSUpd = 177, vFSDel = 178, vFSQry = 179,
    vFSQryResp = 180, vAuthDef = 193, vAuthQryResp = 194, vArchQryRespEnhanced2 = 195,
    vBeginTxnEnhanced = 196, vVerUpd = 218, vOpenReg = 221, vEventLog = 224, vAdmCmd = 240,
    vAdmCmdResp = 241, vExtendedData = 256,
};

// The verb's name, or "(Unknown)".
const char *verbName(uint32_t code);

}  // namespace srv
