// Row callbacks with work of their own: name lists, file-system types, users and groups, node
// names, log retention, schedule runs, trace options and the rest.
#include "common/opt/optcallb.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optcallb.cpp";

// Stand-in bodies: every value is refused until the callbacks are written.
#define OPT_CALLBACK_STANDIN(name)                                                         \
    RetCode name(optionObject *, char *, char *, int32, const optionTableEntry *, int, uint8) \
    {                                                                                      \
        (void)trSrcFile;                                                                   \
        return RC_OPT_ERROR;                                                               \
    }

OPT_CALLBACK_STANDIN(optDomainCallBack)
OPT_CALLBACK_STANDIN(optMountPointCallBack)
OPT_CALLBACK_STANDIN(optFsTypeCallBack)
OPT_CALLBACK_STANDIN(optUserGroupCallBack)
OPT_CALLBACK_STANDIN(optLanguageCallBack)
OPT_CALLBACK_STANDIN(optMachineNameCallBack)
OPT_CALLBACK_STANDIN(optLogRetentionCallBack)
OPT_CALLBACK_STANDIN(optSchedRunsCallBack)
OPT_CALLBACK_STANDIN(optFlagCallBack)
OPT_CALLBACK_STANDIN(optMatchCharCallBack)
OPT_CALLBACK_STANDIN(optNWUserCallBack)
OPT_CALLBACK_STANDIN(optRevokeAccessCallBack)
