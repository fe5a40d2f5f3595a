// Options, policy set, event log and file spaces against the live server; transactions
// aborted by the client or cut by a dropped connection; restarts that lose nothing.
#include "test/server/loopback/live.h"

#include <fstream>

using namespace tcli;

namespace {

// Collects verbs up to and including the first with code 19, the one that closes an answer. If
// recv fails earlier, the vector ends without a closing verb, so callers assert the size before
// they index into it.
std::vector<Verb> answerStream(Client &c)
{
    std::vector<Verb> out;
    Verb v;
    while (c.recv(v)) {
        out.push_back(v);
        if (v.code == 19)
            break;
    }
    return out;
}

}  // namespace

TEST_F(Live, OptionQueryCarriesForcedAndDefaultOptions)
{
    addNode("NODE1", "secret");
    {
        Client c;
        signOn(c);
        c.send(beginTxn());
        c.send(optQry());
        std::vector<Verb> none = answerStream(c);
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(none[0].u8(4), 2);  // nothing forced: vote 2, reason 2
        EXPECT_EQ(none[0].u8(5), 2);
    }
    // The name is given in lower case here and in upper case for the other options; both spellings
    // must be accepted, and the answer below carries the option only by its number.
    ASSERT_EQ(ctl({"option", "force", "compression", "yes"}), 0);
    ASSERT_EQ(ctl({"option", "default", "QUIET", "yes"}), 0);
    ASSERT_EQ(ctl({"option", "force", "INCLEXCL", "EXCLUDE", "/tmp/*"}), 0);
    // An unknown name and a 600-character value must both be refused. Had either been stored, the
    // count of four below (three options and the closing verb) would be off.
    ASSERT_NE(ctl({"option", "force", "NOSUCHOPTION", "x"}), 0);
    ASSERT_NE(ctl({"option", "force", "DOMAIN", std::string(600, 'x')}), 0);

    Client c;
    signOn(c);
    c.send(beginTxn());
    c.send(optQry());
    std::vector<Verb> s = answerStream(c);
    ASSERT_EQ(s.size(), 4u);
    struct Want {
        uint16_t id;
        uint8_t force;
        std::string value;
    };
    // The rows stand in the order of the ctl calls, with the default between two forced options,
    // so the answer is not grouped by kind. The two arguments of INCLEXCL come back joined by one
    // blank.
    const Want want[] = {{149, 1, "yes"}, {322, 0, "yes"}, {222, 1, "EXCLUDE /tmp/*"}};
    for (size_t i = 0; i < 3; i++) {
        ASSERT_EQ(s[i].code, 163u);
        Bytes item = s[i].item(4, 20);
        ASSERT_GE(item.size(), 5u);
        // Two big-endian bytes hold the length of the whole item, header included: "yes" behind
        // the 5-byte header gives 8.
        EXPECT_EQ(size_t(item[0] << 8 | item[1]), item.size());
        EXPECT_EQ(uint16_t(item[2] << 8 | item[3]), want[i].id);
        EXPECT_EQ(item[4], want[i].force);
        EXPECT_EQ(std::string(item.begin() + 5, item.end()), want[i].value);
    }
    EXPECT_EQ(s[3].u8(4), 1);
    // A forced value replaces the earlier one of its option.
    ASSERT_EQ(ctl({"option", "force", "COMPRESSION", "no"}), 0);
    // The option was first set as "compression" and now as "COMPRESSION". The old value may be
    // gone from the list only if both spellings reach the same entry.
    EXPECT_EQ(ctlOut({"option", "list"}).find("COMPRESSION(149) yes"), std::string::npos);
    ASSERT_EQ(ctl({"option", "clear"}), 0);
    EXPECT_EQ(ctlOut({"option", "list"}), "");
}

