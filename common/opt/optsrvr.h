// Options from the server: the option query after sign-on, applying one server option item, and the forced test.
#pragma once
#include "common/opt/optobj.h"

struct Sess_o;

// Header of one server option item: u16 length (header included), u16 option id, u8 force flag.
#define OPT_SRV_ITEM_HEAD 5
// Largest value text taken from an item, and largest "KEYWORD value" text validated.
#define OPT_SRV_VALUE_MAX 1023
#define OPT_SRV_TEXT_MAX 511

// Asks the server for the options it sets for this node and applies every item to the process's
// option object (the session's own when the process has none). Items that cannot be applied are
// traced and change nothing. The last answer of the option query (0 when it ended normally, 2
// when the server sets nothing), 136 for a damaged item stream (the rest of the answer is read
// and dropped), or the failure of the query.
RetCode optSendQuery(Sess_o *sess);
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
