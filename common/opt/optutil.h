// Small option methods: node-name check, password, domain-list checks, language, statement removal, sources.
#pragma once
#include "common/opt/optobj.h"

// 0 acceptable, 1 a character that is not allowed, 109 without an object.
RetCode optCheckNodeName(optionObject *obj, const char *name);
RetCode optSetVerifier(optionObject *obj, char *password);
const char *optAddNWServerName(optionObject *obj, const char *pattern, char *out, int *flag);
int optFSNotAllLocal(optionObject *obj, const char *fsName);
int optRefreshLocal(optionObject *obj);
// suffixOut holds OPT_LANG_ABBREV_SIZE bytes.
int optGetLanguage(char *suffixOut);
// Removes the include/exclude statements whose source shares a bit with sourceMask.
void optTypeFreeOptions(optionObject *obj, uint32 sourceMask);
// 1 and the source byte of id; 0 for an incomplete object or an id >= OPT_ID_COUNT.
int optGetSourceEntry(optionObject *obj, uint16 id, uint8 *sourceOut);
