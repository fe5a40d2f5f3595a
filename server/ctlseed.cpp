// `hvkserv ctl seed`: file spaces, backup versions, archive copies and access rules written into
// the store directly, with the dates, classes, owners and attribute blocks a test names.
#include "server/ctlseed.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "server/store.h"
#include "server/text.h"

[[maybe_unused]] static const char trSrcFile[] = "ctlseed.cpp";

namespace srv {

namespace {

// What the client's attribute reader takes: block version 6, a 20-byte header, the 77-byte
// platform part of this client's own format 12.
constexpr uint8_t kAttrVersion = 6;
constexpr uint8_t kAttrHeaderLen = 20;
constexpr uint16_t kAttrDepLen = 77;
constexpr uint8_t kAttrFormat = 12;
constexpr uint8_t kDepVersion = 2;
constexpr uint8_t kOriginLocal = 1;
constexpr uint8_t kOriginApi = 2;
// Object types: a plain file or directory with the standard mark, as the client reads them
// from its file system.
constexpr uint16_t kAttrTypeFile = 0x0249;
constexpr uint16_t kAttrTypeDir = 0x024A;
constexpr uint8_t kWireFile = 1;
constexpr uint8_t kWireDir = 2;
constexpr uint8_t kKindBackup = 11;
constexpr uint8_t kKindArchive = 10;
// The client reads descriptions and owners through buffers of these sizes.
constexpr size_t kDescriptionMax = 254;
constexpr size_t kOwnerMax = 64;
constexpr size_t kHlMax = 1024;
constexpr size_t kLlMax = 254;

const char kUsage[] =
    "  seed filespace NODE NAME [--type T] [--backup-start DATE] [--backup-end DATE]\n"
    "                 [--occupancy N] [--capacity N]          prints \"fsid N\"\n"
    "  seed backup NODE FS HL LL --inserted DATE [--deactivated DATE] [common]\n"
    "  seed archive NODE FS HL LL --inserted DATE [--description D]\n"
    "                 [--expires DATE|never] [common]          both print \"id N\"\n"
    "      common: [--dir] [--class NAME] [--owner O] [--size N] [--api] [--mode OCTAL]\n"
    "              [--attr-hex HEX] (the attribute block as given)\n"
    "              [--uid N] [--gid N] [--mtime DATE] [--data FILE]\n"
    "  seed access NODE backup|archive NODE-PATTERN USER-PATTERN FS|* HL LL\n"
    "                                                          prints \"rule N\"\n"
    "      FS is a file-space name of NODE; HL and LL as they travel (\"/ann/\" \"a.c\");\n"
    "      DATE is \"YYYY-MM-DD HH:MM:SS\" in local time; '*' and '?' in patterns are wildcards\n";

int usage()
{
    fprintf(stderr, "usage: hvkserv ctl --store DIR seed ...\n%s", kUsage);
    return 2;
}

int refuse(const std::string &why)
{
    fprintf(stderr, "hvkserv ctl: seed: %s\n", why.c_str());
    return 1;
}

bool parseUnsigned(const std::string &s, uint64_t max, uint64_t &out, int base = 10)
{
    if (s.empty() || s.size() > 20)
        return false;
    for (char c : s)
        if (!(base == 8 ? (c >= '0' && c <= '7') : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    try {
        out = std::stoull(s, nullptr, base);
    } catch (const std::exception &) {
        return false;
    }
    return out <= max;
}

// "YYYY-MM-DD HH:MM:SS" (or the date alone, midnight) in the server's local time.
bool parseDate(const std::string &s, int64_t &out)
{
    unsigned y, mo, d, h = 0, mi = 0, sec = 0;
    char tail;
    int n = sscanf(s.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &sec, &tail);
    if (n != 6 && !(n == 3 && s.size() == 10))
        return false;
    WireDate w;
    w.year = static_cast<uint16_t>(y);
    w.month = static_cast<uint8_t>(mo);
    w.day = static_cast<uint8_t>(d);
    w.hour = static_cast<uint8_t>(h);
    w.minute = static_cast<uint8_t>(mi);
    w.second = static_cast<uint8_t>(sec);
    // mktime normalises 02-31 into March: only a date that comes back the same is one.
    return epochFromDate(w, out) && dateFromEpoch(out) == w;
}

// Wildcards as they travel in patterns.
std::string wirePattern(std::string s)
{
    for (char &c : s) {
        if (c == '*')
            c = 0x18;
        else if (c == '?')
            c = 0x19;
    }
    return s;
}

void put16(Bytes &b, size_t at, uint16_t v) { putU16(b.data() + at, v); }
void put32(Bytes &b, size_t at, uint32_t v) { putU32(b.data() + at, v); }

// Options after the positional operands: every one takes a value except the flags.
struct Options {
    std::map<std::string, std::string> values;
    bool dir = false;
    bool api = false;
};

bool parseOptions(const std::vector<std::string> &a, size_t from,
                  const std::vector<std::string> &known, Options &o, std::string &why)
{
    for (size_t i = from; i < a.size(); i++) {
        const std::string &k = a[i];
        if (k == "--dir") {
            o.dir = true;
            continue;
        }
        if (k == "--api") {
            o.api = true;
            continue;
        }
        bool ok = false;
        for (const std::string &n : known)
            ok = ok || n == k;
        if (!ok) {
            why = "unknown option " + k;
            return false;
        }
        if (i + 1 >= a.size()) {
            why = k + " needs a value";
            return false;
        }
        o.values[k.substr(2)] = a[++i];
    }
    return true;
}

const std::string *opt(const Options &o, const char *name)
{
    auto it = o.values.find(name);
    return it == o.values.end() ? nullptr : &it->second;
}

// What backup versions and archive copies share.
struct ObjectSeed {
    std::string node;
    ObjectKey key;
    uint32_t classId = 0;
    uint32_t copyGroup = 0;
    std::string owner;
    uint64_t size = 0;
    int64_t inserted = 0;
    Bytes attr;
    std::string dataFile;
    uint64_t dataSize = 0;
};

const std::vector<std::string> kCommonOptions = {"--inserted", "--class", "--owner", "--size",
                                                 "--mode",     "--uid",   "--gid",   "--mtime",
                                                 "--data",     "--attr-hex"};

// Bytes written as hexadecimal digits, two per byte.
bool parseHex(const std::string &text, Bytes &out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        for (size_t j = i; j < i + 2; j++) {
            const char c = text[j];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return false;
            v = v * 16 + (unsigned)d;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

// The network attribute block the client reads back: size, object type, mode, owner ids and
// times; the origin byte says whether the object came through the client API.
Bytes attributeBlock(uint64_t size, bool dir, bool api, uint32_t mode, uint32_t uid, uint32_t gid,
                     int64_t mtime)
{
    Bytes b(kAttrHeaderLen + kAttrDepLen, 0);
    b[0] = kAttrVersion;
    b[1] = kAttrVersion;
    b[2] = kAttrHeaderLen;
    put16(b, 3, kAttrDepLen);
    b[5] = kAttrFormat;
    b[6] = 0;
    b[7] = api ? kOriginApi : kOriginLocal;
    put32(b, 8, static_cast<uint32_t>(size >> 32));
    put32(b, 12, static_cast<uint32_t>(size));
    put16(b, 16, dir ? kAttrTypeDir : kAttrTypeFile);
    size_t d = kAttrHeaderLen;
    b[d] = kDepVersion;
    put32(b, d + 5, mode);
    put32(b, d + 9, uid);
    put32(b, d + 13, gid);
    put32(b, d + 17, static_cast<uint32_t>(mtime));
    put32(b, d + 21, static_cast<uint32_t>(mtime));
    put32(b, d + 29, static_cast<uint32_t>(mtime));
    put32(b, d + 33, static_cast<uint32_t>((size + 1023) / 1024));
    return b;
}

bool readFile(const std::string &path, Bytes &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Node, file space, names, class, owner, size, dates and the attribute block of a
// backup or archive seed; a refusal's text in why.
bool objectSeed(Store &st, const std::vector<std::string> &a, const Options &o, bool archive,
                ObjectSeed &s, std::string &why)
{
    s.node = upper(a[2]);
    if (!st.node(s.node)) {
        why = "no node " + s.node;
        return false;
    }
    std::optional<FileSpaceRecord> fs = st.fileSpaceByName(s.node, a[3]);
    if (!fs) {
        why = "node " + s.node + " has no file space " + a[3];
        return false;
    }
    s.key.fsId = fs->fsId;
    s.key.hl = a[4];
    s.key.ll = a[5];
    s.key.type = o.dir ? kWireDir : kWireFile;
    // The delimiter rule: the high-level name ends with the delimiter (the root directory
    // of a file space is "/" with an empty name).
    if (s.key.hl.empty() || s.key.hl.back() != '/' || s.key.hl.size() > kHlMax ||
        s.key.ll.size() > kLlMax || s.key.ll.find('/') != std::string::npos) {
        why = "HL must end with \"/\" (at most 1024 bytes) and LL hold no \"/\" (at most 254)";
        return false;
    }
    const std::string *inserted = opt(o, "inserted");
    if (!inserted || !parseDate(*inserted, s.inserted)) {
        why = "--inserted \"YYYY-MM-DD HH:MM:SS\" is needed";
        return false;
    }
    PolicySet p = st.policy();
    const std::string *className = opt(o, "class");
    const MgmtClass *c = p.findClass(className ? upper(*className) : p.defaultClass);
    if (!c) {
        why = "the policy set has no class " + (className ? upper(*className) : p.defaultClass);
        return false;
    }
    const std::optional<CopyGroup> &g = archive ? c->archive : c->backup;
    if (!g) {
        why = "class " + c->name + " has no " + (archive ? "archive" : "backup") + " copy group";
        return false;
    }
    s.classId = c->id;
    s.copyGroup = g->id;
    if (const std::string *owner = opt(o, "owner"))
        s.owner = *owner;
    if (s.owner.size() > kOwnerMax) {
        why = "an owner has at most 64 bytes";
        return false;
    }
    uint64_t mode = o.dir ? 040755 : 0100644, uid = 0, gid = 0;
    int64_t mtime = s.inserted;
    if (const std::string *v = opt(o, "mode"); v && !parseUnsigned(*v, 0177777, mode, 8)) {
        why = "--mode takes an octal mode";
        return false;
    }
    if (const std::string *v = opt(o, "uid"); v && !parseUnsigned(*v, 0xFFFFFFFFu, uid)) {
        why = "--uid takes a number";
        return false;
    }
    if (const std::string *v = opt(o, "gid"); v && !parseUnsigned(*v, 0xFFFFFFFFu, gid)) {
        why = "--gid takes a number";
        return false;
    }
    if (const std::string *v = opt(o, "mtime"); v && !parseDate(*v, mtime)) {
        why = "--mtime takes \"YYYY-MM-DD HH:MM:SS\"";
        return false;
    }
    // The block's times are unsigned 32-bit seconds since 1970.
    if (mtime < 0 || mtime > static_cast<int64_t>(UINT32_MAX)) {
        why = "--mtime must lie between 1970 and early 2106";
        return false;
    }
    Bytes data;
    const std::string *dataPath = opt(o, "data");
    if (dataPath && !readFile(*dataPath, data)) {
        why = "cannot read " + *dataPath;
        return false;
    }
    s.size = data.size();
    if (const std::string *v = opt(o, "size"); v && !parseUnsigned(*v, UINT64_MAX, s.size)) {
        why = "--size takes a number";
        return false;
    }
    s.attr = attributeBlock(s.size, o.dir, o.api, static_cast<uint32_t>(mode),
                            static_cast<uint32_t>(uid), static_cast<uint32_t>(gid), mtime);
    // A block of any form the test names, kept as given.
    if (const std::string *v = opt(o, "attr-hex")) {
        if (!parseHex(*v, s.attr) || s.attr.empty() || s.attr.size() > 0xFFFF) {
            why = "--attr-hex takes 1 to 65535 bytes as pairs of hexadecimal digits";
            return false;
        }
    }
    // The payload is stored as a client sends it: the stream's first byte included.
    if (dataPath && !data.empty()) {
        s.dataFile = st.writeDataFile(data);
        s.dataSize = data.size();
    }
    return true;
}

int seedFileSpace(Store &st, const std::vector<std::string> &a)
{
    if (a.size() < 4)
        return usage();
    Options o;
    std::string why;
    if (!parseOptions(a, 4, {"--type", "--backup-start", "--backup-end", "--occupancy",
                             "--capacity"},
                      o, why) ||
        o.dir || o.api)
        return why.empty() ? usage() : refuse(why);
    FileSpaceRecord f;
    f.node = upper(a[2]);
    f.name = a[3];
    f.type = opt(o, "type") ? *opt(o, "type") : "EXT4";
    f.delimiter = '/';
    if (!st.node(f.node))
        return refuse("no node " + f.node);
    if (f.name.empty() || f.name.size() > 1024 || f.type.empty() || f.type.size() > 35)
        return refuse("a name has 1-1024 bytes, a type 1-35 characters");
    if (st.fileSpaceByName(f.node, f.name))
        return refuse("node " + f.node + " has a file space " + f.name + " already");
    if (const std::string *v = opt(o, "backup-start"); v && !parseDate(*v, f.backupStart))
        return refuse("--backup-start takes \"YYYY-MM-DD HH:MM:SS\"");
    if (const std::string *v = opt(o, "backup-end"); v && !parseDate(*v, f.backupEnd))
        return refuse("--backup-end takes \"YYYY-MM-DD HH:MM:SS\"");
    if (const std::string *v = opt(o, "occupancy");
        v && !parseUnsigned(*v, UINT64_MAX, f.occupancy))
        return refuse("--occupancy takes a number");
    if (const std::string *v = opt(o, "capacity"); v && !parseUnsigned(*v, UINT64_MAX, f.capacity))
        return refuse("--capacity takes a number");
    Store::Txn t(st);
    f.fsId = st.addFileSpace(f);
    // The backup dates are kept by the update only.
    if (f.backupStart || f.backupEnd)
        st.updateFileSpace(f);
    t.commit();
    printf("fsid %u\n", f.fsId);
    return 0;
}

int seedBackup(Store &st, const std::vector<std::string> &a)
{
    if (a.size() < 6)
        return usage();
    Options o;
    std::string why;
    std::vector<std::string> known = kCommonOptions;
    known.push_back("--deactivated");
    if (!parseOptions(a, 6, known, o, why))
        return refuse(why);
    Store::Txn t(st);
    ObjectSeed s;
    if (!objectSeed(st, a, o, false, s, why))
        return refuse(why);
    int64_t deactivated = 0;
    if (const std::string *v = opt(o, "deactivated")) {
        if (!parseDate(*v, deactivated) || deactivated < s.inserted)
            return refuse("--deactivated takes a date not before --inserted");
    }
    // A new version deactivates the one before it at its insertion: versions go in oldest
    // first, or the older one would end up active.
    if (std::optional<int64_t> row = st.objectRow(s.node, s.key)) {
        for (const BackupVersionRecord &v : st.objectVersions(*row))
            if (v.inserted > s.inserted || (!v.active && v.deactivated > s.inserted))
                return refuse("seed the versions of an object oldest first");
    }
    BackupVersionRecord v;
    v.node = s.node;
    v.key = s.key;
    v.inserted = s.inserted;
    v.classId = s.classId;
    v.copyGroup = s.copyGroup;
    v.owner = s.owner;
    v.attr = s.attr;
    v.size = s.size;
    v.dataFile = s.dataFile;
    v.dataSize = s.dataSize;
    uint64_t id = st.addBackupVersion(v);
    if (deactivated)
        st.deactivateBackup(v.objectRow, deactivated);
    t.commit();
    printf("id %llu\n", static_cast<unsigned long long>(id));
    return 0;
}

int seedArchive(Store &st, const std::vector<std::string> &a)
{
    if (a.size() < 6)
        return usage();
    Options o;
    std::string why;
    std::vector<std::string> known = kCommonOptions;
    known.push_back("--description");
    known.push_back("--expires");
    if (!parseOptions(a, 6, known, o, why))
        return refuse(why);
    Store::Txn t(st);
    ObjectSeed s;
    if (!objectSeed(st, a, o, true, s, why))
        return refuse(why);
    ArchiveCopyRecord c;
    c.node = s.node;
    c.key = s.key;
    c.inserted = s.inserted;
    c.classId = s.classId;
    c.copyGroup = s.copyGroup;
    c.owner = s.owner;
    c.attr = s.attr;
    c.size = s.size;
    c.dataFile = s.dataFile;
    c.dataSize = s.dataSize;
    if (const std::string *d = opt(o, "description"))
        c.description = *d;
    if (c.description.size() > kDescriptionMax)
        return refuse("a description has at most 254 bytes");
    const std::string *expires = opt(o, "expires");
    if (!expires) {
        c.expires = archiveExpiration(st.policy(), c.copyGroup, c.classId, c.inserted);
    } else if (*expires == "never") {
        c.expires = 0;
    } else if (!parseDate(*expires, c.expires) || c.expires <= c.inserted) {
        return refuse("--expires takes \"never\" or a date after --inserted");
    }
    uint64_t id = st.addArchiveCopy(c);
    t.commit();
    printf("id %llu\n", static_cast<unsigned long long>(id));
    return 0;
}

int seedAccess(Store &st, const std::vector<std::string> &a)
{
    if (a.size() != 9)
        return usage();
    AccessRuleRecord r;
    r.node = upper(a[2]);
    if (!st.node(r.node))
        return refuse("no node " + r.node);
    if (a[3] == "backup")
        r.kind = kKindBackup;
    else if (a[3] == "archive")
        r.kind = kKindArchive;
    else
        return usage();
    r.nodePattern = wirePattern(upper(a[4]));
    r.userPattern = wirePattern(a[5]);
    if (r.nodePattern.empty() || r.nodePattern.size() > 64 || r.userPattern.size() > 64)
        return refuse("a node pattern has 1-64 bytes, a user pattern at most 64");
    if (r.nodePattern == r.node)
        return refuse("a rule for the node itself grants nothing");
    if (a[6] != "*") {
        std::optional<FileSpaceRecord> fs = st.fileSpaceByName(r.node, a[6]);
        if (!fs)
            return refuse("node " + r.node + " has no file space " + a[6]);
        r.fsId = fs->fsId;
    }
    r.hl = wirePattern(a[7]);
    r.ll = wirePattern(a[8]);
    if (r.hl.empty() || r.hl.size() > kHlMax || r.ll.size() > kLlMax)
        return refuse("HL has 1-1024 bytes, LL at most 254");
    uint32_t id = st.addAccessRule(r);
    printf("rule %u\n", id);
    return 0;
}

}  // namespace

const char *seedUsage() { return kUsage; }

int cmdSeed(Store &st, const std::vector<std::string> &a)
{
    if (a.size() < 2)
        return usage();
    if (a[1] == "filespace")
        return seedFileSpace(st, a);
    if (a[1] == "backup")
        return seedBackup(st, a);
    if (a[1] == "archive")
        return seedArchive(st, a);
    if (a[1] == "access")
        return seedAccess(st, a);
    return usage();
}

}  // namespace srv
