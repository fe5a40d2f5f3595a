// Test helpers for the policy tests: policy-set item streams built byte by byte, and a fixture that loads one.
#pragma once
#include <string>
#include "test/common/cu/verbplay.h"
#include "common/pol/polobj.h"

// One item: u16 length including the 4 header bytes, u16 type, data.
inline Bytes item(uint16 type, const Bytes &data)
{
    return cat({be16((uint32)data.size() + 4), be16(type), data});
}
inline Bytes textItem(uint16 type, const std::string &s) { return item(type, txt(s)); }

struct BackupCG {
    std::string name = "BCG";
    uint32 id = 21;
    uint16 freq = 0, verExists = 2, verDeleted = 1, retExtra = 30, retOnly = 60;
    uint8 serial = 2, mode = 1;
    std::string dest = "BACKUPPOOL";
};
struct ArchiveCG {
    std::string name = "ACG";
    uint32 id = 22;
    uint16 freq = 0, retention = 365;
    uint8 serial = 2, mode = 1;
    std::string dest = "ARCHIVEPOOL";
};

inline Bytes backupItem(const BackupCG &b)
{
    return item(4000, cat({textItem(4010, b.name), item(4020, be32(b.id)), item(4030, be16(b.freq)),
                           item(4040, be16(b.verExists)), item(4050, be16(b.verDeleted)),
                           item(4060, be16(b.retExtra)), item(4070, be16(b.retOnly)),
                           item(4090, {b.serial}), item(4100, {b.mode}), textItem(4110, b.dest)}));
}
inline Bytes archiveItem(const ArchiveCG &a)
{
    return item(4001, cat({textItem(4010, a.name), item(4020, be32(a.id)), item(4030, be16(a.freq)),
                           item(4080, be16(a.retention)), item(4090, {a.serial}), item(4100, {a.mode}),
                           textItem(4110, a.dest)}));
}
// A class with its name and id, then whatever further sub-items the test adds.
inline Bytes classItem(const std::string &name, uint32 id, const Bytes &more = {})
{
    return item(3000, cat({textItem(3010, name), item(3020, be32(id)), textItem(3030, name + " class"),
                           item(3040, {3}), item(3050, be16(0)), item(3060, {0}), more}));
}

// Domain, set name, date, default name STANDARD, default-class id 1, grace id 9 (30, 365).
inline Bytes headerItems(const std::string &defaultName = "STANDARD")
{
    return cat({textItem(2010, "STANDARD"), textItem(2020, "ACTIVE"),
                item(2030, Bytes{0x07, 0xD0, 1, 2, 3, 4, 5}), textItem(2040, defaultName),
                item(2050, be32(1)), item(2060, be32(9)), item(2070, be16(30)), item(2080, be16(365))});
}

// The stand-in server's built-in set: STANDARD (2) and BIGFILES (3) with both groups, ARCHONLY
// (4) with an archive group only.
inline Bytes standardSet()
{
    BackupCG b2{"STANDARD", 21}, b3{"STANDARD", 31};
    b3.dest = "BIGPOOL";
    ArchiveCG a2{"STANDARD", 22}, a3{"STANDARD", 32}, a4{"STANDARD", 42};
    a3.dest = "BIGARCHPOOL";
    return cat({headerItems(), classItem("STANDARD", 2, cat({backupItem(b2), archiveItem(a2)})),
                classItem("BIGFILES", 3, cat({backupItem(b3), archiveItem(a3)})),
                classItem("ARCHONLY", 4, archiveItem(a4))});
}

inline Bytes psqResp(const Bytes &set) { return itemVerb(161, 8, set); }

// A session and its policy object, with the answer to one policy query scripted.
class PolicyTest : public VerbPlayTest {
protected:
    PolicyObject *pol = nullptr;

    void SetUp() override
    {
        VerbPlayTest::SetUp();
        pol = sess->sessGetPolicy(sess);
        ASSERT_NE(nullptr, pol);
    }

    // Scripts the answer and runs the query for the own node.
    RetCode load(const Bytes &set, const char *node = nullptr)
    {
        serverSends(psqResp(set));
        serverSends(endTxn(1, 0));
        return pol->psqSendQuery(pol, sess, node);
    }
};
