// The access-rule reader that fills a file specification from the rule the verb layer read.
#include "common/filem/fmaccrule.h"
#include "common/cu/cuaccrule.h"
#include "common/filem/fmspec.h"
#include "common/ut/hvrc.h"

RetCode cuGetAuthQryResp(Sess_o *sess, uint32 *ruleId, uint8 *kind, char *node, size_t nodeSize,
                         char *user, size_t userSize, fileSpec_t *spec)
{
    cuRuleObjects_t objects;
    RetCode rc = cuGetAuthQryRule(sess, ruleId, kind, node, nodeSize, user, userSize, &objects);
    if (rc != 0)
        return rc;
    if (fmSetPathName(spec, objects.path) != 0 || fmSetFileName(spec, objects.name) != 0)
        return RC_NO_MEMORY;
    fmSetfsID(spec, objects.fsID);
    return 0;
}
