// DcgFilterEngine: the name, size, type and insertion-date criteria, filtering a subtree (visible flags and deselection) and searching it (match flags).
#pragma once
#include <cstdint>
#include "client/comgui/find/dfiltext.h"
#include "common/unx/pkint64.h"

class DcgFileSystemTree;

// Name modes: any, wildcard, begins with, ends with, contains, equals.
enum { NAME_MODE_ANY = 1, NAME_MODE_WILDCARD = 2, NAME_MODE_BEGINS = 3, NAME_MODE_ENDS = 4,
       NAME_MODE_CONTAINS = 5, NAME_MODE_EQUALS = 6 };
// Size modes (KB): at least, equal, at most.
enum { SIZE_MODE_AT_LEAST = 1, SIZE_MODE_EQUAL = 2, SIZE_MODE_AT_MOST = 3 };
// Types: all objects, everything but directories, directories.
enum { TYPE_ALL = 1, TYPE_NOT_DIRECTORIES = 2, TYPE_DIRECTORIES = 3 };
enum { FILTER_PATTERN_SIZE = 256, FILTER_PATH_SIZE = 1024 };

// One row of a criteria table: the message the find dialog shows and its code.
struct DcgCriteriaRow {
    uint32_t msgNumber = 0;
    uint16_t code = 0;
};
struct DcgCriteriaTable {
    const DcgCriteriaRow *rows = nullptr;
    unsigned int count = 0;
};

// A search's progress: the path examined, the counts; 0 stops the search.
typedef hvBool_t (*DcgActivityCallback_t)(char *path, unsigned int examined, unsigned int matched, void *data);

class DcgFilterEngine : public DFilterExtension {
public:
    explicit DcgFilterEngine(DcgFileSystemTree *tree);
    ~DcgFilterEngine() override = default;

    hvBool_t MatchesDate(nfDate *date, nfDate *from, nfDate *to, unsigned char mode) override;

    // Kind 0 name, 1 size, 2 type, 3 date, 4 am/pm; none beyond.
    static const DcgCriteriaTable *cgGetCriteria(int kind);

    // Returns the pattern's length.
    int cgSetFileMask(const char *mask, unsigned char mode);
    char *cgGetFileMask(unsigned char *pMode);
    void cgSetSpecSize(uint64 sizeKB, unsigned char mode);
    uint64 cgGetSpecSize(unsigned char *pMode);
    void cgSetSpecType(uint16_t type) { specType = type; }
    uint16_t cgGetSpecType() const { return specType; }
    void cgSetInsDates(const nfDate *from, const nfDate *to, unsigned char mode);
    void cgGetInsDates(nfDate *from, nfDate *to, unsigned char *pMode);
    void cgSetStartNode(void *node) { startNode = node; }
    void *cgGetStartNode() { return startNode; }
    DcgFileSystemTree *cgGetBaseTree() { return fsTree; }
    void cgActivityCallback(DcgActivityCallback_t fn, void *data);
    // buf holds FILTER_PATH_SIZE bytes.
    char *cgGetStartDir(char *buf, hvBool_t bEmptyIfNone);

    hvBool_t cgIsFullyWildcarded();
    hvBool_t cgNodeIsFiltered(void *node);
    // Applies the criteria below node (the start node when none); 1, or 0 when there is neither.
    int cgDoFilter(void *node);
    void cgReset();
    // 1 when anything matched below the start node.
    int cgDoSearch();

    // The matching steps, public for the find dialog's own walks.
    hvBool_t NodeMatches(DcgBaseNode *data, hvBool_t bImplicitOnly);
    hvBool_t MatchesMask(const char *name);
    hvBool_t MatchesSize(DcgBaseNode *data);
    hvBool_t MatchesFileType(DcgBaseNode *data);
    hvBool_t MatchesInsDate(DcgBaseNode *data);

    unsigned int cgGetExamined() const { return examined; }
    unsigned int cgGetMatched() const { return matched; }

private:
    void ModifyNode(void *node, hvBool_t bMatch, hvBool_t bImplicit);
    int TraverseTree(void *node, hvBool_t bImplicitOnly);
    int walk(void *node, hvBool_t bImplicitOnly, bool siblings);
    void ChangeSelStateInSubTree(void *node);
    void repair(void *node, bool siblings);
    void ChangeSelState(void *node);
    void ActivityInit();
    bool inSubtree(void *node, void *top);
    bool criteriaRestrictNothing();

    cliFuncState_t operationType = FUNC_BACKUP;
    char pattern[FILTER_PATTERN_SIZE] = {};
    char maskText[FILTER_PATTERN_SIZE] = {};
    uint8_t nameMode = NAME_MODE_ANY;
    uint64 specSize = 0;
    uint8_t sizeMode = SIZE_MODE_AT_LEAST;
    uint16_t specType = TYPE_ALL;
    nfDate insDateFrom = {}, insDateTo = {};
    uint8_t insDateMode = DATE_MODE_ANY;
    DcgFileSystemTree *fsTree = nullptr;
    void *startNode = nullptr;
    void *filteredNode = nullptr;
    int searchMode = 0;
    int nameWildcarded = 1;
    int lastFilterAllMatch = 1;
    int allMatch = 1;
    DcgActivityCallback_t activityCallback = nullptr;
    void *activityData = nullptr;
    char pathBuf[FILTER_PATH_SIZE] = {};
    unsigned int examined = 0, matched = 0;
    int goOn = 1;
};
