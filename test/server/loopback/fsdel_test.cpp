// FSDel takes only the signed-on node's own file spaces, whatever id another node sends.
#include "test/server/loopback/objfixture.h"

using namespace tcli;

TEST_F(ObjLive, FileSpaceDeleteOnlyForTheOwnNode)
{
    Client one;
    signOn(one, "NODE1");
    uint32_t fs1 = addFs(one, "/ann");
    ASSERT_EQ(backup(one, {fs1, 1, "/ann/src/", "a.c"}, text("kept")), kCommitted);
    ASSERT_EQ(archive(one, {fs1, 1, "/ann/src/", "a.c"}, "d", text("kept too")), kCommitted);

    // NODE2 names NODE1's file space by its id, with every data kind: nothing matches for it.
    Client two;
    signOn(two, "NODE2");
    for (uint8_t kind : {1, 10, 11, 12})
        EXPECT_EQ(singleUpdate(two, fsDel(fs1, kind)), std::make_pair(uint8_t(2), uint8_t(2)))
            << int(kind);
    // An access rule opens objects for reading, never for deleting the file space.
    EXPECT_EQ(singleUpdate(one, authDef(11, "NODE2", "*", fs1, "/ann/*", "*")), kCommitted);
    EXPECT_EQ(singleUpdate(two, fsDel(fs1, 1)), std::make_pair(uint8_t(2), uint8_t(2)));

    std::vector<FileSpaceAnswer> fs;
    queryFileSpaces(one, "", "/ann", fs);
    ASSERT_EQ(fs.size(), 1u);
    Answers own;
    queryObjects(one, backQry("", fs1, 1, "/ann/*", "*", "", 1), own);
    EXPECT_EQ(own.size(), 1u);

    // The owner deletes it.
    EXPECT_EQ(singleUpdate(one, fsDel(fs1, 1)), kCommitted);
    fs.clear();
    queryFileSpaces(one, "", "/ann", fs);
    EXPECT_TRUE(fs.empty());
}

// While the sign-on tells the node it may not delete backup (or archive) data, FSDel of a kind
// that removes such data aborts with 27 and the file space keeps all of it.
TEST_F(ObjLive, FileSpaceDeleteRefusedWhereTheNodeMayNotDelete)
{
    struct Case {
        const char *knob;
        uint8_t kind;
        bool refused;
    };
    const Case cases[] = {
        {"backup-delete", 1, true},   {"backup-delete", 11, true}, {"backup-delete", 12, true},
        {"backup-delete", 10, false}, {"backup-delete", 13, false},
        {"archive-delete", 1, true},  {"archive-delete", 10, true}, {"archive-delete", 12, true},
        {"archive-delete", 11, false}, {"archive-delete", 13, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.knob) + " kind " + std::to_string(c.kind));
        ASSERT_EQ(ctl({"knob", "backup-delete", "1"}), 0);
        ASSERT_EQ(ctl({"knob", "archive-delete", "1"}), 0);
        Client one;
        signOn(one, "NODE1");
        const std::string name = "/k" + std::to_string(n++);
        uint32_t fs = addFs(one, name);
        ASSERT_EQ(backup(one, {fs, 1, name + "/src/", "a.c"}, text("b")), kCommitted);
        ASSERT_EQ(archive(one, {fs, 1, name + "/src/", "a.c"}, "d", text("a")), kCommitted);
        ASSERT_EQ(ctl({"knob", c.knob, "2"}), 0);

        auto answer = singleUpdate(one, fsDel(fs, c.kind));
        if (c.refused)
            EXPECT_EQ(answer, std::make_pair(uint8_t(2), uint8_t(27)));
        else
            EXPECT_EQ(answer, kCommitted);

        std::vector<FileSpaceAnswer> spaces;
        queryFileSpaces(one, "", name, spaces);
        Answers backups, archives;
        queryObjects(one, backQry("", fs, 1, name + "/*", "*", "", 1), backups);
        queryObjects(one, archQry("", fs, 1, name + "/*", "*", "", "*"), archives);
        if (c.refused) {
            EXPECT_EQ(spaces.size(), 1u);
            EXPECT_EQ(backups.size(), 1u);
            EXPECT_EQ(archives.size(), 1u);
        } else {
            // The kinds the setting leaves alone go through.
            EXPECT_EQ(spaces.size(), 1u);
            EXPECT_EQ(backups.size(), c.kind == 11 ? 0u : 1u);
            EXPECT_EQ(archives.size(), c.kind == 10 ? 0u : 1u);
        }
    }
    EXPECT_NE(server.serverLogText().find("by node NODE1: the node may not delete"), std::string::npos);
}
