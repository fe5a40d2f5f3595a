// Names of the option table's type, rule and transform codes, as the option dumps print them.
#include "common/opt/opttable.h"

static const char trSrcFile[] = "optnames.cpp";

static const char *const typeNames[optTypeCount] = {
    "hvInt8Type", "hvUint8Type", "hvInt16Type", "hvUint16Type", "hvInt32Type", "hvUint32Type",
    "hvBoolType", "charType", "uCharType", "charPtrType", "OptInclExclPtrType",
    "FSnameEntryPtrType", "DomainEntryPtrType", "OptDirExclPtrType", "enumType",
    "OptionErrorNodePtrType", "pmMgmtClassPtrType", "nwPasswordEntryPtrType",
};

// Codes 5, 9 and 17 are unused.
static const char *const ruleNames[ruleLast + 1] = {
    "ruleNone", "ruleToggle", "ruleNotNull", "ruleStringLength", "ruleIsDigit", "?",
    "ruleMinMax", "ruleDefMinMax", "ruleQuotedStringLength", "?", "ruleAbsolutePath",
    "ruleFunction", "ruleDialMode", "ruleCommMethod", "ruleFormat", "ruleIpxAddress",
    "ruleIpxSocket", "?", "ruleTcpBufferSize", "rulePasswordAccess", "ruleIncludeExclude",
    "ruleShortOptForm", "ruleIcsServerName", "ruleAllLocal", "ruleErrorLogName", "ruleOptFile",
    "ruleLast",
};

static const char *const transformNames[transformLast + 1] = {
    "transformNone", "transformBaudRate", "transformDialMode", "transformFileSize",
    "transformKilobyteToByte", "transformModeName", "transformFullSpace",
    "transformTcpWindowSize", "transformReplace", "transformScheduleCmd", "transformNoUpper",
    "transformTraceFileLength", "transformDateFormat", "transformNumberFormat",
    "transformTimeFormat", "transformPhoneNumber", "transformQuietVerbose",
    "transformSchedCompleteAction", "transformSchedMode", "transformTestFlag",
    "transformTraceFlag", "transformTraceFile", "transformErrorLog", "transformIcsServerName",
    "transformNwIgnoreCompressBit", "transformLast",
};

const char *optTypeName(uint32 type)
{
    (void)trSrcFile;
    return type < optTypeCount ? typeNames[type] : "?";
}

const char *optRuleName(uint32 rule)
{
    return rule <= ruleLast ? ruleNames[rule] : "?";
}

const char *optTransformName(uint32 transform)
{
    return transform <= transformLast ? transformNames[transform] : "?";
}
