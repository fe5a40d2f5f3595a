// DcgServerFileSystemTree: file spaces from the server correlation table; directories by backup queries or the subdirectory listing, files by backup queries, with the point in time.
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/hub/guiseams.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/unx/psattrib.h"
#include "common/unx/psuser.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"

namespace {
bool lowestDate(const hvDate_t &d)
{
    return d.year == 0 && d.mon == 0 && d.day == 0 && d.hour == 0 && d.min == 0 && d.sec == 0;
}
}  // namespace

const DcgEntryVerbs DcgServerFileSystemTree::backupVerbs = {backupQuery, backupNext};

const char *DcgServerFileSystemTree::sessionText(Sess_o *s, uint8 id)
{
    const char *t = s ? s->sessGetString(s, id) : nullptr;
    return t ? t : "";
}

DcgServerFileSystemTree::DcgServerFileSystemTree(Sess_o *s, cliFuncState_t fs)
    : DcgFileSystemTree(fs), session(s), queryAttr{1, {}}, corrTable(new_CorrSTable(s, sessionText(s, SATTR_ACCESSNODE)))
{
}

DcgServerFileSystemTree::~DcgServerFileSystemTree()
{
    if (corrTable)
        delete_CorrSTable(corrTable);
}

CorrSTable *DcgServerFileSystemTree::cgGetCorrTable() { return corrTable; }

void DcgServerFileSystemTree::cgSetQueryAttributes(serverTreeQueryAttr_t attr) { queryAttr = attr; }

DcgBaseNode *DcgServerFileSystemTree::cgCreateVolNode(corrSInfo_t *entry, hvSelState_t state)
{
    if (!entry || !corrTable)
        return nullptr;
    return newVolume(corrTable->ctGetFilespaceName(corrTable, entry), entry, state);
}

unsigned int DcgServerFileSystemTree::cgAppendVol(void *node, char *fs, void **pFsId)
{
    corrSInfo_t *entry = static_cast<corrSInfo_t *>(volEntry(node));
    if (!entry || !corrTable)
        return DcgFileSystemTree::cgAppendVol(node, fs, pFsId);
    return appendVolText(entry, corrTable->ctGetFsAccess(corrTable, entry), fs, pFsId);
}

bool DcgServerFileSystemTree::sessionJustUsed()
{
    if (!answered)
        return false;
    timeValue now;
    hvClockSource(&now);
    const int64 us = (now.sec - lastAnswer.sec) * 1000000 + (now.usec - lastAnswer.usec);
    return us >= 0 && us < 1000000;
}

unsigned int DcgServerFileSystemTree::cgGetNodeEntries(void *node, unsigned char mode)
{
    // The check finds a dead session before a load, at a round trip per directory; while
    // loads follow one another (a tree opened whole) the last answer has just shown it alive,
    // and a session lost meanwhile fails the load's query all the same.
    if (!sessionJustUsed()) {
        RetCode rc = CheckSession(session, 0);
        if (rc)
            return rc;
    }
    const unsigned int before = queries;
    unsigned int rc = 0;
    switch (cgGetNodeType(node)) {
    case DCG_NODE_MACHINE: rc = cgGetFilespaceEntries(node); break;
    case DCG_NODE_VOLUME:
    case DCG_NODE_DIRECTORY:
    case DCG_NODE_FILE: rc = cgGetFileEntries(node, mode); break;
    default: return 0;
    }
    if (queries != before) {
        answered = rc == 0;
        if (answered)
            hvClockSource(&lastAnswer);
    }
    return rc;
}

