// Schedule verbs of a session: the pending-schedule query, start notices, results and the schedule list.
#include <arpa/inet.h>

#include <algorithm>
#include <ctime>

#include "server/knobs.h"
#include "server/schedules.h"
#include "server/session.h"
#include "server/verbcodes.h"

// Serves a node's schedule requests: what is due next, whether a run may start, how it ended, and
// the full list. Handlers pass gate(), read the verb through a WireReader and then use a
// ScheduleStore over the session's store. A node name in a verb is only compared with node_; the
// store calls use node_. Start notices and results identify a run by schedule name and window
// start.
[[maybe_unused]] static const char trSrcFile[] = "sesssched.cpp";

namespace srv {

namespace {

// Length of each verb's fixed part, which is also where itemText() is told the item data starts.
// It must match the field offsets below: the pending response ends with a u32 at 45, and 45 + 4 =
// 49.
constexpr size_t kQryPendingData = 20, kPendRespData = 49, kStartOpData = 19,
                 kResultsData = 25, kQrySchedsData = 8, kSchedRespData = 61;
constexpr size_t kAddressMax = 64, kPortMax = 34;

int64_t nowSeconds() { return static_cast<int64_t>(time(nullptr)); }

// Changes ASCII letters only. The sign-on keeps node_ in upper case, so names from the wire must
// pass here before being compared with it.
std::string upperText(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string peerAddress(const std::string &peer)
{
    size_t colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

// A negative value becomes -1, which the cast to uint16_t sends as 0xFFFF, the value also sent
// when nothing is pending. Larger values are capped, so 12000 goes out as 9999.
int16_t override16(int32_t v) { return v < 0 ? int16_t(-1) : static_cast<int16_t>(std::min(v, 9999)); }

Bytes buildPendResp(const std::optional<std::pair<ScheduleDef, ScheduleWindow>> &p)
{
    VerbBuilder b(vCSQryPendResp, kPendRespData);
    if (!p) {
        b.item(8, std::string());
        b.u16(39, 0xFFFF);
        b.u16(41, 0xFFFF);
        b.u16(43, 0xFFFF);
        return b.finish();
    }
    const ScheduleDef &d = p->first;
    b.item(8, d.name);
    b.date(12, dateFromEpoch(p->second.start));
    b.u32(19, p->second.minutesUntil);
    b.u32(27, d.action);
    b.item(31, d.options);
    b.item(35, d.objects);
    b.u16(39, static_cast<uint16_t>(override16(d.retries)));
    b.u16(41, static_cast<uint16_t>(override16(d.retryPeriod)));
    b.u16(43, static_cast<uint16_t>(override16(d.queryPeriod)));
    b.u32(45, d.mode);
    return b.finish();
}

// The schedule and window start a start notice or result names: node, name, date.
struct ScheduleRef {
    std::string node;
    std::string name;
    WireDate start;
};

// Checks the length before reading, then lets r collect errors from the three reads and reports
// them once. The caller owns r, so onCSResults can go on reading the fields after the date.
bool decodeRef(const Verb &v, size_t dataStart, ScheduleRef &out, WireReader &r)
{
    if (v.image.size() < dataStart)
        return false;
    out.node = upperText(r.itemText(4, dataStart));
    out.name = upperText(r.itemText(8, dataStart));
    out.start = r.date(12);
    return r.ok();
}

}  // namespace

void Session::onCSQryPending(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    WireReader r(v.image.data(), v.image.size());
    if (v.image.size() < kQryPendingData)
        return protocolError(v, "CSQryPending shorter than its fixed part");
    std::string node = upperText(r.itemText(4, kQryPendingData));
    uint32_t prompted = r.u32(8);
    std::string address = r.itemText(12, kQryPendingData);
    std::string port = r.itemText(16, kQryPendingData);
    if (!r.ok())
        return protocolError(v, "CSQryPending item outside the verb");
    // An empty name stands for the session's own node; a different name is refused without looking
    // it up.
    if (!node.empty() && node != node_) {
        srvLog("session %lld: CSQryPending for node %s refused", static_cast<long long>(number_),
               node.c_str());
        return answerQueryEnd(2, kReasonNotAuthorised);
    }
    ScheduleStore st(store_);
    ScheduleContact c{node_, prompted == 1, address, port};
    if (c.prompted) {
        // Only an address and port this server can use later: a dotted address (the peer's
        // when none is given) and a decimal port.
        struct in_addr a;
        if (c.address.empty())
            c.address = peerAddress(peer_);
        // inet_pton() serves as a syntax check only and its result in a is not used; with AF_INET,
        // host names and IPv6 text fail.
        if (c.address.size() > kAddressMax || inet_pton(AF_INET, c.address.c_str(), &a) != 1 ||
            c.port.empty() || c.port.size() > kPortMax ||
            c.port.find_first_not_of("0123456789") != std::string::npos) {
            srvLog("session %lld: prompted contact '%s' port '%s' not usable; kept as polling",
                   static_cast<long long>(number_), c.address.c_str(), c.port.c_str());
            // Only the flag is cleared: the address and port stay in c and are still handed to
            // setContact().
            c.prompted = false;
        }
    }
    // Done before the lookup, so the contact is handed over even when no schedule is pending.
    st.setContact(c);
    auto p = st.pending(node_, nowSeconds());
    if (p)
        srvLog("session %lld: pending schedule %s in %u minutes", static_cast<long long>(number_),
               p->first.name.c_str(), p->second.minutesUntil);
    send(buildPendResp(p));
}

// Accepts a start only while the window is open and no result for it has been reported; the client
// gets 1 for accepted and 2 for refused.
void Session::onCSStartOp(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    WireReader r(v.image.data(), v.image.size());
    ScheduleRef ref;
    if (!decodeRef(v, kStartOpData, ref, r))
        return protocolError(v, "malformed CSStartOp");
    ScheduleStore st(store_);
    int64_t now = nowSeconds(), start = 0;
    // Another node's name leaves d empty, so the && chain below stops before the date is converted
    // or the window tested.
    std::optional<ScheduleDef> d = ref.node == node_ ? st.find(node_, ref.name) : std::nullopt;
    bool ok = d && epochFromDate(ref.start, start) && windowOpenAt(*d, start, now);
    if (ok) {
        std::optional<ScheduleResult> done = st.result(node_, ref.name, start);
        ok = !(done && done->reported != 0);
    }
    if (ok && takeKnobFlag(store_, "refuse-startop")) {
        srvLog("session %lld: start of schedule %s refused (knob)",
               static_cast<long long>(number_), ref.name.c_str());
        ok = false;
    }
    // Recorded before the confirmation goes out, so an accepted start has reached the store when
    // the client hears of it.
    if (ok)
        st.recordStart(node_, ref.name, start, now);
    srvLog("session %lld: start of schedule %s, window %s: %s", static_cast<long long>(number_),
           ref.name.c_str(), dateText(ref.start).c_str(), ok ? "accepted" : "refused");
    send(buildConfirmResp(ok ? 1 : 2));
}

// Unlike a start notice, a result is not checked here against the schedule or its window, so one
// that arrives after the window has closed is still passed to the store.
void Session::onCSResults(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    WireReader r(v.image.data(), v.image.size());
    ScheduleRef ref;
    if (!decodeRef(v, kResultsData, ref, r))
        return protocolError(v, "malformed CSResults");
    uint16_t success = r.u16(19);
    uint32_t result = r.u32(21);
    if (!r.ok())
        return protocolError(v, "malformed CSResults");
    int64_t start = 0;
    bool ok = ref.node == node_ && epochFromDate(ref.start, start);
    if (ok && takeKnobFlag(store_, "refuse-results")) {
        srvLog("session %lld: result of schedule %s refused (knob)",
               static_cast<long long>(number_), ref.name.c_str());
        ok = false;
    }
    if (ok) {
        ScheduleStore st(store_);
        st.recordResult(node_, ref.name, start, nowSeconds(), success == 1, result);
    }
    srvLog("session %lld: result of schedule %s, window %s: success %u result %u%s",
           static_cast<long long>(number_), ref.name.c_str(), dateText(ref.start).c_str(),
           success, result, ok ? "" : " (refused)");
    send(buildConfirmResp(ok ? 1 : 2));
}

void Session::onCSQrySchedules(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    WireReader r(v.image.data(), v.image.size());
    if (v.image.size() < kQrySchedsData)
        return protocolError(v, "CSQrySchedules shorter than its fixed part");
    std::string node = upperText(r.itemText(4, kQrySchedsData));
    if (!r.ok())
        return protocolError(v, "CSQrySchedules item outside the verb");
    if (!node.empty() && node != node_)
        return answerQueryEnd(2, kReasonNotAuthorised);
    discardTxn();
    ScheduleStore st(store_);
    int64_t now = nowSeconds();
    for (const ScheduleDef &d : st.list(node_)) {
        std::optional<ScheduleWindow> w = st.window(d, now);
        VerbBuilder b(vCSQrySchedResp, kSchedRespData);
        b.item(8, d.name);
        b.item(12, d.description);
        // A schedule without a window is still listed, with 0 minutes.
        b.u32(16, w ? w->minutesUntil : 0);
        b.u32(20, d.action);
        b.item(24, d.options);
        b.item(28, d.objects);
        b.u16(32, static_cast<uint16_t>(d.priority));
        b.u32(34, d.durationValue);
        b.u32(38, d.durationUnit);
        b.u32(42, d.periodValue);
        b.u32(46, d.periodUnit);
        b.u32(50, d.dayOfWeek);
        // No expiration: the zero date.
        send(b.finish());
    }
    answerQueryEnd(1, 0);
}

}  // namespace srv
