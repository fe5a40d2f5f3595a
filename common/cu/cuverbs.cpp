// Verb names by code, for the session's traces.
#include "common/cu/cuverbs.h"

static const char trSrcFile[] = "cuverbs.cpp";

namespace {

struct verbName_t {
    uint32 code;
    const char *name;
};

// SchedPing (38) and ArchDescQry (69) are used but have never had a name here.
constexpr verbName_t verbNames[] = {
    {3, "AuthDel"}, {4, "AuthQry"}, {7, "Data"}, {9, "Confirm"}, {10, "ConfirmResp"},
    {13, "ArchQryResp"}, {14, "BackQryResp"}, {15, "ArchDescQryResp"}, {17, "AuthResult"},
    {18, "BeginTxn"}, {19, "EndTxn"}, {20, "SignOff"}, {22, "SignOnAuth"}, {24, "Ping"},
    {26, "SignOn"}, {27, "SignOnEnhanced"}, {28, "SignOnResp"}, {29, "Identify"},
    {30, "IdentifyResp"}, {31, "SignOnEResp"}, {32, "CSQryPending"}, {33, "CSQryPendResp"},
    {34, "CSStartOp"}, {35, "CSResults"}, {36, "CSQrySchedules"}, {37, "CSQrySchedResp"},
    {39, "SignOnAsAdmin"}, {40, "SignOnAsAdminResp"}, {48, "MigrIns"}, {49, "MigrUpd"},
    {50, "MigrRebind"}, {51, "MigrDel"}, {52, "MigrQryAll"}, {53, "MigrQryItem"},
    {54, "MigrQryResp"}, {55, "MigrRtrv"}, {56, "MigrBeginData"}, {57, "MigrEndData"},
    {70, "ArchQry"}, {71, "BackQry"}, {72, "ObjRtrv"}, {73, "ObjRtrvPartial"},
    {80, "BeginObjData"}, {81, "EndObjData"}, {82, "PartialObjData"}, {83, "NoQueryRestore"},
    {84, "EndTxnResp"}, {85, "EndNoQueryRestore"}, {86, "ConfirmRespNum"}, {87, "MediaMount"},
    {88, "MediaMountResp"}, {89, "BackQryRespEnhanced2"}, {96, "BackActiveQry"},
    {97, "BackActiveQryResp"}, {98, "VB_RestoreQry"}, {99, "VB_RestoreQryResp"},
    {100, "CancelRestore"}, {112, "XIArchive"}, {113, "XIBackup"}, {114, "XISpaceMg"},
    {115, "XIAuth"}, {116, "XIFSImport"}, {117, "XIInsertResp"}, {118, "XIPrepExport"},
    {119, "XIPrepExportResp"}, {120, "XIQryDefn"}, {121, "XIQryDefnResp"}, {122, "XIQryObject"},
    {123, "XIQryObjectResp"}, {136, "ArchDel"}, {137, "ArchIns"}, {138, "ArchUpd"},
    {139, "ArchMigr"}, {140, "BackDel"}, {141, "BackIns"}, {142, "BackMigr"},
    {143, "BackInsNorm"}, {144, "BackRebind"}, {145, "BackUpd"}, {146, "ArchInsNorm"},
    {147, "MigrInsNorm"}, {148, "BackUpdAttr"}, {160, "PSQry"}, {161, "PSQryResp"},
    {162, "OptQry"}, {163, "OptQryResp"}, {176, "FSAdd"}, {177, "FSUpd"}, {178, "FSDel"},
    {179, "FSQry"}, {180, "FSQryResp"}, {193, "AuthDef"}, {194, "AuthQryResp"},
    {195, "ArchQryRespEnhanced2"}, {196, "BeginTxnEnhanced"}, {218, "VerUpd"},
    {221, "OpenReg"}, {224, "EventLog"}, {240, "AdmCmd"}, {241, "AdmCmdResp"},
    {256, "ExtendedData"},
};
static_assert(sizeof(verbNames) / sizeof(verbNames[0]) == 101, "101 named verbs");

constexpr uint32 VERB_CODE_LIMIT = 257;

struct nameTable_t {
    const char *byCode[VERB_CODE_LIMIT];
};

constexpr nameTable_t buildNameTable()
{
    nameTable_t t{};
    for (const verbName_t &v : verbNames)
        t.byCode[v.code] = v.name;
    return t;
}

constexpr nameTable_t nameTable = buildNameTable();

} // namespace

const char *SessVerbType(uint32 code)
{
    (void)trSrcFile;
    if (code < VERB_CODE_LIMIT && nameTable.byCode[code] != nullptr)
        return nameTable.byCode[code];
    return "(Unknown)";
}
