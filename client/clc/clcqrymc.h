// QUERY MGMTCLASS of hvkc.
#pragma once

struct mcEntry_t;

// Copy groups' count for "no limit".
enum { CLC_NO_LIMIT = 10000 };

int QueryMC();
int DisplayMC(mcEntry_t *mc);
