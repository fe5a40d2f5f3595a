// DcgFileSystemTree: the selection iterator, placing a path's directories, and resolving a typed path to a node.
#include <cstring>
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/tree/dcgfstree.h"
#include "common/filem/fmparse.h"
#include "common/ut/strutils.h"

// ---------------------------------------------------------------- selection iterator

bool DcgFileSystemTree::fullyWildcarded(hvBool_t bForce)
{
    // "Whole": a node selected as a whole is one object, not broken into its matching files.
    return !bForce && (!filterEngine || filterEngine->cgIsFullyWildcarded());
}

// Puts the first file of *pNode that is selected whole into *pNode and returns 1; otherwise
// returns 0 and leaves *pNode alone.
int DcgFileSystemTree::cgFindSelectionInPets(void **pNode)
{
    for (void *p = cgGetPet(*pNode); p; p = cgGetSibling(p))
        if (cgGetSelectionState(p) == SEL_ALL) {
            *pNode = p;
            return 1;
        }
    return 0;
}

// Searches below *pNode depth first, a node's own files before its directories, and stops at the
// first hit. When everything matches, a directory at SEL_ALL is itself the hit; under a narrower
// filter or with bForce only files are, and such a directory is entered instead. With bPets 0 the
// files of the starting node are skipped, but not those further down.
int DcgFileSystemTree::cgFindSelectionInChildren(void **pNode, hvBool_t bPets, hvBool_t bForce)
{
    const bool whole = fullyWildcarded(bForce);
    void *node = *pNode;
    // A directory chosen as a whole is read and filtered before its entries are listed.
    if (!whole)
        cgLoadNode(node, 1, 0);
    if (bPets == 1) {
        void *p = node;
        if (cgFindSelectionInPets(&p)) {
            *pNode = p;
            return 1;
        }
    }
    for (void *c = cgGetChild(node); c; c = cgGetSibling(c)) {
        hvSelState_t s = cgGetSelectionState(c);
        if (s == SEL_ALL && (whole || cgGetNodeType(c) == DCG_NODE_FILE)) {
            *pNode = c;
            return 1;
        }
        // Reached for partial and full nodes, and for whole directories that have to be broken
        // into files.
        if (s != SEL_NONE) {
            void *f = c;
            if (cgFindSelectionInChildren(&f, 1, bForce)) {
                *pNode = f;
                return 1;
            }
        }
    }
    return 0;
}

// Steps through the selection: a null *pNode starts at the root, and each later call passes the
// previous hit and resumes behind it, so no other state is kept. Take directory A with file f and
// subdirectory B, both selected. The first call returns f. The second finds no sibling of f,
// climbs to A and searches only its directories, which gives B. The third climbs from B to A and
// goes on with A's siblings. The tree must keep its shape between calls.
int DcgFileSystemTree::cgGetNextSelection(void **pNode, hvBool_t bForce)
{
    const bool whole = fullyWildcarded(bForce);
    void *cur = *pNode;
    void *n = cur ? cgGetSibling(cur) : cgGetRoot();
    for (;;) {
        for (; n; n = cgGetSibling(n)) {
            hvSelState_t s = cgGetSelectionState(n);
            if (s == SEL_NONE)
                continue;
            if (s == SEL_ALL && (whole || cgGetNodeType(n) == DCG_NODE_FILE)) {
                *pNode = n;
                return 1;
            }
            void *f = n;
            if (cgFindSelectionInChildren(&f, 1, bForce)) {
                *pNode = f;
                return 1;
            }
        }
        // A search that began at the root has covered the whole tree by now.
        if (!cur)
            return 0;
        void *parent = cgGetParent(cur);
        if (!parent)
            return 0;
        // After the last pet the parent's children come next; its pets were visited already.
        if (cgGetNodeType(cur) == DCG_NODE_FILE) {
            void *f = parent;
            if (cgFindSelectionInChildren(&f, 0, bForce)) {
                *pNode = f;
                return 1;
            }
        }
        // The parent was passed on the way down, so the search continues with its siblings.
        cur = parent;
        n = cgGetSibling(parent);
    }
}

// ---------------------------------------------------------------- placing a path

