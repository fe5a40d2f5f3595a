// Range reads of backup versions against a model: every version whose names match a
// pattern is handed over, in answer order, whatever the page boundaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "server/pattern.h"
#include "server/store.h"

using namespace srv;

namespace {

// Compares narrowed reads of the store with a model that reads everything and filters it by name.
// patternRange turns a name pattern into bounds, the store reads within those bounds, and
// nameMatches then drops rows that lie inside the bounds but don't match. Model and narrowed read
// are compared as lists of strings, so a missing row, a repeated row and a different order all
// fail. An empty pattern matches just the empty name here, without asking wildMatch.
bool nameMatches(const std::string &pattern, const std::string &s)
{
    return pattern.empty() ? s.empty() : wildMatch(pattern, s);
}

// The object id tells apart versions that share file space, names and type; the text form makes a
// failed comparison readable.
std::string key(const BackupVersionRecord &v)
{
    return std::to_string(v.key.fsId) + "|" + v.key.hl + "|" + v.key.ll + "|" +
           std::to_string(v.key.type) + "|" + std::to_string(v.objectId);
}

}  // namespace

// Pins down the bounds themselves. Without a wildcard the range is exact and low is the whole
// name. Otherwise low is the literal text before the first wildcard, and high is that text with
// its last byte raised by one: "/a/" gives "/a0", as '0' follows '/'.
TEST(VersionRange, PatternRangesCoverEveryMatch)
{
    struct Case {
        std::string pattern, low, high;
        bool exact;
    };
    // A byte 0xFF can't be raised, so it is dropped and the byte before it is raised: "/\xff\xff"
    // gives "0". If nothing is left to raise, as with "\xff" alone, high stays empty, which means
    // no upper bound.
    const Case cases[] = {
        {"/a/", "/a/", "", true},
        {"", "", "", true},
        {"/a/\x18", "/a/", "/a0", false},
        {"\x18", "", "", false},
        {"/a\x19/", "/a", "/b", false},
        {std::string("/\xff\xff\x18"), "/\xff\xff", "0", false},
        {std::string("\xff\x18"), "\xff", "", false},
    };
    for (const Case &k : cases) {
        std::string low, high;
        bool exact = false;
        patternRange(k.pattern, low, high, exact);
        EXPECT_EQ(low, k.low) << k.pattern;
        EXPECT_EQ(high, k.high) << k.pattern;
        EXPECT_EQ(exact, k.exact) << k.pattern;
    }
}

