// The restore stream without query against the live server: how it waits for the client.
#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

void setU32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

// A Confirm after every object, answered only once the next object has arrived (or the
// transaction's end, or once the server waits): the stream goes on while an answer travels,
// so the server never stands still for one, and every object comes whole.
TEST_F(ObjLive, RestoreStreamGoesOnWhileConfirmAnswersTravel)
{
    Client c;
    signOn(c, "NODE1");
    uint32_t fs = addFs(c, "/ann");
    const int kObjects = 6;
    for (int i = 0; i < kObjects; i++)
        ASSERT_EQ(backup(c, {fs, 1, "/ann/d/", "f" + std::to_string(i)}, randomBytes(3000, i)),
                  kCommitted);
    Bytes request = noQueryRestore("", fs, "", "/ann/d/", "*");
    setU32(request, 34, 1u << 30);   // one server transaction
    setU32(request, 38, 1);          // a Confirm after each object
    ASSERT_TRUE(c.send(request));
    const Bytes confirmResp{0x00, 0x06, 86, 0xA5, 0x01, 0x00};
    const Bytes endTxnResp{0x00, 0x06, 84, 0xA5, 0x01, 0x00};
    int owed = 0, stalls = 0, objects = 0, confirms = 0, ends = 0;
    int status = -1;
    std::map<uint64_t, size_t> dataBytes;
    uint64_t current = 0;
    while (status < 0) {
        Verb v;
        if (!c.recv(v, 300)) {
            ASSERT_GT(owed, 0) << "the stream stopped with nothing to answer";
            stalls++;
            for (; owed > 0; owed--)
                ASSERT_TRUE(c.send(confirmResp));
            continue;
        }
        switch (v.code) {
        case 143:
            objects++;
            current = objects;
            for (; owed > 0; owed--)
                ASSERT_TRUE(c.send(confirmResp));
            break;
        case 7:
        case 256:
            dataBytes[current] += v.wire.size() - v.header;
            break;
        case 9:
            confirms++;
            owed++;
            break;
        case 19:
            // Answers go in the order asked, as the client's do.
            ends++;
            for (; owed > 0; owed--)
                ASSERT_TRUE(c.send(confirmResp));
            ASSERT_TRUE(c.send(endTxnResp));
            break;
        case 85:
            status = v.u8(4);
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(objects, kObjects);
    EXPECT_EQ(confirms, kObjects);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(stalls, 0);
    for (int i = 1; i <= kObjects; i++)
        EXPECT_EQ(dataBytes[i], 3000u) << i;
}
