// The answer reader: one answer with every record type fed split at every byte, the event record's bounds, the end record and the error messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstddef>
#include <string>
#include <vector>
#include "client/adm/admresp.h"
#include "test/client/adm/admfixture.h"

namespace {

class AdmRespTest : public AdmTest {};

AdmStream everyRecord()
{
    AdmStream s;
    s.textRecord(1, "Hello, ");
    s.textRecord(4, "world~second line");
    s.message("A message.");
    s.event(7, "NODE1", "VEK1234I the text proper");
    s.event(8, "SRV", "a notice without an id");
    s.u8(0x42);
    s.u8(2).table("T", {{6, 1, "Name"}, {4, 2, "N"}});
    s.str("abc").num(2, 12).tableEnd();
    s.end(0, 5);
    return s;
}

std::string show(const admBytes &stream, size_t part, int *rc, size_t *consumed)
{
    AdmFeed f(stream, part);
    std::string out = admPrinted([&] { *rc = ProcessCommandResponse(nullptr, &f.r); });
    *consumed = f.consumed();
    return out;
}

TEST_F(AdmRespTest, EveryRecordTypeAlikeAtEverySplit)
{
    admBytes stream = everyRecord().b;
    int rc;
    size_t consumed;
    std::string whole = show(stream, stream.size(), &rc, &consumed);
    EXPECT_EQ(0, rc);
    EXPECT_EQ(stream.size(), consumed);
    EXPECT_EQ("Hello, world\n"
              "second line\n"
              "A message.\n"
              "VEK1234I (Session: 7, Node: NODE1)  the text proper\n"
              "         (Session: 8, Node: SRV) a notice without an id\n"
              "T\n"
              "\n"
              "Name          N\n"
              "------     ----\n"
              "abc          12\n"
              "VEQ8003I The command reported 5 items.\n",
              whole);
    for (size_t part = 1; part < stream.size(); part++) {
        std::string out = show(stream, part, &rc, &consumed);
        ASSERT_EQ(whole, out) << "verbs of " << part << " bytes";
        ASSERT_EQ(0, rc);
        ASSERT_EQ(stream.size(), consumed);
    }
}

// Verbs of one record each; each receive notes how much standard output has been written.
struct LiveFeed {
    admReader_t r;
    std::vector<admBytes> verbs;
    size_t next = 0;
    std::vector<off_t> written;

