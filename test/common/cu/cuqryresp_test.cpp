// Query-answer readers: objects delivered from each answer form, malformed answers skipped without reading past them, stream ends, attribute blocks.
#include "common/cu/cuqryresp.h"
#include "common/fio/fioattr.h"
#include "common/opt/optobj.h"
#include "common/pol/polbind.h"
#include "objverbs.h"

namespace {

// Feeds built answer verbs to the query readers and checks what they deliver: path, name, server
// attributes and the attribute record unpacked by NetToAttrib. The builders below lay out one
// answer form each, and tests damage their bytes to see the object skipped. One reader call goes
// on past skipped objects until it has a good one or meets the end. The buffers here set the size
// limits that some cases exceed. The fixture's option object is also published as optionObjectP
// while a test runs.
class QryRespTest : public VerbPlayTest {
protected:
    char path[1024];
    char name[256];
    uint32 fsID = 0;
    Attrib attrib;
    ServerAttrib sAttr;

    void SetUp() override
    {
        VerbPlayTest::SetUp();
        optionObjectP = opt;
    }
    void TearDown() override
    {
        // Cleared before the base fixture takes its objects down, so that the global does not
        // outlive the test's option object.
        optionObjectP = nullptr;
        VerbPlayTest::TearDown();
    }
    RetCode nextBackup() { return cuGetBackQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name), &attrib, &sAttr); }
};

// A plain backup answer for hl/ll (hl ends with the delimiter) with the block at the data's end.
Bytes backPlain(const Bytes &hl, const Bytes &ll, const Bytes &attr, uint32 id = 7)
{
    // The pairs for the names are at 9 and 13, and the size is split into a high word at 29 and a
    // low word at 33. This form has an object id of only two words, at 37 and 41.
    VerbBuild v(14, 66);
    v.u32(4, 3).u8(8, 1).item(9, hl).item(13, ll).u32(17, 0x22).u32(21, 0x11).item(25, txt("root"))
        .u32(29, 1).u32(33, 2).u32(37, 5).u32(41, id).u8(45, 0x10).u8(46, 1).date(47, 2026, 1, 2)
        .date(54, 2026, 1, 3).u8(61, 2);
    // The offset is taken after the items have been added, because they move the end of the data.
    // The block gets no length of its own.
    v.u16(62, v.dataOffset()).raw(attr);
    return v.done();
}

Bytes backEnhanced(const Bytes &hl, const Bytes &ll, const Bytes &attr)
{
    // The enhanced form carries all five words of the object id, 37 to 53, which shifts the state,
    // the dates and the block's offset behind them.
    VerbBuild v(89, 94);
    v.u32(4, 3).u8(8, 2).item(9, hl).item(13, ll).u32(17, 0x22).u32(21, 0x11).item(25, txt("root"))
        .u32(29, 0).u32(33, 9).u32(37, 10).u32(41, 11).u32(45, 12).u32(49, 13).u32(53, 14).u8(57, 0x10)
        .u8(58, 2).date(59, 2025, 6, 7).date(66, 2025, 6, 8).u8(73, 0);
    v.u16(74, v.dataOffset()).raw(attr);
    return v.done();
}

Bytes archPlain(const Bytes &hl, const Bytes &ll, const Bytes &desc, const Bytes &attr)
{
    // An archive answer adds a pair for the description at 60 and has its block offset at 65.
    VerbBuild v(13, 69);
    v.u32(4, 3).u8(8, 1).item(9, hl).item(13, ll).u32(17, 0x22).u32(21, 0x11).item(25, txt("root"))
        .u32(29, 0).u32(33, 4).u32(37, 1).u32(41, 2).u8(45, 0x20).date(46, 2024, 2, 3).date(53, 2030, 2, 3)
        .item(60, desc).u8(64, 0);
    v.u16(65, v.dataOffset()).raw(attr);
    return v.done();
}

