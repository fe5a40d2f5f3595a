// The sign-on report the command-line programs print after a successful sign-on.
#include "client/comclc/clsignon.h"

#include "common/nls/nlmsg.h"
#include "common/ut/dates.h"

uint32 clPrintSignOnReport(const loginStruct_t *l)
{
    if (l->u.success.one != 1)
        return 0;
    const char *t1 = l->u.success.serverName != nullptr ? l->u.success.serverName : "";
    const char *t2 = l->u.success.serverType != nullptr ? l->u.success.serverType : "";
    nlprintf(11109);
    nlprintf(11110, t1, t2);
    nlprintf(11111, (int)l->u.success.version, (int)l->u.success.release,
             (int)l->u.success.level, (int)l->u.success.sublevel);
    if (l->u.success.compression == 1)
        nlprintf(11114);
    else if (l->u.success.compression == 2)
        nlprintf(11115);
    char d[DATE_TEXT_SIZE], t[DATE_TEXT_SIZE];
    dateFmt(&l->u.success.serverDate, d, t);
    nlprintf(11112, d, t);
    dateFmt(&l->u.success.lastAccess, d, t);
    nlprintf(11113, d, t);
    return 0;
}
