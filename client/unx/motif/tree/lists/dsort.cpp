// SortBaseClass and DSortNodeClass: the sorter of tree siblings and custom lists.
#include "client/unx/motif/tree/lists/dsort.h"
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include "common/nls/nlsinfo.h"
#include "common/unx/psattrib.h"

namespace {
// A missing node or name compares as an empty string, so callers may pass null.
int compareNames(const DcgBaseNode *a, const DcgBaseNode *b)
{
    const char *x = a && a->name ? a->name : "";
    const char *y = b && b->name ? b->name : "";
    return sortSign(nls.StrCmp ? nls.StrCmp(x, y) : std::strcmp(x, y));
}

int compareDates(const ServerAttrib *a, const ServerAttrib *b)
{
    // A file without a server record comes before any dated one, and two without are equal.
    if (!a || !b)
        return a ? 1 : b ? -1 : 0;
    return sortSign(dateCmp(&a->insDate, &b->insDate));
}

// Compares instead of subtracting, because unsigned keys such as the 64-bit sizes would wrap: 1 -
// 2 is a huge positive number.
template <typename T> int compareKeys(T a, T b) { return a > b ? 1 : a < b ? -1 : 0; }
}  // namespace

void dsortParentPath(DcgBaseTree *tree, void *element, char *out)
{
    // Filled from the nearest parent upwards, then read backwards to write the path from the root
    // down.
    const char *names[256];
    int n = 0;
    size_t total = 0;
    out[0] = 0;
    for (void *link = tree->cgGetParent(element); link; link = tree->cgGetParent(link)) {
        DcgBaseNode *node = tree->cgGetDataItem(link);
        if (!node || !node->name || node->nodeType < 1 || node->nodeType > 3 || std::strcmp(node->name, "/") == 0)
            continue;
        if (n == 256) {
            // Deeper than any path that fits: only the part nearest the root is kept.
            std::memmove(names, names + 1, sizeof(names) - sizeof(names[0]));
            n--;
        }
        names[n++] = node->name;
    }
    // No separator is added between names: "/home" and "/ann" give "/home/ann". The last name is
    // cut to the room left, so at 1020 bytes a ten-byte name adds 3.
    for (int i = n - 1; i >= 0 && total < SORT_PATH_SIZE - 1; i--) {
        size_t len = std::strlen(names[i]);
        if (total + len > SORT_PATH_SIZE - 1)
            len = SORT_PATH_SIZE - 1 - total;
        std::memcpy(out + total, names[i], len);
        total += len;
    }
    out[total] = 0;
}

SortBaseClass::SortBaseClass(unsigned int cap)
{
    unsigned int slots = cap > 2 ? cap : 2;
    elements.reset(new (std::nothrow) void *[slots]);
    // A failed allocation leaves capacity 0, which grow refuses to enlarge, so the sorter simply
    // stays empty.
    capacity = elements ? slots : 0;
}

SortBaseClass::~SortBaseClass() = default;

bool SortBaseClass::grow()
{
    // Checked by division before multiplying, so neither the tripled count nor its size in bytes
    // can overflow 31 bits.
    if (capacity == 0 || capacity > 0x7fffffffu / 3 / sizeof(void *))
        return false;
    unsigned int larger = capacity * 3;
    std::unique_ptr<void *[]> grown(new (std::nothrow) void *[larger]);
    if (!grown)
        return false;
    // The old array is replaced only after the new one exists, so a failed growth loses no
    // elements.
    std::memcpy(grown.get(), elements.get(), sizeof(void *) * count);
    elements = std::move(grown);
    capacity = larger;
    return true;
}

void SortBaseClass::cgAddNode(void *element)
{
    // One slot is always kept free: with 1000 slots the array grows to 3000 when the 1000th
    // element arrives (999 + 1 >= 1000).
    if (count + 1 >= capacity && !grow())
        return;
    elements[count++] = element;
}

bool SortBaseClass::getAllSiblings(DcgBaseTree *t, void *first)
{
    clearList();
    if (capacity == 0 || !first || !t)
        return true;
    for (void *link = first; link; link = t->cgGetSibling(link)) {
        if (count + 1 >= capacity && !grow()) {
            // A partial list must not reach putAllSiblings, which would relink the tree with some
            // siblings left out.
            clearList();
            return false;
        }
        elements[count++] = link;
    }
    return true;
}

void SortBaseClass::putAllSiblings(DcgBaseTree *t, void *first)
{
    if (!t || !first || count == 0)
        return;
    DcgBaseNode *node = t->cgGetDataItem(first);
    // Files live in their parent's pet list, everything else in its child list.
    hvBool_t children = node && node->nodeType == DCG_NODE_FILE ? 0 : 1;
    t->cgSortItemsFromList(elements.get(), count, children);
}

