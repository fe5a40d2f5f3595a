// QUERY BACKUP and QUERY ARCHIVE of hvkc.
#pragma once

struct fileSpec_t;

// kind CLC_QRY_BACKUP or CLC_QRY_ARCHIVE (clcdisp.h): 0, 1 (sign-on failed) or -1 (reported).
int QueryBA(int kind);
// Lists the answers of the open query: 0 at the end, 101 when the user quit, else the reader's
// code; *count grows by the lines shown.
int PrintQryResp(fileSpec_t *spec, int kind, int *count);
