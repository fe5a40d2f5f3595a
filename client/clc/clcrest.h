// RESTORE and RETRIEVE of hvkc: operands to a restore specification, the checks of source and destination, and the classic query-then-restore run.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;
struct restSpec_t;
struct RestartList_t;
struct RestartEntry_t;

// RESTORE (RESTART RESTORE when hvkcCB's restart flag is set).
int HvcRestore(Sess_o *sess);
// RETRIEVE: always the classic path.
int HvcRetrieve(Sess_o *sess);
// Copies the command's options and operand facts into spec; operandText is the file-space
// name the source operand was parsed to (NUL-terminated).
void InitRestSpec(restSpec_t *spec, const char *operandText);
// Lists the restartable restores and asks for one: 0 with *chosen set, 101 when the user quit,
// -1 when the list has no entry at the position chosen. forCancel 1 asks with 11328.
int ChooseRestartSession(RestartList_t *list, RestartEntry_t **chosen, int forCancel);
