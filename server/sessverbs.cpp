// Signed-on verbs of v1: options, policy set, event log, file spaces, password change and
// open registration.
#include "server/session.h"

#include <cctype>
#include <ctime>

#include "server/knobs.h"
#include "server/pattern.h"
#include "server/srvdes.h"
#include "server/text.h"
#include "server/verbcodes.h"

// Handles the verbs of a signed-on session. Handlers call gate() first, which deals with a refused
// verb itself, and then decode. Queries are answered at once, with response verbs followed by
// answerQueryEnd(). Changes also need requireTxnFor(), and hand addWork() a lambda that looks at
// the store again and returns 0 or a reason code; what can be judged from the verb alone is
// checked before that. The event log writes straight to the store and sends no reply.
[[maybe_unused]] static const char trSrcFile[] = "sessverbs.cpp";

namespace srv {

namespace {

// A std::string can hold a NUL byte, so one is searched for; the length limit is in bytes, not
// characters.
bool goodFsName(const std::string &s)
{
    return !s.empty() && s.size() <= 1024 && s.find('\0') == std::string::npos;
}

// The client reads a file-space type through a 36-byte buffer.
constexpr size_t kFsTypeMax = 35;
constexpr size_t kFsInfoMax = 512;
// An option value the client can take, and "keyword value" within its 511 characters.
constexpr size_t kOptionValueMax = 1023;
constexpr size_t kEventVerbMax = 3030;
constexpr size_t kEventDataMax = 3000;

int64_t now() { return static_cast<int64_t>(time(nullptr)); }

}  // namespace

// allowed is a set of flags and one match is enough. On false the refusal has been handled by kind
// of verb: an EventLog is only logged, a query gets its end verb, other verbs fail the
// transaction. The caller must just return, or the client could get a second answer.
bool Session::gate(const Verb &v, unsigned allowed)
{
    uint8_t type = signOn_.sessionType;
    bool ok = false;
    if (allowed & kForNode)
        ok = ok || (nodeSession() && (type == 4 || type == 5));
    // Wider than kForNode: a type 3 node session, open to a node with an expired password, and
    // every administrator session pass as well.
    if (allowed & kForPassword)
        ok = ok || (nodeSession() && type >= 3 && type <= 5) || adminSession();
    if (allowed & kForRegistration)
        ok = ok || (nodeSession() && type == 2);
    if (ok)
        return true;
    std::string why = std::string(verbName(v.code)) + " is not allowed in a session of type " +
                      std::to_string(type);
    if (v.code == vEventLog) {
        srvLog("session %lld: %s; dropped", static_cast<long long>(number_), why.c_str());
    } else if (isQueryVerb(v.code)) {
        srvLog("session %lld: %s", static_cast<long long>(number_), why.c_str());
        answerQueryEnd(2, kReasonNotAuthorised);
    } else if (requireTxnFor(v)) {
        failTxn(kReasonNotAuthorised, why);
    }
    return false;
}

// ---- options and policy ----

void Session::onOptQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    std::string why;
    if (!decodeOptQry(v, why))
        return protocolError(v, why);
    // Counts what was sent, so a list in which every value is too long ends as no match, like an
    // empty one.
    size_t sent = 0;
    for (const ClientOption &o : store_.options()) {
        if (o.value.size() > kOptionValueMax) {
            srvLog("option %s: value of %zu bytes not sent", o.keyword.c_str(), o.value.size());
            continue;
        }
        // Item: u16 length (5-byte header included), u16 option id, u8 forced, value.
        Bytes item(5);
        // A 10-byte value gives 15. The cap of 1023 keeps the sum at 1028 or less, well within 16
        // bits.
        putU16(&item[0], static_cast<uint16_t>(5 + o.value.size()));
        putU16(&item[2], o.id);
        item[4] = o.forced ? 1 : 0;
        item.insert(item.end(), o.value.begin(), o.value.end());
        send(buildOptQryResp(item));
        sent++;
    }
    if (sent == 0)
        answerQueryEnd(2, kReasonNoMatch);
    else
        answerQueryEnd(1, 0);
}

