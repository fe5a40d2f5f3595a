// The administrative client's process-wide settings, its output routing and keyword matching.
#pragma once
#include <csignal>
#include <cstdio>
#include "common/ut/hvtypes.h"

struct Sess_o;
struct editor_t;

enum { ADM_MODE_BATCH = 0, ADM_MODE_COMMAND = 1, ADM_MODE_CONSOLE = 2, ADM_MODE_MOUNT = 3 };
enum {
    ADM_FULLCMD_SIZE = 1500,     // the command being assembled
    ADM_FILE_SIZE = 101,         // output and redirection file names
    ADM_MACRO_DEPTH = 10,
    ADM_WORD_SIZE = 30,          // a local command word, the commit and rollback words
    ADM_TOKEN_SIZE = 1000,       // a token of a command
    ADM_ARG_LIMIT = 1000,        // a longer argument is refused; a keyword text this long never matches
    ADM_WIDE = 1545              // the output width under a redirection
};
// Results of option parsing and of the loop besides the server's return codes.
enum {
    ADM_RC_WARNING = 4,          // also a broken answer record
    ADM_RC_FORMAT = 5,           // no memory while formatting
    ADM_RC_OPTION = 8,
    ADM_RC_BADOPT = 9,
    ADM_RC_MODECMD = 10,
    ADM_RC_NOID = 11,
    ADM_RC_MACROEND = 12,
    ADM_RC_PARAMS = 13,
    ADM_RC_OUTPUT = 14,          // the answer could not be written where it was to go
    ADM_RC_MACRO = 16,
    ADM_QUIT = -1
};

struct admSettings_t {
    int mode;
    int justdoit;
    int itemcommit;
    int quietmode;
    int echoall;
    int commadelim;
    int tabdelim;
    int displayMode;             // 0 by width, 1 always a table, 2 always a list
    int fileout;
    char outfile[ADM_FILE_SIZE];
    FILE *outlist;
    int fileopenrc;
    // Standard output and input, looked at once: a terminal gets each text at once, anything
    // else is written in blocks; paging is for a terminal (or a device) only; prompts are for
    // input that is not a file or a pipe.
    int stdoutTerminal;
    int stdoutRedirected;
    int stdinRedirected;
    // Each output's first write failure is reported (once) and makes the exit code non-zero.
    int stdoutFailed;
    int outlistFailed;
    int redirectFailed;
    int outputFailed;
    int batchRedirectOutput;
    int redirectlevel;           // macro level of the active redirection, -1 none
    char redirectfile[ADM_FILE_SIZE];
    FILE *redirectfileout;
    int macrolevel;
    FILE *inmacro[ADM_MACRO_DEPTH];
    char *macrocmd[ADM_MACRO_DEPTH];
    int macrorc;
    FILE *incmds;
    char fullcmd[ADM_FULLCMD_SIZE];
    int maxrc;
    char CommitCmd[ADM_WORD_SIZE];
    char RollbackCmd[ADM_WORD_SIZE];
    Sess_o *staticSessP;
    editor_t *editorHandle;
};

extern admSettings_t adm;
// Set by the SIGINT handler only; the loop, the prompts and the answer reader act on it
// between verbs and records.
extern volatile sig_atomic_t admInterrupted;

// The initial settings of the table (mode 1, no redirection, standard input).
void admInitSettings();
// maxrc keeps the highest code by absolute value.
void admKeepMax(int code);

// Looks at standard output and input once, before anything is written or read.
void admInitOutput();
// Sends what standard output holds: before the program waits for input, and at its end.
void admFlushOutput();
// The output file or the redirection file: closed (null then), a failure reported as a write
// failure of name.
void admCloseOutput(FILE **f, const char *name, int *failed);
// Reports the failed write or close of the output named (null: standard output) with the
// system's reason (errno), once for each output, on standard error, and counts it.
void admOutputFailed(const char *name, int *failed);
// The exit code for code once the outputs are settled: never 0 after a lost output.
int admExitCode(int code);

// A catalogue message with its inserts through OutText.
void OutMsg(unsigned msgNum, int redirect, ...);
// To the redirection file only (redirect flag, active redirection, no batchRedirectOutput);
// otherwise to standard output unless quiet or a batch run with an output file, and into the
// output file when one is open.
void OutText(const char *text, int redirect);

// A catalogue word (a keyword, a local command, an answer) without its line end into buffer
// (size bytes); empty when the message is missing.
char *admWord(unsigned msgNum, char *buffer, size_t size);
// 1 when text (an option, a word typed) is an abbreviation of keyword of at least minimum
// characters; with needsValue the text must carry "=" and a value of 1 to maxValue characters.
int ValidateParam(const char *text, const char *keyword, int minimum, int needsValue,
                  int maxValue);
// The same with the keyword taken from the catalogue.
int ValidateParamMsg(const char *text, unsigned keywordMsg, int minimum, int needsValue,
                     int maxValue);
// Copies in to out (at least strlen(in) + 1 bytes) keeping track of quotes; inside macros
// comments "/* ... */" outside quotes are dropped. The length copied, -1 for an open quote,
// -2 for an open comment.
int ParseString(char *out, const char *in);
// Upper-cases every character outside quoted parts, in place.
void UpperCase(char *text);
// Token n (from 1) of in into out, at most size - 1 characters; empty when there is none.
char *GetAToken(char *out, const char *in, int n, int size);
