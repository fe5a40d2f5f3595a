// DcgFilterEngine: matching a pet against the criteria, walking a subtree to filter or to search it, undoing a filter and repairing selection states.
#include "client/comgui/find/dcgfilter.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/tree/dcgfstree.h"
#include "common/cu/cucvt.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psattrib.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"
#include "common/ut/veqmatch.h"

namespace {
const DcgCriteriaRow nameRows[] = {{15694, 1}, {15695, 2}, {15696, 3}, {15697, 4}, {15698, 5}, {15699, 6}};
const DcgCriteriaRow sizeRows[] = {{15700, 1}, {15701, 2}, {15702, 3}};
const DcgCriteriaRow typeRows[] = {{15705, 1}, {15706, 2}, {15707, 3}};
const DcgCriteriaRow dateRows[] = {{15723, 1}, {15724, 2}, {15725, 3}, {15726, 4}, {15727, 5}};
const DcgCriteriaRow ampmRows[] = {{15735, 1}, {15736, 2}};
// cgGetCriteria indexes this by kind, 0 to 4, so the order is part of its contract. Each count
// must equal the number of rows in its array.
const DcgCriteriaTable criteriaTables[] = {
    {nameRows, 6}, {sizeRows, 3}, {typeRows, 3}, {dateRows, 5}, {ampmRows, 2},
};

// The NLS table is filled at start-up; before that (in tools) the byte functions stand in.
int nlsStrnCmp(const char *a, const char *b, size_t n) { return nls.StrnCmp ? nls.StrnCmp(a, b, n) : std::strncmp(a, b, n); }
int nlsStrCmp(const char *a, const char *b) { return nls.StrCmp ? nls.StrCmp(a, b) : std::strcmp(a, b); }
const char *nlsStrStr(const char *s, const char *sub) { return nls.StrStr ? nls.StrStr(s, sub) : std::strstr(s, sub); }
const char *nlsCharAdv(const char *p) { return nls.CharAdv ? nls.CharAdv(p) : p + 1; }

const Attrib *attribOf(DcgBaseNode *data)
{
    // The kind is tested before the cast: only directory and file nodes are treated as
    // DcgFileNode. The result may still be null when the node has no attributes.
    if (!data || (data->nodeType != DCG_NODE_DIRECTORY && data->nodeType != DCG_NODE_FILE))
        return nullptr;
    return static_cast<DcgFileNode *>(data)->attrib;
}

void appendBounded(char *buf, size_t size, const char *text)
{
    size_t have = std::strlen(buf), n = std::strlen(text);
    // Cuts the text so that the terminator still fits. With size 8, 5 bytes present and 6 to add,
    // n becomes 2 and the terminator lands at index 7.
    if (have + n >= size)
        n = have < size - 1 ? size - 1 - have : 0;
    std::memcpy(buf + have, text, n);
    buf[have + n] = '\0';
}
}  // namespace

DcgFilterEngine::DcgFilterEngine(DcgFileSystemTree *t)
    : DFilterExtension(t), operationType(t ? t->cgGetOperationType() : FUNC_BACKUP), fsTree(t)
{
    std::snprintf(pattern, sizeof pattern, "%c", 42);
    dateLocal(&insDateFrom);
    insDateTo = insDateFrom;
}

const DcgCriteriaTable *DcgFilterEngine::cgGetCriteria(int kind)
{
    return kind >= 0 && kind < 5 ? &criteriaTables[kind] : nullptr;
}

// ---------------------------------------------------------------- criteria

int DcgFilterEngine::cgSetFileMask(const char *mask, unsigned char mode)
{
    // maskText keeps what the caller gave, for cgGetFileMask, while pattern is what MatchesMask
    // compares. They differ in NAME_MODE_ANY, where the mask is kept but ignored. An empty pattern
    // counts as wildcarded in every mode, so an empty mask with NAME_MODE_BEGINS lets all names
    // through. The result is the length of pattern, not of the mask.
    nameWildcarded = 0;
    nameMode = mode;
    strCopyTrunc(maskText, sizeof maskText, mask ? mask : "");
    if (mode == NAME_MODE_ANY) {
        std::snprintf(pattern, sizeof pattern, "%c", 42);
        nameWildcarded = 1;
    } else {
        strCopyTrunc(pattern, sizeof pattern, maskText);
    }
    if (!pattern[0])
        nameWildcarded = 1;
    return int(std::strlen(pattern));
}

char *DcgFilterEngine::cgGetFileMask(unsigned char *pMode)
{
    if (pMode)
        *pMode = nameMode;
    return maskText;
}

