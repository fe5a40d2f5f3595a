// Option table rows and their codes: value types, platform, client and source masks, rules and transforms.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"
#include "common/opt/optids.h"

struct optionObject;
struct optionTableEntry;

// Value types of a row's field (the names are printed by the option dumps).
enum optValueType_t : uint8 {
    hvInt8Type = 0,
    hvUint8Type = 1,
    hvInt16Type = 2,
    hvUint16Type = 3,
    hvInt32Type = 4,
    hvUint32Type = 5,
    hvBoolType = 6,              // 32-bit, 1 or 0
    charType = 7,                // arraySize bytes; one character when arraySize is 0
    uCharType = 8,
    charPtrType = 9,             // allocated text, or an array of arraySize such pointers
    OptInclExclPtrType = 10,
    FSnameEntryPtrType = 11,
    DomainEntryPtrType = 12,
    OptDirExclPtrType = 13,
    enumType = 14,
    OptionErrorNodePtrType = 15,
    pmMgmtClassPtrType = 16,
    nwPasswordEntryPtrType = 17,
    optTypeCount = 18
};

// Platform bits. The process's environment word is always OPT_ENVIRONMENT_WORD; a row whose
// mask shares no bit with it does not apply here.
#define ENV_DOS           0x2u
#define ENV_NETWARE       0x4u
#define ENV_QOR           0x8u
#define ENV_UNIX          0x10u
#define ENV_WIN           0x20u
#define ENV_WINNT         0x40u
#define ENV_OTHER         0x80u        // a further platform: never part of the environment word
#define ENV_MACOS         0x200u
#define ENV_RBS           0x10000u
#define ENV_RBSGUI        0x20000u
#define ENV_MBCS          0x40000u
#define ENV_SPACEMGT      0x80000u
#define ENV_QOR_MBCS      0x100000u
#define ENV_VRN_32BIT     0x200000u
#define ENV_OMBREL        0x400000u
#define ENV_SLOW_GETCWD   0x1000000u
#define ENV_LARGEBUFFERS  0x4000000u
#define ENV_ANY           0xFFFFFFFFu
#define OPT_ENVIRONMENT_WORD (ENV_UNIX | ENV_QOR_MBCS | ENV_OMBREL | ENV_LARGEBUFFERS)

// Client programs (bits of a row's client mask and of the object's client mask).
#define CLIENT_BACKUP     0x1u
#define CLIENT_ADMIN      0x2u
#define CLIENT_GUIBACKUP  0x4u
#define CLIENT_GUIADMIN   0x8u
#define CLIENT_GUISCHED   0x10u
#define CLIENT_SPACEMGT   0x20u
#define CLIENT_API        0x40u
#define CLIENT_DICAD      0x80u
#define CLIENT_DIAGENT    0x100u
#define CLIENT_ANY        0xFFFFu

// Client type numbers; optSetClientType maps them to the bits above (5 and 6 out of bit order).
typedef enum {
    ctCLBackup = 0,
    ctCLAdmin = 1,
    ctGUIBackup = 2,
    ctGUIAdmin = 3,
    ctGUISched = 4,
    ctCLAPI = 5,
    ctCLSpaceMGT = 6,
    ctDICAD = 7,
    ctDIAgent = 8
} cliType_t;
#define OPT_CLIENT_TYPE_MAX 8

// Sources that may set a row (valid-mode bits).
#define VALID_COMBINED     0x1u    // an options file read without the system/user split, direct validation
#define VALID_SYSTEM       0x2u
#define VALID_USER         0x4u
#define VALID_INCLEXCL     0x8u
#define VALID_DFSINCLEXCL  0x10u
#define VALID_ANY          0xFFu

// Source codes: the bit a successful store ORs into the option's source-table byte.
#define OPT_SRC_FILE        0x1u   // system, user or include/exclude file
#define OPT_SRC_SERVER_DEF  0x2u   // a server default
#define OPT_SRC_SERVER_FORCE 0x4u  // forced by the server
#define OPT_SRC_CMDLINE     0x8u   // command line or API option string
#define OPT_SRC_NONE        0x80u  // no source given yet; the file readers record 1