TEST_F(QryRespTest, PlainAndEnhancedBackupAnswers)
{
    Bytes attr = ownAttribBlock(6, 1, 0x01, 4321, 1);
    serverSends(backPlain(txt("/u/"), txt("a.txt"), attr));
    serverSends(backEnhanced(txt("/u/d/"), txt(""), attr));
    serverSends(endTxn(1, 0));

    ASSERT_EQ(0u, nextBackup());
    EXPECT_EQ(3u, fsID);
    EXPECT_STREQ("/u", path);
    // The delimiter that ends the high-level name moves to the front of the low-level one: "/u/"
    // and "a.txt" become "/u" and "/a.txt".
    EXPECT_STREQ("/a.txt", name);
    EXPECT_EQ((1ull << 32) | 2, sAttr.size);
    EXPECT_EQ(1, sAttr.state);
    EXPECT_EQ(1, sAttr.objType);
    // A short id fills the last two words, and the three in front must be zero.
    const uint32 plainId[5] = {0, 0, 0, 5, 7};
    EXPECT_EQ(0, memcmp(plainId, sAttr.objId.word, sizeof(plainId)));
    EXPECT_EQ(2, sAttr.insDate.day);
    EXPECT_EQ(3, sAttr.expDate.day);
    // The two ids are stored in the verb the other way round, 0x22 first; different values expose
    // a mix-up.
    EXPECT_EQ(0x11u, attrib.mcId);
    EXPECT_EQ(0x22u, attrib.cgId);
    EXPECT_EQ(2, attrib.date.day);
    EXPECT_EQ((uint32)PB_KIND_SERVER, pbGetBindKind(&attrib));
    EXPECT_EQ(12, attrib.attrFormat);
    EXPECT_EQ(1, attrib.attrOrigin);
    // The size from the attribute block is kept apart from the size in the verb, which went to
    // sAttr.
    EXPECT_EQ(4321u, attrib.size);
    EXPECT_EQ(1, attrib.objType);
    EXPECT_EQ(4u, attrib.attrFlags & 0x7);           // block bit 0 is the record's bit 2
    EXPECT_EQ(0100644u, attrib.dep.mode);

    ASSERT_EQ(0u, nextBackup());
    EXPECT_STREQ("/u/d", path);
    // An empty low-level name still receives the delimiter.
    EXPECT_STREQ("/", name);
    const uint32 enhancedId[5] = {10, 11, 12, 13, 14};
    EXPECT_EQ(0, memcmp(enhancedId, sAttr.objId.word, sizeof(enhancedId)));
    EXPECT_EQ(2, sAttr.state);
    EXPECT_EQ(2, sAttr.objType);
    EXPECT_EQ(8, sAttr.expDate.day);
    EXPECT_EQ(9u, sAttr.size);

    EXPECT_EQ(RC_FINISHED, nextBackup());
}

TEST_F(QryRespTest, ActiveAnswerLeavesFileSpaceAndServerAttributes)
{
    VerbBuild v(97, 36);
    v.item(4, txt("/")).item(8, txt("x")).u32(12, 0x22).u32(16, 0x11).item(20, txt("me")).date(24, 2026, 5, 6);
    v.u16(32, v.dataOffset()).raw(ownAttribBlock());
    serverSends(v.done());
    // This answer form has no file space id, so the caller's value must survive.
    fsID = 99;
    ASSERT_EQ(0u, nextBackup());
    EXPECT_EQ(99u, fsID);
    // A high-level name of the delimiter alone gives the empty path.
    EXPECT_STREQ("", path);
    EXPECT_STREQ("/x", name);
    // The server attributes, by contrast, are cleared, so nothing from an earlier object can be
    // mistaken for this one's.
    ServerAttrib zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(0, memcmp(&zero, &sAttr, sizeof(zero)));
    EXPECT_EQ(6, attrib.date.day);
}