    static RetCode get(admReader_t *rd, const uint8 **data, uint32 *length)
    {
        LiveFeed *f = reinterpret_cast<LiveFeed *>(reinterpret_cast<char *>(rd) - offsetof(LiveFeed, r));
        struct stat st;
        f->written.push_back(fstat(1, &st) == 0 ? st.st_size : -1);
        if (f->next >= f->verbs.size())
            return RC_PROTOCOL_ERROR;
        *data = f->verbs[f->next].data();
        *length = (uint32)f->verbs[f->next].size();
        f->next++;
        return 0;
    }
};

TEST_F(AdmRespTest, ConsoleEventsAreWrittenBeforeTheNextWait)
{
    // Standard output into a file is written in blocks, but a console's events arrive one by
    // one as they happen: each must be out before the client waits for the next.
    for (int mode : {ADM_MODE_CONSOLE, ADM_MODE_MOUNT}) {
        adm.mode = mode;
        LiveFeed f;
        memset(&f.r, 0, sizeof(f.r));
        f.r.nextVerb = LiveFeed::get;
        f.verbs = {AdmStream().event(7, "NODE1", "VEK1234I first").b,
                   AdmStream().event(8, "NODE2", "VEK1235I second").b, AdmStream().end(0, 0).b};
        int rc = -1;
        std::string out = admPrinted([&] { rc = ProcessCommandResponse(nullptr, &f.r); });
        EXPECT_EQ(0, rc) << mode;
        ASSERT_EQ(3u, f.written.size()) << mode;
        EXPECT_EQ(0, f.written[0]) << mode;
        EXPECT_GT(f.written[1], 0) << "the first event before the wait for the second, mode " << mode;
        EXPECT_GT(f.written[2], f.written[1]) << "the second before the wait for the end, mode " << mode;
        EXPECT_NE(std::string::npos, out.find("second")) << out;
    }
}

// An event record with the given item lengths (items in order in the data area).
AdmStream eventWith(const std::vector<unsigned> &len, const std::vector<unsigned> &offDelta = {})
{
    AdmStream s;
    s.u8(5).zeros(4).u32(1).zeros(7);
    unsigned off = 0, total = 0;
    for (int i = 0; i < 9; i++) {
        unsigned extra = (size_t)i < offDelta.size() ? offDelta[(size_t)i] : 0;
        s.u16(off + extra).u16(len[(size_t)i]);
        off += len[(size_t)i];
        total += len[(size_t)i];
    }
    s.zeros(total);
    return s;
}

TEST_F(AdmRespTest, EventBoundsExceededByOneStopWithFourBeforeTheData)
{
    struct Case {
        const char *what;
        std::vector<unsigned> len;
        std::vector<unsigned> offDelta;
        int rc;
    } cases[] = {
        {"data area at its limit", {1537, 67, 0, 0, 0, 0, 0, 0, 1600}, {}, 0},
        {"data area one over", {1538, 67, 0, 0, 0, 0, 0, 0, 1600}, {}, 4},
        {"name one over", {0, 68, 0, 0, 0, 0, 0, 0, 10}, {}, 4},
        {"text one over", {0, 5, 0, 0, 0, 0, 0, 0, 1601}, {}, 4},
        {"item past the data area", {0, 5, 0, 0, 0, 0, 0, 0, 10}, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 4},
    };
    for (const Case &c : cases) {
        AdmStream s = eventWith(c.len, c.offDelta);
        size_t header = 52;
        s.end(0, 0);
        for (size_t part : {(size_t)1, (size_t)13, s.b.size()}) {
            int rc;
            size_t consumed;
            show(s.b, part, &rc, &consumed);
            EXPECT_EQ(c.rc, rc) << c.what;
            if (c.rc != 0)
                EXPECT_EQ(header, consumed) << c.what << ": nothing past the header is read";
            else
                EXPECT_EQ(s.b.size(), consumed) << c.what;
        }
    }
}

TEST_F(AdmRespTest, StoppedAnswerIsMarkedBroken)
{
    AdmStream s;
    s.u8(2).table("", {{4, 1, "A"}}).cell(2, 0, {1, 2, 3}).tableEnd().end(0, 0);
    AdmFeed f(s.b, 5);
    int rc = 0;
    admPrinted([&] { rc = ProcessCommandResponse(nullptr, &f.r); });
    EXPECT_EQ(4, rc);
    EXPECT_EQ(1, f.r.broken);
    // A stream that ends before its end record is broken too: its code goes up.
    AdmStream cut;
    cut.textRecord(1, "partial");
    AdmFeed g(cut.b, 4);
    admPrinted([&] { rc = ProcessCommandResponse(nullptr, &g.r); });
    EXPECT_EQ(136, rc);
    EXPECT_NE(0, g.r.broken);
}

TEST_F(AdmRespTest, EndRecordReturnCodes)
{
    int rc;
    size_t consumed;
    EXPECT_EQ("", show(AdmStream().end(0, 0).b, 3, &rc, &consumed));
    EXPECT_EQ(0, rc);
    show(AdmStream().end(4, 0).b, 3, &rc, &consumed);
    EXPECT_EQ(4, rc);
    show(AdmStream().end(1, 0).b, 3, &rc, &consumed);
    EXPECT_EQ(1, rc);
}

TEST(AdmErrorMessage, Table)
{
    struct Case {
        int code;
        unsigned msg;
    } cases[] = {
        {-452, 1475}, {-217, 8050}, {-213, 1854}, {-207, 1848}, {-201, 1842},
        {54, 1354}, {59, 1359}, {60, 8057}, {137, 0}, {136, 1026}, {500, 8045},
        {-50, 1017}, {115, 1236},
        // The compression message only for the compression code; any code outside the
        // table is named by the message of a failed command.
        {114, 1235}, {-200, ADM_MSG_FAILED}, {3, ADM_MSG_FAILED}, {4, ADM_MSG_FAILED},
        {501, ADM_MSG_FAILED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.msg, admErrorMessage(c.code)) << c.code;
}

}  // namespace
