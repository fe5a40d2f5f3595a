// OpenReg: a new node asks the server to register it, in a transaction of its own.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Fixed part of OpenReg (its data area starts here) and the contact text's limit.
enum { CU_OPENREG_DATA = 12, CU_CONTACT_SIZE = 256 };

// BeginTxn, OpenReg, EndTxn with a commit vote: 0, the server's reason for an abort vote, 113
// for a password of 0 or more than 64 characters or a contact of 256 or more (nothing sent), or
// the failing step's code. The password is upper-cased in place.
RetCode cuOpenReg(Sess_o *sess, char *password, const char *contact);