unsigned int DcgServerFileSystemTree::cgGetFilespaceEntries(void *machine)
{
    DcgBaseNode *m = cgGetDataItem(machine);
    if (!m || !corrTable)
        return RC_NO_MEMORY;
    if (cgNotifyLoad(m->name, 0) == RC_USER_QUIT)
        return RC_USER_QUIT;
    RetCode rc = corrTable->ctGetTable(corrTable);
    queries++;
    if (rc) {
        // A refusal (another node's data without an access rule) or a failed query is shown,
        // not left as a node without file spaces.
        if (GuiPrompts *prompts = guiPrompts())
            prompts->alertNLS(uint16(DpsRCMap::ciMap(int(rc))), 1, nullptr);
        return rc;
    }
    int count = 0;
    for (corrSInfo_t *e = corrTable->ctGetNextItem(corrTable, nullptr); e; e = corrTable->ctGetNextItem(corrTable, e)) {
        DcgBaseNode *v = cgCreateVolNode(e, m->selState);
        if (!v || !cgInsChild(machine, v))
            continue;
        if (cgNotifyLoad(m->name, ++count) == RC_USER_QUIT)
            return RC_USER_QUIT;
    }
    return 0;
}

bool DcgServerFileSystemTree::ownData()
{
    const bool mayList = session->sessTestFuncMap(session, LIST_FUNC_ARCHDESC) || psGetRealUid() == 0;
    return mayList && std::strcmp(sessionText(session, SATTR_ACCESSNODE), sessionText(session, SATTR_NODENAME)) == 0 &&
           std::strcmp(sessionText(session, SATTR_ACCESSOWNER), sessionText(session, SATTR_OWNER)) == 0;
}

void *DcgServerFileSystemTree::placeDirectory(void *node, void *prev, char *name, Attrib *attrib, ServerAttrib *sAttr,
                                              hvSelState_t state, bool merge)
{
    if (merge) {
        if (void *old = cgIsDirUnique(node, name)) {
            DcgFileNode *d = static_cast<DcgFileNode *>(cgGetDataItem(old));
            // The version inserted last describes the directory.
            if (sAttr && (!d->serverAttrib || std::memcmp(&sAttr->insDate, &d->serverAttrib->insDate, sizeof(nfDate)) > 0)) {
                d->attrib = nullptr;
                d->serverAttrib = nullptr;
                copyAttribs(d, attrib, sAttr);
            }
            return prev;
        }
    }
    return appendEntry(node, prev, cgCreateDirNode(name, attrib, sAttr, 1, state), false);
}

unsigned int DcgServerFileSystemTree::listSubdirectories(void *node, uint32 fsID, const char *path, const char *shown,
                                                         hvSelState_t state, int *count)
{
    // Another node's or owner's data: the whole directory tree at once, placed by level.
    char listPath[LIST_PATH_SIZE];
    strCopyTrunc(listPath, sizeof listPath, path);
    const char *name = nullptr;
    Attrib *a = nullptr;
    ServerAttrib *s = nullptr;
    uint32 total = 0;
    RetCode rc = hlGetFirstServSubDir(session, LIST_KIND_BACKUP, fsID, queryAttr.objState, listPath, sizeof listPath,
                                      &name, &a, &s, &total, sessionText(session, SATTR_ACCESSNODE),
                                      sessionText(session, SATTR_ACCESSOWNER), nullptr);
    queries++;
    if (rc == RC_NOTHING_FOUND)
        return 0;
    if (rc)
        return rc;
    enum { MAX_DEPTH = 512 };
    void *last[MAX_DEPTH + 1] = {};
    last[0] = node;
    int depth = 0, lastSibling = 0, deepest = 0;
    // The first answer is the directory the listing starts at: the node itself.
    while ((rc = hlGetNextServSubDir(listPath, sizeof listPath, &name, &a, &s, &depth, &lastSibling)) == 0) {
        if (depth < 1 || depth > MAX_DEPTH || !last[depth - 1] || !name || !name[0])
            continue;
        for (int d = depth + 1; d <= deepest; d++)
            last[d] = nullptr;
        deepest = depth;
        DcgBaseNode *rec = cgCreateDirNode(const_cast<char *>(name), a, s, 1, state);
        if (!rec)
            continue;
        void *l = last[depth] ? cgInsSibling(last[depth], rec) : cgInsChild(last[depth - 1], rec);
        if (!l)
            continue;
        // Its files are read when it is opened.
        rec->flags |= NODE_CHILDREN_LOADED;
        last[depth] = l;
        if (cgNotifyLoad(const_cast<char *>(shown), ++*count) != 0) {
            hlEndListing();
            return RC_USER_QUIT;
        }
    }
    return rc == RC_FINISHED || rc == RC_NOTHING_FOUND ? 0 : rc;
}