void DcgFilterEngine::cgSetSpecSize(uint64 sizeKB, unsigned char mode)
{
    specSize = sizeKB;
    sizeMode = mode;
}

uint64 DcgFilterEngine::cgGetSpecSize(unsigned char *pMode)
{
    if (pMode)
        *pMode = sizeMode;
    return specSize;
}

void DcgFilterEngine::cgSetInsDates(const nfDate *from, const nfDate *to, unsigned char mode)
{
    // Both dates are read without a test and must not be null, even for DATE_MODE_ANY.
    insDateFrom = *from;
    insDateTo = *to;
    insDateMode = mode;
}

void DcgFilterEngine::cgGetInsDates(nfDate *from, nfDate *to, unsigned char *pMode)
{
    *from = insDateFrom;
    *to = insDateTo;
    if (pMode)
        *pMode = insDateMode;
}

void DcgFilterEngine::cgActivityCallback(DcgActivityCallback_t fn, void *data)
{
    activityCallback = fn;
    activityData = data;
}

char *DcgFilterEngine::cgGetStartDir(char *buf, hvBool_t bEmptyIfNone)
{
    // buf must hold FILTER_PATH_SIZE bytes, the bound used by the copies below. It is emptied
    // first, so that the early returns leave a valid text.
    buf[0] = '\0';
    if (!startNode || !fsTree)
        return buf;
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE];
    if (fsTree->cgGetFilespacePath(startNode, 1, fs, path, nullptr, nullptr) != 0)
        return buf;
    // No file space means the start lies above that level: the answer is the node's own name, or
    // stays empty when the caller asked for that.
    if (!fs[0]) {
        if (!bEmptyIfNone)
            strCopyTrunc(buf, FILTER_PATH_SIZE, fsTree->cgGetNodeName(startNode));
    } else if (std::strcmp(fs, "/") == 0) {
        // The root file space is left out, since the path brings its own slash: "/" with "/home"
        // gives "/home", while "/usr" with "/lib" gives "/usr/lib".
        strCopyTrunc(buf, FILTER_PATH_SIZE, path[0] ? path : "/");
    } else {
        strCopyTrunc(buf, FILTER_PATH_SIZE, fs);
        appendBounded(buf, FILTER_PATH_SIZE, path);
    }
    return buf;
}

bool DcgFilterEngine::criteriaRestrictNothing()
{
    // The size mode counts as well as the size: 0 KB with SIZE_MODE_AT_MOST is a real restriction,
    // as it lets through only sizes below 1024 bytes.
    return nameWildcarded && specSize == 0 && sizeMode == SIZE_MODE_AT_LEAST && insDateMode == DATE_MODE_ANY &&
           specType == TYPE_ALL && ExtIsFullyWildcarded();
}

hvBool_t DcgFilterEngine::cgIsFullyWildcarded() { return criteriaRestrictNothing() ? 1 : 0; }

bool DcgFilterEngine::inSubtree(void *node, void *top)
{
    for (void *n = node; n; n = fsTree->cgGetParent(n))
        if (n == top)
            return true;
    return false;
}

hvBool_t DcgFilterEngine::cgNodeIsFiltered(void *node)
{
    if (!startNode || !fsTree || !inSubtree(node, startNode))
        return 0;
    // Answers 1 also when the criteria are open now but the last filter's were not: files may
    // still be hidden, and cgDoFilter must walk the subtree to show them.
    return lastFilterAllMatch && cgIsFullyWildcarded() ? 0 : 1;
}

// ---------------------------------------------------------------- matching

hvBool_t DcgFilterEngine::MatchesDate(nfDate *date, nfDate *from, nfDate *to, unsigned char mode)
{
    switch (mode) {
    case DATE_MODE_ANY: return 1;
    // BEFORE and AFTER compare with from alone; to matters only for DATE_MODE_BETWEEN.
    case DATE_MODE_BEFORE: return dateCmp(date, from) < 0;
    case DATE_MODE_AFTER: return dateCmp(date, from) > 0;
    case DATE_MODE_DAY: {
        // The time of day is cleared in copies, so that two moments of one day compare equal and
        // the node's own date is not changed.
        nfDate a = *date, b = *from;
        a.hour = a.min = a.sec = 0;
        b.hour = b.min = b.sec = 0;
        return dateCmp(&a, &b) == 0;
    }
    case DATE_MODE_BETWEEN:
        // The range may be given in either order.
        return (dateCmp(from, date) <= 0 && dateCmp(date, to) <= 0) ||
               (dateCmp(to, date) <= 0 && dateCmp(date, from) <= 0);
    default: return 0;
    }
}

