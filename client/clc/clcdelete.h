// DELETE ACCESS, DELETE ARCHIVE and DELETE FILESPACE of hvkc: the subcommand and the file-space delete.
#pragma once
#include "common/ut/hvtypes.h"

struct fileSpec_t;

// The command functions DoFunc calls; the parser has put the subcommand id and the operands
// (operand 0 the subcommand word) in hvkcCB. A subcommand they do not know gives
// CLC_RESULT_NOT_RUN (clcresult.h).
int HvcDeleteTop();
// DELETE FILESPACE: 0, 1 (not permitted or quit), -1, or the server's code.
int DeleteFilespace();
// 1 when the operand's last character is the file specification's directory delimiter.
int isADirectory(const char *operand, const fileSpec_t *spec);
