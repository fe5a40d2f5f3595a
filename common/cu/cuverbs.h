// Verb codes of the protocol and their names.
#pragma once
#include "common/ut/hvtypes.h"

// Codes up to 255 travel in the short header's code byte, 256 only in the extended header.
enum : uint32 {
    VB_AuthDel = 3, VB_AuthQry = 4, VB_Data = 7, VB_Confirm = 9, VB_ConfirmResp = 10,
    VB_ArchQryResp = 13, VB_BackQryResp = 14, VB_ArchDescQryResp = 15, VB_AuthResult = 17,
    VB_BeginTxn = 18, VB_EndTxn = 19, VB_SignOff = 20, VB_SignOnAuth = 22, VB_Ping = 24,
    VB_SignOn = 26, VB_SignOnEnhanced = 27, VB_SignOnResp = 28, VB_Identify = 29,
    VB_IdentifyResp = 30, VB_SignOnEResp = 31, VB_CSQryPending = 32, VB_CSQryPendResp = 33,
    VB_CSStartOp = 34, VB_CSResults = 35, VB_CSQrySchedules = 36, VB_CSQrySchedResp = 37,
    VB_SchedPing = 38, VB_SignOnAsAdmin = 39, VB_SignOnAsAdminResp = 40, VB_MigrIns = 48,
    VB_MigrUpd = 49, VB_MigrRebind = 50, VB_MigrDel = 51, VB_MigrQryAll = 52,
    VB_MigrQryItem = 53, VB_MigrQryResp = 54, VB_MigrRtrv = 55, VB_MigrBeginData = 56,
    VB_MigrEndData = 57, VB_ArchDescQry = 69, VB_ArchQry = 70, VB_BackQry = 71, VB_ObjRtrv = 72,
    VB_ObjRtrvPartial = 73, VB_BeginObjData = 80, VB_EndObjData = 81, VB_PartialObjData = 82,
    VB_NoQueryRestore = 83, VB_EndTxnResp = 84, VB_EndNoQueryRestore = 85,
    VB_ConfirmRespNum = 86, VB_MediaMount = 87, VB_MediaMountResp = 88,
    VB_BackQryRespEnhanced2 = 89, VB_BackActiveQry = 96, VB_BackActiveQryResp = 97,
    VB_VB_RestoreQry = 98, VB_VB_RestoreQryResp = 99, VB_CancelRestore = 100,
    VB_XIArchive = 112, VB_XIBackup = 113, VB_XISpaceMg = 114, VB_XIAuth = 115,
    VB_XIFSImport = 116, VB_XIInsertResp = 117, VB_XIPrepExport = 118,
    VB_XIPrepExportResp = 119, VB_XIQryDefn = 120, VB_XIQryDefnResp = 121,
    VB_XIQryObject = 122, VB_XIQryObjectResp = 123, VB_ArchDel = 136, VB_ArchIns = 137,
    VB_ArchUpd = 138, VB_ArchMigr = 139, VB_BackDel = 140, VB_BackIns = 141, VB_BackMigr = 142,
    VB_BackInsNorm = 143, VB_BackRebind = 144, VB_BackUpd = 145, VB_ArchInsNorm = 146,
    VB_MigrInsNorm = 147, VB_BackUpdAttr = 148, VB_PSQry = 160, VB_PSQryResp = 161,
    VB_OptQry = 162, VB_OptQryResp = 163, VB_FSAdd = 176, VB_FSUpd = 177, VB_FSDel = 178,
    VB_FSQry = 179, VB_FSQryResp = 180, VB_AuthDef = 193, VB_AuthQryResp = 194,
    VB_ArchQryRespEnhanced2 = 195, VB_BeginTxnEnhanced = 196, VB_VerUpd = 218,
    VB_OpenReg = 221, VB_EventLog = 224, VB_AdmCmd = 240, VB_AdmCmdResp = 241,
    VB_ExtendedData = 256
};

// Vote and answer bytes: 1 commit / yes, 2 abort / no.
enum { VB_VOTE_COMMIT = 1, VB_VOTE_ABORT = 2, VB_ANSWER_YES = 1, VB_ANSWER_NO = 2 };
// Reason of an aborted query answer: nothing matched.
enum { VB_REASON_NO_MATCH = 2 };
// EndObjData status of an object whose stored copy the server could not read (its checksum or
// size is wrong, or its data file is gone); the stream goes on with the next object.
enum { VB_ENDOBJ_DAMAGED = 131 };

// The code's name for traces; "(Unknown)" for a code without one (38 and 69 included).
const char *SessVerbType(uint32 code);