TEST_F(QryRespTest, MalformedObjectsAreSkippedAndTheNextOneDelivered)
{
    Bytes good = ownAttribBlock();
    Bytes outside = backPlain(txt("/u/"), txt("a"), good);
    // The low byte of the second pair's length, bytes 15 and 16.
    outside[16] = 250;                                          // ll runs past the verb
    Bytes blockOutside = backPlain(txt("/u/"), txt("a"), good);
    blockOutside[62] = 0x7F;                                    // block offset beyond the verb
    Bytes depCut = backPlain(txt("/u/"), txt("a"), good);
    // The length in the header is corrected to match the shorter verb. The verb is then consistent
    // in itself, and only the check of the block's inner parts can find the loss.
    depCut.resize(depCut.size() - 10);                          // dependent part cut short
    depCut[0] = (uint8)(depCut.size() >> 8);
    depCut[1] = (uint8)depCut.size();
    // 40 bytes behind the header are fewer than the 66-byte fixed part needs.
    Bytes fixedCut = shortVerb(14, Bytes(40, 0));
    // Without a high-level name there is no closing delimiter to split off, so a length of 0 is
    // refused.
    Bytes emptyPath = VerbBuild(14, 66).pair(9, 0, 0).pair(13, 0, 0).u16(62, 0).raw(good).done();
    // The last two cases exceed the caller's buffers, 300 against 256 and 1100 against 1024. Such
    // an object is skipped, not cut short.
    struct Case {
        const char *what;
        Bytes verb;
    } cases[] = {
        {"block of version 4", backPlain(txt("/u/"), txt("a"), ownAttribBlock(4))},
        {"block of origin 3", backPlain(txt("/u/"), txt("a"), ownAttribBlock(6, 3))},
        {"low-level name outside the verb", outside},
        {"block outside the verb", blockOutside},
        {"dependent part outside the verb", depCut},
        {"fixed part cut short", fixedCut},
        {"high-level length 0", emptyPath},
        {"name longer than its buffer", backPlain(txt("/u/"), Bytes(300, 'n'), good)},
        {"path longer than its buffer", backPlain(Bytes(1100, 'p'), txt("a"), good)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        serverSends(c.verb);
        // Id 42 marks the good object, so the check can tell it from the default 7 of a damaged
        // one.
        serverSends(backPlain(txt("/ok/"), txt("b"), good, 42));
        // A single call has to consume both verbs.
        ASSERT_EQ(0u, nextBackup());
        EXPECT_STREQ("/ok", path);
        EXPECT_STREQ("/b", name);
        EXPECT_EQ(42u, sAttr.objId.word[4]);
        EXPECT_TRUE(gPlayer.toClient.empty());
    }
    // A skipped object just before the end leaves the end for the caller.
    serverSends(backPlain(txt("/u/"), txt("a"), ownAttribBlock(4)));
    serverSends(endTxn(1, 0));
    EXPECT_EQ(RC_FINISHED, nextBackup());
}

TEST_F(QryRespTest, StreamEnds)
{
    // An abort gives its reason as the result. Both readers must agree, so the verb is queued anew
    // for the second one.
    struct Case {
        Bytes verb;
        RetCode rc;
    } cases[] = {
        {endTxn(1, 0), RC_FINISHED}, {endTxn(2, 2), 2}, {endTxn(2, 3), 3},
        {shortVerb(24, {}), RC_PROTOCOL_ERROR}, {shortVerb(19, {1}), RC_PROTOCOL_ERROR},
    };
    for (const Case &c : cases) {
        serverSends(c.verb);
        EXPECT_EQ(c.rc, nextBackup());
        serverSends(c.verb);
        EXPECT_EQ(c.rc, cuGetArchQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name), &attrib,
                                         &sAttr, nullptr, 0));
    }
    EXPECT_EQ(RC_COMM_FAILED, nextBackup());
}

TEST_F(QryRespTest, ArchiveAnswers)
{
    Bytes attr = ownAttribBlock();
    serverSends(archPlain(txt("/u/"), txt("a"), Bytes(200, 'd'), attr));   // description too long
    serverSends(archPlain(txt("/u/"), txt("a"), txt("my desc"), attr));
    // The enhanced archive form, with the five id words from 37, the description's pair at 72 and
    // the block offset at 77.
    VerbBuild e(195, 97);
    e.u32(4, 3).u8(8, 1).item(9, txt("/v/")).item(13, txt("b")).item(25, txt("o")).u32(37, 1).u32(41, 2)
        .u32(45, 3).u32(49, 4).u32(53, 5).date(58, 2024, 9, 9).date(65, 2031, 1, 1).item(72, txt("e"));
    e.u16(77, e.dataOffset()).raw(attr);
    serverSends(e.done());
    serverSends(endTxn(2, 2));
    char desc[100];
    // The 200-byte description exceeds desc, so the first object is passed over whole and the
    // second one arrives here.
    ASSERT_EQ(0u, cuGetArchQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name), &attrib, &sAttr,
                                   desc, sizeof(desc)));
    EXPECT_STREQ("my desc", desc);
    EXPECT_STREQ("/a", name);
    EXPECT_EQ(1, sAttr.state);                     // archive copies are always active
    // The year is held as two bytes, high one first: 7 * 256 + 238 = 2030.
    EXPECT_EQ(2030, sAttr.expDate.year[0] << 8 | sAttr.expDate.year[1]);
    ASSERT_EQ(0u, cuGetArchQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name), &attrib, &sAttr,
                                   desc, sizeof(desc)));
    EXPECT_STREQ("e", desc);
    EXPECT_STREQ("/v", path);
    const uint32 id[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(0, memcmp(id, sAttr.objId.word, sizeof(id)));
    // The abort reason comes through even though two objects were delivered before it.
    EXPECT_EQ(2u, cuGetArchQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name), &attrib, &sAttr,
                                   desc, sizeof(desc)));
}

