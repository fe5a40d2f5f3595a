// The server's file-space table of the session, made when a command needs it.
#pragma once

struct CorrSTable;
struct corrSInfo_t;
struct Sess_o;

// The table of hvkcCb's session, made on first use; null when it cannot be made.
CorrSTable *clcServerTable();
// At the command's end: a table made by clcServerTable goes (a FROMNODE query points it at
// another node); a table the frame made itself stays.
void clcReleaseServerTable();
// The file spaces of the session's access node, read from the server into the table after the
// sign-on: 0 with *index their numbered entries (the caller frees it with HV_FREE) and *count
// their number; 0 with *index null when the node has none (message 11318 shown); the sign-on's
// code (reported); or CLC_RESULT_FAILED.
int clcFileSpaceIndex(Sess_o *sess, CorrSTable **table, corrSInfo_t ***index, int *count);
