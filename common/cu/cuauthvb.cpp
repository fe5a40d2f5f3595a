// Sign-on verbs that carry secrets or verdicts: SignOnAuth, AuthResult, SignOnAsAdmin and VerUpd.
#include <cstring>
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cusignon.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

// Exchanges the sign-on verbs with the server and changes the password within a transaction. The
// sign-on senders build their verb in a local buffer and wipe it after use, while the password
// update is built in the session's buffer and wiped there. The receivers check the verb code and
// the fixed length before they read any field, and what they learn goes to the caller or into
// session attributes. Both password update functions begin a transaction and meet in sendVerUpd,
// which sends the verb and asks for the commit.
static const char trSrcFile[] = "cuauthvb.cpp";

RetCode cuSignOnAuth(Sess_o *sess, const uint8 *data, uint16 length)
{
    // Null data is accepted only together with length 0, which sends an empty item.
    if (length > CU_SIGNONAUTH_MAX || (data == nullptr && length != 0))
        return RC_INVALID_PARM;
    // Sized for the longest item the check above lets through, so the data fits behind the fixed
    // part.
    uint8 buffer[CU_SIGNONAUTH_DATA + CU_SIGNONAUTH_MAX];
    cuVerbWriter w;
    cuWriterInit(&w, buffer, sizeof(buffer), CU_SIGNONAUTH_DATA);
    cuAppendItem(&w, 4, data, length);
    TRACE_NLS(TR_VERBINFO, 20429, (int)length);
    RetCode rc = cuWriterFinish(&w, VB_SignOnAuth, nullptr);
    if (rc == 0)
        rc = cuSendVerb(sess, buffer, 20428);
    // Runs whether or not the verb was finished and sent, so no path past the building of the verb
    // leaves the data on the stack.
    hvWipe(buffer, sizeof(buffer));
    return rc;
}

// The caller's out must have room for CU_SIGNONAUTH_MAX bytes, as its size is not passed in. On
// failure *length is 0 and out is not written.
RetCode cuGetSignOnAuth(Sess_o *sess, uint8 *out, uint16 *length)
{
    *length = 0;
    cuVerbReader r;
    RetCode rc = cuRecvShort(sess, &r);
    if (rc != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "cuGetSignOnAuth: Error %d reading SignOnAuth verb from server.\n", (int)rc);
        return rc;
    }
    if (r.code != VB_SignOnAuth) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "cuGetSignOnAuth: Out of sequence verb received. Verb # %hd: ", (short)r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
        return RC_PROTOCOL_ERROR;
    }
    const uint8 *data = nullptr;
    uint32 len = 0;
    // The order matters: the fixed part must be present before the item's entry at 4 is read, and
    // len is bounded before the copy into out.
    if (cuReaderFixed(&r, CU_SIGNONAUTH_DATA) != 0 || cuGetItem(&r, 4, &data, &len) != 0 ||
        len > CU_SIGNONAUTH_MAX) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "cuGetSignOnAuth: the challenge data does not fit its verb or %d bytes.\n",
                    (int)CU_SIGNONAUTH_MAX);
        return RC_PROTOCOL_ERROR;
    }
    memcpy(out, data, len);
    *length = (uint16)len;
    return 0;
}

RetCode cuGetAuthResult(Sess_o *sess)
{
    cuVerbReader r;
    RetCode rc = cuRecvShort(sess, &r);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20410, (int)rc);
        return rc;
    }
    if (r.code != VB_AuthResult || cuReaderFixed(&r, CU_AUTHRESULT_LEN) != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20411, (unsigned)r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
        return RC_PROTOCOL_ERROR;
    }
    // The result follows the 7-byte date that starts at 4. Only the value 1 counts as success, and
    // the last access date is stored only then.
    uint8 result = cuGetU8(&r, 11);
    if (result != 1) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20412, (int)result);
        return RC_AUTH_FAILURE;
    }
    nfDate last;
    cuGetDate(&r, 4, &last);
    sess->sessSetDate(sess, SATTR_LASTACCESS, last);
    return 0;
}

