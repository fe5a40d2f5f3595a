// The stored-password file: where it lies, its key, reading, writing, deleting it, and the mail notice.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct Sess_o;
struct pswdFI;

// Directory of the stored-password files of root and of set-user-id root programs.
#define PS_PSWD_SYSTEM_DIR "/etc/holv/"
// The file key is 8 bytes; the file holds at most this many password bytes (the session field's
// 64 characters), that is 8 blocks.
enum { PS_PSWD_KEY_SIZE = 8, PS_PSWD_MAX_CHARS = 64 };

// The system functions the stored-password code calls; each returns as the system call does
// (-1 with errno set on failure). Tests put their own table in place with psSetPswdSysFuncs to
// make a write fail, plant a file, or answer the privilege question differently.
struct psPswdSysFuncs_t {
    int  (*open)(const char *path, int flags, unsigned mode);
    long (*read)(int fd, void *buffer, size_t length);
    long (*write)(int fd, const void *buffer, size_t length);
    int  (*fsync)(int fd);
    int  (*fchmod)(int fd, unsigned mode);
    int  (*fchown)(int fd, uint32 uid, uint32 gid);
    int  (*close)(int fd);
    int  (*rename)(const char *from, const char *to);
    int  (*unlink)(const char *path);
    int  (*mkdir)(const char *path, unsigned mode);
    int  (*gethostname)(char *name, size_t size);
    // 1 when the process runs with rights its user does not have (psIsPrivileged).
    hvBool_t (*isPrivileged)();
};

// The system's own table, and the one in force.
const psPswdSysFuncs_t *psSystemPswdSysFuncs();
const psPswdSysFuncs_t *psCurrentPswdSysFuncs();
// The table in force from now on (copied); null puts the system's back.
void psSetPswdSysFuncs(const psPswdSysFuncs_t *funcs);

// The 8-byte file key, from the host name: 0, 102 without memory, or 131 when the host name or
// crypt fails (key then all zero). The key is never stored on disk, so a file is read only on
// the host that wrote it.
RetCode psSetUpDesKey(uint8 key[PS_PSWD_KEY_SIZE]);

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
