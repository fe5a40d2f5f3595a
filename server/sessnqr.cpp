// Restore without query: the server-driven stream (BackInsNorm, data, EndObjData, Confirm, MediaMount, transactions, EndNoQueryRestore) and the restartable restores it keeps across lost connections and server restarts.
#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>
#include <sqlite3.h>

#include "server/knobs.h"
#include "server/pattern.h"
#include "server/session.h"
#include "server/verbcodes.h"

[[maybe_unused]] static const char trSrcFile[] = "sessnqr.cpp";

namespace srv {

// One restartable restore: the request as the client sent it and how far the stream got.
struct Session::NqrRun {
    int64_t id = 0;
    int64_t started = 0;
    std::string node;
    std::string owner;       // the owner pattern as it travelled
    uint32_t fsId = 0;
    uint8_t type = 0;
    std::string hl, ll;      // the name patterns as they travelled
    WireDate pit;
    uint8_t opt[5] = {0, 0, 0, 0, 0};
    uint32_t txnByteLimit = 0;
    uint32_t confirmFileSize = 0;
    Bytes info;              // the restore-information item, kept verbatim
    uint64_t lastId = 0;     // the object the last committed server transaction ended with
};

namespace {

int64_t now() { return static_cast<int64_t>(time(nullptr)); }

constexpr uint8_t kKindBackup = 11;
constexpr uint8_t kObjComplete = 0;
constexpr uint8_t kObjNoData = 5;
constexpr uint8_t kTypeDir = 2;
// Object selectors of the request: 1 files, 2 directories, 5 (or 255) every type.
bool selected(uint8_t want, uint8_t type) { return want == 5 || want == 255 || want == type; }
// Without a byte limit from the client, transactions end after this much.
constexpr uint64_t kDefaultTxnBytes = 25u << 20;
// BackInsNorm: fixed part and the pairs the client reads.
constexpr size_t kInsNormData = 66;
constexpr size_t kMountData = 36;
constexpr size_t kRestQryRespData = 65;
// A long stream is handed to the connection now and then, never held in memory whole.
constexpr uint64_t kFlushObjects = 64;
// MediaMountResp answers.
enum : uint8_t { kMountGo = 1, kMountStop = 2, kMountSkip = 3, kMountNoWait = 4 };
// EndTxnResp vote (byte 4): 1 the client took the transaction's objects.
constexpr uint8_t kVoteCommit = 1;

const char *kSchema =
    "CREATE TABLE IF NOT EXISTS nqr_restart ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, started INTEGER NOT NULL, node TEXT NOT NULL,"
    " owner BLOB NOT NULL, fsid INTEGER NOT NULL, type INTEGER NOT NULL, hl BLOB NOT NULL,"
    " ll BLOB NOT NULL, pit BLOB NOT NULL, opts BLOB NOT NULL, txnlimit INTEGER NOT NULL,"
    " confirmsize INTEGER NOT NULL, info BLOB NOT NULL, lastid INTEGER NOT NULL DEFAULT 0)";

Bytes toBytes(const std::string &s) { return Bytes(s.begin(), s.end()); }
std::string toText(const Bytes &b) { return std::string(b.begin(), b.end()); }

Bytes dateBytes(const WireDate &d)
{
    Bytes b(7);
    putU16(b.data(), d.year);
    b[2] = d.month;
    b[3] = d.day;
    b[4] = d.hour;
    b[5] = d.minute;
    b[6] = d.second;
    return b;
}

WireDate dateOf(const Bytes &b)
{
    WireDate d;
    if (b.size() == 7) {
        d.year = getU16(b.data());
        d.month = b[2];
        d.day = b[3];
        d.hour = b[4];
        d.minute = b[5];
        d.second = b[6];
    }
    return d;
}

void ensureTable(Store &s) { s.exec(kSchema); }

Session::NqrRun runFromRow(Stmt &st)
{
    Session::NqrRun r;
    r.id = st.i64(0);
    r.started = st.i64(1);
    r.node = st.text(2);
    r.owner = toText(st.blob(3));
    r.fsId = static_cast<uint32_t>(st.i64(4));
    r.type = static_cast<uint8_t>(st.i64(5));
    r.hl = toText(st.blob(6));
    r.ll = toText(st.blob(7));
    r.pit = dateOf(st.blob(8));
    Bytes o = st.blob(9);
    for (size_t i = 0; i < 5 && i < o.size(); i++)
        r.opt[i] = o[i];
    r.txnByteLimit = static_cast<uint32_t>(st.i64(10));
    r.confirmFileSize = static_cast<uint32_t>(st.i64(11));
    r.info = st.blob(12);
    r.lastId = static_cast<uint64_t>(st.i64(13));
    return r;
}

const char *kColumns =
    "id, started, node, owner, fsid, type, hl, ll, pit, opts, txnlimit, confirmsize, info, lastid";

std::vector<Session::NqrRun> runsOf(Store &s, const std::string &node)
{
    ensureTable(s);
    std::string sql = std::string("SELECT ") + kColumns + " FROM nqr_restart WHERE node = ? ORDER BY id";
    Stmt st(s, sql.c_str());
    st.bind(1, node);
    std::vector<Session::NqrRun> out;
    while (st.step())
        out.push_back(runFromRow(st));
    return out;
}

void insertRun(Store &s, Session::NqrRun &r)
{
    ensureTable(s);
    Store::Txn t(s);
    Stmt st(s, "INSERT INTO nqr_restart (started, node, owner, fsid, type, hl, ll, pit, opts,"
                    " txnlimit, confirmsize, info, lastid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    st.bind(1, r.started).bind(2, r.node).bindBlob(3, toBytes(r.owner)).bind(4, r.fsId);
    st.bind(5, r.type).bindBlob(6, toBytes(r.hl)).bindBlob(7, toBytes(r.ll));
    st.bindBlob(8, dateBytes(r.pit)).bindBlob(9, Bytes(r.opt, r.opt + 5));
    st.bind(10, r.txnByteLimit).bind(11, r.confirmFileSize).bindBlob(12, r.info);
    st.bind(13, static_cast<int64_t>(r.lastId));
    st.run();
    r.id = sqlite3_last_insert_rowid(s.db());
    t.commit();
}

void savePosition(Store &s, const Session::NqrRun &r)
{
    Store::Txn t(s);
    Stmt st(s, "UPDATE nqr_restart SET lastid = ? WHERE id = ?");
    st.bind(1, static_cast<int64_t>(r.lastId)).bind(2, r.id);
    st.run();
    t.commit();
}

bool deleteRun(Store &s, int64_t id)
{
    ensureTable(s);
    Store::Txn t(s);
    Stmt st(s, "DELETE FROM nqr_restart WHERE id = ?");
    st.bind(1, id);
    st.run();
    bool gone = sqlite3_changes(s.db()) > 0;
    t.commit();
    return gone;
}

Bytes buildBackInsNorm(const BackupVersionRecord &r, const std::string &className)
{
    VerbBuilder b(vBackInsNorm, kInsNormData);
    b.u32(4, r.key.fsId);
    b.u8(8, r.key.type);
    b.u64(12, r.size);
    // The name follows the path at once: the client takes the path's last byte (the
    // delimiter) as the first byte of the name.
    b.item(22, r.key.hl);
    b.item(26, r.key.ll);
    b.item(30, r.owner);
    b.item(34, className);
    b.item(42, r.attr);
    b.u64(46, r.objectId);
    return b.finish();
}

Bytes buildMediaMount(const BackupVersionRecord &r, const std::string &volume,
                      const std::string &device)
{
    VerbBuilder b(vMediaMount, kMountData);
    b.item(4, volume);
    b.item(8, device);
    b.item(12, r.key.hl);
    b.item(16, r.key.ll);
    return b.finish();
}

Bytes buildRestQryResp(const Session::NqrRun &r)
{
    VerbBuilder b(vVBRestoreQryResp, kRestQryRespData);
    b.item(4, r.node);
    b.u8(12, r.type);
    b.item(13, r.owner);
    b.date(17, dateFromEpoch(r.started));
    b.date(24, r.pit);
    b.u8(31, r.opt[3]);
    b.u8(32, r.opt[2]);
    b.u8(33, r.opt[4]);
    b.u8(34, r.opt[0]);
    b.u8(39, r.opt[1]);
    b.u32(41, r.txnByteLimit);
    b.u32(45, r.confirmFileSize);
    b.item(49, r.info);
    b.u32(53, static_cast<uint32_t>(r.id));
    return b.finish();
}

bool sameRequest(const Session::NqrRun &a, const Session::NqrRun &b)
{
    return a.node == b.node && a.owner == b.owner && a.fsId == b.fsId && a.type == b.type &&
           a.hl == b.hl && a.ll == b.ll;
}

}  // namespace

// Waits for the client's answer to what was just sent: false when the connection is gone or
// the answer is not the verb expected (the session then ends).
bool Session::nqrAwait(uint32_t code, Verb &answer)
{
    if (!t_.flush()) {
        endSession("connection lost in a restore stream");
        return false;
    }
    if (!readVerb(answer)) {
        ended_ = true;
        return false;
    }
    verbCount_++;
    if (answer.code != code || answer.image.size() < 5) {
        protocolError(answer, std::string(verbName(code)) + " expected in the restore stream");
        endSession("restore stream broken by the client");
        return false;
    }
    return true;
}

// Sends one object: insert verb, data verbs, end of data. False when the session ended.
bool Session::nqrSendObject(const BackupVersionRecord &r, const std::string &className,
                            bool dropInside)
{
    send(buildBackInsNorm(r, className));
    uint8_t status = kObjComplete;
    if (!sendDataVerbs(r.objectId, storedData(r), status, dropInside))
        return false;
    send(buildEndObjData(r.objectId, status));
    return !ended_;
}

void Session::onNqrRestore(const Verb &v)
{
    // The client reads a restore stream up to EndNoQueryRestore whatever happens: every
    // refusal is that verb's status.
    discardTxn();
    uint8_t sessType = signOn_.sessionType;
    if (!nodeSession() || sessType < 4 || sessType > 5) {
        srvLog("session %lld: NoQueryRestore is not allowed in a session of type %u",
               static_cast<long long>(number_), sessType);
        return send(buildEndNoQueryRestore(kReasonNotAuthorised));
    }
    NoQueryRestoreVerb q;
    std::string why;
    if (!decodeNoQueryRestore(v, q, why)) {
        srvLog("session %lld: malformed NoQueryRestore: %s", static_cast<long long>(number_),
               why.c_str());
        return send(buildEndNoQueryRestore(kReasonProtocol));
    }
    Grant g = grantFor(targetNode(q.node), kKindBackup);
    if (!g.any()) {
        srvLog("session %lld: restore of node %s refused: no access rule",
               static_cast<long long>(number_), g.node.c_str());
        return send(buildEndNoQueryRestore(kReasonNotAuthorised));
    }
    bool pit = !(q.pointInTime == dateMinusInfinity());
    int64_t when = 0;
    if (pit && !epochFromDate(q.pointInTime, when))
        return send(buildEndNoQueryRestore(kReasonBadValue));

    NqrRun run;
    run.started = now();
    run.node = g.node;
    run.owner = q.owner;
    run.fsId = q.fsId;
    run.type = q.type;
    run.hl = q.hl;
    run.ll = q.ll;
    run.pit = q.pointInTime;
    run.opt[0] = q.opt1;
    run.opt[1] = q.opt2;
    run.opt[2] = q.opt3;
    run.opt[3] = q.opt4;
    run.opt[4] = q.opt5;
    run.txnByteLimit = q.txnByteLimit;
    run.confirmFileSize = q.confirmFileSize;
    run.info = q.restoreInfo;

    srvLog("session %lld: restore without query of node %s: fs %u type %u hl %s ll %s owner %s",
           static_cast<long long>(number_), g.node.c_str(), q.fsId, q.type,
           hexBytes(reinterpret_cast<const uint8_t *>(q.hl.data()), q.hl.size(), 64).c_str(),
           hexBytes(reinterpret_cast<const uint8_t *>(q.ll.data()), q.ll.size(), 64).c_str(),
           hexBytes(reinterpret_cast<const uint8_t *>(q.owner.data()), q.owner.size(), 64).c_str());
    // What the stream carries: directories first so that files find theirs, then in name
    // order. Two passes over the rows the name patterns can match, each in index order.
    VersionRange range;
    range.node = g.node;
    range.fsId = q.fsId;
    patternRange(q.hl, range.hlLow, range.hlHigh, range.hlExact);
    if (range.hlExact) {
        patternRange(q.ll, range.llLow, range.llHigh, range.llExact);
        range.llRange = !range.llExact && !range.llLow.empty();
    }
    range.activeOnly = !pit;
    auto wanted = [&](const BackupVersionRecord &r) {
        if (!selected(q.type, r.key.type) || !wildMatch(q.hl, r.key.hl) ||
            !(q.ll.empty() ? r.key.ll.empty() : wildMatch(q.ll, r.key.ll)) ||
            !(q.owner.empty() || wildMatch(q.owner, r.owner)))
            return false;
        if (pit) {
            if (r.inserted > when || (!r.active && r.deactivated <= when))
                return false;
        } else if (!r.active) {
            return false;
        }
        return mayRead(g, r.owner, r.key);
    };

    // A restart begins at its position (inclusive) when that object is still in the stream,
    // else at the start; `skip` more objects are left out there (a test knob).
    uint64_t resumeAt = 0;
    uint64_t skip = 0;
    if (q.restart == 1) {
        std::optional<NqrRun> kept;
        for (NqrRun &r : runsOf(store_, g.node))
            if (sameRequest(r, run))
                kept = r;  // the newest one
        if (!kept) {
            srvLog("session %lld: no restartable restore of node %s matches; status %u",
                   static_cast<long long>(number_), g.node.c_str(), kReasonNoRestart);
            return send(buildEndNoQueryRestore(kReasonNoRestart));
        }
        if (kept->lastId != 0) {
            std::optional<BackupVersionRecord> last = store_.backupVersion(kept->lastId);
            if (last && wanted(*last))
                resumeAt = kept->lastId;
        }
        skip = knobNumber(store_, "nqr-restart-lose", 0);
        run.id = kept->id;
        run.started = kept->started;
        run.lastId = kept->lastId;
        if (resumeAt == 0)
            srvLog("session %lld: restore %lld restarted at object 0 of the stream",
                   static_cast<long long>(number_), static_cast<long long>(run.id));
    } else {
        // The restart entry is bookkeeping: a store that cannot take it (a full disk) still
        // restores, only without a way to restart.
        try {
            insertRun(store_, run);
        } catch (const StoreError &e) {
            srvLog("session %lld: restore of node %s kept for no restart: %s",
                   static_cast<long long>(number_), g.node.c_str(), e.what());
            run.id = 0;
        }
    }

    PolicySet policy = store_.policy();
    bool prompts = q.opt1 == 1;
    bool mounts = knobOn(store_, "nqr-mount", false);
    std::optional<uint64_t> dropAfter = takeKnobNumber(store_, "nqr-drop-after");
    std::optional<uint64_t> failAfter = takeKnobNumber(store_, "restore-fail-after");
    uint64_t limit = q.txnByteLimit ? q.txnByteLimit : kDefaultTxnBytes;
    bool inTxn = false;
    uint64_t txnBytes = 0, sinceConfirm = 0, sent = 0;
    bool seeking = resumeAt != 0;
    uint64_t passed = 0;
    bool quit = false, stop = false;
    // The answer to a Confirm is read when the next Confirm or the transaction's end falls
    // due (or before anything else waits for the client), not at once: the stream goes on
    // meanwhile instead of standing still for the round trip. A transaction's end is still
    // answered before the stream goes on, as its position is kept only then.
    bool confirmOut = false;
    bool resumed = false;   // the client just answered: what follows goes out soon
    // A client that votes abort on a transaction's end has stopped taking the stream (it reads
    // the rest away): the restore is not complete, and stays kept at its last position.
    bool declined = false;
    auto settle = [&]() -> bool {
        if (!confirmOut)
            return true;
        confirmOut = false;
        Verb answer;
        if (!nqrAwait(vConfirmRespNum, answer))
            return false;
        resumed = true;
        return true;
    };
    // One object of the stream; false ends the pass (stop: the stream ends normally, quit:
    // the session is over).
    auto one = [&](const BackupVersionRecord &r) -> bool {
        if (seeking) {
            if (r.objectId != resumeAt) {
                passed++;
                return true;
            }
            seeking = false;
            srvLog("session %lld: restore %lld restarted at object %llu of the stream",
                   static_cast<long long>(number_), static_cast<long long>(run.id),
                   static_cast<unsigned long long>(passed));
        }
        if (skip > 0) {
            skip--;
            return true;
        }
        // What a catalogue that fails in the middle of the stream does: the session ends on
        // the error, between two objects, and closes the connection.
        if (failAfter && sent == *failAfter)
            throw StoreError("catalogue read failed (knob restore-fail-after)");
        if (!inTxn) {
            send(buildHeaderOnly(vBeginTxn));
            inTxn = true;
            txnBytes = 0;
        }
        if (mounts && prompts) {
            if (!settle())
                return !(quit = true);
            send(buildMediaMount(r, "VOL" + std::to_string(r.volume), "TAPE"));
            Verb answer;
            if (!nqrAwait(vMediaMountResp, answer))
                return !(quit = true);
            resumed = true;
            uint8_t a = answer.image[4];
            if (a == kMountStop)
                return !(stop = true);
            if (a == kMountSkip)
                return true;
            if (a == kMountNoWait)
                prompts = false;  // the client asks no more for this restore
        }
        const MgmtClass *mc = policy.classById(r.classId);
        bool dropInside = dropAfter && sent == *dropAfter;
        // A cut stream keeps the position of its last committed transaction: what was sent
        // after it may never have reached the client (a reset connection drops what it had
        // not read yet), so a restart from a later object could pass over the client's own
        // restart item.
        if (!nqrSendObject(r, mc != nullptr ? mc->name : "DEFAULT", dropInside))
            return !(quit = true);
        sent++;
        // After an answer the client has read everything before it: the first object behind
        // it goes out at once, or the client waits for a whole group.
        if ((sent % kFlushObjects == 0 || resumed) && !t_.flush()) {
            endSession("connection lost in a restore stream");
            return !(quit = true);
        }
        resumed = false;
        uint64_t size = std::max<uint64_t>(r.dataSize, 1);
        txnBytes += size;
        sinceConfirm += size;
        if (q.confirmFileSize && sinceConfirm >= q.confirmFileSize) {
            sinceConfirm = 0;
            if (!settle())
                return !(quit = true);
            send(buildHeaderOnly(vConfirm));
            confirmOut = true;
            // Out now, so that the answer is back by the time it is read.
            if (!t_.flush()) {
                endSession("connection lost in a restore stream");
                return !(quit = true);
            }
        }
        if (txnBytes >= limit) {
            send(buildEndTxn(1, 0));
            inTxn = false;
            // The client answers in order: an open Confirm's answer comes first.
            if (!settle())
                return !(quit = true);
            Verb answer;
            if (!nqrAwait(vEndTxnResp, answer))
                return !(quit = true);
            resumed = true;
            if (answer.image[4] != kVoteCommit) {
                declined = true;
            } else if (!declined) {
                run.lastId = r.objectId;
                if (run.id != 0) {
                    try {
                        savePosition(store_, run);
                    } catch (const StoreError &e) {
                        // A restart goes back further, to the last position kept.
                        srvLog("session %lld: restart position of restore %lld not kept: %s",
                               static_cast<long long>(number_), static_cast<long long>(run.id),
                               e.what());
                    }
                }
            }
        }
        return !ended_;
    };
    for (int pass = 0; pass < 2 && !quit && !stop && !ended_; pass++)
        store_.forEachVersion(range, [&](BackupVersionRecord &r) {
            if ((r.key.type == kTypeDir) != (pass == 0) || !wanted(r))
                return true;
            return one(r);
        });
    if (quit)
        return;
    if (ended_)
        return;
    if (inTxn) {
        send(buildEndTxn(1, 0));
        if (!settle())
            return;
        Verb answer;
        if (!nqrAwait(vEndTxnResp, answer))
            return;
        if (answer.image[4] != kVoteCommit)
            declined = true;
    }
    if (!settle())
        return;
    send(buildEndNoQueryRestore(0));
    if (!t_.flush()) {
        endSession("connection lost at the end of a restore stream");
        return;
    }
    if (declined) {
        srvLog("session %lld: restore %lld declined by the client; kept for a restart",
               static_cast<long long>(number_), static_cast<long long>(run.id));
    } else {
        try {
            if (run.id != 0)
                deleteRun(store_, run.id);
        } catch (const StoreError &e) {
            srvLog("session %lld: completed restore %lld still listed: %s",
                   static_cast<long long>(number_), static_cast<long long>(run.id), e.what());
        }
    }
    srvLog("session %lld: restore without query of node %s: %llu objects sent",
           static_cast<long long>(number_), g.node.c_str(), static_cast<unsigned long long>(sent));
}

void Session::onNqrRestoreQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    VBRestoreQryVerb q;
    std::string why;
    if (!decodeVBRestoreQry(v, q, why))
        return protocolError(v, why);
    Grant g = grantFor(targetNode(q.node), kKindBackup);
    if (!g.any())
        return answerQueryEnd(2, kReasonNotAuthorised);
    unsigned listed = 0;
    for (const NqrRun &r : runsOf(store_, g.node)) {
        if (!(q.owner.empty() || wildMatch(q.owner, r.owner) || r.owner == q.owner))
            continue;
        send(buildRestQryResp(r));
        listed++;
    }
    answerQueryEnd(listed ? 1 : 2, listed ? 0 : kReasonNoMatch);
}

void Session::onNqrCancelRestore(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    CancelRestoreVerb c;
    std::string why;
    if (!decodeCancelRestore(v, c, why))
        return failTxn(kReasonProtocol, "malformed CancelRestore: " + why);
    ensureTable(store_);
    std::optional<NqrRun> found;
    {
        std::string sql = std::string("SELECT ") + kColumns + " FROM nqr_restart WHERE id = ?";
        Stmt st(store_, sql.c_str());
        st.bind(1, static_cast<int64_t>(c.restartId));
        if (st.step())
            found = runFromRow(st);
    }
    // Only a restore of a node this session may restore from, named by id and date both.
    if (!found || !(dateFromEpoch(found->started) == c.identifying) ||
        !grantFor(found->node, kKindBackup).any())
        return failTxn(kReasonNoMatch, "CancelRestore: no restartable restore " +
                                           std::to_string(c.restartId));
    int64_t id = found->id;
    // Applied at the commit vote, with the rest of the client's transaction.
    addWork(v, [id](Store &s) -> uint8_t {
        deleteRun(s, id);
        return 0;
    });
}

}  // namespace srv
