// Option sources: options files, server stanzas of the system options file, the include/exclude file.
#include "common/opt/optsrc.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optsrc.cpp";

// Stand-in bodies until the readers are written.
RetCode optProcessOptions(optionObject *, int, char *, size_t, uint8, optError *) { (void)trSrcFile; return RC_INVALID_PARM; }
FILE *optOpenUserOptionFile(optionObject *, char *, size_t, const char *) { return nullptr; }
FILE *optOpenSystemOptionFile(optionObject *, char *, size_t, const char *) { return nullptr; }
RetCode optCheckUser(optionObject *) { return RC_INVALID_PARM; }
