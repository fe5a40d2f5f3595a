// DcgColHeadItem and DcgColumnHeaderList.
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include <cstring>
#include "common/nls/nlsinfo.h"

namespace {
// Copies at most size - 1 bytes, never splitting a character of the current code set.
void copyTitle(char *out, size_t size, const char *text)
{
    // Bytes accepted so far. It never passes size - 1, so the terminator below fits, and a null
    // text gives an empty title.
    size_t used = 0;
    if (text) {
        bool multi = nls.codeSetKind != NLS_KIND_SBCS && nls.CharAdv;
        while (text[used]) {
            size_t step = 1;
            if (multi) {
                const char *next = nls.CharAdv(text + used);
                // If CharAdv does not move forward, the step still counts one byte, so the loop
                // cannot stall.
                step = next > text + used ? size_t(next - (text + used)) : 1;
            }
            // A character is taken whole or not at all: with a 64-byte field and 62 bytes used, a
            // two-byte character would need 64 > 63, so the title ends at 62 bytes.
            if (used + step > size - 1)
                break;
            used += step;
        }
        std::memcpy(out, text, used);
    }
    out[used] = 0;
}
}  // namespace

DcgColHeadItem::DcgColHeadItem()
    : itemType(0), sortType(0), width(0), visible(1), sorted(0), justification(1), title{}
{
}

DcgColHeadItem::DcgColHeadItem(const char *t, unsigned int w, hvSortType_t s, cgColItemType_t type,
                               cgColJustification_t j)
    : itemType(type), sortType(s), width(w), visible(1), sorted(0), justification(j), title{}
{
    copyTitle(title, sizeof title, t);
}

DcgColumnHeaderList::DcgColumnHeaderList() : totalWidth(0), columns(nullptr), position(nullptr), sortMode(0) {}

DcgColumnHeaderList::~DcgColumnHeaderList()
{
    if (columns)
        delete_LinkedList(columns);
    columns = nullptr;
}

void DcgColumnHeaderList::ColItemDestructor(void *item)
{
    delete static_cast<DcgColHeadItem *>(item);
}

int DcgColumnHeaderList::cgAddColumn(DcgColHeadItem *item)
{
    // The linked list is made by the first add, so a header list without columns has a null
    // pointer, which the other methods test for.
    if (!columns) {
        columns = new_LinkedList(ColItemDestructor);
        if (!columns)
            return CG_COL_NO_MEMORY;
    }
    if (!columns->llInsertAtBottom(columns, item))
        return CG_COL_NO_MEMORY;
    // Hidden columns count as well: the total ignores the visible flag.
    if (item)
        totalWidth += item->width;
    return 0;
}

DcgColHeadItem *DcgColumnHeaderList::cgGetNextColumn()
{
    if (!columns)
        return nullptr;
    // A null position means start at the front. Running off the end leaves it null again, so one
    // more call begins a new round.
    position = columns->llGetNextItem(columns, position);
    return position ? static_cast<DcgColHeadItem *>(columns->llGetData(columns, position)) : nullptr;
}

DcgColHeadItem *DcgColumnHeaderList::findFirst(cgColItemType_t type)
{
    cgPrimeIterator();
    for (DcgColHeadItem *item = cgGetNextColumn(); item; item = cgGetNextColumn())
        if (item->itemType == type)
            return item;
    return nullptr;
}

void DcgColumnHeaderList::cgSetColumnWidth(cgColItemType_t type, unsigned int w)
{
    DcgColHeadItem *item = findFirst(type);
    if (!item)
        return;
    // Only the first column of the type changes, and the total follows it: 300 with a column going
    // from 100 to 40 becomes 240.
    totalWidth = totalWidth - item->width + w;
    item->width = w;
}

unsigned int DcgColumnHeaderList::cgGetColumnWidth(cgColItemType_t type)
{
    DcgColHeadItem *item = findFirst(type);
    return item ? item->width : 0;
}

void DcgColumnHeaderList::setSortedItem(cgColItemType_t type)
{
    if (!columns)
        return;
    cgPrimeIterator();
    // Every column of the type is marked and the rest are cleared, so a type that no column has
    // removes all marks.
    for (DcgColHeadItem *item = cgGetNextColumn(); item; item = cgGetNextColumn())
        item->sorted = item->itemType == type ? 1 : 0;
}