TEST_F(Live, PolicyQueryAnswersExactlyOneSet)
{
    addNode("NODE1", "secret");
    Client c;
    signOn(c);
    c.send(beginTxn());
    // The node was added as NODE1 and is asked for as node1, so the lookup must not depend on
    // case. Two verbs are expected: the one set and the closing verb.
    c.send(psQry("node1"));
    std::vector<Verb> s = answerStream(c);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[0].code, 161u);
    Bytes stream = s[0].item(4, 8);
    ASSERT_GT(stream.size(), 100u);
    EXPECT_EQ(s[1].u8(4), 1);
    // The first item is the domain name.
    EXPECT_EQ(stream[2] << 8 | stream[3], 2010);
    // The item length counts its own 4-byte header. For "STANDARD" it is 12, and the text runs
    // from byte 4 up to byte 12.
    EXPECT_EQ(std::string(stream.begin() + 4, stream.begin() + (stream[0] << 8 | stream[1])),
              "STANDARD");

    // For a node the server does not know: nothing matched.
    c.send(beginTxn());
    c.send(psQry("NOBODY"));
    s = answerStream(c);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].u8(4), 2);
    EXPECT_EQ(s[0].u8(5), 2);

    // ctl replaces the set; the next query sees the new one.
    std::string text = ctlOut({"policy", "show"});
    size_t at = text.find("destination BIGPOOL");
    ASSERT_NE(at, std::string::npos);
    // 19 is the length of the text searched for: 12 for "destination " with its blank and 7 for
    // BIGPOOL. A longer or shorter pool name needs another number here.
    text.replace(at, 19, "destination OTHERPOOL");
    std::string file = server.tempDir() + "/policy.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // ctl opens the file. A named stream would have to be closed first.
    std::ofstream(file) << text;
    ASSERT_EQ(ctl({"policy", "load", file}), 0);
    std::ofstream(file) << "domain X\ndefault-class NONE\n";
    EXPECT_EQ(ctl({"policy", "load", file}), 1);  // refused: the set stays
    c.send(beginTxn());
    c.send(psQry("NODE1"));
    s = answerStream(c);
    ASSERT_EQ(s.size(), 2u);
    // Destination names stand as plain text in the verb, so a search of the raw bytes is enough.
    // Finding OTHERPOOL proves two things at once: the first load took effect, and the refused one
    // after it changed nothing.
    std::string again(s[0].wire.begin(), s[0].wire.end());
    EXPECT_NE(again.find("OTHERPOOL"), std::string::npos);
    EXPECT_EQ(again.find("BIGPOOL"), std::string::npos);
}

