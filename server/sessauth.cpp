// Access rules and the right to read another node's or owner's objects.
#include <cctype>

#include "server/pattern.h"
#include "server/session.h"
#include "server/text.h"
#include "server/verbcodes.h"

[[maybe_unused]] static const char trSrcFile[] = "sessauth.cpp";

namespace srv {

namespace {

constexpr size_t kNameMax = 64;
// The client reads a rule's path and name into buffers of 1,024 and 256 bytes (the name
// with the delimiter in front and a terminator behind).
constexpr size_t kRulePathMax = 1024;
constexpr size_t kRuleNameMax = 254;

bool hasWildcard(const std::string &s)
{
    return s.find(kWildAny) != std::string::npos || s.find(kWildOne) != std::string::npos;
}

// A session that works for all owners signs on with an empty owner (or as root).
bool allOwners(const std::string &owner) { return owner.empty() || owner == "root"; }

}  // namespace

std::string Session::targetNode(const std::string &item) const
{
    return item.empty() ? node_ : upper(item);
}

Session::Grant Session::grantFor(const std::string &node, uint8_t kind)
{
    Grant g;
    g.node = node;
    g.own = node == node_;
    g.allOwners = g.own && allOwners(signOn_.owner);
    if (g.allOwners)
        return g;
    for (AccessRuleRecord &r : store_.accessRules(node)) {
        if (r.kind != kind || !wildMatch(r.nodePattern, node_))
            continue;
        // An empty user in a rule means root; a session for all owners may act as any of
        // them (its users are the client machine's to tell apart, not the server's).
        bool user = allOwners(signOn_.owner) ||
                    (!r.userPattern.empty() && wildMatch(r.userPattern, signOn_.owner));
        if (user)
            g.rules.push_back(std::move(r));
    }
    return g;
}

bool Session::mayRead(const Grant &g, const std::string &owner, const ObjectKey &k) const
{
    if (g.own && (g.allOwners || owner == signOn_.owner))
        return true;
    for (const AccessRuleRecord &r : g.rules)
        if ((r.fsId == 0 || r.fsId == k.fsId) && wildMatch(r.hl, k.hl) && wildMatch(r.ll, k.ll))
            return true;
    return false;
}

void Session::onAuthDef(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    AuthDefVerb a;
    std::string why;
    if (!decodeAuthDef(v, a, why))
        return failTxn(kReasonProtocol, "malformed AuthDef: " + why);
    a.node = upper(a.node);
    if ((a.kind != 10 && a.kind != 11) || a.node.empty() || a.node.size() > kNameMax ||
        a.user.size() > kNameMax || a.hl.empty() || a.hl.size() > kRulePathMax ||
        a.ll.size() > kRuleNameMax)
        return failTxn(kReasonBadValue, "AuthDef: kind, node, user or names out of range");
    std::string node = node_;
    addWork(v, [a, node](Store &s) -> uint8_t {
        // A node reads its own objects without a rule.
        if (!hasWildcard(a.node) && a.node == node)
            return kReasonSelfRule;
        if (a.fsId != 0 && !s.fileSpace(node, a.fsId))
            return kReasonNoMatch;
        AccessRuleRecord r;
        r.node = node;
        r.kind = a.kind;
        r.nodePattern = a.node;
        r.userPattern = a.user;
        r.fsId = a.fsId;
        r.hl = a.hl;
        r.ll = a.ll;
        s.addAccessRule(r);
        return 0;
    });
}

void Session::onAuthDel(const Verb &v)
{
    if (!gate(v, kForNode) || !requireTxnFor(v))
        return;
    uint32_t id = 0;
    std::string why;
    if (!decodeAuthDel(v, id, why))
        return failTxn(kReasonProtocol, "malformed AuthDel: " + why);
    std::string node = node_;
    addWork(v, [id, node](Store &s) -> uint8_t {
        return s.deleteAccessRule(node, id) ? 0 : kReasonNoMatch;
    });
}

void Session::onAuthQry(const Verb &v)
{
    if (!gate(v, kForNode))
        return;
    std::string why;
    if (!decodeHeaderOnly(v, why))
        return protocolError(v, why);
    unsigned sent = 0;
    for (const AccessRuleRecord &r : store_.accessRules(node_)) {
        AuthAnswerFields f;
        f.ruleId = r.id;
        f.kind = r.kind;
        f.node = r.nodePattern;
        f.user = r.userPattern;
        f.fsId = r.fsId;
        f.hl = r.hl;
        f.ll = r.ll;
        send(buildAuthQryResp(f));
        sent++;
    }
    answerQueryEnd(sent ? 1 : 2, sent ? 0 : kReasonNoMatch);
}

}  // namespace srv
