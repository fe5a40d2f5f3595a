// Object queries, object retrieve with its data stream, and the restore verbs.
#include <algorithm>
#include <climits>
#include <ctime>
#include <map>

#include "server/knobs.h"
#include "server/pattern.h"
#include "server/rtrvdecode.h"
#include "server/session.h"
#include "server/verbcodes.h"

[[maybe_unused]] static const char trSrcFile[] = "sessquery.cpp";

namespace srv {

namespace {

int64_t now() { return static_cast<int64_t>(time(nullptr)); }

constexpr uint8_t kKindBackup = 11;
constexpr uint8_t kKindArchive = 10;
constexpr uint8_t kTypeAny = 255;
// EndObjData: the object's data is complete, or it had none.
constexpr uint8_t kObjComplete = 0;
constexpr uint8_t kObjNoData = 5;
// Answer streams are flushed now and then, so a long one is not held in memory whole.
constexpr unsigned kFlushEvery = 64;
constexpr size_t kRetrieveFlushBytes = 1 << 20;
constexpr uint64_t kRetrieveFlushObjects = 16;

// Range bounds: the open dates stand for no bound; false for a date that names no time.
bool bound(const WireDate &d, int64_t &out)
{
    if (d == dateMinusInfinity()) {
        out = INT64_MIN;
        return true;
    }
    if (d == datePlusInfinity()) {
        out = INT64_MAX;
        return true;
    }
    return epochFromDate(d, out);
}

// An empty pattern (the client sends 0x18 for "any", but an empty item means the same).
bool matches(const std::string &pattern, const std::string &s)
{
    return pattern.empty() || wildMatch(pattern, s);
}

// Names are matched as they are: an empty name pattern asks for the empty name, which is how
// the client names a file space's root directory object (hl "/", ll "").
bool nameMatches(const std::string &pattern, const std::string &s)
{
    return pattern.empty() ? s.empty() : wildMatch(pattern, s);
}

bool typeMatches(uint8_t want, uint8_t type) { return want == kTypeAny || want == type; }

void putIdWords(ObjectAnswerFields &f, uint32_t volume, uint64_t position, uint64_t id)
{
    f.idWords[0] = volume;
    f.idWords[1] = static_cast<uint32_t>(position >> 32);
    f.idWords[2] = static_cast<uint32_t>(position);
    f.idWords[3] = static_cast<uint32_t>(id >> 32);
    f.idWords[4] = static_cast<uint32_t>(id);
}

ObjectAnswerFields answerOf(const BackupVersionRecord &v)
{
    ObjectAnswerFields f;
    f.fsId = v.key.fsId;
    f.type = v.key.type;
    f.hl = v.key.hl;
    f.ll = v.key.ll;
    f.copyGroup = v.copyGroup;
    f.classId = v.classId;
    f.owner = v.owner;
    f.size = v.size;
    putIdWords(f, v.volume, v.position, v.objectId);
    f.state = v.active ? 1 : 2;
    f.inserted = dateFromEpoch(v.inserted);
    f.second = v.active ? dateMinusInfinity() : dateFromEpoch(v.deactivated);
    f.attr = v.attr;
    return f;
}

ObjectAnswerFields answerOf(const ArchiveCopyRecord &a)
{
    ObjectAnswerFields f;
    f.fsId = a.key.fsId;
    f.type = a.key.type;
    f.hl = a.key.hl;
    f.ll = a.key.ll;
    f.copyGroup = a.copyGroup;
    f.classId = a.classId;
    f.owner = a.owner;
    f.size = a.size;
    putIdWords(f, a.volume, a.position, a.objectId);
    f.inserted = dateFromEpoch(a.inserted);
    f.second = a.expires ? dateFromEpoch(a.expires) : datePlusInfinity();
    f.attr = a.attr;
    f.description = a.description;
    return f;
}

bool unexpired(const ArchiveCopyRecord &a, int64_t t) { return a.expires == 0 || a.expires > t; }

// query-path: an answer whose high-level name is not the stored one (the client must refuse a
// name that leaves its destination).
ObjectAnswerFields &withKnobPath(Store &s, ObjectAnswerFields &&f)
{
    if (std::optional<std::string> p = s.takeKnob("query-path"))
        f.hl = *p;
    return f;
}

}  // namespace

// ---- backup queries ----

void Session::onBackQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    BackQryVerb q;
    std::string why;
    if (!decodeBackQry(v, q, why))
        return protocolError(v, why);
    Grant g = grantFor(targetNode(q.q.node), kKindBackup);
    if (!g.any()) {
        srvLog("session %lld: backup query of node %s refused: no access rule",
               static_cast<long long>(number_), g.node.c_str());
        return answerQueryEnd(2, kReasonNotAuthorised);
    }
    // A point in time selects, per object, the version that was active then, whatever
    // its state now.
    bool pit = !(q.pointInTime == dateMinusInfinity());
    int64_t when = 0;
    if (pit && !epochFromDate(q.pointInTime, when))
        return answerQueryEnd(2, kReasonBadValue);
    bool enhanced = !knobOn(store_, "plain-answers", false);
    unsigned sent = 0;
    // Only the rows whose names can match are read, in answer order.
    VersionRange range;
    range.node = g.node;
    range.fsId = q.q.fsId;
    patternRange(q.q.hl, range.hlLow, range.hlHigh, range.hlExact);
    if (range.hlExact) {
        patternRange(q.q.ll, range.llLow, range.llHigh, range.llExact);
        range.llRange = !range.llExact && !range.llLow.empty();
    }
    range.activeOnly = !pit && q.state == 1;
    if (q.q.type != kTypeAny)
        range.type = q.q.type;
    store_.forEachVersion(range, [&](BackupVersionRecord &r) {
        if (!typeMatches(q.q.type, r.key.type) || !nameMatches(q.q.hl, r.key.hl) ||
            !nameMatches(q.q.ll, r.key.ll) || !matches(q.q.owner, r.owner))
            return true;
        if (pit) {
            if (r.inserted > when || (!r.active && r.deactivated <= when))
                return true;
        } else if ((q.state == 1 && !r.active) || (q.state == 2 && r.active)) {
            return true;
        }
        if (!mayRead(g, r.owner, r.key))
            return true;
        send(buildBackQryResp(withKnobPath(store_, answerOf(r)), enhanced));
        if (++sent % kFlushEvery == 0)
            t_.flush();
        return !ended_;
    });
    answerQueryEnd(sent ? 1 : 2, sent ? 0 : kReasonNoMatch);
}