void *DcgFileSystemTree::cgAddMissingDirs(void *node, char *path, hvBool_t *pAdded, hvBool_t bMarkLoaded)
{
    *pAdded = 0;
    // The first call only sets up the state and checks the length; each call with null then
    // delivers the next component.
    parsePathState_t state;
    parsePath(&state, path);
    if (state.tooLong)
        return nullptr;
    void *cur = node;
    char *comp = parsePath(&state, nullptr);
    while (comp) {
        // Only nodes already in the tree are compared; nothing is read from disk here.
        void *hit = nullptr;
        for (void *c = cgGetChild(cur); c && !hit; c = cgGetSibling(c))
            if (strStrCmpFS(cgGetNodeName(c), comp) == 0)
                hit = c;
        // comp now holds the first missing component, and the creating loop below starts with it.
        if (!hit)
            break;
        cur = hit;
        comp = parsePath(&state, nullptr);
    }
    // Placed below a node marked whole, a directory is marked with it, as a directory read into
    // a marked node is.
    const hvSelState_t inherited = cgGetSelectionState(cur) == SEL_ALL ? SEL_ALL : SEL_NONE;
    for (; comp; comp = parsePath(&state, nullptr)) {
        DcgBaseNode *d = cgCreateDirNode(comp, nullptr, nullptr, 1, inherited);
        if (!d)
            return nullptr;
        void *l = cgInsChild(cur, d);
        // Directories inserted before a failure stay in the tree, and *pAdded is already 1 then.
        if (!l)
            return nullptr;
        // With these flags cgLoadNode takes the directory as read and does not fetch its contents.
        if (bMarkLoaded)
            d->flags |= NODE_CHILDREN_LOADED | NODE_PETS_LOADED | NODE_LOADED;
        cur = l;
        *pAdded = 1;
    }
    return cur;
}

// ---------------------------------------------------------------- resolving a typed path

namespace {
bool isGroup(uint8_t t) { return t == DCG_NODE_LOCAL || t == DCG_NODE_REMOVABLE || t == DCG_NODE_NETWORK; }
}

