// The scripted tree, the recording controller and the node helpers of the tree-model tests.
#include "test/client/comgui/treefix.h"
#include <cstring>

// Supplies the tree-model tests with a tree whose loads read a map instead of a disk, and a
// controller that stores what it is told. A load reaches cgGetNodeEntries, which turns the node
// into a key through qualified, counts the load under that key and inserts the scripted entries
// below the node. Nodes can also be made by hand, and then marked with loaded. The controller
// keeps null data visible too, as an empty text or as -1, so the number of stored items still
// equals the number of informs.
int RecordingController::cgListenToInforms(unsigned short code, void *data)
{
    if (code == 3603)
        texts.push_back(data ? static_cast<char *>(data) : "");
    else if (code == 3610)
        filterButton.push_back(data ? *static_cast<int *>(data) : -1);
    return 0;
}

Attrib fileAttrib(uint64_t size, uint32_t uid, uint32_t gid, uint32_t mtime, bool excluded)
{
    Attrib a{};
    a.size = size;
    a.objType = OBJ_KIND_FILE;
    a.dep.uid = uid;
    a.dep.gid = gid;
    a.dep.mtime = mtime;
    a.dep.atime = mtime;
    // An excluded entry has a flag word of 0 and any other has only bit 5 set (32); fields not
    // assigned here stay zero from the braces above.
    a.attrFlags = excluded ? 0 : (1u << 5);
    return a;
}

std::vector<std::string> names(DcgBaseTree *t, void *first)
{
    std::vector<std::string> out;
    // A null first node gives an empty list. A node without a name still adds an empty string, so
    // positions in the result match positions in the chain.
    for (void *n = first; n; n = t->cgGetSibling(n))
        out.push_back(t->cgGetNodeName(n) ? t->cgGetNodeName(n) : "");
    return out;
}

std::string ScriptTree::qualified(void *node)
{
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE];
    if (cgGetFilespacePath(node, 1, fs, path, nullptr, nullptr) != 0)
        return "?";
    if (!fs[0])
        return cgGetNodeName(node) ? cgGetNodeName(node) : "";
    // The root file space is dropped to avoid a doubled slash: "/" with "/a" gives "/a", while
    // "/home" with "/a" gives "/home/a".
    if (std::strcmp(fs, "/") == 0)
        return path[0] ? path : "/";
    return std::string(fs) + path;
}

unsigned int ScriptTree::cgGetNodeEntries(void *node, unsigned char mode)
{
    std::string q = qualified(node);
    // Counted before any return below, so failed loads and loads of unscripted nodes count as
    // well.
    loads[q]++;
    // The flag stays set, so an inner call that got back to this method would nest again.
    if (nestedLoad)
        nestedAnswer = cgLoadNode(node, 1, 0);
    if (failWith)
        return failWith;
    auto it = script.find(q);
    // A node without a script entry loads successfully as an empty one.
    if (it == script.end())
        return 0;
    const hvSelState_t state = cgGetSelectionState(node);
    void *prevDir = nullptr, *prevFile = nullptr;
    int count = 0;
    for (const ScriptEntry &e : it->second) {
        Attrib a = fileAttrib(e.size, e.uid, e.gid, e.mtime, e.excluded);
        if (e.dir) {
            if (!(mode & 1))
                continue;
            a.objType = OBJ_KIND_DIR;
            DcgBaseNode *d = cgCreateDirNode(const_cast<char *>(e.name.c_str()), &a, nullptr, 1, state);
            // Directories and files form separate chains, each with its own previous node, so both
            // keep the script's order even when the script mixes them.
            prevDir = prevDir ? cgInsSibling(prevDir, d) : cgInsChild(node, d);
        } else {
            if (!(mode & 2))
                continue;
            DcgBaseNode *d = cgCreateFileNode(const_cast<char *>(e.name.c_str()), &a, nullptr, state);
            prevFile = prevFile ? cgInsSibling(prevFile, d) : cgInsPet(node, d);
        }
        // The entry is already in the tree when it is announced, so a quit at the second notice
        // leaves two entries inserted. Entries skipped by the mode bits are not counted.
        if (cgNotifyLoad(const_cast<char *>(q.c_str()), ++count) == RC_USER_QUIT)
            return RC_USER_QUIT;
    }
    return 0;
}

void *ScriptTree::machine(const char *name)
{
    // The machine record without a mount list: the scripted tree reads no mount table.
    DcgBaseNode *d = newRecord(sizeof(DcgMachineNode), DCG_NODE_MACHINE, name, NODE_COLLAPSABLE | NODE_VISIBLE, SEL_NONE);
    return cgInsSibling(nullptr, d);
}

void *ScriptTree::volume(void *parent, const char *name)
{
    DcgBaseNode *d = cgCreateVolNode(const_cast<char *>(name), SEL_NONE);
    if (!parent)
        return cgInsSibling(nullptr, d);
    // Appended, so that the volumes keep the order they are made in.
    void *last = cgGetChild(parent);
    while (last && cgGetSibling(last))
        last = cgGetSibling(last);
    return last ? cgInsSibling(last, d) : cgInsChild(parent, d);
}

void *ScriptTree::dir(void *parent, const char *name)
{
    Attrib a = fileAttrib(0);
    a.objType = OBJ_KIND_DIR;
    DcgBaseNode *d = cgCreateDirNode(const_cast<char *>(name), &a, nullptr, 1, SEL_NONE);
    void *last = cgGetChild(parent);
    while (last && cgGetSibling(last))
        last = cgGetSibling(last);
    return last ? cgInsSibling(last, d) : cgInsChild(parent, d);
}

void *ScriptTree::file(void *parent, const char *name, uint64_t size)
{
    Attrib a = fileAttrib(size);
    DcgBaseNode *d = cgCreateFileNode(const_cast<char *>(name), &a, nullptr, SEL_NONE);
    // Files hang on the pet chain, so the search for the last one starts there and not at the
    // children.
    void *last = cgGetPet(parent);
    while (last && cgGetSibling(last))
        last = cgGetSibling(last);
    return last ? cgInsSibling(last, d) : cgInsPet(parent, d);
}

void ScriptTree::loaded(void *node)
{
    DcgBaseNode *d = cgGetDataItem(node);
    // The bits are ORed in, so flags given at creation survive.
    d->flags |= NODE_LOADED | NODE_CHILDREN_LOADED | NODE_PETS_LOADED;
}
