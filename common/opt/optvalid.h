// Option validation entries and the general rule callback.
#pragma once
#include "common/opt/optobj.h"

// The first token of text is the keyword, used as written (callers upper-case it).
RetCode optValidateOptionStr(optionObject *obj, char *text, int store, uint8 source);
// The same for any client type and any source (options from the server).
RetCode optValidateAnyOptionStr(optionObject *obj, char *text, int store, uint8 source);
// keyword is an OPT_KEYWORD_BUF_SIZE buffer that the callbacks reuse for value tokens.
RetCode optValidateOption(optionObject *obj, char *valueText, char *keyword, int32 context,
                          int store, uint8 source);
RetCode optValidateOption2(optionObject *obj, char *valueText, char *keyword, int32 context,
                           int store, uint8 source, uint16 id);
RetCode optGeneralCallBack(optionObject *obj, char *valueText, char *buffer, int32 context,
                           const optionTableEntry *row, int store, uint8 source);
