// The restore without query against the stand-in server: a tree comes back from the server-driven stream, a stream cut in the middle of an object is restarted (re-opened at once, or later as a kept restartable restore), a restart whose item never comes is a failure, and REPLACE=NO keeps what is there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "common/ba/nqr.h"
#include "common/ba/restobj.h"
#include "common/ba/restwrite.h"
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cufs.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/cu/cuattrib.h"
#include "common/fs/ctcorr.h"
#include "common/opt/optobj.h"
#include "test/common/ba/rest_testutil.h"
#include "test/common/cu/objverbs.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

namespace {

const char *const kFs = "/data";

// One object of the backed-up tree.
struct Item {
    const char *hl, *ll;
    enum { file, dir, link, hardlink } kind;
    size_t size;
    bool compressed;
    uint32 perms;
    std::string content;   // a file's bytes, a link's target
};

class NqrE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    uint32 fsID = 0;
    FioTempDir tmp;
    NotifyLog log;
    RestoreObj *obj = nullptr;
    restSpec_t spec{};
    fileSpec_t *source = nullptr;
    fileSpec_t *dest = nullptr;
    std::vector<Item> items;

    void SetUp() override
    {
        tcli::installNoPromptHost();
        memset(Trace, 0, sizeof(Trace));
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", "secret"}).status);
        ASSERT_EQ(0, server.ctl({"knob", "large-buffers", "on"}).status);
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, server.port(), "NODE1", "secret");
        v->largecommbuffers = bTrue;
        v->commrestartduration = 0;
        v->commrestartinterval = 0;
        ASSERT_NO_FATAL_FAILURE(connect());
        ASSERT_EQ(0u, tcli::addFileSpace(sess, kFs, &fsID));
        unsigned seed = 3;
        items = {
            {"/src", "/deep", Item::dir, 0, false, 0750, ""},
            {"/src", "/a", Item::file, 300000, true, 0640, fioPatternedBytes(300000, seed++)},
            {"/src", "/b", Item::file, 0, false, 0600, ""},
            {"/src", "/ln", Item::link, 1, false, 0777, "a"},
            {"/src", "/z", Item::file, 70000, false, 0644, fioPatternedBytes(70000, seed++)},
            {"/src/deep", "/c", Item::file, 100000, false, 0755, fioPatternedBytes(100000, seed++)},
            {"/src", "/h1", Item::hardlink, 5000, false, 0644, std::string(5000, 'h')},
            {"/src/deep", "/h2", Item::hardlink, 5000, false, 0644, std::string(5000, 'h')},
        };
        for (Item &it : items) {
            if (it.kind == Item::link)
                it.size = it.content.size();
            ASSERT_NO_FATAL_FAILURE(backup(it));
        }
        source = fmNewFileSpec(kFs, "/src", "/*");
        fmSetfsID(source, fsID);
        mkdir((tmp.dir + "/out").c_str(), 0755);
        dest = fmNewFileSpec(tmp.dir.c_str(), "/out", "");
        spec.source = source;
        spec.dest = dest;
        spec.subdir = 1;
        spec.preservePath = RM_PRESERVE_NOBASE;
        spec.replace = RM_REPLACE_YES;
        spec.noQuery = 1;
    }

    void TearDown() override
    {
        delete_RestoreObj(obj);
        delete_SessionObject(sess);
        fmDeleteFileSpec(source);
        fmDeleteFileSpec(dest);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    // A new signed-on session and restore object (the old ones go).
    void connect()
    {
        delete_RestoreObj(obj);
        obj = nullptr;
        delete_SessionObject(sess);
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
        obj = new_RestoreObj(sess, RM_COPY_BACKUP, recordNotify, &log);
        ASSERT_NE(nullptr, obj);
        obj->objType = RM_TYPE_ANY;
    }

    void backup(const Item &it)
    {
        Attrib a = fileAttrib(it.perms, 1550000000, it.size);
        RBytes data;
        uint8 type = CU_OBJ_FILE;
        if (it.kind == Item::dir) {
            a.objType = OBJ_KIND_DIR | OBJ_MARK_STD;
            a.dep.mode = PS_IFDIR | it.perms;
            a.size = 0;
            type = CU_OBJ_DIR;
        } else if (it.kind == Item::link) {
            a.objType = OBJ_KIND_FILE | OBJ_SUB_LINK | OBJ_MARK_STD;
            a.dep.mode = PS_IFLNK | 0777;
            data.assign(it.content.begin(), it.content.end());
        } else if (it.kind == Item::hardlink) {
            // Two names of one file: same inode and attributes.
            a.objType |= OBJ_HARDLINKED;
            a.dep.inode = 4242;
            for (const RBytes &p : dataPayloads(it.content, false, 1 << 30))
                data.insert(data.end(), p.begin(), p.end());
        } else if (it.size > 0) {
            for (const RBytes &p : dataPayloads(it.content, it.compressed, 1 << 30))
                data.insert(data.end(), p.begin(), p.end());
        }
        uint8 block[NET_ATTRIB_LEN];
        AttribToNet(block, &a);
        AttribDepToNetDep(block + NET_ATTRIB_HDR_LEN, &a.dep);
        SpecHolder s(kFs, it.hl, it.ll, fsID);
        ASSERT_EQ(0u, cuBeginTxn(sess));
        ASSERT_EQ(0u, cuBackIns(sess, s.spec, type, 2, 21, "", block, NET_ATTRIB_LEN, data.size(), 0));
        uint8 *buf = sessGetBufferP(sess);
        const size_t chunk = 65536;
        for (size_t at = 0; at < data.size(); at += chunk) {
            uint32 n = (uint32)std::min(chunk, data.size() - at);
            cuVerbWriter w;
            cuWriterInit(&w, buf, sessGetBufferSize(sess), 12, bTrue);
            ASSERT_NE(nullptr, cuAppend(&w, data.data() + at, n));
            ASSERT_EQ(0u, cuWriterFinish(&w, VB_ExtendedData, nullptr));
            ASSERT_EQ(0u, sess->sessSendVerb(sess, buf));
        }
        uint8 vote = 1, reason = 0;
        ASSERT_EQ(0u, cuEndTxn(sess, &vote, &reason));
        ASSERT_EQ(1, vote);
    }

    // Where an item lands: the source path /src is cut (no base).
    std::string outPath(const Item &it) const
    {
        std::string hl = it.hl;
        return tmp.dir + "/out" + hl.substr(4) + it.ll;
    }

    // Every item is there with its bytes, mode and time (links with their target).
    void expectTree()
    {
        for (const Item &it : items) {
            SCOPED_TRACE(outPath(it));
            struct stat st{};
            ASSERT_EQ(0, lstat(outPath(it).c_str(), &st));
            if (it.kind == Item::dir) {
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                EXPECT_EQ(it.perms, st.st_mode & 07777);
            } else if (it.kind == Item::link) {
                ASSERT_TRUE(S_ISLNK(st.st_mode));
                char buf[256];
                ssize_t n = readlink(outPath(it).c_str(), buf, sizeof buf);
                ASSERT_GT(n, 0);
                EXPECT_EQ(it.content, std::string(buf, (size_t)n));
            } else {
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_EQ(it.perms, st.st_mode & 07777);
                EXPECT_EQ(1550000000, st.st_mtime);
                EXPECT_EQ(it.content, fioSlurp(outPath(it)));
            }
        }
    }

    int tempFilesBelow(const std::string &dir) const
    {
        int n = 0;
        std::error_code ec;
        for (auto &e : std::filesystem::recursive_directory_iterator(dir, ec))
            if (e.path().filename().string().rfind(REST_TEMP_PREFIX, 0) == 0)
                n++;
        return n;
    }

    // The restartable restores the server lists for the node.
    int restartable()
    {
        RestartList_t *list = new_RestartList();
        RetCode rc = rmGetRestartList(sess, "NODE1", "", list);
        int n = rc == 0 ? list->GetNumEntries(list) : 0;
        delete_RestartList(list);
        return n;
    }
};