TEST_F(Live, FileSpacesAddedListedRenamedUpdatedAndDeleted)
{
    addNode("NODE1", "secret");
    Client c;
    signOn(c);
    Bytes info = {0, 0, 0, 0, 0, 0, 0, 3};
    // Results are pairs of vote and reason. Success is (1, 0); the refusals below have vote 2 and
    // a reason that tells them apart.
    const auto ok = std::make_pair(uint8_t(1), uint8_t(0));
    EXPECT_EQ(singleUpdate(c, fsAdd("/home", "UFS", info, '/', 100, 1000)), ok);
    EXPECT_EQ(singleUpdate(c, fsAdd("/data", "EXT4", info, '/', 5, 50)), ok);
    // A second registration of the same name is reported as "exists" (taken as success).
    EXPECT_EQ(singleUpdate(c, fsAdd("/home", "UFS", info, '/', 1, 1)),
              std::make_pair(uint8_t(2), uint8_t(19)));
    EXPECT_EQ(singleUpdate(c, fsAdd("/t", std::string(36, 'T'), info, '/', 1, 1)),
              std::make_pair(uint8_t(2), uint8_t(109)));

    std::vector<FileSpaceAnswer> fs;
    QueryEnd end = queryFileSpaces(c, "node1", "*", fs);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(end.vote, 1);
    // Two entries show that the refused /t left nothing behind. The values of /home checked below
    // are those of its first registration, 100 and 1000, not the 1 and 1 of the repeated one.
    ASSERT_EQ(fs.size(), 2u);
    EXPECT_EQ(fs[0].name, "/home");
    EXPECT_EQ(fs[0].type, "UFS");
    EXPECT_EQ(fs[0].info, info);
    EXPECT_EQ(fs[0].delimiter, '/');
    EXPECT_EQ(fs[0].occupancy, 100u);
    EXPECT_EQ(fs[0].capacity, 1000u);
    EXPECT_EQ(fs[0].backupStart, Bytes(7, 0));
    EXPECT_NE(fs[0].fsId, 0u);
    EXPECT_NE(fs[0].fsId, fs[1].fsId);
    // Updates and deletes address a file space by id, and fs is filled again by later queries, so
    // both ids are saved now.
    uint32_t home = fs[0].fsId, data = fs[1].fsId;

    // Rename, then the dates of an incremental backup, then sizes and delimiter.
    EXPECT_EQ(singleUpdate(c, fsUpd(home, 0x01, "/home2", "", {}, 0, 0, 0)), ok);
    // Renaming onto a name already in use is refused with reason 19, the same as a second
    // registration, and the file space keeps the name /home2.
    EXPECT_EQ(singleUpdate(c, fsUpd(home, 0x01, "/data", "", {}, 0, 0, 0)),
              std::make_pair(uint8_t(2), uint8_t(19)));
    EXPECT_EQ(singleUpdate(c, fsUpd(home, 0x08, "", "", {}, 0, 0, 0)), ok);
    EXPECT_EQ(singleUpdate(c, fsUpd(home, 0x10, "", "", {}, 0, 0, 0)), ok);
    EXPECT_EQ(singleUpdate(c, fsUpd(home, 0xE0, "", "", {}, '\\', 7, 70)), ok);
    EXPECT_EQ(singleUpdate(c, fsUpd(12345, 0x08, "", "", {}, 0, 0, 0)),
              std::make_pair(uint8_t(2), uint8_t(2)));

    // An empty node name stands for the session's own node. The pattern takes /home2 and leaves
    // out /data.
    end = queryFileSpaces(c, "", "/h*", fs);
    ASSERT_TRUE(end.ok);
    ASSERT_EQ(fs.size(), 1u);
    EXPECT_EQ(fs[0].name, "/home2");
    EXPECT_EQ(fs[0].fsId, home);
    EXPECT_EQ(fs[0].occupancy, 7u);
    EXPECT_EQ(fs[0].capacity, 70u);
    EXPECT_EQ(fs[0].delimiter, '\\');
    // The first two bytes of a date are the year, high byte first: 0x07 0xE8 is 2024. The update
    // carried no date of its own, so only a lower bound can be checked.
    EXPECT_GE(fs[0].backupStart[0] << 8 | fs[0].backupStart[1], 2024);
    EXPECT_GE(fs[0].backupEnd[0] << 8 | fs[0].backupEnd[1], 2024);

    // Delete: all data takes the file space; an unknown id is "not found".
    EXPECT_EQ(singleUpdate(c, fsDel(data, 1)), ok);
    EXPECT_EQ(singleUpdate(c, fsDel(data, 1)), std::make_pair(uint8_t(2), uint8_t(2)));
    // 99 is not an accepted kind of delete. The refusal must leave the file space in place, which
    // the ctl listing at the end confirms.
    EXPECT_EQ(singleUpdate(c, fsDel(home, 99)), std::make_pair(uint8_t(2), uint8_t(109)));
    end = queryFileSpaces(c, "NODE1", "/data", fs);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(end.vote, 2);
    EXPECT_EQ(end.reason, 2);
    EXPECT_TRUE(fs.empty());
    // Another node's file spaces are not this node's to list.
    end = queryFileSpaces(c, "NODE2", "*", fs);
    // Reason 175 keeps a refused node apart from a query that merely matched nothing, which gives
    // reason 2 as above.
    EXPECT_EQ(end.reason, 175);

    std::string list = ctlOut({"filespace", "list", "node1"});
    EXPECT_NE(list.find("/home2 type=UFS"), std::string::npos) << list;
    EXPECT_EQ(list.find("/data"), std::string::npos);
}

TEST_F(Live, ClientAbortAndDroppedConnectionStoreNothing)
{
    addNode("NODE1", "secret");
    {
        Client c;
        signOn(c);
        c.send(beginTxn());
        c.send(fsAdd("/aborted", "UFS", {}, '/', 0, 0));
        // The client itself votes to abort, with 2 and reason 3. The server answers with the same
        // pair.
        c.send(endTxn(2, 3));
        Verb v;
        ASSERT_TRUE(c.recv(v));
        EXPECT_EQ(v.u8(4), 2);
        EXPECT_EQ(v.u8(5), 3);
    }
    {
        Client c;
        signOn(c);
        // 1ull << 33 does not fit into 32 bits, so the value also exercises the upper half of the
        // 64-bit field.
        c.send(beginTxnEnhanced(1ull << 33));
        c.send(fsAdd("/cut", "UFS", {}, '/', 0, 0));
        c.send(fsAdd("/cut2", "UFS", {}, '/', 0, 0));
        // Make sure the server has the verbs before the connection goes.
        c.send(ping());
        Verb v;
        ASSERT_TRUE(c.recv(v));
        c.close();
    }
    Client c;
    signOn(c);
    std::vector<FileSpaceAnswer> fs;
    // One query with "*" covers both sessions above: /aborted, /cut and /cut2 must all be missing,
    // which gives an empty list and reason 2.
    QueryEnd end = queryFileSpaces(c, "", "*", fs);
    EXPECT_TRUE(fs.empty());
    EXPECT_EQ(end.reason, 2);
    EXPECT_NE(server.serverLogText().find("open transaction rolled back"), std::string::npos);
}

