// Option display for the user and diagnostic dumps of the option object.
#include "common/opt/optdisp.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optdisp.cpp";

// Stand-in bodies: nothing is shown until the displays are written.
RetCode optDisplay(optionObject *) { (void)trSrcFile; return RC_OK; }
RetCode optDispInclExclList(optionObject *, const char *) { return RC_OK; }
RetCode optPrintToScreen(optionObject *, uint16, const char *, int) { return RC_OK; }
RetCode optPrintOptions(optionObject *, FILE *) { return RC_OK; }
RetCode optPrintPrivateData(optionObject *, FILE *) { return RC_OK; }
void optPrintTableEntry(FILE *, const optionTableEntry *) {}
