// The server's store: a SQLite catalogue in WAL mode with object data files beside it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "server/policy.h"
#include "server/wire.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_file;

namespace srv {

class Store;

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One prepared statement; binds by position from 1, steps, reads columns from 0. Built from
// a Store it comes from the connection's statement cache and goes back to it, reset, when
// it is destroyed; built from a bare connection it is compiled and finalized here.
class Stmt {
public:
    Stmt(Store &s, const char *sql);
    Stmt(Store &s, const std::string &sql) : Stmt(s, sql.c_str()) {}
    Stmt(sqlite3 *db, const char *sql);
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt &bind(int i, int64_t v);
    Stmt &bind(int i, const std::string &s);
    Stmt &bindBlob(int i, const Bytes &b);
    Stmt &bindNull(int i);
    bool step();  // true while a row is there
    void run();   // steps to the end
    int64_t i64(int col);
    std::string text(int col);
    Bytes blob(int col);
    bool isNull(int col);
    // Into a record that is used again: no allocation once the strings have grown.
    void textInto(int col, std::string &out);
    void blobInto(int col, std::string &out);
    void blobInto(int col, Bytes &out);

private:
    sqlite3 *db_;
    sqlite3_stmt *st_ = nullptr;
    Store *cache_ = nullptr;  // the store whose cache takes the statement back
    std::string sql_;
};

struct NodeRecord {
    std::string name;
    Bytes passwordKey;  // the 8-byte key the sign-on derives, never the password
    bool expired = false;
    bool admin = false;
    int64_t registered = 0;
    int64_t lastAccess = 0;  // 0: never
    std::string contact;
    std::string platform;
    std::string clientLevel;
    std::string osLevel;
};

struct FileSpaceRecord {
    uint32_t fsId = 0;
    std::string node;
    std::string name;
    std::string type;
    Bytes info;
    uint8_t delimiter = 0;
    uint16_t value = 0;
    uint64_t occupancy = 0;
    uint64_t capacity = 0;
    int64_t backupStart = 0;  // 0: never
    int64_t backupEnd = 0;
    int64_t registered = 0;
};

struct ClientOption {
    uint16_t id = 0;
    std::string keyword;
    std::string value;
    bool forced = false;
};

struct EventRecord {
    int64_t id = 0;
    int64_t time = 0;
    std::string node;
    int64_t session = 0;
    uint16_t msgNum = 0;
    uint8_t severity = 0;
    uint16_t insertCount = 0;
    uint8_t codeSet = 0;
    Bytes inserts;
    Bytes text;
};

// An object's identity in a file space: names as they travel (hl ends with the delimiter
// the client keeps at the front of ll) and the object type.
struct ObjectKey {
    uint32_t fsId = 0;
    std::string hl;
    std::string ll;
    uint8_t type = 0;
};

struct BackupVersionRecord {
    uint64_t objectId = 0;   // the id ObjRtrv asks for; unique across the store
    int64_t objectRow = 0;   // the row of the object's name
    std::string node;        // the node that owns the file space
    ObjectKey key;
    uint32_t volume = 0;     // with position: where the data lies, the restore order
    uint64_t position = 0;
    bool active = false;
    int64_t inserted = 0;
    int64_t deactivated = 0;  // 0 while active
    uint32_t classId = 0;
    uint32_t copyGroup = 0;
    std::string owner;
    Bytes attr;               // the client's attribute block, as sent
    uint64_t size = 0;        // as the client announced it
    std::string dataFile;     // a file of its own (empty: in a pack, or no data at all)
    uint64_t dataSize = 0;    // bytes stored
    int64_t pack = 0;         // the pack holding the data (0: none)
    std::string packName;
    uint64_t packOffset = 0;  // where the object's header starts in the pack
    bool firstVersion = false;  // set by addBackupVersion: the object had no row before
};

struct ArchiveCopyRecord {
    uint64_t objectId = 0;
    std::string node;
    ObjectKey key;
    uint32_t volume = 0;
    uint64_t position = 0;
    std::string description;
    int64_t inserted = 0;
    int64_t expires = 0;  // 0: never
    uint32_t classId = 0;
    uint32_t copyGroup = 0;
    std::string owner;
    Bytes attr;
    uint64_t size = 0;
    std::string dataFile;
    uint64_t dataSize = 0;
    int64_t pack = 0;
    std::string packName;
    uint64_t packOffset = 0;
};

// Where an object's stored payload lies: a pack, a file of its own, or nowhere.
struct StoredData {
    std::string file;
    bool packed = false;   // in a pack (whose row, and so its name, may be gone)
    std::string packName;
    uint64_t packOffset = 0;
    uint64_t size = 0;
    bool none() const { return !packed && file.empty(); }
};
template <class R> StoredData storedData(const R &r)
{
    return StoredData{r.dataFile, r.pack != 0, r.packName, r.packOffset, r.dataSize};
}

// What a query of backup versions reads: one node's file space (0: each of the node's),
// the names whose hl lies in [hlLow, hlHigh) (hlHigh empty: no upper bound; equal bounds:
// hl equal to hlLow), and, when hl is fixed, the ll range likewise.
struct VersionRange {
    std::string node;
    uint32_t fsId = 0;
    std::string hlLow, hlHigh;
    bool hlExact = false;
    std::string llLow, llHigh;
    bool llExact = false;
    bool llRange = false;
    bool activeOnly = false;
    // One object type only (-1: any): the others are left in the index, not read.
    int type = -1;
};
// The index range that covers every name a wildcard pattern can match (0x18 any run, 0x19
// one byte): the bytes before its first wildcard. An empty pattern matches the empty name.
void patternRange(const std::string &pattern, std::string &low, std::string &high, bool &exact);

// A grant of the node `node`: other nodes and users matching the patterns may see its
// objects of that kind under the file space (0: any) and the name patterns.
struct AccessRuleRecord {
    uint32_t id = 0;
    std::string node;
    uint8_t kind = 0;  // 11 backup, 10 archive
    std::string nodePattern;
    std::string userPattern;
    uint32_t fsId = 0;
    std::string hl;
    std::string ll;
};

// What the copy group of an object keeps of its backup versions; -1 is no limit.
struct BackupRules {
    int64_t versions = 2;         // while the file exists
    int64_t versionsDeleted = 1;  // after the client deleted it
    int64_t retainExtra = 30;     // days an inactive version other than the last is kept
    int64_t retainOnly = 60;      // days the last version of a deleted file is kept
};
BackupRules backupRules(const PolicySet &p, uint32_t copyGroup, uint32_t classId);
// When an archive copy inserted at `inserted` expires (0: never).
int64_t archiveExpiration(const PolicySet &p, uint32_t copyGroup, uint32_t classId,
                          int64_t inserted);

struct KnobRecord {
    std::string name;
    std::string value;
    std::optional<int64_t> remaining;  // one-shot knobs: how many more times they apply
};

class Store {
public:
    // Opens (and on first use creates) the store in `dir`; the schema is brought up to date.
    explicit Store(const std::string &dir);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    sqlite3 *db() { return db_; }
    const std::string &dir() const { return dir_; }
    std::string dataDir() const { return dir_ + "/data"; }

