// The administrative client's options: its own keywords, client options, the option files and the command they leave.
#pragma once
#include "common/ut/hvtypes.h"

struct optError;

// Option rows, in the order they are tried.
struct admOption_t {
    unsigned keywordMsg;
    int minimum;
    int needsValue;
    int maxValue;
    int id;
};
enum {
    ADMOPT_ID, ADMOPT_PASSWORD, ADMOPT_NOCONFIRM, ADMOPT_TRACERESET, ADMOPT_CONSOLE,
    ADMOPT_MOUNT, ADMOPT_ITEMCOMMIT, ADMOPT_OUTFILE, ADMOPT_REDIRECT, ADMOPT_QUIET, ADMOPT_ECHO,
    ADMOPT_COMMA, ADMOPT_TAB, ADMOPT_DISPLAY
};
extern const admOption_t admOptions[];
extern const int admOptionCount;
// The row an option text (without its dash) matches, or -1.
int admMatchOption(const char *text);

// The command line: options, then the command words into fullcmd. 0 or the last result set
// (8, 9, 10, 11 or the option object's code). A password argument is overwritten in place.
int admParseCommandLine(int argc, char **argv);
// The user options file, the command line, the system options file: 0 or the first code.
int ProcessAllOptions(int argc, char **argv);
void DisplayOptionErrMsg(uint32 code, uint32 line, const char *text1, const char *text2,
                         const char *file);
void DisplayProcessingOptions();
// Opens the output file, unbuffered: 0, or 8 (message 8020, fileout cleared).
int OpenOutputFile(const char *name);