hvBool_t DcgFilterEngine::MatchesMask(const char *name)
{
    if (nameWildcarded)
        return 1;
    if (!name)
        return 0;
    // Leading slashes are not part of the compared name: "/report.txt" begins with "rep".
    while (*name == '/')
        name++;
    const size_t nameLen = std::strlen(name), patLen = std::strlen(pattern);
    switch (nameMode) {
    case NAME_MODE_WILDCARD: {
        // EncodePattern gets a copy to work on, so pattern stays as it was set for the next node.
        char encoded[FILTER_PATTERN_SIZE];
        std::memcpy(encoded, pattern, patLen + 1);
        EncodePattern(reinterpret_cast<uint8 *>(encoded), int32(patLen));
        return Match(name, nameLen, encoded, patLen);
    }
    case NAME_MODE_BEGINS:
        return patLen > 0 && nameLen >= patLen && nlsStrnCmp(name, pattern, patLen) == 0;
    case NAME_MODE_ENDS: {
        if (patLen == 0 || nameLen < patLen)
            return 0;
        // Advanced character by character, so that the tail starts on a character boundary.
        const char *p = name;
        // With name "abcde" and pattern "de", p moves on until "de" is left, and the two are
        // compared. If a step over a multibyte character leaves fewer bytes than the pattern has,
        // the length test below answers no match.
        while (*p && std::strlen(p) > patLen)
            p = nlsCharAdv(p);
        return std::strlen(p) == patLen && nlsStrCmp(p, pattern) == 0;
    }
    case NAME_MODE_CONTAINS: return nlsStrStr(name, pattern) != nullptr;
    case NAME_MODE_EQUALS: return nlsStrCmp(name, pattern) == 0;
    default: return 0;
    }
}

hvBool_t DcgFilterEngine::MatchesFileType(DcgBaseNode *data)
{
    if (specType == TYPE_ALL)
        return 1;
    const Attrib *a = attribOf(data);
    // The attributes decide when there are any; otherwise the node's kind does.
    const bool dir = a ? OBJ_KIND(a->objType) == OBJ_KIND_DIR : data && data->nodeType == DCG_NODE_DIRECTORY;
    if (specType == TYPE_NOT_DIRECTORIES)
        return !dir;
    if (specType == TYPE_DIRECTORIES)
        return dir;
    return 0;
}

hvBool_t DcgFilterEngine::MatchesSize(DcgBaseNode *data)
{
    const Attrib *a = attribOf(data);
    // Whole kilobytes, rounded down: 1023 bytes give 0 and 1536 give 1, so SIZE_MODE_EQUAL with 1
    // takes 1024 to 2047 bytes. A node without attributes counts as 0 KB.
    const uint64 kb = a ? uint64(a->size) >> 10 : 0;
    switch (sizeMode) {
    case SIZE_MODE_AT_LEAST: return kb >= specSize;
    case SIZE_MODE_EQUAL: return kb == specSize;
    case SIZE_MODE_AT_MOST: return kb <= specSize;
    default: return 0;
    }
}

hvBool_t DcgFilterEngine::MatchesInsDate(DcgBaseNode *data)
{
    if (insDateMode == DATE_MODE_ANY)
        return 1;
    if (!data || (data->nodeType != DCG_NODE_DIRECTORY && data->nodeType != DCG_NODE_FILE))
        return 0;
    ServerAttrib *s = static_cast<DcgFileNode *>(data)->serverAttrib;
    // A node without a server record has no date to compare, so any mode but DATE_MODE_ANY turns
    // it away.
    if (!s)
        return 0;
    return MatchesDate(&s->insDate, &insDateFrom, &insDateTo, insDateMode);
}

hvBool_t DcgFilterEngine::NodeMatches(DcgBaseNode *data, hvBool_t bImplicitOnly)
{
    // While allMatch is 1 the user's criteria are bypassed and MatchImplicit alone decides.
    // cgDoFilter uses this to show files again.
    if (bImplicitOnly || allMatch == 1)
        return MatchImplicit(data);
    if (!MatchesExtendedSpec(data) || !MatchesFileType(data) || !MatchesSize(data))
        return 0;
    // The date criterion counts for restore and retrieve only; for other operations it is ignored
    // even when set.
    if ((operationType == FUNC_RESTORE || operationType == FUNC_RETRIEVE) && !MatchesInsDate(data))
        return 0;
    return MatchesMask(data ? data->name : nullptr);
}

// ---------------------------------------------------------------- walking

