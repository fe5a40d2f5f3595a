// The administrator command responder: AdmCmd from administrator sessions, its small command set over the catalogue, and the console and mount streams.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "server/admcat.h"
#include "server/knobs.h"
#include "server/pattern.h"
#include "server/session.h"
#include "server/srvdes.h"
#include "server/srvlog.h"
#include "server/text.h"
#include "server/verbcodes.h"

namespace srv {

namespace {

// The largest stream part of one AdmCmdResp: the client's verb buffer less the header.
constexpr size_t kAnswerPart = 32772;

enum : uint8_t {
    kRecText = 1, kRecTable = 2, kRecMessage = 3, kRecEvent = 5, kRecEnd = 0xFF
};
enum : uint8_t {
    kCellAggregate = 0, kCellString = 1, kCellUnsigned = 2, kCellFloat = 4,
    kCellDateTime = 12, kCellSkip = 253, kCellSubEnd = 0xFE, kCellEnd = 0xFF,
    kCellBad = 99  // a type no client knows, for the adm-bad-cell knob
};
enum : uint16_t { kRcOk = 0, kRcConfirm = 1, kRcSyntax = 3, kRcFailed = 4 };

// A node name or password of a command: 1-64 printable characters without blanks.
bool goodText(const std::string &s)
{
    return !s.empty() && s.size() <= 64 && printable(s) && s.find(' ') == std::string::npos;
}

}  // namespace

// An answer as a byte stream cut into AdmCmdResp verbs of at most `part` stream bytes, sent
// as they fill: a long answer is never held whole.
class AdminAnswer {
public:
    // send takes one verb; false when the session ended and nothing more is to be sent.
    AdminAnswer(std::function<bool(Bytes)> send, size_t part) : send_(std::move(send)), part_(part) {}
    void bytes(const uint8_t *p, size_t n)
    {
        if (stopped_)
            return;
        buf_.insert(buf_.end(), p, p + n);
        while (buf_.size() >= part_)
            emit(part_);
    }
    void u8(uint8_t v) { bytes(&v, 1); }
    void u16(uint16_t v)
    {
        uint8_t b[2];
        putU16(b, v);
        bytes(b, 2);
    }
    void u32(uint32_t v)
    {
        uint8_t b[4];
        putU32(b, v);
        bytes(b, 4);
    }
    void text(const std::string &s) { bytes(reinterpret_cast<const uint8_t *>(s.data()), s.size()); }