RetCode DcgServerFileSystemTree::backupQuery(DcgServerFileSystemTree *t, fileSpec_t *spec, uint8 objType,
                                             const char *owner)
{
    // The point in time goes with every query of the load; the lowest date asks for none.
    nfDate pit;
    dateHvdateToNfdate(&t->queryAttr.pitDate, &pit);
    return cuBackQry(t->session, sessionText(t->session, SATTR_ACCESSNODE), spec, objType, 0, 0, owner,
                     t->queryAttr.objState, 1, lowestDate(t->queryAttr.pitDate) ? nullptr : &pit);
}

RetCode DcgServerFileSystemTree::backupNext(DcgServerFileSystemTree *t, char *path, char *name, Attrib *attrib,
                                            ServerAttrib *sAttr)
{
    uint32 got = 0;
    return cuGetBackQryResp(t->session, &got, path, LIST_PATH_SIZE, name, LIST_PATH_SIZE, attrib, sAttr);
}

unsigned int DcgServerFileSystemTree::cgGetFileEntries(void *node, unsigned char mode)
{
    return readEntries(node, mode, backupVerbs, (mode & 1) && ownData(), queryAttr.objState == 255);
}

unsigned int DcgServerFileSystemTree::startLoad(void *node, char *fs, char *path, char *shown, uint32 *fsID)
{
    void *entry = nullptr;
    unsigned int rc = cgGetFilespacePath(node, 1, fs, path, nullptr, &entry);
    if (rc)
        return rc;
    displayPath(fs, path, shown, FST_FS_SIZE + FST_PATH_SIZE);
    if (cgNotifyLoad(shown, 0) == RC_USER_QUIT)
        return RC_USER_QUIT;
    *fsID = corrTable->ctGetfsID(corrTable, static_cast<corrSInfo_t *>(entry));
    return 0;
}

unsigned int DcgServerFileSystemTree::readEntries(void *node, unsigned char mode, const DcgEntryVerbs &verbs,
                                                  bool dirsByQuery, bool merge)
{
    const hvSelState_t state = cgGetSelectionState(node);
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE], shown[FST_FS_SIZE + FST_PATH_SIZE];
    uint32 fsID = 0;
    unsigned int rc = startLoad(node, fs, path, shown, &fsID);
    if (rc)
        return rc;
    int count = 0;
    char hl[LIST_PATH_SIZE], ll[LIST_PATH_SIZE];
    Attrib a;
    ServerAttrib s;
    auto query = [&](uint8 objType, const char *owner) -> RetCode {
        fileSpec_t *spec = fmNewFileSpec(fs, path, "/*");
        if (!spec)
            return RC_NO_MEMORY;
        fmSetfsID(spec, fsID);
        RetCode r = cuBeginTxn(session);
        if (!r)
            r = verbs.query(this, spec, objType, owner);
        queries++;
        fmDeleteFileSpec(spec);
        return r;
    };
    auto next = [&]() { return verbs.next(this, hl, ll, &a, &s); };
    // After a stop the rest of the answer is read, so that the session stays in step.
    auto drain = [&]() {
        while (next() == 0) {
        }
    };
    if ((mode & 1) && !dirsByQuery) {
        RetCode r = listSubdirectories(node, fsID, path, shown, state, &count);
        if (r)
            return r;
    } else if (mode & 1) {
        RetCode r = query(CU_OBJ_DIR, "*");
        if (r)
            return r;
        void *prev = nullptr;
        while ((r = next()) == 0) {
            if (std::strcmp(ll, "/") == 0 || !ll[0])
                continue;   // the file space's root object is the volume itself
            void *l = placeDirectory(node, prev, ll, &a, &s, state, merge);
            if (!l || l == prev)
                continue;
            prev = l;
            if (cgNotifyLoad(shown, ++count) != 0) {
                drain();
                return RC_USER_QUIT;
            }
        }
        if (r != RC_FINISHED && r != RC_NOTHING_FOUND)
            return r;
    }
    if (mode & 2) {
        RetCode r = query(CU_OBJ_FILE, sessionText(session, SATTR_ACCESSOWNER));
        if (r)
            return r;
        void *prev = nullptr;
        while ((r = next()) == 0) {
            void *l = appendEntry(node, prev, cgCreateFileNode(ll, &a, &s, state), true);
            if (!l)
                continue;
            prev = l;
            if (cgNotifyLoad(shown, ++count) == RC_USER_QUIT) {
                drain();
                return RC_USER_QUIT;
            }
        }
        if (r != RC_FINISHED && r != RC_NOTHING_FOUND)
            return r;
    }
    return 0;
}

