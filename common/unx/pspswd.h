// The stored-password file on this platform: its key, reading, writing through a temporary, deleting it, and the mail notice.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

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

// Who a written file is given to: with setFileOwner, the owner fileUid and group fileGid.
struct psPswdOwner_t {
    uint32 setFileOwner;
    uint32 fileUid;
    uint32 fileGid;
};

// The password stored at path, deciphered with key, into field (fieldSize bytes): 0 (possibly
// an empty password), 168 when the file cannot be opened or is damaged (too long, a block cut
// short, a wrong key: the field is then left empty), 102 when no cipher object can be made.
RetCode psPswdFileRead(const char *path, const uint8 key[PS_PSWD_KEY_SIZE], char *field, size_t fieldSize);
// Writes password enciphered with key to path: a temporary file beside the old one, mode 0600
// and owner (when given) set on its descriptor, synced, then renamed over the old name, so that
// a failure leaves the old file as it was. 0, or -1 after message 1834 (or 1075).
int psPswdFileWrite(const char *path, const uint8 key[PS_PSWD_KEY_SIZE], const char *password,
                    const psPswdOwner_t *owner);
// Whether path could be written now: makes the directory when missing and creates and removes
// a temporary beside the file. 0, or -1 after message 1834.
int psPswdFileCheck(const char *path);
// Removes the file; nothing when there is none (or path names only a directory).
void psPswdFileDelete(const char *path);
// Mails the notice that a new password was generated for the file at path through program, in
// a child process with the real user's ids; the parent does not wait for the mail program. The
// notice (on the mail program's standard input) names only the file, never the password.
// Nothing when either is null or program is empty.
void psPswdMailNotice(const char *path, const char *program);
