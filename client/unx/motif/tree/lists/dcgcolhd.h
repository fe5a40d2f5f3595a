// DcgColHeadItem and DcgColumnHeaderList: the columns of a multi-column list, with widths, visibility, sort mark and titles.
#pragma once
#include "common/ut/hvlnklst.h"
#include "common/ut/hvtypes.h"

typedef int cgColItemType_t;
typedef int hvSortType_t;
typedef int cgColJustification_t;

// Item types the lists know; the header list only compares them.
enum {
    CG_COL_NAME = 1,
    CG_COL_SIZE = 2,
    CG_COL_MODIFIED = 3,
    CG_COL_CREATED = 4,
    CG_COL_MGMTCLASS = 6,
    CG_COL_TEXT = 8,
    CG_COL_SECOND_TEXT = 9,
    CG_COL_DATE = 10,
    CG_COL_FIRST_TEXT = 13,
    CG_COL_ACCESSED = 14
};
enum { HV_SORT_ASCENDING = 1, HV_SORT_DESCENDING = 2 };
// Room for a title, terminator included.
enum { CG_COL_TITLE_SIZE = 64 };
// cgAddColumn's answer when the column cannot be added.
enum { CG_COL_NO_MEMORY = 102 };

class DcgColHeadItem {
public:
    DcgColHeadItem();
    // The title is cut at a character boundary to fit the 64-byte field.
    DcgColHeadItem(const char *title, unsigned int width, hvSortType_t sortType, cgColItemType_t itemType,
                   cgColJustification_t justification);
    ~DcgColHeadItem() = default;

    cgColItemType_t itemType = {};
    hvSortType_t sortType = {};
    unsigned int width = 0;
    int visible = 0;
    int sorted = 0;
    cgColJustification_t justification = {};
    char title[CG_COL_TITLE_SIZE] = {};
};

class DcgColumnHeaderList {
public:
    DcgColumnHeaderList();
    // Deletes the items.
    ~DcgColumnHeaderList();
    DcgColumnHeaderList(const DcgColumnHeaderList &) = delete;
    DcgColumnHeaderList &operator=(const DcgColumnHeaderList &) = delete;

    // 0, or 102 when it cannot be added (the item then stays the caller's).
    int cgAddColumn(DcgColHeadItem *item);
    void cgPrimeIterator() { position = nullptr; }
    DcgColHeadItem *cgGetNextColumn();
    // These three restart the iteration: not for use inside a caller's own walk.
    void cgSetColumnWidth(cgColItemType_t type, unsigned int width);
    unsigned int cgGetColumnWidth(cgColItemType_t type);
    void setSortedItem(cgColItemType_t type);
    void setSortedMode(hvBool_t mode) { sortMode = mode; }
    hvBool_t getSortedMode() const { return sortMode; }
    unsigned int getTotalWidth() const { return totalWidth; }
    static void ColItemDestructor(void *item);

private:
    DcgColHeadItem *findFirst(cgColItemType_t type);

    unsigned int totalWidth = 0;
    LinkedList_t *columns = nullptr;
    llNode_t *position = nullptr;
    hvBool_t sortMode = {};
};
