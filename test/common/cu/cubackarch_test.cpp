// Backup and archive verbs: the bytes of every builder, the delimiter rule on the way out, and refusal of objects that do not fit.
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "objverbs.h"

namespace {

using ObjVerbTest = VerbPlayTest;

TEST_F(ObjVerbTest, BackInsCarriesTheDelimiterAtThePathsEnd)
{
    SpecHolder s("/", "/u", "/a.txt", 7);
    Bytes attr = ownAttribBlock();
    ASSERT_EQ(97u, attr.size());
    ASSERT_EQ(0u, cuBackIns(sess, s.spec, 1, 0x11, 0x22, "root", attr.data(), 97, (1ull << 32) | 9, 2));
    ASSERT_EQ(1u, gPlayer.fromClient.size());
    Bytes want = cat({Bytes{0x00, 152, 141, 0xA5}, be32(7), Bytes{1, 0, 0, 0, 3, 0, 3, 0, 5}, be32(0x22),
                      be32(0x11), Bytes{0, 8, 0, 4, 0, 12, 0, 97}, be32(1), be32(9), Bytes{0, 2},
                      txt("/u/a.txt"), txt("root"), attr});
    EXPECT_EQ(want, gPlayer.fromClient[0]);
}

TEST_F(ObjVerbTest, UpdateRebindAndDeleteLayouts)
{
    SpecHolder s("/", "/u", "/a.txt", 7);
    Bytes attr = ownAttribBlock();
    // No owner: the attribute block follows the names directly.
    ASSERT_EQ(0u, cuBackUpd(sess, s.spec, 1, 0x22, nullptr, attr.data(), 97, CU_BACKUPD_ATTRIBS));
    Bytes upd = cat({Bytes{0x00, 136, 145, 0xA5}, be32(7), Bytes{1, 0, 0, 0, 3, 0, 3, 0, 5}, be32(0x22),
                     Bytes{0, 2, 0, 8, 0, 0, 0, 8, 0, 97}, txt("/u/a.txt"), attr});
    EXPECT_EQ(upd, gPlayer.fromClient.at(0));

    ASSERT_EQ(0u, cuBackRebind(sess, s.spec, 2, 0x22, 0x33));
    Bytes rebind = cat({Bytes{0x00, 33, 144, 0xA5}, be32(7), Bytes{2, 0, 0, 0, 3, 0, 3, 0, 5}, be32(0x22),
                        be32(0x33), txt("/u/a.txt")});
    EXPECT_EQ(rebind, gPlayer.fromClient.at(1));

    // Type 5 takes no delimiter adjust: the pairs cover the names as given.
    ASSERT_EQ(0u, cuBackDel(sess, s.spec, 5, 0x22));
    Bytes del = cat({Bytes{0x00, 29, 140, 0xA5}, be32(7), Bytes{5, 0, 0, 0, 2, 0, 2, 0, 6}, be32(0x22),
                     txt("/u/a.txt")});
    EXPECT_EQ(del, gPlayer.fromClient.at(2));

    ASSERT_EQ(0u, cuBackActiveQry(sess, 7, 255));
    EXPECT_EQ(cat({Bytes{0x00, 9, 96, 0xA5}, be32(7), Bytes{255}}), gPlayer.fromClient.at(3));
}

TEST_F(ObjVerbTest, BackQryPatternsOwnerAndDate)
{
    // A name pattern without its delimiter gets one put in after the path.
    SpecHolder s("/", "/home", "*", 7);
    nfDate pit;
    dateSetMinusInfinite(&pit);
    ASSERT_EQ(0u, cuBackQry(sess, "node1", s.spec, 255, 0, 0, "", CU_STATE_ACTIVE, 2, &pit));
    Bytes want = cat({Bytes{0x00, 56, 71, 0xA5, 0, 0, 0, 5}, be32(7), Bytes{255, 0, 5, 0, 6, 0, 11, 0, 1},
                      be32(0), be32(0), Bytes{0, 12, 0, 1, 1, 0, 2}, Bytes(7, 0), txt("NODE1"),
                      txt("/home/"), Bytes{0x18}, Bytes{0x18}});
    EXPECT_EQ(want, gPlayer.fromClient.at(0));

    // A name pattern with its delimiter lends it to the path; path and name keep their case.
    SpecHolder t("/", "/Home", "/a?c", 7);
    ASSERT_EQ(0u, cuBackQry(sess, "n", t.spec, 1, 0, 0, "Bob", 3, 1, nullptr));
    const Bytes &q = gPlayer.fromClient.at(1);
    EXPECT_EQ((Bytes{0, 1, 0, 6, 0, 7, 0, 3}), Bytes(q.begin() + 13, q.begin() + 21));
    EXPECT_EQ(cat({txt("N/Home/a"), Bytes{0x19}, txt("cBob")}), Bytes(q.begin() + 43, q.end()));
}

TEST_F(ObjVerbTest, ArchiveVerbs)
{
    ASSERT_EQ(0u, cuArchDel(sess, 0x0000000100000002ull));
    EXPECT_EQ((Bytes{0x00, 0x0C, 0x88, 0xA5, 0, 0, 0, 1, 0, 0, 0, 2}), gPlayer.fromClient.at(0));

    SpecHolder s("/", "/u", "/a.txt", 7);
    Bytes attr = ownAttribBlock();
    ASSERT_EQ(0u, cuArchIns(sess, s.spec, 1, 0x11, 0x22, nullptr, nullptr, attr.data(), 97, 5, 0));
    Bytes ins = cat({Bytes{0x00, 152, 137, 0xA5}, be32(7), Bytes{1, 0, 0, 0, 3, 0, 3, 0, 5}, be32(0x22),
                     be32(0x11), Bytes{0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 97}, be32(0), be32(5), Bytes{0, 0},
                     txt("/u/a.txt"), attr});
    EXPECT_EQ(ins, gPlayer.fromClient.at(1));

    // Against an EBCDIC server the node name and owner are converted, the description only has
    // its wildcards encoded and the object names stay as they are.
    sess->sessSetUint8(sess, SATTR_CODESET, 22);
    SpecHolder p("/", "/d", "/*", 7);
    ASSERT_EQ(0u, cuArchQry(sess, "a", p.spec, 255, 0, 0, nullptr, 2, nullptr, nullptr, nullptr, nullptr, "x*"));
    const Bytes &q = gPlayer.fromClient.at(2);
    ASSERT_EQ(67u + 1 + 3 + 1 + 1 + 2, q.size());
    EXPECT_EQ((Bytes{0, 0, 0, 1}), Bytes(q.begin() + 4, q.begin() + 8));
    EXPECT_EQ((Bytes{0, 1, 0, 3, 0, 4, 0, 1}), Bytes(q.begin() + 13, q.begin() + 21));
    EXPECT_EQ((Bytes{0xC1, '/', 'd', '/', 0x18, 0x18, 'x', 0x18}), Bytes(q.begin() + 67, q.end()));
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0}), Bytes(q.begin() + 41, q.begin() + 48));
    EXPECT_EQ((Bytes{0, 6, 0, 2}), Bytes(q.begin() + 62, q.begin() + 66));

    sess->sessSetUint8(sess, SATTR_CODESET, 21);
    ASSERT_EQ(0u, cuArchDescQry(sess, "node1", "", nullptr, nullptr, nullptr));
    Bytes desc = cat({Bytes{0x00, 52, 69, 0xA5, 0, 0, 0, 5, 0, 5, 0, 0, 0, 5, 0, 1}, Bytes(7, 0),
                      Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0}, Bytes(16, 0), txt("NODE1"), Bytes{0x18}});
    EXPECT_EQ(desc, gPlayer.fromClient.at(3));
}

