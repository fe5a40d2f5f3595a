// The tree model and its node record, as the widget framework's sorting and list boxes use them.
#pragma once
#include <cstdint>
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"

// The local attributes of a file node.
struct DcgAttrRecord {
    uint32_t sizeHigh;    // the size as two halves, high first
    uint32_t sizeLow;
    uint32_t uid;
    uint32_t gid;
    int32_t mtime;
    int32_t ctime;        // status-change time, shown as the creation date
    int32_t atime;
};

// The server's record of a node from its inventory.
struct DcgServerRecord {
    nfDate backupDate;
};

// The common head of every node's data record; concrete trees append their own fields.
struct DcgBaseNode {
    uint8_t nodeType;     // 3 a file; 1 and 2 the file-space and directory levels of a path
    char *name;
    uint16_t flags;
    uint32_t selState;
    DcgAttrRecord *attr;       // file nodes; null when unknown
    DcgServerRecord *server;   // nodes from the server's inventory; else null
};

// Node kinds the framework tells apart.
enum { DCG_NODE_VOLUME = 1, DCG_NODE_DIRECTORY = 2, DCG_NODE_FILE = 3 };

// A node is identified by its tree link, an untyped pointer.
class DcgBaseTree {
public:
    virtual ~DcgBaseTree() = default;
    // The node stored at a link.
    virtual DcgBaseNode *cgGetDataItem(void *link) = 0;
    // First link of the child list; null when none.
    virtual void *cgGetChild(void *link) = 0;
    // Next link of the same list; null at the end (the link must not be null).
    virtual void *cgGetSibling(void *link) = 0;
    // Null at the root.
    virtual void *cgGetParent(void *link) = 0;
    // First link of the pet list (files of a directory); null when none.
    virtual void *cgGetPet(void *link) = 0;
    // Relinks the links, all of one parent, in the array's order; the first becomes the parent's
    // first child (bChildren true) or first pet (false).
    virtual void cgSortItemsFromList(void **links, unsigned int count, hvBool_t bChildren) = 0;
};