TEST_F(NqrE2E, TreeComesBackFromTheStream)
{
    ASSERT_EQ(0u, nqrNoQryRestore(obj, &spec));
    expectTree();
    EXPECT_EQ(0, log.count(RN_FAILED));
    EXPECT_EQ(1, log.count(RN_FINISHED, 0));
    EXPECT_EQ((int)items.size(), log.count(RN_RESTORED));
    EXPECT_EQ(0, tempFilesBelow(tmp.dir));
    // The second name of the hard-linked file is a link to the first, not a copy.
    struct stat h1{}, h2{};
    ASSERT_EQ(0, stat(outPath(items[6]).c_str(), &h1));
    ASSERT_EQ(0, stat(outPath(items[7]).c_str(), &h2));
    EXPECT_EQ(h1.st_ino, h2.st_ino);
    EXPECT_EQ(2u, (unsigned)h1.st_nlink);
    // The session stays usable and nothing is kept for a restart.
    EXPECT_EQ(0, restartable());
}

// A connection cut inside the second object: the partial copy goes, the server keeps the
// restore, and RESTART RESTORE in a new session completes it; afterwards nothing is kept.
TEST_F(NqrE2E, CutStreamRestartedLater)
{
    ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "1"}).status);
    RetCode rc = nqrNoQryRestore(obj, &spec);
    EXPECT_NE(0u, rc);
    EXPECT_EQ(0, tempFilesBelow(tmp.dir));
    EXPECT_FALSE(std::filesystem::exists(outPath(items[1])));
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(1, restartable());
    // And across a restart of the server itself.
    ASSERT_TRUE(server.restart()) << server.serverLogText();
    opt->values->tcpport = server.port();
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(1, restartable());
    log.calls.clear();
    spec.restart = 1;
    ASSERT_EQ(0u, nqrNoQryRestore(obj, &spec));
    expectTree();
    EXPECT_EQ(0, log.count(RN_FAILED));
    EXPECT_EQ(0, restartable());
}

