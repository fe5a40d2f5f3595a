// Option display for the user and diagnostic dumps of the option object.
#pragma once
#include <cstdio>
#include "common/opt/optobj.h"

// QUERY OPTIONS: every section, through the trace output (switched on for the display when it
// was off). With the trace on before, lines take the extended form with source and the
// server-administered flag. 109 for an incomplete object.
RetCode optDisplay(optionObject *obj);
// QUERY INCLEXCL: with an empty or null pattern the EXCLUDE.DIR list and the statements in the
// order binding tries them; with a pattern how it compiles. 109 for an incomplete object.
RetCode optDispInclExclList(optionObject *obj, const char *pattern);
// One option line: the id's keyword in lower case ("bogus" for an id without a keyword) and the
// value text; extended adds the server-administered flag and the option's source.
RetCode optPrintToScreen(optionObject *obj, uint16 id, const char *valueText, int extended);
// Every field of the values record and the statement list; the password only as set or empty.
RetCode optPrintOptions(optionObject *obj, FILE *stream);
RetCode optPrintPrivateData(optionObject *obj, FILE *stream);
void optPrintTableEntry(FILE *stream, const optionTableEntry *row);
