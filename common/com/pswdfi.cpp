// The password-file information record: construction, flags, the stored-password fetch, clean-up, naming, generation.
#include "common/com/pswdfi.h"
#include "common/com/pswdfile.h"
#include <cstring>
#include "common/com/sessobj.h"
#include "common/mem/mempool.h"
#include "common/unx/psident.h"
#include "common/unx/psrand.h"
#include "common/ut/checksum.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "pswdfi.cpp";

// A pool copy of text with spare bytes after its NUL; null when the pool has no room.
static char *pswdfPoolCopy(int pool, const char *text, size_t spare)
{
    size_t len = strlen(text);
    if (len + 1 + spare > 0x7FFFFFF0u)
        return nullptr;
    char *copy = static_cast<char *>(mpAlloc(pool, (int32)(len + 1 + spare)));
    if (copy == nullptr)
        return nullptr;
    memset(copy, 0, len + 1 + spare);
    memcpy(copy, text, len);
    return copy;
}

pswdFI *pswdFIconstructor(Sess_o *sess, int pool, const char *path, const char *mailProg,
                          const uint8 key[PS_PSWD_KEY_SIZE], uint32 needTA, uint32 setFileOwner,
                          uint32 fileUid, uint32 fileGid)
{
    if (sess == nullptr || path == nullptr)
        return nullptr;
    pswdFI *record = static_cast<pswdFI *>(mpAlloc(pool, (int32)sizeof(pswdFI)));
    if (record == nullptr)
        return nullptr;
    memset(record, 0, sizeof(*record));
    char *pathCopy = pswdfPoolCopy(pool, path, PSWDFI_NAME_SPARE);
    if (pathCopy == nullptr)
        return nullptr;
    record->path = sessOffsetOf(sess, pathCopy);
    if (mailProg != nullptr && mailProg[0] != '\0') {
        char *mailCopy = pswdfPoolCopy(pool, mailProg, 0);
        if (mailCopy == nullptr)
            return nullptr;
        record->mailProg = sessOffsetOf(sess, mailCopy);
    }
    if (key != nullptr)
        memcpy(record->key, key, PS_PSWD_KEY_SIZE);
    record->needTA = needTA;
    record->setFileOwner = setFileOwner;
    record->fileUid = fileUid;
    record->fileGid = fileGid;
    return record;
}

uint32 pswdFIgetneedTA(const pswdFI *record)
{
    return record == nullptr ? 0 : record->needTA;
}

void pswdFIsetWritePswd(pswdFI *record)
{
    if (record != nullptr)
        record->writePswd = 1;
}

void pswdFIsetMailPswd(pswdFI *record)
{
    if (record != nullptr)
        record->mailPswd = 1;
}

void pswdFIresetMailPswd(pswdFI *record)
{
    if (record != nullptr)
        record->mailPswd = 0;
}

void pswdFISetGetVer(pswdFI *record, pswdFIGetVer_t routine)
{
    if (record != nullptr)
        record->getVer = routine;
}

char *pswdFIgetPath(Sess_o *sess, const pswdFI *record)
{
    return record == nullptr ? nullptr : static_cast<char *>(sessAddrOf(sess, record->path));
}

char *pswdFIgetMailProg(Sess_o *sess, const pswdFI *record)
{
    return record == nullptr ? nullptr : static_cast<char *>(sessAddrOf(sess, record->mailProg));
}

RetCode pswdFGetPassword(Sess_o *sess)
{
    TRACE(TR_TRUSTED, "Entry\n");
    pswdFI *record = sess->sessGetpswdFIp(sess);
    if (record == nullptr) {
        // No file could be set up: the session's own fetch decides.
        return sess->GetPassword(sess);
    }
    char *password = sess->sessGetPasswordAddr(sess);
    if (password[0] != '\0')
        return 0;

    RetCode rc = psReadPswdFile(sess);
    // A file that holds no password is as good as none: ask, and store what comes.
    if (rc == 0 && password[0] != '\0') {
        sess->sessSetBool(sess, SATTR_STOREDPSWD, 1);
        return 0;
    }
    if (rc == 0)
        rc = RC_PSWD_FILE_OPEN;
    if (psGetpswdA() == 1 && record->getVer != nullptr) {
        rc = record->getVer(sess);
        if (rc == 0)
            record->writePswd = 1;
    }
    return rc;
}

int pswdFCleanUp(Sess_o *sess)
{
    pswdFI *record = sess->sessGetpswdFIp(sess);
    int rc = 0;
    if (record != nullptr && record->writePswd == 1) {
        rc = psWritePswdFile(sess);
        record->writePswd = 0;
        // The notice says the password is in the file: never send it when it is not.
        if (rc == 0 && record->mailPswd && record->mailProg != 0)
            psMailPswd(sess);
        record->mailPswd = 0;
    }
    if (sess->sessGetBool(sess, SATTR_STOREDPSWD))
        sess->sessClearPassword(sess);
    return rc;
}

void pswdFAddserverName(Sess_o *sess)
{
    pswdFI *record = sess->sessGetpswdFIp(sess);
    char *path = pswdFIgetPath(sess, record);
    if (path == nullptr)
        return;
    size_t len = strlen(path);
    if (len == 0 || path[len - 1] != '/')
        return;
    const char *server = sess->sessGetString(sess, SATTR_SERVERNAME);
    if (server == nullptr)
        server = "";
    TRACE(TR_TRUSTED, "Hashing %s to a long.\n", server);
    char hashed[HASHED_NAME_SIZE];
    utGenerateHashedName(server, hashed);
    // The constructor left PSWDFI_NAME_SPARE bytes after the NUL: 8 digits and ".PWD".
    static_assert(HASHED_NAME_SIZE - 1 + 4 <= PSWDFI_NAME_SPARE, "hashed name fits the spare room");
    memcpy(path + len, hashed, HASHED_NAME_SIZE - 1);
    memcpy(path + len + HASHED_NAME_SIZE - 1, ".PWD", 5);
}

RetCode pswdFGeneratePswd(char *out)
{
    static const char alphabet[] = PSWDF_ALPHABET;
    constexpr uint32 letters = sizeof(alphabet) - 1;
    // Bytes at or above the largest multiple of the alphabet's size are thrown away, so that
    // every character is equally likely.
    constexpr uint32 limit = 256 - 256 % letters;
    static_assert(letters == 41, "41-character alphabet");
    uint8 pool[32];
    uint32 have = 0, used = 0, made = 0;
    while (made < PSWDF_GEN_LENGTH) {
        if (used == have) {
            if (psGetRandomBytes(pool, sizeof(pool)) != 0) {
                hvWipe(out, PSWDF_GEN_SIZE);
                hvWipe(pool, sizeof(pool));
                return RC_UNKNOWN_ERROR;
            }
            have = sizeof(pool);
            used = 0;
        }
        uint8 b = pool[used++];
        if (b < limit)
            out[made++] = alphabet[b % letters];
    }
    out[PSWDF_GEN_LENGTH] = '\0';
    hvWipe(pool, sizeof(pool));
    return 0;
}

void pswdFGetPswdFileName(Sess_o *sess, char **out)
{
    *out = pswdFIgetPath(sess, sess->sessGetpswdFIp(sess));
}
