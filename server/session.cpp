// Session core: reading verbs by their declared lengths, sending answers with the
// fault-injection knobs applied, the verb table and the client's transactions.
#include "server/session.h"

#include <unistd.h>

#include <chrono>

#include <array>
#include <cerrno>
#include <cstring>

#include "server/commitsync.h"
#include "server/knobs.h"
#include "server/verbcodes.h"

[[maybe_unused]] static const char trSrcFile[] = "session.cpp";

namespace srv {

bool isQueryVerb(uint32_t code)
{
    switch (code) {
    case vAuthQry:
    case vCSQryPending:
    case vCSQrySchedules:
    case vArchDescQry:
    case vArchQry:
    case vBackQry:
    case vObjRtrv:
    case vObjRtrvPartial:
    case vBackActiveQry:
    case vVBRestoreQry:
    case vPSQry:
    case vOptQry:
    case vFSQry:
    case vAdmCmd:
        return true;
    default:
        return false;
    }
}

// A verb without a handler of its own gets one of the "unsupported" handlers, chosen by
// what the client waits for after that verb.
const std::array<Session::Handler, 257> &Session::verbTable()
{
    static const std::array<Handler, 257> table = [] {
        std::array<Handler, 257> t;
        for (uint32_t c = 0; c < t.size(); c++)
            t[c] = isQueryVerb(c) ? &Session::onUnsupportedQuery : &Session::onUnsupportedUpdate;
        // Answers the server may ask for in a restore stream, out of place here.
        t[vConfirmResp] = &Session::onStrayAnswer;
        t[vEndTxnResp] = &Session::onStrayAnswer;
        t[vConfirmRespNum] = &Session::onStrayAnswer;
        t[vMediaMountResp] = &Session::onStrayAnswer;
        t[vNoQueryRestore] = &Session::onUnsupportedRestore;

        t[vIdentify] = &Session::onIdentify;
        t[vSignOn] = &Session::onSignOn;
        t[vSignOnEnhanced] = &Session::onSignOnEnhanced;
        t[vSignOnAuth] = &Session::onSignOnAuth;
        t[vSignOnAsAdmin] = &Session::onSignOnAsAdmin;
        t[vPing] = &Session::onPing;
        t[vSignOff] = &Session::onSignOff;
        t[vBeginTxn] = &Session::onBeginTxn;
        t[vBeginTxnEnhanced] = &Session::onBeginTxn;
        t[vEndTxn] = &Session::onEndTxn;
        t[vConfirm] = &Session::onConfirm;
        t[vOptQry] = &Session::onOptQry;
        t[vPSQry] = &Session::onPSQry;
        t[vEventLog] = &Session::onEventLog;
        t[vFSAdd] = &Session::onFSAdd;
        t[vFSUpd] = &Session::onFSUpd;
        t[vFSDel] = &Session::onFSDel;
        t[vFSQry] = &Session::onFSQry;
        t[vVerUpd] = &Session::onVerUpd;
        t[vOpenReg] = &Session::onOpenReg;
        t[vAdmCmd] = &Session::onAdmCmd;
        t[vBackIns] = &Session::onBackIns;
        t[vArchIns] = &Session::onArchIns;
        t[vData] = &Session::onData;
        t[vExtendedData] = &Session::onData;
        t[vBackDel] = &Session::onBackDel;
        t[vBackUpd] = &Session::onBackUpd;
        t[vBackRebind] = &Session::onBackRebind;
        t[vArchDel] = &Session::onArchDel;
        t[vBackQry] = &Session::onBackQry;
        t[vBackActiveQry] = &Session::onBackActiveQry;
        t[vArchQry] = &Session::onArchQry;
        t[vArchDescQry] = &Session::onArchDescQry;
        t[vObjRtrv] = &Session::onObjRtrv;
        t[vObjRtrvPartial] = &Session::onObjRtrvPartial;
        t[vNoQueryRestore] = &Session::onNqrRestore;
        t[vVBRestoreQry] = &Session::onNqrRestoreQry;
        t[vCancelRestore] = &Session::onNqrCancelRestore;
        t[vAuthDef] = &Session::onAuthDef;
        t[vAuthDel] = &Session::onAuthDel;
        t[vAuthQry] = &Session::onAuthQry;
        t[vCSQryPending] = &Session::onCSQryPending;
        t[vCSStartOp] = &Session::onCSStartOp;
        t[vCSResults] = &Session::onCSResults;
        t[vCSQrySchedules] = &Session::onCSQrySchedules;
        return t;
    }();
    return table;
}

Session::Session(Store &store, Transport &t, const ServerIdentity &id, VerbLog *log,
                 int64_t number, std::string peer)
    : store_(store), t_(t), id_(id), log_(log), number_(number), peer_(std::move(peer)),
      packReader_(store.dataDir())
{
    t_.setIdleHook([this] { store_.releaseRead(); });
}

void Session::run()
{
    srvLog("session %lld: connection from %s", static_cast<long long>(number_), peer_.c_str());
    try {
        dropAfter_ = takeKnobNumber(store_, "drop-after-verbs");
        dropInObjTxn_ = takeKnobNumber(store_, "drop-in-obj-txn");
        dropInInventory_ = takeKnobNumber(store_, "drop-in-inventory");
        while (!ended_) {
            if (dropAfter_ && verbCount_ >= *dropAfter_) {
                endSession("dropped after " + std::to_string(verbCount_) + " verbs (knob)");
                break;
            }
            Verb v;
            if (!readVerb(v))
                break;
            verbCount_++;
            if (state_ == State::drain)
                continue;
            dispatch(v);
            // A snapshot kept for the next query is let go when the client goes quiet.
            t_.armIdle(store_.holdingRead() ? kIdleReleaseMs : 0);
        }
    } catch (const std::exception &e) {
        srvLog("session %lld: ended on an internal error: %s", static_cast<long long>(number_),
               e.what());
    }
    if (txn_.open)
        srvLog("session %lld: open transaction rolled back (%zu verbs of work)",
               static_cast<long long>(number_), txn_.work.size());
    try {
        discardTxn();
        closePack();
    } catch (const std::exception &e) {
        srvLog("session %lld: cleanup failed: %s", static_cast<long long>(number_), e.what());
    }
    t_.flush();
    srvLog("session %lld: closed", static_cast<long long>(number_));
}

bool Session::readVerb(Verb &v)
{
    uint8_t head[kExtendedHeader];
    if (!t_.readFull(head, kShortHeader)) {
        if (!ended_)
            srvLog("session %lld: end of file from the client%s",
                   static_cast<long long>(number_),
                   state_ == State::signedOn || state_ == State::refused ? "" : " during sign-on");
        return false;
    }
    size_t limit = largeBuffers_ ? kLargeVerbLimit : kSmallVerbLimit;
    FrameHeader h;
    bool more = false;
    FrameError e = parseShortHeader(head, limit, h, more);
    if (e == FrameError::none && more) {
        if (!t_.readFull(head + kShortHeader, kExtendedHeader - kShortHeader)) {
            srvLog("session %lld: end of file inside a verb header",
                   static_cast<long long>(number_));
            return false;
        }
        e = parseExtended(head, limit, h);
    }
    if (e != FrameError::none) {
        if (log_)
            log_->verb(number_, true, more ? getU32(head + 4) : head[2], head,
                       more ? kExtendedHeader : kShortHeader);
        srvLog("session %lld: bad verb header (%s): %s; session ended",
               static_cast<long long>(number_), frameErrorText(e),
               hexBytes(head, more ? kExtendedHeader : kShortHeader, 12).c_str());
        ended_ = true;
        return false;
    }
    v.code = h.code;
    v.wireLength = h.length;
    v.headerSize = h.headerSize;
    v.image.assign(kShortHeader + (h.length - h.headerSize), 0);
    memcpy(v.image.data(), head, kShortHeader);
    if (h.headerSize == kExtendedHeader) {
        putU16(v.image.data(), static_cast<uint16_t>(v.image.size() > 0xFFFF ? 0 : v.image.size()));
        v.image[2] = static_cast<uint8_t>(h.code <= 255 ? h.code : vExtendedMark);
    }
    if (v.image.size() > kShortHeader && !t_.readFull(v.image.data() + kShortHeader,
                                                      v.image.size() - kShortHeader)) {
        srvLog("session %lld: end of file inside verb %u (%s), %zu bytes declared",
               static_cast<long long>(number_), h.code, verbName(h.code), h.length);
        return false;
    }
    if (log_) {
        if (h.headerSize == kExtendedHeader) {
            Bytes wire(head, head + kExtendedHeader);
            wire.insert(wire.end(), v.image.begin() + kShortHeader, v.image.end());
            log_->verb(number_, true, h.code, wire.data(), wire.size());
        } else {
            log_->verb(number_, true, h.code, v.image.data(), v.image.size());
        }
    }
    return true;
}

bool Session::clientTakes(uint32_t code, size_t n)
{
    size_t limit = largeBuffers_ ? kLargeVerbLimit : kSmallVerbLimit;
    if (n <= limit)
        return true;
    // The client could not take it; a fault here, never a verb on the wire.
    endSession("answer " + std::string(verbName(code)) + " of " + std::to_string(n) +
               " bytes exceeds the client's buffer");
    return false;
}

void Session::sendView(const uint8_t *verb, size_t n)
{
    if (ended_ || state_ == State::drain)
        return;
    watchKnobs(false);
    if (store_.hasKnobs())
        return send(Bytes(verb, verb + n));  // a knob may change or hold back the verb
    uint32_t code = verb[2] == vExtendedMark ? getU32(&verb[4]) : verb[2];
    if (!clientTakes(code, n))
        return;
    if (log_)
        log_->verb(number_, false, code, verb, n);
    t_.write(verb, n);
}

void Session::send(Bytes verb)
{
    if (ended_ || state_ == State::drain)
        return;
    uint32_t code = verb[2] == vExtendedMark ? getU32(&verb[4]) : verb[2];
    if (!clientTakes(code, verb.size()))
        return;
    watchKnobs(false);
    bool anyKnob = store_.hasKnobs();
    uint64_t delay = anyKnob ? knobNumber(store_, "delay-ms", 0) : 0;
    if (delay) {
        t_.flush();
        usleep(static_cast<useconds_t>(delay * 1000));
    }
    bool poisoned = false;
    if (!anyKnob) {
    } else if (takeKnobForVerb(store_, "bad-magic", code)) {
        verb[3] = 0x5A;
        poisoned = true;
    } else if (takeKnobForVerb(store_, "short-length", code)) {
        if (verb[2] == vExtendedMark)
            putU32(&verb[8], 4);
        else
            putU16(&verb[0], 2);
        poisoned = true;
    } else if (takeKnobForVerb(store_, "huge-length", code)) {
        Bytes e(kExtendedHeader, 0);
        e[2] = vExtendedMark;
        e[3] = kVerbMagic;
        putU32(&e[4], code);
        putU32(&e[8], 0x7FFFFFF0u);
        size_t body = verb[2] == vExtendedMark ? kExtendedHeader : kShortHeader;
        e.insert(e.end(), verb.begin() + static_cast<long>(body), verb.end());
        verb = e;
        poisoned = true;
    }
    if (log_)
        log_->verb(number_, false, code, verb.data(), verb.size());
    t_.write(verb.data(), verb.size());
    if (dropInInventory_ &&
        (code == vBackQryResp || code == vBackQryRespEnhanced2 || code == vBackActiveQryResp) &&
        ++inventorySent_ >= *dropInInventory_) {
        // The answers sent so far reach the client, then the connection goes mid-stream.
        t_.flush();
        endSession("dropped after " + std::to_string(inventorySent_) +
                   " backup query answers (knob)");
        return;
    }
    if (poisoned) {
        // After a malformed answer nothing sensible can follow: say nothing more and
        // read what the client still sends until it closes.
        srvLog("session %lld: sent a malformed %s (knob); no further answers",
               static_cast<long long>(number_), verbName(code));
        t_.flush();
        state_ = State::drain;
    }
}

void Session::watchKnobs(bool now)
{
    // The knobs themselves are held by the store, read again only after a change.
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    if (!now && ms - knobsLookedAt_ < 250)
        return;
    knobsLookedAt_ = ms;
    store_.noticeChanges();
}

void Session::endSession(const std::string &why)
{
    srvLog("session %lld: %s", static_cast<long long>(number_), why.c_str());
    if (log_)
        log_->note(number_, "end " + why);
    ended_ = true;
}

void Session::protocolError(const Verb &v, const std::string &why)
{
    endSession("protocol error on " + std::string(verbName(v.code)) + " (" +
               std::to_string(v.code) + "): " + why + "; session ended");
}

void Session::dispatch(const Verb &v)
{
    switch (state_) {
    case State::start:
        if (v.code != vIdentify && v.code != vSignOn && v.code != vPing && v.code != vSignOff)
            return protocolError(v, "not allowed before sign-on");
        break;
    case State::awaitEnhanced:
        if (v.code != vSignOnEnhanced && v.code != vSignOff)
            return protocolError(v, "SignOnEnhanced expected after SignOn");
        break;
    case State::awaitAuth1:
    case State::awaitAuth2:
        if (v.code != vSignOnAuth && v.code != vSignOff)
            return protocolError(v, "SignOnAuth expected");
        break;
    case State::refused:
        if (v.code != vSignOff)
            return protocolError(v, "the sign-on was refused");
        break;
    case State::signedOn:
        if (v.code == vIdentify || v.code == vSignOn || v.code == vSignOnEnhanced ||
            v.code == vSignOnAuth)
            return protocolError(v, "sign-on verb in a signed-on session");
        break;
    case State::drain:
        return;
    }
    // Knobs set meanwhile apply from the next exchange on; the verbs of an object's data
    // stream look only now and then.
    bool streaming = v.code == vData || v.code == vExtendedData || v.code == vConfirm ||
                     v.code == vBackIns || v.code == vArchIns;
    // An inventory query (one per directory of a directory operand) reads the catalogue
    // several times: in one read snapshot, which the next query keeps while nobody committed
    // meanwhile, so the read lock is not taken per query. Every other verb but a BeginTxn or
    // a Ping (which read nothing) lets it go first: what it reads or writes is the newest
    // state. Not while a counted knob is set: it is written when it fires (settings are only
    // read).
    const bool beginTxn = v.code == vBeginTxn || v.code == vBeginTxnEnhanced;
    const bool query = v.code == vBackQry && !txn_.pending;
    if (!query && !beginTxn && v.code != vPing)
        store_.releaseRead();
    // A snapshot kept unchanged means no commit anywhere since: the knobs are as they were.
    const bool unchanged = query && store_.holdRead();
    // A BeginTxn reads neither the catalogue nor a knob: the verb after it, which opens the
    // transaction's work, looks in its place (in the read snapshot of a query).
    if (beginTxn) {
        knobLookDue_ = true;
    } else {
        if (!unchanged)
            watchKnobs(!streaming || knobLookDue_);
        knobLookDue_ = false;
    }
    if (query && store_.hasCountedKnobs())
        store_.releaseRead();
    // An object's data ends with the first verb that is neither data nor a confirmation
    // request in the middle of it.
    if (txn_.pending && v.code != vData && v.code != vExtendedData && v.code != vConfirm)
        finishPending();
    Handler h = v.code < verbTable().size() ? verbTable()[v.code] : &Session::onUnsupportedUpdate;
    (this->*h)(v);
}

// ---- transactions ----

// A store failure that is a full disk goes to the client as the lack of space it is, so that
// it can say so and count the transaction's objects failed.
static uint8_t storeFailureReason(const std::string &why)
{
    static const std::string full[] = {strerror(ENOSPC), strerror(EDQUOT), "database or disk is full"};
    for (const std::string &f : full)
        if (why.find(f) != std::string::npos)
            return kReasonNoSpace;
    return kReasonServerError;
}

void Session::failTxn(uint8_t reason, const std::string &why)
{
    if (txn_.failReason)
        return;
    if (reason == kReasonServerError)
        reason = storeFailureReason(why);
    txn_.failReason = reason;
    txn_.failWhy = why;
    srvLog("session %lld: transaction will abort with reason %u: %s",
           static_cast<long long>(number_), reason, why.c_str());
}

bool Session::requireTxnFor(const Verb &v)
{
    if (!txn_.open) {
        // Updates belong in a transaction; the client learns of this one at its EndTxn.
        discardTxn();
        txn_.open = true;
        failTxn(kReasonProtocol, std::string(verbName(v.code)) + " outside a transaction");
        return false;
    }
    return txn_.failReason == 0;
}

void Session::addWork(const Verb &, std::function<uint8_t(Store &)> work)
{
    txn_.work.push_back(std::move(work));
}

void Session::dropTxnData(Txn &t)
{
    t.ownFiles.clear();
    for (const std::string &f : t.newDataFiles)
        store_.removeDataFile(f);
    t.newDataFiles.clear();
    t.pending.reset();
    if (pack_ && pack_->size() != pack_->committed()) {
        try {
            pack_->rollback();
        } catch (const StoreError &e) {
            // The tail stays unnamed; the start-up recovery cuts it off.
            srvLog("session %lld: %s; a new pack is started", static_cast<long long>(number_),
                   e.what());
            closePack();
        }
    }
}

void Session::discardTxn()
{
    dropTxnData(txn_);
    txn_ = Txn{};
}

PackWriter &Session::currentPack()
{
    // A full pack is left only at a transaction boundary, so one transaction's objects
    // always share one pack.
    if (pack_ && pack_->size() >= kPackLimit && pack_->size() == pack_->committed())
        closePack();
    if (!pack_) {
        pack_ = std::make_unique<PackWriter>(store_.dataDir());
        packId_ = std::make_shared<int64_t>(0);
    }
    return *pack_;
}

void Session::closePack()
{
    if (!pack_)
        return;
    std::string name = pack_->name();
    pack_.reset();
    try {
        if (*packId_)
            store_.sealPack(*packId_);
        else if (goodPackName(name))
            unlink((store_.dataDir() + "/" + name).c_str());
    } catch (const StoreError &e) {
        srvLog("session %lld: pack %s not sealed: %s", static_cast<long long>(number_),
               name.c_str(), e.what());
    }
    packId_ = std::make_shared<int64_t>(0);
}

uint8_t Session::commitTxn(Txn &t)
{
    bool newRow = false;
    try {
        bool packData = pack_ && pack_->size() != pack_->committed();
        uint64_t packSize = packData ? pack_->size() : 0;
        uint64_t added = packData ? packSize - pack_->committed() : 0;
        // Durable first: the data, then the rows that name it. The data is synced on the
        // session's sync thread while the rows are written; they commit only once it is on disk.
        CommitSync sync(t.ownFiles, packData ? pack_.get() : nullptr, store_.dataDir(),
                        syncWorker_);
        bool crashSynced = crashArmed(store_, "pack-synced");
        Store::Txn st(store_);
        if (packData) {
            if (*packId_ == 0) {
                *packId_ = store_.addPack(pack_->name(), packSize, added);
                newRow = true;
            } else {
                store_.growPack(*packId_, packSize, added);
            }
        }
        for (auto &w : t.work) {
            uint8_t r = w(store_);
            if (r) {
                if (crashSynced) {
                    sync.wait();
                    crashNow("pack-synced");
                }
                srvLog("session %lld: transaction aborted with reason %u",
                       static_cast<long long>(number_), r);
                if (newRow)
                    *packId_ = 0;
                return r;
            }
        }
        sync.wait();
        if (crashSynced)
            crashNow("pack-synced");
        st.commit();
        if (packData)
            pack_->commit();
        t.newDataFiles.clear();
        t.ownFiles.clear();
    } catch (const StoreError &err) {
        srvLog("session %lld: transaction rolled back: %s", static_cast<long long>(number_),
               err.what());
        if (newRow)
            *packId_ = 0;
        return storeFailureReason(err.what());
    }
    crashPoint(store_, "committed");
    return 0;
}

void Session::answerQueryEnd(uint8_t vote, uint8_t reason)
{
    if (!txn_.work.empty())
        srvLog("session %lld: a query ended a transaction; %zu verbs of work discarded",
               static_cast<long long>(number_), txn_.work.size());
    discardTxn();
    send(buildEndTxn(vote, reason));
}

void Session::onBeginTxn(const Verb &v)
{
    std::string why;
    uint64_t estimate = 0;
    bool ok = v.code == vBeginTxn ? decodeHeaderOnly(v, why)
                                  : decodeBeginTxnEnhanced(v, estimate, why);
    if (txn_.open) {
        failTxn(kReasonProtocol, "BeginTxn inside a transaction");
        return;
    }
    discardTxn();
    txn_.open = true;
    if (!ok)
        failTxn(kReasonProtocol, "malformed " + std::string(verbName(v.code)) + ": " + why);
}

void Session::onEndTxn(const Verb &v)
{
    EndTxnVerb e;
    std::string why;
    if (!decodeEndTxn(v, e, why))
        return protocolError(v, why);
    if (!txn_.open) {
        srvLog("session %lld: EndTxn without a transaction", static_cast<long long>(number_));
        send(buildEndTxn(2, kReasonProtocol));
        return;
    }
    Txn t = std::move(txn_);
    txn_ = Txn{};
    auto abort = [&](uint8_t reason) {
        dropTxnData(t);
        send(buildEndTxn(2, reason));
    };
    if (e.vote != 1) {
        abort(e.reason ? e.reason : static_cast<uint8_t>(kReasonClientAbort));
        return;
    }
    if (t.objectVerbs && dropInObjTxn_ && ++objTxnCount_ == *dropInObjTxn_) {
        // The connection goes before anything of the transaction is applied.
        dropTxnData(t);
        endSession("dropped at the EndTxn of object transaction " +
                   std::to_string(objTxnCount_) + " (knob)");
        return;
    }
    std::optional<uint64_t> objAbort;
    if (t.objectVerbs)
        objAbort = takeKnobNumber(store_, "obj-txn-vote2");
    if (objAbort) {
        srvLog("session %lld: object transaction aborted with reason %u (knob)",
               static_cast<long long>(number_), static_cast<unsigned>(*objAbort));
        abort(static_cast<uint8_t>(*objAbort));
        return;
    }
    if (std::optional<uint64_t> r = takeKnobNumber(store_, "txn-vote2")) {
        srvLog("session %lld: transaction aborted with reason %u (knob)",
               static_cast<long long>(number_), static_cast<unsigned>(*r));
        abort(static_cast<uint8_t>(*r));
        return;
    }
    if (uint8_t r = refusedInsertReason(store_, t.insertNames)) {
        srvLog("session %lld: transaction with a refused insert aborted with reason %u (knob)",
               static_cast<long long>(number_), static_cast<unsigned>(r));
        abort(r);
        return;
    }
    if (t.failReason) {
        abort(t.failReason);
        return;
    }
    if (uint8_t r = commitTxn(t)) {
        abort(r);
        return;
    }
    send(buildEndTxn(1, 0));
    // Data files of versions the commit deleted go only now that the deletion holds.
    try {
        store_.sweepDroppedDataFiles();
    } catch (const StoreError &err) {
        srvLog("session %lld: data files of deleted objects not removed yet: %s",
               static_cast<long long>(number_), err.what());
    }
}

void Session::onConfirm(const Verb &v)
{
    std::string why;
    if (!decodeHeaderOnly(v, why))
        return protocolError(v, why);
    uint8_t answer = 1;
    if (std::optional<uint64_t> a = takeKnobNumber(store_, "confirm-answer"))
        answer = static_cast<uint8_t>(*a);
    else if (txn_.open && txn_.failReason)
        answer = 2;  // the transaction is lost already: the client may stop sending
    send(buildConfirmResp(answer));
}

void Session::onPing(const Verb &v)
{
    std::string why;
    if (!decodeHeaderOnly(v, why))
        return protocolError(v, why);
    send(buildHeaderOnly(vPing));
}

void Session::onSignOff(const Verb &v)
{
    std::string why;
    if (!decodeHeaderOnly(v, why))
        srvLog("session %lld: SignOff with a body (%s)", static_cast<long long>(number_),
               why.c_str());
    endSession("signed off");
}

void Session::onUnsupportedQuery(const Verb &v)
{
    srvLog("session %lld: %s (%u) is not supported; answered with an abort",
           static_cast<long long>(number_), verbName(v.code), v.code);
    answerQueryEnd(2, kReasonProtocol);
}

void Session::onUnsupportedRestore(const Verb &v)
{
    // The client reads a restore stream up to EndNoQueryRestore; its status says why.
    srvLog("session %lld: %s is not supported; stream ended with status %u",
           static_cast<long long>(number_), verbName(v.code), kReasonProtocol);
    discardTxn();
    send(buildEndNoQueryRestore(kReasonProtocol));
}

void Session::onUnsupportedUpdate(const Verb &v)
{
    if (requireTxnFor(v))
        failTxn(kReasonProtocol, std::string(verbName(v.code)) + " (" + std::to_string(v.code) +
                                     ") is not supported");
}

void Session::onStrayAnswer(const Verb &v)
{
    srvLog("session %lld: %s received while nothing was asked; ignored",
           static_cast<long long>(number_), verbName(v.code));
}

}  // namespace srv
