// Option display for the user and diagnostic dumps of the option object.
#pragma once
#include <cstdio>
#include "common/opt/optobj.h"

RetCode optDisplay(optionObject *obj);
RetCode optDispInclExclList(optionObject *obj, const char *pattern);
RetCode optPrintToScreen(optionObject *obj, uint16 id, const char *valueText, int extended);
RetCode optPrintOptions(optionObject *obj, FILE *stream);
RetCode optPrintPrivateData(optionObject *obj, FILE *stream);
void optPrintTableEntry(FILE *stream, const optionTableEntry *row);
