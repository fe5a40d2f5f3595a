// LinkedList_t: insertion at both ends, deletion, find, position, walking and sorting.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/mem/hvkem.h"
#include "common/ut/hvlnklst.h"

// Runs LinkedList_t through its own members, passing the list again as first argument. Each test
// builds a list with new_LinkedList, changes it and inspects the result from outside: CheckShape
// compares the walked chain with count, head and tail, and Contents joins the walked strings so
// that order is compared as one text. The destructor given at creation decides what deletion does
// to the data, so tests with stack arrays pass none or a recorder, and the test with heap strings
// passes StandardFreeDestructor. The recorder appends to a shared vector, which must be cleared
// before each step that is measured.
static const char trSrcFile[] = "hvlnklst_test.cpp";

namespace {

// The list's invariants: count nodes reachable from head, tail the last, both NULL when empty.
void CheckShape(LinkedList_t *list)
{
    uint32 n = 0;
    llNode_t *last = nullptr;
    for (llNode_t *p = list->llGetNextItem(list, nullptr); p; p = list->llGetNextItem(list, p)) {
        last = p;
        // The count doubles as a loop bound: a chain that runs in a circle fails here instead of
        // walking forever. The assertion returns from this helper only, so the calling test goes
        // on.
        ASSERT_LE(++n, list->count) << "chain longer than count";
    }
    EXPECT_EQ(list->count, n);
    EXPECT_EQ(list->tail, last);
    EXPECT_EQ(list->head == nullptr, list->count == 0);
    EXPECT_EQ(list->llIsEmpty(list), list->count == 0 ? 1 : 0);
}

// Reads each data pointer as a NUL-terminated string, so it fits only lists that hold text. An
// empty list gives "".
std::string Contents(LinkedList_t *list)
{
    std::string s;
    for (llNode_t *p = list->llGetNextItem(list, nullptr); p; p = list->llGetNextItem(list, p))
        s += static_cast<const char *>(list->llGetData(list, p));
    return s;
}

std::vector<void *> destroyed;
// Notes the address and frees nothing, which lets it serve lists whose data are arrays on the
// stack.
void RecordDestructor(void *data)
{
    destroyed.push_back(data);
}

// The sort hands over nodes, not their data, so each argument is cast to llNode_t first and the
// string is taken from it. The third argument is unused.
int CompareStrings(const void *a, const void *b, void *)
{
    const char *sa = static_cast<const char *>(static_cast<const llNode_t *>(a)->data);
    const char *sb = static_cast<const char *>(static_cast<const llNode_t *>(b)->data);
    return strcmp(sa, sb);
}

} // namespace

TEST(LinkedList, NewListIsEmpty)
{
    LinkedList_t *list = new_LinkedList(nullptr);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, list->llIsEmpty(list));
    EXPECT_EQ(0u, list->llGetNumItems(list));
    EXPECT_EQ(nullptr, list->llGetNextItem(list, nullptr));
    EXPECT_EQ(nullptr, list->llGetItemAt(list, 0));
    // A null node is refused with 0, the same answer as for a node that is not in the list.
    EXPECT_EQ(0, list->llDeleteItem(list, nullptr));
    CheckShape(list);
    delete_LinkedList(list);
    delete_LinkedList(nullptr);
}

TEST(LinkedList, FirstInsertAtEitherEndIsHeadAndTail)
{
    for (bool top : {true, false}) {
        LinkedList_t *list = new_LinkedList(nullptr);
        char a[] = "a";
        llNode_t *node = top ? list->llInsertAtTop(list, a) : list->llInsertAtBottom(list, a);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(node, list->head);
        EXPECT_EQ(node, list->tail);
        EXPECT_EQ(a, list->llGetData(list, node));
        CheckShape(list);
        delete_LinkedList(list);
    }
}

TEST(LinkedList, InsertPositionAndWalk)
{
    LinkedList_t *list = new_LinkedList(nullptr);
    // Separate arrays give each item its own address, so the data checks below compare pointers
    // and not text.
    char b[] = "b", c[] = "c", a[] = "a", d[] = "d";
    list->llInsertAtBottom(list, b);
    list->llInsertAtBottom(list, c);
    // The list grows as "b", "bc", "abc", "abcd"; the last append must still find the right tail
    // after an insertion at the top.
    list->llInsertAtTop(list, a);
    llNode_t *last = list->llInsertAtBottom(list, d);
    CheckShape(list);
    EXPECT_EQ("abcd", Contents(list));
    EXPECT_EQ(4u, list->llGetNumItems(list));
    EXPECT_EQ(list->head, list->llGetItemAt(list, 0));
    EXPECT_EQ(c, list->llGetData(list, list->llGetItemAt(list, 2)));
    EXPECT_EQ(last, list->llGetItemAt(list, 3));
    // Positions count from 0, so with four items position 4 is the first one past the end.
    EXPECT_EQ(nullptr, list->llGetItemAt(list, 4));
    EXPECT_EQ(nullptr, list->llGetNextItem(list, last));
    delete_LinkedList(list);
}

