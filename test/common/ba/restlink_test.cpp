// Tests of links on restore: hard-link groups made by link or from their own data, symbolic links fetched from a scripted server, and the registration of hard-linked objects.
#include <gtest/gtest.h>
#include <unistd.h>
#include "common/ba/restlink.h"
#include "common/mem/mempool.h"
#include "test/common/ba/rest_testutil.h"
#include "test/common/cu/objverbs.h"

namespace {

// ---- a restore run of the test's own ----

struct FakeRun {
    std::map<const restEntry_t *, RetCode> fail;   // results of processFile
    std::vector<std::string> restored;             // destination names restored from data
};
FakeRun gRun;

std::string destOf(const restEntry_t *e)
{
    return std::string(e->destFs) + e->destPath + e->destName;
}

RetCode fakeProcess(RestoreObj *, restSpec_t *, restEntry_t *e)
{
    auto it = gRun.fail.find(e);
    if (it != gRun.fail.end())
        return it->second;
    std::string file = destOf(e);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::remove(file);
    fioSpit(file, "group data");
    gRun.restored.push_back(e->destName);
    return 0;
}

void fakeSetup(RestoreObj *obj, restSpec_t *, restEntry_t *e)
{
    obj->cbData->destName = e->destName;
}

int fakeSame(restEntry_t *e, const Attrib *a, uint32 fsID)
{
    return e->attrib.dep.inode == a->dep.inode && e->fsID == fsID;
}

RetCode fakeMake(RestoreObj *obj, restSpec_t *, uint32 fsID, const char *path, const char *name,
                 uint32, uint8, uint8, const char *destFs, const char *destPath,
                 const char *destName, const Attrib *a, const ServerAttrib *, restEntry_t **out)
{
    restEntry_t *e = static_cast<restEntry_t *>(mpAlloc(obj->pool, sizeof(restEntry_t)));
    if (e == nullptr)
        return RC_NO_MEMORY;
    memset(e, 0, sizeof *e);
    e->fsID = fsID;
    e->attrib = *a;
    e->path = mpStrDup(obj->pool, path);
    e->name = mpStrDup(obj->pool, name);
    e->destFs = mpStrDup(obj->pool, destFs);
    e->destPath = mpStrDup(obj->pool, destPath);
    e->destName = mpStrDup(obj->pool, destName);
    *out = e;
    return 0;
}

const rpRunOps_t fakeOps = {fakeProcess, fakeSetup, fakeSame, fakeMake};

struct HardLinks : public RestFixture {
    std::vector<restEntry_t> group;
    std::vector<std::string> names = {"/a", "/b", "/c"};
    void SetUp() override
    {
        RestFixture::SetUp();
        gRun = FakeRun();
        obj->runOps = &fakeOps;
        group.assign(3, restEntry_t{});
        for (size_t i = 0; i < group.size(); i++) {
            group[i].destFs = tmp.dir.c_str();
            group[i].destPath = "/g";
            group[i].destName = const_cast<char *>(names[i].c_str());
            group[i].nextLink = i + 1 < group.size() ? &group[i + 1] : nullptr;
        }
    }
    ino_t inodeOf(const std::string &name) { return statOf(tmp.dir + "/g" + name).st_ino; }
    static struct stat statOf(const std::string &p)
    {
        struct stat st{};
        lstat(p.c_str(), &st);
        return st;
    }
};

// Into an empty directory: the first from data, the others by link, each told 2 and 3.
TEST_F(HardLinks, GroupLinkedToFirst)
{
    ASSERT_EQ(0u, fakeProcess(obj, &spec, &group[0]));
    ASSERT_EQ(0u, HardLinkRestore(obj, &spec, &group[0], 0));
    EXPECT_EQ(std::vector<std::string>{"/a"}, gRun.restored);
    EXPECT_EQ(inodeOf("/a"), inodeOf("/b"));
    EXPECT_EQ(inodeOf("/a"), inodeOf("/c"));
    EXPECT_EQ(3u, statOf(tmp.dir + "/g/a").st_nlink);
    EXPECT_EQ(2, log.count(RN_RESTORING));
    EXPECT_EQ(2, log.count(RN_RESTORED));
    EXPECT_TRUE(group[1].done && group[2].done);
}

// The first member failed: the second is restored from data and the third linked to it.
TEST_F(HardLinks, FirstFailedSecondTakesOver)
{
    gRun.fail[&group[0]] = RC_ACCESS_DENIED;
    ASSERT_EQ(0u, HardLinkRestore(obj, &spec, &group[0], RC_ACCESS_DENIED));
    EXPECT_EQ(std::vector<std::string>{"/b"}, gRun.restored);
    EXPECT_EQ(inodeOf("/b"), inodeOf("/c"));
    EXPECT_FALSE(std::filesystem::exists(tmp.dir + "/g/a"));
    // No member could be restored: the last result is the group's.
    gRun.fail[&group[1]] = 111;
    gRun.fail[&group[2]] = 112;
    for (restEntry_t &e : group)
        e.done = 0;
    EXPECT_EQ(112u, HardLinkRestore(obj, &spec, &group[0], RC_ACCESS_DENIED));
}

// Over files that already are links to one inode, in replace mode 0 with the prompt: one
// question per member; "skip all" leaves the rest alone; a member that is another file is
// restored from its own data.
TEST_F(HardLinks, ExistingLinksAsked)
{
    std::filesystem::create_directories(tmp.dir + "/g");
    fioSpit(tmp.dir + "/g/a", "group data");
    ASSERT_EQ(0, link((tmp.dir + "/g/a").c_str(), (tmp.dir + "/g/b").c_str()));
    ASSERT_EQ(0, link((tmp.dir + "/g/a").c_str(), (tmp.dir + "/g/c").c_str()));
    log.answers[RN_FILE_EXISTS] = {RR_SKIP_ALL};
    ASSERT_EQ(0u, HardLinkRestore(obj, &spec, &group[0], 0));
    EXPECT_EQ(1, log.count(RN_FILE_EXISTS, 0));
    EXPECT_TRUE(gRun.restored.empty());

    log = NotifyLog();
    log.answers[RN_FILE_EXISTS] = {RR_SKIP, RR_REPLACE};
    ASSERT_EQ(0u, HardLinkRestore(obj, &spec, &group[0], 0));
    EXPECT_EQ(2, log.count(RN_FILE_EXISTS, 0));
    EXPECT_EQ(1, log.count(RN_RESTORED));
    EXPECT_FALSE(group[1].done);
    EXPECT_TRUE(group[2].done);

    // REPLACE=NO: nothing is asked.
    log = NotifyLog();
    group[2].done = 0;
    spec.replace = RM_REPLACE_NO;
    ASSERT_EQ(0u, HardLinkRestore(obj, &spec, &group[0], 0));
    EXPECT_EQ(0, log.count(RN_FILE_EXISTS));

    // c is a file of its own now: it comes from its own data.
    std::filesystem::remove(tmp.dir + "/g/c");
    fioSpit(tmp.dir + "/g/c", "other");
    ASSERT_EQ(0u, HardLinkRestore(obj, &spec, &group[0], 0));
    EXPECT_EQ(std::vector<std::string>{"/c"}, gRun.restored);
}

// Hard-linked objects of a restore without query: one group entry with its chained members; a
// member links only to one whose file this restore has written, so when the first name was not
// written (cut off, failed) the next comes from its own data and becomes the link source. A
// member that finds its source is linked at once and keeps no entry: the list holds only the
// names that come from their own data.
TEST_F(HardLinks, RegisteredIntoGroups)
{
    struct Obj {
        const char *name;
        uint32 inode;
        bool written;        // its file is put in place after registration
        int found;
        const char *source;  // the link source named when found
    } objs[] = {{"/x", 7, true, 0, ""},    {"/y", 7, false, 1, "/x"}, {"/p", 9, false, 0, ""},
                {"/q", 9, true, 0, ""},    {"/r", 9, false, 1, "/q"}, {"/w", 7, false, 1, "/x"}};
    fileSpec_t *dest = fmNewFileSpec(tmp.dir.c_str(), "/h", "");
    for (const Obj &o : objs) {
        SCOPED_TRACE(o.name);
        Attrib a = fileAttrib(0644, 1, 10);
        a.objType |= OBJ_HARDLINKED;
        a.dep.inode = o.inode;
        fmSetFileName(dest, o.name);
        int found = -1;
        fileSpec_t *groupDest = nullptr;
        restEntry_t *entry = nullptr;
        ASSERT_EQ(0u, rpAddHL(obj, &spec, 3, "/h", o.name, dest, &a, nullptr, &found, &groupDest,
                              &entry));
        EXPECT_EQ(o.found, found);
        if (o.found) {
            EXPECT_EQ(nullptr, entry);
            ASSERT_NE(nullptr, groupDest);
            EXPECT_STREQ(o.source, groupDest->ll);
        } else {
            ASSERT_NE(nullptr, entry);
            EXPECT_STREQ(o.name, entry->name);
            EXPECT_EQ(nullptr, groupDest);
        }
        fmDeleteFileSpec(groupDest);
        if (o.written)
            rpLinkSourceWritten(entry);
    }
    EXPECT_EQ(2u, obj->numEntries);
    EXPECT_EQ(1u, obj->numChained);
    EXPECT_EQ(nullptr, obj->entries[0]->nextLink);
    EXPECT_STREQ("/p", obj->entries[1]->name);
    ASSERT_NE(nullptr, obj->entries[1]->nextLink);
    EXPECT_STREQ("/q", obj->entries[1]->nextLink->name);
    EXPECT_EQ(nullptr, obj->entries[1]->nextLink->nextLink);
    fmDeleteFileSpec(dest);
}

// ---- symbolic links against a scripted server ----

Bytes objId(uint64 id)
{
    return cat({be32((uint32)(id >> 32)), be32((uint32)id)});
}

struct SymLinks : public VerbPlayTest {
    FioTempDir tmp;
    NotifyLog log;
    RestoreObj *obj = nullptr;
    restSpec_t spec{};
    restEntry_t entry{};
    const uint64 id = 0x0000000500000009ull;

