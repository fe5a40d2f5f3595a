// Include/exclude statements, directory and file-space excludes, and the name lists.
#pragma once
#include <cstddef>
#include "common/opt/optobj.h"

// Compiles and adds one statement. *added (when given) gets the record that was pushed, or null
// when the statement duplicated one already in the list (nothing changes then) or store is 0.
RetCode optAddIncludeExcludeEntry(optionObject *obj, int store, const char *pattern, int32 mode,
                                  int32 func, OptInclExcl_t **added);
// The same on optionObjectP, storing.
RetCode AddIncludeExcludeEntry(const char *pattern, int32 mode, int32 func);
RetCode optAddDirExcludeEntry(optionObject *obj, const char *pattern);
RetCode optAddFsExcludeEntry(optionObject *obj, const char *pattern);
// 0 when an EXCLUDE.FS pattern matches fsName, 3 when none does.
RetCode optCheckFsExclude(optionObject *obj, const char *fsName);
RetCode optGetLocalFS(optionObject *obj);
// Appends name at the tail unless it is there already: 1, or 0 when memory runs out.
int optAddDomainEntry(optionObject *obj, const char *name, FSnameEntry_t **head);
// Copies in to out (outSize bytes) with every ${NAME} replaced by its value.
RetCode optGetEnvString(optionObject *obj, const char *in, char *out, size_t outSize);
