// The frame of hvkc: start-up, the command loop, the dispatcher and the clean-up.
#pragma once
#include "common/ut/hvtypes.h"

struct hvkcCB;
struct Sess_o;

int hvcmain(int argc, char **argv);
int hvcInit(int argc, char **argv);
int hvcLoop(int argc, char **argv);
// Runs the command the parser has put in cb: its result as the exit status takes it.
int DoFunc(hvkcCB *cb);
// Runs one scheduled command text as if it had been typed (all lines of a MACRO it names):
// the last command's result. The scheduler's command callback; data is the control block.
int16 schCallBack(char *commandText, void *data);
void InitHvkcCB(hvkcCB *cb);
// Between two commands: the access node and owner back to the session's own, the command's
// operands and description cleared.
void LoopCleanUp();
// Ends the session and frees all the start-up made, once; a second call does nothing.
void HvcNormalCleanUp(hvkcCB *cb);
[[noreturn]] void OutOfMemory(int line);
Sess_o *GetSessionAddress();
