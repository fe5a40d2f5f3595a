// The administrator command verb AdmCmd and the receiving of its answer verbs AdmCmdResp.
#include "common/cu/cuadmcmd.h"
#include <cstring>
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Sends one administrator command as a verb built in the session's buffer and receives the answer
// one verb at a time. The command text is placed first and then converted and enciphered where it
// lies, so its offset and length hold throughout. An answer is handed out as a pointer into the
// session's buffer, so the caller has to finish with it before that buffer is used again.
static const char trSrcFile[] = "cuadmcmd.cpp";

RetCode cuAdmCmd(Sess_o *sess, const char *command, uint8 commit, uint8 confirm)
{
    CryptObj *crypt = new_CryptObj();
    if (crypt == nullptr)
        return RC_NO_MEMORY;
    uint32 n = (uint32)strlen(command);
    cuVerbWriter w;
    cuWriterOnSession(&w, sess, CU_ADMCMD_DATA);
    cuPutU16(&w, 4, 0);
    cuPutU16(&w, 6, (uint16)n);
    cuPutU8(&w, 8, commit);
    cuPutU8(&w, 9, confirm);
    // The bound keeps the fixed part and the text within a 16-bit length: 0xFFFF - 10 leaves room
    // for 65525 bytes. A longer text yields null and is refused below before anything is sent,
    // while an empty command still goes out.
    uint8 *text = n <= 0xFFFF - CU_ADMCMD_DATA ? cuAppend(&w, command, n) : nullptr;
    if (text == nullptr && n > 0) {
        delete_CryptObj(crypt);
        return RC_INVALID_PARM;
    }
    RetCode rc = cuWriterFinish(&w, VB_AdmCmd, nullptr);
    if (rc != 0) {
        delete_CryptObj(crypt);
        return rc;
    }
    if (n > 0) {
        // Conversion has to come first, since it works on characters and the cipher's output is no
        // longer text.
        Cvt2ServerCS(sess->sessGetUint8(sess, SATTR_CODESET), text, n);
        if (sess->sessGetUint8(sess, SATTR_AUTHENTICATED) == 1)
            crypt->desCipherData(crypt, DES_ENCIPHER, sess->sessGetSessKey(sess), desFixedIV,
                                 text, n);
    }
    delete_CryptObj(crypt);
    TRACE_NLS(TR_VERBINFO, 20701, n);
    TRACE_NLS(TR_VERBINFO, 20702, commit ? "TRUE" : "FALSE", confirm ? "REQUESTED" : "NONE");
    rc = sess->sessSendVerb(sess, w.verb);
    if (rc == 0)
        rc = sess->sessFlushVerb(sess);
    if (rc != 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20705, (int)rc);
    return rc;
}

RetCode cuGetAdmCmdResp(Sess_o *sess, uint8 **data, uint32 *length)
{
    *data = nullptr;
    *length = 0;
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20707, (int)rc);
        return rc;
    }
    cuVerbReader r;
    // The data is taken at the fixed offset 4, so only a verb with a 4-byte header passes. A verb
    // length of 104 then gives 100 stream bytes.
    if (cuReaderInit(&r, buffer, capacity) != 0 || r.headerSize != 4 ||
        r.code != VB_AdmCmdResp) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 20708, (unsigned)r.code);
        return RC_PROTOCOL_ERROR;
    }
    *data = buffer + 4;
    *length = r.length - 4;
    return 0;
}
