// Tests of the restore object and specification (final settings, the existing part of a destination path) and of the restartable-restore list read from a scripted server, with its operand bounds.
#include <gtest/gtest.h>
#include "common/ba/odread.h"
#include "common/ba/restobj.h"
#include "common/com/sessattr.h"
#include "test/common/ba/rest_testutil.h"
#include "test/common/cu/objverbs.h"

namespace {

using RestSpec = RestFixture;

// The option rules of the final specification.
TEST_F(RestSpec, FinalSettings)
{
    fileSpec_t *src = fmNewFileSpec("/home", "/a", "/*");
    ASSERT_EQ(0u, rmInitDefaultSpec(obj, &spec, src, nullptr, RM_KIND_RESTORE));
    EXPECT_EQ(1u, spec.wholeFs);
    EXPECT_EQ((uint32)RM_PRESERVE_SUBTREE, spec.preservePath);
    ASSERT_NE(nullptr, spec.source);
    EXPECT_EQ(nullptr, spec.dest);
    spec.inactive = 1;
    ASSERT_EQ(0u, rmInitFinalSpec(obj, &spec));
    EXPECT_EQ(1u, spec.latest);
    EXPECT_EQ((uint32)RM_STATE_ANY, obj->objState);
    EXPECT_EQ((uint32)RM_TYPE_ANY, obj->objType);
    EXPECT_STREQ("*", spec.description);
    EXPECT_NE(nullptr, obj->dirTree);

    spec.inactive = spec.latest = 0;
    spec.dirsOnly = 1;
    ASSERT_EQ(0u, rmInitFinalSpec(obj, &spec));
    EXPECT_EQ((uint32)RM_STATE_ACTIVE, obj->objState);
    EXPECT_EQ((uint32)RM_TYPE_DIRS, obj->objType);

    // An archive delete of /home/a/* without SUBDIR deletes files only.
    spec.dirsOnly = 0;
    spec.kind = RM_KIND_ARCHDEL;
    spec.allFiles = 1;
    ASSERT_EQ(0u, rmInitFinalSpec(obj, &spec));
    EXPECT_EQ(1u, spec.filesOnly);
    EXPECT_EQ((uint32)RM_TYPE_FILES, obj->objType);
    rmDestroyRestSpec(&spec);
    EXPECT_EQ(nullptr, spec.source);
    rmDestroyRestSpec(nullptr);
}

// The mount-wait mode follows TAPEPROMPT and QUIET; the expansion buffer the verb size.
TEST_F(RestSpec, MountWaitModeAndBuffers)
{
    struct Case {
        hvBool_t tapePrompt;
        int32 verbose;
        uint32 mode;
    } cases[] = {{bTrue, 4, MOUNT_ASK}, {bTrue, 0, MOUNT_WAIT}, {bFalse, 4, MOUNT_WAIT}};
    for (const Case &c : cases) {
        options.values()->tapeprompt = c.tapePrompt;
        options.values()->verbose = c.verbose;
        RestoreObj *o = new_RestoreObj(nullptr, RM_COPY_ARCHIVE, nullptr, nullptr);
        ASSERT_NE(nullptr, o);
        EXPECT_EQ(c.mode, o->mountWaitMode);
        EXPECT_EQ((uint32)RM_EXPAND_BUF, o->reader->outSize);
        EXPECT_EQ((uint32)RM_COPY_ARCHIVE, o->copyType);
        EXPECT_EQ(-1, o->pool);
        rmSetrpType(o, RM_COPY_BACKUP);
        EXPECT_EQ((uint32)RM_COPY_BACKUP, o->copyType);
        // Without a callback every notification goes on.
        EXPECT_EQ(RR_CONTINUE, rmNotify(o, RN_FILE_EXISTS, 108));
        delete_RestoreObj(o);
    }
}

// The session re-open's phases reach the front end as ids 20 to 24, the waiting time with 2.
TEST_F(RestSpec, ReopenPhases)
{
    log.answers[RN_REOPEN_FIRST + 1] = {RR_CANCEL};
    char text[] = "00:01:30";
    EXPECT_EQ((uint32)RR_CONTINUE, rcHandleReopenCallBack(nullptr, 1, obj, text));
    EXPECT_STREQ("", obj->cbData->reconnText);
    EXPECT_EQ((uint32)RR_CANCEL, rcHandleReopenCallBack(nullptr, 2, obj, text));
    EXPECT_STREQ("00:01:30", obj->cbData->reconnText);
    for (uint8 phase = 3; phase <= 5; phase++)
        rcHandleReopenCallBack(nullptr, phase, obj, nullptr);
    ASSERT_EQ(5u, log.calls.size());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(RN_REOPEN_FIRST + i, log.calls[i].id);
}

// The longest existing leading part of the destination path.
TEST_F(RestSpec, ExistingPathLength)
{
    ASSERT_EQ(0, mkdir(tmp.path("a").c_str(), 0755));
    ASSERT_EQ(0, mkdir(tmp.path("a/b").c_str(), 0755));
    fileSpec_t *src = fmNewFileSpec(tmp.dir.c_str(), "/q", "/f");
    struct Case {
        const char *hl;
        int whole;
        uint32 length;
    } cases[] = {{"/a/b/c", 0, 4}, {"/a/x/y", 0, 2}, {"/a/b", 1, 4}, {"/n/m", 0, 0}, {"", 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hl);
        fileSpec_t *dest = fmNewFileSpec(tmp.dir.c_str(), c.hl, "/name");
        uint32 len = 99;
        EXPECT_EQ(c.whole, DoesTargetPathExist(src, dest, &len));
        EXPECT_EQ(c.length, len);
        // The destination itself is not changed.
        EXPECT_STREQ("/name", dest->ll);
        fmDeleteFileSpec(dest);
    }
    uint32 len = 99;
    EXPECT_EQ(0, DoesTargetPathExist(src, nullptr, &len));
    EXPECT_EQ(0u, len);
    fmDeleteFileSpec(src);
}

// ---- the restart list ----

Bytes operand(const std::string &text, size_t declared = std::string::npos)
{
    size_t n = declared == std::string::npos ? text.size() + 1 : declared;
    return cat({be16((uint32)n), txt(text), Bytes{0}});
}

Bytes restAnswer(uint32 restartId, const Bytes &info, uint8 displayLevel = 2)
{
    return VerbBuild(99, 65).item(4, txt("NODEX")).u8(12, 5).item(13, txt("ann"))
        .date(17, 2026, 4, 1).date(24, 2026, 3, 1).u8(34, displayLevel).u8(39, 2)
        .u32(41, 100).u32(45, 200).item(49, info).u32(53, restartId).done();
}

using RestartList = VerbPlayTest;

// Entries come from the answers; operands whose 16-bit lengths leave the block or overrun
// their fields, and blocks too short for their fixed bytes, are left out.
TEST_F(RestartList, OperandsBounded)
{
    RestartList_t *list = new_RestartList();
    ASSERT_NE(nullptr, list);
    std::string longDest(1026, 'd');
    serverSends(restAnswer(1, cat({Bytes{1, 2, 1}, operand("/home/ann/*"), operand("/tmp/out/")}), 1));
    serverSends(restAnswer(2, cat({Bytes{0, 3, 0}, operand("/src"), be16(0)})));
    serverSends(restAnswer(3, cat({Bytes{1, 2, 1}, operand(std::string(1100, 's'))})));
    serverSends(restAnswer(4, cat({Bytes{1, 2, 1}, operand("/x", 500)})));
    serverSends(restAnswer(5, Bytes{1, 2}));
    serverSends(restAnswer(6, cat({Bytes{1, 2, 1}, operand("/a"), operand(longDest + "d")})));
    serverSends(restAnswer(7, cat({Bytes{1, 2, 1}, operand("/a"), operand(longDest)})));
    serverSends(restAnswer(8, cat({Bytes{1, 2, 1}, be16(5), txt("/a"), Bytes{0}, txt("bc"), be16(0)})));
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, rmGetRestartList(sess, "NODEX", "", list));
    ASSERT_EQ(3, list->GetNumEntries(list));
    RestartEntry_t *e = list->GetItemAt(list, 0);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(1u, e->word);
    EXPECT_STREQ("NODEX", e->node);
    EXPECT_STREQ("ann", e->owner);
    EXPECT_STREQ("/home/ann/*", e->source);
    EXPECT_STREQ("/tmp/out/", e->dest);
    EXPECT_EQ(1, e->preservePath);
    EXPECT_EQ(2, e->replace);
    EXPECT_EQ(1, e->subdir);
    EXPECT_EQ(1, e->bytes2[1]);
    EXPECT_EQ(3, e->pitDate.mon);
    EXPECT_EQ(4, e->startDate.mon);
    e = list->GetItemAt(list, 1);
    EXPECT_EQ(2u, e->word);
    EXPECT_STREQ("", e->dest);
    e = list->GetItemAt(list, 2);
    EXPECT_EQ(7u, e->word);
    EXPECT_EQ(longDest, e->dest);
    EXPECT_EQ(nullptr, list->GetItemAt(list, 3));
    // The method adds at the bottom, and refuses what the reader refused.
    nqrOptions_t rec{};
    rec.restartId = 40;
    Bytes good = cat({Bytes{2, 4, 0}, operand("/b/*"), be16(0)});
    RestartEntry_t *added = list->AddRestartItem(list, &rec, good.data(), (uint32)good.size(), "N", "o");
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(added, list->GetItemAt(list, 3));
    EXPECT_STREQ("/b/*", added->source);
    EXPECT_EQ(nullptr, list->AddRestartItem(list, &rec, good.data(), 6, "N", "o"));
    EXPECT_EQ(4, list->GetNumEntries(list));
    // The query asked for the node's restartable restores.
    ASSERT_GE(gPlayer.fromClient.size(), 2u);
    EXPECT_EQ(98, gPlayer.fromClient[1][2]);
    delete_RestartList(list);
}

