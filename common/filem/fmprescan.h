// Pre-scan of selected options on a command line, and the growable operand pointer array.
#pragma once
#include "common/ut/hvtypes.h"

// One row of a pre-scan table; a row whose name is null ends the table.
struct clPreScanRow_t {
    const char *name;       // upper case
    char *value;            // heap copy of the value found (HV_FREE), null when not given
    uint16 minLen;
};

// Fills the values of table from line (frees values left from an earlier scan first): 0; 1 after
// message 1125 for a value with an unclosed quote; 102 when a value cannot be copied.
RetCode clPreScan(clPreScanRow_t *table, const char *line);
// Frees the values of table and sets them to null.
void clPreScanFree(clPreScanRow_t *table);
// Makes room for one more entry: the array (20 null entries) on first use, 20 more whenever
// count has reached capacity. 0, or 102 (the array is freed, *array null, *count 0).
RetCode getParsingSpace(char ***array, int32 *count, int32 *capacity);
