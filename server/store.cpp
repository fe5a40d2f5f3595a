// SQLite catalogue of the store: schema, migrations and the record accessors.
#include "server/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <set>

#include "server/datafile.h"
#include "server/pack.h"
#include "server/srvlog.h"

// Keeps the server's catalogue in one SQLite database, with object contents in files beside it.
// Opening a Store sets up its connection and brings the schema up to date. The accessors work
// through Stmt, which borrows a compiled statement from the Store and gives it back when
// destroyed. Txn and ReadTxn bracket the work, and when an outermost Txn ends, endTxn() drops the
// copies held in memory: object id counters, policy, known file spaces and knobs. A data file is
// made durable before a row names it, so a crash can leave a file without a row but not a row
// without its file.
[[maybe_unused]] static const char trSrcFile[] = "store.cpp";

namespace srv {

namespace {

// Each step brings the schema from version i to i + 1.
const char *const schemaSteps[] = {
    R"sql(
    CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
    CREATE TABLE node(
        name TEXT PRIMARY KEY,
        password_key BLOB NOT NULL,
        expired INTEGER NOT NULL DEFAULT 0,
        admin INTEGER NOT NULL DEFAULT 0,
        registered INTEGER NOT NULL,
        last_access INTEGER NOT NULL DEFAULT 0,
        contact TEXT NOT NULL DEFAULT '',
        platform TEXT NOT NULL DEFAULT '',
        client_level TEXT NOT NULL DEFAULT '',
        os_level TEXT NOT NULL DEFAULT '');
    CREATE TABLE policy_header(
        id INTEGER PRIMARY KEY CHECK (id = 1),
        domain TEXT NOT NULL, set_name TEXT NOT NULL, activated TEXT NOT NULL,
        default_class TEXT NOT NULL, default_class_id INTEGER NOT NULL,
        grace_class_id INTEGER NOT NULL, grace_backup_retention INTEGER NOT NULL,
        grace_archive_retention INTEGER NOT NULL);
    CREATE TABLE mgmt_class(
        id INTEGER PRIMARY KEY, seq INTEGER NOT NULL, name TEXT NOT NULL UNIQUE,
        description TEXT NOT NULL, sm_technique INTEGER NOT NULL, sm_number INTEGER NOT NULL,
        sm_flag INTEGER NOT NULL, sm_text TEXT NOT NULL);
    CREATE TABLE copy_group(
        id INTEGER PRIMARY KEY,
        class_id INTEGER NOT NULL REFERENCES mgmt_class(id) ON DELETE CASCADE,
        kind TEXT NOT NULL CHECK (kind IN ('backup', 'archive')),
        name TEXT NOT NULL, frequency INTEGER NOT NULL, versions INTEGER NOT NULL,
        versions_deleted INTEGER NOT NULL, retain_extra INTEGER NOT NULL,
        retain_only INTEGER NOT NULL, retention INTEGER NOT NULL,
        serialization INTEGER NOT NULL, mode INTEGER NOT NULL, destination TEXT NOT NULL,
        UNIQUE (class_id, kind));
    CREATE TABLE client_option(
        seq INTEGER PRIMARY KEY, option_id INTEGER NOT NULL, keyword TEXT NOT NULL,
        value TEXT NOT NULL, forced INTEGER NOT NULL, UNIQUE (option_id, forced, value));
    CREATE TABLE filespace(
        fsid INTEGER PRIMARY KEY AUTOINCREMENT,
        node TEXT NOT NULL REFERENCES node(name) ON DELETE CASCADE,
        name TEXT NOT NULL, type TEXT NOT NULL, info BLOB NOT NULL,
        delimiter INTEGER NOT NULL, value INTEGER NOT NULL,
        occupancy INTEGER NOT NULL, capacity INTEGER NOT NULL,
        backup_start INTEGER NOT NULL DEFAULT 0, backup_end INTEGER NOT NULL DEFAULT 0,
        registered INTEGER NOT NULL,
        UNIQUE (node, name));
    CREATE TABLE event(
        id INTEGER PRIMARY KEY, time INTEGER NOT NULL, node TEXT NOT NULL,
        session INTEGER NOT NULL, msg_num INTEGER NOT NULL, severity INTEGER NOT NULL,
        insert_count INTEGER NOT NULL, code_set INTEGER NOT NULL,
        inserts BLOB NOT NULL, text BLOB NOT NULL);
    CREATE TABLE knob(name TEXT PRIMARY KEY, value TEXT NOT NULL, remaining INTEGER);
    CREATE TABLE data_file(name TEXT PRIMARY KEY, size INTEGER NOT NULL,
                           created INTEGER NOT NULL);
    )sql",
    // Objects: backup versions under a name, archive copies, access rules. Object ids
    // start above 2^32 so that both halves of the 64-bit id always carry something.
    R"sql(
    CREATE TABLE object(
        id INTEGER PRIMARY KEY,
        fsid INTEGER NOT NULL REFERENCES filespace(fsid) ON DELETE CASCADE,
        hl BLOB NOT NULL, ll BLOB NOT NULL, type INTEGER NOT NULL,
        UNIQUE (fsid, hl, ll, type));
    CREATE TABLE backup_version(
        object_id INTEGER PRIMARY KEY,
        object INTEGER NOT NULL REFERENCES object(id) ON DELETE CASCADE,
        volume INTEGER NOT NULL, position INTEGER NOT NULL,
        active INTEGER NOT NULL,
        inserted INTEGER NOT NULL, deactivated INTEGER NOT NULL DEFAULT 0,
        class_id INTEGER NOT NULL, copy_group INTEGER NOT NULL,
        owner BLOB NOT NULL, attr BLOB NOT NULL, size INTEGER NOT NULL,
        data_file TEXT, data_size INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX backup_version_object ON backup_version(object, active);
    CREATE TABLE archive_copy(
        object_id INTEGER PRIMARY KEY,
        fsid INTEGER NOT NULL REFERENCES filespace(fsid) ON DELETE CASCADE,
        hl BLOB NOT NULL, ll BLOB NOT NULL, type INTEGER NOT NULL,
        volume INTEGER NOT NULL, position INTEGER NOT NULL,
        description BLOB NOT NULL, inserted INTEGER NOT NULL, expires INTEGER NOT NULL,
        class_id INTEGER NOT NULL, copy_group INTEGER NOT NULL,
        owner BLOB NOT NULL, attr BLOB NOT NULL, size INTEGER NOT NULL,
        data_file TEXT, data_size INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX archive_copy_fs ON archive_copy(fsid);
    CREATE TABLE access_rule(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        node TEXT NOT NULL REFERENCES node(name) ON DELETE CASCADE,
        kind INTEGER NOT NULL, node_pattern BLOB NOT NULL, user_pattern BLOB NOT NULL,
        fsid INTEGER NOT NULL, hl BLOB NOT NULL, ll BLOB NOT NULL);
    -- Files of deleted rows: removed from the disk only after the deletion committed.
    CREATE TABLE data_file_gone(name TEXT PRIMARY KEY);
    CREATE TRIGGER backup_version_gone AFTER DELETE ON backup_version
        WHEN old.data_file IS NOT NULL BEGIN
        DELETE FROM data_file WHERE name = old.data_file;
        INSERT OR IGNORE INTO data_file_gone(name) VALUES(old.data_file);
    END;
    CREATE TRIGGER archive_copy_gone AFTER DELETE ON archive_copy
        WHEN old.data_file IS NOT NULL BEGIN
        DELETE FROM data_file WHERE name = old.data_file;
        INSERT OR IGNORE INTO data_file_gone(name) VALUES(old.data_file);
    END;
    CREATE TRIGGER filespace_rules_gone AFTER DELETE ON filespace BEGIN
        DELETE FROM access_rule WHERE node = old.node AND fsid = old.fsid;
    END;
    INSERT OR IGNORE INTO meta(key, value) VALUES('next_object_id', '4294967297');
    INSERT OR IGNORE INTO meta(key, value) VALUES('next_position', '1');
    )sql",
    // Packs: small objects of a transaction back to back in one file. Rows written before
    // keep their data file (pack NULL). `size` is what committed rows may name, `live` the
    // bytes (headers included) that rows still name; a sealed pack is written no more.
    R"sql(
    CREATE TABLE pack(
        id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, size INTEGER NOT NULL,
        live INTEGER NOT NULL, sealed INTEGER NOT NULL DEFAULT 0);
    ALTER TABLE backup_version ADD COLUMN pack INTEGER;
    ALTER TABLE backup_version ADD COLUMN pack_offset INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE archive_copy ADD COLUMN pack INTEGER;
    ALTER TABLE archive_copy ADD COLUMN pack_offset INTEGER NOT NULL DEFAULT 0;
    -- An object's versions newest first straight from the index: queries need no sort.
    CREATE INDEX backup_version_order ON backup_version(object, inserted DESC, object_id DESC);
    CREATE INDEX backup_version_pack ON backup_version(pack) WHERE pack IS NOT NULL;
    CREATE INDEX archive_copy_pack ON archive_copy(pack) WHERE pack IS NOT NULL;
    CREATE INDEX archive_copy_name
        ON archive_copy(fsid, hl, ll, type, inserted DESC, object_id DESC);
    CREATE TRIGGER backup_version_pack_gone AFTER DELETE ON backup_version
        WHEN old.pack IS NOT NULL BEGIN
        UPDATE pack SET live = live - old.data_size - 16 WHERE id = old.pack;
    END;
    CREATE TRIGGER archive_copy_pack_gone AFTER DELETE ON archive_copy
        WHEN old.pack IS NOT NULL BEGIN
        UPDATE pack SET live = live - old.data_size - 16 WHERE id = old.pack;
    END;
    )sql",
};

int64_t now() { return static_cast<int64_t>(time(nullptr)); }

// Call it straight after the failing SQLite call, since sqlite3_errmsg() describes the latest one
// on the connection. A failed step reads as "step: " followed by SQLite's text.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

void mkdirOnce(const std::string &path)
{
    // EEXIST counts as success, so opening an existing store passes. The mode 0700 applies just to
    // a directory made here; one that was there keeps its own.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw StoreError("cannot create " + path + ": " + strerror(errno));
}

// The caller's flags let this open a directory as well as a file. An fsync on a directory is what
// makes the names newly created in it durable.
void syncPath(const std::string &path, int flags)
{
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        throw StoreError("cannot open " + path + ": " + strerror(errno));
    int rc = fsync(fd);
    close(fd);
    if (rc != 0)
        throw StoreError("cannot sync " + path + ": " + strerror(errno));
}

}  // namespace

