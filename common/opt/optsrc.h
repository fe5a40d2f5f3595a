// Option sources: options files, server stanzas of the system options file, the include/exclude file.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/opt/optobj.h"

// kind is an OPT_PROC_* value; text (textSize bytes) names the file or is empty, and then gets
// the name that was used.
RetCode optProcessOptions(optionObject *obj, int kind, char *text, size_t textSize, uint8 source,
                          optError *err);
FILE *optOpenUserOptionFile(optionObject *obj, char *name, size_t nameSize, const char *mode);
FILE *optOpenSystemOptionFile(optionObject *obj, char *name, size_t nameSize, const char *mode);
// 403 when the user may use the client, 404 when not, 109 for an incomplete object.
RetCode optCheckUser(optionObject *obj);
