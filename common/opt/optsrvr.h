// Options from the server: applying the items of the option query, one server option item, and the forced test.
#pragma once
#include "common/opt/optobj.h"


// Header of one server option item: u16 length (header included), u16 option id, u8 force flag.
#define OPT_SRV_ITEM_HEAD 5
// Largest value text taken from an item, and largest "KEYWORD value" text validated.
#define OPT_SRV_VALUE_MAX 1023
#define OPT_SRV_TEXT_MAX 511

// Converts length bytes of text in place from the server's code set to the client's (the verb
// layer's Cvt2ClientCS); returns length.
typedef uint32 (*optToClientText_t)(uint8 codeSet, uint8 *text, uint32 length);
// Applies the items of one option-query answer (dataLength bytes) to obj, each value converted
// by toClient from codeSet first. Items that cannot be applied are traced and change nothing; an
// object without its tables takes nothing. 0, or 136 when an item is shorter than its header or
// runs past the answer, which ends the walk. The query itself is optSendQuery
// (common/cu/cuoptsrvr.h).
RetCode optApplyItems(optionObject *obj, const uint8 *data, uint16 dataLength, optToClientText_t toClient,
                      uint8 codeSet);
// Applies one item: force non-zero records source 4, else 2. 0, or 400 (no keyword for the id,
// an id of 999 or more, a text too long, or the value failed validation), 417 (the server may not
// set it), 418 (a default for an option the user set), 109 (incomplete object).
RetCode optApplyServerOption(optionObject *obj, uint16 id, char *value, int force);
// *forced = 1 when the server forced the option. 0; 109 incomplete object; 400 for an id of 999
// or more.
RetCode optIsOptServerForced(optionObject *obj, uint16 id, int *forced);
// An INCLEXCL item (222) carries one statement "KEYWORD pattern [class]": the id of the statement
// keyword (any INCLUDE or EXCLUDE variant; an unknown variant counts as the plain one) with text
// cut to the part from the first blank on, or 0 when the text is no statement. Other ids are
// returned as they are, the text unchanged.
uint16 ConvertInclExcl(uint16 id, char *text);
// Splits one item whose bytes are present; *value points into the item, *length is the item's
// whole length.
void GetItemFields(const uint8 *item, uint16 *id, uint16 *length, uint8 *force, const uint8 **value);
