// CANCEL RESTORE and RESTART RESTORE of hvkc: the restartable restores the server keeps.
#pragma once

// The command functions DoFunc calls; the parser has put the subcommand id and the operands
// (operand 0 the subcommand word) in hvkcCB. A subcommand they do not know gives
// CLC_RESULT_NOT_RUN (clcresult.h).
int HvcCancelTop();
int HvcRestartTop();
// CANCEL RESTORE: 0, 102, 121 (none kept), 101 (the user quit), or the server's code.
int CancelRestore();
