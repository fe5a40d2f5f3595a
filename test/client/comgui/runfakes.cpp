// The fake failed-objects window's list reading.
#include "test/client/comgui/runfakes.h"
#include "common/ut/hvlnklst.h"

// Both vectors are cleared before the null check, so a null list leaves the window empty. One push
// to each per node keeps rows and texts parallel.
void FakeFailedList::ciInitListView(LinkedList_t *list)
{
    rows.clear();
    texts.clear();
    if (!list)
        return;
    for (llNode_t *n = list->llGetNextItem(list, nullptr); n; n = list->llGetNextItem(list, n)) {
        auto *row = static_cast<FailedObjInfo *>(list->llGetData(list, n));
        rows.push_back(row->objectName);
        texts.push_back(row->messageText);
    }
}