// ---- Stmt ----

Stmt::Stmt(sqlite3 *db, const char *sql) : db_(db)
{
    // This form goes round the cache: the statement is compiled here and finalized by the
    // destructor. When the compilation fails SQLite leaves st_ null, so the throw leaks nothing
    // even though the destructor does not run.
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

// Borrows a compiled statement for the life of this object. sql_ is the key for both the loan and
// the return, so the statement goes back to the list it came from.
Stmt::Stmt(Store &s, const char *sql) : db_(s.db_), cache_(&s), sql_(sql)
{
    st_ = s.cachedStatement(sql_);
}

// Giving the statement back also resets it, which ends a query that was not read to its end.
// Accessors such as node() stop after the first row and rely on this.
Stmt::~Stmt()
{
    if (cache_)
        cache_->returnStatement(sql_, st_);
    else
        sqlite3_finalize(st_);
}

// SQLite counts parameters from 1. Returning the statement lets calls chain up to run() on a
// temporary, which goes back to the cache at the end of the full expression.
Stmt &Stmt::bind(int i, int64_t v)
{
    sqlite3_bind_int64(st_, i, v);
    return *this;
}

Stmt &Stmt::bind(int i, const std::string &s)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string need not outlive
    // this call. The length is passed, so no terminator is looked for.
    sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt &Stmt::bindBlob(int i, const Bytes &b)
{
    // An empty blob must still be a blob, not NULL.
    static const uint8_t none = 0;
    // The data pointer of an empty vector may be null, which SQLite would bind as NULL, and the
    // NOT NULL blob columns would refuse the row. With &none and length 0 it stores a blob of no
    // bytes.
    sqlite3_bind_blob(st_, i, b.empty() ? &none : b.data(), static_cast<int>(b.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

Stmt &Stmt::bindNull(int i)
{
    sqlite3_bind_null(st_, i);
    return *this;
}

// True means a row is ready to be read, false that the statement has finished. Any other result
// throws, among them a broken constraint or a lock not obtained within the busy timeout.
bool Stmt::step()
{
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, "step");
}

// Rows are discarded, so this is for statements run for their effect.
void Stmt::run()
{
    while (step()) {
    }
}

int64_t Stmt::i64(int col) { return sqlite3_column_int64(st_, col); }

std::string Stmt::text(int col)
{
    // The text must be fetched before its length: the first call may convert the value to UTF-8,
    // and the second then counts the converted bytes. NULL and an empty text both come out as "",
    // so a caller who must tell them apart asks isNull().
    const unsigned char *p = sqlite3_column_text(st_, col);
    int n = sqlite3_column_bytes(st_, col);
    return p ? std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(n)) : "";
}

Bytes Stmt::blob(int col)
{
    // SQLite returns a null pointer for a blob of no bytes just as for NULL, so both give an empty
    // result.
    const uint8_t *p = static_cast<const uint8_t *>(sqlite3_column_blob(st_, col));
    int n = sqlite3_column_bytes(st_, col);
    return p ? Bytes(p, p + n) : Bytes();
}

// Like text(), but into the caller's string, whose capacity can be reused from row to row. Both
// branches replace the contents, so a NULL does not leave the previous row's value behind.
void Stmt::textInto(int col, std::string &out)
{
    const unsigned char *p = sqlite3_column_text(st_, col);
    int n = sqlite3_column_bytes(st_, col);
    if (p)
        out.assign(reinterpret_cast<const char *>(p), static_cast<size_t>(n));
    else
        out.clear();
}

// Here the string is a plain byte container: the length comes from SQLite, so zero bytes inside
// the blob are kept.
void Stmt::blobInto(int col, std::string &out)
{
    const char *p = static_cast<const char *>(sqlite3_column_blob(st_, col));
    int n = sqlite3_column_bytes(st_, col);
    if (p)
        out.assign(p, static_cast<size_t>(n));
    else
        out.clear();
}

void Stmt::blobInto(int col, Bytes &out)
{
    const uint8_t *p = static_cast<const uint8_t *>(sqlite3_column_blob(st_, col));
    int n = sqlite3_column_bytes(st_, col);
    if (p)
        out.assign(p, p + n);
    else
        out.clear();
}

// Ask this before reading the column as another type; after a conversion the type SQLite reports
// is undefined.
bool Stmt::isNull(int col) { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

// ---- Store ----

Store::Store(const std::string &dir) : dir_(dir)
{
    // Before SQLite's first use: no allocation statistics, whose global mutex every
    // allocation of every session would take.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
    mkdirOnce(dir_);
    mkdirOnce(dataDir());
    std::string path = dir_ + "/catalog.db";
    // One connection per session, used by its thread alone: no mutex inside SQLite.
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite hands back a connection even when opening fails, unless it could not allocate
        // one. The message belongs to that connection, so it is copied before the close.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path + ": " + msg);
    }
    // The catalogue holds password keys: owner only (its -wal and -shm files follow).
    chmod(path.c_str(), 0600);
    // The server and `ctl` share the catalogue; writers wait for each other briefly.
    sqlite3_busy_timeout(db_, 15000);
    // A constructor that throws gets no destructor call, so the catch block cleans up by itself.
    // Statements cached by then go first, because sqlite3_close() refuses a connection that still
    // has some.
    try {
        // These settings come before migrate() because SQLite changes neither the journal mode nor
        // foreign key enforcement inside a transaction. With WAL, readers carry on while another
        // connection writes; with FULL, the log is synced at each commit.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        // This is set per connection and not stored in the file. Without it the ON DELETE CASCADE
        // clauses of the schema do nothing, and deleting a file space would leave its objects
        // behind.
        exec("PRAGMA foreign_keys=ON");
        migrate();
    } catch (...) {
        for (auto &[sql, list] : stmts_)
            for (sqlite3_stmt *st : list)
                sqlite3_finalize(st);
        stmts_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Store::~Store()
{
    releaseRead();
    // The cached statements must be finalized before the close, which would otherwise be refused.
    // A Stmt that borrowed from this Store must be gone by now, as its destructor calls back into
    // the cache.
    for (auto &[sql, list] : stmts_)
        for (sqlite3_stmt *st : list)
            sqlite3_finalize(st);
    if (db_)
        sqlite3_close(db_);
}

// A statement in use is out of the cache; one that is used again while an earlier one of
// the same text runs (a nested loop) gets a second compiled copy.
sqlite3_stmt *Store::cachedStatement(const std::string &sql)
{
    auto it = stmts_.find(sql);
    if (it != stmts_.end() && !it->second.empty()) {
        sqlite3_stmt *st = it->second.back();
        it->second.pop_back();
        return st;
    }
    sqlite3_stmt *st = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long, so its memory is
    // not taken from the small pool meant for short-lived allocations.
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK)
        fail(db_, "prepare");
    return st;
}

void Store::returnStatement(const std::string &sql, sqlite3_stmt *st)
{
    if (!st)
        return;
    // sqlite3_reset() repeats the error of the last step, which step() has already thrown, so its
    // result is not looked at. Clearing the bindings frees the copied values, so no password key
    // or large blob lingers in an idle statement, and the next borrower starts with NULL
    // everywhere.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    std::vector<sqlite3_stmt *> &list = stmts_[sql];
    // At most four idle copies of one text are kept. If five nested uses of it end, the fifth copy
    // to come back is finalized.
    if (list.size() >= 4) {
        sqlite3_finalize(st);
        return;
    }
    list.push_back(st);
}

// Asks SQLite itself, so the answer stays right even when SQLite has rolled back on its own after
// an error. A read transaction counts as well.
bool Store::inTxn() { return sqlite3_get_autocommit(db_) == 0; }

// Compares SQLite's data_version with the value seen by the last call, so several commits by other
// connections in between show as one change. True tells the caller that what it read earlier may
// be out of date.
bool Store::noticeChanges()
{
    Stmt s(*this, "PRAGMA data_version");
    int64_t v = s.step() ? s.i64(0) : 0;
    bool changed = v != dataVersion_;
    dataVersion_ = v;
    if (changed)
        knobs_.reset();
    return changed;
}

// Runs a whole series of statements separated by semicolons, where a Stmt compiles just the first;
// the schema steps and replacePolicy() need that. If one fails, those before it stay in effect
// unless a surrounding Txn undoes them.
void Store::exec(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        // The message has been copied by now. SQLite allocated it, so it goes back through
        // sqlite3_free(), which accepts null.
        sqlite3_free(err);
        throw StoreError(std::string("sql: ") + msg);
    }
}

// Inside a transaction already (a client's commit runs its work in one), a nested one is
// part of it: a failure throws to the outer one, which rolls back the whole.
Store::Txn::Txn(Store &s) : s_(s)
{
    // The order matters: inTxn() is also true in a read transaction, and a Txn that took itself
    // for nested in one would neither begin nor commit anything.
    s_.releaseRead();
    nested_ = s_.inTxn();
    if (!nested_) {
        // IMMEDIATE takes the write lock now, waiting up to the 15 seconds of the busy timeout.
        // With a plain BEGIN the lock would be asked for at the first write, and a transaction
        // that had already read an older snapshot would then fail without waiting.
        Stmt(s_, "BEGIN IMMEDIATE").run();
        // Set after BEGIN has succeeded. hasFileSpace() uses it to tell a write transaction from a
        // read one, which inTxn() cannot.
        s_.writing_ = true;
    }
}

// Undoes a transaction that was left without commit(), whether by an exception or by an early
// return like those in migrate() and takeKnob().
Store::Txn::~Txn()
{
    if (done_ || nested_)
        return;
    // No throw from here: a failed rollback leaves SQLite to roll back at the next use.
    sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    s_.endTxn(false);
}

// A plain BEGIN takes no lock; the snapshot is fixed by the first read and later queries see the
// same state until end(). If a transaction is already open this object does not set open_, so
// end() leaves that transaction alone.
Store::ReadTxn::ReadTxn(Store &s) : s_(s)
{
    s_.releaseRead();
    if (s_.inTxn())
        return;
    Stmt(s_, "BEGIN").run();
    open_ = true;
}

void Store::ReadTxn::end()
{
    if (!open_)
        return;
    // Cleared first, so that the destructor does nothing after an explicit end().
    open_ = false;
    // Nothing was written: ending it only lets go of the snapshot. The compiled statement
    // is kept, as one query per directory ends one of these.
    try {
        Stmt(s_, "COMMIT").run();
    } catch (...) {
        // Called from the destructor too: nothing may leave here.
        sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Store::Txn::commit()
{
    // Set before the work starts, because the catch block below rolls back by itself and the
    // destructor must not do it again. For a nested Txn this is the whole commit: its rows become
    // durable with the outer COMMIT.
    done_ = true;
    if (nested_)
        return;
    try {
        // The counters are written once per transaction, however many ids were handed out, and
        // together with the rows that use those ids. Three calls of allocate() starting at
        // 4294967297 leave 4294967300 here. If nothing was allocated, the meta rows are not
        // touched.
        if (s_.counters_) {
            Stmt(s_, "UPDATE meta SET value = ? WHERE key = 'next_object_id'")
                .bind(1, std::to_string(s_.counters_->nextId))
                .run();
            Stmt(s_, "UPDATE meta SET value = ? WHERE key = 'next_position'")
                .bind(1, std::to_string(s_.counters_->nextPosition))
                .run();
        }
        Stmt(s_, "COMMIT").run();
    } catch (...) {
        // A COMMIT that failed may have left the transaction open. If SQLite has already ended it,
        // this ROLLBACK merely returns an error, which is ignored so that the first one reaches
        // the caller.
        sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        s_.endTxn(false);
        throw;
    }
    s_.endTxn(true);
}

// Runs when an outermost Txn ends, in either way. The counters must go: after a rollback they are
// ahead of the table, and after a commit another connection may hand out ids. The known file
// spaces could be trusted just as long as no other connection was able to write.
void Store::endTxn(bool)
{
    counters_.reset();
    txnPolicy_.reset();
    knownFs_.clear();
    writing_ = false;
    // What this transaction wrote to the knob table (or what a rollback undid) is read
    // again; data_version tells only of other connections' changes.
    knobs_.reset();
}

// Hands out the next id and position, then moves the position on by the object's bytes, or by 1
// for an empty object so that the next one gets a different position. In a new store, calls with
// 100, 0 and 5 bytes get ids 4294967297, 4294967298 and 4294967299 at positions 1, 101 and 102,
// and the next position is 107.
void Store::allocate(uint64_t bytes, uint64_t &id, uint64_t &position)
{
    if (!inTxn())
        throw StoreError("object ids are handed out inside a transaction only");
    if (!counters_) {
        // Read under the write lock: no other connection hands out ids until the commit.
        Counters c;
        Stmt s(*this, "SELECT key, value FROM meta WHERE key IN ('next_object_id', 'next_position')");
        int found = 0;
        while (s.step()) {
            (s.text(0) == "next_object_id" ? c.nextId : c.nextPosition) = std::stoll(s.text(1));
            found++;
        }
        // Both rows must have been found, or one counter would stay at its starting value and hand
        // out numbers already in use. counters_ is set after this test, so a failed read is not
        // remembered.
        if (found != 2)
            throw StoreError("the store has no object id counters");
        counters_ = c;
    }
    id = static_cast<uint64_t>(counters_->nextId++);
    position = static_cast<uint64_t>(counters_->nextPosition);
    counters_->nextPosition += static_cast<int64_t>(std::max<uint64_t>(bytes, 1));
}

// The reference points into txnPolicy_. It holds until endTxn() drops that copy or a call outside
// a transaction replaces it, so copy whatever must last longer.
const PolicySet &Store::txnPolicy()
{
    if (!inTxn()) {
        txnPolicy_ = policy();
        return *txnPolicy_;
    }
    if (!txnPolicy_)
        txnPolicy_ = policy();
    return *txnPolicy_;
}

void Store::migrate()
{
    // The number of steps is the schema version. A new step therefore goes at the end, and a step
    // that stores have already run must not be edited, since they will not run it again.
    const int64_t target = static_cast<int64_t>(std::size(schemaSteps));
    auto userVersion = [this] {
        Stmt s(*this, "PRAGMA user_version");
        return s.step() ? s.i64(0) : 0;
    };
    // Every session opens the store: the usual case needs no write lock.
    if (userVersion() == target)
        return;
    Txn t(*this);
    // Read again under the write lock, because another session may have migrated the store since
    // the first look. Running the steps a second time would fail on tables that already exist.
    int64_t version = userVersion();
    if (version > target)
        throw StoreError("the store was made by a newer server (schema " +
                         std::to_string(version) + ")");
    if (version == target)
        return;
    // With three steps, a new store at version 0 runs indexes 0, 1 and 2, while one at version 1
    // runs just 1 and 2.
    for (int64_t v = version; v < target; v++)
        exec(schemaSteps[v]);
    if (version > 0)
        srvLog("store %s: schema %lld brought to %lld", dir_.c_str(),
               static_cast<long long>(version), static_cast<long long>(target));
    if (version == 0) {
        Stmt(*this, "INSERT INTO meta(key, value) VALUES('created', ?)")
            .bind(1, std::to_string(now()))
            .run();
        Stmt(*this, "INSERT INTO meta(key, value) VALUES('next_session', '1')").run();
        // A new store needs a policy from the start, since policy() throws when there is no header
        // row. The Txn inside replacePolicy() is nested in t, so tables, counters and policy are
        // committed together.
        PolicySet p = builtinPolicy(dateFromEpoch(now()));
        replacePolicy(p);
    }
    exec(("PRAGMA user_version=" + std::to_string(target)).c_str());
    t.commit();
}

int64_t Store::created()
{
    Stmt s(*this, "SELECT value FROM meta WHERE key = 'created'");
    return s.step() ? std::stoll(s.text(0)) : 0;
}

// Just looks at the number, 1 if the row is missing; newSessionNumber() is what uses it up.
int64_t Store::nextSessionNumber()
{
    Stmt s(*this, "SELECT value FROM meta WHERE key = 'next_session'");
    return s.step() ? std::stoll(s.text(0)) : 1;
}

// Reads and raises the counter under one write lock, so two sessions starting together get
// different numbers. With '7' in the table it returns 7 and stores '8'. Inside an outer
// transaction that rolls back, the number becomes free again.
int64_t Store::newSessionNumber()
{
    Txn t(*this);
    int64_t n = nextSessionNumber();
    Stmt(*this, "INSERT OR REPLACE INTO meta(key, value) VALUES('next_session', ?)")
        .bind(1, std::to_string(n + 1))
        .run();
    t.commit();
    return n;
}

// ---- nodes ----

static NodeRecord readNode(Stmt &s)
{
    NodeRecord n;
    n.name = s.text(0);
    n.passwordKey = s.blob(1);
    n.expired = s.i64(2) != 0;
    n.admin = s.i64(3) != 0;
    n.registered = s.i64(4);
    n.lastAccess = s.i64(5);
    n.contact = s.text(6);
    n.platform = s.text(7);
    n.clientLevel = s.text(8);
    n.osLevel = s.text(9);
    return n;
}

// readNode() fetches these columns by number, so the order here and the indexes there must change
// together.
static const char nodeColumns[] =
    "SELECT name, password_key, expired, admin, registered, last_access, contact, platform, "
    "client_level, os_level FROM node";

// The name is compared byte by byte, so case matters and the caller must pass it as it was stored.
std::optional<NodeRecord> Store::node(const std::string &name)
{
    Stmt s(*this, (std::string(nodeColumns) + " WHERE name = ?").c_str());
    s.bind(1, name);
    if (!s.step())
        return std::nullopt;
    return readNode(s);
}

std::vector<NodeRecord> Store::nodes()
{
    Stmt s(*this, (std::string(nodeColumns) + " ORDER BY name").c_str());
    std::vector<NodeRecord> out;
    while (s.step())
        out.push_back(readNode(s));
    return out;
}

// A name that is already taken breaks the primary key and throws. A registered time of 0 stands
// for now. The last access, platform and level columns keep their defaults until recordSignOn()
// fills them.
void Store::addNode(const NodeRecord &n)
{
    Stmt(*this,
         "INSERT INTO node(name, password_key, expired, admin, registered, contact) "
         "VALUES(?, ?, ?, ?, ?, ?)")
        .bind(1, n.name)
        .bindBlob(2, n.passwordKey)
        .bind(3, n.expired ? 1 : 0)
        .bind(4, n.admin ? 1 : 0)
        .bind(5, n.registered ? n.registered : now())
        .bind(6, n.contact)
        .run();
}

// Key and expiry flag change in one statement, so no session sees the new key with the old flag.
// An unknown name changes no row and raises no error; a caller who must know asks node() first.
void Store::setPasswordKey(const std::string &name, const Bytes &key, bool expired)
{
    Stmt(*this, "UPDATE node SET password_key = ?, expired = ? WHERE name = ?")
        .bindBlob(1, key)
        .bind(2, expired ? 1 : 0)
        .bind(3, name)
        .run();
}

// Overwrites the details of the previous sign-on, and like setPasswordKey() passes silently over
// an unknown node.
void Store::recordSignOn(const std::string &name, int64_t when, const std::string &platform,
                         const std::string &clientLevel, const std::string &osLevel)
{
    Stmt(*this,
         "UPDATE node SET last_access = ?, platform = ?, client_level = ?, os_level = ? "
         "WHERE name = ?")
        .bind(1, when)
        .bind(2, platform)
        .bind(3, clientLevel)
        .bind(4, osLevel)
        .bind(5, name)
        .run();
}

// ---- policy ----

PolicySet Store::policy()
{
    // The set is put together from three tables: the header, then the classes, then the copy
    // groups, which need the classes in place to be attached to them.
    PolicySet p;
    {
        Stmt s(*this,
               "SELECT domain, set_name, activated, default_class, default_class_id, "
               "grace_class_id, grace_backup_retention, grace_archive_retention "
               "FROM policy_header WHERE id = 1");
        if (!s.step())
            throw StoreError("the store holds no policy set");
        p.domain = s.text(0);
        p.setName = s.text(1);
        std::string act = s.text(2);
        unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        // Expects the text replacePolicy() stored through dateText(). "2024-03-05 10:20:30" yields
        // all six numbers; if fewer can be read, p.activated keeps its initial value and no error
        // is raised.
        if (sscanf(act.c_str(), "%u-%u-%u %u:%u:%u", &y, &mo, &d, &h, &mi, &se) == 6) {
            p.activated.year = static_cast<uint16_t>(y);
            p.activated.month = static_cast<uint8_t>(mo);
            p.activated.day = static_cast<uint8_t>(d);
            p.activated.hour = static_cast<uint8_t>(h);
            p.activated.minute = static_cast<uint8_t>(mi);
            p.activated.second = static_cast<uint8_t>(se);
        }
        p.defaultClass = s.text(3);
        p.defaultClassId = static_cast<uint32_t>(s.i64(4));
        p.graceClassId = static_cast<uint32_t>(s.i64(5));
        p.graceBackupRetention = static_cast<uint16_t>(s.i64(6));
        p.graceArchiveRetention = static_cast<uint16_t>(s.i64(7));
    }
    // seq is the class's place in the list given to replacePolicy(), so the classes come back in
    // that order, not by id or name.
    Stmt c(*this,
           "SELECT id, name, description, sm_technique, sm_number, sm_flag, sm_text "
           "FROM mgmt_class ORDER BY seq");
    while (c.step()) {
        MgmtClass m;
        m.id = static_cast<uint32_t>(c.i64(0));
        m.name = c.text(1);
        m.description = c.text(2);
        m.smTechnique = static_cast<uint8_t>(c.i64(3));
        m.smNumber = static_cast<uint16_t>(c.i64(4));
        m.smFlag = c.i64(5) != 0;
        m.smText = c.text(6);
        p.classes.push_back(m);
    }
    Stmt g(*this,
           "SELECT class_id, kind, id, name, frequency, versions, versions_deleted, "
           "retain_extra, retain_only, retention, serialization, mode, destination "
           "FROM copy_group");
    while (g.step()) {
        CopyGroup cg;
        cg.id = static_cast<uint32_t>(g.i64(2));
        cg.name = g.text(3);
        cg.frequency = static_cast<uint16_t>(g.i64(4));
        cg.versions = static_cast<uint16_t>(g.i64(5));
        cg.versionsDeleted = static_cast<uint16_t>(g.i64(6));
        cg.retainExtra = static_cast<uint16_t>(g.i64(7));
        cg.retainOnly = static_cast<uint16_t>(g.i64(8));
        cg.retention = static_cast<uint16_t>(g.i64(9));
        cg.serialization = static_cast<uint8_t>(g.i64(10));
        cg.mode = static_cast<uint8_t>(g.i64(11));
        cg.destination = g.text(12);
        uint32_t cls = static_cast<uint32_t>(g.i64(0));
        // Finds the class by id and lets kind pick the slot. The schema's CHECK admits just
        // 'backup' and 'archive', so whatever is not backup is archive, and its UNIQUE (class_id,
        // kind) keeps a slot from being filled twice. A class without a row of one kind keeps that
        // slot empty.
        for (MgmtClass &m : p.classes)
            if (m.id == cls)
                (g.text(1) == "backup" ? m.backup : m.archive) = cg;
    }
    return p;
}

// Deletes the old set and writes the new one in a single transaction, so other connections see one
// or the other, never a store without a policy. A class id or name that occurs twice throws, and
// the rollback brings the old set back.
void Store::replacePolicy(const PolicySet &p)
{
    Txn t(*this);
    exec("DELETE FROM copy_group; DELETE FROM mgmt_class; DELETE FROM policy_header;");
    Stmt(*this,
         "INSERT INTO policy_header(id, domain, set_name, activated, default_class, "
         "default_class_id, grace_class_id, grace_backup_retention, grace_archive_retention) "
         "VALUES(1, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, p.domain)
        .bind(2, p.setName)
        .bind(3, dateText(p.activated))
        .bind(4, p.defaultClass)
        .bind(5, p.defaultClassId)
        .bind(6, p.graceClassId)
        .bind(7, p.graceBackupRetention)
        .bind(8, p.graceArchiveRetention)
        .run();
    int64_t seq = 0;
    for (const MgmtClass &m : p.classes) {
        Stmt(*this,
             "INSERT INTO mgmt_class(id, seq, name, description, sm_technique, sm_number, "
             "sm_flag, sm_text) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, m.id)
            .bind(2, seq++)
            .bind(3, m.name)
            .bind(4, m.description)
            .bind(5, m.smTechnique)
            .bind(6, m.smNumber)
            .bind(7, m.smFlag ? 1 : 0)
            .bind(8, m.smText)
            .run();
        // Round 0 stores the backup group and round 1 the archive group. An absent group writes no
        // row, which policy() turns back into an empty slot: two classes with both groups and one
        // with backup alone make five rows.
        for (int k = 0; k < 2; k++) {
            const std::optional<CopyGroup> &g = k == 0 ? m.backup : m.archive;
            if (!g)
                continue;
            Stmt(*this,
                 "INSERT INTO copy_group(class_id, kind, id, name, frequency, versions, "
                 "versions_deleted, retain_extra, retain_only, retention, serialization, mode, "
                 "destination) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .bind(1, m.id)
                .bind(2, std::string(k == 0 ? "backup" : "archive"))
                .bind(3, g->id)
                .bind(4, g->name)
                .bind(5, g->frequency)
                .bind(6, g->versions)
                .bind(7, g->versionsDeleted)
                .bind(8, g->retainExtra)
                .bind(9, g->retainOnly)
                .bind(10, g->retention)
                .bind(11, g->serialization)
                .bind(12, g->mode)
                .bind(13, g->destination)
                .run();
        }
    }
    t.commit();
}

// ---- options ----

std::vector<ClientOption> Store::options()
{
    // SQLite assigns seq in order of insertion. Giving a single-valued option a new value deletes
    // its row and inserts another, so the option moves to the end of this list.
    Stmt s(*this, "SELECT option_id, keyword, value, forced FROM client_option ORDER BY seq");
    std::vector<ClientOption> out;
    while (s.step()) {
        ClientOption o;
        o.id = static_cast<uint16_t>(s.i64(0));
        o.keyword = s.text(1);
        o.value = s.text(2);
        o.forced = s.i64(3) != 0;
        out.push_back(o);
    }
    return out;
}

void Store::setOption(const ClientOption &o)
{
    // Include/exclude and domain options are lists: each value is an entry of its own.
    // Every other option holds one value per kind (forced or default).
    bool list = o.id == 222 || o.id == 223 || o.id == 187 || o.id == 167 ||
                (o.id >= 188 && o.id <= 194) || o.id == 224;
    // Deleting the old value and inserting the new one share a transaction, so a session reading
    // the options does not find the option missing in between.
    Txn t(*this);
    if (!list)
        Stmt(*this, "DELETE FROM client_option WHERE option_id = ? AND forced = ?")
            .bind(1, o.id)
            .bind(2, o.forced ? 1 : 0)
            .run();
    // For a list option such as id 222, the values "a" and "b" both stay, and a second "a" of the
    // same kind is ignored through UNIQUE (option_id, forced, value), keeping its old place. For
    // another id, "b" replaces "a".
    Stmt(*this,
         "INSERT OR IGNORE INTO client_option(option_id, keyword, value, forced) "
         "VALUES(?, ?, ?, ?)")
        .bind(1, o.id)
        .bind(2, o.keyword)
        .bind(3, o.value)
        .bind(4, o.forced ? 1 : 0)
        .run();
    t.commit();
}

void Store::clearOptions() { exec("DELETE FROM client_option"); }

// ---- file spaces ----

static FileSpaceRecord readFs(Stmt &s)
{
    FileSpaceRecord f;
    f.fsId = static_cast<uint32_t>(s.i64(0));
    f.node = s.text(1);
    f.name = s.text(2);
    f.type = s.text(3);
    f.info = s.blob(4);
    f.delimiter = static_cast<uint8_t>(s.i64(5));
    f.value = static_cast<uint16_t>(s.i64(6));
    // SQLite integers are signed, so the two sizes are stored as int64_t and cast back here. The
    // round trip keeps all 64 bits, though a value from 2^63 up would look negative in SQL.
    f.occupancy = static_cast<uint64_t>(s.i64(7));
    f.capacity = static_cast<uint64_t>(s.i64(8));
    f.backupStart = s.i64(9);
    f.backupEnd = s.i64(10);
    f.registered = s.i64(11);
    return f;
}

// readFs() takes these columns by number, so both must be changed together.
static const char fsColumns[] =
    "SELECT fsid, node, name, type, info, delimiter, value, occupancy, capacity, "
    "backup_start, backup_end, registered FROM filespace";

std::vector<FileSpaceRecord> Store::fileSpaces(const std::string &node)
{
    Stmt s(*this, (std::string(fsColumns) + " WHERE node = ? ORDER BY fsid").c_str());
    s.bind(1, node);
    std::vector<FileSpaceRecord> out;
    while (s.step())
        out.push_back(readFs(s));
    return out;
}

// fsid alone is unique, but the node is tested too, so an id that belongs to another node is
// reported as not found.
std::optional<FileSpaceRecord> Store::fileSpace(const std::string &node, uint32_t fsId)
{
    Stmt s(*this, (std::string(fsColumns) + " WHERE node = ? AND fsid = ?").c_str());
    s.bind(1, node).bind(2, fsId);
    if (!s.step())
        return std::nullopt;
    return readFs(s);
}

bool Store::hasFileSpace(const std::string &node, uint32_t fsId)
{
    // Outside a write transaction (a read snapshot included) another connection may delete it
    // before the next call; inside one, only this connection writes.
    bool keep = writing_;
    // Spares a query for repeated questions about the same file space within one write
    // transaction.
    if (keep && knownFs_.count({node, fsId}))
        return true;
    Stmt s(*this, "SELECT 1 FROM filespace WHERE node = ? AND fsid = ?");
    s.bind(1, node).bind(2, fsId);
    if (!s.step())
        return false;
    // Only a found file space is remembered. A missing one is not, because addFileSpace() may
    // create it later in the same transaction.
    if (keep)
        knownFs_.insert({node, fsId});
    return true;
}

// UNIQUE (node, name) allows one match at most; different nodes may use the same name.
std::optional<FileSpaceRecord> Store::fileSpaceByName(const std::string &node,
                                                      const std::string &name)
{
    Stmt s(*this, (std::string(fsColumns) + " WHERE node = ? AND name = ?").c_str());
    s.bind(1, node).bind(2, name);
    if (!s.step())
        return std::nullopt;
    return readFs(s);
}

// Ignores the record's fsId, registered and backup times: SQLite assigns the id, the time is now,
// and the backup times start at 0. AUTOINCREMENT means the id of a deleted file space is not given
// out again. A name the node already uses throws.
uint32_t Store::addFileSpace(const FileSpaceRecord &f)
{
    Stmt(*this,
         "INSERT INTO filespace(node, name, type, info, delimiter, value, occupancy, capacity, "
         "registered) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, f.node)
        .bind(2, f.name)
        .bind(3, f.type)
        .bindBlob(4, f.info)
        .bind(5, f.delimiter)
        .bind(6, f.value)
        .bind(7, static_cast<int64_t>(f.occupancy))
        .bind(8, static_cast<int64_t>(f.capacity))
        .bind(9, now())
        .run();
    // fsid is the table's rowid. One thread uses the connection and no trigger runs on this
    // insert, so the last rowid is the one just made.
    return static_cast<uint32_t>(sqlite3_last_insert_rowid(db_));
}

// Writes all the fields but registered, with node and fsId choosing the row. Callers therefore
// read the record, change what they need and pass the whole back; a partly filled record would
// overwrite the rest with its initial values.
void Store::updateFileSpace(const FileSpaceRecord &f)
{
    Stmt(*this,
         "UPDATE filespace SET name = ?, type = ?, info = ?, delimiter = ?, value = ?, "
         "occupancy = ?, capacity = ?, backup_start = ?, backup_end = ? "
         "WHERE node = ? AND fsid = ?")
        .bind(1, f.name)
        .bind(2, f.type)
        .bindBlob(3, f.info)
        .bind(4, f.delimiter)
        .bind(5, f.value)
        .bind(6, static_cast<int64_t>(f.occupancy))
        .bind(7, static_cast<int64_t>(f.capacity))
        .bind(8, f.backupStart)
        .bind(9, f.backupEnd)
        .bind(10, f.node)
        .bind(11, f.fsId)
        .run();
    knownFs_.clear();
}

// The cascade takes the objects, backup versions and archive copies along, and their triggers do
// the bookkeeping: a row with a data file has its name moved to data_file_gone, and a row in a
// pack lowers the pack's live count by its size plus 16, so 116 for 100 bytes. The files
// themselves are still on the disk afterwards.
void Store::deleteFileSpace(const std::string &node, uint32_t fsId)
{
    Stmt(*this, "DELETE FROM filespace WHERE node = ? AND fsid = ?")
        .bind(1, node)
        .bind(2, fsId)
        .run();
    knownFs_.clear();
}

// ---- events ----

void Store::addEvent(const EventRecord &e)
{
    // The record's id is ignored, as SQLite assigns one, and a time of 0 stands for now. The node
    // column has no foreign key, so events remain when their node is deleted.
    Stmt(*this,
         "INSERT INTO event(time, node, session, msg_num, severity, insert_count, code_set, "
         "inserts, text) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, e.time ? e.time : now())
        .bind(2, e.node)
        .bind(3, e.session)
        .bind(4, e.msgNum)
        .bind(5, e.severity)
        .bind(6, e.insertCount)
        .bind(7, e.codeSet)
        .bindBlob(8, e.inserts)
        .bindBlob(9, e.text)
        .run();
}

std::vector<EventRecord> Store::events()
{
    // Sorting by id gives the order in which events were stored. That can differ from the order of
    // their times, since addEvent() accepts a time from its caller.
    Stmt s(*this,
           "SELECT id, time, node, session, msg_num, severity, insert_count, code_set, "
           "inserts, text FROM event ORDER BY id");
    std::vector<EventRecord> out;
    while (s.step()) {
        EventRecord e;
        e.id = s.i64(0);
        e.time = s.i64(1);
        e.node = s.text(2);
        e.session = s.i64(3);
        e.msgNum = static_cast<uint16_t>(s.i64(4));
        e.severity = static_cast<uint8_t>(s.i64(5));
        e.insertCount = static_cast<uint16_t>(s.i64(6));
        e.codeSet = static_cast<uint8_t>(s.i64(7));
        e.inserts = s.blob(8);
        e.text = s.blob(9);
        out.push_back(e);
    }
    return out;
}

// ---- knobs ----

// The knob table is read into memory once and again only after a change: one of this
// connection's transactions ended, or noticeChanges() saw another connection's commit.
void Store::loadKnobs()
{
    // An empty table is remembered as well: knobs_ then holds an empty map, and later calls need
    // no query to learn that there are no knobs.
    if (knobs_)
        return;
    std::map<std::string, KnobRecord> m;
    Stmt s(*this, "SELECT name, value, remaining FROM knob");
    while (s.step()) {
        KnobRecord k;
        k.name = s.text(0);
        k.value = s.text(1);
        // NULL means the knob has no count and stays until it is cleared. Reading it with i64()
        // would give 0 and make it look like a counted one.
        if (!s.isNull(2))
            k.remaining = s.i64(2);
        m[k.name] = k;
    }
    // Set last, so a query that throws leaves no half-read copy and the next call tries again.
    knobs_ = std::move(m);
}

std::vector<KnobRecord> Store::knobs()
{
    loadKnobs();
    std::vector<KnobRecord> out;
    for (const auto &[name, k] : *knobs_)
        out.push_back(k);
    return out;
}

bool Store::hasKnobs()
{
    loadKnobs();
    return !knobs_->empty();
}

// Tells whether some knob would be used up by takeKnob(); knobs without a count do not matter
// here.
bool Store::hasCountedKnobs()
{
    loadKnobs();
    for (const auto &[name, k] : *knobs_)
        if (k.remaining)
            return true;
    return false;
}

// Looks without using anything up: a counted knob keeps its count, where takeKnob() would lower
// it.
std::optional<std::string> Store::knob(const std::string &name)
{
    loadKnobs();
    auto it = knobs_->find(name);
    if (it == knobs_->end())
        return std::nullopt;
    return it->second.value;
}

std::optional<std::string> Store::takeKnob(const std::string &name)
{
    // Cheap test first: most events find no knob and need no write transaction.
    if (!knob(name))
        return std::nullopt;
    // The copy in memory may be old, so the row is read again under the write lock. If two
    // sessions ask for a knob with one use left, the second finds no row and gets nothing.
    Txn t(*this);
    std::optional<std::string> value;
    std::optional<int64_t> remaining;
    {
        // The inner block ends this query, by giving its statement back, before the row it read is
        // deleted or updated.
        Stmt s(*this, "SELECT value, remaining FROM knob WHERE name = ?");
        s.bind(1, name);
        if (!s.step())
            return std::nullopt;
        value = s.text(0);
        if (!s.isNull(1))
            remaining = s.i64(1);
    }
    if (remaining) {
        // A count of 2 yields the value twice: the first call leaves 1, the second deletes the
        // row. A count of 0 or less still yields it once. Without a count the row is not touched
        // and the value is there every time.
        if (*remaining <= 1)
            Stmt(*this, "DELETE FROM knob WHERE name = ?").bind(1, name).run();
        else
            Stmt(*this, "UPDATE knob SET remaining = remaining - 1 WHERE name = ?")
                .bind(1, name)
                .run();
    }
    t.commit();
    // Needed when this Txn is nested: commit() then returns without endTxn(), and the old copy
    // would go on showing a knob that has been used up.
    knobs_.reset();
    return value;
}

void Store::setKnob(const KnobRecord &k)
{
    // Setting a knob that exists replaces both its value and its count, so uses left over from
    // before are not added.
    Stmt s(*this, "INSERT OR REPLACE INTO knob(name, value, remaining) VALUES(?, ?, ?)");
    s.bind(1, k.name).bind(2, k.value);
    if (k.remaining)
        s.bind(3, *k.remaining);
    else
        s.bindNull(3);
    s.run();
    // Outside a Txn no endTxn() follows, and data_version does not report this connection's own
    // writes, so the copy must be dropped here. The two methods below do so for the same reason.
    knobs_.reset();
}

void Store::clearKnob(const std::string &name)
{
    Stmt(*this, "DELETE FROM knob WHERE name = ?").bind(1, name).run();
    knobs_.reset();
}

void Store::clearKnobs()
{
    exec("DELETE FROM knob");
    knobs_.reset();
}

// ---- data files ----

std::string Store::writeDataFile(const Bytes &data)
{
    // Returns the name only after both the contents and the directory entry have reached the disk.
    // The caller adds the row afterwards; if it never does, the file stays until
    // removeUnreferencedDataFiles() finds it.
    uint8_t rnd[12];
    if (getrandom(rnd, sizeof rnd, 0) != static_cast<ssize_t>(sizeof rnd))
        throw StoreError("no random bytes for a data file name");
    std::string name = hexBytes(rnd, sizeof rnd, sizeof rnd) + ".dat";
    std::string path = dataDir() + "/" + name;
    // O_EXCL makes a repeated name fail instead of overwriting another object's file, and 0600
    // limits access to the owner.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError("cannot create " + path + ": " + strerror(errno));
    // write() may accept less than it was given, so done advances by what it took: 10000 bytes may
    // go as 4096 and then 5904. Empty data skips the loop and leaves a file of no bytes.
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, because close() and unlink() may change errno before the message is
            // built.
            int e = errno;
            close(fd);
            unlink(path.c_str());
            throw StoreError("cannot write " + path + ": " + strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    // Without this a committed row could survive a power cut while the bytes it names did not.
    // After a failure the file is given up and fsync() is not tried again, since a second call may
    // report success for data the kernel has already dropped.
    if (fsync(fd) != 0) {
        int e = errno;
        close(fd);
        unlink(path.c_str());
        throw StoreError("cannot sync " + path + ": " + strerror(e));
    }
    close(fd);
    // The directory entry must be durable too before a row names the file.
    syncPath(dataDir(), O_RDONLY | O_DIRECTORY);
    return name;
}

// The row is what makes removeUnreferencedDataFiles() keep the file, so it belongs in the same
// transaction as the version or copy that names the file. The delete triggers remove it again when
// that row goes. Registering a name twice throws.
void Store::registerDataFile(const std::string &name, int64_t size)
{
    Stmt(*this, "INSERT INTO data_file(name, size, created) VALUES(?, ?, ?)")
        .bind(1, name)
        .bind(2, size)
        .bind(3, now())
        .run();
}

void Store::removeDataFile(const std::string &name)
{
    // A slash could lead out of the data directory, so such a name is ignored. A failing unlink()
    // is not reported either, which makes removing a file that is already gone harmless. The
    // catalogue is not touched.
    if (name.find('/') != std::string::npos)
        return;
    unlink((dataDir() + "/" + name).c_str());
}

int Store::removeUnreferencedDataFiles()
{
    // Data files and packs that no row names: what a crash before a commit (or between a
    // compaction's rewrite and its catalogue switch) left behind.
    std::set<std::string> known;
    {
        // Data files and packs lie in the same directory, so both tables must be in the set, or
        // files still in use would be deleted. The query runs before the directory is opened: if
        // it throws, nothing has been removed. A file whose row is not committed yet looks like a
        // leftover here, so run this while no session is storing data.
        Stmt s(*this, "SELECT name FROM data_file UNION ALL SELECT name FROM pack");
        while (s.step())
            known.insert(s.text(0));
    }
    int removed = 0;
    DIR *d = opendir(dataDir().c_str());
    if (!d)
        return 0;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        // Counts the files that really went; an entry that unlink() refuses, such as a
        // subdirectory, stays and is not counted.
        if (!known.count(n) && unlink((dataDir() + "/" + n).c_str()) == 0)
            removed++;
    }
    closedir(d);
    return removed;
}

}  // namespace srv
