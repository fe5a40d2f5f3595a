// DcgServerFileSystemTree: the backup versions the server keeps for a node: the machine, its file spaces from the server correlation table, and directories and files read one directory at a time.
#pragma once
#include "client/comgui/tree/dcgfstree.h"
#include "common/ut/timer.h"

struct Sess_o;
struct CorrSTable;
struct corrSInfo_t;
struct fileSpec_t;
class DcgServerFileSystemTree;

// The verbs a directory's load uses: the backup queries of the server tree or the archive
// queries of the archive tree, one table each. query sends the query for spec inside the
// transaction just begun; next reads one answer into path and name (LIST_PATH_SIZE bytes each)
// and the records: 0, or the end of the answers (121 or 2) or a failure.
struct DcgEntryVerbs {
    RetCode (*query)(DcgServerFileSystemTree *tree, fileSpec_t *spec, uint8 objType, const char *owner) = nullptr;
    RetCode (*next)(DcgServerFileSystemTree *tree, char *path, char *name, Attrib *attrib, ServerAttrib *sAttr) = nullptr;
};

// objState: 1 active versions only, 255 active and inactive. A point-in-time date whose
// fields are all 0 (the lowest date) asks for none.
struct serverTreeQueryAttr_t {
    uint8_t objState = 0;
    hvDate_t pitDate = {};
};

class DcgServerFileSystemTree : public DcgFileSystemTree {
public:
    DcgServerFileSystemTree(Sess_o *session, cliFuncState_t funcState);
    ~DcgServerFileSystemTree() override;

    unsigned int cgGetNodeEntries(void *node, unsigned char mode) override;
    // A volume or directory of the session's own data that is not loaded yet is read whole
    // by four queries (its directories and files, at its level and below it) instead of two
    // per directory; each node is then loaded as its own load would have left it.
    unsigned int cgLoadNodesRecursiv(void *link, hvBool_t bNotify) override;
    int cgPrepareNodesForOperation() override;
    unsigned int cgAppendVol(void *node, char *fs, void **pFsId) override;
    using DcgFileSystemTree::cgCreateVolNode;

    virtual CorrSTable *cgGetCorrTable();
    virtual unsigned int cgGetFileEntries(void *node, unsigned char mode);
    virtual unsigned int cgGetFilespaceEntries(void *machine);
    virtual DcgBaseNode *cgCreateVolNode(corrSInfo_t *entry, hvSelState_t state);
    virtual void cgSetQueryAttributes(serverTreeQueryAttr_t attr);

    serverTreeQueryAttr_t cgGetQueryAttributes() const { return queryAttr; }
    // Queries sent by this tree's loads, for the measurements.
    unsigned int cgGetQueryCount() const { return queries; }

protected:
    // A string attribute of the session, empty when there is none.
    static const char *sessionText(Sess_o *session, uint8 id);
    // The node and owner whose data is shown are the session's own, and this process may list
    // their directories with per-directory queries.
    bool ownData();
    // The start of a node's load: its file space, path and shown name (buffers of FST_FS_SIZE,
    // FST_PATH_SIZE and both), the load announced (RC_USER_QUIT when stopped there), its fsID.
    unsigned int startLoad(void *node, char *fs, char *path, char *shown, uint32 *fsID);
    // The entries of one directory (mode bit 1 directories, 2 files) through verbs: directories
    // by query when dirsByQuery, else by the subdirectory listing; with merge, copies of one
    // directory are one node.
    unsigned int readEntries(void *node, unsigned char mode, const DcgEntryVerbs &verbs, bool dirsByQuery, bool merge);
    // Inserts answer after prev (first child of node when none); a later insertion date of a
    // directory already there replaces its records. The new link, prev when merged, none
    // when it could not be made.
    void *placeDirectory(void *node, void *prev, char *name, Attrib *attrib, ServerAttrib *sAttr, hvSelState_t state,
                         bool merge);
    unsigned int listSubdirectories(void *node, uint32 fsID, const char *path, const char *shown, hvSelState_t state,
                                    int *count);
    // The directories and files below node by backup queries, placed level by level; every
    // node placed and node itself are marked loaded. 0, or the failure (nothing is marked).
    unsigned int loadSubtree(void *node);

    // The session answered a load within the last moment: it is alive, no check is needed.
    bool sessionJustUsed();

    Sess_o *session = nullptr;
    serverTreeQueryAttr_t queryAttr = {};
    static const DcgEntryVerbs backupVerbs;
    CorrSTable *corrTable = nullptr;
    unsigned int queries = 0;
    bool answered = false;          // the last load was answered whole, at lastAnswer
    timeValue lastAnswer = {};

private:
    static RetCode backupQuery(DcgServerFileSystemTree *t, fileSpec_t *spec, uint8 objType, const char *owner);
    static RetCode backupNext(DcgServerFileSystemTree *t, char *path, char *name, Attrib *attrib, ServerAttrib *sAttr);
};
