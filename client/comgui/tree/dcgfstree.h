// DcgFileSystemTree: the tree of file systems (machine, groups, file spaces, directories, files, descriptions), its loads, names, selection model and selection iterator.
#pragma once
#include "client/comgui/tree/dcgtree.h"

struct fileSpec_t;
struct fsMountEntry_t;
class DcgBaseController;

// Volumes: the file space's correlation entry (client or server table), owned by the table.
struct DcgVolNode : DcgFileNode {
    void *volIdentifier = nullptr;
};

struct DcgMachineNode : DcgBaseNode {
    fsMountEntry_t *mountList = nullptr;     // in the tree's pool
};

struct DcgDescrNode : DcgBaseNode {
    uint8_t descrKind = 0;
    nfDate descrDate = {};              // all zero when none was given
};

// Buffer sizes of the name building; a name that does not fit answers RC_PATH_TOO_LONG.
enum { FST_FS_SIZE = 1024, FST_PATH_SIZE = 1024, FST_NAME_SIZE = 260, FST_QUALIFIED_SIZE = 2048 };

// Load-progress callback: the display path and a running count (0 before reading); 101 stops.
typedef int (*DcgLoadCallback_t)(char *path, int count, void *data);

class DcgFileSystemTree : public DcgBaseTree {
public:
    explicit DcgFileSystemTree(cliFuncState_t funcState);
    ~DcgFileSystemTree() override;

    void cgGetNodeRelevantPath(void *node, char *out) override;
    // 0, 144 while another load of this tree runs, or the loader's code; a failed load leaves
    // the node unloaded.
    unsigned int cgLoadNode(void *node, hvBool_t bNotify, hvBool_t bDirsOnly) override;
    unsigned int cgGetQualifiedName(void *node, hvBool_t bTop, char *out) override;
    void cgPropagateSelectionChangeDown(void *node, hvSelState_t state) override;
    void cgPropagateSelectionChangeUp(void *node, hvSelState_t state) override;

    virtual hvBool_t cgNodeIsFiltered(void *node);
    // fs (FST_FS_SIZE), path (FST_PATH_SIZE) and name (FST_NAME_SIZE, or none) from the top
    // down; *pFsId (when given) the nearest volume's identifier. 0 or 128.
    virtual unsigned int cgGetFilespacePath(void *node, hvBool_t bTop, char *fs, char *path, char *name, void **pFsId);
    virtual unsigned int cgGetAsFileSpec(void *node, fileSpec_t *spec, unsigned char *pNodeType, void **pFsId);
    virtual void cgGetVolIdentifier(void *node, void **pOut);
    // mode bit 1 children, bit 2 pets. The base has no loader: 131.
    virtual unsigned int cgGetNodeEntries(void *node, unsigned char mode);
    virtual DcgBaseNode *cgCreateVolNode(char *name, hvSelState_t state);
    // "/" is refused as a directory name: the root's entries hang under the volume "/".
    virtual DcgBaseNode *cgCreateDirNode(char *name, Attrib *attrib, ServerAttrib *serverAttrib, hvBool_t bCollapsable,
                                         hvSelState_t state);
    virtual DcgBaseNode *cgCreateFileNode(char *name, Attrib *attrib, ServerAttrib *serverAttrib, hvSelState_t state);
    virtual DcgBaseNode *cgCreateLocalNode(char *name, hvSelState_t state);
    virtual DcgBaseNode *cgCreateRemovableNode(char *name, hvSelState_t state);
    virtual DcgBaseNode *cgCreateNetworkNode(char *name, hvSelState_t state);
    virtual DcgBaseNode *cgCreateMachineNode(char *name, hvSelState_t state);
    // Start with *pNode none; 1 with the next selected object in *pNode, 0 at the end.
    virtual int cgGetNextSelection(void **pNode, hvBool_t bForce);
    // The node a typed path names (loading on the way), or none. path may be rewritten.
    virtual void *cgGetNodeFromDir(char *path, void *startNode);
    virtual hvBool_t cgIsNodeExcluded(void *node);
    virtual void cgRegisterCallback(DcgLoadCallback_t fn, void *data);
    virtual void cgSetController(DcgBaseController *controller);
    virtual void *cgAddMissingDirs(void *node, char *path, hvBool_t *pAdded, hvBool_t bMarkLoaded);
    virtual int cgPrepareNodesForOperation();
    virtual unsigned int cgSetMountListP(DcgMachineNode *machine, int mountPool);
    virtual fsMountEntry_t *cgGetMountListP();
    virtual int cgFindSelectionInChildren(void **pNode, hvBool_t bPets, hvBool_t bForce);
    virtual int cgFindSelectionInPets(void **pNode);
    virtual unsigned int cgAppendVol(void *node, char *fs, void **pFsId);
    virtual unsigned int cgAppendDir(void *node, char *path);
    virtual unsigned int cgAppendFile(void *node, char *name);
    // The child of that name, or none when the name is unique.
    virtual void *cgIsDirUnique(void *node, char *name);

    // 15124 in an error box and the status text cleared when a controller is set and nothing is
    // selected: 0; else 1.
    int cgIsSelMatching();

    DcgBaseController *cgGetController() { return controller; }
    cliFuncState_t cgGetFuncState() const { return funcState; }
    int cgGetPool() const { return pool; }

protected:
    // The loaders' view of the callback: 0 to go on.
    int cgNotifyLoad(char *path, int count);
    // A zero-filled record of size bytes in the pool with a pool copy of name; none without memory.
    DcgBaseNode *newRecord(size_t size, uint8_t type, const char *name, uint16_t flags, hvSelState_t state);
    // Copies attribute records into the pool; false without memory.
    bool copyAttribs(DcgFileNode *node, const Attrib *attrib, const ServerAttrib *serverAttrib);
    // A volume record named name for the correlation entry (none for the base's volumes).
    DcgBaseNode *newVolume(const char *name, void *entry, hvSelState_t state);
    // The correlation entry of a volume node, none for any other node.
    void *volEntry(void *node);
    // fs gets text (empty for none), *pFsId (when given) the entry. 0 or 128.
    static unsigned int appendVolText(void *entry, const char *text, char *fs, void **pFsId);
    // d linked after prev, or as node's first child (first pet with asPet) without prev: how a
    // loader keeps the order it reads. The new link, or none (d is then left out).
    void *appendEntry(void *node, void *prev, DcgBaseNode *d, bool asPet);
    // A node selected whole is loaded and made full without propagation, so that the selection
    // iterator hands out its entries; any other node is left. 0 or the load's code.
    unsigned int openWholeSelection(void *node);
    // The display path of a node: path alone under the file space "/", else fs and path.
    static void displayPath(const char *fs, const char *path, char *out, size_t size);
    // A loader's answer for "nothing read, leave the node unloaded, no error".
    static const unsigned int TREE_NOTHING_READ = 0xFFFFFFFFu;

    cliFuncState_t funcState = FUNC_BACKUP;
    int pool = -1;
    int busy = 0;
    DcgLoadCallback_t loadCallback = nullptr;
    void *loadCallbackData = nullptr;
    DcgBaseController *controller = nullptr;

private:
    bool fullyWildcarded(hvBool_t bForce);
    bool nameIs(void *node, const char *name);
};
