// Small option methods: node-name check, password, domain-list checks, language, statement removal, sources.
#include "common/opt/optutil.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optutil.cpp";

// Stand-in bodies until the utility methods are written.
RetCode optCheckNodeName(optionObject *, const char *) { (void)trSrcFile; return RC_INVALID_PARM; }
RetCode optSetVerifier(optionObject *, char *) { return RC_INVALID_PARM; }
const char *optAddNWServerName(optionObject *, const char *pattern, char *, int *) { return pattern; }
int optFSNotAllLocal(optionObject *, const char *) { return 0; }
int optRefreshLocal(optionObject *) { return 0; }
int optGetLanguage(char *) { return 0; }
void optTypeFreeOptions(optionObject *, uint32) {}
int optGetSourceEntry(optionObject *, uint16, uint8 *) { return 0; }
