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
