// The records keep their sizes and field places on this platform.
#include <gtest/gtest.h>
#include <cstddef>
#include "api/hvkapi.h"

namespace {

TEST(ApiLayout, FieldOffsets)
{
    struct {
        const char *field;
        size_t offset, expected;
    } cases[] = {
        {"ApiSessInfo.serverPort", offsetof(ApiSessInfo, serverPort), 68},
        {"ApiSessInfo.serverDate", offsetof(ApiSessInfo, serverDate), 70},
        {"ApiSessInfo.serverDescr", offsetof(ApiSessInfo, serverDescr), 78},
        {"ApiSessInfo.serverVer", offsetof(ApiSessInfo, serverVer), 112},
        {"ApiSessInfo.platform", offsetof(ApiSessInfo, platform), 120},
        {"ApiSessInfo.fsDelim", offsetof(ApiSessInfo, fsDelim), 137},
        {"ApiSessInfo.compression", offsetof(ApiSessInfo, compression), 139},
        {"ApiSessInfo.reserved", offsetof(ApiSessInfo, reserved), 142},
        {"ApiSessInfo.maxObjPerTxn", offsetof(ApiSessInfo, maxObjPerTxn), 148},
        {"ApiSessInfo.nodeName", offsetof(ApiSessInfo, nodeName), 150},
        {"ApiSessInfo.owner", offsetof(ApiSessInfo, owner), 215},
        {"ApiSessInfo.text", offsetof(ApiSessInfo, text), 280},
        {"ApiSessInfo.flag", offsetof(ApiSessInfo, flag), 1560},
        {"ApiSessInfo.domainName", offsetof(ApiSessInfo, domainName), 1561},
        {"ApiSessInfo.policySetName", offsetof(ApiSessInfo, policySetName), 1592},
        {"ApiSessInfo.polActDate", offsetof(ApiSessInfo, polActDate), 1624},
        {"ApiSessInfo.dfltMCName", offsetof(ApiSessInfo, dfltMCName), 1632},
        {"ApiSessInfo.gpBackRetn", offsetof(ApiSessInfo, gpBackRetn), 1664},
        {"ApiSessInfo.gpArchRetn", offsetof(ApiSessInfo, gpArchRetn), 1666},
        {"ApiOptStruct.serverName", offsetof(ApiOptStruct, serverName), 2560},
        {"ApiOptStruct.commMethod", offsetof(ApiOptStruct, commMethod), 2626},
        {"ApiOptStruct.serverAddress", offsetof(ApiOptStruct, serverAddress), 2628},
        {"ApiOptStruct.nodeName", offsetof(ApiOptStruct, nodeName), 3652},
        {"ApiOptStruct.compression", offsetof(ApiOptStruct, compression), 3720},
        {"ApiOptStruct.passwordAccess", offsetof(ApiOptStruct, passwordAccess), 3728},
        {"ApiPartialObj.partialObjOffset", offsetof(ApiPartialObj, partialObjOffset), 4},
        {"ApiMCQryRespDetail.archDet", offsetof(ApiMCQryRespDetail, archDet), 290},
        {"ApiMCQryRespDetail.backDet", offsetof(ApiMCQryRespDetail, backDet), 360},
        {"ApiArchCGDetail.frequency", offsetof(ApiArchCGDetail, frequency), 32},
        {"ApiArchCGDetail.destination", offsetof(ApiArchCGDetail, destination), 38},
        {"ApiBackCGDetail.serialization", offsetof(ApiBackCGDetail, serialization), 42},
        {"ApiBackCGDetail.destination", offsetof(ApiBackCGDetail, destination), 44},
        {"ApiFSQryResp.occupancy", offsetof(ApiFSQryResp, occupancy), 1060},
        {"ApiFSQryResp.fsInfo", offsetof(ApiFSQryResp, fsInfo), 1078},
        // Version 1 of the answer ends where the dates begin.
        {"ApiFSQryResp.backStartDate", offsetof(ApiFSQryResp, backStartDate), 1580},
        {"ApiAccessRule.objName", offsetof(ApiAccessRule, objName), 132},
        {"ApiAccessRule.accessType", offsetof(ApiAccessRule, accessType), 2440},
        {"ApiObjName.hl", offsetof(ApiObjName, hl), 1025},
        {"ApiObjName.ll", offsetof(ApiObjName, ll), 2050},
        {"ApiObjName.objType", offsetof(ApiObjName, objType), 2307},
        {"ApiMcBindKey.mcName", offsetof(ApiMcBindKey, mcName), 2},
        {"ApiMcBindKey.backupCopyGroupExists", offsetof(ApiMcBindKey, backupCopyGroupExists), 36},
        {"ApiMcBindKey.archiveCopyGroupExists", offsetof(ApiMcBindKey, archiveCopyGroupExists), 40},
        {"ApiMcBindKey.backupCopyGroupName", offsetof(ApiMcBindKey, backupCopyGroupName), 44},
        {"ApiMcBindKey.archiveCopyGroupName", offsetof(ApiMcBindKey, archiveCopyGroupName), 75},
        {"ApiEnvSetUp.argv", offsetof(ApiEnvSetUp, argv), 3848},
        {"ApiObjAttr.sizeEstimate", offsetof(ApiObjAttr, sizeEstimate), 68},
        {"ApiObjAttr.objInfoLength", offsetof(ApiObjAttr, objInfoLength), 80},
        {"ApiObjAttr.objInfo", offsetof(ApiObjAttr, objInfo), 88},
        {"ApiObjAttr.mcNameP", offsetof(ApiObjAttr, mcNameP), 96},
        {"DataBlk.bufferLen", offsetof(DataBlk, bufferLen), 4},
        {"DataBlk.numBytes", offsetof(DataBlk, numBytes), 8},
        {"DataBlk.bufferPtr", offsetof(DataBlk, bufferPtr), 16},
        {"ApiSndArchiveData.descr", offsetof(ApiSndArchiveData, descr), 8},
        {"ApiLogEvent.logType", offsetof(ApiLogEvent, logType), 8},
        {"ApiDate.second", offsetof(ApiDate, second), 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, c.offset) << c.field;
    EXPECT_EQ(8u, sizeof(hvkUint64));
    EXPECT_EQ(4u, alignof(hvkUint64));
}

TEST(ApiLayout, TheVersionIs316)
{
    ApiVersion v{};
    hvkQueryApiVersion(&v);
    EXPECT_EQ(3, v.version);
    EXPECT_EQ(1, v.release);
    EXPECT_EQ(6, v.level);
}

}  // namespace
