// Restore and retrieve verbs: no-query restore name lists, ObjRtrv limits, the restartable-restore list and cancel, and the drains.
#include "common/cu/curestvb.h"
#include "objverbs.h"

namespace {

using RestoreVerbTest = VerbPlayTest;

nqrOptions_t newRestore()
{
    nqrOptions_t o;
    memset(&o, 0, sizeof(o));
    o.objType = CU_NQR_ANY_TYPE;
    o.opt1 = 2;
    o.opt2 = 2;
    o.txnByteLimit = 25600;
    o.confirmFileSize = 1000;
    return o;
}

TEST_F(RestoreVerbTest, NoQueryRestoreGoldenVerb)
{
    SpecHolder s("/home", "/home/u", "/*", 7);
    nqrOptions_t o = newRestore();
    const uint8 info[3] = {1, 2, 3};
    ASSERT_EQ(0u, cuNoQryRestore(sess, s.spec, "node1", nullptr, &o, 1, info, 3, nullptr));
    Bytes want = cat({Bytes{0x00, 80, 83, 0xA5, 0, 0, 0, 5}, be32(7), Bytes{5, 0, 5, 0, 1}, Bytes(7, 0),
                      Bytes{0, 0, 0, 2, 0, 1, 0, 6, 2, 1}, be32(25600), be32(1000), Bytes{0, 19, 0, 3},
                      Bytes(12, 0), txt("NODE1"), Bytes{0x18}, Bytes{0, 8}, txt("/home/u/"), Bytes{0, 1, 0x18},
                      Bytes{1, 2, 3}});
    EXPECT_EQ(want, gPlayer.fromClient.at(0));
}

TEST_F(RestoreVerbTest, NoQueryRestoreNameLists)
{
    struct Case {
        const char *hl, *ll;
        Bytes list;
    } cases[] = {
        {"/home/u*", "/x", cat({Bytes{0, 8}, txt("/home/u"), Bytes{0x18, 0, 1, 'x'}})},
        {"", "/a", Bytes{0, 1, '/', 0, 1, 'a'}},
        {"/d", "b?", Bytes{0, 3, '/', 'd', '/', 0, 2, 'b', 0x19}},
    };
    nqrOptions_t o = newRestore();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hl);
        gPlayer = VerbPlayer();
        SpecHolder s("/", c.hl, c.ll, 7);
        ASSERT_EQ(0u, cuNoQryRestore(sess, s.spec, "N", "me", &o, 0, nullptr, 0, nullptr));
        const Bytes &v = gPlayer.fromClient.at(0);
        EXPECT_EQ(0, v[33]);
        EXPECT_EQ((Bytes{0, 3}), Bytes(v.begin() + 30, v.begin() + 32));   // behind "N" and "me"
        EXPECT_EQ(c.list, Bytes(v.begin() + 58 + 3, v.end()));
    }
}

TEST_F(RestoreVerbTest, ObjRtrvIdsAndItsLimit)
{
    const uint64 ids[3] = {0x0000000100000002ull, 3, 0xFFFFFFFF00000000ull};
    ASSERT_EQ(0u, cuObjRtrv(sess, ids, 3, 11, 2));
    Bytes want = cat({Bytes{0x00, 34, 72, 0xA5, 11, 2, 0, 0, 0, 24}, be32(1), be32(2), be32(0), be32(3),
                      be32(0xFFFFFFFF), be32(0)});
    EXPECT_EQ(want, gPlayer.fromClient.at(0));

    std::vector<uint64> many(4096, 1);
    EXPECT_EQ(0u, cuObjRtrv(sess, many.data(), 4095, 11, 0));
    EXPECT_EQ(10u + 8 * 4095, gPlayer.fromClient.at(1).size());
    EXPECT_EQ(RC_INVALID_PARM, cuObjRtrv(sess, many.data(), 4096, 11, 0));
    EXPECT_EQ(RC_INVALID_PARM, cuObjRtrv(sess, many.data(), 0, 11, 0));
    EXPECT_EQ(2u, gPlayer.fromClient.size());
}

Bytes restEntry(const Bytes &fs, const Bytes &owner, const Bytes &info)
{
    return VerbBuild(99, 65).item(4, fs).u32(8, 7).u8(12, 5).item(13, owner).date(17, 2026, 4, 1)
        .date(24, 2026, 3, 1).u8(31, 4).u8(32, 3).u8(33, 5).u8(34, 1).u8(39, 2).u32(41, 100).u32(45, 200)
        .item(49, info).u32(53, 77).done();
}