void SortBaseClass::Sort(DcgBaseTree *t, SortBaseMode *m, void *first, hvBool_t recursive)
{
    // The comparisons take direction, sort item and tree from these members, so they must be set
    // before quicksort runs.
    tree = t;
    mode = m;
    if (!getAllSiblings(t, first))
        return;
    if (count < 2) {
        clearList();
        return;
    }
    quicksort(0, count - 1);
    putAllSiblings(t, first);
    // The link passed as first may no longer lead the list, so the new head is read from the
    // array. This has to come before the recursion, which refills the same array for each child
    // list.
    void *head = elements[0];
    clearList();
    if (!recursive)
        return;
    // Follows the tree's relinked siblings rather than the array, whose contents the nested Sort
    // calls overwrite.
    for (void *link = head; link; link = t->cgGetSibling(link)) {
        void *child = t->cgGetChild(link);
        if (child)
            Sort(t, m, child, recursive);
        void *pet = t->cgGetPet(link);
        if (pet)
            Sort(t, m, pet, recursive);
    }
}

void SortBaseClass::cgSortCustomList(DcgBaseTree *t, SortBaseMode *m)
{
    mode = m;
    tree = t;
    readPosition = 0;
    // Orders the elements gathered by cgAddNode in place. The tree's own links are not changed;
    // the result is read with cgGetNextNode.
    if (count >= 2)
        quicksort(0, count - 1);
}

void *SortBaseClass::cgGetNextNode()
{
    if (readPosition < count)
        return elements[readPosition++];
    clearList();
    return nullptr;
}

int SortBaseClass::compareAt(void *x, void *y)
{
    // elementCompare chooses what the virtual comparison receives: the element handles themselves,
    // or the nodes looked up from them.
    if (elementCompare)
        return CompareElements(x, y, tree);
    return CompareElements(tree ? tree->cgGetDataItem(x) : nullptr, tree ? tree->cgGetDataItem(y) : nullptr);
}

void SortBaseClass::quicksort(unsigned int lowIn, unsigned int highIn)
{
    // Also turns away an empty sorter, since no index is below a count of 0.
    if (!elements || highIn >= count || lowIn > highIn)
        return;
    // Four times the depth of balanced splits, beyond what random orders reach: only an order
    // the middle pivot splits badly at nearly every step (an organ pipe: rising, then falling)
    // uses it up.
    int budget = 4;
    // Adds 4 for each halving: 1000 elements halve nine times before reaching 1, giving 4 + 36 =
    // 40 splits.
    for (unsigned int n = highIn - lowIn + 1; n > 1; n /= 2)
        budget += 4;
    quicksortPart(lowIn, highIn, budget);
}

void SortBaseClass::quicksortPart(unsigned int lowIn, unsigned int highIn, int budget)
{
    // Signed indexes with the scans bounded to the part: with a consistent comparison the
    // bounds never bind, so the steps are the classic ones; with a broken one no scan leaves
    // the array. The smaller part is sorted by recursion, the larger in this loop.
    long long low = lowIn, high = highIn;
    while (low < high) {
        if (high - low == 1) {
            if (compareAt(elements[low], elements[high]) > 0)
                std::swap(elements[low], elements[high]);
            return;
        }
        // The splits have been bad for too long: quadratic time ahead. The part is heap-sorted
        // instead, which orders the same; only equal elements may end in another order.
        if (budget-- <= 0) {
            heapsort(unsigned(low), unsigned(high));
            return;
        }
        void *pivot = elements[(low + high) / 2];
        // The pivot's node is looked up once per split. The pivot is held by value, so swaps that
        // move its slot do not matter.
        DcgBaseNode *pivotNode = !elementCompare && tree ? tree->cgGetDataItem(pivot) : nullptr;
        auto withPivot = [&](void *e, bool pivotFirst) {
            // Keeps the argument order of each scan, so both scans look for a negative answer:
            // element before pivot on the left, pivot before element on the right.
            if (elementCompare)
                return pivotFirst ? int(CompareElements(pivot, e, tree)) : int(CompareElements(e, pivot, tree));
            DcgBaseNode *n = tree ? tree->cgGetDataItem(e) : nullptr;
            return pivotFirst ? int(CompareElements(pivotNode, n)) : int(CompareElements(n, pivotNode));
        };
        long long i = low, j = high;
        do {
            // Both scans stop at elements equal to the pivot. Four equal elements are swapped in
            // pairs and split into two and two, not into one long part.
            while (i < high && withPivot(elements[i], false) < 0)
                i++;
            while (j > low && withPivot(elements[j], true) < 0)
                j--;
            if (j >= i) {
                // Also done when i equals j: the swap changes nothing, but the two steps move the
                // indexes past each other and end the loop.
                std::swap(elements[i], elements[j]);
                i++;
                j--;
            }
        } while (j >= i);
        bool leftPart = low < j, rightPart = i < high;
        if (leftPart && rightPart) {
            if (j - low < high - i) {
                // The nested call gets what is left of the budget, so bad splits add up along a
                // branch instead of starting afresh.
                quicksortPart(unsigned(low), unsigned(j), budget);
                low = i;
            } else {
                quicksortPart(unsigned(i), unsigned(high), budget);
                high = j;
            }
        } else if (leftPart) {
            high = j;
        } else if (rightPart) {
            low = i;
        } else {
            return;
        }
    }
}

