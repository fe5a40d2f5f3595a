// The session's side of the policy query: the node, the code set and the PSQry exchange for the policy object.
#include "common/com/sesspol.h"
#include "common/com/sessobj.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuoptpol.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"

static const char *ownNode(Sess_o *sess)
{
    clientOptions *options = sess->sessGetOptions(sess);
    return options != nullptr ? options->nodeName : "";
}

static uint8 codeSet(Sess_o *sess)
{
    return sess->sessGetUint8(sess, SATTR_CODESET);
}

static RetCode query(Sess_o *sess, const char *nodeName, const uint8 **data, uint16 *length)
{
    RetCode rc = cuPSQry(sess, nodeName);
    if (rc == 0)
        rc = cuGetPSQryResp(sess, data, length);
    return rc;
}

static const psqServerLink_t sessionLink = {ownNode, codeSet, query, Cvt2ClientCS};

const psqServerLink_t *sessPolicyLink()
{
    return &sessionLink;
}
