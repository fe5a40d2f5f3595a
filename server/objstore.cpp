// The store's object tables: backup versions, archive copies, access rules, retention.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "server/datafile.h"
#include "server/pack.h"
#include "server/store.h"

// Keeps backup versions, archive copies and access rules in SQLite tables and decides from the
// policy when versions and copies go. A backup name has one object row with its versions below it;
// adding a version makes the active one inactive, and retention later thins out the inactive ones.
// Archive copies stand alone, with an expiry time stored in each row. Adding a version or copy
// allocates its id and position and registers its data file in the same transaction as the row.
// Files on disk are unlinked separately by the sweep, after the catalogue has let go of them.
[[maybe_unused]] static const char trSrcFile[] = "objstore.cpp";

namespace srv {

namespace {

constexpr int64_t kDay = 86400;
// In a policy this value means "no limit"; the rules computed here carry it as -1, so that a plain
// "days >= 0" or "keep >= 0" test skips the limit.
constexpr uint16_t kNoLimit = 65535;
constexpr uint32_t kBackupVolume = 1;
constexpr uint32_t kArchiveVolume = 2;

// Names, owners and patterns are bound as blobs because SQLite compares blobs byte by byte as
// unsigned values, which is the order patternRange builds its bounds for. A name bound as text
// would never equal a stored blob.
Bytes toBytes(const std::string &s) { return Bytes(s.begin(), s.end()); }

std::string blobText(Stmt &s, int col)
{
    Bytes b = s.blob(col);
    return std::string(b.begin(), b.end());
}

int64_t limitOf(uint16_t v) { return v == kNoLimit ? -1 : v; }

// Looks for the copy group id in all classes first, then takes the group of the class classId, and
// last that of the default class. A class without a group of the wanted kind counts as not found.
// The pointer goes into p, so it is good only as long as p is unchanged; null means that no step
// found a group.
const CopyGroup *findGroup(const PolicySet &p, uint32_t copyGroup, uint32_t classId,
                           bool backup)
{
    for (const MgmtClass &c : p.classes) {
        const std::optional<CopyGroup> &g = backup ? c.backup : c.archive;
        if (g && g->id == copyGroup)
            return &*g;
    }
    // Reached when no class has a group with this id, for instance after the policy has changed
    // since the object was bound.
    const MgmtClass *c = p.classById(classId);
    if (!c || !(backup ? c->backup : c->archive))
        c = p.findClass(p.defaultClass);
    if (c && (backup ? c->backup : c->archive))
        return backup ? &*c->backup : &*c->archive;
    return nullptr;
}

// Columns of a backup version joined with its name and file space.
const char kVersionColumns[] =
    "SELECT v.object_id, v.object, f.node, o.fsid, o.hl, o.ll, o.type, v.volume, v.position, "
    "v.active, v.inserted, v.deactivated, v.class_id, v.copy_group, v.owner, v.attr, v.size, "
    "v.data_file, v.data_size, v.pack, p.name, v.pack_offset "
    "FROM backup_version v JOIN object o ON o.id = v.object JOIN filespace f ON f.fsid = o.fsid "
    "LEFT JOIN pack p ON p.id = v.pack ";

// Reads a row of kVersionColumns (or one that has the same first 19 columns) into a record
// that may be used again.
void readVersionInto(Stmt &s, BackupVersionRecord &v)
{
    v.objectId = static_cast<uint64_t>(s.i64(0));
    v.objectRow = s.i64(1);
    s.textInto(2, v.node);
    v.key.fsId = static_cast<uint32_t>(s.i64(3));
    s.blobInto(4, v.key.hl);
    s.blobInto(5, v.key.ll);
    v.key.type = static_cast<uint8_t>(s.i64(6));
    v.volume = static_cast<uint32_t>(s.i64(7));
    v.position = static_cast<uint64_t>(s.i64(8));
    v.active = s.i64(9) != 0;
    v.inserted = s.i64(10);
    v.deactivated = s.i64(11);
    v.classId = static_cast<uint32_t>(s.i64(12));
    v.copyGroup = static_cast<uint32_t>(s.i64(13));
    s.blobInto(14, v.owner);
    s.blobInto(15, v.attr);
    v.size = static_cast<uint64_t>(s.i64(16));
    s.textInto(17, v.dataFile);
    v.dataSize = static_cast<uint64_t>(s.i64(18));
    // A NULL pack becomes 0, the reverse of bindPack. Column 20, the pack name, is not read here
    // because forEachVersion selects NULL for it; packName keeps its old content in a reused
    // record until the caller sets it.
    v.pack = s.isNull(19) ? 0 : s.i64(19);
    v.packOffset = static_cast<uint64_t>(s.i64(21));
}

BackupVersionRecord readVersion(Stmt &s)
{
    BackupVersionRecord v;
    readVersionInto(s, v);
    v.packName = s.isNull(20) ? "" : s.text(20);
    return v;
}

// readCopy takes these columns by number, so a column added or moved here has to be matched there.
// The pack is a LEFT JOIN because a copy outside any pack has NULL in a.pack and would otherwise
// drop out of the result.
const char kCopyColumns[] =
    "SELECT a.object_id, f.node, a.fsid, a.hl, a.ll, a.type, a.volume, a.position, "
    "a.description, a.inserted, a.expires, a.class_id, a.copy_group, a.owner, a.attr, a.size, "
    "a.data_file, a.data_size, a.pack, p.name, a.pack_offset "
    "FROM archive_copy a JOIN filespace f ON f.fsid = a.fsid LEFT JOIN pack p ON p.id = a.pack ";

ArchiveCopyRecord readCopy(Stmt &s)
{
    ArchiveCopyRecord a;
    a.objectId = static_cast<uint64_t>(s.i64(0));
    a.node = s.text(1);
    a.key.fsId = static_cast<uint32_t>(s.i64(2));
    a.key.hl = blobText(s, 3);
    a.key.ll = blobText(s, 4);
    a.key.type = static_cast<uint8_t>(s.i64(5));
    a.volume = static_cast<uint32_t>(s.i64(6));
    a.position = static_cast<uint64_t>(s.i64(7));
    a.description = blobText(s, 8);
    a.inserted = s.i64(9);
    a.expires = s.i64(10);
    a.classId = static_cast<uint32_t>(s.i64(11));
    a.copyGroup = static_cast<uint32_t>(s.i64(12));
    a.owner = blobText(s, 13);
    a.attr = s.blob(14);
    a.size = static_cast<uint64_t>(s.i64(15));
    a.dataFile = s.isNull(16) ? "" : s.text(16);
    a.dataSize = static_cast<uint64_t>(s.i64(17));
    a.pack = s.isNull(18) ? 0 : s.i64(18);
    a.packName = s.isNull(19) ? "" : s.text(19);
    a.packOffset = static_cast<uint64_t>(s.i64(20));
    return a;
}

// No data file is stored as NULL rather than as an empty name, so the column holds either NULL or
// a real name.
void bindDataFile(Stmt &s, int at, const std::string &name)
{
    if (name.empty())
        s.bindNull(at);
    else
        s.bind(at, name);
}

void bindPack(Stmt &s, int at, int64_t pack)
{
    if (pack == 0)
        s.bindNull(at);
    else
        s.bind(at, pack);
}

// Rows of one page of a range query; the last object of a full page may be cut.
constexpr int64_t kPageRows = 512;

}  // namespace

// Turns the policy's 16-bit limits into the signed form applyBackupRetention works with: -1 for no
// limit, otherwise a count of versions or of days.
BackupRules backupRules(const PolicySet &p, uint32_t copyGroup, uint32_t classId)
{
    BackupRules r;
    if (const CopyGroup *g = findGroup(p, copyGroup, classId, true)) {
        // The active version always stays: a count of 0 keeps one.
        r.versions = g->versions == kNoLimit ? -1 : std::max<int64_t>(g->versions, 1);
        // The count for deleted files has the same floor of one: 0 becomes 1, 3 stays 3 and 65535
        // becomes -1. How long that one last version stays is then up to retainOnly.
        r.versionsDeleted =
            g->versionsDeleted == kNoLimit ? -1 : std::max<int64_t>(g->versionsDeleted, 1);
        r.retainExtra = limitOf(g->retainExtra);
        r.retainOnly = limitOf(g->retainOnly);
    } else {
        // No backup copy group anywhere: the grace period keeps the versions.
        r.retainExtra = limitOf(p.graceBackupRetention);
        r.retainOnly = limitOf(p.graceBackupRetention);
    }
    return r;
}

// Gives the time from which an archive copy may be deleted, or 0 for never, which expire skips.
// With 30 days and inserted at 1000000 the result is 1000000 + 30 * 86400 = 3592000. Without an
// archive copy group the policy's grace period gives the days.
int64_t archiveExpiration(const PolicySet &p, uint32_t copyGroup, uint32_t classId,
                          int64_t inserted)
{
    const CopyGroup *g = findGroup(p, copyGroup, classId, false);
    int64_t days = limitOf(g ? g->retention : p.graceArchiveRetention);
    return days < 0 ? 0 : inserted + days * kDay;
}

// ---- backup versions ----

std::optional<int64_t> Store::objectRow(const std::string &node, const ObjectKey &k)
{
    // The join with filespace makes the node part of the key: a file space number that belongs to
    // another node finds nothing.
    Stmt s(*this,
           "SELECT o.id FROM object o JOIN filespace f ON f.fsid = o.fsid "
           "WHERE f.node = ? AND o.fsid = ? AND o.hl = ? AND o.ll = ? AND o.type = ?");
    s.bind(1, node).bind(2, k.fsId).bindBlob(3, toBytes(k.hl)).bindBlob(4, toBytes(k.ll));
    s.bind(5, k.type);
    if (!s.step())
        return std::nullopt;
    return s.i64(0);
}

// Stores a new active version and fills in the caller's record on the way: objectRow,
// firstVersion, objectId, position, volume and the active state. The steps share one transaction,
// so a failure cannot leave the name with its old version inactive and no new one.
uint64_t Store::addBackupVersion(BackupVersionRecord &v)
{
    Txn t(*this);
    std::optional<int64_t> row = objectRow(v.node, v.key);
    v.firstVersion = !row;
    if (!row) {
        Stmt(*this, "INSERT INTO object(fsid, hl, ll, type) VALUES(?, ?, ?, ?)")
            .bind(1, v.key.fsId)
            .bindBlob(2, toBytes(v.key.hl))
            .bindBlob(3, toBytes(v.key.ll))
            .bind(4, v.key.type)
            .run();
        // Read straight after the insert, since the next insert on this connection would replace
        // the value.
        row = sqlite3_last_insert_rowid(db_);
    }
    v.objectRow = *row;
    // A new name has no versions (they go with their object row) to make inactive.
    if (!v.firstVersion)
        deactivateBackup(*row, v.inserted);
    // The id and position must be known before the row is bound.
    allocate(v.dataSize, v.objectId, v.position);
    v.volume = kBackupVolume;
    v.active = true;
    v.deactivated = 0;
    if (!v.dataFile.empty())
        registerDataFile(v.dataFile, static_cast<int64_t>(v.dataSize));
    Stmt s(*this,
           "INSERT INTO backup_version(object_id, object, volume, position, active, inserted, "
           "deactivated, class_id, copy_group, owner, attr, size, data_file, data_size, pack, "
           "pack_offset) VALUES(?, ?, ?, ?, 1, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, static_cast<int64_t>(v.objectId))
        .bind(2, v.objectRow)
        .bind(3, v.volume)
        .bind(4, static_cast<int64_t>(v.position))
        .bind(5, v.inserted)
        .bind(6, v.classId)
        .bind(7, v.copyGroup)
        .bindBlob(8, toBytes(v.owner))
        .bindBlob(9, v.attr)
        .bind(10, static_cast<int64_t>(v.size));
    bindDataFile(s, 11, v.dataFile);
    s.bind(12, static_cast<int64_t>(v.dataSize));
    bindPack(s, 13, v.pack);
    s.bind(14, static_cast<int64_t>(v.packOffset));
    s.run();
    t.commit();
    return v.objectId;
}

// True when there was an active version. A second call changes no row and so leaves the first
// deactivation time as it was.
bool Store::deactivateBackup(int64_t objectRow, int64_t when)
{
    Stmt(*this,
         "UPDATE backup_version SET active = 0, deactivated = ? WHERE object = ? AND active = 1")
        .bind(1, when)
        .bind(2, objectRow)
        .run();
    return sqlite3_changes(db_) > 0;
}

bool Store::updateActiveBackup(int64_t objectRow, const std::optional<std::string> &owner,
                               const std::optional<Bytes> &attr)
{
    // A NULL parameter makes coalesce keep the stored value, so one statement serves for owner,
    // attributes or both. The result tells whether an active version exists, not whether a value
    // differs: SQLite counts matched rows even when they are set to what they already held.
    Stmt s(*this,
           "UPDATE backup_version SET owner = coalesce(?, owner), attr = coalesce(?, attr) "
           "WHERE object = ? AND active = 1");
    if (owner)
        s.bindBlob(1, toBytes(*owner));
    else
        s.bindNull(1);
    if (attr)
        s.bindBlob(2, *attr);
    else
        s.bindNull(2);
    s.bind(3, objectRow);
    s.run();
    return sqlite3_changes(db_) > 0;
}

// Rebinds all versions of the object, inactive ones included, and returns how many there were.
// Retention goes by the newest version's binding, so the new class governs the whole object from
// its next run.
int Store::rebindBackup(int64_t objectRow, uint32_t classId, uint32_t copyGroup)
{
    Stmt(*this, "UPDATE backup_version SET class_id = ?, copy_group = ? WHERE object = ?")
        .bind(1, classId)
        .bind(2, copyGroup)
        .bind(3, objectRow)
        .run();
    return sqlite3_changes(db_);
}

std::vector<BackupVersionRecord> Store::backupVersions(const std::string &node, uint32_t fsId)
{
    std::string sql = std::string(kVersionColumns) +
                      "WHERE (?1 = '' OR f.node = ?1) AND (?2 = 0 OR o.fsid = ?2) "
                      "ORDER BY f.node, o.fsid, o.hl, o.ll, o.type, v.inserted DESC, "
                      "v.object_id DESC";
    Stmt s(*this, sql.c_str());
    s.bind(1, node).bind(2, fsId);
    std::vector<BackupVersionRecord> out;
    while (s.step())
        out.push_back(readVersion(s));
    return out;
}

// Turns a name pattern into the bounds of an index search. Without a wildcard byte, exact is set
// and low is the whole name. Otherwise low is the text before the first wildcard and high the
// first string past that prefix: "ab" gives low "ab" and high "ac". The range is only a superset
// when more pattern follows the wildcard, so callers still have to match the names themselves.
void patternRange(const std::string &pattern, std::string &low, std::string &high, bool &exact)
{
    size_t wild = pattern.find_first_of("\x18\x19");
    exact = wild == std::string::npos;
    low = pattern.substr(0, wild);
    high.clear();
    if (exact)
        return;
    // The smallest string above every string that starts with the prefix.
    high = low;
    // A last byte of 0xFF cannot be raised, so it is dropped and the one before it raised: "a"
    // followed by 0xFF gives "b". A prefix of nothing but 0xFF bytes, or an empty one, leaves high
    // empty, which the queries take as no upper bound.
    while (!high.empty() && static_cast<uint8_t>(high.back()) == 0xFF)
        high.pop_back();
    if (!high.empty())
        high.back() = static_cast<char>(static_cast<uint8_t>(high.back()) + 1);
}

// Hands over the versions in the range object by object, newest version first, until each returns
// false. It reads pages of at most kPageRows versions and continues after a cursor of (hl, ll,
// type), so memory stays bounded for large file spaces and an object's versions come from a single
// read.
void Store::forEachVersion(const VersionRange &r,
                           const std::function<bool(BackupVersionRecord &)> &each)
{
    std::vector<uint32_t> spaces;
    if (r.fsId != 0) {
        // Under a kept snapshot the answer of the last query holds (one per directory).
        OwnerLookup &o = ownerLookup_;
        // Without a held snapshot the query runs every time, because the owner may have changed
        // since the last call.
        if (!held_ || o.snapshot != heldNumber_ || o.fsId != r.fsId || o.node != r.node) {
            Stmt own(*this, "SELECT 1 FROM filespace WHERE fsid = ? AND node = ?");
            own.bind(1, r.fsId).bind(2, r.node);
            o.owns = own.step();
            o.snapshot = held_ ? heldNumber_ : 0;
            o.fsId = r.fsId;
            o.node = r.node;
        }
        // A file space the node does not own leaves the list empty: the call ends without a
        // callback and without an error.
        if (o.owns)
            spaces.push_back(r.fsId);
    } else {
        for (const FileSpaceRecord &f : fileSpaces(r.node))
            spaces.push_back(f.fsId);
    }
    // One statement text per shape of the range; each runs on the unique (fsid, hl, ll,
    // type) index from the cursor on and reads an object's versions from the order index.
    std::string sql =
        "SELECT v.object_id, v.object, '', o.fsid, o.hl, o.ll, o.type, v.volume, v.position, "
        "v.active, v.inserted, v.deactivated, v.class_id, v.copy_group, v.owner, v.attr, "
        "v.size, v.data_file, v.data_size, v.pack, NULL, v.pack_offset "
        "FROM object o JOIN backup_version v ON v.object = o.id WHERE o.fsid = ?1 ";
    // Each page seeks to its cursor, which starts at the lower bound: the row-value
    // comparison is the index search itself (a separate lower bound would be taken for the
    // search instead, and every page would scan again from the start of the range).
    std::string order;
    // The bounds pick one of four shapes: one full name, one hl with a range of ll, one hl with
    // any ll, or a range of hl. The cursor compares only the columns that are not fixed by
    // equality, and the ORDER BY must name the same columns, or paging would skip or repeat
    // objects.
    if (r.hlExact && r.llExact) {
        sql += "AND o.hl = ?2 AND o.ll = ?4 AND o.type > ?8 ";
        order = "o.type";
    } else if (r.hlExact && r.llRange) {
        sql += r.llHigh.empty() ? "AND o.hl = ?2 " : "AND o.hl = ?2 AND o.ll < ?5 ";
        sql += "AND (o.ll, o.type) > (?7, ?8) ";
        order = "o.ll, o.type";
    } else if (r.hlExact) {
        sql += "AND o.hl = ?2 AND (o.ll, o.type) > (?7, ?8) ";
        order = "o.ll, o.type";
    } else {
        if (!r.hlHigh.empty())
            sql += "AND o.hl < ?3 ";
        sql += "AND (o.hl, o.ll, o.type) > (?6, ?7, ?8) ";
        order = "o.hl, o.ll, o.type";
    }
    if (r.activeOnly)
        sql += "AND v.active = 1 ";
    // Unary plus: a filter on the index row; as an index term it would make SQLite sort
    // every page instead of reading it in index order.
    if (r.type >= 0)
        sql += "AND +o.type = ?10 ";
    // The limit counts versions, not objects, which is why a full page can end in the middle of an
    // object. As ?9 is in every shape, numbers 1 to 9 can be bound even when the text leaves some
    // out; ?10 exists only with the type filter.
    sql += "ORDER BY " + order + ", v.inserted DESC, v.object_id DESC LIMIT ?9";
    // One page of records, used again for every page (and the next call) so that their
    // strings keep their room; a call made from inside `each` gets a page of its own.
    std::vector<BackupVersionRecord> page;
    page.swap(versionPage_);
    // Gives the page back on every way out, including the early return and an exception. It is
    // declared after page so that it is destroyed first, while page still exists.
    struct GiveBack {
        std::vector<BackupVersionRecord> &page, &kept;
        ~GiveBack() { kept.swap(page); }
    } giveBack{page, versionPage_};
    for (uint32_t fs : spaces) {
        // The cursor: the last object handed over whole.
        std::string curHl = r.hlLow, curLl = r.hlExact && (r.llExact || r.llRange) ? r.llLow : "";
        // Types are stored from an unsigned byte, so -1 lies below all of them and the first page
        // includes an object that sits exactly on the lower bound.
        int64_t curType = -1;
        bool more = true;
        while (more) {
            size_t n = 0;
            {
                // The inner block ends the statement before any callback runs, so the query is not
                // left open while each does its own work on the store.
                Stmt s(*this, sql);
                s.bind(1, fs).bindBlob(2, toBytes(r.hlLow));
                if (!r.hlHigh.empty())
                    s.bindBlob(3, toBytes(r.hlHigh));
                if (r.hlExact && (r.llExact || r.llRange)) {
                    s.bindBlob(4, toBytes(r.llLow));
                    if (!r.llHigh.empty())
                        s.bindBlob(5, toBytes(r.llHigh));
                }
                s.bindBlob(6, toBytes(curHl)).bindBlob(7, toBytes(curLl)).bind(8, curType);
                s.bind(9, kPageRows);
                if (r.type >= 0)
                    s.bind(10, r.type);
                // Grown as rows come: a small directory builds a few records, not a page.
                while (s.step()) {
                    if (n == page.size())
                        page.emplace_back();
                    readVersionInto(s, page[n++]);
                }
            }
            // A short page is the last one. A full one may have more behind it, so the loop reads
            // again.
            more = static_cast<int64_t>(n) == kPageRows;
            if (more) {
                // The last object may go on in the next page: hand it over then, whole.
                int64_t last = page[n - 1].objectRow;
                size_t keep = n;
                // If rows 509 to 511 of a full page belong to the last object, keep falls from 512
                // to 509. The cursor then stays on the object before it, and the next page begins
                // with all versions of the held-back one.
                while (keep > 0 && page[keep - 1].objectRow == last)
                    keep--;
                if (keep == 0) {
                    // One object with a page of versions or more: read it alone.
                    curHl = page[n - 1].key.hl;
                    curLl = page[n - 1].key.ll;
                    curType = page[n - 1].key.type;
                    // Reads all versions without the page limit and without the query's filters.
                    // Only activeOnly has to be applied again; the type belongs to the object and
                    // has already matched.
                    page = objectVersions(last);
                    if (r.activeOnly)
                        page.erase(std::remove_if(page.begin(), page.end(),
                                                  [](auto &v) { return !v.active; }),
                                   page.end());
                    n = page.size();
                } else {
                    n = keep;
                }
            }
            if (n > 0) {
                // Taken before the callbacks, which get the records by non-const reference and may
                // change or move out their strings.
                curHl = page[n - 1].key.hl;
                curLl = page[n - 1].key.ll;
                curType = page[n - 1].key.type;
            }
            for (size_t i = 0; i < n; i++) {
                BackupVersionRecord &v = page[i];
                // The paged query leaves out the node and the pack name; both are filled in here,
                // before the callback sees the record.
                v.node = r.node;
                v.packName = v.pack ? packName(v.pack) : std::string();
                if (!each(v))
                    return;
            }
        }
    }
}

std::vector<BackupVersionRecord> Store::objectVersions(int64_t objectRow)
{
    std::string sql = std::string(kVersionColumns) +
                      "WHERE v.object = ? ORDER BY v.inserted DESC, v.object_id DESC";
    Stmt s(*this, sql.c_str());
    s.bind(1, objectRow);
    std::vector<BackupVersionRecord> out;
    while (s.step())
        out.push_back(readVersion(s));
    return out;
}

std::optional<BackupVersionRecord> Store::backupVersion(uint64_t objectId)
{
    std::string sql = std::string(kVersionColumns) + "WHERE v.object_id = ?";
    Stmt s(*this, sql.c_str());
    s.bind(1, static_cast<int64_t>(objectId));
    if (!s.step())
        return std::nullopt;
    return readVersion(s);
}

// Drops the versions of one object that the policy no longer keeps and returns how many. A version
// goes either for its place in the newest-first order or for its age since deactivation, whichever
// applies first.
int Store::applyBackupRetention(int64_t objectRow, const PolicySet &p, int64_t now)
{
    std::vector<BackupVersionRecord> vs = objectVersions(objectRow);
    if (vs.empty())
        return 0;
    // The newest version's binding governs the object.
    BackupRules r = backupRules(p, vs.front().copyGroup, vs.front().classId);
    bool hasActive = std::any_of(vs.begin(), vs.end(), [](auto &v) { return v.active; });
    int64_t keep = hasActive ? r.versions : r.versionsDeleted;
    std::set<uint64_t> drop;
    // The newest inactive version of a deleted file is its last one: retain-only holds it;
    // every other inactive version is an extra one.
    bool lastSeen = false;
    for (size_t i = 0; i < vs.size(); i++) {
        const BackupVersionRecord &v = vs[i];
        // With a limit of 2 and four versions, places 0 and 1 pass and 2 and 3 are dropped,
        // whatever their age. Limits from a copy group are at least 1, so the count alone never
        // drops the newest version.
        if (keep >= 0 && static_cast<int64_t>(i) >= keep) {
            drop.insert(v.objectId);
            continue;
        }
        if (v.active)
            continue;
        bool last = !hasActive && !lastSeen;
        lastSeen = true;
        // The days count from deactivation, not from insertion. With 30 days, a version
        // deactivated at 1000000 is dropped once now reaches 3592000; with 0 days it goes as soon
        // as now reaches the deactivation time.
        int64_t days = last ? r.retainOnly : r.retainExtra;
        if (days >= 0 && v.deactivated + days * kDay <= now)
            drop.insert(v.objectId);
    }
    Txn t(*this);
    for (uint64_t id : drop)
        Stmt(*this, "DELETE FROM backup_version WHERE object_id = ?")
            .bind(1, static_cast<int64_t>(id))
            .run();
    // Once the last version is gone the name goes too, so that the next backup of it counts as a
    // first version again.
    if (drop.size() == vs.size())
        Stmt(*this, "DELETE FROM object WHERE id = ?").bind(1, objectRow).run();
    t.commit();
    return static_cast<int>(drop.size());
}

// Deletes the names of one file space, and their versions go with them. The result counts the
// names: sqlite3_changes leaves out rows removed by a foreign key action.
int Store::deleteBackupData(const std::string &node, uint32_t fsId)
{
    Stmt(*this,
         "DELETE FROM object WHERE fsid = ? AND fsid IN (SELECT fsid FROM filespace WHERE node "
         "= ?)")
        .bind(1, fsId)
        .bind(2, node)
        .run();
    return sqlite3_changes(db_);
}

// ---- archive copies ----

uint64_t Store::addArchiveCopy(ArchiveCopyRecord &a)
{
    Txn t(*this);
    allocate(a.dataSize, a.objectId, a.position);
    a.volume = kArchiveVolume;
    if (!a.dataFile.empty())
        registerDataFile(a.dataFile, static_cast<int64_t>(a.dataSize));
    Stmt s(*this,
           "INSERT INTO archive_copy(object_id, fsid, hl, ll, type, volume, position, "
           "description, inserted, expires, class_id, copy_group, owner, attr, size, data_file, "
           "data_size, pack, pack_offset) "
           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, static_cast<int64_t>(a.objectId))
        .bind(2, a.key.fsId)
        .bindBlob(3, toBytes(a.key.hl))
        .bindBlob(4, toBytes(a.key.ll))
        .bind(5, a.key.type)
        .bind(6, a.volume)
        .bind(7, static_cast<int64_t>(a.position))
        .bindBlob(8, toBytes(a.description))
        .bind(9, a.inserted)
        .bind(10, a.expires)
        .bind(11, a.classId)
        .bind(12, a.copyGroup)
        .bindBlob(13, toBytes(a.owner))
        .bindBlob(14, a.attr)
        .bind(15, static_cast<int64_t>(a.size));
    bindDataFile(s, 16, a.dataFile);
    s.bind(17, static_cast<int64_t>(a.dataSize));
    bindPack(s, 18, a.pack);
    s.bind(19, static_cast<int64_t>(a.packOffset));
    s.run();
    t.commit();
    return a.objectId;
}

std::vector<ArchiveCopyRecord> Store::archiveCopies(const std::string &node, uint32_t fsId)
{
    return archiveCopies(node, fsId, "", "", false);
}

std::vector<ArchiveCopyRecord> Store::archiveCopies(const std::string &node, uint32_t fsId,
                                                    const std::string &hlLow, const std::string &hlHigh,
                                                    bool hlExact)
{
    std::vector<ArchiveCopyRecord> out;
    // This branch returns everything: the file space and the name bounds are not applied.
    if (node.empty()) {
        // Every node's (the dump): no index to use anyway.
        std::string sql = std::string(kCopyColumns) +
                          "ORDER BY f.node, a.fsid, a.hl, a.ll, a.type, a.inserted DESC, "
                          "a.object_id DESC";
        Stmt s(*this, sql);
        while (s.step())
            out.push_back(readCopy(s));
        return out;
    }
    // One file space at a time, straight from the name index in answer order.
    std::vector<uint32_t> spaces;
    if (fsId != 0)
        spaces.push_back(fsId);
    else
        for (const FileSpaceRecord &f : fileSpaces(node))
            spaces.push_back(f.fsId);
    // The names a pattern can match lie in one stretch of the name index: only that is read.
    std::string sql = std::string(kCopyColumns) + "WHERE a.fsid = ?1 AND f.node = ?2 ";
    // The tests at the bindings below must follow the same cases, because ?3 and ?4 exist only in
    // the texts that use them. An upper bound without a lower one is ignored.
    if (hlExact)
        sql += "AND a.hl = ?3 ";
    else if (!hlLow.empty())
        sql += hlHigh.empty() ? "AND a.hl >= ?3 " : "AND a.hl >= ?3 AND a.hl < ?4 ";
    sql += "ORDER BY a.hl, a.ll, a.type, a.inserted DESC, a.object_id DESC";
    for (uint32_t fs : spaces) {
        Stmt s(*this, sql);
        s.bind(1, fs).bind(2, node);
        if (hlExact || !hlLow.empty())
            s.bindBlob(3, toBytes(hlLow));
        if (!hlExact && !hlLow.empty() && !hlHigh.empty())
            s.bindBlob(4, toBytes(hlHigh));
        while (s.step())
            out.push_back(readCopy(s));
    }
    return out;
}

std::optional<ArchiveCopyRecord> Store::archiveCopy(uint64_t objectId)
{
    std::string sql = std::string(kCopyColumns) + "WHERE a.object_id = ?";
    Stmt s(*this, sql.c_str());
    s.bind(1, static_cast<int64_t>(objectId));
    if (!s.step())
        return std::nullopt;
    return readCopy(s);
}

// The node is part of the condition, so a node can delete only copies in its own file spaces; an
// unknown id and another node's id both give false.
bool Store::deleteArchiveCopy(const std::string &node, uint64_t objectId)
{
    Stmt(*this,
         "DELETE FROM archive_copy WHERE object_id = ? AND fsid IN (SELECT fsid FROM filespace "
         "WHERE node = ?)")
        .bind(1, static_cast<int64_t>(objectId))
        .bind(2, node)
        .run();
    return sqlite3_changes(db_) > 0;
}

int Store::deleteArchiveData(const std::string &node, uint32_t fsId)
{
    Stmt(*this,
         "DELETE FROM archive_copy WHERE fsid = ? AND fsid IN (SELECT fsid FROM filespace "
         "WHERE node = ?)")
        .bind(1, fsId)
        .bind(2, node)
        .run();
    return sqlite3_changes(db_);
}

// Applies retention to the whole store and returns the number of backup versions and archive
// copies removed. One transaction covers it all, so a failure midway leaves nothing half expired.
int Store::expire(const PolicySet &p, int64_t now)
{
    Txn t(*this);
    std::vector<int64_t> rows;
    {
        // Objects with only an active version have nothing to drop and are skipped. The rows are
        // collected first because applyBackupRetention deletes from the table this query reads.
        Stmt s(*this, "SELECT DISTINCT object FROM backup_version WHERE active = 0");
        while (s.step())
            rows.push_back(s.i64(0));
    }
    int n = 0;
    for (int64_t row : rows)
        n += applyBackupRetention(row, p, now);
    // Copies with expires 0 are kept without limit and must be left out explicitly, since 0 is
    // below any current time.
    Stmt(*this, "DELETE FROM archive_copy WHERE expires != 0 AND expires <= ?").bind(1, now).run();
    n += sqlite3_changes(db_);
    t.commit();
    return n;
}

// ---- access rules ----

uint32_t Store::addAccessRule(const AccessRuleRecord &r)
{
    Txn t(*this);
    Stmt same(*this,
              "SELECT id FROM access_rule WHERE node = ? AND kind = ? AND node_pattern = ? AND "
              "user_pattern = ? AND fsid = ? AND hl = ? AND ll = ?");
    same.bind(1, r.node)
        .bind(2, r.kind)
        .bindBlob(3, toBytes(r.nodePattern))
        .bindBlob(4, toBytes(r.userPattern))
        .bind(5, r.fsId)
        .bindBlob(6, toBytes(r.hl))
        .bindBlob(7, toBytes(r.ll));
    if (same.step())
        return static_cast<uint32_t>(same.i64(0));
    Stmt(*this,
         "INSERT INTO access_rule(node, kind, node_pattern, user_pattern, fsid, hl, ll) "
         "VALUES(?, ?, ?, ?, ?, ?, ?)")
        .bind(1, r.node)
        .bind(2, r.kind)
        .bindBlob(3, toBytes(r.nodePattern))
        .bindBlob(4, toBytes(r.userPattern))
        .bind(5, r.fsId)
        .bindBlob(6, toBytes(r.hl))
        .bindBlob(7, toBytes(r.ll))
        .run();
    uint32_t id = static_cast<uint32_t>(sqlite3_last_insert_rowid(db_));
    t.commit();
    return id;
}

std::vector<AccessRuleRecord> Store::accessRules(const std::string &node)
{
    Stmt s(*this,
           "SELECT id, node, kind, node_pattern, user_pattern, fsid, hl, ll FROM access_rule "
           "WHERE ?1 = '' OR node = ?1 ORDER BY id");
    s.bind(1, node);
    std::vector<AccessRuleRecord> out;
    while (s.step()) {
        AccessRuleRecord r;
        r.id = static_cast<uint32_t>(s.i64(0));
        r.node = s.text(1);
        r.kind = static_cast<uint8_t>(s.i64(2));
        r.nodePattern = blobText(s, 3);
        r.userPattern = blobText(s, 4);
        r.fsId = static_cast<uint32_t>(s.i64(5));
        r.hl = blobText(s, 6);
        r.ll = blobText(s, 7);
        out.push_back(r);
    }
    return out;
}

// Needs both the node and the id, so a node cannot remove another node's rule by its number.
bool Store::deleteAccessRule(const std::string &node, uint32_t id)
{
    Stmt(*this, "DELETE FROM access_rule WHERE node = ? AND id = ?").bind(1, node).bind(2, id).run();
    return sqlite3_changes(db_) > 0;
}

// ---- data files of deleted rows ----

int Store::sweepDroppedDataFiles()
{
    int packs = 0;
    {
        // Sealed packs that no row names any more go at once, like a file of its own.
        std::vector<std::pair<int64_t, std::string>> empty;
        {
            Stmt s(*this, "SELECT id, name FROM pack WHERE sealed = 1 AND live <= 0");
            while (s.step())
                empty.emplace_back(s.i64(0), s.text(1));
        }
        if (!empty.empty()) {
            // The catalogue rows go and are committed before the files: a crash in between leaves
            // a stray file rather than a row that names a lost one.
            Txn t(*this);
            for (const auto &[id, name] : empty)
                Stmt(*this, "DELETE FROM pack WHERE id = ? AND live <= 0").bind(1, id).run();
            t.commit();
            for (const auto &[id, name] : empty)
                if (goodPackName(name) && unlink((dataDir() + "/" + name).c_str()) == 0)
                    packs++;
        }
    }
    std::vector<std::string> names;
    {
        // The names are read into memory first, because the loop below deletes from this table.
        Stmt s(*this, "SELECT name FROM data_file_gone");
        while (s.step())
            names.push_back(s.text(0));
    }
    if (names.empty())
        return packs;
    int removed = packs;
    for (const std::string &n : names) {
        // A name the catalogue still holds belongs to a row again (never reused, but the
        // check costs nothing).
        Stmt again(*this, "SELECT 1 FROM data_file WHERE name = ?");
        again.bind(1, n);
        if (!again.step() && goodDataFileName(n) && unlink((dataDir() + "/" + n).c_str()) == 0)
            removed++;
        // The entry goes only after the unlink, so a crash between the two leaves the name listed
        // and the next sweep tries it again.
        Stmt(*this, "DELETE FROM data_file_gone WHERE name = ?").bind(1, n).run();
    }
    return removed;
}

}  // namespace srv