    void SetUp() override
    {
        VerbPlayTest::SetUp();
        obj = new_RestoreObj(sess, RM_COPY_BACKUP, recordNotify, &log);
        ASSERT_NE(nullptr, obj);
        spec.replace = RM_REPLACE_PROMPT;
        entry.versId = id;
        entry.attrib = fileAttrib(0777, 1, 12);
        entry.attrib.objType = OBJ_KIND_FILE | OBJ_SUB_LINK | OBJ_MARK_STD;
        entry.attrib.dep.mode = PS_IFLNK | 0777;
        entry.attrib.dep.uid = 4242;
        entry.attrib.dep.gid = 4343;
        entry.mountWait = 1;
    }
    void TearDown() override
    {
        delete_RestoreObj(obj);
        VerbPlayTest::TearDown();
    }
    void serverLink(const std::string &target, uint8 status = 0)
    {
        serverSends(shortVerb(80, objId(id)));
        if (!target.empty())
            serverSends(shortVerb(7, txt(target)));
        serverSends(shortVerb(81, cat({objId(id), Bytes{status}})));
        serverSends(endTxn(1, 0));
    }
    RetCode restoreAt(const std::string &ll)
    {
        fileSpec_t *dest = fmNewFileSpec(tmp.dir.c_str(), "/s", ll.c_str());
        RetCode rc = RestoreSymLink(obj, &spec, &entry, dest);
        fmDeleteFileSpec(dest);
        return rc;
    }
    std::string linkTarget(const std::string &p)
    {
        char buf[4096];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf);
        return n < 0 ? std::string("<none>") : std::string(buf, (size_t)n);
    }
};

