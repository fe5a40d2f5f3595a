// Option validation entries and the general rule callback.
#include "common/opt/optvalid.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "optvalid.cpp";

// Stand-in bodies: every option is refused until the rules are written.
RetCode optValidateOptionStr(optionObject *, char *, int, uint8) { (void)trSrcFile; return RC_INVALID_PARM; }
RetCode optValidateAnyOptionStr(optionObject *, char *, int, uint8) { return RC_INVALID_PARM; }
RetCode optValidateOption(optionObject *, char *, char *, int32, int, uint8) { return RC_INVALID_PARM; }
RetCode optValidateOption2(optionObject *, char *, char *, int32, int, uint8, uint16) { return RC_INVALID_PARM; }
RetCode optGeneralCallBack(optionObject *, char *, char *, int32, const optionTableEntry *, int, uint8)
{
    return RC_OPT_ERROR;
}