unsigned int DcgServerFileSystemTree::cgLoadNodesRecursiv(void *link, hvBool_t bNotify)
{
    DcgBaseNode *d = link ? cgGetDataItem(link) : nullptr;
    const uint8_t type = link ? cgGetNodeType(link) : 0;
    // With notification every load reports itself and runs the filter: per node, as before.
    if (d && !bNotify && !busy && (type == DCG_NODE_VOLUME || type == DCG_NODE_DIRECTORY) &&
        !(d->flags & (NODE_CHILDREN_LOADED | NODE_PETS_LOADED)) && ownData()) {
        if (!sessionJustUsed()) {
            RetCode rc = CheckSession(session, 0);
            if (rc)
                return rc;
        }
        busy = 1;
        unsigned int rc = loadSubtree(link);
        busy = 0;
        answered = rc == 0;
        if (answered)
            hvClockSource(&lastAnswer);
        if (rc)
            return rc;
    }
    return DcgFileSystemTree::cgLoadNodesRecursiv(link, bNotify);
}

unsigned int DcgServerFileSystemTree::loadSubtree(void *node)
{
    const hvSelState_t state = cgGetSelectionState(node);
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE], shown[FST_FS_SIZE + FST_PATH_SIZE];
    uint32 fsID = 0;
    unsigned int rc = startLoad(node, fs, path, shown, &fsID);
    if (rc)
        return rc;
    const std::string top = path, below = top + "/*";
    const bool merge = queryAttr.objState == 255;
    char hl[LIST_PATH_SIZE], ll[LIST_PATH_SIZE];
    Attrib a;
    ServerAttrib s;
    // One answer of a query: the directory it belongs to is node itself for the query of
    // node's level, else the directory its high-level name names.
    struct Answer {
        std::string hl, ll;
        Attrib a = {};
        ServerAttrib s = {};
        bool atTop = false;
    };
    // deep: below node's level, else at it. take gets each answer and false to stop, after
    // which the rest is read, so that the session stays in step.
    bool stopped = false;
    auto read = [&](uint8 objType, const char *owner, bool deep, const auto &take) -> RetCode {
        fileSpec_t *spec = fmNewFileSpec(fs, deep ? below.c_str() : top.c_str(), "/*");
        if (!spec)
            return RC_NO_MEMORY;
        fmSetfsID(spec, fsID);
        RetCode r = cuBeginTxn(session);
        if (!r)
            r = backupQuery(this, spec, objType, owner);
        queries++;
        fmDeleteFileSpec(spec);
        if (r)
            return r;
        while ((r = backupNext(this, hl, ll, &a, &s)) == 0)
            if (!stopped && !take(!deep))
                stopped = true;
        if (r != RC_FINISHED && r != RC_NOTHING_FOUND)
            return r;
        return stopped ? RC_USER_QUIT : RC_OK;
    };
    // Directories are placed once all are read (a parent before its children); files as
    // they come, every directory being there by then.
    std::vector<Answer> dirs;
    auto keepDir = [&](bool atTop) {
        dirs.push_back({hl, ll, a, s, atTop});
        return true;
    };
    RetCode r = read(CU_OBJ_DIR, "*", false, keepDir);
    if (!r)
        r = read(CU_OBJ_DIR, "*", true, keepDir);
    if (r)
        return r;

    // A directory's path is its parent's path and its own name, as its own load asks for it.
    struct Slot {
        void *node = nullptr;
        void *lastChild = nullptr;
        void *lastPet = nullptr;
    };
    std::unordered_map<std::string, Slot> byPath;
    byPath.emplace(top, Slot{node, nullptr, nullptr});
    std::vector<void *> placed{node};
    // A parent's answers come before its children's when ordered by high-level name (the
    // parent's path is a prefix of theirs); the order within one directory is kept.
    std::stable_sort(dirs.begin(), dirs.end(), [](const Answer &x, const Answer &y) {
        return x.atTop != y.atTop ? x.atTop : !x.atTop && x.hl < y.hl;
    });
    auto parentOf = [&](bool atTop, const std::string &parentPath) -> Slot * {
        auto it = byPath.find(atTop ? top : parentPath);
        // Below a directory the server keeps no directory object for: not shown, as its
        // own load would not reach it.
        return it == byPath.end() ? nullptr : &it->second;
    };
    int count = 0;
    for (Answer &x : dirs) {
        if (x.ll == "/" || x.ll.empty())
            continue;   // the file space's root object is the volume itself
        Slot *p = parentOf(x.atTop, x.hl);
        if (!p)
            continue;
        std::string key = (x.atTop ? top : x.hl) + x.ll;
        void *l = placeDirectory(p->node, p->lastChild, x.ll.data(), &x.a, &x.s, state, merge);
        if (!l || l == p->lastChild)
            continue;
        p->lastChild = l;
        byPath.emplace(std::move(key), Slot{l, nullptr, nullptr});
        placed.push_back(l);
        if (cgNotifyLoad(shown, ++count) != 0)
            return RC_USER_QUIT;
    }
    auto placeFile = [&](bool atTop) {
        Slot *p = parentOf(atTop, hl);
        if (!p)
            return true;
        void *l = appendEntry(p->node, p->lastPet, cgCreateFileNode(ll, &a, &s, state), true);
        if (!l)
            return true;
        p->lastPet = l;
        return cgNotifyLoad(shown, ++count) != RC_USER_QUIT;
    };
    const char *owner = sessionText(session, SATTR_ACCESSOWNER);
    r = read(CU_OBJ_FILE, owner, false, placeFile);
    if (!r)
        r = read(CU_OBJ_FILE, owner, true, placeFile);
    if (r)
        return r;
    for (void *n : placed) {
        DcgBaseNode *d = cgGetDataItem(n);
        d->flags |= NODE_CHILDREN_LOADED | NODE_PETS_LOADED | NODE_LOADED;
        // As after a load of its own: an empty node shows no expand mark.
        if (!(styleFlags & STYLE_ALWAYS_EXPANDABLE) && !cgGetChild(n) && !cgGetPet(n))
            d->flags &= uint16_t(~NODE_COLLAPSABLE);
    }
    return 0;
}

int DcgServerFileSystemTree::cgPrepareNodesForOperation()
{
    void *machine = cgGetRoot();
    if (!machine || cgGetNodeType(machine) != DCG_NODE_MACHINE)
        return 0;
    return int(openWholeSelection(machine));
}
