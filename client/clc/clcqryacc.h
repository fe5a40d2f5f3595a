// QUERY ACCESS and DELETE ACCESS of hvkc: the access rules listed, and chosen for deletion.
#pragma once
#include "common/ut/hvtypes.h"

struct fileSpec_t;

// forDelete 0: QUERY ACCESS; 1: DELETE ACCESS (the list, then the numbers from standard input).
int PrintAccess(int forDelete);
int PrintAccessExit(int rc, const char *line, int forDelete, uint32 *ids, fileSpec_t *spec);
// DELETE ACCESS: PrintAccess(1) within a command of its own.
int HvcDeleteAccess();