void DcgFilterEngine::ModifyNode(void *node, hvBool_t bMatch, hvBool_t bImplicit)
{
    // A file that a filter hides also loses its selection, so it does not stay marked out of
    // sight. A search leaves selection and visibility alone and sets only the match mark; an
    // implicit-only walk keeps the selection too.
    if (!searchMode && !bMatch && !bImplicit)
        fsTree->cgSetSelectionState(node, SEL_NONE, 0);
    if (searchMode)
        fsTree->cgSetMatch(node, bMatch);
    else
        fsTree->cgSetVisibility(node, bMatch);
}

void DcgFilterEngine::ActivityInit()
{
    // The walk extends pathBuf as it goes down, so the start path must be in place, and goOn set,
    // before TraverseTree is called.
    cgGetStartDir(pathBuf, 1);
    examined = 0;
    matched = 0;
    goOn = 1;
}

int DcgFilterEngine::TraverseTree(void *node, hvBool_t bImplicitOnly)
{
    // The outermost call walks the node it is given; the lists below it are walked whole.
    return walk(node, bImplicitOnly, false);
}

int DcgFilterEngine::walk(void *node, hvBool_t bImplicitOnly, bool siblings)
{
    int any = 0;
    const char *slash = std::strrchr(pathBuf, '/');
    // Where the last path component begins. A sibling's name replaces it from there: with
    // "/home/ann" cut is 5, and the next name "/bob" gives "/home/bob".
    const size_t cut = slash ? size_t(slash - pathBuf) : std::strlen(pathBuf);
    // With siblings false, or in an implicit-only walk, the loop ends after the given node.
    for (void *n = node; n && goOn; n = siblings && !bImplicitOnly ? fsTree->cgGetSibling(n) : nullptr) {
        int here = 0;
        // Only a search loads nodes as it goes; a filter works on what the tree already holds.
        if (searchMode)
            fsTree->cgLoadNode(n, 1, 0);
        for (void *p = fsTree->cgGetPet(n); p; p = fsTree->cgGetSibling(p)) {
            if (NodeMatches(fsTree->cgGetDataItem(p), bImplicitOnly)) {
                matched++;
                ModifyNode(p, 1, 0);
                here = 1;
            } else {
                ModifyNode(p, 0, bImplicitOnly);
            }
            examined++;
            // Every tenth file the walk reports its progress, or gives way to other work when no
            // callback is set.
            if (examined % 10 == 0) {
                if (!activityCallback) {
                    SwitchProcess(0);
                } else {
                    char shown[FILTER_PATH_SIZE];
                    // strCompressPathName shortens the text in place, so it gets a copy; pathBuf
                    // is still needed for the rest of the walk.
                    std::memcpy(shown, pathBuf, sizeof shown);
                    strCompressPathName(shown, 50);
                    // A callback answer of 0 clears goOn, which ends the walk at every level.
                    // Nodes already handled keep their new state, and the directories being walked
                    // are left without a match mark.
                    goOn = activityCallback(shown, examined, matched, activityData) ? 1 : 0;
                    if (!goOn)
                        return any | here;
                }
            }
        }
        void *child = fsTree->cgGetChild(n);
        if (child && !bImplicitOnly) {
            // The length is kept because the walk below appends to pathBuf and swaps sibling names
            // in it; cutting back to len undoes all of that.
            const size_t len = std::strlen(pathBuf);
            const char *cname = fsTree->cgGetNodeName(child);
            if (activityCallback && cname && cname[0] == '/')
                appendBounded(pathBuf, sizeof pathBuf, cname);
            if (walk(child, 0, true))
                here = 1;
            pathBuf[len] = '\0';
            if (!goOn)
                return any | here;
        }
        // In a search a directory counts as matching when something below it does, which marks the
        // way down to a match. A filter changes only the files and leaves the directories as they
        // are.
        if (searchMode)
            ModifyNode(n, here, 0);
        any |= here;
        // Siblings of the start node lie outside the filtered subtree, so the walk must not go on
        // to them.
        if (n == startNode)
            break;
        void *next = siblings ? fsTree->cgGetSibling(n) : nullptr;
        if (next && activityCallback) {
            pathBuf[cut] = '\0';
            const char *nname = fsTree->cgGetNodeName(next);
            if (nname)
                appendBounded(pathBuf, sizeof pathBuf, nname);
        }
    }
    return any;
}