// Finds the node in stages: the root or a group by its name, then the file space that equals the
// path or is its longest prefix, then one directory level per component, loading nodes as needed.
// Returns null when a stage finds nothing. The path buffer may be rewritten, since a "{fs}:"
// prefix is replaced by the name of the node it stands for.
void *DcgFileSystemTree::cgGetNodeFromDir(char *path, void *startNode)
{
    void *top = cgGetRoot();
    if (!top || !path)
        return nullptr;
    if (strStrCmpFS(path, cgGetNodeName(top)) == 0)
        return top;

    // "{fs}:rest" names the file space as the server or the correlation table keeps it.
    char wanted[FST_FS_SIZE];
    bool pending = false;
    if (path[0] == '{') {
        const char *close = std::strstr(path, "}:");
        const char *brace = std::strchr(path + 1, '}');
        // A name too long for the buffer leaves pending false, and the path is then compared as it
        // was typed.
        if (close && brace && size_t(brace - path - 1) < sizeof wanted) {
            size_t n = size_t(brace - path - 1);
            std::memcpy(wanted, path + 1, n);
            wanted[n] = '\0';
            pending = true;
        }
    }

    cgLoadNode(top, 1, 0);
    void *first = cgGetChild(top);
    if (!first)
        return nullptr;
    void *candidates[3];
    int count = 0;
    const uint8_t firstType = cgGetNodeType(first);
    if (isGroup(firstType)) {
        void *byType[3] = {nullptr, nullptr, nullptr};
        void *inOrder[3];
        int k = 0;
        for (void *g = first; g && k < 3; g = cgGetSibling(g))
            if (isGroup(cgGetNodeType(g))) {
                // The index works only while the three group types have values from DCG_NODE_LOCAL
                // to DCG_NODE_LOCAL + 2.
                byType[cgGetNodeType(g) - DCG_NODE_LOCAL] = g;
                inOrder[k++] = g;
            }
        // A list starting with the network group is still in the order in which loading left it,
        // so the groups are searched by type value instead. Otherwise the list's own order counts.
        // The order matters because the first of two equal names wins.
        if (firstType == DCG_NODE_NETWORK) {
            for (void *g : byType)
                if (g)
                    candidates[count++] = g;
        } else {
            for (int i = 0; i < k; i++)
                candidates[count++] = inOrder[i];
        }
        for (int i = 0; i < count; i++)
            if (strStrCmpFS(path, cgGetNodeName(candidates[i])) == 0)
                return candidates[i];
    } else if (firstType == DCG_NODE_DESCRIPTION) {
        void *descr = nullptr;
        // The search stays within the description that holds startNode; a startNode outside any
        // description finds nothing. Without a startNode, or with the root, the first description
        // is used.
        if (startNode && startNode != top) {
            for (void *n = startNode; n && !descr; n = cgGetParent(n))
                if (cgGetNodeType(n) == DCG_NODE_DESCRIPTION)
                    descr = n;
            if (!descr)
                return nullptr;
        } else {
            descr = first;
        }
        if (strStrCmpFS(path, cgGetNodeName(descr)) == 0)
            return descr;
        candidates[count++] = descr;
    } else {
        // The file spaces hang directly below the root here, and the scan below runs through first
        // and its siblings.
        candidates[count++] = first;
    }

    void *found = nullptr, *best = nullptr;
    size_t bestLen = 0;
    for (int i = 0; i < count && !found; i++) {
        void *list = candidates[i];
        const uint8_t t = cgGetNodeType(list);
        if (isGroup(t) || t == DCG_NODE_DESCRIPTION) {
            // A group is read only when the search gets to it, so an exact match in an earlier
            // group spares the later ones.
            cgLoadNode(list, 1, 0);
            list = cgGetChild(list);
        }
        for (void *n = list; n && !found; n = cgGetSibling(n)) {
            const char *name = cgGetNodeName(n);
            if (!name)
                continue;
            if (pending) {
                char fs[FST_FS_SIZE], p[FST_PATH_SIZE];
                if (cgGetFilespacePath(n, 1, fs, p, nullptr, nullptr) == 0 && strStrCmpFS(fs, wanted) == 0) {
                    // The rest after "}:" starts at its first delimiter.
                    const char *rest = std::strstr(path, "}:") + 2;
                    const char *slash = std::strchr(rest, '/');
                    size_t nl = std::strlen(name), rl = slash ? std::strlen(slash) : 0;
                    // Written in place only when it fits where the longer "{...}:" form was
                    // (the caller's buffer size is not known here).
                    if (nl + rl <= std::strlen(path)) {
                        // For "{/home}:/docs" and a node named "/home" this leaves "/home/docs",
                        // 10 characters where 13 were. The tail moves first, with memmove, because
                        // source and target can overlap and a long name could overwrite the tail.
                        if (slash)
                            std::memmove(path + nl, slash, rl);
                        std::memcpy(path, name, nl);
                        path[nl + rl] = '\0';
                    }
                    pending = false;
                }
            }
            // Compared after the rewriting above, so "{/home}:" can match its node in the same
            // round.
            if (strStrCmpFS(path, name) == 0) {
                found = n;
                break;
            }
            // The delimiter check keeps "/home" from claiming "/home2"; a name of length 1 is
            // exempt, as "/" is followed directly by a name. For "/home/docs", "/home" beats "/"
            // by its length.
            size_t L = std::strlen(name);
            if (strStrnCmpFS(path, name, L) == 0 && std::strlen(path) >= L && L > bestLen &&
                (path[L] == '/' || L == 1)) {
                best = n;
                bestLen = L;
            }
        }
    }
    if (found)
        return found;
    if (!best)
        return nullptr;
    void *cur = best;
    const char *rest = path;
    // Components are compared with their leading slash. Under "/home" the path "/home/docs" leaves
    // "/docs", while under "/" the whole of "/etc" must stay, or its slash would be lost.
    if (std::strcmp(cgGetNodeName(best), "/") != 0)
        rest += bestLen;
    // A single slash at the end is ignored.
    while (rest[0] == '/' && rest[1] != '\0') {
        const char *next = std::strchr(rest + 1, '/');
        size_t len = next ? size_t(next - rest) : std::strlen(rest);
        char comp[FST_PATH_SIZE];
        if (len >= sizeof comp)
            return nullptr;
        std::memcpy(comp, rest, len);
        comp[len] = '\0';
        cgLoadNode(cur, 1, 0);
        void *hit = nullptr;
        // Only children are searched, not pets, so a path that ends in a file name gives null.
        for (void *c = cgGetChild(cur); c && !hit; c = cgGetSibling(c))
            if (strStrCmpFS(cgGetNodeName(c), comp) == 0)
                hit = c;
        if (!hit)
            return nullptr;
        cur = hit;
        rest += len;
    }
    return cur;
}