// RESTART RESTORE as the command runs it: the kept restore from the server's list becomes the
// specification, and its stream completes the tree. CANCEL RESTORE removes a kept one.
TEST_F(NqrE2E, RestartFromTheListAndCancel)
{
    ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "2"}).status);
    EXPECT_NE(0u, nqrNoQryRestore(obj, &spec));
    ASSERT_NO_FATAL_FAILURE(connect());
    CorrSTable *table = new_CorrSTable(sess, "NODE1");
    ASSERT_NE(nullptr, table);
    RestartList_t *list = new_RestartList();
    ASSERT_EQ(0u, rmGetRestartList(sess, "NODE1", "", list));
    ASSERT_EQ(1, list->GetNumEntries(list));
    RestartEntry_t *e = list->GetItemAt(list, 0);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(std::string(kFs) + "/src/*", e->source);
    EXPECT_EQ(tmp.dir + "/out/", e->dest);
    restSpec_t rs{};
    ASSERT_EQ(0u, rmInitRestartObjs(obj, &rs, e, table));
    log.calls.clear();
    ASSERT_EQ(0u, nqrNoQryRestore(obj, &rs));
    expectTree();
    EXPECT_EQ(0, log.count(RN_FAILED));
    rmDestroyRestSpec(&rs);
    delete_RestartList(list);
    EXPECT_EQ(0, restartable());

    // A second cut restore, cancelled: the list is empty again and a restart is refused.
    ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "0"}).status);
    EXPECT_NE(0u, nqrNoQryRestore(obj, &spec));
    ASSERT_NO_FATAL_FAILURE(connect());
    list = new_RestartList();
    ASSERT_EQ(0u, rmGetRestartList(sess, "NODE1", "", list));
    ASSERT_EQ(1, list->GetNumEntries(list));
    e = list->GetItemAt(list, 0);
    nfDate wrong = e->startDate;
    wrong.sec = (uint8)((wrong.sec + 1) % 60);
    EXPECT_NE(0u, cuCancelRestore(sess, e->word, &wrong));
    EXPECT_EQ(1, restartable());
    EXPECT_EQ(0u, cuCancelRestore(sess, e->word, &e->startDate));
    delete_RestartList(list);
    EXPECT_EQ(0, restartable());
    log.calls.clear();
    spec.restart = 1;
    EXPECT_NE(0u, nqrNoQryRestore(obj, &spec));
    EXPECT_EQ(1, log.count(RN_RESTART_NOT_POSSIBLE, 37));
    delete_CorrSTable(table);
}

// Mount requests of the stream: a skip answer leaves that object out, "wait, ask no more"
// answers the rest without prompts.
TEST_F(NqrE2E, MountRequests)
{
    opt->values->tapeprompt = bTrue;
    opt->values->verbose = 4;
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_EQ(0, server.ctl({"knob", "nqr-mount", "on"}).status);
    log.answers[RN_WAIT] = {MOUNT_SKIP_OBJECT, MOUNT_WAIT};
    ASSERT_EQ(0u, nqrNoQryRestore(obj, &spec));
    EXPECT_EQ(2, log.count(RN_WAIT));
    EXPECT_EQ(1, log.count(RN_FAILED, RR_SKIPPED));
    EXPECT_EQ((int)items.size() - 1, log.count(RN_RESTORED));
    for (size_t i = 1; i < items.size(); i++) {
        if (items[i].kind == Item::file) {
            EXPECT_EQ(items[i].content, fioSlurp(outPath(items[i])));
        }
    }
}

