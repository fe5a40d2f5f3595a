// The option query after sign-on: the exchange with the server, whose items the option layer applies.
#include "common/cu/cuoptsrvr.h"
#include "common/com/sessobj.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuoptpol.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrvr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cuoptsrvr.cpp";

RetCode optSendQuery(Sess_o *sess)
{
    optionObject *obj = optGetThreadOptionObjectP();
    if (obj == nullptr && sess != nullptr) {
        clientOptions *values = sess->sessGetOptions(sess);
        obj = values != nullptr ? values->optObjP : nullptr;
    }
    TRACE(TR_ENTER, "Enter function: optSenQuery\n");
    if (sess == nullptr)
        return RC_INVALID_PARM;
    RetCode rc = cuOptQry(sess);
    if (rc != 0)
        return rc;
    uint8 codeSet = sess->sessGetUint8(sess, SATTR_CODESET);
    const uint8 *data = nullptr;
    uint16 length = 0;
    RetCode damaged = 0;
    while ((rc = cuGetOptQryResp(sess, &data, &length)) == RC_MORE_DATA) {
        // After a damaged item the rest of the answer is read, so the session stays in step.
        if (damaged != 0)
            continue;
        damaged = optApplyItems(obj, data, length, Cvt2ClientCS, codeSet);
    }
    return damaged != 0 ? damaged : rc;
}