    void textRecord(const std::string &s)
    {
        u8(kRecText);
        u16(static_cast<uint16_t>(s.size()));
        text(s);
    }
    void message(const std::string &s)
    {
        u8(kRecMessage);
        uint8_t h[12] = {};
        putU16(h + 10, static_cast<uint16_t>(s.size()));
        bytes(h, sizeof(h));
        text(s);
    }
    void event(uint32_t number, const std::string &node, const std::string &s)
    {
        std::string name = node.substr(0, 67), body = s.substr(0, 1600);
        u8(kRecEvent);
        uint8_t h[51] = {};
        putU32(h + 4, number);
        // Item 2 (the node) first in the data area, item 9 (the text) after it.
        putU16(h + 15 + 4, 0);
        putU16(h + 17 + 4, static_cast<uint16_t>(name.size()));
        putU16(h + 15 + 32, static_cast<uint16_t>(name.size()));
        putU16(h + 17 + 32, static_cast<uint16_t>(body.size()));
        bytes(h, sizeof(h));
        text(name);
        text(body);
    }
    void tableHeader(const std::string &title,
                     const std::vector<std::tuple<uint16_t, uint8_t, std::string>> &cols)
    {
        u8(kRecTable);
        u16(static_cast<uint16_t>(cols.size()));
        u16(static_cast<uint16_t>(title.size()));
        text(title);
        for (const auto &[width, align, heading] : cols) {
            u16(width);
            u8(align);
            u16(static_cast<uint16_t>(heading.size()));
            text(heading);
        }
    }
    void cell(uint8_t type, uint8_t decimals, const uint8_t *value, size_t n)
    {
        uint8_t h[6] = {type, 0, 0, decimals, 0, 0};
        putU16(h + 4, static_cast<uint16_t>(n));
        bytes(h, sizeof(h));
        if (n)
            bytes(value, n);
    }
    void stringCell(const std::string &s)
    {
        cell(kCellString, 0, reinterpret_cast<const uint8_t *>(s.data()), s.size());
    }
    void unsignedCell(uint32_t v)
    {
        uint8_t b[4];
        putU32(b, v);
        cell(kCellUnsigned, 0, b, 4);
    }
    void floatCell(double v, uint8_t decimals)
    {
        char t[32];
        snprintf(t, sizeof(t), "%.3f", v);
        cell(kCellFloat, decimals, reinterpret_cast<const uint8_t *>(t), strlen(t));
    }
    void dateCell(int64_t when)
    {
        if (when == 0)
            return cell(kCellSkip, 0, nullptr, 0);
        WireDate d = dateFromEpoch(when);
        uint8_t b[7];
        putU16(b, d.year);
        b[2] = d.month;
        b[3] = d.day;
        b[4] = d.hour;
        b[5] = d.minute;
        b[6] = d.second;
        cell(kCellDateTime, 0, b, 7);
    }
    void tableEnd() { cell(kCellEnd, 0, nullptr, 0); }
    void end(uint16_t rc, uint32_t number)
    {
        u8(kRecEnd);
        u16(rc);
        u32(number);
        while (!buf_.empty() && !stopped_)
            emit(buf_.size() < part_ ? buf_.size() : part_);
    }

private:
    void emit(size_t n)
    {
        Bytes v(4 + n);
        putU16(v.data(), static_cast<uint16_t>(4 + n));
        v[2] = static_cast<uint8_t>(vAdmCmdResp);
        v[3] = 0xA5;
        std::copy(buf_.begin(), buf_.begin() + static_cast<long>(n), v.begin() + 4);
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(n));
        if (!send_(std::move(v))) {
            stopped_ = true;
            buf_.clear();
        }
    }
    std::function<bool(Bytes)> send_;
    size_t part_;
    Bytes buf_;
    bool stopped_ = false;
};

namespace {

std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            i++;
        if (i >= text.size())
            break;
        std::string w;
        if (text[i] == '"' || text[i] == '\'') {
            char q = text[i++];
            while (i < text.size() && text[i] != q)
                w.push_back(text[i++]);
            i++;
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
                w.push_back(text[i++]);
        }
        out.push_back(w);
    }
    return out;
}

// "VEK" and the message number: the id every event text of an answer begins with.
std::string eventId(uint16_t msgNum, uint8_t severity)
{
    static const char letters[] = "?TIWESLK";
    char id[16];
    if (msgNum >= 10000)
        snprintf(id, sizeof(id), "VEK%05u", msgNum);
    else
        snprintf(id, sizeof(id), "VEK%04u%c", msgNum, severity < 8 ? letters[severity] : 'I');
    return std::string(id, 8);
}

// The stored text without the client's own id in front.
std::string eventBody(const Bytes &text)
{
    std::string s(text.begin(), text.end());
    if (s.size() >= 9 && s.compare(0, 3, "VEQ") == 0) {
        size_t i = 3;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            i++;
        if (i > 3 && i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
            s = s.substr(i + 1);
    }
    size_t b = s.find_first_not_of(' ');
    s = b == std::string::npos ? "" : s.substr(b);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return s;
}

void storedEvents(Store &store, AdminAnswer &a)
{
    for (const EventRecord &e : store.events())
        a.event(static_cast<uint32_t>(e.session), e.node,
                eventId(e.msgNum, e.severity) + " " + eventBody(e.text));
}

}  // namespace

bool Session::adminCommandSession() const
{
    return adminSession() && signOn_.sessionType == 7;
}

