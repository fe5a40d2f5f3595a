// The high-level listings' process-wide state: the point in time and the tree of the listing in progress.
#include "common/ba/hllist.h"

[[maybe_unused]] static const char trSrcFile[] = "hlstate.cpp";

nfDate *toDateptr = nullptr;
dirTree_t *theTree = nullptr;
static nfDate toDate;

void hlSettoDate(const nfDate *date)
{
    if (!date) {
        toDateptr = nullptr;
        return;
    }
    toDate = *date;
    toDateptr = &toDate;
}

void hlResettoDate()
{
    toDateptr = nullptr;
}
