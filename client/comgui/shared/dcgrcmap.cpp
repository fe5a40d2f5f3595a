// The lookup of the return-code to message table, which is generated from common/ut/hvrc.tbl.
#include <algorithm>
#include <iterator>
#include "client/comgui/shared/dcgrcmap.h"
#include "common/nls/nlmsg.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "dcgrcmap.cpp";

namespace {
struct RcPair {
    int rc = 0;
    int msg = 0;
};

#include "client/comgui/dcgrcmap.inc"

static_assert(std::is_sorted(std::begin(rcTable), std::end(rcTable),
                             [](const RcPair &a, const RcPair &b) { return a.rc < b.rc; }),
              "the lookup is a binary search");
}  // namespace

int DcgRCMap::cgPairCount() { return int(std::size(rcTable)); }

void DcgRCMap::cgPair(int i, int *rc, int *msg)
{
    if (i < 0 || i >= cgPairCount())
        return;
    *rc = rcTable[i].rc;
    *msg = rcTable[i].msg;
}

int DcgRCMap::cgMap(int rc)
{
    if (Trace[TR_ENTER])
        trPrintf(trSrcFile, __LINE__, "Enter DcgRCMap::cgMap: rc = %d\n", rc);
    const RcPair *p = std::lower_bound(std::begin(rcTable), std::end(rcTable), rc,
                                       [](const RcPair &a, int v) { return a.rc < v; });
    if (p != std::end(rcTable) && p->rc == rc)
        return p->msg;
    if (std::find(std::begin(rcQuiet), std::end(rcQuiet), rc) != std::end(rcQuiet))
        return RCMAP_UNKNOWN_MSG;
    // A warning: formatting it writes it to the error log.
    if (char *text = nlmessage(5027, rc)) {
        if (Trace[TR_GENERAL])
            trPrintf(trSrcFile, __LINE__, "%s", text);
    }
    return RCMAP_UNKNOWN_MSG;
}