TEST_F(QryRespTest, DescriptionAnswersAndConfirm)
{
    Bytes d = VerbBuild(15, 44).item(4, txt("Q1")).item(8, txt("t2")).u32(12, 77).item(16, txt("t3"))
                  .date(20, 2026, 7, 8).u8(27, 5).done();
    // Verb 9 asks for a confirmation in the middle of the answer. The reader replies within the
    // same call and then reads on to the description.
    serverSends(shortVerb(9, {}));
    serverSends(d);
    char desc[16], t2[16], t3[16];
    uint32 value = 0;
    nfDate date;
    uint8 b = 0;
    // The last argument is the reply to such a question: 1 sends the byte 1, and 0 sends the byte
    // 2.
    ASSERT_EQ(0u, cuGetArchDescQryResp(sess, desc, sizeof(desc), t2, sizeof(t2), &value, t3, sizeof(t3),
                                       &date, &b, 1));
    EXPECT_STREQ("Q1", desc);
    EXPECT_STREQ("t2", t2);
    EXPECT_STREQ("t3", t3);
    EXPECT_EQ(77u, value);
    EXPECT_EQ(8, date.day);
    EXPECT_EQ(5, b);
    EXPECT_EQ((Bytes{0, 5, 10, 0xA5, 1}), gPlayer.fromClient.at(0));

    // Declined: the server's EndTxn then reads as the declined end.
    Bytes outside = d;
    // The length of the pair at 16 grows from 2 to 50.
    outside[19] = 50;                                  // the third text leaves the verb: skipped
    serverSends(outside);
    serverSends(shortVerb(9, {}));
    serverSends(endTxn(1, 0));
    // The EndTxn itself is an ordinary commit; the changed result comes from the reply sent just
    // before it.
    EXPECT_EQ((RetCode)RC_ROOT_READ_ONLY,
              cuGetArchDescQryResp(sess, desc, sizeof(desc), nullptr, 0, nullptr, nullptr, 0, &date, &b, 0));
    EXPECT_EQ((Bytes{0, 5, 10, 0xA5, 2}), gPlayer.fromClient.at(1));
    // The refusal does not carry over: a call without a question takes the same EndTxn as a normal
    // finish.
    serverSends(endTxn(1, 0));
    EXPECT_EQ(RC_FINISHED, cuGetArchDescQryResp(sess, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, &date, &b, 0));
}

TEST_F(QryRespTest, NetToAttribForms)
{
    Attrib a;
    memset(&a, 0, sizeof(a));
    // Flags: block bits 0-2 reversed into the first word, 3-4 to bits 30-31, 5 to bit 29.
    Bytes block = ownAttribBlock(6, 1, 0x3E, 5, 2);
    ASSERT_EQ(0u, NetToAttrib(&a, block.data(), (uint32)block.size()));
    // 0x3E has bits 1 to 5 set and bit 0 clear. Reversed within three bits, 1 and 2 become 1 and
    // 0, which gives 3; the other three bits go to the second word.
    EXPECT_EQ(3u, a.attrFlags & 0x7);
    EXPECT_EQ(ATTR_FLAG2_BIT29 | ATTR_FLAG2_BIT30 | ATTR_FLAG2_BIT31, a.attrFlags2);
    EXPECT_EQ(2, a.objType);
    EXPECT_EQ(RC_BAD_ATTRIB_BLOCK, NetToAttrib(&a, block.data(), 96));
    EXPECT_EQ(RC_BAD_ATTRIB_BLOCK, NetToAttrib(&a, block.data(), 10));

    // The old form: size in one word, marked as foreign.
    Bytes old = {2, 4, 12, 0, 0, 0, 1, 0, 0, 1, 9, 9, 9, 9};
    memset(&a, 0, sizeof(a));
    ASSERT_EQ(0u, NetToAttrib(&a, old.data(), (uint32)old.size()));
    // Bytes 4 to 7 of the old block, 0 0 1 0, read high byte first.
    EXPECT_EQ(256u, a.size);
    EXPECT_EQ(1, a.objType);
    EXPECT_EQ((uint32)ATTR_FLAG_FOREIGN, a.attrFlags & ATTR_FLAG_FOREIGN);
    // The old form needs its full 14 bytes.
    EXPECT_EQ(RC_BAD_ATTRIB_BLOCK, NetToAttrib(&a, old.data(), 13));

    // Origin 2 is taken unless the client is of type 2.
    Bytes two = ownAttribBlock(6, 2);
    EXPECT_EQ(0u, NetToAttrib(&a, two.data(), (uint32)two.size()));
    // NetToAttrib is given no option object, so the client type has to reach it through the global
    // set in SetUp.
    ASSERT_EQ(0u, optSetClientType(opt, 2));
    Attrib before = a;
    EXPECT_EQ(RC_BAD_ATTRIB_BLOCK, NetToAttrib(&a, two.data(), (uint32)two.size()));
    // A refused block must leave the record exactly as it was, so the caller never sees it half
    // filled.
    EXPECT_EQ(0, memcmp(&before, &a, sizeof(a)));

    EXPECT_STREQ("fixed", GetMediaClassName(0x10));
    EXPECT_STREQ("unavailable", GetMediaClassName(0xF0));
    // A code without a name still gives printable text, not a null pointer.
    EXPECT_STREQ("UNKNOWN", GetMediaClassName(0x60));
}

}  // namespace
