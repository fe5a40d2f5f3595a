// File-space verbs: the bytes of each update and query, and the reader of the file-space answers with its refusals.
#include "common/cu/cufs.h"
#include "objverbs.h"

namespace {

using FsVerbTest = VerbPlayTest;

// Checks the file-space verbs byte by byte and then the reader of the query's answers. An update
// runs as a whole transaction inside one call: BeginTxn, its own verb, EndTxn, then the server's
// EndTxn, which therefore must be queued before the call. A query sends BeginTxn and its verb and
// returns without reading. The answers are fetched by cuGetFSQryResp, one file space per call,
// until it reports the end.
const Bytes kBegin{0x00, 0x04, 0x12, 0xA5};
// Vote 1 commits, and the reason behind it is 0.
const Bytes kEndCommit{0x00, 0x06, 0x13, 0xA5, 1, 0};

TEST_F(FsVerbTest, FSAddSendsOccupancyBeforeCapacityInItsOwnTransaction)
{
    serverSends(endTxn(1, 0));
    char type[] = "UFS";
    const uint8 info[8] = {0, 0, 0, 0, 0, 0, 0, 5};
    // Capacity is passed before occupancy but travels after it; the different values 2^32 + 2 and
    // 3 would expose a swap.
    ASSERT_EQ(0u, cuFSAdd(sess, "/home", type, info, 8, '/', 0, (1ull << 32) + 2, 3));
    ASSERT_EQ(3u, gPlayer.fromClient.size());
    EXPECT_EQ(kBegin, gPlayer.fromClient[0]);
    // Three offset and length pairs start at byte 4: name 0/5, type 5/3, information 8/8, counted
    // from the end of the 35-byte fixed part. The total is 35 + 5 + 3 + 8 = 51.
    Bytes want = cat({Bytes{0x00, 51, 0xB0, 0xA5, 0, 0, 0, 5, 0, 5, 0, 3, 0, 8, 0, 8, '/', 0, 0},
                      be32(0), be32(3), be32(1), be32(2), txt("/home"), txt("UFS"),
                      Bytes(info, info + 8)});
    EXPECT_EQ(want, gPlayer.fromClient[1]);
    EXPECT_EQ(kEndCommit, gPlayer.fromClient[2]);

    // The server's abort reason is the result.
    gPlayer = VerbPlayer();
    serverSends(endTxn(2, 7));
    EXPECT_EQ(7u, cuFSAdd(sess, "/home", type, info, 8, '/', 0, 1, 1));
}

TEST_F(FsVerbTest, FSUpdWritesOnlyTheFieldsGiven)
{
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuFSUpd(sess, 9, FSUPD_BACKSTART, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    // The fixed part is 39 bytes long whatever is updated. The mask at byte 8 says which fields
    // count, and the rest stays zero: 12 bytes of pairs, the delimiter and 16 bytes of sizes make
    // the 29.
    Bytes stamp = cat({Bytes{0x00, 39, 0xB1, 0xA5}, be32(9), Bytes{0, 0x08}, Bytes(29, 0)});
    ASSERT_EQ(3u, gPlayer.fromClient.size());
    EXPECT_EQ(stamp, gPlayer.fromClient[1]);

    // A rename: the new name at offset 0, empty type and information behind it.
    gPlayer = VerbPlayer();
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuFSUpd(sess, 9, FSUPD_NAME, "/home2", "", (const uint8 *)"", 0, nullptr, nullptr, nullptr));
    // Empty strings differ from null pointers here: a given but empty field still gets its offset,
    // 6, with length 0, whereas the null fields of the call above left their pairs all zero.
    Bytes rename = cat({Bytes{0x00, 45, 0xB1, 0xA5}, be32(9), Bytes{0, 0x01, 0, 0, 0, 6, 0, 6, 0, 0, 0, 6, 0, 0},
                        Bytes(17, 0), txt("/home2")});
    EXPECT_EQ(rename, gPlayer.fromClient[1]);

    // Sizes and delimiter together.
    gPlayer = VerbPlayer();
    serverSends(endTxn(1, 0));
    // All four words differ, so exchanged halves or exchanged sizes cannot go unnoticed. Occupancy
    // again goes first on the wire.
    uint64 cap = 0x0000000A0000000Bull, occ = 0x0000000C0000000Dull;
    uint8 delim = '/';
    ASSERT_EQ(0u, cuFSUpd(sess, 9, FSUPD_SIZES, nullptr, nullptr, nullptr, 0, &cap, &occ, &delim));
    Bytes sizes = cat({Bytes{0x00, 39, 0xB1, 0xA5}, be32(9), Bytes{0, 0xE0}, Bytes(12, 0), Bytes{'/'},
                       be32(0xC), be32(0xD), be32(0xA), be32(0xB)});
    EXPECT_EQ(sizes, gPlayer.fromClient[1]);
}

TEST_F(FsVerbTest, FSDelAndFSQryBytes)
{
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuFSDel(sess, 0x01020304, FSDEL_BACKUP));
    // The id goes out high byte first, followed by one byte for the kind of deletion.
    EXPECT_EQ((Bytes{0x00, 9, 0xB2, 0xA5, 1, 2, 3, 4, 11}), gPlayer.fromClient[1]);