void Session::onBackActiveQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    BackActiveQryVerb q;
    std::string why;
    if (!decodeBackActiveQry(v, q, why))
        return protocolError(v, why);
    if (q.fsId == 0 || !store_.fileSpace(node_, q.fsId))
        return answerQueryEnd(2, kReasonNoMatch);
    Grant g = grantFor(node_, kKindBackup);
    unsigned sent = 0;
    VersionRange range;
    range.node = node_;
    range.fsId = q.fsId;
    range.activeOnly = true;
    if (q.type != kTypeAny)
        range.type = q.type;
    store_.forEachVersion(range, [&](BackupVersionRecord &r) {
        if (!r.active || !typeMatches(q.type, r.key.type) || !mayRead(g, r.owner, r.key))
            return true;
        send(buildBackActiveQryResp(answerOf(r)));
        if (++sent % kFlushEvery == 0)
            t_.flush();
        return !ended_;
    });
    answerQueryEnd(sent ? 1 : 2, sent ? 0 : kReasonNoMatch);
}

// ---- archive queries ----

void Session::onArchQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    ArchQryVerb q;
    std::string why;
    if (!decodeArchQry(v, q, why))
        return protocolError(v, why);
    Grant g = grantFor(targetNode(q.q.node), kKindArchive);
    if (!g.any()) {
        srvLog("session %lld: archive query of node %s refused: no access rule",
               static_cast<long long>(number_), g.node.c_str());
        return answerQueryEnd(2, kReasonNotAuthorised);
    }
    int64_t insLow, insHigh, secLow, secHigh;
    if (!bound(q.insLow, insLow) || !bound(q.insHigh, insHigh) || !bound(q.secondLow, secLow) ||
        !bound(q.secondHigh, secHigh))
        return answerQueryEnd(2, kReasonBadValue);
    bool enhanced = !knobOn(store_, "plain-answers", false);
    int64_t t = now();
    unsigned sent = 0;
    // Only the rows whose names can match are read, in answer order.
    std::string hlLow, hlHigh;
    bool hlExact = false;
    patternRange(q.q.hl, hlLow, hlHigh, hlExact);
    for (const ArchiveCopyRecord &a : store_.archiveCopies(g.node, q.q.fsId, hlLow, hlHigh, hlExact)) {
        // A copy that never expires has plus infinity as its second date.
        int64_t expires = a.expires ? a.expires : INT64_MAX;
        if (!unexpired(a, t) || !typeMatches(q.q.type, a.key.type) ||
            !nameMatches(q.q.hl, a.key.hl) || !nameMatches(q.q.ll, a.key.ll) ||
            !matches(q.q.owner, a.owner) || !matches(q.description, a.description) ||
            a.inserted < insLow || a.inserted > insHigh || expires < secLow ||
            expires > secHigh || !mayRead(g, a.owner, a.key))
            continue;
        send(buildArchQryResp(withKnobPath(store_, answerOf(a)), enhanced));
        if (++sent % kFlushEvery == 0)
            t_.flush();
    }
    answerQueryEnd(sent ? 1 : 2, sent ? 0 : kReasonNoMatch);
}