// An empty name asks for the session's own node, answered from record_ as loaded at sign-on; other
// names are looked up now. An administrator's name counts as unknown. The policy sent does not
// depend on which node was named.
void Session::onPSQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    std::string name, why;
    if (!decodePSQry(v, name, why))
        return protocolError(v, why);
    name = name.empty() ? node_ : upper(name);
    std::optional<NodeRecord> target = name == node_ ? record_ : store_.node(name);
    if (!target || target->admin) {
        srvLog("session %lld: policy query for unknown node %s", static_cast<long long>(number_),
               name.c_str());
        answerQueryEnd(2, kReasonNoMatch);
        return;
    }
    // Every node is in the one policy domain of this server.
    Bytes stream = encodePolicyStream(store_.policy());
    Bytes verb = buildPSQryResp(stream);
    send(verb);
    if (takeKnobFlag(store_, "second-psqresp"))
        send(verb);
    answerQueryEnd(1, 0);
}

// ---- event log ----

void Session::onEventLog(const Verb &v)
{
    if (!gate(v, kForNode | kForPassword))
        return;
    EventLogVerb e;
    std::string why;
    // Too long or malformed events are logged and dropped without failing the transaction, so a
    // bad event does not cost the client its other work.
    if (v.wireLength > kEventVerbMax) {
        srvLog("session %lld: EventLog of %zu bytes dropped", static_cast<long long>(number_),
               v.wireLength);
        return;
    }
    if (!decodeEventLog(v, e, why) || e.inserts.size() + e.text.size() > kEventDataMax) {
        srvLog("session %lld: malformed EventLog dropped: %s", static_cast<long long>(number_),
               why.empty() ? "inserts and text too long" : why.c_str());
        return;
    }
    EventRecord r;
    r.time = now();
    r.node = node_;
    r.session = number_;
    r.msgNum = e.msgNum;
    r.severity = e.severity;
    r.insertCount = e.insertCount;
    r.codeSet = e.codeSet;
    r.inserts = e.inserts;
    r.text = e.text;
    // Events are a log, not work of the transaction: kept even when it aborts.
    store_.addEvent(r);
}

// ---- file spaces ----

void Session::onFSAdd(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    FSAddVerb a;
    std::string why;
    if (!decodeFSAdd(v, a, why))
        return failTxn(kReasonProtocol, "malformed FSAdd: " + why);
    if (!goodFsName(a.name) || a.type.size() > kFsTypeMax || !printable(a.type) ||
        a.info.size() > kFsInfoMax)
        return failTxn(kReasonBadValue, "FSAdd: name, type or information out of range");
    std::string node = node_;
    // a and node are captured by copy so that the lambda does not depend on this function's
    // locals. The name is tested here, not above, so that the test sees the store the work runs
    // on.
    addWork(v, [a, node](Store &s) -> uint8_t {
        if (s.fileSpaceByName(node, a.name))
            return kReasonExists;
        FileSpaceRecord f;
        f.node = node;
        f.name = a.name;
        f.type = a.type;
        f.info = a.info;
        f.delimiter = a.delimiter;
        f.value = a.value;
        f.occupancy = a.occupancy;
        f.capacity = a.capacity;
        s.addFileSpace(f);
        return 0;
    });
}

// action is a bit mask of the fields to replace, and fields whose bit is clear are ignored: 0x21
// renames the file space and sets its capacity.
void Session::onFSUpd(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    FSUpdVerb u;
    std::string why;
    if (!decodeFSUpd(v, u, why))
        return failTxn(kReasonProtocol, "malformed FSUpd: " + why);
    if (u.fsId == 0 || ((u.action & 0x01) && !goodFsName(u.name)) ||
        ((u.action & 0x02) && (u.type.size() > kFsTypeMax || !printable(u.type))) ||
        ((u.action & 0x04) && u.info.size() > kFsInfoMax))
        return failTxn(kReasonBadValue, "FSUpd: id, name, type or information out of range");
    std::string node = node_;
    addWork(v, [u, node](Store &s) -> uint8_t {
        std::optional<FileSpaceRecord> f = s.fileSpace(node, u.fsId);
        if (!f)
            return kReasonNoMatch;
        if (u.action & 0x01) {
            std::optional<FileSpaceRecord> other = s.fileSpaceByName(node, u.name);
            // A file space may be given the name it already has; only another one holding that
            // name is a conflict.
            if (other && other->fsId != u.fsId)
                return kReasonExists;
            f->name = u.name;
        }
        if (u.action & 0x02)
            f->type = u.type;
        if (u.action & 0x04)
            f->info = u.info;
        // Both backup times come from the server's clock when the work runs, not from the client;
        // 0x18 sets the two together.
        if (u.action & 0x08)
            f->backupStart = now();
        if (u.action & 0x10)
            f->backupEnd = now();
        if (u.action & 0x20)
            f->capacity = u.capacity;
        if (u.action & 0x40)
            f->occupancy = u.occupancy;
        if (u.action & 0x80)
            f->delimiter = u.delimiter;
        // Written once at the end, so an earlier return leaves the stored record untouched.
        s.updateFileSpace(*f);
        return 0;
    });
}