void DcgFilterEngine::ChangeSelState(void *node)
{
    DcgBaseNode *d = fsTree->cgGetDataItem(node);
    // Only a loaded directory marked SEL_FULL or SEL_ALL can claim more than its files bear out;
    // others are left as they are.
    if (!d || !(d->flags & NODE_LOADED) || (d->selState != SEL_FULL && d->selState != SEL_ALL))
        return;
    int zero = 0, other = 0;
    for (void *p = fsTree->cgGetPet(node); p; p = fsTree->cgGetSibling(p))
        (fsTree->cgGetSelectionState(p) == SEL_NONE ? zero : other)++;
    // No unmarked file, which includes a directory without files: the state stands.
    if (zero == 0)
        return;
    hvSelState_t s;
    // Of three files with one unmarked, zero is 1 and other is 2, so the directory becomes
    // SEL_PARTIAL. With all three unmarked it becomes SEL_NONE, unless a child directory still has
    // a selection.
    if (other) {
        s = SEL_PARTIAL;
    } else {
        s = SEL_NONE;
        for (void *c = fsTree->cgGetChild(node); c; c = fsTree->cgGetSibling(c))
            if (fsTree->cgGetSelectionState(c) != SEL_NONE)
                s = SEL_PARTIAL;
    }
    fsTree->cgSetSelectionState(node, s, 0);
    fsTree->cgSetSelectionState(node, s, 1);
}

void DcgFilterEngine::repair(void *node, bool siblings)
{
    for (void *n = node; n; n = siblings ? fsTree->cgGetSibling(n) : nullptr) {
        // Children come before their parent, because ChangeSelState reads the child states to
        // settle the parent's.
        if (void *c = fsTree->cgGetChild(n))
            repair(c, true);
        ChangeSelState(n);
        if (n == filteredNode)
            break;
    }
}

void DcgFilterEngine::ChangeSelStateInSubTree(void *node) { repair(node, false); }

// ---------------------------------------------------------------- filter, reset, search

int DcgFilterEngine::cgDoFilter(void *node)
{
    // The first node filtered becomes the start node when none is set; after that a null node
    // stands for the start.
    if (!startNode)
        startNode = node;
    if (!node)
        node = startNode;
    // Neither a node nor a start node: nothing to filter (a call error, answered without harm).
    if (!node || !fsTree)
        return 0;
    // The node lies outside the start's subtree, or neither the last filter nor the present
    // criteria restrict anything. Only the files directly in this node are then passed through the
    // implicit test, and their selections are kept.
    if (!cgNodeIsFiltered(node)) {
        searchMode = 0;
        ActivityInit();
        TraverseTree(node, 1);
        return 1;
    }
    if (filteredNode && !cgNodeIsFiltered(filteredNode)) {
        // The earlier filter lies outside the new start: every file there is shown again.
        const int saved = allMatch;
        // Makes NodeMatches skip the user's criteria for this one walk; the former value is put
        // back afterwards.
        allMatch = 1;
        searchMode = 0;
        ActivityInit();
        TraverseTree(filteredNode, 0);
        allMatch = saved;
    }
    allMatch = criteriaRestrictNothing() ? 1 : 0;
    if (lastFilterAllMatch && allMatch)
        return 1;
    // Both are recorded before the walk: repair stops at filteredNode, and cgNodeIsFiltered
    // answers from lastFilterAllMatch.
    filteredNode = node;
    lastFilterAllMatch = allMatch;
    searchMode = 0;
    ActivityInit();
    TraverseTree(node, 0);
    // Files hidden by an earlier filter lost their selection and are now shown again, so a
    // directory still marked as full may hold unmarked files. A restricting filter skips this
    // repair.
    if (allMatch)
        ChangeSelStateInSubTree(node);
    return 1;
}

void DcgFilterEngine::cgReset()
{
    maskText[0] = '\0';
    std::snprintf(pattern, sizeof pattern, "%c", 42);
    nameMode = NAME_MODE_ANY;
    nameWildcarded = 1;
    specSize = 0;
    sizeMode = SIZE_MODE_AT_LEAST;
    specType = TYPE_ALL;
    dateLocal(&insDateFrom);
    insDateTo = insDateFrom;
    insDateMode = DATE_MODE_ANY;
    allMatch = 1;
    // lastFilterAllMatch keeps the last filter's answer until the walk below has shown every
    // file again and repaired the states; it is the walk that sets it.
    cgDoFilter(startNode);
    // Without a start node cgDoFilter returns before it sets this, so it is set here as well.
    lastFilterAllMatch = 1;
}

int DcgFilterEngine::cgDoSearch()
{
    if (!startNode || !fsTree)
        return 0;
    // On for this walk only: it makes ModifyNode set match marks instead of visibility, and must
    // be off again before the next filter.
    searchMode = 1;
    ActivityInit();
    // Worked out afresh, since the criteria may have changed after the last filter or reset.
    allMatch = criteriaRestrictNothing() ? 1 : 0;
    // Nonzero when at least one file matched, also when the callback stopped the walk early.
    int r = TraverseTree(startNode, 0);
    searchMode = 0;
    return r;
}