// The warning for a password that travels without the session key's protection.
static void warnUnprotected(const char *verb)
{
    trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                "%s: authentication is off, the password goes to the server unprotected.\n", verb);
}

// The password is converted and enciphered in the caller's own array, so after the call it no
// longer holds the plain text and cannot be passed in a second time. The function only sends;
// cuSignOnAsAdminResp reads the server's verdict.
RetCode cuSignOnAsAdmin(Sess_o *sess, const char *admin, char *password, uint16 length)
{
    CryptObj *crypt = new_CryptObj();
    if (crypt == nullptr)
        return RC_NO_MEMORY;
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    // Room for two items, name and password, of 256 bytes each. Items that do not fit make the
    // finish step fail, and then nothing is sent.
    uint8 buffer[CU_SIGNONADMIN_DATA + 2 * 256];
    cuVerbWriter w;
    cuWriterInit(&w, buffer, sizeof(buffer), CU_SIGNONADMIN_DATA);
    cuPutText(&w, 4, admin, CU_TEXT_UPPER | CU_TEXT_CONVERT, codeSet);
    if (length > 0 && password != nullptr) {
        Cvt2ServerCS(codeSet, reinterpret_cast<uint8 *>(password), length);
        // Without authentication the session key is all zero: the peer expects the same
        // operation, so it stays, but it protects nothing.
        if (sess->sessGetUint8(sess, SATTR_AUTHENTICATED) != 1)
            warnUnprotected("cuSignOnAsAdmin");
        crypt->desCipherData(crypt, DES_ENCIPHER, sess->sessGetSessKey(sess), desFixedIV,
                             reinterpret_cast<uint8 *>(password), length);
    }
    // A null password goes as an empty item, whatever length says.
    cuAppendItem(&w, 8, password, password != nullptr ? length : 0);
    delete_CryptObj(crypt);
    RetCode rc = cuWriterFinish(&w, VB_SignOnAsAdmin, nullptr);
    if (rc == 0) {
        rc = sess->sessSendVerb(sess, buffer);
        if (rc != 0)
            trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                        "cuSignOnAsAdmin: Error %d sending SignOnAsAdmin verb to server.\n", (int)rc);
    }
    hvWipe(buffer, sizeof(buffer));
    return rc;
}

RetCode cuSignOnAsAdminResp(Sess_o *sess)
{
    cuVerbReader r;
    RetCode rc = cuRecvShort(sess, &r);
    if (rc != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "cuSignOnAsAdminResp: Error %d reading SignOnAsAdmin response from server.\n",
                    (int)rc);
        return rc;
    }
    if (r.code != VB_SignOnAsAdminResp || cuReaderFixed(&r, CU_SIGNONADMINRESP_LEN) != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_SESSION,
                    "cuSignOnAsAdminResp: Out of sequence verb received. Verb # %hd: ", (short)r.code);
        trLogVerb(trSrcFile, __LINE__, TR_SESSION, r.verb);
        return RC_PROTOCOL_ERROR;
    }
    // Both values are stored before the result is looked at, so a refused sign-on updates them
    // too.
    sess->sessSetUint16(sess, SATTR_ADMINVALUE, cuGetU16(&r, 4));
    sess->sessSetUint8(sess, SATTR_AUTHENTICATION, cuGetU8(&r, 6));
    uint8 result = cuGetU8(&r, 7);
    if (result == 0)
        return 0;
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20436, (int)(CU_SIGNON_REFUSED_BASE + result));
    // The server's reason is added to a base so that the caller can tell it from other codes: a
    // result of 3 returns CU_SIGNON_REFUSED_BASE + 3.
    return CU_SIGNON_REFUSED_BASE + result;
}

