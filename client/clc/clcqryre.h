// QUERY RESTORE of hvkc: the restartable restores listed.
#pragma once

struct RestartList_t;

int QueryRE();
void HvcPrintRestQryResp(RestartList_t *list);
