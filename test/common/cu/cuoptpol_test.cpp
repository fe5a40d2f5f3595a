// Option and policy query verbs: the bytes sent, the answer readers' results and their refusals.
#include "common/cu/cuoptpol.h"
#include "verbplay.h"

// Covers two queries and their readers, which hand back items in different ways. Option answers
// may span many verbs: cuGetOptQryResp returns RC_MORE_DATA for each and 0 at the EndTxn. A policy
// answer is a single set, and cuGetPSQryResp reads it together with its EndTxn in one call. On an
// end without an item or on a refusal both readers leave a null item and length 0.
static const char trSrcFile[] = "cuoptpol_test.cpp";

namespace {

using OptPolVerbTest = VerbPlayTest;

TEST_F(OptPolVerbTest, QueriesGoOutAfterBeginTxn)
{
    ASSERT_EQ(0u, cuOptQry(sess));
    ASSERT_EQ(0u, cuPSQry(sess, "node-a"));
    ASSERT_EQ(0u, cuPSQry(sess, nullptr));
    // Each query opens its own transaction, so three calls give six verbs.
    ASSERT_EQ(6u, gPlayer.fromClient.size());
    Bytes begin{0x00, 0x04, 0x12, 0xA5};
    Bytes optQry{0x00, 0x10, 0xA2, 0xA5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(begin, gPlayer.fromClient[0]);
    EXPECT_EQ(optQry, gPlayer.fromClient[1]);
    EXPECT_EQ(begin, gPlayer.fromClient[2]);
    // The node name is sent in upper case: 8 fixed bytes + 6 = 0x0E. A null node leaves the pair
    // empty and the verb at 8 bytes.
    EXPECT_EQ(cat({Bytes{0x00, 0x0E, 0xA0, 0xA5, 0, 0, 0, 6}, txt("NODE-A")}), gPlayer.fromClient[3]);
    EXPECT_EQ((Bytes{0x00, 0x08, 0xA0, 0xA5, 0, 0, 0, 0}), gPlayer.fromClient[5]);

    // A BeginTxn that cannot be sent stops the query before its verb.
    gPlayer = VerbPlayer();
    gPlayer.sendRc = RC_COMM_FAILED;
    EXPECT_EQ(RC_COMM_FAILED, cuOptQry(sess));
    EXPECT_EQ(RC_COMM_FAILED, cuPSQry(sess, "X"));
}

TEST_F(OptPolVerbTest, OptionAnswerDeliversEachVerbThenEnds)
{
    // An empty item must still count as an answer, and 300 bytes need both bytes of the length
    // field.
    const Bytes items[] = {txt("abc"), txt(""), Bytes(300, 7)};
    for (const Bytes &i : items)
        serverSends(itemVerb(163, 20, i));
    serverSends(endTxn(1, 0));
    const uint8 *item = nullptr;
    uint16 length = 99;
    for (const Bytes &i : items) {
        ASSERT_EQ(RC_MORE_DATA, cuGetOptQryResp(sess, &item, &length));
        ASSERT_EQ(i.size(), length);
        // Compared before the next call, since the item is not a copy and the next verb may
        // overwrite it.
        EXPECT_EQ(i, Bytes(item, item + length));
        // The item lies in the session's buffer.
        EXPECT_GE(item, sess->sessGetBufferP(sess));
    }
    EXPECT_EQ(0u, cuGetOptQryResp(sess, &item, &length));
    EXPECT_EQ(nullptr, item);
    EXPECT_EQ(0u, length);
}

TEST_F(OptPolVerbTest, OptionAnswerEndsAndRefusals)
{
    Bytes outside = itemVerb(163, 20, txt("abc"));
    // The length goes from 3 to 4, a single byte too many.
    outside[7] = 4;                                   // the item's length runs past the verb
    Bytes shortFixed = shortVerb(163, Bytes(10, 0));  // no room for the fixed part
    // The same verb type 163 behind the long 12-byte header, with a correct total of 24; this form
    // is refused too.
    Bytes extended = cat({Bytes{0, 0, 8, 0xA5, 0, 0, 0, 163, 0, 0, 0, 24}, Bytes(12, 0)});
    // Only vote 2 turns the reason into the result: vote 3 with reason 9 counts as a normal end.
    // An EndTxn that has a vote but no reason is malformed.
    struct Case {
        Bytes verb;
        RetCode rc;
    } cases[] = {
        {endTxn(2, 2), 2},
        {endTxn(2, 31), 31},
        {endTxn(3, 9), 0},
        {shortVerb(24, {}), RC_PROTOCOL_ERROR},
        {shortVerb(19, {2}), RC_PROTOCOL_ERROR},
        {outside, RC_PROTOCOL_ERROR},
        {shortFixed, RC_PROTOCOL_ERROR},
        {extended, RC_PROTOCOL_ERROR},
    };
    for (const Case &c : cases) {
        serverSends(c.verb);
        // A pointer that is not null shows that the reader clears its outputs even when it fails.
        const uint8 *item = reinterpret_cast<const uint8 *>(1);
        uint16 length = 1;
        EXPECT_EQ(c.rc, cuGetOptQryResp(sess, &item, &length));
        EXPECT_EQ(nullptr, item);
        EXPECT_EQ(0u, length);
    }
    const uint8 *item;
    uint16 length;
    EXPECT_EQ(RC_COMM_FAILED, cuGetOptQryResp(sess, &item, &length));
}

TEST_F(OptPolVerbTest, PolicyAnswerIsOneSetAndItsEndTxn)
{
    Bytes set = Bytes(1000, 0x5A);
    serverSends(itemVerb(161, 8, set));
    serverSends(endTxn(1, 0));
    const uint8 *item = nullptr;
    uint16 length = 0;
    ASSERT_EQ(0u, cuGetPSQryResp(sess, &item, &length));
    ASSERT_EQ(1000u, length);
    // The EndTxn has already been read at this point, and the set must have survived that.
    EXPECT_EQ(set, Bytes(item, item + length));
    EXPECT_TRUE(gPlayer.toClient.empty());

    // No set at all is no error; the outputs stay empty.
    serverSends(endTxn(1, 0));
    EXPECT_EQ(0u, cuGetPSQryResp(sess, &item, &length));
    EXPECT_EQ(nullptr, item);
    EXPECT_EQ(0u, length);
}

TEST_F(OptPolVerbTest, PolicyAnswerRefusals)
{
    Bytes set = itemVerb(161, 8, Bytes(20, 1));
    Bytes outside = set;
    outside[7] = 21;
    // Reason 2 is translated to RC_POL_NO_SET, where the option reader returns it as it is. A set
    // followed by an abort, by a second set or by a lost connection is withdrawn from the caller.
    struct Case {
        std::vector<Bytes> verbs;
        RetCode rc;
    } cases[] = {
        {{endTxn(2, 2)}, RC_POL_NO_SET},
        {{set, endTxn(2, 7)}, 7},
        {{set, set, endTxn(1, 0)}, RC_PROTOCOL_ERROR},
        {{shortVerb(24, {})}, RC_PROTOCOL_ERROR},
        {{outside, endTxn(1, 0)}, RC_PROTOCOL_ERROR},
        {{set, shortVerb(19, {1})}, RC_PROTOCOL_ERROR},
        {{set}, RC_COMM_FAILED},
    };
    for (const Case &c : cases) {
        // A refusal can leave verbs unread, such as the EndTxn behind a second set; they must not
        // reach the next case.
        gPlayer.toClient.clear();
        for (const Bytes &v : c.verbs)
            serverSends(v);
        const uint8 *item = reinterpret_cast<const uint8 *>(1);
        uint16 length = 1;
        EXPECT_EQ(c.rc, cuGetPSQryResp(sess, &item, &length));
        EXPECT_EQ(nullptr, item);
        EXPECT_EQ(0u, length);
    }
}

}  // namespace
