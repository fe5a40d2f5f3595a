// Mutual authentication: the DES challenge exchange of the sign-on.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Proves to the server, and has the server prove, knowledge of the node's password; leaves a
// fresh random session key in the session. 0; 137 when the server's echo is wrong (error flag
// set); 136 for another verb or a SignOnAuth whose data is not 16 bytes; 102 without a cipher
// object; 131 without random bytes; or the failing fetch, send or receive code.
RetCode Authenticate(Sess_o *sess);
