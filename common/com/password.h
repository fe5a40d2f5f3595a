// Passwords of the session: fetching, changing and renewing the node password, and open registration.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Session slots 9 and 10: 0 when the session has a password, else the login hook's answer to
// request 3.
RetCode GetPassword(Sess_o *sess);
// Changes the node's password on a fresh connection (login request 4 asks for what is missing)
// and signs on again. 0; 137 when this user may not change the password; 101 cancelled; the
// failure of the update (137 for the API and the agent); or the new sign-on's result.
RetCode NewPassword(Sess_o *sess, const char *current, const char *newPassword);
// The server reports the password expired: renewed by prompt, or by a generated password when it
// is stored; then the session is opened again. 0 or the failure.
RetCode PasswordExpired(Sess_o *sess);
RetCode PasswordExpiredPrompt(Sess_o *sess);
// Session slot 12: a generated password, sent only when the stored-password file can be
// written, and stored before success is reported. 168 when the file cannot be written. The file
// is deleted only when the server refused the stored password, never on a connection failure.
RetCode PasswordExpiredGenerate(Sess_o *sess);
// Registers the unknown node (login request 5 gives password and contact) on a registration
// session, stores the password and opens the session again. 53 when this process may not
// register, 101 cancelled (the session is then terminated), or the failure.
RetCode OpenRegistration(Sess_o *sess);
