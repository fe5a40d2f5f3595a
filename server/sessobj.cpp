// Object updates of a transaction: inserts with their data, expiry, update, rebind.
#include <ctime>

#include "server/knobs.h"
#include "server/session.h"
#include "server/verbcodes.h"

[[maybe_unused]] static const char trSrcFile[] = "sessobj.cpp";

namespace srv {

namespace {

int64_t now() { return static_cast<int64_t>(time(nullptr)); }

constexpr size_t kOwnerMax = 64;
// The largest answer the client's small buffer takes: every stored item must fit into
// one query answer (the archive answer has the largest fixed part).
constexpr size_t kAnswerMax = 32768;

ObjectKey keyOf(const ObjectNameFields &n)
{
    ObjectKey k;
    k.fsId = n.fsId;
    k.hl = n.hl;
    k.ll = n.ll;
    k.type = n.type;
    return k;
}

// The names of an object the client sends: a file space, and for files and directories
// (which follow the delimiter rule) a high-level name that carries the delimiter.
bool goodName(const ObjectNameFields &n, std::string &why)
{
    if (n.fsId == 0) {
        why = "file-space id 0";
        return false;
    }
    if ((n.type == 1 || n.type == 2) && n.hl.empty()) {
        why = "empty high-level name";
        return false;
    }
    return true;
}

}  // namespace

// ---- inserts ----

void Session::onBackIns(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    txn_.objectVerbs = true;
    auto p = std::make_unique<PendingObject>();
    std::string why;
    if (!decodeBackIns(v, p->back, why))
        return failTxn(kReasonProtocol, "malformed BackIns: " + why);
    const BackInsVerb &b = p->back;
    if (!goodName(b.name, why))
        return failTxn(kReasonBadValue, "BackIns: " + why);
    txn_.insertNames.push_back(b.name.hl + b.name.ll);
    if (b.classId == 0 || b.copyGroup == 0 || b.owner.size() > kOwnerMax || b.attr.empty() ||
        kArchQryRespEnhancedData + b.name.hl.size() + b.name.ll.size() + b.owner.size() +
                b.attr.size() > kAnswerMax)
        return failTxn(kReasonBadValue,
                       "BackIns: class, copy group, owner or attributes out of range");
    txn_.pending = std::move(p);
}

void Session::onArchIns(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    txn_.objectVerbs = true;
    auto p = std::make_unique<PendingObject>();
    p->archive = true;
    std::string why;
    if (!decodeArchIns(v, p->arch, why))
        return failTxn(kReasonProtocol, "malformed ArchIns: " + why);
    const ArchInsVerb &a = p->arch;
    if (!goodName(a.name, why))
        return failTxn(kReasonBadValue, "ArchIns: " + why);
    txn_.insertNames.push_back(a.name.hl + a.name.ll);
    if (a.classId == 0 || a.copyGroup == 0 || a.owner.size() > kOwnerMax || a.attr.empty() ||
        kArchQryRespEnhancedData + a.name.hl.size() + a.name.ll.size() + a.owner.size() +
                a.description.size() + a.attr.size() > kAnswerMax)
        return failTxn(kReasonBadValue,
                       "ArchIns: class, copy group, owner, description or attributes out of "
                       "range");
    txn_.pending = std::move(p);
}

void Session::onData(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    if (!txn_.pending)
        return failTxn(kReasonProtocol, std::string(verbName(v.code)) + " outside an object");
    PendingObject &p = *txn_.pending;
    try {
        if (!p.started) {
            p.started = true;
            uint64_t announced = p.archive ? p.arch.size : p.back.size;
            if (announced >= kOwnFileThreshold) {
                p.writer = std::make_unique<DataFileWriter>(store_.dataDir());
                // Named at once: an abort or a lost connection removes it.
                txn_.newDataFiles.push_back(p.writer->name());
            } else {
                p.inPack = true;
                p.packOffset = currentPack().begin();
            }
        }
        // Stored verbatim: the restore side gets the same bytes, the compression
        // indicator first.
        if (p.inPack)
            pack_->append(v.image.data() + kShortHeader, v.bodyLength());
        else
            p.writer->append(v.image.data() + kShortHeader, v.bodyLength());
    } catch (const StoreError &e) {
        failTxn(kReasonServerError, e.what());
    }
}

void Session::finishPending()
{
    std::unique_ptr<PendingObject> p = std::move(txn_.pending);
    if (!p || txn_.failReason)
        return;
    // Where the data lies; the pack's id is known only at the commit that names it.
    std::string file;
    uint64_t stored = 0, packOffset = 0;
    std::shared_ptr<int64_t> packId;
    if (p->inPack) {
        try {
            stored = pack_->end();
        } catch (const StoreError &e) {
            return failTxn(kReasonServerError, e.what());
        }
        packOffset = p->packOffset;
        packId = packId_;
    } else if (p->writer) {
        file = p->writer->name();
        stored = p->writer->size();
        txn_.ownFiles.push_back(std::move(p->writer));
    }
    std::string node = node_;
    if (!p->archive) {
        BackInsVerb b = std::move(p->back);
        addWork(Verb{}, [b, node, file, stored, packId, packOffset](Store &s) -> uint8_t {
            if (!s.hasFileSpace(node, b.name.fsId))
                return kReasonNoMatch;
            BackupVersionRecord r;
            r.node = node;
            r.key = keyOf(b.name);
            r.inserted = now();
            r.classId = b.classId;
            r.copyGroup = b.copyGroup;
            r.owner = b.owner;
            r.attr = b.attr;
            r.size = b.size;
            r.dataFile = file;
            r.dataSize = stored;
            r.pack = packId ? *packId : 0;
            r.packOffset = packOffset;
            s.addBackupVersion(r);
            // The one active version of a new name outlives every rule but a limit of none.
            if (!r.firstVersion || backupRules(s.txnPolicy(), r.copyGroup, r.classId).versions == 0)
                s.applyBackupRetention(r.objectRow, s.txnPolicy(), r.inserted);
            return 0;
        });
        return;
    }
    ArchInsVerb a = std::move(p->arch);
    addWork(Verb{}, [a, node, file, stored, packId, packOffset](Store &s) -> uint8_t {
        if (!s.hasFileSpace(node, a.name.fsId))
            return kReasonNoMatch;
        ArchiveCopyRecord r;
        r.node = node;
        r.key = keyOf(a.name);
        r.description = a.description;
        r.inserted = now();
        r.expires = archiveExpiration(s.txnPolicy(), a.copyGroup, a.classId, r.inserted);
        r.classId = a.classId;
        r.copyGroup = a.copyGroup;
        r.owner = a.owner;
        r.attr = a.attr;
        r.size = a.size;
        r.dataFile = file;
        r.dataSize = stored;
        r.pack = packId ? *packId : 0;
        r.packOffset = packOffset;
        s.addArchiveCopy(r);
        return 0;
    });
}

// ---- changes to stored backup versions ----

void Session::onBackDel(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    txn_.objectVerbs = true;
    BackDelVerb d;
    std::string why;
    if (!decodeBackDel(v, d, why))
        return failTxn(kReasonProtocol, "malformed BackDel: " + why);
    if (!goodName(d.name, why))
        return failTxn(kReasonBadValue, "BackDel: " + why);
    std::string node = node_;
    int64_t session = number_;
    addWork(v, [d, node, session](Store &s) -> uint8_t {
        std::optional<int64_t> row = s.objectRow(node, keyOf(d.name));
        int64_t t = now();
        // Expiring what is inactive or gone already changes nothing: the client's
        // inventory may be older than the last expiry, and that is no reason to lose the
        // rest of its transaction.
        if (!row || !s.deactivateBackup(*row, t)) {
            srvLog("session %lld: BackDel of an object without an active version (%s%s)",
                   static_cast<long long>(session), d.name.hl.c_str(), d.name.ll.c_str());
            return 0;
        }
        s.applyBackupRetention(*row, s.txnPolicy(), t);
        return 0;
    });
}

void Session::onBackUpd(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    txn_.objectVerbs = true;
    BackUpdVerb u;
    std::string why;
    if (!decodeBackUpd(v, u, why))
        return failTxn(kReasonProtocol, "malformed BackUpd: " + why);
    // Action bits: 0x01 the owner, 0x02 the attribute block; each needs its item.
    bool owner = (u.action & 0x01) != 0, attr = (u.action & 0x02) != 0;
    if (!goodName(u.name, why) || (!owner && !attr) || (owner && !u.hasOwner) ||
        (attr && !u.hasAttr) || u.owner.size() > kOwnerMax ||
        kArchQryRespEnhancedData + u.name.hl.size() + u.name.ll.size() + kOwnerMax +
                u.attr.size() > kAnswerMax)
        return failTxn(kReasonBadValue, "BackUpd: action " + std::to_string(u.action) +
                                            " without its items, or items out of range");
    std::string node = node_;
    addWork(v, [u, node, owner, attr](Store &s) -> uint8_t {
        std::optional<int64_t> row = s.objectRow(node, keyOf(u.name));
        if (!row)
            return kReasonNoMatch;
        std::optional<std::string> o;
        std::optional<Bytes> a;
        if (owner)
            o = u.owner;
        if (attr)
            a = u.attr;
        return s.updateActiveBackup(*row, o, a) ? 0 : kReasonNoMatch;
    });
}

void Session::onBackRebind(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    txn_.objectVerbs = true;
    BackRebindVerb r;
    std::string why;
    if (!decodeBackRebind(v, r, why))
        return failTxn(kReasonProtocol, "malformed BackRebind: " + why);
    if (!goodName(r.name, why) || r.newClass == 0 || r.copyGroup == 0)
        return failTxn(kReasonBadValue, "BackRebind: name, class or copy group out of range");
    std::string node = node_;
    addWork(v, [r, node](Store &s) -> uint8_t {
        const PolicySet &p = s.txnPolicy();
        // The grace-period class takes objects whose class has no backup copy group.
        if (!p.classById(r.newClass) && r.newClass != p.graceClassId)
            return kReasonBadValue;
        std::optional<int64_t> row = s.objectRow(node, keyOf(r.name));
        if (!row || s.rebindBackup(*row, r.newClass, r.copyGroup) == 0)
            return kReasonNoMatch;
        s.applyBackupRetention(*row, p, now());
        return 0;
    });
}

// ---- archive delete ----

void Session::onArchDel(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    txn_.objectVerbs = true;
    uint64_t id = 0;
    std::string why;
    if (!decodeArchDel(v, id, why))
        return failTxn(kReasonProtocol, "malformed ArchDel: " + why);
    // The sign-on told the client whether it may delete archive copies (2: it may not).
    if (knobNumber(store_, "archive-delete", 1) == 2)
        return failTxn(kReasonNotAuthorised, "ArchDel: archive delete is not allowed");
    std::string node = node_;
    addWork(v, [id, node](Store &s) -> uint8_t {
        return s.deleteArchiveCopy(node, id) ? 0 : kReasonNoMatch;
    });
}

}  // namespace srv
