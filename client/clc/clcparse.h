// The parser of hvkc: one command line into the control block.
#pragma once
#include "common/ut/hvtypes.h"

struct clPreScanRow_t;
struct clcCmdRow_t;
struct hvkcCB;

// With localOptions: only the options in those rows (their values set). Without: the command
// (from the arguments, or from input in LOOP and MACRO) into hvkcCb: 0, or non-zero when the
// line is refused (reported).
int clcParseCmdLine(int argc, char **argv, clPreScanRow_t *localOptions);
int32 ParseCommand(const char *word, int *row);
int32 ParseSubCommand(const char *word, const clcCmdRow_t *table, int rows, int *row);
// The next line of input (the open MACRO file's, or the terminal's through the line editor):
// 0, 1 for an empty or refused line, -1 at the end of a MACRO file. At the end of standard
// input the process ends (exit 0).
int argSetup(char *buffer);
void remakeCmdLine(int argc, char *text, char **argv);
// The same; 1 when the joined arguments do not fit the command-line text (CLC_LINE_SIZE). The
// values of -password= and the operands of SET PASSWORD are wiped from argv.
int remakeCmdLineChecked(int argc, char *text, char **argv);
// 1 when operand index of the parsed command carries a password (SET PASSWORD's old and new
// password): it is traced as ****.
int clcOperandIsSecret(const hvkcCB *cb, int32 index);
// ARCHMC of the current command, upper-cased, or null.
const char *clcArchMc();