// Fills two nodes with overlapping names, then runs each query twice: as a full read filtered
// here, and as a range read through forEachVersion.
TEST(VersionRange, RangeReadsMatchAFilteredFullRead)
{
    const char *base = getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/hvkserv-range-XXXXXX";
    // mkdtemp writes into its argument and needs the terminating zero, hence the copy into a
    // vector.
    std::vector<char> b(t.begin(), t.end());
    b.push_back('\0');
    ASSERT_NE(mkdtemp(b.data()), nullptr);
    std::string dir = b.data();
    {
        Store s(dir + "/st");
        NodeRecord n;
        n.name = "N";
        n.passwordKey = Bytes(8, 1);
        s.addNode(n);
        n.name = "OTHER";
        s.addNode(n);
        FileSpaceRecord f;
        f.node = "N";
        f.name = "/one";
        f.type = "EXT4";
        f.delimiter = '/';
        uint32_t one = s.addFileSpace(f);
        f.name = "/two";
        uint32_t two = s.addFileSpace(f);
        f.node = "OTHER";
        f.name = "/one";
        // The same file space name as N's first, but under OTHER. The last check reads this id as
        // node N and expects no rows.
        uint32_t foreign = s.addFileSpace(f);
        // Directories whose names are prefixes of each other, a byte 0xFF in a name, and
        // enough rows (one object with more than a page of versions) to cross pages.
        const std::vector<std::string> dirs = {"/", "/a/", "/a/b/", "/ab/", "/a\xff/", "/b/"};
        std::mt19937 rng(7);
        {
            Store::Txn txn(s);
            int64_t when = 1000;
            for (uint32_t fs : {one, two, foreign})
                for (const std::string &d : dirs)
                    for (int i = 0; i < 40; i++) {
                        BackupVersionRecord v;
                        v.node = fs == foreign ? "OTHER" : "N";
                        // Forty rows drawn from thirty names make names repeat in every directory.
                        v.key = {fs, d, "f" + std::to_string(rng() % 30), uint8_t(1 + rng() % 2)};
                        v.inserted = when++;
                        v.attr = Bytes(4, 1);
                        s.addBackupVersion(v);
                    }
            // These rows agree in every part of the key, so only the object id separates them, and
            // a page can end in the middle of one object.
            for (int i = 0; i < 700; i++) {
                BackupVersionRecord v;
                v.node = "N";
                v.key = {one, "/a/", "many", 1};
                v.inserted = when++;
                v.attr = Bytes(4, 1);
                s.addBackupVersion(v);
            }
            txn.commit();
        }
        struct Query {
            uint32_t fs;
            std::string hl, ll;
            bool active;
        };
        // The queries with an empty ll match no row, since every stored name has at least one
        // character; both lists must then be empty.
        const Query queries[] = {
            {one, "/a/", "\x18", false},  {one, "/a/", "f1\x18", false},
            {one, "/a/", "many", false},  {one, "/a/", "many", true},
            {0, "/a/\x18", "\x18", false}, {0, "\x18", "\x18", true},
            {two, "/", "", false},        {two, "/a\xff/", "\x18", false},
            {0, "/a\x19/", "f\x19", false}, {one, "/a/", "", false},
        };
        for (const Query &q : queries) {
            SCOPED_TRACE(q.hl + " " + q.ll);
            std::vector<std::string> model, got;
            // The full read also sets the expected order, as the lists are compared element by
            // element.
            for (const BackupVersionRecord &v : s.backupVersions("N", q.fs))
                if (nameMatches(q.hl, v.key.hl) && nameMatches(q.ll, v.key.ll) &&
                    (!q.active || v.active))
                    model.push_back(key(v));
            VersionRange r;
            r.node = "N";
            r.fsId = q.fs;
            patternRange(q.hl, r.hlLow, r.hlHigh, r.hlExact);
            // Bounds on ll select one unbroken run of rows only while hl is fixed. With a pattern
            // in hl they are left unset, and nameMatches alone sorts out ll.
            if (r.hlExact) {
                patternRange(q.ll, r.llLow, r.llHigh, r.llExact);
                // A leading wildcard leaves low empty, and there is nothing to narrow by. "f1\x18"
                // gives "f1" to "f2" and sets the range; "\x18" sets neither flag.
                r.llRange = !r.llExact && !r.llLow.empty();
            }
            r.activeOnly = q.active;
            s.forEachVersion(r, [&](BackupVersionRecord &v) {
                EXPECT_EQ(v.node, "N");
                // The bounds know only the text before the first wildcard: for "/a\x19/" rows of
                // "/a/b/" arrive too, and the full pattern has to decide on them.
                if (nameMatches(q.hl, v.key.hl) && nameMatches(q.ll, v.key.ll))
                    got.push_back(key(v));
                // Returning true keeps the read going to the end of the range.
                return true;
            });
            EXPECT_EQ(got, model);
        }
        // A file space of another node is never read through this node.
        VersionRange r;
        r.node = "N";
        r.fsId = foreign;
        size_t seen = 0;
        // The callback returns true on each call, so seen stays 0 only if no row is handed over,
        // although OTHER has 240 rows in that file space.
        s.forEachVersion(r, [&](BackupVersionRecord &) { return ++seen > 0; });
        EXPECT_EQ(seen, 0u);
    }
    std::error_code ec;
    // Runs after the store's scope has closed; the error_code form reports a failed removal there
    // instead of throwing.
    std::filesystem::remove_all(dir, ec);
}