TEST_F(ObjVerbTest, ObjectsThatDoNotFitAreRefusedUnsent)
{
    std::string longPath = "/" + std::string(33000, 'p');
    SpecHolder big("/", longPath.c_str(), "/a", 7);
    SpecHolder s("/", "/u", "/a", 7);
    Bytes attr(32760, 1);
    std::string owner(40000, 'o');
    EXPECT_EQ(RC_INVALID_PARM, cuBackIns(sess, big.spec, 1, 1, 1, "root", nullptr, 0, 0, 0));
    EXPECT_EQ(RC_INVALID_PARM, cuBackIns(sess, s.spec, 1, 1, 1, "root", attr.data(), (uint16)attr.size(), 0, 0));
    EXPECT_EQ(RC_INVALID_PARM, cuArchIns(sess, s.spec, 1, 1, 1, owner.c_str(), nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(RC_INVALID_PARM, cuBackDel(sess, big.spec, 1, 1));
    EXPECT_EQ(RC_INVALID_PARM, cuBackQry(sess, "N", big.spec, 1, 0, 0, nullptr, 1, 1, nullptr));
    // A name without the delimiter cannot lend it to the path.
    SpecHolder bare("/", "/u", "", 7);
    EXPECT_EQ(RC_INVALID_PARM, cuBackRebind(sess, bare.spec, 1, 1, 1));
    EXPECT_TRUE(gPlayer.fromClient.empty());
    // The same attribute block fits a verb of its own size.
    EXPECT_EQ(0u, cuBackIns(sess, s.spec, 1, 1, 1, "root", attr.data(), 32000, 0, 0));
}

}  // namespace
