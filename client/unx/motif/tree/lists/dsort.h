// SortBaseClass (collects a sibling list or custom elements and quicksorts them through virtual comparisons) and DSortNodeClass (the comparisons for tree nodes).
#pragma once
#include <cstdint>
#include <memory>
#include "client/comgui/tree/dcgtree.h"
#include "common/ut/hvtypes.h"

enum DSortNodeSortingItem {
    SORT_NAME = 0,
    SORT_SIZE = 1,
    SORT_CREATED = 2,
    SORT_MODIFIED = 3,
    SORT_ACCESSED = 4,
    SORT_OWNER = 5,
    SORT_GROUP = 6,
    SORT_BACKUP_DATE = 7,
    SORT_PATH = 8
};

struct SortBaseMode {
    int direction = 0;             // 1 reverses the order
    DSortNodeSortingItem sortItem = SORT_NAME;
};

class SortBaseClass {
public:
    explicit SortBaseClass(unsigned int capacity);
    virtual ~SortBaseClass();
    SortBaseClass(const SortBaseClass &) = delete;
    SortBaseClass &operator=(const SortBaseClass &) = delete;

    // Sorts the sibling list starting at the link first and relinks it in the tree.
    virtual void Sort(DcgBaseTree *tree, SortBaseMode *mode, void *first, hvBool_t recursive);
    // Negative when a sorts first, 0 equal, positive after.
    virtual int16_t CompareElements(DcgBaseNode *a, DcgBaseNode *b);
    virtual int16_t CompareElements(void *a, void *b, DcgBaseTree *tree);

    // An element the array cannot grow for is dropped.
    void cgAddNode(void *element);
    void cgSortCustomList(DcgBaseTree *tree, SortBaseMode *mode);
    // Null after the last element, which also empties the sorter.
    void *cgGetNextNode();
    void clearList() { count = 0; readPosition = 0; }
    // false when the array could not grow: the sorter is then empty.
    bool getAllSiblings(DcgBaseTree *tree, void *first);
    void putAllSiblings(DcgBaseTree *tree, void *first);
    void quicksort(unsigned int low, unsigned int high);

    unsigned int getCount() const { return count; }
    unsigned int getCapacity() const { return capacity; }
    int elementCompare = 0;

protected:
    SortBaseMode *mode = nullptr;
    DcgBaseTree *tree = nullptr;

private:
    bool grow();
    int compareAt(void *x, void *y);
    void quicksortPart(unsigned int low, unsigned int high, int budget);
    void heapsort(unsigned int low, unsigned int high);

    unsigned int count = 0;
    unsigned int capacity = 0;
    unsigned int readPosition = 0;
    std::unique_ptr<void *[]> elements;
};

class DSortNodeClass : public SortBaseClass {
public:
    DSortNodeClass();
    ~DSortNodeClass() override = default;
    int16_t CompareElements(DcgBaseNode *a, DcgBaseNode *b) override;
    int16_t CompareElements(void *a, void *b, DcgBaseTree *tree) override;
};

// Room for a parent path, terminator included.
enum { SORT_PATH_SIZE = 1024 };
// The names of the element's parents of types 1 to 3, other than "/", joined from the root down
// as they are stored (out: SORT_PATH_SIZE bytes); cut at SORT_PATH_SIZE - 1 bytes.
void dsortParentPath(DcgBaseTree *tree, void *element, char *out);

// -1, 0 or 1: every comparison is brought to this before it is negated or narrowed.
inline int sortSign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