void Session::sendAdminAnswer(const std::function<void(AdminAnswer &)> &fill)
{
    size_t part = static_cast<size_t>(knobNumber(store_, "adm-split", kAnswerPart));
    if (part == 0 || part > kAnswerPart)
        part = kAnswerPart;
    bool first = true;
    AdminAnswer a(
        [this, &first](Bytes v) {
            // A client that gives up in the middle (an interrupt) signs off: taken as it comes.
            // Looked for before each verb after the first only: once the last one is out, what
            // the client sends is its next command, not part of this answer.
            if (!first && !ended_ && t_.readable()) {
                Verb in;
                if (!readVerb(in))
                    endSession("end of file during an administrator answer");
                else if (in.code == vSignOff)
                    onSignOff(in);
                else
                    protocolError(in, "a verb in the middle of an administrator answer");
            }
            first = false;
            if (ended_)
                return false;
            send(std::move(v));
            // Sent as it fills: a long answer is never held in the output buffer either.
            if (!t_.flush() && !ended_)
                endSession("the client went away during an administrator answer");
            return !ended_;
        },
        part);
    fill(a);
}

void Session::adminStreams()
{
    if (!adminSession())
        return;
    if (signOn_.sessionType == 6) {
        sendAdminAnswer([this](AdminAnswer &a) {
            a.textRecord("Console session of server " + id_.name + " for " + node_ + ".~");
            a.event(static_cast<uint32_t>(number_), id_.name,
                    "The console shows the events the clients sent.");
            storedEvents(store_, a);
            a.end(kRcOk, 0);
        });
    } else if (signOn_.sessionType == 10) {
        sendAdminAnswer([this](AdminAnswer &a) {
            std::string offline;
            for (const KnobRecord &k : store_.knobs())
                if (k.name == "rtrv-offline" && k.value != "off")
                    offline = k.value;
            if (offline.empty())
                a.textRecord("No mount requests are pending.~");
            else
                a.message("Mount request pending: the volume that holds '" + offline +
                          "' is offline.~");
            a.end(kRcOk, 0);
        });
    }
}

void Session::adminApplyPending()
{
    if (adminPending_.empty())
        return;
    std::vector<std::function<void(Store &)>> work;
    work.swap(adminPending_);
    adminPendingNodes_.clear();
    {
        Store::Txn t(store_);
        for (auto &w : work)
            w(store_);
        t.commit();
    }
    store_.sweepDroppedDataFiles();
}

