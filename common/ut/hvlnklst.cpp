// LinkedList_t: list methods, node allocation and the ready-made destructor and compares.
#include "common/ut/hvlnklst.h"
#include <cstring>
#include <functional>
#include "common/mem/hvkem.h"

static const char trSrcFile[] = "hvlnklst.cpp";

static inline llNode_t *NextNode(const llNode_t *node)
{
    return reinterpret_cast<llNode_t *>(node->link.next);
}

static hvBool_t llIsEmpty(LinkedList_t *list)
{
    return list->count == 0 ? bTrue : bFalse;
}

static llNode_t *llInsertAtTop(LinkedList_t *list, void *data)
{
    llNode_t *node = llNodeAlloc();
    if (!node)
        return nullptr;
    node->data = data;
    node->link.next = list->head ? &list->head->link : nullptr;
    list->head = node;
    if (!list->tail)
        list->tail = node;
    list->count++;
    return node;
}

static llNode_t *llInsertAtBottom(LinkedList_t *list, void *data)
{
    llNode_t *node = llNodeAlloc();
    if (!node)
        return nullptr;
    node->data = data;
    node->link.next = nullptr;
    if (list->tail)
        list->tail->link.next = &node->link;
    else
        list->head = node;
    list->tail = node;
    list->count++;
    return node;
}

static void DisposeNode(LinkedList_t *list, llNode_t *node)
{
    if (list->destructor)
        list->destructor(node->data);
    HV_FREE(node);
}

static hvBool_t llDeleteItem(LinkedList_t *list, llNode_t *node)
{
    if (!list || !node || list->count == 0)
        return bFalse;
    llNode_t *prev = nullptr;
    llNode_t *cur = list->head;
    while (cur && cur != node) {
        prev = cur;
        cur = NextNode(cur);
    }
    if (!cur)
        return bFalse;          // not a node of this list
    if (prev)
        prev->link.next = cur->link.next;
    else
        list->head = NextNode(cur);
    if (list->tail == cur)
        list->tail = prev;
    DisposeNode(list, cur);
    if (--list->count == 0) {
        list->head = nullptr;
        list->tail = nullptr;
    }
    return bTrue;
}

static void llDeleteAllItems(LinkedList_t *list)
{
    llNode_t *node = list->head;
    while (node) {
        llNode_t *next = NextNode(node);
        DisposeNode(list, node);
        node = next;
    }
    list->head = nullptr;
    list->tail = nullptr;
    list->count = 0;
}

static llNode_t *llFindItem(LinkedList_t *list, const void *key, llFindCompare_t compare)
{
    for (llNode_t *node = list->head; node; node = NextNode(node))
        if (compare(node->data, key) == 0)
            return node;
    return nullptr;
}

static uint32 llGetNumItems(LinkedList_t *list)
{
    return list->count;
}

static void *llGetData(LinkedList_t *, llNode_t *node)
{
    return node ? node->data : nullptr;
}

static llNode_t *llGetNextItem(LinkedList_t *list, llNode_t *node)
{
    return node ? NextNode(node) : list->head;
}

static llNode_t *llGetItemAt(LinkedList_t *list, uint32 index)
{
    if (index >= list->count)
        return nullptr;
    llNode_t *node = list->head;
    while (index--)
        node = NextNode(node);
    return node;
}

static void llSortList(LinkedList_t *list, sortCompare_t compare, void *context)
{
    if (list->count < 2)
        return;
    ChainLink *first = sortBinMerge(&list->head->link, compare, context);
    list->head = reinterpret_cast<llNode_t *>(first);
    ChainLink *last = first;
    while (last->next)
        last = last->next;
    list->tail = reinterpret_cast<llNode_t *>(last);
}

LinkedList_t *new_LinkedList(llDestructor_t destructor)
{
    LinkedList_t *list = static_cast<LinkedList_t *>(HV_MALLOC(sizeof(LinkedList_t)));
    if (!list)
        return nullptr;
    list->llIsEmpty        = llIsEmpty;
    list->llInsertAtTop    = llInsertAtTop;
    list->llInsertAtBottom = llInsertAtBottom;
    list->llDeleteItem     = llDeleteItem;
    list->llDeleteAllItems = llDeleteAllItems;
    list->llFindItem       = llFindItem;
    list->llGetNumItems    = llGetNumItems;
    list->llGetData        = llGetData;
    list->llGetNextItem    = llGetNextItem;
    list->llGetItemAt      = llGetItemAt;
    list->llSortList       = llSortList;
    list->head = nullptr;
    list->tail = nullptr;
    list->count = 0;
    list->destructor = destructor;
    return list;
}

void delete_LinkedList(LinkedList_t *list)
{
    if (!list)
        return;
    llDeleteAllItems(list);
    HV_FREE(list);
}

llNode_t *llNodeAlloc()
{
    return static_cast<llNode_t *>(HV_MALLOC(sizeof(llNode_t)));
}

void StandardFreeDestructor(void *data)
{
    if (data)
        HV_FREE(data);
}

int ListSearchForPointer(const void *a, const void *b)
{
    if (a == b)
        return 0;
    // Unrelated addresses: only std::less gives them a defined order.
    return std::less<const void *>()(a, b) ? 2 : 1;
}

int ListSearchForString(const void *a, const void *b)
{
    int rc = strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
    return rc == 0 ? 0 : (rc < 0 ? 2 : 1);
}