void SortBaseClass::heapsort(unsigned int low, unsigned int high)
{
    // Children of k are 2k + 1 and 2k + 2, counted from low; every index stays inside the part
    // whatever the comparisons answer.
    void **a = elements.get() + low;
    size_t n = size_t(high - low) + 1;
    auto sift = [&](size_t k, size_t end) {
        for (;;) {
            size_t c = 2 * k + 1;
            if (c >= end)
                return;
            // Takes the child that sorts later, so that after a swap the parent is not before
            // either child.
            if (c + 1 < end && compareAt(a[c], a[c + 1]) < 0)
                c++;
            if (compareAt(a[k], a[c]) >= 0)
                return;
            std::swap(a[k], a[c]);
            k = c;
        }
    };
    // Entries from n / 2 on have no children and need no sifting. For n = 5 this handles k = 1,
    // then k = 0.
    for (size_t k = n / 2; k-- > 0;)
        sift(k, n);
    for (size_t end = n - 1; end > 0; end--) {
        // The top of the heap sorts last, so it goes to the end of the part and the heap shrinks
        // by one.
        std::swap(a[0], a[end]);
        sift(0, end);
    }
}

int16_t SortBaseClass::CompareElements(DcgBaseNode *a, DcgBaseNode *b)
{
    int r = compareNames(a, b);
    // Negating and narrowing cannot change the meaning, as compareNames only answers -1, 0 or 1.
    return int16_t(mode && mode->direction == 1 ? -r : r);
}

int16_t SortBaseClass::CompareElements(void *a, void *b, DcgBaseTree *t)
{
    if (!t)
        return 0;
    // Calls the virtual node overload, so a derived class that overrides just that one also
    // governs handle comparisons.
    return CompareElements(t->cgGetDataItem(a), t->cgGetDataItem(b));
}

DSortNodeClass::DSortNodeClass() : SortBaseClass(1000) {}

int16_t DSortNodeClass::CompareElements(DcgBaseNode *a, DcgBaseNode *b)
{
    int item = mode ? int(mode->sortItem) : SORT_NAME;
    int r;
    // The sort item applies only between two files; if either side is something else, names
    // decide.
    if (!a || !b || a->nodeType != DCG_NODE_FILE || b->nodeType != DCG_NODE_FILE) {
        r = compareNames(a, b);
    } else {
        // Both are files: their records are file nodes.
        const DcgFileNode *fa = static_cast<const DcgFileNode *>(a), *fb = static_cast<const DcgFileNode *>(b);
        // A file without attributes is compared as if all were zero, so it sorts with the smallest
        // sizes and the earliest times.
        const Attrib zero{};
        const Attrib *x = fa->attrib ? fa->attrib : &zero;
        const Attrib *y = fb->attrib ? fb->attrib : &zero;
        switch (item) {
        case SORT_SIZE: r = compareKeys(uint64_t(x->size), uint64_t(y->size)); break;
        case SORT_CREATED: r = compareKeys(x->dep.ctime, y->dep.ctime); break;
        case SORT_MODIFIED: r = compareKeys(x->dep.mtime, y->dep.mtime); break;
        case SORT_ACCESSED: r = compareKeys(x->dep.atime, y->dep.atime); break;
        case SORT_OWNER: r = compareKeys(x->dep.uid, y->dep.uid); break;
        case SORT_GROUP: r = compareKeys(x->dep.gid, y->dep.gid); break;
        case SORT_BACKUP_DATE: r = compareDates(fa->serverAttrib, fb->serverAttrib); break;
        // SORT_PATH ends up here too, because a node alone does not know its parents. Only the
        // handle overload below compares paths.
        default: r = compareNames(a, b); break;
        }
        // Files with equal keys fall back to their names, so two files of the same size are in
        // name order. With direction 1 this tie order is reversed as well.
        if (r == 0 && item != SORT_NAME)
            r = compareNames(a, b);
    }
    return int16_t(mode && mode->direction == 1 ? -r : r);
}

int16_t DSortNodeClass::CompareElements(void *a, void *b, DcgBaseTree *t)
{
    if (!t)
        return 0;
    DcgBaseNode *x = t->cgGetDataItem(a), *y = t->cgGetDataItem(b);
    // Sorting by path works only with elementCompare set, since otherwise compareAt calls the node
    // overload directly.
    if (!mode || mode->sortItem != SORT_PATH)
        return CompareElements(x, y);
    char pathA[SORT_PATH_SIZE], pathB[SORT_PATH_SIZE];
    dsortParentPath(t, a, pathA);
    dsortParentPath(t, b, pathB);
    // Only the parents' paths count: two files of one directory are equal here and may end in
    // either order.
    int r = sortSign(nls.StrCmp ? nls.StrCmp(pathA, pathB) : std::strcmp(pathA, pathB));
    return int16_t(mode->direction == 1 ? -r : r);
}
