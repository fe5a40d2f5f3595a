// OpenReg: the registration of a new node by open registration.
#include "common/cu/cuopenreg.h"
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cusignon.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cuopenreg.cpp";

RetCode cuOpenReg(Sess_o *sess, char *password, const char *contact)
{
    size_t pwLen = password != nullptr ? nls.StrLen(password) : 0;
    if (pwLen < 1 || pwLen > CU_PASSWORD_MAX)
        return RC_BAD_PSWD_LENGTH;
    nls.StrUpper(password);
    if (contact == nullptr)
        contact = "";
    if (nls.StrLen(contact) >= CU_CONTACT_SIZE)
        return RC_BAD_PSWD_LENGTH;
    TRACE_NLS(TR_VERBINFO, 20130, "****", contact);

    RetCode rc = cuBeginTxn(sess);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20131, (int)rc);
        return rc;
    }
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_OPENREG_DATA);
    cuPutText(&w, 4, password, CU_TEXT_CONVERT, codeSet);
    cuPutText(&w, 8, contact, CU_TEXT_CONVERT, codeSet);
    uint32 length = 0;
    rc = cuWriterFinish(&w, VB_OpenReg, &length);
    if (rc == 0)
        rc = cuSendVerb(sess, w.verb, 20133);
    // The password went in clear (the registration session is not authenticated): do not
    // leave it in the buffer.
    memset(w.verb, 0, length > 0 ? length : w.pos);
    if (rc != 0)
        return rc;
    uint8 vote = VB_VOTE_COMMIT, reason = 0;
    rc = cuEndTxn(sess, &vote, &reason);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20134, (int)rc);
        return rc;
    }
    if (vote == VB_VOTE_ABORT) {
        TRACE(TR_VERBINFO, "cuOpenReg: the server refused the registration, reason %d.\n", (int)reason);
        return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
    }
    return 0;
}
