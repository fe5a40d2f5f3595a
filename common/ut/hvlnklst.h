// LinkedList_t: the general singly linked list of opaque items, with find, position and sort.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/sortbmrg.h"

// A node: the link first, so sortBinMerge can relink nodes directly.
struct llNode_t {
    ChainLink link;
    void     *data;
};

// Compare routine of llFindItem: 0 when the item's data matches the key.
typedef int (*llFindCompare_t)(const void *data, const void *key);
// Disposes of an item's data when its node is deleted.
typedef void (*llDestructor_t)(void *data);

struct LinkedList_t;
typedef hvBool_t  (*llIsEmpty_t)(LinkedList_t *list);
typedef llNode_t *(*llInsert_t)(LinkedList_t *list, void *data);
typedef hvBool_t  (*llDeleteItem_t)(LinkedList_t *list, llNode_t *node);
typedef void      (*llDeleteAllItems_t)(LinkedList_t *list);
typedef llNode_t *(*llFindItem_t)(LinkedList_t *list, const void *key, llFindCompare_t compare);
typedef uint32    (*llGetNumItems_t)(LinkedList_t *list);
typedef void     *(*llGetData_t)(LinkedList_t *list, llNode_t *node);
typedef llNode_t *(*llGetNextItem_t)(LinkedList_t *list, llNode_t *node);
typedef llNode_t *(*llGetItemAt_t)(LinkedList_t *list, uint32 index);
// compare receives two nodes (llNode_t*) and context.
typedef void      (*llSortList_t)(LinkedList_t *list, sortCompare_t compare, void *context);

struct LinkedList_t {
    llIsEmpty_t        llIsEmpty;         // 1 when there are no items
    llInsert_t         llInsertAtTop;     // the new node, or NULL (list unchanged)
    llInsert_t         llInsertAtBottom;  // the new node, or NULL (list unchanged)
    llDeleteItem_t     llDeleteItem;      // 1 when the node was in the list and is gone
    llDeleteAllItems_t llDeleteAllItems;
    llFindItem_t       llFindItem;        // first node whose data compare()s 0 with key
    llGetNumItems_t    llGetNumItems;
    llGetData_t        llGetData;
    llGetNextItem_t    llGetNextItem;     // the head for NULL; NULL after the tail
    llGetItemAt_t      llGetItemAt;       // 0-based; NULL past the end
    llSortList_t       llSortList;

    llNode_t      *head;
    llNode_t      *tail;
    uint32         count;
    llDestructor_t destructor;            // NULL: the list does not own the data
};

// A new empty list, or NULL when no memory.
LinkedList_t *new_LinkedList(llDestructor_t destructor);
// Deletes every item (through the destructor) and the list; NULL is ignored.
void delete_LinkedList(LinkedList_t *list);
llNode_t *llNodeAlloc();

// Ready-made destructor: frees data with the tracking heap.
void StandardFreeDestructor(void *data);
// Ready-made compares: 0 equal, 2 when a is lower / sorts first, 1 when a is higher / later.
int ListSearchForPointer(const void *a, const void *b);
int ListSearchForString(const void *a, const void *b);
