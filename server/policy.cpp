// Built-in policy set, validation, text form and the policy-set item stream.
#include "server/policy.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

// Checks a policy set and turns it into two forms: nested binary items, and a text of keyword
// lines that can be read back. parsePolicyText() hands out a set only after validatePolicy()
// accepts it, and that check encodes the set to learn its size. The encoder and the text writer do
// not validate, so they count on a checked set. Writer and parser agree on keywords by spelling
// alone, so a change to one needs the same change in the other. The class lookups return pointers
// into the set's own vector, which last only while that vector is unchanged.
[[maybe_unused]] static const char trSrcFile[] = "policy.cpp";

namespace srv {

const MgmtClass *PolicySet::findClass(const std::string &name) const
{
    for (const MgmtClass &c : classes)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The default class answers to two ids, its own and defaultClassId. In the built-in set both 1 and
// 2 give STANDARD, while the grace id 9 gives null, since validation lets no class carry it.
const MgmtClass *PolicySet::classById(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    if (id == defaultClassId)
        return findClass(defaultClass);
    for (const MgmtClass &c : classes)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The ids have to satisfy validatePolicy(): 1 and 9 are the default-class and grace ids, the
// classes use 2 to 4, and the copy group ids 21, 22, 31, 32 and 42 differ across all classes. The
// groups can share the name STANDARD because only their ids must be unique.
PolicySet builtinPolicy(const WireDate &activated)
{
    PolicySet p;
    p.domain = "STANDARD";
    p.setName = "STANDARD";
    p.activated = activated;
    p.defaultClass = "STANDARD";
    p.defaultClassId = 1;
    p.graceClassId = 9;
    p.graceBackupRetention = 30;
    p.graceArchiveRetention = 365;

    // Sets the fields of a backup group only; retention keeps the value a new CopyGroup has, and
    // neither the stream nor the text shows it for a backup group.
    auto backup = [](const char *name, uint32_t id, const char *dest) {
        CopyGroup g;
        g.name = name;
        g.id = id;
        g.frequency = 0;
        g.versions = 2;
        g.versionsDeleted = 1;
        g.retainExtra = 30;
        g.retainOnly = 60;
        g.serialization = 2;
        g.mode = 1;
        g.destination = dest;
        return g;
    };
    auto archive = [](const char *name, uint32_t id, const char *dest) {
        CopyGroup g;
        g.name = name;
        g.id = id;
        g.frequency = 0;
        g.retention = 365;
        g.serialization = 2;
        g.mode = 1;
        g.destination = dest;
        return g;
    };

    MgmtClass standard;
    standard.name = "STANDARD";
    standard.id = 2;
    standard.description = "Default management class";
    standard.backup = backup("STANDARD", 21, "BACKUPPOOL");
    standard.archive = archive("STANDARD", 22, "ARCHIVEPOOL");
    p.classes.push_back(standard);

    MgmtClass big;
    big.name = "BIGFILES";
    big.id = 3;
    big.description = "Large files, kept in their own pool";
    big.backup = backup("STANDARD", 31, "BIGPOOL");
    big.archive = archive("STANDARD", 32, "BIGARCHPOOL");
    p.classes.push_back(big);

    // A class may lack a copy group; the empty backup here is simply left out of stream and text.
    MgmtClass archOnly;
    archOnly.name = "ARCHONLY";
    archOnly.id = 4;
    archOnly.description = "Archive only, no backup copy group";
    archOnly.archive = archive("STANDARD", 42, "ARCHIVEPOOL");
    p.classes.push_back(archOnly);
    return p;
}

namespace {

bool goodName(const std::string &s)
{
    if (s.empty() || s.size() > 30)
        return false;
    // Leaves printable ASCII without blanks or lower-case letters. Digits and punctuation pass, so
    // BIG_1 is good and Big is not; islower() is asked only about bytes from 0x21 to 0x7E.
    for (unsigned char c : s)
        if (c <= ' ' || c >= 0x7F || std::islower(c))
            return false;
    return true;
}

bool goodText(const std::string &s)
{
    if (s.size() > 255)
        return false;
    // Bytes from 0x80 up pass, so UTF-8 text is possible. Control characters do not: a line break
    // would split a value that has to stay on one line in the text form.
    for (unsigned char c : s)
        if (c < ' ' || c == 0x7F)
            return false;
    return true;
}

bool checkGroup(const CopyGroup &g, const char *kind, const std::string &cls,
                std::set<uint32_t> &groupIds, std::string &why)
{
    std::string where = std::string(kind) + " copy group of class " + cls;
    if (!goodName(g.name)) {
        why = where + ": name must be 1-30 upper-case characters without blanks";
        return false;
    }
    // The set groupIds is shared by the calls for one policy set and grows with each accepted id,
    // so the backup and archive groups of one class, or groups of two classes, cannot use the same
    // id.
    if (g.id == 0 || !groupIds.insert(g.id).second) {
        why = where + ": copy group id must be non-zero and unique";
        return false;
    }
    if (g.serialization < 1 || g.serialization > 4) {
        why = where + ": serialization must be 1-4";
        return false;
    }
    if (g.mode < 1 || g.mode > 2) {
        why = where + ": mode must be 1 (modified) or 2 (absolute)";
        return false;
    }
    if (!goodName(g.destination)) {
        why = where + ": destination must be 1-30 upper-case characters without blanks";
        return false;
    }
    return true;
}

}  // namespace

// Stops at the first rule broken and puts the reason in why, which stays untouched on success.
bool validatePolicy(const PolicySet &p, std::string &why)
{
    if (!goodName(p.domain) || !goodName(p.setName)) {
        why = "domain and policy-set names must be 1-30 upper-case characters without blanks";
        return false;
    }
    if (p.classes.empty()) {
        why = "the policy set has no management class";
        return false;
    }
    if (p.defaultClassId == 0 || p.graceClassId == 0 || p.defaultClassId == p.graceClassId) {
        why = "default-class id and grace-period class id must be non-zero and differ";
        return false;
    }
    const MgmtClass *def = p.findClass(p.defaultClass);
    if (!def) {
        why = "the default class '" + p.defaultClass + "' is not among the classes";
        return false;
    }
    std::set<std::string> names;
    std::set<uint32_t> classIds, groupIds;
    for (const MgmtClass &c : p.classes) {
        if (!goodName(c.name) || c.name == "DEFAULT") {
            why = "class name '" + c.name +
                  "' must be 1-30 upper-case characters without blanks, not DEFAULT";
            return false;
        }
        if (!names.insert(c.name).second) {
            why = "class " + c.name + " is defined twice";
            return false;
        }
        // The default-class id may be reused by the default class itself but by no other, or
        // classById() would have two answers. The test &c != def compares addresses, which works
        // because findClass() returned a pointer into the same vector.
        if (c.id == 0 || !classIds.insert(c.id).second || c.id == p.graceClassId ||
            (c.id == p.defaultClassId && &c != def)) {
            why = "class " + c.name +
                  ": id must be non-zero, unique and not the grace-period or default-class id";
            return false;
        }
        if (!goodText(c.description) || !goodText(c.smText)) {
            why = "class " + c.name + ": texts must be printable and at most 255 bytes";
            return false;
        }
        if (c.smTechnique < 1 || c.smTechnique > 3) {
            why = "class " + c.name + ": space-management technique must be 1-3";
            return false;
        }
        if (c.backup && !checkGroup(*c.backup, "backup", c.name, groupIds, why))
            return false;
        if (c.archive && !checkGroup(*c.archive, "archive", c.name, groupIds, why))
            return false;
    }
    // Encoding comes last, when names and texts are known to be bounded, so what can still make
    // the stream too large is the number of classes.
    if (encodePolicyStream(p).size() > kPolicyStreamLimit) {
        why = "the policy set does not fit one answer verb";
        return false;
    }
    return true;
}

namespace {

// Collects items of the form length, type, payload. The 16-bit length counts its own four-byte
// header: the 8-byte text STANDARD gives length 12, a date 11 and a 32-bit number 8.
class ItemWriter {
public:
    void text(uint16_t type, const std::string &s) { raw(type, s.data(), s.size()); }
    void u8(uint16_t type, uint8_t v) { raw(type, &v, 1); }
    void u16(uint16_t type, uint16_t v)
    {
        uint8_t b[2];
        putU16(b, v);
        raw(type, b, 2);
    }
    void u32(uint16_t type, uint32_t v)
    {
        uint8_t b[4];
        putU32(b, v);
        raw(type, b, 4);
    }
    void date(uint16_t type, const WireDate &d)
    {
        uint8_t b[7];
        putU16(b, d.year);
        b[2] = d.month;
        b[3] = d.day;
        b[4] = d.hour;
        b[5] = d.minute;
        b[6] = d.second;
        raw(type, b, 7);
    }
    // The inner writer has to be complete by now, as its bytes are copied and their length is
    // written in front of them.
    void nested(uint16_t type, const ItemWriter &inner)
    {
        raw(type, inner.out.data(), inner.out.size());
    }
    // Four header bytes leave room for 65531 payload bytes; a longer payload is cut there, so that
    // the length field still matches the bytes that follow.
    void raw(uint16_t type, const void *p, size_t n)
    {
        uint8_t h[4];
        // Clamped lengths cannot occur for a validated set; the caller checks the total.
        size_t len = n + 4 > 0xFFFF ? 0xFFFF : n + 4;
        putU16(h, static_cast<uint16_t>(len));
        putU16(h + 2, type);
        out.insert(out.end(), h, h + 4);
        const uint8_t *b = static_cast<const uint8_t *>(p);
        out.insert(out.end(), b, b + (len - 4));
    }
    Bytes out;
};

// The built-in STANDARD class shows the sizes: its backup group takes 12 + 8 + 6 + 24 + 5 + 5 + 14
// = 74 bytes, and its archive group, with one retention instead of four limits, takes 57.
ItemWriter groupItems(const CopyGroup &g, bool backup)
{
    ItemWriter w;
    w.text(4010, g.name);
    w.u32(4020, g.id);
    w.u16(4030, g.frequency);
    if (backup) {
        w.u16(4040, g.versions);
        w.u16(4050, g.versionsDeleted);
        w.u16(4060, g.retainExtra);
        w.u16(4070, g.retainOnly);
    } else {
        w.u16(4080, g.retention);
    }
    w.u8(4090, g.serialization);
    w.u8(4100, g.mode);
    w.text(4110, g.destination);
    return w;
}

}  // namespace

Bytes encodePolicyStream(const PolicySet &p)
{
    ItemWriter w;
    w.text(2010, p.domain);
    w.text(2020, p.setName);
    w.date(2030, p.activated);
    w.text(2040, p.defaultClass);
    w.u32(2050, p.defaultClassId);
    w.u32(2060, p.graceClassId);
    w.u16(2070, p.graceBackupRetention);
    w.u16(2080, p.graceArchiveRetention);
    // Each class is built in a writer of its own, with its groups nested inside, and then added as
    // one item, so a reader can step over a class by its length. An absent copy group or an empty
    // smText writes no item at all.
    for (const MgmtClass &c : p.classes) {
        ItemWriter cw;
        cw.text(3010, c.name);
        cw.u32(3020, c.id);
        cw.text(3030, c.description);
        cw.u8(3040, c.smTechnique);
        cw.u16(3050, c.smNumber);
        cw.u8(3060, c.smFlag ? 1 : 0);
        if (!c.smText.empty())
            cw.text(3070, c.smText);
        if (c.backup)
            cw.nested(4000, groupItems(*c.backup, true));
        if (c.archive)
            cw.nested(4001, groupItems(*c.archive, false));
        w.nested(3000, cw);
    }
    return w.out;
}

// ---- text form ----

namespace {

// The words have to match the parser's list in the same order. The question mark stands for a
// value outside 1-4, and the parser refuses it.
const char *serialName(uint8_t s)
{
    switch (s) {
    case 1: return "static";
    case 2: return "shared-static";
    case 3: return "shared-dynamic";
    case 4: return "dynamic";
    }
    return "?";
}

const char *techniqueName(uint8_t t)
{
    switch (t) {
    case 1: return "automatic";
    case 2: return "selective";
    case 3: return "none";
    }
    return "?";
}

void groupText(std::ostringstream &o, const CopyGroup &g, bool backup)
{
    o << "  " << (backup ? "backup-group " : "archive-group ") << g.name << "\n";
    o << "    id " << g.id << "\n";
    o << "    frequency " << g.frequency << "\n";
    if (backup) {
        o << "    versions " << g.versions << "\n";
        o << "    versions-deleted " << g.versionsDeleted << "\n";
        o << "    retain-extra " << g.retainExtra << "\n";
        o << "    retain-only " << g.retainOnly << "\n";
    } else {
        o << "    retention " << g.retention << "\n";
    }
    o << "    serialization " << serialName(g.serialization) << "\n";
    o << "    mode " << (g.mode == 2 ? "absolute" : "modified") << "\n";
    o << "    destination " << g.destination << "\n";
}

}  // namespace

// Set-wide lines have to come before the first class, because the parser takes any later line as
// part of a class. The indent is only for the eye, as the parser trims it.
std::string policyText(const PolicySet &p)
{
    std::ostringstream o;
    o << "domain " << p.domain << "\n";
    o << "policy-set " << p.setName << "\n";
    o << "activated " << dateText(p.activated) << "\n";
    o << "default-class " << p.defaultClass << "\n";
    o << "default-class-id " << p.defaultClassId << "\n";
    o << "grace-class-id " << p.graceClassId << "\n";
    o << "grace-backup-retention " << p.graceBackupRetention << "\n";
    o << "grace-archive-retention " << p.graceArchiveRetention << "\n";
    for (const MgmtClass &c : p.classes) {
        o << "\nclass " << c.name << "\n";
        o << "  id " << c.id << "\n";
        if (!c.description.empty())
            o << "  description " << c.description << "\n";
        o << "  space-management " << techniqueName(c.smTechnique) << "\n";
        // Zero, false and empty values are left out, and the parser then leaves the field as a new
        // MgmtClass has it.
        if (c.smNumber)
            o << "  space-management-number " << c.smNumber << "\n";
        if (c.smFlag)
            o << "  space-management-flag yes\n";
        if (!c.smText.empty())
            o << "  space-management-text " << c.smText << "\n";
        if (c.backup)
            groupText(o, *c.backup, true);
        if (c.archive)
            groupText(o, *c.archive, false);
    }
    return o.str();
}

namespace {

// The result is stored only on success. Ten digits cannot overflow the 64-bit sum, so the limit
// can be tested at the end: 4294967296 is read whole and then refused against 0xFFFFFFFF.
bool parseNumber(const std::string &s, uint64_t max, uint64_t &out)
{
    if (s.empty() || s.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > max)
        return false;
    out = v;
    return true;
}

bool parseDate(const std::string &s, WireDate &d)
{
    if (s == "-inf") {
        d = dateMinusInfinity();
        return true;
    }
    if (s == "+inf") {
        d = datePlusInfinity();
        return true;
    }
    unsigned y, mo, da, h, mi, se;
    char tail;
    // The extra %c catches text after the seconds: "2024-01-31 12:00:00x" converts seven fields
    // instead of six and is refused.
    if (sscanf(s.c_str(), "%u-%u-%u %u:%u:%u%c", &y, &mo, &da, &h, &mi, &se, &tail) != 6)
        return false;
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || da < 1 || da > 31 || h > 23 || mi > 59 ||
        se > 59)
        return false;
    d.year = static_cast<uint16_t>(y);
    d.month = static_cast<uint8_t>(mo);
    d.day = static_cast<uint8_t>(da);
    d.hour = static_cast<uint8_t>(h);
    d.minute = static_cast<uint8_t>(mi);
    d.second = static_cast<uint8_t>(se);
    return true;
}

std::string trim(const std::string &s)
{
    // The carriage return counts as blank, so text with CR LF line ends reads the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

bool parsePolicyText(const std::string &text, PolicySet &out, std::string &why)
{
    // A local set is filled and copied to out only after validation, so a failure leaves out as it
    // was. The pointers cls and grp hold the parser's place: a line is offered to the open group
    // first, then to the open class, and to the set only while no class has begun.
    PolicySet p;
    MgmtClass *cls = nullptr;
    CopyGroup *grp = nullptr;
    bool grpIsBackup = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string &msg) {
        why = "line " + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    while (std::getline(in, line)) {
        lineNo++;
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first blank splits, so "description Large files" keeps the value "Large files".
        // A keyword alone gets an empty value, since substr(0, npos) takes the whole line.
        size_t sp = line.find_first_of(" \t");
        std::string key = line.substr(0, sp);
        std::string val = sp == std::string::npos ? "" : trim(line.substr(sp));
        uint64_t n = 0;
        auto num = [&](uint64_t max) { return parseNumber(val, max, n); };

        if (key == "class") {
            // Adding a class may move the vector's elements and leave older pointers dangling, so
            // cls is taken anew and grp is cleared at once.
            p.classes.emplace_back();
            cls = &p.classes.back();
            cls->name = val;
            grp = nullptr;
            continue;
        }
        if (key == "backup-group" || key == "archive-group") {
            if (!cls)
                return fail(key + " before any class");
            std::optional<CopyGroup> &slot = key == "backup-group" ? cls->backup : cls->archive;
            if (slot)
                return fail("class " + cls->name + " has a second " + key);
            slot = CopyGroup{};
            slot->name = val;
            grp = &*slot;
            grpIsBackup = key == "backup-group";
            continue;
        }
        // Inside a group, "id" sets the group's id, so the class's own id has to come before its
        // groups. A keyword the group does not take, such as "retention" in a backup group, falls
        // through to the class below.
        if (grp) {
            bool handled = true;
            if (key == "id") {
                if (!num(0xFFFFFFFFu))
                    return fail("bad copy group id");
                grp->id = static_cast<uint32_t>(n);
            } else if (key == "frequency") {
                if (!num(0xFFFF))
                    return fail("bad frequency");
                grp->frequency = static_cast<uint16_t>(n);
            } else if (grpIsBackup && (key == "versions" || key == "versions-deleted" ||
                                       key == "retain-extra" || key == "retain-only")) {
                if (!num(0xFFFF))
                    return fail("bad " + key);
                uint16_t v = static_cast<uint16_t>(n);
                if (key == "versions")
                    grp->versions = v;
                else if (key == "versions-deleted")
                    grp->versionsDeleted = v;
                else if (key == "retain-extra")
                    grp->retainExtra = v;
                else
                    grp->retainOnly = v;
            } else if (!grpIsBackup && key == "retention") {
                if (!num(0xFFFF))
                    return fail("bad retention");
                grp->retention = static_cast<uint16_t>(n);
            } else if (key == "serialization") {
                static const char *names[] = {"static", "shared-static", "shared-dynamic",
                                              "dynamic"};
                // Zero marks no match, as the valid values start at 1: "shared-dynamic" at index 2
                // becomes 3.
                grp->serialization = 0;
                for (uint8_t i = 0; i < 4; i++)
                    if (val == names[i])
                        grp->serialization = static_cast<uint8_t>(i + 1);
                if (!grp->serialization)
                    return fail("serialization must be static, shared-static, shared-dynamic "
                                "or dynamic");
            } else if (key == "mode") {
                if (val == "modified")
                    grp->mode = 1;
                else if (val == "absolute")
                    grp->mode = 2;
                else
                    return fail("mode must be modified or absolute");
            } else if (key == "destination") {
                grp->destination = val;
            } else {
                handled = false;
            }
            if (handled)
                continue;
        }
        if (cls) {
            // A class keyword closes the group, so an "id" that follows "description" belongs to
            // the class again.
            grp = nullptr;
            if (key == "id") {
                if (!num(0xFFFFFFFFu))
                    return fail("bad class id");
                cls->id = static_cast<uint32_t>(n);
            } else if (key == "description") {
                cls->description = val;
            } else if (key == "space-management") {
                if (val == "automatic")
                    cls->smTechnique = 1;
                else if (val == "selective")
                    cls->smTechnique = 2;
                else if (val == "none")
                    cls->smTechnique = 3;
                else
                    return fail("space-management must be automatic, selective or none");
            } else if (key == "space-management-number") {
                if (!num(0xFFFF))
                    return fail("bad space-management-number");
                cls->smNumber = static_cast<uint16_t>(n);
            } else if (key == "space-management-flag") {
                cls->smFlag = val == "yes";
            } else if (key == "space-management-text") {
                cls->smText = val;
            } else {
                return fail("unknown class keyword '" + key + "'");
            }
            continue;
        }
        if (key == "domain") {
            p.domain = val;
        } else if (key == "policy-set") {
            p.setName = val;
        } else if (key == "activated") {
            if (!parseDate(val, p.activated))
                return fail("activated wants YYYY-MM-DD HH:MM:SS");
        } else if (key == "default-class") {
            p.defaultClass = val;
        } else if (key == "default-class-id" || key == "grace-class-id") {
            if (!num(0xFFFFFFFFu))
                return fail("bad " + key);
            (key == "default-class-id" ? p.defaultClassId : p.graceClassId) =
                static_cast<uint32_t>(n);
        } else if (key == "grace-backup-retention" || key == "grace-archive-retention") {
            if (!num(0xFFFF))
                return fail("bad " + key);
            (key == "grace-backup-retention" ? p.graceBackupRetention
                                             : p.graceArchiveRetention) =
                static_cast<uint16_t>(n);
        } else {
            return fail("unknown keyword '" + key + "'");
        }
    }
    // Missing or clashing values show up only here, with the whole set read, so these reasons
    // carry no line number.
    if (!validatePolicy(p, why))
        return false;
    out = p;
    return true;
}

}  // namespace srv
