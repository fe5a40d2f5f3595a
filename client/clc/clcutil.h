// Terminal prompts, answers, screen size, password reading and error reporting of hvkc.
#pragma once
#include "client/comclc/clterm.h"
#include "common/ut/hvtypes.h"

struct Sess_o;

// One line of standard input (at most 79 characters) into buffer (n + 1 bytes), its newline
// dropped and leading blanks skipped: 0, or -1 at end of input.
int ReadAnswer(char *buffer, int n);
// Reads answers until one the message's answer list allows: its 1-based position, the answer's
// first character + 256 for a "*" entry, or minus the number for a "#" entry. At end of input
// the prompt's quit or stop answer is returned.
int CheckResp(unsigned msgNum);
// Message 11166: 1 for yes, 0 otherwise.
int PromptYN();
// 0 when all of text is a non-negative decimal number that fits (*value set), else 1.
int Num2Int(const char *text, int *value);
void ClearScrn();
void clcGetScreenSize(int32 *rows, int32 *cols);
// SET PASSWORD: the result of NewPassword, or 1 for too many operands.
int SetPassword(int flag, char **operands, uint16 count, Sess_o *sess);
void ReportOptionError(uint32 rc, uint32 line, const char *text1, const char *text2,
                       const char *file);
// CheckSession with its failure reported through ProcessError2: 0 or the code.
int clcCheckSession(Sess_o *sess, uint32 full);
void ProcessError2(int32 rc, Sess_o *sess, const char *name, const char *insert2,
                   const char *insert3, int cache, const char *file, int line);
// The message number ProcessError2 shows for rc (0: nothing); *withByte says whether the low
// byte of rc is an insert, *nameOnly whether only the name is.
unsigned clcErrorMessage(int32 rc, int *withByte, int *nameOnly);
uint8 putString(const char *text);
void doBackSpace(uint8 count, int erase);
int clUtPreInitialize(int argc, char **argv, void (*handler)(int));
void clUtCleanUp();
[[noreturn]] void clUtExit(int code);
int clUtCanPrintInCleanUp();
int clUtPostInitialize();
int clUtExitingNotification();