    // A write transaction of the catalogue: BEGIN IMMEDIATE now, rolled back unless
    // committed. Inside one already it is part of that one: the outer transaction commits or
    // rolls back the whole (no caller goes on after a failure inside it).
    class Txn {
    public:
        explicit Txn(Store &s);
        ~Txn();
        Txn(const Txn &) = delete;
        Txn &operator=(const Txn &) = delete;
        void commit();

    private:
        Store &s_;
        bool nested_ = false;
        bool done_ = false;
    };

    // A read transaction around several reads: the catalogue's read lock is taken once for
    // all of them, not once per statement. Nothing may be written inside it.
    class ReadTxn {
    public:
        explicit ReadTxn(Store &s);
        ~ReadTxn() { end(); }
        ReadTxn(const ReadTxn &) = delete;
        ReadTxn &operator=(const ReadTxn &) = delete;
        void end();

    private:
        Store &s_;
        bool open_ = false;
    };

    void exec(const char *sql);
    bool inTxn();

    // A read snapshot kept across a session's consecutive queries, so that the catalogue's
    // read lock is not taken and let go for each of them (a directory operand asks once per
    // directory). It is taken again when another connection committed since it was taken
    // (the WAL index header moved on): a kept snapshot is always the newest committed state.
    // A write transaction, a ReadTxn, or releaseRead() lets it go first. holdRead() returns
    // true when the snapshot of the last call was current and is kept.
    bool holdRead();
    void releaseRead();
    bool holdingRead() const { return held_; }