void Session::onArchDescQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    ArchDescQryVerb q;
    std::string why;
    if (!decodeArchDescQry(v, q, why))
        return protocolError(v, why);
    Grant g = grantFor(targetNode(q.node), kKindArchive);
    if (!g.any())
        return answerQueryEnd(2, kReasonNotAuthorised);
    int64_t low, high;
    if (!bound(q.insLow, low) || !bound(q.insHigh, high))
        return answerQueryEnd(2, kReasonBadValue);
    // One answer per description and file space, so that a description used in several
    // file spaces names each of them: the owner and insertion date of the newest copy there.
    struct Desc {
        int64_t newest = INT64_MIN;
        std::string owner;
    };
    std::map<std::pair<std::string, uint32_t>, Desc> descs;
    int64_t t = now();
    for (const ArchiveCopyRecord &a : store_.archiveCopies(g.node, 0)) {
        if (!unexpired(a, t) || !matches(q.description, a.description) ||
            !matches(q.owner, a.owner) || a.inserted < low || a.inserted > high ||
            !mayRead(g, a.owner, a.key))
            continue;
        Desc &d = descs[{a.description, a.key.fsId}];
        if (a.inserted >= d.newest) {
            d.newest = a.inserted;
            d.owner = a.owner;
        }
    }
    if (descs.empty())
        return answerQueryEnd(2, kReasonNoMatch);
    if (takeKnobFlag(store_, "archdesc-confirm")) {
        // Asks the client first whether it wants the list; after a "no" the stream ends
        // with a commit vote, which the client reads as the end of what it declined.
        send(buildHeaderOnly(vConfirm));
        Verb answer;
        if (!readVerb(answer)) {
            ended_ = true;
            return;
        }
        verbCount_++;
        if (answer.code != vConfirmResp || answer.image.size() < 5)
            return protocolError(answer, "ConfirmResp expected");
        if (answer.image[4] != 1)
            return answerQueryEnd(1, 0);
    }
    std::map<uint32_t, std::string> fsNames;
    for (const FileSpaceRecord &f : store_.fileSpaces(g.node))
        fsNames[f.fsId] = f.name;
    unsigned sent = 0;
    const uint8_t flag = static_cast<uint8_t>(knobNumber(store_, "archdesc-flag", 0));
    for (const auto &[key, d] : descs) {
        ArchDescAnswerFields f;
        f.description = key.first;
        f.text2 = fsNames[key.second];
        f.value = key.second;
        f.text3 = d.owner;
        f.date = dateFromEpoch(d.newest);
        f.flag = flag;
        send(buildArchDescQryResp(f));
        if (++sent % kFlushEvery == 0)
            t_.flush();
    }
    answerQueryEnd(1, 0);
}

// ---- object retrieve ----

bool Session::sendDataVerbs(uint64_t id, const StoredData &d, uint8_t &status,
                            bool cutAfterFirst)
{
    status = kObjComplete;
    if (d.none()) {
        status = kObjNoData;
    } else {
        // Never larger than the client's buffer: short Data verbs, or ExtendedData of
        // at most 64 KB when large buffers were agreed.
        size_t chunk = largeBuffers_ ? kExtendedDataPayloadMax : kDataPayloadMax;
        if (rtrvChunk_ != 0 && rtrvChunk_ < chunk)
            chunk = rtrvChunk_;
        size_t head = dataHeaderSize(largeBuffers_);
        if (dataVerb_.size() < head + chunk)
            dataVerb_.resize(head + chunk);
        uint8_t *verb = dataVerb_.data();
        size_t unflushed = 0;
        bool lost = false;
        std::string why;
        // The data goes from the file into the verb's own buffer and from there out.
        bool ok = readStoredChunks(store_.dataDir(), d, verb + head, chunk,
                                   [&](size_t n) {
                                       if (!confirmIfDue()) {
                                           lost = true;
                                           return false;
                                       }
                                       sendView(verb, putDataHeader(verb, n, largeBuffers_));
                                       unflushed += n;
                                       if (unflushed >= kRetrieveFlushBytes) {
                                           unflushed = 0;
                                           if (!t_.flush()) {
                                               lost = true;
                                               return false;
                                           }
                                       }
                                       return !cutAfterFirst && !ended_;
                                   },
                                   why, &packReader_);
        if (lost) {
            endSession("connection lost while sending object data");
            return false;
        }
        if (!ok) {
            // Never wrong data: a damaged object ends with an error status instead.
            srvLog("session %lld: data of object %llu cannot be served: %s",
                   static_cast<long long>(number_), static_cast<unsigned long long>(id),
                   why.c_str());
            status = kReasonServerError;
        }
    }
    if (cutAfterFirst) {
        t_.flush();
        endSession("restore stream cut inside an object (knob)");
        return false;
    }
    return !ended_;
}