// BeginTxn, the VerUpd built in the session's buffer, EndTxn with a commit vote. The verb's
// password bytes are wiped once it has gone.
static RetCode sendVerUpd(Sess_o *sess, cuVerbWriter *w)
{
    // The caller must already have begun the transaction and placed both items. A writer error
    // from those steps comes out of the finish call here.
    uint32 length = 0;
    RetCode rc = cuWriterFinish(w, VB_VerUpd, &length);
    if (rc == 0)
        rc = cuSendVerb(sess, w->verb, 20413);
    // If the finish step gave no length, the writer's position tells how far the buffer was
    // filled, so the wipe also covers a verb that was never sent.
    hvWipe(w->verb, length > 0 ? length : w->pos);
    if (rc != 0)
        return rc;
    // The vote works both ways: it goes in as commit, and afterwards it is tested for an abort by
    // the server.
    uint8 vote = VB_VOTE_COMMIT, reason = 0;
    rc = cuEndTxn(sess, &vote, &reason);
    if (rc != 0)
        return rc;
    if (vote == VB_VOTE_ABORT) {
        TRACE(TR_VERBINFO, "VerUpd: the server refused the new password, reason %d.\n", (int)reason);
        // An abort must never read as success, even when the server names no reason.
        return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
    }
    return 0;
}

RetCode cuUpdVerifier(Sess_o *sess, char *newPassword)
{
    char *current = sess->sessGetPasswordAddr(sess);
    size_t curLen = nls.StrLen(current);
    size_t newLen = newPassword != nullptr ? nls.StrLen(newPassword) : 0;
    // A null new password counts as length 0 and is turned away here, before StrUpper would be
    // called on it.
    if (curLen < 1 || curLen > CU_PASSWORD_MAX || newLen < 1 || newLen > CU_PASSWORD_MAX)
        return RC_BAD_PSWD_LENGTH;
    // Both strings are changed in place, so the session's stored password and the caller's new one
    // are upper case from here on, even if a later step fails.
    nls.StrUpper(current);
    nls.StrUpper(newPassword);
    TRACE_NLS(TR_VERBINFO, 20437, "****", "****");

    // The cipher object is made before the transaction begins, so running out of memory here
    // leaves no transaction open.
    CryptObj *crypt = new_CryptObj();
    if (crypt == nullptr)
        return RC_NO_MEMORY;
    RetCode rc = cuBeginTxn(sess);
    if (rc != 0) {
        delete_CryptObj(crypt);
        return rc;
    }
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    hvBool_t protect = sess->sessGetUint8(sess, SATTR_AUTHENTICATED) == 1;
    if (!protect)
        warnUnprotected("cuUpdVerifier");
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_VERUPD_DATA);
    // A braced list is evaluated left to right, so the current password's bytes precede the new
    // one's. The steps below work on these copies in the verb and leave the session's password
    // readable.
    uint8 *items[2] = {cuAppendItem(&w, 4, current, (uint32)curLen),
                       cuAppendItem(&w, 8, newPassword, (uint32)newLen)};
    uint32 lens[2] = {(uint32)curLen, (uint32)newLen};
    for (int i = 0; i < 2; i++) {
        // A null item was not placed in the verb; it is skipped here and the finish step in
        // sendVerUpd reports the error.
        if (items[i] == nullptr)
            continue;
        Cvt2ServerCS(codeSet, items[i], lens[i]);
        if (protect)
            crypt->desCipherData(crypt, DES_ENCIPHER, sess->sessGetSessKey(sess), desFixedIV,
                                 items[i], lens[i]);
    }
    delete_CryptObj(crypt);
    return sendVerUpd(sess, &w);
}

// Takes both passwords as finished bytes: they are neither converted, enciphered nor checked for
// length here, so the caller has to pass them in the form the server expects.
RetCode cuSendVerUpdVerb(Sess_o *sess, const uint8 *current, uint16 currentLength,
                         const uint8 *newPassword, uint16 newLength)
{
    RetCode rc = cuBeginTxn(sess);
    if (rc != 0)
        return rc;
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_VERUPD_DATA);
    cuAppendItem(&w, 4, current, currentLength);
    cuAppendItem(&w, 8, newPassword, newLength);
    return sendVerUpd(sess, &w);
}