    // The catalogue changed since the last call, by another connection (PRAGMA data_version).
    // Cached knobs are read again after such a change.
    bool noticeChanges();

    // Nodes and administrators.
    std::optional<NodeRecord> node(const std::string &name);
    std::vector<NodeRecord> nodes();
    void addNode(const NodeRecord &n);  // throws when the name exists
    void setPasswordKey(const std::string &name, const Bytes &key, bool expired);
    void recordSignOn(const std::string &name, int64_t when, const std::string &platform,
                      const std::string &clientLevel, const std::string &osLevel);

    // Policy set. Inside a write transaction it is read once and kept until the end.
    PolicySet policy();
    const PolicySet &txnPolicy();
    void replacePolicy(const PolicySet &p);

    // Options sent to every node.
    std::vector<ClientOption> options();
    void setOption(const ClientOption &o);
    void clearOptions();

    // File spaces.
    std::vector<FileSpaceRecord> fileSpaces(const std::string &node);
    std::optional<FileSpaceRecord> fileSpace(const std::string &node, uint32_t fsId);
    // Whether the node has the file space. Inside a write transaction an answer of yes is kept
    // until its end or the next change of a file space or node: a commit's objects ask once
    // for their file space, not once each.
    bool hasFileSpace(const std::string &node, uint32_t fsId);
    // Forgets what hasFileSpace() kept (a file space or node was changed by plain SQL).
    void forgetFileSpaces() { knownFs_.clear(); }
    std::optional<FileSpaceRecord> fileSpaceByName(const std::string &node,
                                                   const std::string &name);
    uint32_t addFileSpace(const FileSpaceRecord &f);
    void updateFileSpace(const FileSpaceRecord &f);
    void deleteFileSpace(const std::string &node, uint32_t fsId);

    // Event log.
    void addEvent(const EventRecord &e);
    std::vector<EventRecord> events();

    // Knobs: settings stay until changed, one-shot knobs are used up by take().
    std::vector<KnobRecord> knobs();
    bool hasKnobs();
    // A knob that is used up when it applies (its use is a write to the catalogue).
    bool hasCountedKnobs();
    std::optional<std::string> knob(const std::string &name);
    std::optional<std::string> takeKnob(const std::string &name);
    void setKnob(const KnobRecord &k);
    void clearKnob(const std::string &name);
    void clearKnobs();

    // Backup versions. Adding one makes the object's name row when needed and turns the
    // active version before it inactive; retention is applied separately.
    uint64_t addBackupVersion(BackupVersionRecord &v);
    std::optional<int64_t> objectRow(const std::string &node, const ObjectKey &k);
    // The active version becomes inactive at `when`; false when there was none.
    bool deactivateBackup(int64_t objectRow, int64_t when);
    // Owner and attribute block of the active version; false when there is none.
    bool updateActiveBackup(int64_t objectRow, const std::optional<std::string> &owner,
                            const std::optional<Bytes> &attr);
    // Every version of the object; the number of versions changed.
    int rebindBackup(int64_t objectRow, uint32_t classId, uint32_t copyGroup);
    // A node's versions (every node's for an empty name) of one file space (0: all),
    // ordered by name, newest first.
    std::vector<BackupVersionRecord> backupVersions(const std::string &node, uint32_t fsId);
    // The versions in a range, in (file space, hl, ll, type) order and newest first within an
    // object, handed to `each` page by page (the catalogue is not held while it runs, so
    // it may write); `each` returns false to stop. Reads only the rows of the range.
    void forEachVersion(const VersionRange &r,
                        const std::function<bool(BackupVersionRecord &)> &each);
    std::vector<BackupVersionRecord> objectVersions(int64_t objectRow);
    std::optional<BackupVersionRecord> backupVersion(uint64_t objectId);
    // Deletes what the copy group no longer keeps; the number of versions deleted.
    int applyBackupRetention(int64_t objectRow, const PolicySet &p, int64_t now);
    int deleteBackupData(const std::string &node, uint32_t fsId);