// A connection cut inside an object with re-opening allowed: the same call re-opens, restarts
// from the object in progress (objects in front of it skipped) and completes the tree.
TEST_F(NqrE2E, CutStreamReopenedAndRestarted)
{
    opt->values->commrestartduration = 1;
    // Small server transactions and confirms: the restart point is a committed transaction's.
    opt->values->txnbytelimit = 50000;
    opt->values->confirmfilesize = 20000;
    ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "4"}).status);
    ASSERT_EQ(0u, nqrNoQryRestore(obj, &spec));
    expectTree();
    EXPECT_EQ(0, log.count(RN_FAILED));
    EXPECT_GE(log.count(RN_REOPEN_FIRST + 3), 1);
    const std::string srvLog = server.serverLogText();
    EXPECT_NE(std::string::npos, srvLog.find("restarted at object")) << srvLog;
    EXPECT_EQ(std::string::npos, srvLog.find("restarted at object 0 ")) << srvLog;
    EXPECT_EQ(0, tempFilesBelow(tmp.dir));
    EXPECT_EQ(0, restartable());
}

// The stream cut inside one object after another (the hard-linked pair's first and second
// name among them), re-opened at once: every object comes back whole, the pair as one file
// with two names, and the result is 0 only then. The default transaction size keeps the whole
// stream in one server transaction, so each restart begins at the stream's start and the client
// skips up to its own restart item.
TEST_F(NqrE2E, CutInObjectAfterObjectReopenedTreeWhole)
{
    opt->values->commrestartduration = 1;
    ASSERT_NO_FATAL_FAILURE(connect());
    // In the stream the directory comes first, then /src/a, b, h1, ln, z, /src/deep/c, h2: the
    // cuts fall in the directory, in the pair's first name, in the object after it and in the
    // pair's second name (each cut costs the client's wait for a silent peer).
    for (int cut : {0, 3, 4, 7}) {
        SCOPED_TRACE("cut inside object " + std::to_string(cut));
        std::filesystem::remove_all(tmp.dir + "/out");
        mkdir((tmp.dir + "/out").c_str(), 0755);
        log.calls.clear();
        ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", std::to_string(cut)}).status);
        ASSERT_EQ(0u, nqrNoQryRestore(obj, &spec));
        EXPECT_GE(log.count(RN_REOPEN_FIRST + 3), 1);
        expectTree();
        EXPECT_EQ(0, log.count(RN_FAILED));
        EXPECT_EQ(1, log.count(RN_FINISHED, 0));
        struct stat h1{}, h2{};
        ASSERT_EQ(0, stat(outPath(items[6]).c_str(), &h1));
        ASSERT_EQ(0, stat(outPath(items[7]).c_str(), &h2));
        EXPECT_EQ(h1.st_ino, h2.st_ino);
        EXPECT_EQ(2u, (unsigned)h1.st_nlink);
        EXPECT_EQ(0, tempFilesBelow(tmp.dir));
        EXPECT_EQ(0, restartable());
        spec.restart = 0;
    }
}

// A restart whose restart item never comes (the server resumes past it): a failure, reported
// and offered a fresh start; refused, the result is not 0; taken, the tree is complete.
TEST_F(NqrE2E, RestartItemMissingIsAFailure)
{
    opt->values->commrestartduration = 1;
    ASSERT_EQ(0, server.ctl({"knob", "nqr-restart-lose", "3"}).status);
    ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "1"}).status);
    RetCode rc = nqrNoQryRestore(obj, &spec);
    EXPECT_EQ((RetCode)RC_NQR_RESTART_ITEM_MISSING, rc);
    EXPECT_EQ(1, log.count(RN_RESTART_NOT_POSSIBLE));
    EXPECT_EQ(0, log.count(RN_FINISHED, 0));
    EXPECT_EQ(1, log.count(RN_FINISHED, RC_NQR_RESTART_ITEM_MISSING));

    log.calls.clear();
    ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "1"}).status);
    log.answers[RN_RESTART_NOT_POSSIBLE] = {RR_RETRY};
    spec.restart = 0;
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_EQ(0u, nqrNoQryRestore(obj, &spec));
    expectTree();
}

// REPLACE=NO: an existing file where a symbolic link and a file would go stays as it was.
TEST_F(NqrE2E, ReplaceNoKeepsExistingObjects)
{
    spec.replace = RM_REPLACE_NO;
    const std::string ln = outPath(items[3]);
    const std::string z = outPath(items[4]);
    for (const std::string &p : {ln, z}) {
        FILE *f = fopen(p.c_str(), "w");
        fputs("mine", f);
        fclose(f);
    }
    ASSERT_EQ(0u, nqrNoQryRestore(obj, &spec));
    for (const std::string &p : {ln, z}) {
        struct stat st{};
        ASSERT_EQ(0, lstat(p.c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode)) << p;
        EXPECT_EQ("mine", fioSlurp(p));
    }
    EXPECT_EQ(2, log.count(RN_FILE_EXISTS));
    EXPECT_EQ(items[1].content, fioSlurp(outPath(items[1])));
    EXPECT_EQ(0, tempFilesBelow(tmp.dir));
}

}  // namespace
