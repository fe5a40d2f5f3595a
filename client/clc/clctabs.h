// The command and subcommand tables of hvkc and the options each command accepts.
#pragma once
#include "common/ut/hvtypes.h"

struct clcCmdRow_t {
    const char *keyword;           // upper case
    uint8 minLen;
    int32 id;
    const uint16 *allowed;         // option ids ended by 0, or null
};

extern const clcCmdRow_t cmdTable[];
extern const int cmdTableRows;
extern const clcCmdRow_t qrysubcmdtab[];
extern const clcCmdRow_t delsubcmdtab[];
extern const clcCmdRow_t setsubcmdtab[];
extern const clcCmdRow_t cancelsubcmdtab[];
extern const clcCmdRow_t restartsubcmdtab[];
extern const uint16 commonOpts[];

// The subcommand table of a command id and its row count; null for a command without one.
const clcCmdRow_t *clcSubTable(int32 commandId, int *rows);
// 1 when id is in the 0-ended list.
int clcOptInList(const uint16 *list, uint16 id);