bool Session::sendObjectData(uint64_t id, const StoredData &d, uint8_t &status)
{
    send(buildBeginObjData(id));
    if (!sendDataVerbs(id, d, status, false))
        return false;
    send(buildEndObjData(id, status));
    return !ended_;
}

void Session::onObjRtrv(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    ObjRtrvVerb r;
    std::string why;
    if (!decodeObjRtrv(v, r, why))
        return protocolError(v, why);
    std::vector<RtrvRange> ranges;
    for (uint64_t id : r.ids)
        ranges.push_back(RtrvRange{id, 0, 0});
    retrieve(ranges, r.copyType, r.flag, false);
}

void Session::onObjRtrvPartial(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    ObjRtrvPartialVerb r;
    std::string why;
    if (!decodeObjRtrvPartial(v, r, why))
        return protocolError(v, why);
    retrieve(r.ranges, r.copyType, r.flag, true);
}

bool Session::confirmIfDue()
{
    if (rtrvConfirm_ == 0 || ++rtrvDataVerbs_ % rtrvConfirm_ != 0)
        return !ended_;
    send(buildHeaderOnly(vConfirm));
    t_.flush();
    Verb answer;
    if (!readVerb(answer)) {
        ended_ = true;
        return false;
    }
    verbCount_++;
    if (answer.code != vConfirmResp || answer.image.size() < 5) {
        protocolError(answer, "ConfirmResp expected");
        return false;
    }
    return !ended_;
}

bool Session::sendObjectRange(uint64_t id, const StoredData &d, const RtrvRange &range,
                              uint8_t &status)
{
    send(buildBeginObjData(id));
    status = kObjComplete;
    Bytes payload, content;
    std::string why;
    bool ok = d.none() ||
              readStoredData(store_.dataDir(), d, kDataPayloadMax,
                             [&](const uint8_t *p, size_t n) {
                                 payload.insert(payload.end(), p, p + n);
                                 return true;
                             },
                             why, &packReader_);
    if (ok)
        ok = decodeStoredPayload(payload, content, why);
    if (!ok) {
        srvLog("session %lld: range of object %llu cannot be served: %s",
               static_cast<long long>(number_), static_cast<unsigned long long>(id),
               why.c_str());
        status = kReasonServerError;
    } else {
        // Offsets count from 1; 0 and 0 stand for the whole object. A range is cut at the
        // object's end, and one that starts past it has no data.
        const bool whole = range.offset == 0 && range.length == 0;
        uint64_t from = whole || range.offset == 0 ? 0 : range.offset - 1;
        uint64_t to = whole ? content.size() : from + range.length;
        if (to < from || to > content.size())
            to = content.size();
        size_t chunk = rtrvChunk_ != 0 && rtrvChunk_ < kDataPayloadMax ? rtrvChunk_
                                                                        : kDataPayloadMax;
        for (uint64_t at = from; at < to && !ended_;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(chunk, to - at));
            if (!confirmIfDue())
                return false;
            send(buildPartialObjData(content.data() + at, n));
            at += n;
        }
    }
    send(buildEndObjData(id, status));
    return !ended_;
}