    gPlayer = VerbPlayer();
    ASSERT_EQ(0u, cuFSQry(sess, nullptr, "/h*"));
    ASSERT_EQ(2u, gPlayer.fromClient.size());
    EXPECT_EQ(kBegin, gPlayer.fromClient[0]);
    // A null node becomes an empty pair, and the pattern's "*" is replaced by the byte 0x18. The
    // length is 12 + 3 = 15.
    EXPECT_EQ((Bytes{0x00, 15, 0xB3, 0xA5, 0, 0, 0, 0, 0, 0, 0, 3, '/', 'h', 0x18}), gPlayer.fromClient[1]);

    gPlayer = VerbPlayer();
    ASSERT_EQ(0u, cuFSQry(sess, "node1", "*"));
    // The node name is sent in upper case, and the pattern's offset 5 places it right behind the
    // name.
    EXPECT_EQ(cat({Bytes{0x00, 18, 0xB3, 0xA5, 0, 0, 0, 5, 0, 5, 0, 1}, txt("NODE1"), Bytes{0x18}}),
              gPlayer.fromClient[1]);
}

TEST_F(FsVerbTest, AnUpdateThatCannotFitIsRefusedBeforeAnythingIsSent)
{
    // 40000 would still fit a 16-bit length field, so the refusal has to come from a tighter
    // bound. It must come before BeginTxn, or a transaction would be left open.
    std::string huge(40000, 'n');
    char type[] = "UFS";
    EXPECT_EQ(RC_INVALID_PARM, cuFSAdd(sess, huge.c_str(), type, nullptr, 0, '/', 0, 0, 0));
    EXPECT_EQ(RC_INVALID_PARM, cuFSUpd(sess, 3, FSUPD_NAME, huge.c_str(), nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(RC_INVALID_PARM, cuFSQry(sess, nullptr, huge.c_str()));
    EXPECT_TRUE(gPlayer.fromClient.empty());
}

// Builds one answer. Each item is a pair of 16-bit offset and length in the fixed part, with its
// bytes in the data behind; the pair at 4 thus has its length in bytes 6 and 7.
Bytes fsAnswer(const Bytes &name, uint32 fsID, const Bytes &type, const Bytes &info, uint8 delim = '/')
{
    return VerbBuild(180, 53).item(4, name).u32(8, fsID).item(12, type).item(16, info).u8(20, delim)
        .u16(21, 0).date(23, 2026, 3, 4).date(30, 2026, 3, 5).done();
}

TEST_F(FsVerbTest, AnswerDeliversEachFileSpaceThenEnds)
{
    ASSERT_EQ(0u, cuFSQry(sess, "NODE1", "*"));
    serverSends(fsAnswer(txt("/home"), 4, txt("EXT4"), Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    serverSends(endTxn(1, 0));
    char name[64], type[36];
    uint8 info[8] = {0};
    // Starts at 9 so that the 0 expected later proves the field was written.
    uint16 infoLen = 0, value = 9;
    uint32 fsID = 0;
    uint8 delim = 0;
    nfDate start, end;
    // infoLen reports the length the server sent, not the length stored. A caller must not read
    // more than its own buffer holds.
    ASSERT_EQ(0u, cuGetFSQryResp(sess, name, sizeof(name), &fsID, type, sizeof(type), info, sizeof(info),
                                 &infoLen, &delim, &value, &start, &end));
    EXPECT_STREQ("/home", name);
    EXPECT_EQ(4u, fsID);
    EXPECT_STREQ("EXT4", type);
    // Twelve bytes sent, eight kept.
    EXPECT_EQ(12u, infoLen);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), Bytes(info, info + 8));
    EXPECT_EQ('/', delim);
    EXPECT_EQ(0u, value);
    EXPECT_EQ(4, start.day);
    EXPECT_EQ(5, end.day);
    // Null outputs are allowed. The same EndTxn means "finished" here because a file space was
    // delivered since the query.
    EXPECT_EQ(RC_FINISHED, cuGetFSQryResp(sess, name, sizeof(name), nullptr, nullptr, 0, nullptr, 0,
                                          nullptr, nullptr, nullptr, nullptr, nullptr));

    // A new query starts without an answer: an empty stream means "not known".
    ASSERT_EQ(0u, cuFSQry(sess, "NODE1", "/new"));
    serverSends(endTxn(1, 0));
    EXPECT_EQ(2u, cuGetFSQryResp(sess, name, sizeof(name), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                 nullptr, nullptr, nullptr, nullptr));
}

TEST_F(FsVerbTest, MalformedAnswersAreRefusedWithoutReadingPastThem)
{
    Bytes outside = fsAnswer(txt("/home"), 4, txt("UFS"), Bytes{});
    // The low byte of the name's length: 5 becomes 200, far more than the whole verb holds.
    outside[7] = 200;                                      // the name runs past the verb
    // Text needs room for its terminator, so 36 characters do not fit a type buffer of 36, nor 16
    // a name buffer of 16. An abort passes its reason on as the result.
    struct Case {
        const char *what;
        Bytes verb;
        RetCode rc;
    } cases[] = {
        {"name beyond the verb", outside, RC_PROTOCOL_ERROR},
        {"type of 36 characters", fsAnswer(txt("/x"), 1, Bytes(36, 'T'), Bytes{}), RC_PROTOCOL_ERROR},
        {"name longer than the buffer", fsAnswer(Bytes(16, 'n'), 1, txt("UFS"), Bytes{}), RC_PROTOCOL_ERROR},
        {"fixed part cut short", shortVerb(180, Bytes(30, 0)), RC_PROTOCOL_ERROR},
        {"another verb", shortVerb(24, {}), RC_PROTOCOL_ERROR},
        {"nothing matched", endTxn(2, 2), 2},
        {"another reason", endTxn(2, 41), 41},
        {"EndTxn cut short", shortVerb(19, {2}), RC_PROTOCOL_ERROR},
    };
    // Each case is a single verb that one call consumes, so nothing is left over to disturb the
    // next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        serverSends(c.verb);
        char name[16], type[36];
        EXPECT_EQ(c.rc, cuGetFSQryResp(sess, name, sizeof(name), nullptr, type, sizeof(type), nullptr, 0,
                                       nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    // A type that fits the work buffer but not the caller's.
    serverSends(fsAnswer(txt("/x"), 1, txt("LONGTYPE"), Bytes{}));
    char name[16], type[4];
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuGetFSQryResp(sess, name, sizeof(name), nullptr, type, sizeof(type),
                                                nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The queue is empty by now, which reads as a failed connection.
    EXPECT_EQ(RC_COMM_FAILED, cuGetFSQryResp(sess, name, sizeof(name), nullptr, nullptr, 0, nullptr, 0,
                                             nullptr, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