// The same comparison for archive copies, where the range read returns a list and the bounds apply
// to hl alone.
TEST(VersionRange, ArchiveRangeReadsMatchAFilteredFullRead)
{
    const char *base = getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/hvkserv-arange-XXXXXX";
    std::vector<char> b(t.begin(), t.end());
    b.push_back('\0');
    ASSERT_NE(mkdtemp(b.data()), nullptr);
    std::string dir = b.data();
    {
        Store s(dir + "/st");
        NodeRecord n;
        n.name = "N";
        n.passwordKey = Bytes(8, 1);
        s.addNode(n);
        n.name = "OTHER";
        s.addNode(n);
        FileSpaceRecord f;
        f.node = "N";
        f.name = "/one";
        f.type = "EXT4";
        f.delimiter = '/';
        uint32_t one = s.addFileSpace(f);
        f.name = "/two";
        uint32_t two = s.addFileSpace(f);
        f.node = "OTHER";
        f.name = "/one";
        uint32_t foreign = s.addFileSpace(f);
        // The empty directory is there for the empty pattern, which would otherwise match nothing
        // and fail the check for a non-empty model.
        const std::vector<std::string> dirs = {"/", "/a/", "/a/b/", "/ab/", "/a\xff/", "/b/", ""};
        std::mt19937 rng(11);
        int64_t when = 1000;
        for (uint32_t fs : {one, two, foreign})
            for (const std::string &d : dirs)
                for (int i = 0; i < 12; i++) {
                    ArchiveCopyRecord a;
                    a.node = fs == foreign ? "OTHER" : "N";
                    // Five names and two types make ten combinations, so twelve rows repeat at
                    // least one of them in every directory.
                    a.key = {fs, d, "f" + std::to_string(rng() % 5), uint8_t(1 + rng() % 2)};
                    a.description = i % 2 ? "d1" : "d2";
                    a.inserted = when++;
                    a.attr = Bytes(4, 1);
                    s.addArchiveCopy(a);
                }
        // Hides the function of the same name above, which takes backup versions.
        auto key = [](const ArchiveCopyRecord &a) {
            return std::to_string(a.key.fsId) + "|" + a.key.hl + "|" + a.key.ll + "|" +
                   std::to_string(a.key.type) + "|" + std::to_string(a.objectId);
        };
        // No wildcard, a prefix then 0x18, 0x18 first, 0x19 inside, a 0xFF before the wildcard,
        // the empty name.
        const std::pair<uint32_t, std::string> patterns[] = {
            {one, "/a/"}, {0, "/a/\x18"}, {two, "\x18"}, {0, "/a\x19/"}, {one, "/a\xff\x18"},
            {0, ""},      {one, "/a/b/"}, {0, "/\x18/"},
        };
        for (const auto &[fs, hl] : patterns) {
            SCOPED_TRACE(hl);
            std::vector<std::string> model, got;
            for (const ArchiveCopyRecord &a : s.archiveCopies("N", fs))
                if (nameMatches(hl, a.key.hl))
                    model.push_back(key(a));
            std::string low, high;
            bool exact = false;
            // "/a\xff\x18" gives "/a\xff" to "/b": the 0xFF is dropped and 'a' is raised. "\x18"
            // gives two empty bounds, so the whole file space is read.
            patternRange(hl, low, high, exact);
            for (const ArchiveCopyRecord &a : s.archiveCopies("N", fs, low, high, exact)) {
                EXPECT_EQ(a.node, "N");
                if (nameMatches(hl, a.key.hl))
                    got.push_back(key(a));
            }
            // Two empty lists would agree without proving anything, so each pattern must match
            // some row.
            EXPECT_FALSE(model.empty());
            EXPECT_EQ(got, model);
        }
        // Another node's file space is never read through this node.
        EXPECT_TRUE(s.archiveCopies("N", foreign, "/a/", "", true).empty());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
