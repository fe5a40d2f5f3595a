// The server's file-space table of the session, made when a command needs it.
#pragma once

struct CorrSTable;

// The table of hvkcCb's session, made on first use; null when it cannot be made.
CorrSTable *clcServerTable();
// At the command's end: a table made by clcServerTable goes (a FROMNODE query points it at
// another node); a table the frame made itself stays.
void clcReleaseServerTable();