void Session::retrieve(const std::vector<RtrvRange> &ranges, uint8_t copyType, uint8_t flag,
                       bool partial)
{
    rtrvChunk_ = static_cast<size_t>(knobNumber(store_, "rtrv-chunk", 0));
    rtrvConfirm_ = knobNumber(store_, "rtrv-confirm", 0);
    rtrvDataVerbs_ = 0;
    struct Reset {
        Session *s;
        ~Reset() { s->rtrvChunk_ = 0; s->rtrvConfirm_ = 0; }
    } reset{this};
    uint8_t firstFailure = 0;
    if (!ranges.empty() && takeKnobFlag(store_, "rtrv-foreign-id")) {
        // An object nobody asked for: the client must stop reading and say so.
        uint64_t foreign = ranges.back().id + 1000003;
        send(buildBeginObjData(foreign));
        send(buildEndObjData(foreign, kObjNoData));
    }
    std::map<std::pair<std::string, uint8_t>, Grant> grants;
    // The objects of a request are looked up some at a time in one read transaction (one
    // read lock for all of them, not one per statement), then sent outside it: no snapshot
    // is held while the client reads, and the memory stays bounded by the chunk.
    constexpr size_t kLookupChunk = 64;
    struct Found {
        std::optional<BackupVersionRecord> b;
        std::optional<ArchiveCopyRecord> a;
    };
    std::vector<Found> looked;
    uint64_t served = 0;
    std::optional<uint64_t> failAfter = takeKnobNumber(store_, "restore-fail-after");
    for (size_t at = 0; at < ranges.size(); at++) {
        if (at % kLookupChunk == 0) {
            looked.assign(std::min(kLookupChunk, ranges.size() - at), Found{});
            Store::ReadTxn read(store_);
            for (size_t i = 0; i < looked.size(); i++) {
                const uint64_t id = ranges[at + i].id;
                Found &f = looked[i];
                if (copyType == kKindBackup || copyType == 12 || copyType == 1)
                    f.b = store_.backupVersion(id);
                if (!f.b && (copyType == kKindArchive || copyType == 12 || copyType == 1))
                    f.a = store_.archiveCopy(id);
                if (f.a && !unexpired(*f.a, now()))
                    f.a.reset();
                const std::string *owner = f.b ? &f.b->node : f.a ? &f.a->node : nullptr;
                uint8_t kind = f.b ? kKindBackup : kKindArchive;
                if (owner != nullptr && grants.find({*owner, kind}) == grants.end())
                    grants.emplace(std::make_pair(*owner, kind), grantFor(*owner, kind));
            }
        }
        const RtrvRange &range = ranges[at];
        const uint64_t id = range.id;
        std::optional<BackupVersionRecord> &b = looked[at % kLookupChunk].b;
        std::optional<ArchiveCopyRecord> &a = looked[at % kLookupChunk].a;
        uint8_t status = kReasonNoMatch;
        bool found = b || a;
        if (found) {
            // One look at the access rules per node and kind of the request, not per object.
            const std::string &owner = b ? b->node : a->node;
            uint8_t kind = b ? kKindBackup : kKindArchive;
            const Grant &g = grants.at({owner, kind});
            if (mayRead(g, b ? b->owner : a->owner, b ? b->key : a->key)) {
                // Tape emulation: an object on an offline volume stops a retrieve that may
                // not wait for the mount (reason 9); one whose data is gone stops any (14).
                const ObjectKey &k = b ? b->key : a->key;
                std::string full = k.hl + k.ll;
                if (flag != 2 && knobTextIn(store_, "rtrv-offline", full))
                    return answerQueryEnd(2, kReasonMountNeeded);
                if (knobTextIn(store_, "rtrv-unavailable", full))
                    return answerQueryEnd(2, kReasonDataUnavailable);
                // A catalogue failing in the middle of the answer: the session ends on the
                // error between two objects.
                if (failAfter && served == *failAfter)
                    throw StoreError("catalogue read failed (knob restore-fail-after)");
                const StoredData d = b ? storedData(*b) : storedData(*a);
                if (!(partial ? sendObjectRange(id, d, range, status)
                              : sendObjectData(id, d, status)))
                    return;
                // Small objects go out as they come (the first at once, then in groups), so
                // the client writes them while the rest is read, not after the whole request.
                served++;
                if ((served == 1 || served % kRetrieveFlushObjects == 0) && !t_.flush()) {
                    endSession("connection lost while sending object data");
                    return;
                }
                if (status != kObjComplete && status != kObjNoData && !firstFailure)
                    firstFailure = status;
                continue;
            }
            status = kReasonNotAuthorised;
        }
        srvLog("session %lld: retrieve of object %llu: %s", static_cast<long long>(number_),
               static_cast<unsigned long long>(id),
               status == kReasonNoMatch ? "no such object" : "not allowed");
        // The client matches every object of its request: the failed one is ended with
        // its status, and the client decides what to do with the rest.
        send(buildBeginObjData(id));
        send(buildEndObjData(id, status));
        if (!firstFailure)
            firstFailure = status;
    }
    answerQueryEnd(firstFailure ? 2 : 1, firstFailure);
}

}  // namespace srv
