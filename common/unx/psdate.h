// The platform's date and time formatter behind dateFmt.
#pragma once

struct nfDate;

// Date and time texts by the NLS date and time formats, each at most DATE_TEXT_SIZE bytes with its
// NUL; a date shorter than 9 characters gets two blanks appended. Either text may be null; a
// format whose result does not fit gives the empty text.
void psDateFormat(const struct nfDate *date, char *dateText, char *timeText);