// A new link: one ObjRtrv of copy type 11, the first Data verb is the target, owner as root.
TEST_F(SymLinks, CreatedFromTheFirstDataVerb)
{
    serverLink("../elsewhere/t");
    ASSERT_EQ(0u, restoreAt("/l1"));
    std::string l1 = tmp.dir + "/s/l1";
    EXPECT_EQ("../elsewhere/t", linkTarget(l1));
    ASSERT_GE(gPlayer.fromClient.size(), 2u);
    EXPECT_EQ(18, gPlayer.fromClient[0][2]);
    EXPECT_EQ(72, gPlayer.fromClient[1][2]);
    EXPECT_EQ(11, gPlayer.fromClient[1][4]);
    EXPECT_EQ(2, gPlayer.fromClient[1][5]);
    struct stat st{};
    ASSERT_EQ(0, lstat(l1.c_str(), &st));
    if (geteuid() == 0) {
        EXPECT_EQ(4242u, st.st_uid);
        EXPECT_EQ(4343u, st.st_gid);
    }
    EXPECT_EQ(1, log.count(RN_RESTORING));
    EXPECT_EQ(1, log.count(RN_RESTORED));
    EXPECT_TRUE(gPlayer.toClient.empty());
}

// Something at the destination in replace mode 0: the question first, and nothing is asked of
// the server when it is skipped. A link there is replaced itself, never followed.
TEST_F(SymLinks, ExistingDestination)
{
    std::filesystem::create_directories(tmp.dir + "/s");
    std::string file = tmp.dir + "/s/f";
    fioSpit(file, "plain");
    log.answers[RN_FILE_EXISTS] = {RR_SKIP};
    ASSERT_EQ(0u, restoreAt("/f"));
    EXPECT_EQ("plain", fioSlurp(file));
    EXPECT_TRUE(gPlayer.fromClient.empty());

    log.answers[RN_FILE_EXISTS] = {RR_REPLACE};
    serverLink("/new/target");
    ASSERT_EQ(0u, restoreAt("/f"));
    EXPECT_EQ("/new/target", linkTarget(file));

    FioTempDir outside;
    fioSpit(outside.path("victim"), "keep");
    std::string l = tmp.dir + "/s/old";
    ASSERT_EQ(0, symlink(outside.path("victim").c_str(), l.c_str()));
    spec.replaceMode = RM_OVERWRITE_YES;
    serverLink("fresh");
    ASSERT_EQ(0u, restoreAt("/old"));
    EXPECT_EQ("fresh", linkTarget(l));
    EXPECT_EQ("keep", fioSlurp(outside.path("victim")));
    EXPECT_EQ(0, log.count(RN_FAILED));
}

