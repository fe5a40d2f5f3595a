// Row callbacks with work of their own: name lists, file-system types, users and groups, node
// names, log retention, schedule runs, trace options and the rest.
#pragma once
#include "common/opt/optobj.h"

#define OPT_CALLBACK(name)                                                                 \
    RetCode name(optionObject *obj, char *valueText, char *buffer, int32 context,          \
                 const optionTableEntry *row, int store, uint8 source)

OPT_CALLBACK(optDomainCallBack);
OPT_CALLBACK(optMountPointCallBack);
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
