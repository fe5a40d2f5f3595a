// Trusted agent client: a stand-in that has no agent to offer until the agent protocol exists.
#include "common/tca/tcaclnt.h"
#include "common/com/sessobj.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "tcaclnt.cpp";

// The code every agent request gives once there is no agent.
static const RetCode TCA_NO_AGENT = 294;

RetCode NewTcaObj(Sess_o *sess)
{
    (void)sess;
    TRACE(TR_TRUSTED, "NewTcaObj: no trusted agent is available.\n");
    return TCA_NO_AGENT;
}

// Weak, so that the process-identity layer can supply the real switch beside it.
__attribute__((weak)) void psPtrsInitTCA(Sess_o *sess)
{
    sess->NewTcaObj = NewTcaObj;
}
