// DcgServerRtrvFileSystemTree: the archive copies of a node, grouped by description: above the file spaces (description layout) or below them (volume layout).
#pragma once
#include "client/comgui/tree/dcgsrvtree.h"
#include "common/unx/psattrib.h"

struct LinkedList_t;

enum { RTRV_DESCR_SIZE = 256 };

// The date ranges of the archive queries (they stay open: nothing sets them).
struct serverRtrvTreeQueryAttr_t {
    nfDate insDateLow = {}, insDateHigh = {}, expDateLow = {}, expDateHigh = {};
};

// A run of copies of one description and path; blocks of one size keep the waste to one
// partial block a pair.
enum { ARCHIVE_BLOCK_NODES = 30 };
struct DcgArchiveBlock {
    DcgArchiveBlock *next = nullptr;
    uint32_t count = 0;
    DcgFileNode *nodes[ARCHIVE_BLOCK_NODES] = {};
};

// The archive copies of one description and path read by the whole-file-space build, in the
// order read: a file's copy is its node, made as it arrives (the tree's pool holds it until it
// is placed); a directory's copy is a directory record in the build's own pool. Description and
// path are interned, and lead as cgArchiveItemCmp expects.
struct DcgArchiveItem {
    const char *description = nullptr;
    const char *path = nullptr;
    DcgArchiveBlock *first = nullptr;
    DcgArchiveBlock *last = nullptr;
};

class DcgServerRtrvFileSystemTree : public DcgServerFileSystemTree {
public:
    DcgServerRtrvFileSystemTree(Sess_o *session, cliFuncState_t funcState);
    ~DcgServerRtrvFileSystemTree() override = default;

    unsigned int cgGetNodeEntries(void *node, unsigned char mode) override;
    unsigned int cgGetFileEntries(void *node, unsigned char mode) override;
    // Archive copies are read through their own queries: node by node.
    unsigned int cgLoadNodesRecursiv(void *link, hvBool_t bNotify) override
    {
        return DcgFileSystemTree::cgLoadNodesRecursiv(link, bNotify);
    }
    int cgPrepareNodesForOperation() override;

    virtual unsigned int cgGetDescrFilespaceEntries(void *description);
    virtual unsigned int cgGetDescriptionEntries(void *machine);
    virtual unsigned int cgBuildV2DescrTree(void *volume, hvBool_t bUnderDescr);
    virtual DcgBaseNode *cgCreateDescriptionNode(char *name, hvSelState_t state, unsigned char kind, nfDate *date);
    virtual unsigned int cgAddArchiveItemsToTree(void *volume, LinkedList_t *list, hvSelState_t state, hvBool_t bUnderDescr);
    // out (RTRV_DESCR_SIZE bytes, or none) gets the nearest description's text, "*" when there
    // is none; *pKind its flag byte.
    virtual unsigned int cgGetDescription(void *node, char *out, unsigned char *pKind);

    hvBool_t UseV2Query() const { return useV2; }
    // Orders records whose first two members are texts: description, then path or file space.
    static int cgArchiveItemCmp(const void *a, const void *b, void *context);

    // What the last whole-file-space build read and the bytes of its own pool, for the
    // measurements.
    unsigned int cgGetBuildRecords() const { return buildRecords; }
    size_t cgGetBuildBytes() const { return buildBytes; }

private:
    static RetCode archiveQuery(DcgServerFileSystemTree *t, fileSpec_t *spec, uint8 objType, const char *owner);
    static RetCode archiveNext(DcgServerFileSystemTree *t, char *path, char *name, Attrib *attrib, ServerAttrib *sAttr);
    static const DcgEntryVerbs archiveVerbs;

    nfDate insDateLow = {}, insDateHigh = {}, expDateLow = {}, expDateHigh = {};
    char descrPattern[RTRV_DESCR_SIZE] = {};
    hvBool_t useV2 = 0;
    unsigned int buildRecords = 0;
    size_t buildBytes = 0;
};
