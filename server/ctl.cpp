// `hvkserv ctl`: nodes, passwords, policy, options, events, file spaces, knobs and a dump
// of the store; it works on the catalogue whether the server runs or not.
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "server/admcat.h"
#include "server/ctlseed.h"
#include "server/datafile.h"
#include "server/knobs.h"
#include "server/optcat.h"
#include "server/policy.h"
#include "server/schedules.h"
#include "server/server.h"
#include "server/srvdes.h"
#include "server/store.h"
#include "server/text.h"

// Runs one administration command on a store directory and turns its outcome into an exit code: 0
// for success, 1 for a failure or a negative answer, 2 for wrong usage. runCtl opens the Store,
// picks the handler by the first command word and passes all the words on, so a[0] is the command
// itself in a handler. The handlers here check their words before they change the store, and print
// records through small functions that cmdDump uses again. An exception from the store or from a
// number conversion ends in runCtl as a message.
[[maybe_unused]] static const char trSrcFile[] = "ctl.cpp";

namespace srv {

namespace {

// Returns 2 so that a handler can end with "return ctlUsage()", which tells a wrongly typed
// command from one that failed with 1. The last %s takes the text of the seed commands.
int ctlUsage()
{
    fprintf(stderr,
            "usage: hvkserv ctl --store DIR COMMAND ...\n"
            "  node add NAME PASSWORD [--expired] [--admin]\n"
            "  node password NAME PASSWORD [--expired]\n"
            "  node seed COUNT [--prefix NAME] [--password P]\n"
            "                                    COUNT nodes NAME000001... (SEED, password SEED)\n"
            "  node list\n"
            "  password check NAME PASSWORD      exit 0 when it matches, 1 when not\n"
            "  policy show | policy load FILE | policy reset\n"
            "  option force KEYWORD VALUE... | option default KEYWORD VALUE...\n"
            "  option list | option clear\n"
            "  events\n"
            "  filespace list NODE | filespace add NODE NAME [TYPE]\n"
            "  object NODE FSID HL LL [--version N] [--type T] [--archive]\n"
            "                                    a stored payload to standard output\n"
            "  knob NAME VALUE [COUNT] | knob list | knob clear [NAME]\n"
            "  schedule add NODE NAME --action A --objects TEXT ... | schedule list [NODE]\n"
            "  schedule results [NODE] | schedule delete NODE NAME\n"
            "  dump\n"
            "  compact                           rewrites packs that hold free space\n%s",
            seedUsage());
    return 2;
}

// Returns 1 for the same kind of use. The message goes to standard error, so a payload or dump on
// standard output stays free of it.
int failMsg(const std::string &msg)
{
    fprintf(stderr, "hvkserv ctl: %s\n", msg.c_str());
    return 1;
}

bool goodNodeName(const std::string &s)
{
    // The length is in bytes. cmdNode passes the name already upper-cased, so the test sees the
    // form that is stored.
    return !s.empty() && s.size() <= 64 && printable(s) && s.find(' ') == std::string::npos;
}

bool goodPassword(const std::string &s) { return !s.empty() && s.size() <= 64 && printable(s); }

std::string timeText(int64_t t)
{
    // 0 marks a time that was not set, so the first second of 1970 cannot be shown as a date.
    if (t == 0)
        return "never";
    return dateText(dateFromEpoch(t));
}

// Bytes from clients, shown without letting them steer the terminal.
std::string escaped(const Bytes &b)
{
    std::string s;
    char buf[8];
    for (uint8_t c : b) {
        // The backslash is escaped as well, otherwise a client's literal text \x1b would look the
        // same as the byte 0x1B. That byte prints as \x1b, a backslash as \x5c.
        if (c >= ' ' && c < 0x7F && c != '\\') {
            s += static_cast<char>(c);
        } else {
            snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        }
    }
    return s;
}

std::string escaped(const std::string &s) { return escaped(Bytes(s.begin(), s.end())); }

void printNode(const NodeRecord &n)
{
    // The password key is not among the printed fields, as the heading in cmdDump promises; keep
    // it so when adding fields.
    printf("%s%s%s registered=%s last-access=%s platform=\"%s\" client-level=\"%s\" "
           "contact=\"%s\"\n",
           n.name.c_str(), n.admin ? " admin" : "", n.expired ? " expired" : "",
           timeText(n.registered).c_str(), timeText(n.lastAccess).c_str(),
           escaped(n.platform).c_str(), escaped(n.clientLevel).c_str(),
           escaped(n.contact).c_str());
}

void printFileSpace(const FileSpaceRecord &f)
{
    // A delimiter of 0 prints as "-". Any other is one byte, made into a string of length one so
    // that it goes through escaped() like the names.
    printf("%u %s type=%s delimiter=%s occupancy=%llu capacity=%llu backup-start=%s "
           "backup-end=%s info=%s\n",
           f.fsId, escaped(f.name).c_str(), escaped(f.type).c_str(),
           f.delimiter ? escaped(std::string(1, static_cast<char>(f.delimiter))).c_str() : "-",
           static_cast<unsigned long long>(f.occupancy),
           static_cast<unsigned long long>(f.capacity), timeText(f.backupStart).c_str(),
           timeText(f.backupEnd).c_str(), hexBytes(f.info.data(), f.info.size(), 255).c_str());
}

void printEvent(const EventRecord &e)
{
    printf("%lld %s node=%s session=%lld msg=%u severity=%u inserts=%u text=\"%s\"",
           static_cast<long long>(e.id), timeText(e.time).c_str(), e.node.c_str(),
           static_cast<long long>(e.session), e.msgNum, e.severity, e.insertCount,
           escaped(e.text).c_str());
    // The line is ended separately below because this part appears only for events that carry
    // insert bytes.
    if (!e.inserts.empty())
        printf(" insert-bytes=\"%s\"", escaped(e.inserts).c_str());
    printf("\n");
}

void printOption(const ClientOption &o)
{
    printf("%s %s(%u) %s\n", o.forced ? "force" : "default", o.keyword.c_str(), o.id,
           escaped(o.value).c_str());
}

void printKnob(const KnobRecord &k)
{
    std::string value = k.value;
    // This knob's value is a time in milliseconds since 1970, while dateFromEpoch is given
    // seconds: 1700000000000 becomes 1700000000. Other knobs print their value as stored.
    if (k.name == "refuse-connections") {
        long long ms = std::stoll(k.value);
        value = "until " + dateText(dateFromEpoch(ms / 1000));
    }
    printf("%s %s", k.name.c_str(), value.c_str());
    // Tests whether a count exists, not its value: a count of 0 would print "(0 more)".
    if (k.remaining)
        printf(" (%lld more)", static_cast<long long>(*k.remaining));
    printf("\n");
}

std::string joinFrom(const std::vector<std::string> &a, size_t from)
{
    std::string s;
    // Puts back together a value that the shell split into words: {"option", "force", "X", "a",
    // "b"} from 3 gives "a b". A start past the end gives an empty string.
    for (size_t i = from; i < a.size(); i++) {
        if (i > from)
            s += ' ';
        s += a[i];
    }
    return s;
}

int cmdNode(Store &st, const std::vector<std::string> &a)
{
    if (a.size() == 2 && a[1] == "list") {
        for (const NodeRecord &n : st.nodes())
            printNode(n);
        return 0;
    }
    // Both commands share the checks of flags, name and password, and part only inside the
    // transaction.
    if (a.size() >= 4 && (a[1] == "add" || a[1] == "password")) {
        bool expired = false, admin = false;
        // --admin is accepted with add alone, so "node password" cannot be used to change who is
        // an administrator; there the flag ends in the usage text.
        for (size_t i = 4; i < a.size(); i++) {
            if (a[i] == "--expired")
                expired = true;
            else if (a[i] == "--admin" && a[1] == "add")
                admin = true;
            else
                return ctlUsage();
        }
        // Names are kept in upper case, and the other commands upper-case what they look up, so a
        // name stored as typed might not be found again.
        std::string name = upper(a[2]);
        if (!goodNodeName(name))
            return failMsg("a node name has 1-64 printable characters without blanks");
        if (!goodPassword(a[3]))
            return failMsg("a password has 1-64 printable characters");
        Bytes key = passwordKey(a[3]);
        // The key has to be 8 bytes long; a password that gives no such key is refused before the
        // transaction starts.
        if (key.size() != 8)
            return failMsg("cannot derive the password key");
        // The lookup that decides whether to write lies in the same transaction as the write. The
        // two refusals below return without a commit.
        Store::Txn t(st);
        std::optional<NodeRecord> old = st.node(name);
        if (a[1] == "add") {
            if (old)
                return failMsg("node " + name + " exists already");
            NodeRecord n;
            n.name = name;
            n.passwordKey = key;
            n.expired = expired;
            n.admin = admin;
            st.addNode(n);
        } else {
            if (!old)
                return failMsg("no node " + name);
            // The expired flag is handed over with each new password, so leaving out --expired
            // passes false.
            st.setPasswordKey(name, key, expired);
        }
        t.commit();
        return 0;
    }
    return ctlUsage();
}

int cmdPassword(Store &st, const std::vector<std::string> &a)
{
    if (a.size() != 4 || a[1] != "check")
        return ctlUsage();
    std::optional<NodeRecord> n = st.node(upper(a[2]));
    if (!n)
        return failMsg("no node " + upper(a[2]));
    // The typed password goes through the same derivation as in cmdNode and the two keys are
    // compared, so the stored password itself is not needed.
    if (sameKey(passwordKey(a[3]), n->passwordKey)) {
        printf("password of %s matches\n", n->name.c_str());
        return 0;
    }
    // An unknown node gives exit code 1 as well; the difference is that its message goes to
    // standard error and this one to standard output.
    printf("password of %s does not match\n", n->name.c_str());
    return 1;
}

int cmdPolicy(Store &st, const std::vector<std::string> &a)
{
    if (a.size() == 2 && a[1] == "show") {
        fputs(policyText(st.policy()).c_str(), stdout);
        return 0;
    }
    if (a.size() == 2 && a[1] == "reset") {
        st.replacePolicy(builtinPolicy(dateNow()));
        return 0;
    }
    if (a.size() == 3 && a[1] == "load") {
        std::ifstream in(a[2]);
        if (!in)
            return failMsg("cannot read " + a[2]);
        std::stringstream ss;
        ss << in.rdbuf();
        PolicySet p;
        std::string why;
        // The text is parsed into a fresh PolicySet, and the stored one is replaced only after
        // that worked, so a faulty file leaves the policy as it was.
        if (!parsePolicyText(ss.str(), p, why))
            return failMsg(a[2] + ": " + why);
        st.replacePolicy(p);
        return 0;
    }
    return ctlUsage();
}

int cmdOption(Store &st, const std::vector<std::string> &a)
{
    if (a.size() == 2 && a[1] == "list") {
        for (const ClientOption &o : st.options())
            printOption(o);
        return 0;
    }
    if (a.size() == 2 && a[1] == "clear") {
        st.clearOptions();
        return 0;
    }
    if (a.size() >= 4 && (a[1] == "force" || a[1] == "default")) {
        ClientOption o;
        o.forced = a[1] == "force";
        // Every word after the keyword belongs to the value. With a keyword of 10 bytes it may
        // have 500: 10 + 1 + 500 = 511, which leaves one byte of the client's buffer for the NUL.
        o.value = joinFrom(a, 3);
        // The keyword table is asked first, then the word is tried as a number. The tests for one
        // to five digits stand before std::stoul, so it gets only text it can convert; 70000
        // passes them and fails at the limit of 65535.
        const OptionKeyword *k = findOptionKeyword(a[2]);
        if (k) {
            o.id = k->id;
            o.keyword = k->keyword;
        } else if (!a[2].empty() && a[2].size() <= 5 &&
                   a[2].find_first_not_of("0123456789") == std::string::npos &&
                   std::stoul(a[2]) >= 1 && std::stoul(a[2]) <= 65535) {
            // An id the client does not know: kept for tests of how it refuses one.
            o.id = static_cast<uint16_t>(std::stoul(a[2]));
            // The digits are kept as typed: 00300 gives id 300 and the keyword "#00300".
            o.keyword = "#" + a[2];
        } else {
            return failMsg("unknown option keyword " + a[2]);
        }
        // The client applies "KEYWORD VALUE" through a 512-byte buffer.
        if (o.value.empty() || !printable(o.value) || o.keyword.size() + 1 + o.value.size() > 511)
            return failMsg("the value must be printable and fit \"KEYWORD VALUE\" in 511 "
                           "characters");
        // This is only a note: the option is stored all the same and the exit code is 0. k is null
        // for a bare number, hence the test before its fields are read.
        if (k && !k->administered && !optionAlwaysForced(k->id))
            fprintf(stderr, "hvkserv ctl: note: clients refuse %s from the server\n",
                    k->keyword);
        st.setOption(o);
        return 0;
    }
    return ctlUsage();
}

int cmdKnob(Store &st, const std::vector<std::string> &a)
{
    if (a.size() == 2 && a[1] == "list") {
        std::vector<KnobRecord> set = st.knobs();
        for (const KnobRecord &k : set)
            printKnob(k);
        if (set.empty())
            printf("no knob is set\n");
        printf("\nknobs:\n");
        for (const KnobDef &d : knobDefs()) {
            std::string label = d.name;
            // This name stands for a family of knobs whose names end in the bit number, such as
            // function-map-bit5, so the list shows it with an N.
            if (label == "function-map-bit")
                label += "N";
            const char *kind = d.kind == KnobKind::setting   ? "setting"
                               : d.kind == KnobKind::oneShot ? "one-shot"
                                                             : "timed";
            printf("  %-20s %-9s %s\n", label.c_str(), kind, d.values);
        }
        return 0;
    }
    // "list" and "clear" must be handled before the general form, because "knob clear NAME" also
    // has three words and would otherwise set a knob called "clear".
    if (a.size() >= 2 && a[1] == "clear") {
        // Without a name all knobs go. "large-buffers" is another name for function-map-bit5 and
        // is cleared under that one.
        if (a.size() == 2)
            st.clearKnobs();
        else if (a.size() == 3)
            st.clearKnob(a[2] == "large-buffers" ? "function-map-bit5" : a[2]);
        else
            return ctlUsage();
        return 0;
    }
    if (a.size() == 3 || a.size() == 4) {
        KnobRecord k;
        std::string why;
        // Stays without a value when no COUNT was typed, so makeKnob can tell a missing count from
        // a given one.
        std::optional<std::string> count;
        if (a.size() == 4)
            count = a[3];
        if (!makeKnob(a[1], a[2], count, k, why))
            return failMsg(why);
        // An empty name after a successful makeKnob means there is nothing to store, and the knob
        // typed in a[1] is removed instead.
        if (k.name.empty())
            st.clearKnob(a[1]);
        else
            st.setKnob(k);
        return 0;
    }
    return ctlUsage();
}

std::string keyText(const BackupVersionRecord &v)
{
    char b[80];
    // The longest key is 10 + 1 + 20 + 1 + 20 = 52 characters with 32-bit and 64-bit numbers, well
    // within the buffer.
    snprintf(b, sizeof b, "%u.%llu.%llu", v.volume, static_cast<unsigned long long>(v.position),
             static_cast<unsigned long long>(v.objectId));
    return b;
}

// The modification time an attribute block of the client's own form carries (unsigned 32-bit
// seconds since 1970, never sign-extended), as " mtime=DATE"; nothing for other forms.
std::string attrTime(const Bytes &attr)
{
    // The length test has to come first because attr[7] is read in the same condition.
    if (attr.size() < 8 || (attr[0] != 5 && attr[0] != 6) || attr[7] != 1)
        return "";
    // The place of the time moves with the byte attr[2]: a value of 3 puts it at offset 20, so the
    // block needs at least 24 bytes. A shorter block gives no time instead of a read past its end.
    const size_t at = static_cast<size_t>(attr[2]) + 17;
    if (attr.size() < at + 4)
        return "";
    return " mtime=" + dateText(dateFromEpoch(static_cast<int64_t>(getU32(attr.data() + at))));
}

// Where the data lies: a file of its own, "pack@offset", or "-" for none.
std::string dataText(const StoredData &d)
{
    // Packed data is tested first, so the file name is not looked at for it. Offset 4096 in pack P
    // prints as P@4096; an empty pack name still shows the offset.
    if (d.packed)
        return (d.packName.empty() ? "(missing pack)" : d.packName) + "@" +
               std::to_string(d.packOffset);
    return d.file.empty() ? "-" : d.file;
}

void printVersion(const BackupVersionRecord &v)
{
    // An active version shows "-" for its deactivation, since "never" from timeText would suggest
    // an inactive one without a date.
    printf("  version id=%llu key=%s %s inserted=%s deactivated=%s class=%u copy-group=%u "
           "owner=\"%s\" size=%llu stored=%llu data=%s attr=%s%s\n",
           static_cast<unsigned long long>(v.objectId), keyText(v).c_str(),
           v.active ? "active" : "inactive", timeText(v.inserted).c_str(),
           v.active ? "-" : timeText(v.deactivated).c_str(), v.classId, v.copyGroup,
           escaped(v.owner).c_str(), static_cast<unsigned long long>(v.size),
           static_cast<unsigned long long>(v.dataSize),
           dataText(storedData(v)).c_str(),
           hexBytes(v.attr.data(), v.attr.size(), 24).c_str(), attrTime(v.attr).c_str());
}

void printCopy(const ArchiveCopyRecord &a)
{
    // Each archive copy prints its object line and its own line together, unlike backup versions,
    // which printObjects groups under one object line.
    printf("%s fs=%u type=%u %s %s\n  copy id=%llu key=%u.%llu.%llu description=\"%s\" "
           "inserted=%s expires=%s class=%u copy-group=%u owner=\"%s\" size=%llu stored=%llu "
           "data=%s attr=%s%s\n",
           a.node.c_str(), a.key.fsId, a.key.type, escaped(a.key.hl).c_str(),
           escaped(a.key.ll).c_str(), static_cast<unsigned long long>(a.objectId), a.volume,
           static_cast<unsigned long long>(a.position),
           static_cast<unsigned long long>(a.objectId), escaped(a.description).c_str(),
           timeText(a.inserted).c_str(), a.expires ? timeText(a.expires).c_str() : "never",
           a.classId, a.copyGroup, escaped(a.owner).c_str(),
           static_cast<unsigned long long>(a.size), static_cast<unsigned long long>(a.dataSize),
           dataText(storedData(a)).c_str(),
           hexBytes(a.attr.data(), a.attr.size(), 24).c_str(), attrTime(a.attr).c_str());
}

void printRule(const AccessRuleRecord &r)
{
    // Kind 10 prints as archive and every other value as backup, so a new kind needs its own case
    // here.
    printf("%s rule=%u kind=%s node=%s user=\"%s\" fs=%u hl=%s ll=%s\n", r.node.c_str(), r.id,
           r.kind == 10 ? "archive" : "backup", escaped(r.nodePattern).c_str(),
           escaped(r.userPattern).c_str(), r.fsId, escaped(r.hl).c_str(),
           escaped(r.ll).c_str());
}

void printObjects(Store &st)
{
    // The object line is printed whenever objectRow changes, so the versions of one object must
    // arrive next to each other; otherwise its heading would repeat. The -1 lets the first version
    // print its heading.
    int64_t row = -1;
    for (const BackupVersionRecord &v : st.backupVersions("", 0)) {
        if (v.objectRow != row) {
            row = v.objectRow;
            printf("%s fs=%u type=%u %s %s\n", v.node.c_str(), v.key.fsId, v.key.type,
                   escaped(v.key.hl).c_str(), escaped(v.key.ll).c_str());
        }
        printVersion(v);
    }
}

bool parseNumber(const std::string &s, uint64_t max, uint64_t &out)
{
    // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so std::stoull
    // cannot go out of range.
    if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Set even when the number is above max, so callers must go by the result before using it.
    out = std::stoull(s);
    return out <= max;
}

// Writes one stored payload, exactly as the client sent it, to standard output.
int cmdObject(Store &st, const std::vector<std::string> &a)
{
    if (a.size() < 5)
        return ctlUsage();
    // Type 256 means "any type": it lies above 255, the highest value --type accepts. Version 1 is
    // the default.
    uint64_t fsId = 0, version = 1, type = 256;
    bool archive = false;
    if (!parseNumber(a[2], 0xFFFFFFFFu, fsId))
        return ctlUsage();
    // A flag that needs a value but stands last fails its i + 1 test and ends in the usage text.
    // The ++i inside steps over the value so that it is not read as a flag.
    for (size_t i = 5; i < a.size(); i++) {
        if (a[i] == "--archive") {
            archive = true;
        } else if (a[i] == "--version" && i + 1 < a.size()) {
            // Version 0 is refused because the index below is version - 1, which would wrap
            // around.
            if (!parseNumber(a[++i], 1000000, version) || version == 0)
                return ctlUsage();
        } else if (a[i] == "--type" && i + 1 < a.size()) {
            if (!parseNumber(a[++i], 255, type))
                return ctlUsage();
        } else {
            return ctlUsage();
        }
    }
    // Only the node name is upper-cased; HL and LL must match the stored names byte for byte.
    std::string node = upper(a[1]);
    // Newest first: version 1 is the active one (or the newest inactive), 2 the one before.
    std::vector<StoredData> found;
    // Without --type, objects of different types with the same names all land in found, and
    // --version counts through them as one list.
    if (archive) {
        for (const ArchiveCopyRecord &c : st.archiveCopies(node, static_cast<uint32_t>(fsId)))
            if (c.key.hl == a[3] && c.key.ll == a[4] && (type > 255 || c.key.type == type))
                found.push_back(storedData(c));
    } else {
        for (const BackupVersionRecord &v : st.backupVersions(node, static_cast<uint32_t>(fsId)))
            if (v.key.hl == a[3] && v.key.ll == a[4] && (type > 255 || v.key.type == type))
                found.push_back(storedData(v));
    }
    // Three matches allow versions 1 to 3. This test also covers an empty list, since version is
    // at least 1.
    if (found.size() < version)
        return failMsg("no such object or version");
    bool written = true;
    std::string why;
    // The payload is written as it is read, so a read that fails midway may already have sent its
    // first part. Only exit code 0 says that the output is whole.
    if (!readStoredData(st.dataDir(), found[version - 1], 1 << 16,
                        [&](const uint8_t *p, size_t n) {
                            written = fwrite(p, 1, n, stdout) == n;
                            return written;
                        },
                        why))
        return failMsg("the stored data cannot be read: " + why);
    if (!written)
        return failMsg("cannot write to standard output");
    // Buffered bytes reach their target only now, so a full disk may show up first in this flush;
    // without it the command could report success.
    return fflush(stdout) == 0 ? 0 : failMsg("cannot write to standard output");
}

int cmdDump(Store &st)
{
    printf("# store %s, created %s\n", st.dir().c_str(), timeText(st.created()).c_str());
    printf("\n# nodes (password keys are kept, never shown)\n");
    for (const NodeRecord &n : st.nodes())
        printNode(n);
    printf("\n# policy set\n%s", policyText(st.policy()).c_str());
    printf("\n# options\n");
    for (const ClientOption &o : st.options())
        printOption(o);
    printf("\n# file spaces\n");
    for (const NodeRecord &n : st.nodes()) {
        for (const FileSpaceRecord &f : st.fileSpaces(n.name)) {
            // printFileSpace does not name the owner, because "filespace list" asks for a single
            // node; the dump covers all nodes and puts the name in front.
            printf("%s ", n.name.c_str());
            printFileSpace(f);
        }
    }
    printf("\n# objects and their backup versions\n");
    printObjects(st);
    printf("\n# archive copies\n");
    for (const ArchiveCopyRecord &c : st.archiveCopies("", 0))
        printCopy(c);
    printf("\n# access rules\n");
    for (const AccessRuleRecord &r : st.accessRules(""))
        printRule(r);
    printf("\n# events\n");
    for (const EventRecord &e : st.events())
        printEvent(e);
    printf("\n# knobs\n");
    for (const KnobRecord &k : st.knobs())
        printKnob(k);
    return 0;
}

}  // namespace

int runCtl(const std::vector<std::string> &args)
{
    // Three words are the least: --store, the directory and a command. This is what makes a[0]
    // below valid.
    if (args.size() < 3 || args[0] != "--store")
        return ctlUsage();
    std::vector<std::string> a(args.begin() + 2, args.end());
    try {
        // Opened inside the try block, so a store that cannot be opened also ends as a message and
        // exit code 1.
        Store st(args[1]);
        const std::string &c = a[0];
        // Must stand before the general "node" case, since cmdNode does not know "seed" and would
        // answer with the usage text.
        if (c == "node" && a.size() >= 2 && a[1] == "seed")
            return cmdNodeSeed(st, a);
        if (c == "node")
            return cmdNode(st, a);
        if (c == "password")
            return cmdPassword(st, a);
        if (c == "policy")
            return cmdPolicy(st, a);
        if (c == "option")
            return cmdOption(st, a);
        if (c == "events" && a.size() == 1) {
            for (const EventRecord &e : st.events())
                printEvent(e);
            return 0;
        }
        if (c == "filespace" && a.size() == 3 && a[1] == "list") {
            for (const FileSpaceRecord &f : st.fileSpaces(upper(a[2])))
                printFileSpace(f);
            return 0;
        }
        // The short form of "seed filespace" (type EXT4 unless given); prints "fsid N".
        if (c == "filespace" && (a.size() == 4 || a.size() == 5) && a[1] == "add") {
            // "filespace add N /home XFS" becomes "seed filespace N /home --type XFS", so cmdSeed
            // alone decides what is accepted.
            std::vector<std::string> seed = {"seed", "filespace", a[2], a[3]};
            if (a.size() == 5)
                seed.insert(seed.end(), {"--type", a[4]});
            return cmdSeed(st, seed);
        }
        if (c == "knob")
            return cmdKnob(st, a);
        if (c == "schedule")
            return cmdSchedule(st, a);
        if (c == "object")
            return cmdObject(st, a);
        if (c == "dump" && a.size() == 1)
            return cmdDump(st);
        if (c == "compact" && a.size() == 1) {
            // The count is printed after both steps, so an exception from either gives a message
            // and no count.
            int n = st.compactPacks(true);
            st.sweepDroppedDataFiles();
            printf("%d packs compacted\n", n);
            return 0;
        }
        if (c == "seed")
            return cmdSeed(st, a);
        return ctlUsage();
    } catch (const std::exception &e) {
        // Also receives errors of std::stoll and the like, so a stored value that is not a number
        // ends the command with a message instead of stopping the program abnormally.
        return failMsg(e.what());
    }
}

}  // namespace srv
