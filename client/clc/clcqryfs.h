// QUERY FILESPACE and the numbered file-space table (also shown by DELETE FILESPACE).
#pragma once

struct CorrSTable;
struct corrSInfo_t;

int QueryFilespace();
// 0, or 124 without an index array.
int PrintFilespaceTable(CorrSTable *table, corrSInfo_t **index);