// Links that cannot be made: size 0 (no empty targets here), no data from the server, a
// BeginObjData for another object, a name leaving the destination. Nothing is created, the
// stream is read to its end, and none of them counts as restored.
TEST_F(SymLinks, NotMade)
{
    entry.attrib.size = 0;
    EXPECT_EQ(180u, restoreAt("/empty"));
    EXPECT_TRUE(gPlayer.fromClient.empty());
    entry.attrib.size = 12;

    serverLink("", 5);
    EXPECT_EQ(0u, restoreAt("/nodata"));
    EXPECT_EQ(1, log.count(RN_FAILED, 5));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp.dir + "/s/nodata")));

    serverSends(shortVerb(80, objId(id + 1)));
    serverSends(shortVerb(7, txt("t")));
    serverSends(shortVerb(81, cat({objId(id + 1), Bytes{0}})));
    serverSends(endTxn(1, 0));
    EXPECT_EQ(131u, restoreAt("/wrong"));
    EXPECT_TRUE(gPlayer.toClient.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp.dir + "/s/wrong")));

    size_t sent = gPlayer.fromClient.size();
    EXPECT_EQ((RetCode)RC_REST_UNSAFE_NAME, restoreAt("/../../escape"));
    EXPECT_EQ(sent, gPlayer.fromClient.size());
    EXPECT_EQ(0, log.count(RN_RESTORED));
}

} // namespace
