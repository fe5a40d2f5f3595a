// Event log verb: when an event goes to the server, its EventLog layout, the size limit and the event cache.
#include <string>
#include "common/com/sessattr.h"
#include "common/cu/cuevent.h"
#include "common/nls/veqnls.h"
#include "common/unx/psfield.h"
#include "verbplay.h"

// Drives cuLogEvent against a played session and checks the bytes of the EventLog verb that come
// out. Sent verbs collect in gPlayer.fromClient, one entry for each verb, so an empty list means
// that nothing left the client. The tests first use serverWantsEvents to let the session ask for
// event 14999, then log it with different inserts and flags. They need the text of that message,
// so each is skipped when the message catalogue cannot be opened.
static const char trSrcFile[] = "cuevent_test.cpp";

namespace {

// The event message the tests send: one string insert.
constexpr uint16 EVENT = 14999;

class EventTest : public VerbPlayTest {
protected:
    bool haveCatalogue = false;

    void SetUp() override
    {
        VerbPlayTest::SetUp();
        // The global object has to exist before nlinit opens the catalogue; TearDown undoes the
        // two in the opposite order.
        ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
        char repository[NL_REPOSITORY_NAME_SIZE];
        // A failed nlinit is remembered, not asserted, so a machine without the catalogue skips
        // the tests instead of failing them.
        haveCatalogue = nlinit(repository, 10, nullptr, HV_TEST_CATALOG_DIR) == 0;
    }
    void TearDown() override
    {
        nlterm();
        destroyNlsGlobalObject();
        VerbPlayTest::TearDown();
    }

