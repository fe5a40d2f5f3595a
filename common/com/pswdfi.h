// The password-file information record of a session and the session-level routines around it.
#pragma once
#include <cstdint>
#include "common/ut/hvtypes.h"
#include "common/unx/pspswd.h"

struct Sess_o;

typedef RetCode (*pswdFIGetVer_t)(Sess_o *sess);

// Characters the path copy keeps free for the server's hashed name and ".PWD".
enum { PSWDFI_NAME_SPARE = 12 };
// A generated password: 8 characters of the alphabet below, and the NUL.
enum { PSWDF_GEN_LENGTH = 8, PSWDF_GEN_SIZE = 9 };
#define PSWDF_ALPHABET "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-+&"

// Lives in the session's pool; texts are offsets from the pool base, so the agent process, which
// maps the pool elsewhere, finds them. Both processes compile this same struct.
struct pswdFI {
    intptr_t path;                     // the password file's name (offset, 0 = none)
    intptr_t mailProg;                 // MAILPROG (offset, 0 = none)
    uint8 key[PS_PSWD_KEY_SIZE];       // enciphers the file
    pswdFIGetVer_t getVer;             // asked when the file gives no password (client only)
    uint32 fileUid;                    // given to the file when setFileOwner is set
    uint32 fileGid;
    uint32 setFileOwner;
    uint32 needTA;                     // only the trusted agent may touch the file
    uint32 writePswd;                  // write the session's password at clean-up
    uint32 mailPswd;                   // mail the notice of a generated password at clean-up
};

// The record in pool with copies of path (PSWDFI_NAME_SPARE characters to spare) and of
// mailProg (none when empty); null when the pool has no room or path is null.
pswdFI *pswdFIconstructor(Sess_o *sess, int pool, const char *path, const char *mailProg,
                          const uint8 key[PS_PSWD_KEY_SIZE], uint32 needTA, uint32 setFileOwner,
                          uint32 fileUid, uint32 fileGid);
// The need-agent flag; 0 for a null record.
uint32 pswdFIgetneedTA(const pswdFI *record);
// Set the write flag, set or clear the mail flag; nothing for a null record.
void pswdFIsetWritePswd(pswdFI *record);
void pswdFIsetMailPswd(pswdFI *record);
void pswdFIresetMailPswd(pswdFI *record);
// Stores the fetch routine; nothing for a null record.
void pswdFISetGetVer(pswdFI *record, pswdFIGetVer_t routine);
// The path and the mail program of a record (null for none).
char *pswdFIgetPath(Sess_o *sess, const pswdFI *record);
char *pswdFIgetMailProg(Sess_o *sess, const pswdFI *record);

// Session slot 9 when the password is stored: 0 when the session has a password or the file
// gives one (attribute 17 then set); else, for a process that may handle the file itself, the
// fetch routine's answer, and on 0 the password is written back at clean-up.
RetCode pswdFGetPassword(Sess_o *sess);
// Writes a changed password and mails the notice of a generated one; forgets a password that
// came from the file. The writer's result (0 or -1), 0 when nothing was written.
int pswdFCleanUp(Sess_o *sess);
// A path ending in "/" gets the 8-digit hashed form of the server's reported name and ".PWD".
void pswdFAddserverName(Sess_o *sess);
// A new password of PSWDF_GEN_LENGTH characters into out (PSWDF_GEN_SIZE bytes), from the
// kernel's random generator: 0, or 131 (out then empty).
RetCode pswdFGeneratePswd(char *out);
// The address of the path (null for none) into *out.
void pswdFGetPswdFileName(Sess_o *sess, char **out);