TEST_F(RestartList, NoneAtTheServer)
{
    RestartList_t *list = new_RestartList();
    serverSends(endTxn(2, 2));
    EXPECT_EQ(2u, rmGetRestartList(sess, "NODEX", "", list));
    EXPECT_EQ(0, list->GetNumEntries(list));
    // Only malformed answers: none either.
    serverSends(restAnswer(9, Bytes{1}));
    serverSends(endTxn(1, 0));
    EXPECT_EQ(2u, rmGetRestartList(sess, "NODEX", "", list));
    delete_RestartList(list);
}

// A chosen entry back as a specification: display level 2 turns mount waits off, PRESERVEPATH
// none restores files only; an operand naming no known file space gives 133.
TEST_F(RestartList, EntryToSpecification)
{
    RestoreObj *obj = new_RestoreObj(sess, RM_COPY_BACKUP, nullptr, nullptr);
    ASSERT_NE(nullptr, obj);
    restSpec_t spec{};
    RestartEntry_t e{};
    snprintf(e.node, sizeof e.node, "NODEX");
    snprintf(e.source, sizeof e.source, "{/nofs}/a/*");
    e.bytes2[1] = 2;
    e.replace = RM_REPLACE_ALL;
    sess->sessSetBool(sess, SATTR_NQRFLAG, 1);
    // No file space of that name at the server: the parse reports id 0.
    serverSends(endTxn(2, 2));
    EXPECT_EQ((RetCode)RC_FS_NOT_KNOWN, rmInitRestartObjs(obj, &spec, &e, nullptr));
    delete_RestoreObj(obj);
}

} // namespace