void Session::onFSDel(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    FSDelVerb d;
    std::string why;
    if (!decodeFSDel(v, d, why))
        return failTxn(kReasonProtocol, "malformed FSDel: " + why);
    if (d.fsId == 0 || (d.kind != 1 && d.kind != 10 && d.kind != 11 && d.kind != 12 &&
                        d.kind != 13))
        return failTxn(kReasonBadValue, "FSDel: id 0 or unknown data kind " +
                                            std::to_string(d.kind));
    // The sign-on told the client whether it may delete backup or archive data (2: it may
    // not); the client's own check is advisory, so the server holds to it.
    const bool backupData = d.kind == 1 || d.kind == 11 || d.kind == 12;
    // Kinds 1 and 12 set both flags, so either knob at 2 refuses them; kind 10 depends on
    // archive-delete alone, kind 11 on backup-delete alone, and kind 13 on neither.
    const bool archiveData = d.kind == 1 || d.kind == 10 || d.kind == 12;
    if ((backupData && knobNumber(store_, "backup-delete", 1) == 2) ||
        (archiveData && knobNumber(store_, "archive-delete", 1) == 2))
        return failTxn(kReasonDeleteRefused, "FSDel of file space " + std::to_string(d.fsId) +
                                                 " kind " + std::to_string(d.kind) + " by node " +
                                                 node_ + ": the node may not delete that data");
    std::string node = node_;
    addWork(v, [d, node](Store &s) -> uint8_t {
        // Tested before the kind, so even kind 13 fails with no match for an id the node does not
        // have.
        if (!s.fileSpace(node, d.fsId))
            return kReasonNoMatch;
        // All data (1) or any match (12) takes the file space with it; a single kind of
        // data leaves the file space registered. This server keeps no disaster copies
        // (13): nothing to delete.
        if (d.kind == 1 || d.kind == 12)
            s.deleteFileSpace(node, d.fsId);
        else if (d.kind == 10)
            s.deleteArchiveData(node, d.fsId);
        else if (d.kind == 11)
            s.deleteBackupData(node, d.fsId);
        return 0;
    });
}

// Lists file spaces of the session's own node or of one whose rules grant access. Spaces the rules
// do not cover are left out silently, so if none is visible the client gets no match, not a
// refusal.
void Session::onFSQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    FSQryVerb q;
    std::string why;
    if (!decodeFSQry(v, q, why))
        return protocolError(v, why);
    std::string node = targetNode(q.node);
    // Another node's file spaces: those its access rules (of either kind) open to us.
    Grant backup = grantFor(node, 11), archive = grantFor(node, 10);
    if (!backup.any() && !archive.any()) {
        srvLog("session %lld: file-space query of node %s refused: no access rule",
               static_cast<long long>(number_), node.c_str());
        answerQueryEnd(2, kReasonNotAuthorised);
        return;
    }
    // A rule with fsId 0 opens all file spaces of the node, one with fsId 3 only that one. A rule
    // of either grant is enough.
    auto visible = [&](uint32_t fsId) {
        if (backup.own)
            return true;
        for (const Grant *g : {&backup, &archive})
            for (const AccessRuleRecord &r : g->rules)
                if (r.fsId == 0 || r.fsId == fsId)
                    return true;
        return false;
    };
    size_t sent = 0;
    for (const FileSpaceRecord &f : store_.fileSpaces(node)) {
        if (!wildMatch(q.pattern, f.name) || !visible(f.fsId))
            continue;
        FSQryRespFields r;
        r.name = f.name;
        r.fsId = f.fsId;
        r.type = f.type;
        r.info = f.info;
        r.delimiter = f.delimiter;
        r.value = f.value;
        r.backupStart = f.backupStart ? dateFromEpoch(f.backupStart) : dateMinusInfinity();
        r.backupEnd = f.backupEnd ? dateFromEpoch(f.backupEnd) : dateMinusInfinity();
        r.occupancy = f.occupancy;
        r.capacity = f.capacity;
        send(buildFSQryResp(r));
        sent++;
    }
    if (sent == 0)
        answerQueryEnd(2, kReasonNoMatch);
    else
        answerQueryEnd(1, 0);
}

