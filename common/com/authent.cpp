// Mutual authentication: session key and challenges, the two SignOnAuth exchanges and the echo check.
#include "common/com/authent.h"
#include <cstring>
#include "common/com/pswdfi.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cucvt.h"
#include "common/cu/cusignon.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psrand.h"
#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

// Authenticate proves the password in both directions with two SignOnAuth sends around one
// receive. The password key protects only the first message, which carries a new session key and
// challenge; what follows is enciphered under that session key. The server must return the
// challenge, and its own challenge is sent back re-enciphered. The secrets are gathered in one
// authWork_t, and once that is set up each return passes through finish. The session receives the
// key before the first send, but is marked authenticated only at the very end.
static const char trSrcFile[] = "authent.cpp";

// The server's SignOnAuth carries exactly 16 bytes; the buffer holds the largest verb of that
// code with room to spare, so a longer one is refused by the receive itself.
enum { AUTH_DATA_LEN = 16, AUTH_RECV_SIZE = CU_SIGNONAUTH_DATA + CU_SIGNONAUTH_MAX };

// Everything secret of one exchange, wiped on every way out.
struct authWork_t {
    char password[SESS_PASSWORD_SIZE];
    uint8 passwordKey[8];
    uint8 sessKey[8];
    uint8 challenge[8];
    uint8 data[AUTH_DATA_LEN];
    uint8 verb[AUTH_RECV_SIZE];
};

// Passes rc straight through, so an exit is one return statement that also wipes and releases.
// crypt is null on the exits taken before a cipher object exists.
static RetCode finish(authWork_t *work, CryptObj *crypt, RetCode rc)
{
    hvWipe(work, sizeof(*work));
    delete_CryptObj(crypt);
    return rc;
}

RetCode Authenticate(Sess_o *sess)
{
    RetCode rc = sess->sessPswdFetch(sess);
    if (rc != 0)
        return rc;

    authWork_t work;
    memset(&work, 0, sizeof(work));
    const char *stored = sess->sessGetPasswordAddr(sess);
    size_t len = nls.StrLen(stored);
    // A longer password is cut so that the NUL below still fits in the buffer.
    if (len > SESS_PASSWORD_SIZE - 1)
        len = SESS_PASSWORD_SIZE - 1;
    // Copied before the clean-up below, because stored points at the session's own password.
    memcpy(work.password, stored, len);
    work.password[len] = '\0';
    // A password that came from the file leaves the session here; the copy carries on.
    pswdFCleanUp(sess);
    if (len == 0) {
        TRACE(TR_SESSION, "Authenticate: there is no password to prove.\n");
        return finish(&work, nullptr, RC_AUTH_FAILURE);
    }

    CryptObj *crypt = new_CryptObj();
    if (crypt == nullptr)
        return finish(&work, nullptr, RC_NO_MEMORY);
    // Upper-casing comes before the conversion, while the text is still in the client's character
    // set; the key is then made from the converted bytes.
    nls.StrUpper(work.password);
    Cvt2ServerCS(sess->sessGetUint8(sess, SATTR_CODESET), reinterpret_cast<uint8 *>(work.password),
                 (uint32)len);
    TRACE_NLS(TR_VERBINFO, 20041);
    // Evaluated left to right and stopped at the first failure, so nothing is sent unless both
    // keys and the challenge exist.
    if (crypt->desUtEncKey(crypt, work.password, (uint32)len, work.passwordKey) != 0 ||
        crypt->desUtRandKey(crypt, work.sessKey) != 0 ||
        psGetRandomBytes(work.challenge, sizeof(work.challenge)) != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION, "Authenticate: no key or challenge could be made.\n");
        return finish(&work, crypt, RC_UNKNOWN_ERROR);
    }
    sess->sessSetSessKey(sess, work.sessKey);

    // The plain text is 8 bytes of session key followed by 8 of challenge, together the 16 of
    // AUTH_DATA_LEN. It is enciphered in place, so the plain form is gone from data before the
    // send.
    memcpy(work.data, work.sessKey, 8);
    memcpy(work.data + 8, work.challenge, 8);
    crypt->desCipherData(crypt, DES_ENCIPHER, work.passwordKey, desFixedIV, work.data, AUTH_DATA_LEN);
    rc = cuSignOnAuth(sess, work.data, AUTH_DATA_LEN);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20042, (int)rc);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20043);
        return finish(&work, crypt, rc);
    }

    rc = sess->sessRecvVerb(sess, work.verb, sizeof(work.verb));
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20044, (int)rc);
        return finish(&work, crypt, rc);
    }
    cuVerbReader r;
    // The receive reports only a code, so the reader is given the buffer's size as its limit.
    // SignOnAuth must come with the short header.
    if (cuReaderInit(&r, work.verb, sizeof(work.verb)) != 0 || r.headerSize != VB_SHORT_HDR)
        return finish(&work, crypt, RC_PROTOCOL_ERROR);
    if (r.code != VB_SignOnAuth) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20045, (unsigned)r.length);
        return finish(&work, crypt, RC_PROTOCOL_ERROR);
    }
    const uint8 *answer = nullptr;
    uint32 answerLen = 0;
    // The fixed part has to be read before the item whose descriptor lies at offset 4. The exact
    // length test protects the 16-byte copy below.
    if (cuReaderFixed(&r, CU_SIGNONAUTH_DATA) != 0 || cuGetItem(&r, 4, &answer, &answerLen) != 0 ||
        answerLen != AUTH_DATA_LEN) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "Authenticate: the server's challenge is not %d bytes inside its verb.\n",
                    (int)AUTH_DATA_LEN);
        return finish(&work, crypt, RC_PROTOCOL_ERROR);
    }
    memcpy(work.data, answer, AUTH_DATA_LEN);
    // Deciphered with the session key, not the password key: bytes 0 to 7 are the echo of our
    // challenge, bytes 8 to 15 the server's challenge.
    crypt->desCipherData(crypt, DES_DECIPHER, work.sessKey, desFixedIV, work.data, AUTH_DATA_LEN);

    // The server's challenge is answered before its echo is judged: the answer is under a key
    // of this sign-on only, so it gives nothing away.
    TRACE_NLS(TR_VERBINFO, 20046);
    // This copy lies outside work, where finish does not reach, so both ways out wipe it
    // themselves.
    uint8 echo[8];
    memcpy(echo, work.data, 8);
    uint8 *serverChallenge = work.data + 8;
    // One DES block, started again from the fixed IV and enciphered in place in the second half of
    // data.
    crypt->desCipherData(crypt, DES_ENCIPHER, work.sessKey, desFixedIV, serverChallenge, 8);
    rc = cuSignOnAuth(sess, serverChallenge, 8);
    if (rc != 0) {
        hvWipe(echo, sizeof(echo));
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20048, (int)rc);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20049);
        return finish(&work, crypt, rc);
    }
    TRACE_NLS(TR_VERBINFO, 20047);
    // The result is kept so that the echo can be wiped before the branch.
    hvBool_t same = memcmp(echo, work.challenge, 8) == 0;
    hvWipe(echo, sizeof(echo));
    if (!same) {
        TRACE_NLS(TR_SESSION, 20050);
        sess->sessSetUint8(sess, SATTR_ERRORFLAG, 1);
        return finish(&work, crypt, RC_AUTH_FAILURE);
    }
    // Reached only when the echo matched and the answer was sent.
    sess->sessSetUint8(sess, SATTR_AUTHENTICATED, 1);
    return finish(&work, crypt, 0);
}
