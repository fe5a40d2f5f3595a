// DELETE, SET ACCESS, CANCEL RESTORE, RESTART RESTORE and MACRO of hvkc.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;

// The command functions DoFunc calls; the parser has put the subcommand id and the operands
// (operand 0 the subcommand word) in hvkcCB. A subcommand they do not know gives
// CLC_RESULT_NOT_RUN (clcresult.h).
int HvcDeleteTop();
int HvcCancelTop();
int HvcRestartTop();
// 0 when the MACRO file is open and is the input now, -1 (reported) otherwise.
int HvcMacro();

// DELETE FILESPACE: 0, 1 (not permitted or quit), -1, or the server's code.
int DeleteFilespace();
// SET ACCESS type filespec node [user]: 0, 1, or the server's code.
int SetAccess();
// CANCEL RESTORE: 0, 102, 121 (none kept), 101 (the user quit), or the server's code.
int CancelRestore();
// 1 when the operand's last character is the file specification's directory delimiter.
int isADirectory(const char *operand, const fileSpec_t *spec);