    // Archive copies.
    uint64_t addArchiveCopy(ArchiveCopyRecord &a);
    std::vector<ArchiveCopyRecord> archiveCopies(const std::string &node, uint32_t fsId);
    // The same, only the names whose hl lies in [hlLow, hlHigh) (hlHigh empty: no upper bound;
    // hlExact: hl equal to hlLow), as patternRange gives them; read through the name index.
    std::vector<ArchiveCopyRecord> archiveCopies(const std::string &node, uint32_t fsId,
                                                 const std::string &hlLow, const std::string &hlHigh,
                                                 bool hlExact);
    std::optional<ArchiveCopyRecord> archiveCopy(uint64_t objectId);
    bool deleteArchiveCopy(const std::string &node, uint64_t objectId);
    int deleteArchiveData(const std::string &node, uint32_t fsId);

    // Expiry over the whole store: backup versions past their retention, archive copies
    // past their expiration. The number of rows deleted.
    int expire(const PolicySet &p, int64_t now);

    // Access rules. Adding a rule equal to one the node has returns that rule's id.
    uint32_t addAccessRule(const AccessRuleRecord &r);
    std::vector<AccessRuleRecord> accessRules(const std::string &node);  // "" every node
    bool deleteAccessRule(const std::string &node, uint32_t id);

    // Data files whose rows were deleted: unlinked once the deletion has committed. Call
    // it outside a transaction; returns the number of files removed.
    int sweepDroppedDataFiles();

    // Packs. A session's pack gets its row at its first commit; sealed packs (no longer
    // written) with nothing live are removed, more than half free ones compacted.
    int64_t addPack(const std::string &name, uint64_t size, uint64_t live);
    // A pack's name by its id (ids are never used again, so the answer is kept); empty when
    // there is no such pack.
    const std::string &packName(int64_t id);
    void growPack(int64_t id, uint64_t size, uint64_t liveAdded);
    void sealPack(int64_t id);
    // Start-up: every pack is sealed and cut back to its committed size.
    void recoverPacks();
    // Rewrites sealed packs more than half free (all with any free space when `all`);
    // the number of packs rewritten. `hook` is called at the named moments (crash tests).
    int compactPacks(bool all, const std::function<void(const char *)> &hook = {});

    // Sessions get numbers that stay unique across restarts.
    int64_t newSessionNumber();
    // The number newSessionNumber would give, counting nothing (a read only).
    int64_t nextSessionNumber();

    // Object data files: written and synced before the transaction that names them
    // commits; files no row names are removed when the server starts.
    std::string writeDataFile(const Bytes &data);
    void registerDataFile(const std::string &name, int64_t size);
    void removeDataFile(const std::string &name);
    int removeUnreferencedDataFiles();

    int64_t created();

    // A new object id and the next storage position for `bytes` of data, inside a write
    // transaction: the counters are read once and written back at its commit.
    void allocate(uint64_t bytes, uint64_t &id, uint64_t &position);

private:
    friend class Stmt;
    void migrate();
    bool walIndexHeader(std::array<uint8_t, 48> &out);
    void loadKnobs();
    void endTxn(bool committed);
    sqlite3_stmt *cachedStatement(const std::string &sql);
    void returnStatement(const std::string &sql, sqlite3_stmt *st);
    std::string dir_;
    sqlite3 *db_ = nullptr;
    std::unordered_map<std::string, std::vector<sqlite3_stmt *>> stmts_;
    struct Counters {
        int64_t nextId = 0, nextPosition = 0;
    };
    std::optional<Counters> counters_;
    std::optional<PolicySet> txnPolicy_;
    std::set<std::pair<std::string, uint32_t>> knownFs_;  // node and fsid, this write txn
    bool writing_ = false;  // inside a Txn's BEGIN IMMEDIATE
    std::unordered_map<int64_t, std::string> packNames_;
    std::optional<std::map<std::string, KnobRecord>> knobs_;
    int64_t dataVersion_ = -1;
    // The kept snapshot: the WAL index header seen before it was taken, and a number that
    // changes with every snapshot taken (what is cached under one is valid while it stays).
    bool held_ = false;
    std::array<uint8_t, 48> heldHeader_{};
    uint64_t heldNumber_ = 0;
    sqlite3_file *mainFile_ = nullptr;
    // Under a kept snapshot: whether a node owns a file space, as last looked up.
    struct OwnerLookup {
        uint64_t snapshot = 0;
        std::string node;
        uint32_t fsId = 0;
        bool owns = false;
    } ownerLookup_;
    // forEachVersion's page of records, kept so that their strings keep their room.
    std::vector<BackupVersionRecord> versionPage_;
};

}  // namespace srv
