// DcgClientFileSystemTree: the local machine's tree: the machine, its local, removable and network groups from the client correlation table, and directories read with the engine's reader.
#pragma once
#include "client/comgui/tree/dcgfstree.h"

struct CorrCTable;
struct CorrCInfo_t;

class DcgClientFileSystemTree : public DcgFileSystemTree {
public:
    explicit DcgClientFileSystemTree(cliFuncState_t funcState);
    ~DcgClientFileSystemTree() override;

    unsigned int cgGetNodeEntries(void *node, unsigned char mode) override;
    // A machine or group selected whole becomes its file spaces, each selected whole.
    int cgPrepareNodesForOperation() override;
    // fs gets the entry's access name; *pFsId the entry.
    unsigned int cgAppendVol(void *node, char *fs, void **pFsId) override;
    using DcgFileSystemTree::cgCreateVolNode;

    virtual CorrCTable *cgGetCorrTable();
    virtual unsigned int cgGetFileEntries(void *node, unsigned char mode);
    virtual unsigned int cgGetFilespaceEntries(void *group);
    virtual DcgBaseNode *cgCreateVolNode(CorrCInfo_t *entry, hvSelState_t state);

private:
    CorrCTable *corrTable = nullptr;
};
