// QUERY MGMTCLASS: the active policy set's header and its management classes, with DETAIL their copy groups.
#include "client/clc/clcqrymc.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcdisp.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"

// Prints the policy header held by the session and then its management classes one after the
// other. QueryMC signs on, reads the header, fetches the list of class names and looks up each
// name for DisplayMC, which prints the class and, with the detail flag of hvkcCb, its backup and
// archive copy groups. The small helpers choose between message numbers, so a coded value becomes
// a text.
static const char trSrcFile[] = "clcqrymc.cpp";

// The set of the node asked for (the secondary one when a FROMNODE set was fetched).
enum { MC_WHICH = 1 };

// Turns a null pointer into an empty string, because the result goes into a message as a string
// argument.
static const char *text(const char *s)
{
    return s != nullptr ? s : "";
}

// A version or retention limit: the number, or the word of 11206 for no limit.
static void limit(unsigned numberMsg, unsigned wordMsg, uint16 value)
{
    // The two message numbers are a pair: a value of 30 prints numberMsg with 30, while 10000
    // prints wordMsg with the word in place of the number.
    if (value == CLC_NO_LIMIT) {
        char w[128];
        clcMsgWord(11206, w, sizeof(w));
        nlprintf(wordMsg, w);
    } else {
        nlprintf(numberMsg, (int)value);
    }
}

static void serialization(uint8 value)
{
    // The four messages are consecutive, so 1 gives 11189 and 4 gives 11192. Values outside 1 to 4
    // print nothing, which keeps the sum from reaching an unrelated message.
    if (value >= 1 && value <= 4)
        nlprintf(11189 + value - 1);
}

static void mode(uint8 value)
{
    if (value == 1)
        nlprintf(11193);
    else if (value == 2)
        nlprintf(11194);
}

// A null class is reported as 1103 and returned as a failure, which ends the loop in QueryMC.
int DisplayMC(mcEntry_t *mc)
{
    if (mc == nullptr) {
        nlfprintf(stderr, 1103);
        return CLC_RESULT_FAILED;
    }
    nlprintf(11175, text(mc->mcName));
    nlprintf(11176, text(mc->description));
    if (!hvkcCb.detail)
        return 0;
    char w[128];
    // Values other than 1, 2 and 3, including 0, fall to 11214.
    unsigned technique = mc->smTechnique == 1 ? 11211 : mc->smTechnique == 2 ? 11212
                       : mc->smTechnique == 3 ? 11213 : 11214;
    clcMsgWord(technique, w, sizeof(w));
    nlprintf(11207, w);
    nlprintf(11208, (int)mc->smNumber);
    clcMsgWord(mc->smFlag ? 11088 : 11089, w, sizeof(w));
    nlprintf(11209, w);
    nlprintf(11210, mc->smText != nullptr ? mc->smText : "<NULL>");
    nlprintf(11177);
    for (bcgEntry_t *g = mc->bcg; g != nullptr; g = g->next) {
        nlprintf(11178, text(g->cgName));
        nlprintf(11179);
        nlprintf(11180, (int)g->frequency);
        limit(11181, 11182, g->verExists);
        limit(11183, 11184, g->verDeleted);
        limit(11185, 11186, g->retExtra);
        limit(11187, 11188, g->retOnly);
        serialization(g->serialization);
        mode(g->mode);
        nlprintf(11195, text(g->destination));
    }
    // An archive group has one retention limit where a backup group has four limits; an empty list
    // skips the loop.
    for (acgEntry_t *g = mc->acg; g != nullptr; g = g->next) {
        nlprintf(11178, text(g->cgName));
        nlprintf(11196);
        nlprintf(11197);
        limit(11198, 11199, g->retention);
        serialization(g->serialization);
        mode(g->mode);
        nlprintf(11195, text(g->destination));
    }
    return 0;
}

int QueryMC()
{
    Sess_o *sess = hvkcCb.session;
    // Signed on again for the policy set of the node asked for.
    int rc = clcCheckSession(sess, 1);
    if (rc != 0)
        return rc;
    PolicyObject *policy = sess->sessGetPolicy(sess);
    // A session without a policy and a policy without a header end the same way, with message
    // 1103.
    polHdr_t *hdr = policy != nullptr ? policy->psqGetPolHdr(policy, MC_WHICH) : nullptr;
    if (hdr == nullptr) {
        nlfprintf(stderr, 1103);
        return CLC_RESULT_FAILED;
    }
    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    dateFmt(&hdr->actDate, dateText, timeText);
    nlprintf(11200, text(hdr->domainName));
    nlprintf(11201, text(hdr->policySetName));
    nlprintf(11202, dateText, timeText);
    nlprintf(11203, text(hdr->defaultMCName));
    nlprintf(11204, (int)hdr->graceBackRet);
    nlprintf(11205, (int)hdr->graceArchRet);
    char **names = policy->psqGetMCList(policy, MC_WHICH);
    if (names == nullptr)
        return RC_NO_MEMORY;
    rc = 0;
    // Stops at the first class that fails; its code is kept in rc and returned after the list has
    // been freed.
    for (int i = 0; names[i] != nullptr && rc == 0; i++)
        rc = DisplayMC(policy->psqGetMC(policy, names[i], MC_WHICH));
    HV_FREE(names);
    return rc;
}