    // The server asks for events: map bit 6 and the event's bit in the vector.
    void serverWantsEvents(bool mapBit, bool vectorBit)
    {
        // Bits count from the high end of a byte: bit 6 is 0x80 >> 6 = 0x02. Both arrays start
        // from zero on each call, so an earlier grant does not linger.
        uint8 map[SESS_FUNCMAP_SIZE] = {0};
        if (mapBit)
            map[0] = 0x02;
        sess->sessCopyFuncMap(sess, map);
        // For 14999 the index is 999: byte 999 / 8 = 124, and 999 % 8 = 7 gives the mask 0x01.
        uint8 vector[SESS_EVENT_VECTOR_SIZE] = {0};
        if (vectorBit)
            vector[(EVENT - 14000) / 8] = (uint8)(0x80 >> ((EVENT - 14000) % 8));
        sess->sessSetEventVector(sess, vector, sizeof(vector));
    }
};

TEST_F(EventTest, SentOnlyWhenTheServerAsksForIt)
{
    if (!haveCatalogue)
        GTEST_SKIP() << "no message catalogue";
    EXPECT_EQ(0u, cuLogEvent(CU_EV_SERVER, nullptr, EVENT, "X"));
    // One bit without the other is not enough, and an event nobody wants is a success with nothing
    // sent, not an error.
    for (auto [mapBit, vectorBit] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        serverWantsEvents(mapBit, vectorBit);
        EXPECT_EQ(0u, cuLogEvent(CU_EV_SERVER, sess, EVENT, "X"));
    }
    serverWantsEvents(true, true);
    EXPECT_EQ(0u, cuLogEvent(0, sess, EVENT, "X"));
    EXPECT_TRUE(gPlayer.fromClient.empty());
    // The vector bit of 14998 is clear as well, yet the result is not 0: a missing text is
    // reported even for an event the server did not ask for.
    EXPECT_EQ(RC_EVENT_EMPTY, cuLogEvent(CU_EV_SERVER, sess, 14998, "X"));   // no such message
    EXPECT_TRUE(gPlayer.fromClient.empty());
}

TEST_F(EventTest, TheVerbCarriesInsertsThenText)
{
    if (!haveCatalogue)
        GTEST_SKIP() << "no message catalogue";
    serverWantsEvents(true, true);
    ASSERT_EQ(0u, cuLogEvent(CU_EV_SERVER, sess, EVENT, "insert"));
    ASSERT_EQ(1u, gPlayer.fromClient.size());
    const Bytes &v = gPlayer.fromClient[0];
    // The fixed part is 30 bytes; the reads at fixed offsets below depend on this check.
    ASSERT_GE(v.size(), 30u);
    EXPECT_EQ(v.size(), GetTwo(&v[0]));
    EXPECT_EQ(224, v[2]);
    EXPECT_EQ(0xA5, v[3]);
    EXPECT_EQ(EVENT, GetTwo(&v[4]));
    EXPECT_EQ(3, v[6]);                                // W
    EXPECT_EQ(1, GetTwo(&v[7]));
    EXPECT_EQ(21, v[9]);
    EXPECT_EQ(0, GetTwo(&v[10]));
    // Offsets count from the end of the fixed part. For "insert" the item takes 2 + 2 + 6 = 10
    // bytes, so the text starts at offset 10, byte 40 of the verb.
    uint16 insLen = GetTwo(&v[12]), textOff = GetTwo(&v[14]), textLen = GetTwo(&v[16]);
    EXPECT_EQ(insLen, textOff);
    EXPECT_EQ(v.size(), 30u + insLen + textLen);
    EXPECT_EQ(Bytes(12, 0), Bytes(v.begin() + 18, v.begin() + 30));
    // One string item {u16 4 + length, u16 5, bytes}.
    EXPECT_EQ(cat({be16(10), be16(5), txt("insert")}), Bytes(v.begin() + 30, v.begin() + 30 + insLen));
    std::string text(v.begin() + 30 + textOff, v.end());
    EXPECT_EQ(0u, text.find("VEQ")) << text;
    EXPECT_NE(std::string::npos, text.find("insert"));
}

TEST_F(EventTest, ThreeThousandBytesIsTheLimit)
{
    if (!haveCatalogue)
        GTEST_SKIP() << "no message catalogue";
    serverWantsEvents(true, true);
    ASSERT_EQ(0u, cuLogEvent(CU_EV_SERVER, sess, EVENT, "a"));
    // Every insert character adds one byte to the item and one to the text.
    const Bytes &first = gPlayer.fromClient[0];
    // What remains is the size without the insert: 30 bytes of fixed part go off, and the one "a"
    // counts twice. A base of 60, for example, would leave room for (3000 - 60) / 2 = 1470
    // characters.
    uint32 base = (uint32)first.size() - 30 - 2;
    std::string text(first.begin() + 30 + GetTwo(&first[14]), first.end());
    // The first word of the text is the message's identifier, which the notice must carry as its
    // insert. It is copied here because clearing fromClient ends the life of what first refers to.
    std::string id = text.substr(0, text.find(' '));
    ASSERT_EQ(0u, base % 2) << "the message text must leave an even remainder";
    gPlayer.fromClient.clear();

    std::string fits((3000 - base) / 2, 'f');
    ASSERT_EQ(0u, cuLogEvent(CU_EV_SERVER, sess, EVENT, fits.c_str()));
    ASSERT_EQ(1u, gPlayer.fromClient.size());
    // The limit covers inserts and text only; the 30 bytes of the fixed part come on top.
    EXPECT_EQ(3030u, gPlayer.fromClient[0].size());

    // Two bytes more: the notice goes in its place, naming the message.
    gPlayer.fromClient.clear();
    std::string over = fits + "g";
    // The caller gets an error although a verb did go out.
    EXPECT_EQ(RC_EVENT_TOO_LONG, cuLogEvent(CU_EV_SERVER, sess, EVENT, over.c_str()));
    ASSERT_EQ(1u, gPlayer.fromClient.size());
    const Bytes &notice = gPlayer.fromClient[0];
    EXPECT_EQ(cat({be16(4 + (uint32)id.size()), be16(5), txt(id)}),
              Bytes(notice.begin() + 30, notice.begin() + 34 + id.size()));
}

TEST_F(EventTest, CachedEventsGoOutWhenTheCacheIsFlushed)
{
    if (!haveCatalogue)
        GTEST_SKIP() << "no message catalogue";
    serverWantsEvents(true, true);
    ASSERT_EQ(0u, cuLogEvent(CU_EV_SERVER | CU_EV_CACHE, sess, EVENT, "one"));
    ASSERT_EQ(0u, cuLogEvent(CU_EV_SERVER | CU_EV_CACHE, sess, EVENT, "two"));
    EXPECT_TRUE(gPlayer.fromClient.empty());
    ASSERT_EQ(0u, sess->sessFlushEvent(sess));
    ASSERT_EQ(2u, gPlayer.fromClient.size());
    // The text of the insert starts at 34, behind the fixed part and the item's 4 header bytes.
    // The order of logging is kept.
    EXPECT_EQ(txt("one"), Bytes(gPlayer.fromClient[0].begin() + 34, gPlayer.fromClient[0].begin() + 37));
    EXPECT_EQ(txt("two"), Bytes(gPlayer.fromClient[1].begin() + 34, gPlayer.fromClient[1].begin() + 37));

    // From here each send fails, and an uncached event hands that failure straight to its caller.
    gPlayer.sendRc = RC_COMM_FAILED;
    EXPECT_EQ(RC_COMM_FAILED, cuLogEvent(CU_EV_SERVER, sess, EVENT, "three"));
}

}  // namespace
