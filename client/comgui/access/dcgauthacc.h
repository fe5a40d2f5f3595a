// DcgAuthorisationAccess: the node's access rules while the access rules window edits them; which are new, which were removed, and writing the difference to the server.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>
#include "common/ut/hvtypes.h"

struct Sess_o;
struct CorrSTable;
struct fileSpec_t;

class DcgAuthorisationAccessEntry {
public:
    DcgAuthorisationAccessEntry() = default;
    ~DcgAuthorisationAccessEntry();
    DcgAuthorisationAccessEntry(const DcgAuthorisationAccessEntry &) = delete;
    DcgAuthorisationAccessEntry &operator=(const DcgAuthorisationAccessEntry &) = delete;
    // A null text leaves the field null; user, path and file name take "*" for an empty text.
    void cgSetNode(const char *text);
    void cgSetUser(const char *text);
    void cgSetPath(const char *text);
    void cgSetFileName(const char *text);
    void cgSetDrive(const char *text);
    void cgSetLabel(const char *text);

    int type = 0;          // 0 backup data, 1 archive data
    uint32 ruleId = 0;
    int stored = 0;        // 1: the rule is on the server
    char *node = nullptr;
    char *user = nullptr;
    char *path = nullptr;
    char *fileName = nullptr;
    char *drive = nullptr;
    char *label = nullptr;
};

// The server calls of the model; tests put their own in place.
struct DcgAuthorisationCalls {
    RetCode (*checkSession)(Sess_o *sess, uint32 full) = nullptr;
    RetCode (*getTable)(CorrSTable *table) = nullptr;
    // The name of the table's file space fsID (null when unknown).
    const char *(*fileSpaceName)(CorrSTable *table, uint32 fsID) = nullptr;
    RetCode (*authQry)(Sess_o *sess) = nullptr;
    RetCode (*getAuthQryResp)(Sess_o *sess, uint32 *ruleId, uint8 *kind, char *node, size_t nodeSize, char *user,
                              size_t userSize, fileSpec_t *spec) = nullptr;
    RetCode (*authDef)(Sess_o *sess, uint8 kind, const char *node, const char *user, const fileSpec_t *spec) = nullptr;
    RetCode (*authDel)(Sess_o *sess, uint32 ruleId) = nullptr;
    int (*validateAccess)(Sess_o *sess, int kind, fileSpec_t **spec, CorrSTable *table, const char *path) = nullptr;
    fileSpec_t *(*parseRestOperand)(const char *operand, const char *node, char *fsFullName, CorrSTable *table,
                                    Sess_o *sess) = nullptr;
};

class DcgAuthorisationAccess {
public:
    // The current session's rules (none read yet).
    DcgAuthorisationAccess();
    ~DcgAuthorisationAccess();
    DcgAuthorisationAccess(const DcgAuthorisationAccess &) = delete;
    DcgAuthorisationAccess &operator=(const DcgAuthorisationAccess &) = delete;

    int cgGetEntryCount() const { return int(rules.size()); }
    DcgAuthorisationAccessEntry *cgGetEntry(int i)
    {
        return i >= 0 && i < cgGetEntryCount() ? rules[size_t(i)].get() : nullptr;
    }
    int cgGetRemovedCount() const { return int(removed.size()); }
    // 1 added (owned now), 0 refused (the entry is deleted): a duplicate shows 15790; with check
    // the rule must name something the server holds.
    int cgAddEntry(DcgAuthorisationAccessEntry *entry, hvBool_t check);
    // 1, or 0 with the old rule kept (the new entry is deleted).
    int cgChangeEntry(int i, DcgAuthorisationAccessEntry *entry);
    int cgDeleteEntry(int i);
    // Owned now; 1.
    int cgAddToDeleted(DcgAuthorisationAccessEntry *entry);
    // 0, or -1 with the reason shown.
    int CheckEntry(DcgAuthorisationAccessEntry *entry);
    // The rule's pattern into out (size bytes).
    static void MakeFileString(const DcgAuthorisationAccessEntry *entry, char *out, size_t size);
    // 0, or the failing code (not shown: the caller shows it).
    int cgReadEntries();
    // Revocations first, then the new rules; every failure is shown and what was not written
    // stays pending. 0, or the first failing code.
    int cgWriteEntries();
    int cgDeleteList();

    // Null puts the engine's calls back.
    static void cgSetCalls(const DcgAuthorisationCalls *calls);

private:
    void show(int rc);
    int deleteRemoved(int *firstFailure);
    bool isDuplicate(const DcgAuthorisationAccessEntry *e) const;
    void addRead(uint32 ruleId, uint8 kind, const char *node, const char *user, fileSpec_t *spec);

    // Rules revoked but still on the server until the next write.
    std::vector<std::unique_ptr<DcgAuthorisationAccessEntry>> removed;
    std::vector<std::unique_ptr<DcgAuthorisationAccessEntry>> rules;
    Sess_o *session = nullptr;
    CorrSTable *table = nullptr;
};
