// Options from the server: forced and default items, INCLEXCL statements under their own keyword, damaged item streams.
#include <string>
#include "common/cu/cucvt.h"
#include "common/cu/cuoptsrvr.h"
#include "common/opt/optsrvr.h"
#include "common/opt/optutil.h"
#include "test/common/cu/verbplay.h"

// Follows server options from the wire to the client's option values. optSendQuery sends BeginTxn
// and the query, reads answer verbs up to the EndTxn and walks the items in each. ConvertInclExcl
// gives an INCLEXCL item the id of its own keyword, and optApplyServerOption decides whether a
// value may replace what the user set. The tests call the last two directly and then run the whole
// exchange, judging it by opt->values and by the recorded source of each option.
static const char trSrcFile[] = "cuoptsrvr_test.cpp";

namespace {

// One server option item: u16 length with the 5 header bytes, u16 id, u8 force, the value.
Bytes optItem(uint16 id, bool force, const std::string &value)
{
    // The length counts its own two bytes: "yes" gives 3 + 5 = 8, and a walk reaches the next item
    // by adding it.
    return cat({be16((uint32)value.size() + 5), be16(id), Bytes{(uint8)(force ? 1 : 0)}, txt(value)});
}
// All items of one answer travel as a single byte string behind one offset and length pair.
Bytes optResp(const Bytes &items) { return itemVerb(163, 20, items); }

class OptServerTest : public VerbPlayTest {
protected:
    uint8 source(uint16 id)
    {
        uint8 s = 0;
        optGetSourceEntry(opt, id, &s);
        return s;
    }
    RetCode apply(uint16 id, const char *value, int force)
    {
        // The option call takes writable text, which a string literal is not.
        std::string copy = value;
        return opt->optApplyServerOption(opt, id, copy.data(), force);
    }
};

TEST_F(OptServerTest, ForcedItemsOverrideTheUserAndDefaultsDoNot)
{
    ASSERT_EQ(0u, option("COMPRESSION no"));
    // A default gives way to the user's own setting, and the distinct result tells the caller so.
    EXPECT_EQ(RC_OPT_USER_SET, apply(OPT_COMPRESSION, "yes", 0));
    EXPECT_EQ(0, opt->values->compression);
    // Starts at 7 so that both 0 and 1 prove that the call wrote it.
    int forced = 7;
    EXPECT_EQ(0u, opt->optIsOptServerForced(opt, OPT_COMPRESSION, &forced));
    EXPECT_EQ(0, forced);

    EXPECT_EQ(0u, apply(OPT_COMPRESSION, "yes", 1));
    EXPECT_EQ(1, opt->values->compression);
    EXPECT_EQ(0u, opt->optIsOptServerForced(opt, OPT_COMPRESSION, &forced));
    EXPECT_EQ(1, forced);
    // Forcing adds its bit to the source; the record that the user's file set the option is kept.
    EXPECT_EQ(OPT_SRC_FILE | OPT_SRC_SERVER_FORCE, source(OPT_COMPRESSION));

    // Nothing set by the user: a default fills the field.
    EXPECT_EQ(0u, apply(OPT_COMPRESSALWAYS, "no", 0));
    EXPECT_EQ(0, opt->values->compressalways);
    EXPECT_EQ(OPT_SRC_SERVER_DEF, source(OPT_COMPRESSALWAYS));

    // QUIET is always taken, even as a default over the user's VERBOSE.
    ASSERT_EQ(0u, option("VERBOSE"));
    EXPECT_EQ(0u, apply(OPT_QUIET, "", 0));
    EXPECT_EQ(0, opt->values->verbose);

    int32 port = opt->values->tcpport;
    // Some options are not the server's to set, not even by force. A directory exclusion is
    // refused under its own id as well; in the query tests it arrives as the text of an INCLEXCL
    // item.
    EXPECT_EQ(RC_OPT_NOT_ADMINISTERED, apply(OPT_TCPPORT, "2000", 1));
    EXPECT_EQ(port, opt->values->tcpport);
    EXPECT_EQ(RC_OPT_NOT_ADMINISTERED, apply(OPT_EXCLUDE_DIR, "/tmp", 1));
    EXPECT_EQ(nullptr, opt->values->dirExList);
    // A forced value still has to be a valid one.
    EXPECT_EQ(RC_OPT_ERROR, apply(OPT_COMPRESSION, "maybe", 1));

    // Ids from the wire that no table has a place for.
    for (uint16 id : {(uint16)998, (uint16)999, (uint16)1000, (uint16)65535}) {
        EXPECT_EQ(RC_OPT_ERROR, apply(id, "x", 1)) << id;
        // The forced lookup is expected to fail from 999 upwards only, so 998 is left out.
        if (id >= 999) {
            EXPECT_EQ(RC_OPT_ERROR, opt->optIsOptServerForced(opt, id, &forced));
        }
    }
    EXPECT_EQ(RC_INVALID_PARM, optApplyServerOption(nullptr, OPT_COMPRESSION, nullptr, 1));
}

// The keyword is cut from the text in place and the blank behind it stays: "EXCLUDE.DIR /tmp"
// gives OPT_EXCLUDE_DIR and " /tmp". Case does not matter. The start of the word decides, so
// INCLEXCLUDE.DIR is an INCLUDE. A statement with an unknown start or without an argument gives id
// 0.
TEST(ConvertInclExcl, StatementsKeepTheirOwnKeyword)
{
    struct Case {
        const char *in;
        uint16 id;
        const char *text;
    } cases[] = {
        {"EXCLUDE.DIR /tmp", OPT_EXCLUDE_DIR, " /tmp"},
        {"exclude.backup /x/*.o", OPT_EXCLUDE_BACKUP, " /x/*.o"},
        {"EXCLUDE.FS /proc", OPT_EXCLUDE_FS, " /proc"},
        {"INCLUDE /data/* MC1", OPT_INCLUDE, " /data/* MC1"},
        {"Include.File /f", OPT_INCLUDE_FILE, " /f"},
        {"EXCLUDE /tmp/*", OPT_EXCLUDE, " /tmp/*"},
        {"EXCLTHIS /a", OPT_EXCLUDE, " /a"},             // an unknown variant is a plain EXCLUDE
        {"INCLUDE.DIR /b", OPT_INCLUDE, " /b"},
        {"INCLEXCLUDE.DIR /c", OPT_INCLUDE, " /c"},
        {"FOO /x", 0, nullptr},
        {"EXCLUDE", 0, nullptr},
        {"EX", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case &c : cases) {
        // A writable copy, because the conversion changes its input.
        char text[64];
        snprintf(text, sizeof(text), "%s", c.in);
        EXPECT_EQ(c.id, ConvertInclExcl(OPT_INCLEXCL, text)) << c.in;
        if (c.text != nullptr) {
            EXPECT_STREQ(c.text, text);
        }
    }
    // Only OPT_INCLEXCL is converted; the text of another id stays whole even if it looks like a
    // statement.
    char other[] = "EXCLUDE /x";
    EXPECT_EQ(OPT_COMPRESSION, ConvertInclExcl(OPT_COMPRESSION, other));
    EXPECT_STREQ("EXCLUDE /x", other);
}

TEST_F(OptServerTest, TheQueryAppliesEveryItemOfEveryAnswer)
{
    ASSERT_EQ(0u, option("COMPRESSION no"));
    // The refused port follows an accepted item in the same verb and must not end the exchange
    // with an error; the same goes for the unknown FOO below.
    serverSends(optResp(cat({optItem(OPT_COMPRESSION, true, "yes"), optItem(OPT_TCPPORT, true, "2000")})));
    serverSends(optResp(optItem(OPT_INCLEXCL, true, "EXCLUDE.DIR /tmp")));
    serverSends(optResp(optItem(OPT_INCLEXCL, false, "INCLUDE /data/* mc1")));
    serverSends(optResp(optItem(OPT_INCLEXCL, true, "EXCLUDE.BACKUP /data/*.o")));
    serverSends(optResp(optItem(OPT_INCLEXCL, true, "FOO /x")));
    serverSends(optResp(optItem(OPT_CHANGINGRETRIES, false, "2")));
    serverSends(endTxn(1, 0));
    EXPECT_EQ(0u, optSendQuery(sess));

    ASSERT_EQ(2u, gPlayer.fromClient.size());
    EXPECT_EQ((Bytes{0x00, 0x04, 0x12, 0xA5}), gPlayer.fromClient[0]);
    Bytes optQry(16, 0);
    optQry[1] = 16;
    optQry[2] = 162;
    optQry[3] = 0xA5;
    EXPECT_EQ(optQry, gPlayer.fromClient[1]);

    clientOptions *v = opt->values;
    EXPECT_EQ(1, v->compression);
    EXPECT_EQ(1500, v->tcpport);
    // The user set no retries, so the server's default is taken.
    EXPECT_EQ(2, v->changingretries);
    ASSERT_NE(nullptr, v->dirExList);                  // a directory exclusion, not a file name
    EXPECT_EQ(nullptr, v->dirExList->nextP);
    EXPECT_TRUE(source(OPT_EXCLUDE_DIR) & OPT_SRC_SERVER_FORCE);
    // The list runs from the latest statement to the earliest: the EXCLUDE.BACKUP that arrived
    // after the INCLUDE stands in front of it.
    OptInclExcl_t *s = v->fileInExList;
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("/data/*.o", s->rawForm);
    EXPECT_EQ(OPT_IE_EXCLUDE, s->mode);
    EXPECT_EQ(OPT_IE_FUNC_BACKUP, s->func);
    EXPECT_EQ(OPT_SRC_SERVER_FORCE, s->source);
    ASSERT_NE(nullptr, s->nextP);
    EXPECT_STREQ("/data/*", s->nextP->rawForm);
    EXPECT_STREQ("MC1", s->nextP->mcInfo.mcName);
    EXPECT_EQ(OPT_SRC_SERVER_DEF, s->nextP->source);
    // FOO left no entry, and EXCLUDE.DIR went to the directory list.
    EXPECT_EQ(nullptr, s->nextP->nextP);
}

// Every sign-on brings the server's statements again: a directory exclusion stays one entry.
TEST_F(OptServerTest, RepeatedDirectoryExcludesStayOneEntry)
{
    // The user's own exclusion is repeated by the server below, so duplicates are tested against
    // both origins.
    ASSERT_EQ(0u, option("EXCLUDE.DIR /home"));
    for (int round = 0; round < 3; round++) {
        serverSends(optResp(cat({optItem(OPT_INCLEXCL, true, "EXCLUDE.DIR /tmp"),
                                 optItem(OPT_INCLEXCL, true, "EXCLUDE.FS /proc"),
                                 optItem(OPT_INCLEXCL, true, "EXCLUDE.DIR /home")})));
        serverSends(endTxn(1, 0));
        EXPECT_EQ(0u, optSendQuery(sess));
    }
    // Directories end as /home and /tmp, file systems as /proc alone, although nine statements
    // arrived in three rounds.
    int dirs = 0, fss = 0;
    for (OptDirExcl_t *e = opt->values->dirExList; e != nullptr; e = e->nextP)
        dirs++;
    for (OptDirExcl_t *e = opt->values->fsExList; e != nullptr; e = e->nextP)
        fss++;
    EXPECT_EQ(2, dirs);
    EXPECT_EQ(1, fss);
}

TEST_F(OptServerTest, NothingSetAndFailuresOfTheExchange)
{
    serverSends(endTxn(2, 2));
    EXPECT_EQ(2u, optSendQuery(sess));
    serverSends(endTxn(2, 9));
    EXPECT_EQ(9u, optSendQuery(sess));
    serverSends(shortVerb(24, {}));
    EXPECT_EQ(RC_PROTOCOL_ERROR, optSendQuery(sess));
    // An item pair outside its verb.
    Bytes bad = optResp(optItem(OPT_COMPRESSION, true, "yes"));
    // The low byte of the pair's length: 8 becomes 9 for the one item. The pair is judged before
    // its items, so even the intact option inside is not applied.
    bad[7] = (uint8)(bad[7] + 1);
    serverSends(bad);
    EXPECT_EQ(RC_PROTOCOL_ERROR, optSendQuery(sess));
    EXPECT_EQ(0, opt->values->compression);
    // An answer without its EndTxn: the reader asks for more and finds the connection gone.
    serverSends(optResp(optItem(OPT_COMPRESSION, true, "yes")));
    EXPECT_EQ(RC_COMM_FAILED, optSendQuery(sess));
    gPlayer.sendRc = RC_COMM_FAILED;
    EXPECT_EQ(RC_COMM_FAILED, optSendQuery(sess));
}

// Items the walk must refuse: it stops there, drops the rest of the answer and reads on to its end.
TEST_F(OptServerTest, DamagedItemsEndTheWalk)
{
    // Goes ahead of each damaged item to show that what was applied before the damage stays.
    Bytes good = optItem(OPT_COMPRESSION, true, "yes");
    struct Case {
        // An item shorter than its own 5 header bytes cannot be valid, and a walk that added a
        // length of 0 would never move on. The third case claims 9 bytes where 8 are left.
        const char *what;
        Bytes tail;
    } cases[] = {
        {"length 0", {0, 0, 0, 149, 1}},
        {"length 4", {0, 4, 0, 149, 1, 'y'}},
        {"past its verb", {0, 9, 0, 149, 1, 'y', 'e', 's'}},
        {"four bytes left", {0, 5, 0, 149}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both values are reset for every case, so that the checks below cannot pass on the result
        // of an earlier one.
        opt->values->compression = 0;
        opt->values->changingretries = 4;
        serverSends(optResp(cat({good, c.tail})));
        serverSends(optResp(optItem(OPT_CHANGINGRETRIES, true, "0")));
        serverSends(endTxn(1, 0));
        EXPECT_EQ(RC_PROTOCOL_ERROR, optSendQuery(sess));
        EXPECT_EQ(1, opt->values->compression);        // applied before the damage
        EXPECT_EQ(4, opt->values->changingretries);    // the later answer is only read
        // Reading up to the EndTxn keeps the session in step; a verb left behind would be taken
        // for the answer to the next request.
        EXPECT_TRUE(gPlayer.toClient.empty());
    }
}

TEST_F(OptServerTest, OverlongValuesAreSkippedAndTheRestApplied)
{
    // These items are well formed and merely too long for the client. So they cost only
    // themselves: the walk continues with the item behind them and the result is 0, unlike that of
    // a damaged item.
    std::string books(1024, 'b');
    std::string client(505, 'c');
    serverSends(optResp(cat({optItem(OPT_BOOKS, true, books), optItem(OPT_CLIENTUSE, true, client),
                             optItem(OPT_CHANGINGRETRIES, true, "3")})));
    serverSends(endTxn(1, 0));
    EXPECT_EQ(0u, optSendQuery(sess));
    EXPECT_STREQ("", opt->values->books);
    EXPECT_STREQ("", opt->values->clientuse);          // "CLIENTUSE " and 505 bytes exceed 511
    EXPECT_EQ(3, opt->values->changingretries);
}

TEST_F(OptServerTest, ValuesComeBackFromAnEbcdicServer)
{
    // The session's code set tells the client how the values are encoded.
    sess->sessSetUint8(sess, SATTR_CODESET, CS_EBCDIC);
    Bytes value = txt("EXCLUDE /tmp/*");
    // Only the value is converted. The length, id and force byte are binary and stay as they are,
    // which is why the item is put together by hand below.
    Cvt2ServerCS(CS_EBCDIC, value.data(), (uint32)value.size());
    serverSends(optResp(cat({be16((uint32)value.size() + 5), be16(OPT_INCLEXCL), Bytes{1}, value})));
    serverSends(endTxn(1, 0));
    EXPECT_EQ(0u, optSendQuery(sess));
    ASSERT_NE(nullptr, opt->values->fileInExList);
    EXPECT_STREQ("/tmp/*", opt->values->fileInExList->rawForm);
}

}  // namespace