// ---- passwords and registration ----

void Session::onVerUpd(const Verb &v)
{
    if (!gate(v, kForPassword) || !requireTxnFor(v))
        return;
    VerUpdVerb u;
    std::string why;
    if (!decodeVerUpd(v, u, why))
        return failTxn(kReasonProtocol, "malformed VerUpd: " + why);
    // Enciphered in place under the session key when the sign-on was authenticated; the
    // tail rule keeps their lengths.
    if (authenticated_ && (!desDecipher(sessionKey_, u.current) ||
                           !desDecipher(sessionKey_, u.next)))
        return failTxn(kReasonServerError, "VerUpd: cannot decipher");
    // Control characters below the space and 0x7F are rejected; bytes from 0x80 up pass. It runs
    // after deciphering, so it judges the plain text.
    auto goodPassword = [](const Bytes &p) {
        if (p.empty() || p.size() > 64)
            return false;
        for (uint8_t c : p)
            if (c < ' ' || c == 0x7F)
                return false;
        return true;
    };
    if (!goodPassword(u.current) || !goodPassword(u.next))
        return failTxn(kReasonBadPassword, "VerUpd: a password is not 1-64 printable characters");
    Bytes currentKey = passwordKey(std::string(u.current.begin(), u.current.end()));
    Bytes nextKey = passwordKey(std::string(u.next.begin(), u.next.end()));
    std::string node = node_;
    addWork(v, [node, currentKey, nextKey](Store &s) -> uint8_t {
        std::optional<NodeRecord> n = s.node(node);
        if (!n)
            return kReasonNoMatch;
        // The current password is compared with the record as it stands when the work runs. The
        // test for an empty key keeps two empty keys from counting as a match.
        if (currentKey.empty() || !sameKey(currentKey, n->passwordKey))
            return kReasonAuth;
        s.setPasswordKey(node, nextKey, false);
        return 0;
    });
}

// Creates the record of the node named at sign-on, whose name answerSignOn() has already checked
// for length, blanks and printable characters.
void Session::onOpenReg(const Verb &v)
{
    if (!gate(v, kForRegistration) || !requireTxnFor(v))
        return;
    OpenRegVerb r;
    std::string why;
    if (!decodeOpenReg(v, r, why))
        return failTxn(kReasonProtocol, "malformed OpenReg: " + why);
    if (r.password.empty() || r.password.size() > 64 || !printable(r.password) ||
        r.contact.size() >= 256 || !printable(r.contact))
        return failTxn(kReasonBadPassword, "OpenReg: password or contact of the wrong length");
    Bytes key = passwordKey(r.password);
    std::string node = node_, contact = r.contact;
    addWork(v, [node, key, contact](Store &s) -> uint8_t {
        // Asked again although the sign-on asked too: the knob may have been turned off since
        // then.
        if (!knobOn(s, "open-registration", false))
            return kReasonNotAuthorised;
        // answerSignOn() lets an existing node open a registration session, so the duplicate has
        // to be caught here, before addNode().
        if (s.node(node))
            return kReasonExists;
        NodeRecord n;
        n.name = node;
        n.passwordKey = key;
        n.contact = contact;
        s.addNode(n);
        return 0;
    });
}

}  // namespace srv