// Rule codes of optGeneralCallBack.
enum optRule_t : uint32 {
    ruleNone = 0,
    ruleToggle = 1,
    ruleNotNull = 2,
    ruleStringLength = 3,
    ruleIsDigit = 4,
    ruleMinMax = 6,
    ruleDefMinMax = 7,
    ruleQuotedStringLength = 8,
    ruleAbsolutePath = 10,
    ruleFunction = 11,
    ruleDialMode = 12,
    ruleCommMethod = 13,
    ruleFormat = 14,
    ruleIpxAddress = 15,
    ruleIpxSocket = 16,
    ruleTcpBufferSize = 18,
    rulePasswordAccess = 19,
    ruleIncludeExclude = 20,
    ruleShortOptForm = 21,
    ruleIcsServerName = 22,
    ruleAllLocal = 23,
    ruleErrorLogName = 24,
    ruleOptFile = 25,
    ruleLast = 26
};

// Transform codes.
enum optTransform_t : uint32 {
    transformNone = 0,
    transformBaudRate = 1,
    transformDialMode = 2,
    transformFileSize = 3,
    transformKilobyteToByte = 4,
    transformModeName = 5,
    transformFullSpace = 6,
    transformTcpWindowSize = 7,
    transformReplace = 8,
    transformScheduleCmd = 9,
    transformNoUpper = 10,
    transformTraceFileLength = 11,
    transformDateFormat = 12,
    transformNumberFormat = 13,
    transformTimeFormat = 14,
    transformPhoneNumber = 15,
    transformQuietVerbose = 16,
    transformSchedCompleteAction = 17,
    transformSchedMode = 18,
    transformTestFlag = 19,
    transformTraceFlag = 20,
    transformTraceFile = 21,
    transformErrorLog = 22,
    transformIcsServerName = 23,
    transformNwIgnoreCompressBit = 24,
    transformLast = 25
};

// Statement kind and function carried in parm1/parm2 of include/exclude rows.
#define OPT_IE_INCLUDE 1
#define OPT_IE_EXCLUDE 2
#define OPT_IE_FUNC_ALL 1
#define OPT_IE_FUNC_ARCHIVE 2
#define OPT_IE_FUNC_BACKUP 3
#define OPT_IE_FUNC_SPACEMGMT 4
#define OPT_IE_FUNC_IMPLICIT_SPACEMGMT 5

// Row callback: valueText is the rest of the statement after the keyword (callbacks may change
// its bytes); buffer holds OPT_KEYWORD_BUF_SIZE bytes and is reused for value tokens; context is
// the options-file line number (0 for other sources); store 0 only checks, changing nothing.
#define OPT_KEYWORD_BUF_SIZE 1024
typedef RetCode (*optCallBack_t)(optionObject *obj, char *valueText, char *buffer, int32 context,
                                 const optionTableEntry *row, int store, uint8 source);

// One row of the option table.
struct optionTableEntry {
    uint16 id;
    size_t valueLoc;            // byte offset of the field in clientOptions; 0 = no field
    uint8 type;                 // optValueType_t
    uint32 arraySize;           // bytes of a charType field, pointers of a charPtrType array, else 0
    uint32 environment;         // ENV_ bits
    uint16 clientType;          // CLIENT_ bits
    uint8 validMode;            // VALID_ bits; 0 = no option source may set it
    uint32 rule;                // optRule_t
    int32 parm1;
    int32 parm2;
    uint32 transform;           // optTransform_t
    optCallBack_t callback;
};

// The option table, in catalogue order, ending with the row of id OPT_LASTENTRY; and the
// number of its rows, the end row included.
extern const optionTableEntry optionTable[];
extern const uint32 optOptTableEntries;

// The catalogue's default of one field, written by optApplyCatalogueDefaults.
struct optCatDefault_t {
    uint16 id;
    size_t valueLoc;
    uint8 type;
    uint32 arraySize;
    uint8 creationOnly;         // written only when the object is created
    int64 number;               // numeric types and single characters
    const char *text;           // charType texts; null = all bytes zero
};
extern const optCatDefault_t optCatDefaults[];
extern const uint32 optCatDefaultCount;

// The names the option dumps print for a type, rule or transform code ("?" when out of range).
const char *optTypeName(uint32 type);
const char *optRuleName(uint32 rule);
const char *optTransformName(uint32 transform);
