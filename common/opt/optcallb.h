// Row callbacks with work of their own: name lists, file-system types, users and groups, node
// names, log retention, schedule runs, trace options and the rest.
#pragma once
#include "common/opt/optobj.h"

// Every row callback has the contract of optCallBack_t (opttable.h): 0, an option error code,
// or 109 for a missing object, private block, values record or row; store 0 changes nothing.
#define OPT_CALLBACK(name)                                                                 \
    RetCode name(optionObject *obj, char *valueText, char *buffer, int32 context,          \
                 const optionTableEntry *row, int store, uint8 source)

// The name lists: defined with the include/exclude statements (optie.cpp).
OPT_CALLBACK(optDomainCallBack);
OPT_CALLBACK(optMountPointCallBack);

// Defined in optcallb.cpp.
OPT_CALLBACK(optFsTypeCallBack);
OPT_CALLBACK(optUserGroupCallBack);
OPT_CALLBACK(optLanguageCallBack);
OPT_CALLBACK(optMachineNameCallBack);
OPT_CALLBACK(optLogRetentionCallBack);
OPT_CALLBACK(optSchedRunsCallBack);
OPT_CALLBACK(optFlagCallBack);
OPT_CALLBACK(optMatchCharCallBack);
OPT_CALLBACK(optNWUserCallBack);
OPT_CALLBACK(optRevokeAccessCallBack);

// Longest FSTYPES type.
#define OPT_FSTYPE_MAX 30
// Largest retention or schedule-run count; this value itself means "no limit".
#define OPT_NO_LIMIT 10000
