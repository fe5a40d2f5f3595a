// The built-in policy set, its item stream as a client walks it, the text form and the
// checks made before a set replaces the old one.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "server/policy.h"

using namespace srv;

namespace {

// One entry of the stream without its 4-byte header. The data of a class or copy group is itself
// such a stream and can be split again.
struct Item {
    uint16_t type;
    Bytes data;
};

// Splits an item stream the way the client reads it: u16 length (header included), u16 type.
bool items(const Bytes &b, std::vector<Item> &out)
{
    size_t pos = 0;
    while (pos < b.size()) {
        if (b.size() - pos < 4)
            return false;
        size_t len = getU16(&b[pos]);
        // A length below 4 cannot even cover the header, and a length of zero would keep the loop
        // in place forever. A length of 12 leaves 8 bytes of data.
        if (len < 4 || len > b.size() - pos)
            return false;
        out.push_back({getU16(&b[pos + 2]), Bytes(b.begin() + static_cast<long>(pos + 4),
                                                   b.begin() + static_cast<long>(pos + len))});
        pos += len;
    }
    return true;
}

std::string str(const Bytes &b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(ServerPolicy, BuiltInSetReadsAsAClientNeedsIt)
{
    PolicySet p = builtinPolicy(WireDate{2024, 1, 2, 3, 4, 5});
    std::string why;
    ASSERT_TRUE(validatePolicy(p, why)) << why;
    Bytes stream = encodePolicyStream(p);
    std::vector<Item> top;
    ASSERT_TRUE(items(stream, top));

    std::string defaultName;
    uint32_t defaultId = 0, graceId = 0;
    // Set when the default class's name arrives while no class has been counted yet. A client
    // reading the stream once from the front then knows the name before it meets the class.
    bool defaultSeenBeforeClasses = false;
    std::map<std::string, std::string> destinations;
    int classes = 0, withoutBackup = 0;
    bool defaultClassFound = false;
    for (const Item &t : top) {
        if (t.type == 2030) {
            EXPECT_EQ(t.data, (Bytes{0x07, 0xE8, 1, 2, 3, 4, 5}));
        }
        if (t.type == 2040) {
            defaultName = str(t.data);
            defaultSeenBeforeClasses = classes == 0;
        }
        if (t.type == 2050)
            defaultId = getU32(t.data.data());
        if (t.type == 2060)
            graceId = getU32(t.data.data());
        if (t.type != 3000)
            continue;
        classes++;
        std::vector<Item> sub;
        ASSERT_TRUE(items(t.data, sub));
        std::string name;
        uint32_t id = 0;
        bool backup = false;
        for (const Item &s : sub) {
            if (s.type == 3010)
                name = str(s.data);
            if (s.type == 3020)
                id = getU32(s.data.data());
            if (s.type != 4000 && s.type != 4001)
                continue;
            // Third level of nesting: set, class, copy group. Collecting the fields in a map lets
            // the checks below ask which ones are present, whatever their order.
            std::vector<Item> g;
            ASSERT_TRUE(items(s.data, g));
            std::map<uint16_t, Bytes> f;
            for (const Item &x : g)
                f[x.type] = x.data;
            EXPECT_NE(getU32(f[4020].data()), 0u);
            EXPECT_EQ(getU16(f[4030].data()), 0u);  // frequency 0
            EXPECT_EQ(f[4090], Bytes{2});           // shared static
            EXPECT_EQ(f[4100], Bytes{1});           // modified
            EXPECT_FALSE(f[4110].empty());
            // The two kinds of copy group are told apart by their fields: 4000 must have 4040 and
            // 4070 but no 4080, while 4001 must have 4080 and no 4040.
            if (s.type == 4000) {
                backup = true;
                EXPECT_TRUE(f.count(4040) && f.count(4070));
                EXPECT_FALSE(f.count(4080));
                destinations[name] = str(f[4110]);
            } else {
                EXPECT_TRUE(f.count(4080));
                EXPECT_FALSE(f.count(4040));
            }
        }
        EXPECT_NE(id, 0u);
        if (!backup)
            withoutBackup++;
        // The default class must exist in the stream and must have a backup copy group.
        if (name == defaultName) {
            defaultClassFound = true;
            EXPECT_TRUE(backup);
        }
    }
    EXPECT_TRUE(defaultSeenBeforeClasses);
    EXPECT_TRUE(defaultClassFound);
    EXPECT_GE(classes, 3);
    // Exactly one class comes without a backup group, so the built-in set also contains that case
    // for a client to deal with.
    EXPECT_EQ(withoutBackup, 1);
    EXPECT_NE(defaultId, 0u);
    EXPECT_NE(graceId, 0u);
    EXPECT_NE(defaultId, graceId);
    ASSERT_EQ(destinations.size(), 2u);
    // Only classes with a backup group were entered. With two entries, begin and rbegin are those
    // two classes, and their destinations must differ.
    EXPECT_NE(destinations.begin()->second, destinations.rbegin()->second);
    EXPECT_LE(stream.size(), kPolicyStreamLimit);
}

TEST(ServerPolicy, TextFormRoundTrips)
{
    PolicySet p = builtinPolicy(WireDate{2024, 1, 2, 3, 4, 5});
    // These values differ from the built-in ones, for example mode 2 instead of 1. A field that
    // the text form dropped would come back as the default and show up in the comparison.
    p.classes[1].smText = "some text";
    p.classes[1].smFlag = true;
    p.classes[1].backup->mode = 2;
    p.classes[1].backup->serialization = 4;
    PolicySet q;
    std::string why;
    ASSERT_TRUE(parsePolicyText(policyText(p), q, why)) << why;
    // Equal streams show that a client would see the same set; equal texts show that writing the
    // parsed set again changes nothing.
    EXPECT_EQ(encodePolicyStream(q), encodePolicyStream(p));
    EXPECT_EQ(policyText(q), policyText(p));
}

TEST(ServerPolicy, RefusesSetsAClientCouldNotUse)
{
    auto base = [] { return builtinPolicy(WireDate{2024, 1, 1, 0, 0, 0}); };
    struct Case {
        const char *what;
        std::function<void(PolicySet &)> spoil;
    };
    // Each entry spoils one thing in a set that is otherwise valid, so a refusal can be traced to
    // the rule it names.
    const Case cases[] = {
        {"no default class", [](PolicySet &p) { p.defaultClass = "NOSUCH"; }},
        {"duplicate class id", [](PolicySet &p) { p.classes[2].id = p.classes[1].id; }},
        {"class id is the grace id", [](PolicySet &p) { p.classes[2].id = p.graceClassId; }},
        {"zero copy group id", [](PolicySet &p) { p.classes[0].archive->id = 0; }},
        {"duplicate copy group id",
         [](PolicySet &p) { p.classes[1].backup->id = p.classes[0].backup->id; }},
        {"mode 3", [](PolicySet &p) { p.classes[0].backup->mode = 3; }},
        {"lower-case class", [](PolicySet &p) { p.classes[1].name = "big"; }},
        {"class named DEFAULT", [](PolicySet &p) { p.classes[1].name = "DEFAULT"; }},
        {"blank in destination", [](PolicySet &p) { p.classes[0].backup->destination = "A B"; }},
        {"does not fit one verb",
         [](PolicySet &p) {
             // 200 classes with 200 characters of description each come to more than 40000 bytes.
             // Names and ids are all made different, so that the size and not a duplicate is the
             // reason for the refusal.
             for (int i = 0; i < 200; i++) {
                 MgmtClass c = p.classes[0];
                 c.name = "C" + std::to_string(i);
                 c.id = 1000 + static_cast<uint32_t>(i);
                 c.description = std::string(200, 'd');
                 c.backup->id = 5000 + static_cast<uint32_t>(i);
                 c.archive->id = 9000 + static_cast<uint32_t>(i);
                 p.classes.push_back(c);
             }
         }},
    };
    for (const Case &c : cases) {
        // A new set for every case keeps the damage done by one from reaching the next.
        PolicySet p = base();
        c.spoil(p);
        std::string why;
        EXPECT_FALSE(validatePolicy(p, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(ServerPolicy, TextErrorsNameTheirLine)
{
    PolicySet p;
    std::string why;
    EXPECT_FALSE(parsePolicyText("domain D\nbogus 1\n", p, why));
    EXPECT_NE(why.find("line 2"), std::string::npos) << why;
    EXPECT_FALSE(parsePolicyText("class A\n  backup-group X\n  backup-group Y\n", p, why));
    EXPECT_NE(why.find("line 3"), std::string::npos) << why;
    // 99999999999 is larger than 4294967295, the most a 32-bit id can hold. It has to be refused
    // and not wrapped to a smaller number.
    EXPECT_FALSE(parsePolicyText("class A\n  id 99999999999\n", p, why));
    EXPECT_NE(why.find("line 2"), std::string::npos) << why;
}
