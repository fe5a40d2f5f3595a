// The session's stored-password file: where it lies, reading and writing the session's password, deleting it, and the mail notice.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;
struct pswdFI;

// Decides directory, file name, key and whether the trusted agent is needed, and builds the
// session's record in pool (pswdFIconstructor). Null when the key or the record cannot be made.
// A privileged process ignores PASSWORDDIR and HVK_DIR, and so does one whose file the agent
// handles; a SERVERNAME that could leave the directory ("/" or "..") is not used as a file name
// (the server's hashed name is, later).
pswdFI *psSetUpPswdFI(Sess_o *sess, int pool);

// The stored password into the session's password field: 0 (possibly an empty password), 168
// when the file cannot be opened or is damaged (too long, a block cut short, a wrong key: the
// field is then left empty), 102 when no cipher object can be made.
RetCode psReadPswdFile(Sess_o *sess);
// Writes the session's password: a temporary file beside the old one, mode 0600 and owner set
// on its descriptor, synced, then renamed over the old name, so that a failure leaves the old
// file as it was. 0, or -1 after message 1834 (or 1075).
int psWritePswdFile(Sess_o *sess);
// Whether the file could be written now: makes the directory when missing and creates and
// removes a temporary beside the file. 0, or -1 after message 1834. For callers that must know
// before they let the server change the password.
int psCheckPswdFile(Sess_o *sess);
// Removes the file; nothing when there is none.
void psDeletePasswordFile(Sess_o *sess);
// Mails the notice that a new password was generated through MAILPROG, in a child process with
// the real user's ids; the parent does not wait for the mail program. The notice (on the mail
// program's standard input) names only the file, never the password.
void psMailPswd(Sess_o *sess);