TEST_F(Live, RestartLosesNothingCommittedAndNothingOpenSurvives)
{
    addNode("NODE1", "secret");
    uint32_t id = 0;
    {
        Client c;
        signOn(c);
        ASSERT_EQ(singleUpdate(c, fsAdd("/kept", "UFS", {}, '/', 1, 2)),
                  std::make_pair(uint8_t(1), uint8_t(0)));
        c.send(eventLog(14001, 2, "", "ANS1234I backup of /kept done"));
        std::vector<FileSpaceAnswer> fs;
        queryFileSpaces(c, "", "*", fs);
        ASSERT_EQ(fs.size(), 1u);
        id = fs[0].fsId;
        // Left open when the server is told to stop.
        c.send(beginTxn());
        c.send(fsAdd("/open", "UFS", {}, '/', 0, 0));
        c.send(ping());
        Verb v;
        ASSERT_TRUE(c.recv(v));
        // The client is still in scope, so the server is stopped with a live connection and an
        // uncommitted transaction. Closing the client first would test a dropped connection
        // instead.
        EXPECT_EQ(server.stop(), 0);
    }
    // An orphaned data file, as a crash between writing and committing leaves one.
    std::string orphan = server.storeDir() + "/data/deadbeef.dat";
    std::ofstream(orphan) << "x";
    ASSERT_TRUE(server.start()) << server.serverLogText();
    // The open fails once the file is gone, so this checks that start removed a data file which no
    // committed object refers to.
    EXPECT_FALSE(std::ifstream(orphan).good());

    Client c;
    signOn(c);
    std::vector<FileSpaceAnswer> fs;
    queryFileSpaces(c, "", "*", fs);
    // Exactly one entry means that /open, which was never committed, did not come back with the
    // restart.
    ASSERT_EQ(fs.size(), 1u);
    EXPECT_EQ(fs[0].name, "/kept");
    EXPECT_EQ(fs[0].fsId, id);
    std::string events = ctlOut({"events"});
    EXPECT_NE(events.find("node=NODE1"), std::string::npos) << events;
    EXPECT_NE(events.find("msg=14001 severity=2"), std::string::npos) << events;
    EXPECT_NE(events.find("ANS1234I backup of /kept done"), std::string::npos);
    // A deleted file space's id is not handed out again, even across a restart.
    ASSERT_EQ(singleUpdate(c, fsDel(id, 1)), std::make_pair(uint8_t(1), uint8_t(0)));
    ASSERT_TRUE(server.restart());
    // The restart ended the connection of the first client, so a new one has to sign on.
    Client d;
    signOn(d);
    ASSERT_EQ(singleUpdate(d, fsAdd("/kept", "UFS", {}, '/', 0, 0)),
              std::make_pair(uint8_t(1), uint8_t(0)));
    queryFileSpaces(d, "", "/kept", fs);
    ASSERT_EQ(fs.size(), 1u);
    EXPECT_GT(fs[0].fsId, id);
}

TEST_F(Live, EventLogIsKeptWithNodeAndSession)
{
    addNode("NODE1", "secret");
    Client c;
    signOn(c);
    c.send(eventLog(14100, 4, "ins", "ANS9999E something failed"));
    // Malformed or too long: dropped, and the session goes on.
    Bytes bad = eventLog(14101, 1, "", "x");
    bad[17] = 0x40;  // text length beyond the verb
    c.send(bad);
    c.send(eventLog(14102, 1, "", std::string(3001, 'L')));
    c.send(ping());
    Verb v;
    // The first verb to arrive is the ping's answer, code 24. Neither the good event nor the two
    // bad ones may be answered, and the bad ones must not end the session.
    ASSERT_TRUE(c.recv(v));
    EXPECT_EQ(v.code, 24u);
    std::string events = ctlOut({"events"});
    EXPECT_NE(events.find("msg=14100 severity=4 inserts=1 text=\"ANS9999E something failed\""),
              std::string::npos)
        << events;
    EXPECT_NE(events.find("session="), std::string::npos);
    EXPECT_EQ(events.find("msg=14101"), std::string::npos);
    EXPECT_EQ(events.find("msg=14102"), std::string::npos);
    std::string dump = ctlOut({"dump"});
    EXPECT_NE(dump.find("# nodes"), std::string::npos);
    EXPECT_NE(dump.find("ANS9999E"), std::string::npos);
    // The node's password must not show up in a dump, neither as it was typed nor in upper case.
    EXPECT_EQ(dump.find("secret"), std::string::npos);
    EXPECT_EQ(dump.find("SECRET"), std::string::npos);
}
