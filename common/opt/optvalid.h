// Option validation entries and the general rule callback.
#pragma once
#include "common/opt/optobj.h"

// The first token of text is the keyword, used as written (callers upper-case it).
RetCode optValidateOptionStr(optionObject *obj, char *text, int store, uint8 source);
// The same for any client type and any source (options from the server).
RetCode optValidateAnyOptionStr(optionObject *obj, char *text, int store, uint8 source);
// keyword is an OPT_KEYWORD_BUF_SIZE buffer that the callbacks reuse for value tokens. 0 (also
// for an option of another platform or program, which is neither checked nor stored), 109 for
// an unknown keyword or an incomplete object, 292 for OPTFILE, 400 for an empty keyword or an
// option this source may not set, or the callback's code.
RetCode optValidateOption(optionObject *obj, char *valueText, char *keyword, int32 context,
                          int store, uint8 source);
RetCode optValidateOption2(optionObject *obj, char *valueText, char *keyword, int32 context,
                           int store, uint8 source, uint16 id);
// The rule routine of most rows: the row's rule, parameters and transform parse, check and
// (store 1) store the value.
RetCode optGeneralCallBack(optionObject *obj, char *valueText, char *buffer, int32 context,
                           const optionTableEntry *row, int store, uint8 source);

// Helpers shared by the row callbacks.
// The next blank-delimited token of *cursor into buffer (OPT_KEYWORD_BUF_SIZE bytes): 0, or 400
// when it does not fit.
RetCode optNextToken(char **cursor, char *buffer);
// The next word or quoted text: 0, 402 for a quote error, 400 when it does not fit size bytes.
RetCode optNextQuotedToken(char **cursor, char *buffer, size_t size);
// Every ',' of text (outside multibyte characters) becomes a blank.
void optCommasToBlanks(char *text);
// Leading decimal digits of s as a number: false when s does not start with a digit; a value
// above cap is reported as cap + 1, so no input overflows.
bool optLeadingNumber(const char *s, uint32 cap, uint32 *out);