void Session::onAdmCmd(const Verb &v)
{
    if (!adminCommandSession())
        return onUnsupportedQuery(v);
    WireReader r(v.image.data(), v.image.size());
    uint16_t offset = r.u16(4), length = r.u16(6);
    uint8_t commit = r.u8(8), confirm = r.u8(9);
    Bytes text = r.bytes(10 + static_cast<size_t>(offset), length);
    if (!r.ok())
        return protocolError(v, "malformed AdmCmd");
    if (authenticated_ && !text.empty() && !desDecipher(sessionKey_, text))
        throw StoreError("DES not available");
    std::string command(text.begin(), text.end());
    std::vector<std::string> w = words(command);
    std::vector<std::string> u;
    for (const std::string &x : w)
        u.push_back(upper(x));
    // Logged by its verb only: the text may carry a password.
    srvLog("session %lld: administrator command %s", static_cast<long long>(number_),
           u.empty() ? "(empty)" : u[0].c_str());

    auto is = [&](size_t i, const char *word, size_t minimum) {
        if (i >= u.size() || u[i].size() < minimum)
            return false;
        return std::string(word).compare(0, u[i].size(), u[i]) == 0;
    };
    auto simple = [&](uint16_t rc, const std::string &msg) {
        sendAdminAnswer([&](AdminAnswer &a) {
            if (!msg.empty())
                a.message(msg + "~");
            a.end(rc, 0);
        });
    };
    // A catalogue change: at once under the commit flag, else kept until COMMIT.
    auto change = [&](std::function<void(Store &)> work, const std::string &done) {
        adminPending_.push_back(std::move(work));
        if (commit) {
            try {
                adminApplyPending();
            } catch (const StoreError &e) {
                adminPending_.clear();
                adminPendingNodes_.clear();
                return simple(kRcFailed, std::string("The change failed: ") + e.what());
            }
        }
        simple(kRcOk, done + (commit ? "" : " (pending until COMMIT)"));
    };

    if (u.empty())
        return simple(kRcOk, "");
    if (is(0, "HALT", 4)) {
        if (confirm)
            return simple(kRcConfirm, "");
        srvLog("session %lld: halted by %s", static_cast<long long>(number_), node_.c_str());
        adminPending_.clear();
        adminPendingNodes_.clear();
        return endSession("halt");
    }
    if (is(0, "COMMIT", 6)) {
        try {
            adminApplyPending();
        } catch (const StoreError &e) {
            adminPending_.clear();
            adminPendingNodes_.clear();
            return simple(kRcFailed, std::string("The commit failed: ") + e.what());
        }
        return simple(kRcOk, "");
    }
    if (is(0, "ROLLBACK", 8)) {
        adminPending_.clear();
        adminPendingNodes_.clear();
        return simple(kRcOk, "");
    }
    bool query = u[0] == "Q" || is(0, "QUERY", 1);
    if (query && is(1, "STATUS", 4)) {
        int64_t nodes = 0;
        forEachClientNode(store_, [&](const NodeRecord &, int64_t) { nodes++; });
        std::ostringstream s;
        s << "Server name: " << id_.name << "~Server type: " << id_.type
          << "~Server level: " << id_.level[0] << "." << id_.level[1] << "." << id_.level[2]
          << "." << id_.level[3] << "~Registered client nodes: " << nodes
          << "~Pending changes of this session: " << adminPending_.size() << "~";
        return sendAdminAnswer([&](AdminAnswer &a) {
            a.textRecord(s.str());
            a.end(kRcOk, 0);
        });
    }
    if (query && is(1, "NODE", 1)) {
        // The typed wildcards in the matcher's own bytes.
        std::string pattern = u.size() > 2 ? u[2] : "*";
        for (char &c : pattern)
            c = c == '*' ? kWildAny : c == '?' ? kWildOne : c;
        bool badCell = takeKnobFlag(store_, "adm-bad-cell");
        return sendAdminAnswer([&](AdminAnswer &a) {
            // Wide enough for every heading on one line, so a table's heading is one line
            // and the dash line follows it.
            a.tableHeader("Nodes of server " + id_.name,
                          {{16, 1, "Node Name"},
                           {12, 1, "Platform"},
                           {19, 1, "Registered"},
                           {19, 1, "Last Access"},
                           {22, 2, "Days Since Last Access"},
                           {11, 2, "File Spaces"}});
            int64_t now = static_cast<int64_t>(time(nullptr));
            forEachClientNode(store_, [&](const NodeRecord &n, int64_t fs) {
                if (!wildMatch(pattern, n.name))
                    return;
                a.stringCell(n.name);
                if (badCell) {
                    // The rest of the answer follows as usual: the client must not read it
                    // as its next command's.
                    a.cell(kCellBad, 0, reinterpret_cast<const uint8_t *>("?"), 1);
                    badCell = false;
                } else {
                    a.stringCell(n.platform);
                }
                a.dateCell(n.registered);
                a.dateCell(n.lastAccess);
                if (n.lastAccess == 0)
                    a.cell(kCellSkip, 0, nullptr, 0);
                else
                    a.floatCell(static_cast<double>(now - n.lastAccess) / 86400.0, 1);
                a.unsignedCell(static_cast<uint32_t>(fs));
            });
            a.tableEnd();
            a.end(kRcOk, 0);
        });
    }
    if (query && is(1, "FILESPACE", 1)) {
        std::vector<std::string> nodes;
        if (u.size() > 2)
            nodes.push_back(u[2]);
        else
            forEachClientNode(store_, [&](const NodeRecord &n, int64_t) { nodes.push_back(n.name); });
        return sendAdminAnswer([&](AdminAnswer &a) {
            a.tableHeader("File spaces",
                          {{16, 1, "Node Name"},
                           {20, 1, "Filespace Name and Type"},
                           {6, 2, "FSID"},
                           {12, 2, "Capacity (MB)"},
                           {6, 2, "Pct Util"},
                           {19, 1, "Last Backup"}});
            for (const std::string &node : nodes) {
                for (const FileSpaceRecord &f : store_.fileSpaces(node)) {
                    a.stringCell(f.node);
                    a.cell(kCellAggregate, 0, nullptr, 0);
                    a.stringCell(f.name);
                    a.stringCell(f.type);
                    a.cell(kCellSubEnd, 0, nullptr, 0);
                    a.unsignedCell(f.fsId);
                    a.floatCell(static_cast<double>(f.capacity) / 1048576.0, 1);
                    a.floatCell(f.capacity ? 100.0 * static_cast<double>(f.occupancy) /
                                                 static_cast<double>(f.capacity)
                                           : 0.0,
                                1);
                    a.dateCell(f.backupEnd);
                }
            }
            a.tableEnd();
            a.end(kRcOk, 0);
        });
    }
    if (query && is(1, "ACTLOG", 1)) {
        return sendAdminAnswer([&](AdminAnswer &a) {
            storedEvents(store_, a);
            a.end(kRcOk, 0);
        });
    }
    bool reg = is(0, "REGISTER", 3), upd = is(0, "UPDATE", 3), rem = is(0, "REMOVE", 3);
    if ((reg || upd || rem) && is(1, "NODE", 1)) {
        if (u.size() != (rem ? 3u : 4u))
            return simple(kRcSyntax, "The command needs the node name" +
                                         std::string(rem ? "." : " and a password."));
        std::string name = u[2];
        if (!goodText(name) || (!rem && !goodText(w[3])))
            return simple(kRcSyntax, "A node name or password has 1-64 printable characters.");
        // The node as this session sees it: the catalogue with its own pending changes.
        std::optional<NodeRecord> old = store_.node(name);
        auto pending = adminPendingNodes_.find(name);
        if (pending != adminPendingNodes_.end()) {
            if (pending->second && !old) {
                old = NodeRecord();
                old->name = name;
            } else if (!pending->second) {
                old.reset();
            }
        }
        bool hasFileSpaces = old && fileSpaceCount(store_, name) > 0;
        if (reg) {
            if (old)
                return simple(kRcFailed, "Node " + name + " is registered already.");
            Bytes key = passwordKey(w[3]);
            adminPendingNodes_[name] = true;
            return change(
                [name, key](Store &s) {
                    if (s.node(name))
                        throw StoreError("node " + name + " is registered already");
                    NodeRecord n;
                    n.name = name;
                    n.passwordKey = key;
                    s.addNode(n);
                },
                "Node " + name + " registered.");
        }
        if (!old || old->admin)
            return simple(kRcFailed, "Node " + name + " is not registered.");
        if (upd) {
            Bytes key = passwordKey(w[3]);
            return change([name, key](Store &s) { s.setPasswordKey(name, key, false); },
                          "Node " + name + " updated.");
        }
        if (hasFileSpaces)
            return simple(kRcFailed, "Node " + name +
                                         " still has file spaces; delete them first.");
        adminPendingNodes_[name] = false;
        return change([name](Store &s) { removeNode(s, name); }, "Node " + name + " removed.");
    }
    if (is(0, "DELETE", 3) && is(1, "FILESPACE", 1)) {
        if (u.size() != 4)
            return simple(kRcSyntax, "The command needs a node name and a file space name.");
        std::string node = u[2], fs = w[3];
        std::optional<FileSpaceRecord> f = store_.fileSpaceByName(node, fs);
        if (!f)
            return simple(kRcFailed, "Node " + node + " has no file space " + fs + ".");
        if (confirm)
            return simple(kRcConfirm, "");
        uint32_t id = f->fsId;
        return change([node, id](Store &s) { s.deleteFileSpace(node, id); },
                      "File space " + fs + " of node " + node + " deleted.");
    }
    simple(kRcSyntax, "Unknown command: " + (u.empty() ? std::string() : u[0]) + ".");
}

}  // namespace srv