TEST_F(RestoreVerbTest, RestartableRestoresListedAndCancelled)
{
    ASSERT_EQ(0u, cuRestQry(sess, "n1", nullptr));
    EXPECT_EQ((Bytes{0x00, 23, 98, 0xA5, 0, 0, 0, 2, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'N', '1', 0x18}),
              gPlayer.fromClient.at(0));

    serverSends(restEntry(txt("/home"), Bytes{0x18}, Bytes{9, 8}));
    serverSends(restEntry(Bytes(40, 'f'), txt("me"), Bytes{}));     // name too long: refused
    serverSends(endTxn(2, 2));
    char fs[32], owner[65];
    nqrOptions_t r;
    const uint8 *info = nullptr;
    uint16 infoLen = 0;
    ASSERT_EQ(0u, cuGetRestQryResp(sess, fs, sizeof(fs), owner, sizeof(owner), &r, &info, &infoLen));
    EXPECT_STREQ("/home", fs);
    EXPECT_STREQ("*", owner);
    EXPECT_EQ(5, r.objType);
    EXPECT_EQ(4, r.identDate.mon);
    EXPECT_EQ(3, r.pitDate.mon);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), (Bytes{r.opt1, r.opt2, r.opt3, r.opt4, r.opt5}));
    EXPECT_EQ(100u, r.txnByteLimit);
    EXPECT_EQ(200u, r.confirmFileSize);
    EXPECT_EQ(77u, r.restartId);
    ASSERT_EQ(2u, infoLen);
    EXPECT_EQ((Bytes{9, 8}), Bytes(info, info + 2));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuGetRestQryResp(sess, fs, sizeof(fs), owner, sizeof(owner), &r, &info, &infoLen));
    EXPECT_EQ(nullptr, info);
    EXPECT_EQ(2u, cuGetRestQryResp(sess, fs, sizeof(fs), owner, sizeof(owner), &r, &info, &infoLen));

    gPlayer = VerbPlayer();
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuCancelRestore(sess, r.restartId, &r.identDate));
    Bytes cancel = cat({Bytes{0x00, 26, 100, 0xA5}, be32(77), Bytes{0x07, 0xEA, 4, 1, 12, 30, 15}, Bytes(11, 0)});
    EXPECT_EQ(cancel, gPlayer.fromClient.at(1));
}

TEST_F(RestoreVerbTest, DrainsAnswerWhatTheyMustAndStopAtTheEnd)
{
    Bytes data = shortVerb(7, Bytes(100, 0xAB));
    Bytes extended = cat({Bytes{0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 20}, Bytes(8, 0xCD)});
    Bytes mediaMount = shortVerb(87, {});
    for (uint32 nqr : {0u, 1u}) {
        SCOPED_TRACE(nqr);
        gPlayer = VerbPlayer();
        sess->sessSetBool(sess, SATTR_NQRFLAG, nqr);
        for (const Bytes &v : {shortVerb(9, {}), data, extended, shortVerb(9, {}), mediaMount, endTxn(1, 0),
                               shortVerb(9, {}), shortVerb(85, {1}), data})
            serverSends(v);
        ASSERT_EQ(0u, cuFlushServer(sess));
        std::vector<Bytes> want(3, Bytes{0, 7, 86, 0xA5, 2, 0, 0});
        want.insert(want.begin() + 2, Bytes{0, 6, 84, 0xA5, 2, 0});
        if (nqr)
            want.insert(want.begin() + 2, Bytes{0, 5, 88, 0xA5, 2});
        EXPECT_EQ(want, gPlayer.fromClient);
        EXPECT_EQ(1u, gPlayer.toClient.size());               // the verb after the end stays unread
    }

    gPlayer = VerbPlayer();
    for (const Bytes &v : {data, shortVerb(9, {}), extended, endTxn(2, 2), data})
        serverSends(v);
    ASSERT_EQ(0u, cuFlushServerStream(sess));
    EXPECT_EQ((std::vector<Bytes>{Bytes{0, 5, 10, 0xA5, 2}}), gPlayer.fromClient);
    EXPECT_EQ(1u, gPlayer.toClient.size());
    gPlayer.toClient.clear();
    EXPECT_EQ(RC_COMM_FAILED, cuFlushServerStream(sess));
    serverSends(Bytes{0, 4, 9, 0x00});                        // no verb: wrong magic byte
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuFlushServer(sess));
}

}  // namespace