TEST(LinkedList, DeleteKeepsOrderAndTail)
{
    // Delete by position in a list "abcde"; each case leaves the rest in order.
    struct Case { uint32 index; const char *left; } cases[] = {
        {0, "bcde"}, {2, "abde"}, {4, "abcd"},
    };
    char items[5][2] = {"a", "b", "c", "d", "e"};
    // The three positions cover the head, a middle node and the tail, since each needs different
    // links repaired.
    for (const Case &k : cases) {
        LinkedList_t *list = new_LinkedList(RecordDestructor);
        for (auto &item : items)
            list->llInsertAtBottom(list, item);
        destroyed.clear();
        llNode_t *victim = list->llGetItemAt(list, k.index);
        // The data pointer is fetched before the deletion because the node may not be read
        // afterwards.
        void *data = victim->data;
        EXPECT_EQ(1, list->llDeleteItem(list, victim));
        // Comparing whole vectors proves one destructor call, with the right address, and no call
        // for the other four items.
        EXPECT_EQ(std::vector<void *>{data}, destroyed);
        EXPECT_EQ(k.left, Contents(list));
        CheckShape(list);
        // Appending after a deleted tail must still link from the new tail.
        char z[] = "z";
        list->llInsertAtBottom(list, z);
        EXPECT_EQ(std::string(k.left) + "z", Contents(list));
        CheckShape(list);
        destroyed.clear();
        delete_LinkedList(list);
        // Four items survive the deletion and "z" was appended, which makes five.
        EXPECT_EQ(5u, destroyed.size()) << "every remaining item goes through the destructor";
    }
}

TEST(LinkedList, DeleteOnlyNodeAndForeignNode)
{
    LinkedList_t *list = new_LinkedList(nullptr);
    LinkedList_t *other = new_LinkedList(nullptr);
    char a[] = "a", x[] = "x";
    llNode_t *only = list->llInsertAtTop(list, a);
    llNode_t *foreign = other->llInsertAtTop(other, x);
    // The foreign node is the head of a valid list of its own; membership decides, and neither
    // list may change.
    EXPECT_EQ(0, list->llDeleteItem(list, foreign));
    EXPECT_EQ(0, list->llDeleteItem(nullptr, only));
    EXPECT_EQ(1u, list->count);
    EXPECT_EQ(1, list->llDeleteItem(list, only));
    EXPECT_EQ(nullptr, list->head);
    EXPECT_EQ(nullptr, list->tail);
    CheckShape(list);
    EXPECT_EQ(1u, other->count);
    delete_LinkedList(list);
    delete_LinkedList(other);
}

TEST(LinkedList, OwnedDataIsFreedWithStandardDestructor)
{
    // The sanitizer build reports any string the list fails to free.
    LinkedList_t *list = new_LinkedList(StandardFreeDestructor);
    // Each string is a separate heap copy, the repeated "two" included, so the list can free them
    // one by one.
    for (const char *s : {"one", "two", "three", "two"})
        list->llInsertAtBottom(list, HV_STRDUP(s));
    EXPECT_EQ(1, list->llDeleteItem(list, list->llGetItemAt(list, 1)));
    list->llDeleteAllItems(list);
    CheckShape(list);
    // Emptying the list leaves it usable: this item goes into the same list and is freed when the
    // list is deleted.
    list->llInsertAtTop(list, HV_STRDUP("again"));
    StandardFreeDestructor(nullptr);
    delete_LinkedList(list);
}

TEST(LinkedList, FindItemReturnsFirstMatch)
{
    LinkedList_t *list = new_LinkedList(nullptr);
    char a[] = "alpha", b1[] = "beta", b2[] = "beta";
    list->llInsertAtBottom(list, a);
    llNode_t *first = list->llInsertAtBottom(list, b1);
    list->llInsertAtBottom(list, b2);
    // The key is a literal with an address of its own, so only a comparison by content can find
    // b1.
    EXPECT_EQ(first, list->llFindItem(list, "beta", ListSearchForString));
    EXPECT_EQ(nullptr, list->llFindItem(list, "gamma", ListSearchForString));
    // By address: only the second "beta" is b2.
    EXPECT_EQ(list->tail, list->llFindItem(list, b2, ListSearchForPointer));
    delete_LinkedList(list);
}

TEST(LinkedList, ReadyMadeCompares)
{
    // Two elements of one array have a defined address order, which the pointer comparison needs
    // for a predictable answer.
    int pair[2] = {0, 0};
    EXPECT_EQ(0, ListSearchForPointer(&pair[0], &pair[0]));
    // The result is a code and not a sign: 0 for equal, 2 when the first argument is lower, 1 when
    // it is higher.
    EXPECT_EQ(2, ListSearchForPointer(&pair[0], &pair[1]));
    EXPECT_EQ(1, ListSearchForPointer(&pair[1], &pair[0]));
    EXPECT_EQ(0, ListSearchForString("abc", "abc"));
    EXPECT_EQ(2, ListSearchForString("abc", "abd"));
    EXPECT_EQ(1, ListSearchForString("b", "abc"));
    EXPECT_EQ(2, ListSearchForString("ab", "abc"));
    // 0xE9 is 233 and 'z' is 122. As a signed char the first would be -23 and the answer would
    // turn into 2.
    EXPECT_EQ(1, ListSearchForString("\xe9", "z")) << "bytes compare unsigned";
}

TEST(LinkedList, SortThenAppendGoesAfterLargest)
{
    LinkedList_t *list = new_LinkedList(nullptr);
    // The letter "a" occurs twice, so the sort also has to keep both of two equal items.
    char items[][2] = {"d", "a", "e", "c", "b", "a"};
    for (auto &item : items)
        list->llInsertAtBottom(list, item);
    list->llSortList(list, CompareStrings, nullptr);
    EXPECT_EQ("aabcde", Contents(list));
    CheckShape(list);
    char z[] = "z";
    // The append goes through tail, so sorting has to leave tail on the node that ended up last.
    list->llInsertAtBottom(list, z);
    EXPECT_EQ("aabcdez", Contents(list));
    CheckShape(list);
    delete_LinkedList(list);
}
