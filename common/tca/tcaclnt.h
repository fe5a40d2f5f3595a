// Client side of the trusted communication agent: the agent area constructor and the slot switch.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Agent area in the session's pool (session slot 71): 0, or the agent's failure code.
RetCode NewTcaObj(Sess_o *sess);
// Switches the session's method slots to the agent's request routines.
void psPtrsInitTCA(Sess_o *sess);
