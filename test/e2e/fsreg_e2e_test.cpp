// File-space registration and the server correlation table against the stand-in server: first registration and later size updates, loading and sorting the table, backup dates, name and type updates, another node's file spaces, operands parsed against the table.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cufs.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/fs/fsreg.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/fio/fiostatfs.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

[[maybe_unused]] static const char trSrcFile[] = "fsreg_e2e_test.cpp";

namespace {

// The server's reason for another node's data without an access rule.
constexpr RetCode kNotAuthorised = 175;

time_t epochOf(const nfDate &d)
{
    struct tm t;
    dateNFDate2Tm(&t, &d);
    t.tm_isdst = -1;
    return mktime(&t);
}

bool isZero(const nfDate &d)
{
    static const nfDate zero{};
    return memcmp(&d, &zero, sizeof d) == 0;
}

class FsRegE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    CorrSTable *table = nullptr;
    std::string localDir;          // a local directory registered as a file space

    void SetUp() override
    {
        tcli::installNoPromptHost();
        memset(Trace, 0, sizeof(Trace));
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", "secret"}));
        ASSERT_EQ(0, ctl({"node", "add", "NODE2", "other"}));
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, server.port(), "NODE1", "secret");
        sess = new_SessionObject(v);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
        table = new_CorrSTable(sess, "NODE1");
        ASSERT_NE(nullptr, table);
        localDir = server.tempDir() + "/local";
        std::filesystem::create_directories(localDir);
    }

    void TearDown() override
    {
        delete_CorrSTable(table);
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }

    // Registers a file space through ctl: its fsID.
    uint32 seedFs(const std::string &node, const std::string &name, const char *type = "EXT4")
    {
        tcli::ServerProcess::CtlResult r = server.ctl({"filespace", "add", node, name, type});
        EXPECT_EQ(0, r.status) << r.out;
        unsigned id = 0;
        EXPECT_EQ(1, sscanf(r.out.c_str(), "fsid %u", &id)) << r.out;
        return id;
    }

    std::string fsList(const std::string &node) { return server.ctl({"filespace", "list", node}).out; }

    // Verbs of one code the server received so far.
    size_t received(unsigned code)
    {
        std::istringstream in(server.verbLogText());
        std::string line, what = "recv code=" + std::to_string(code) + " ";
        size_t n = 0;
        while (std::getline(in, line))
            n += line.find(what) != std::string::npos;
        return n;
    }
    static constexpr unsigned kFSAdd = 176, kFSUpd = 177;

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (corrSInfo_t *e = table->ctGetNextItem(table, nullptr); e != nullptr;
             e = table->ctGetNextItem(table, e))
            out.push_back(e->name);
        return out;
    }
};

TEST_F(FsRegE2E, FirstRegistrationAddsTheFileSpaceLaterOnesSendItsSizes)
{
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    EXPECT_EQ(0u, table->ctGetNumEntries(table));
    fileSpec_t *spec = fmNewFileSpec(localDir.c_str(), "", "");
    ASSERT_NE(nullptr, spec);
    fsInfo_t local;
    ASSERT_EQ(RC_OK, fioStatFS(spec, &local));

    uint32 fsID = 0;
    ASSERT_EQ(RC_OK, table->ctCheckAddFileSpace(table, localDir.c_str(), nullptr, &fsID, spec));
    EXPECT_NE(0u, fsID);
    EXPECT_EQ(fsID, spec->fsID);
    EXPECT_EQ(1u, received(kFSAdd));
    EXPECT_EQ(0u, received(kFSUpd));
    ASSERT_EQ(1u, table->ctGetNumEntries(table));
    corrSInfo_t *e = table->ctFindItem(table, fsID, nullptr);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(localDir, e->name);
    EXPECT_STREQ(std::string(local.typeText).substr(0, FS_REC_TYPE_SIZE - 1).c_str(), e->fsType);
    EXPECT_EQ('/', e->rootChar);
    EXPECT_TRUE(isZero(table->ctGetBackStartDate(table, e)));
    std::string listed = fsList("NODE1");
    EXPECT_NE(std::string::npos, listed.find(localDir)) << listed;
    EXPECT_NE(std::string::npos, listed.find("capacity=" + std::to_string(local.fsCapacity)))
        << listed;

    // Known now: no second registration, one size update, the same id, still one entry.
    fmSetfsID(spec, 0);
    uint32 again = 0;
    ASSERT_EQ(RC_OK, table->ctCheckAddFileSpace(table, localDir.c_str(), nullptr, &again, spec));
    EXPECT_EQ(fsID, again);
    EXPECT_EQ(fsID, spec->fsID);
    EXPECT_EQ(1u, received(kFSAdd));
    EXPECT_EQ(1u, received(kFSUpd));
    EXPECT_EQ(1u, table->ctGetNumEntries(table));

    // A file space whose facts cannot be read is not registered.
    fileSpec_t *gone = fmNewFileSpec((localDir + "/missing").c_str(), "", "");
    uint32 none = 7;
    EXPECT_NE(RC_OK, table->ctCheckAddFileSpace(table, gone->fs, nullptr, &none, gone));
    EXPECT_EQ(0u, none);
    EXPECT_EQ(1u, received(kFSAdd));
    fmDeleteFileSpec(gone);
    fmDeleteFileSpec(spec);
}

// The file-space query reads '*' and '?' as wildcards; a mount point may hold them.
TEST_F(FsRegE2E, AWildcardInTheNameNeverTakesAnotherFileSpace)
{
    std::string star = localDir + "/a*", other = localDir + "/ab";
    std::filesystem::create_directories(star);
    uint32 otherID = seedFs("NODE1", other);
    fileSpec_t *spec = fmNewFileSpec(star.c_str(), "", "");
    uint32 fsID = 0;
    ASSERT_EQ(RC_OK, table->ctCheckAddFileSpace(table, star.c_str(), nullptr, &fsID, spec));
    EXPECT_NE(0u, fsID);
    EXPECT_NE(otherID, fsID);
    EXPECT_EQ(1u, received(kFSAdd));
    // Known now, although the pattern matches both.
    uint32 again = 0;
    ASSERT_EQ(RC_OK, table->ctCheckAddFileSpace(table, star.c_str(), nullptr, &again, spec));
    EXPECT_EQ(fsID, again);
    EXPECT_EQ(1u, received(kFSAdd));
    nfDate start{};
    EXPECT_EQ(RC_OK, fsIncrDateUpdate(sess, fsID, star.c_str(), FS_UPD_BACKSTART, &start));
    EXPECT_FALSE(isZero(start));
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    nfDate untouched = table->ctGetBackStartDate(table, table->ctFindItem(table, otherID, nullptr));
    EXPECT_TRUE(isZero(untouched));
    fmDeleteFileSpec(spec);
}

TEST_F(FsRegE2E, TableHoldsThisClientsFileSpacesSortedByName)
{
    uint32 usr = seedFs("NODE1", "/usr");
    uint32 home = seedFs("NODE1", "/home", "XFS");
    seedFs("NODE1", "/");
    seedFs("NODE1", "/nw", "NTWFS");       // a NetWare volume: not for this client
    char ntfs[] = "NTFS";                  // nor a drive of another kind of client
    const uint8 info[8] = {0, 0, 0, 0, 0, 0, 0, 3};
    ASSERT_EQ(0u, cuFSAdd(sess, "\\\\pc\\c$", ntfs, info, sizeof info, '\\', 0, 0, 0));
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    EXPECT_EQ((std::vector<std::string>{"/usr", "/home", "/"}), names());

    corrSInfo_t **index = table->ctMakeIndexArray(table);
    ASSERT_NE(nullptr, index);
    std::vector<std::string> sorted;
    for (corrSInfo_t **p = index; *p != nullptr; p++)
        sorted.push_back((*p)->name);
    HV_FREE(index);
    EXPECT_EQ((std::vector<std::string>{"/", "/home", "/usr"}), sorted);

    corrSInfo_t *e = table->ctFindItem(table, 0, "/home");
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(home, table->ctGetfsID(table, e));
    EXPECT_STREQ("XFS", table->ctGetFilespaceType(table, e));
    EXPECT_STREQ("/home", table->ctGetFsAccess(table, e));
    char drive[3] = "x";
    table->ctGetDriveLetter(table, e, drive);
    EXPECT_STREQ("", drive);
    // An id wins over the name.
    EXPECT_EQ(usr, table->ctGetfsID(table, table->ctFindItem(table, usr, "/home")));
    EXPECT_EQ(nullptr, table->ctFindItem(table, 0, "/nw"));
    EXPECT_EQ(nullptr, table->ctFindItem(table, 0, "/HOME"));

    // A reload replaces, never adds to, what the table held.
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    EXPECT_EQ(3u, table->ctGetNumEntries(table));
}

TEST_F(FsRegE2E, IncrementalDatesAreKeptByTheServerAndReadBack)
{
    uint32 fsID = seedFs("NODE1", "/data");
    time_t before = time(nullptr);
    nfDate start{}, complete{};
    ASSERT_EQ(RC_OK, fsIncrDateUpdate(sess, fsID, "/data", FS_UPD_BACKSTART, &start));
    ASSERT_FALSE(isZero(start));
    EXPECT_LE(std::abs((long)(epochOf(start) - before)), 5L);
    ASSERT_EQ(RC_OK, fsIncrDateUpdate(sess, fsID, "/data", FS_UPD_BACKCOMPLETE, &complete));
    EXPECT_GE(dateCmp(&complete, &start), 0);

    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    corrSInfo_t *e = table->ctFindItem(table, fsID, nullptr);
    ASSERT_NE(nullptr, e);
    nfDate gotStart = table->ctGetBackStartDate(table, e);
    nfDate gotComplete = table->ctGetBackCompleteDate(table, e);
    EXPECT_EQ(0, dateCmp(&start, &gotStart));
    EXPECT_EQ(0, dateCmp(&complete, &gotComplete));

    // Another kind is sent, but has no date to give back.
    size_t updates = received(kFSUpd);
    nfDate other{};
    EXPECT_EQ((RetCode)RC_BAD_PSWD_LENGTH, fsIncrDateUpdate(sess, fsID, "/data", 4, &other));
    EXPECT_EQ(updates + 1, received(kFSUpd));
    EXPECT_EQ(RC_OK, fsIncrDateUpdate(sess, fsID, "/data", FS_UPD_BACKSTART, nullptr));
    // The server's reason for an id it does not know.
    EXPECT_EQ(2u, fsIncrDateUpdate(sess, fsID + 1000, "/data", FS_UPD_BACKSTART, nullptr));
    // A date of a file space the server does not list: not exactly one record.
    EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR,
              fsIncrDateUpdate(sess, fsID, "/other", FS_UPD_BACKSTART, &other));
}

TEST_F(FsRegE2E, NameAndTypeUpdates)
{
    uint32 fsID = seedFs("NODE1", "/data");
    size_t updates = received(kFSUpd);
    EXPECT_EQ((RetCode)RC_FS_NOT_KNOWN, fsTypeUpdate(sess, "/nothere", "XFS"));
    EXPECT_EQ(updates, received(kFSUpd));
    EXPECT_EQ(RC_OK, fsTypeUpdate(sess, "/data", "XFS"));
    EXPECT_EQ((RetCode)RC_PATH_INVALID, fsNameUpdate(sess, fsID + 1, "/data"));
    EXPECT_EQ(RC_OK, fsNameUpdate(sess, fsID, "/data"));
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    corrSInfo_t *e = table->ctFindItem(table, 0, "/data");
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("XFS", e->fsType);

    // A file space registered under a former name moves to the new one, keeping its id.
    uint32 old = seedFs("NODE1", "/old");
    EXPECT_EQ(RC_OK, fsMigrateFormerName(sess, "/old", "/new", 0));
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    EXPECT_EQ(nullptr, table->ctFindItem(table, 0, "/old"));
    EXPECT_EQ(old, table->ctGetfsID(table, table->ctFindItem(table, 0, "/new")));
    // Nothing under the former name, or the new name taken: nothing moves.
    EXPECT_EQ(RC_OK, fsMigrateFormerName(sess, "/old", "/new", 0));
    EXPECT_EQ(RC_OK, fsMigrateFormerName(sess, "/data", "/new", 0));
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    EXPECT_EQ(fsID, table->ctGetfsID(table, table->ctFindItem(table, 0, "/data")));
}

TEST_F(FsRegE2E, AnotherNodesFileSpacesOnlyThroughItsAccessRules)
{
    uint32 own = seedFs("NODE1", "/data");
    uint32 shared = seedFs("NODE2", "/n2a");
    seedFs("NODE2", "/n2b");
    ASSERT_EQ(RC_OK, ctTempSetFromNode(table, sess, "NODE2"));
    EXPECT_EQ(kNotAuthorised, table->ctGetTable(table));
    EXPECT_EQ(0u, table->ctGetNumEntries(table));
    // Without a rule the operand names no file space the client could ask for.
    fileSpec_t *refused = parseRestOperand("/n2a/x", "NODE2", nullptr, table, sess);
    ASSERT_NE(nullptr, refused);
    EXPECT_STREQ("", refused->fs);
    EXPECT_EQ(0u, refused->fsID);
    fmDeleteFileSpec(refused);

    ASSERT_EQ(0, ctl({"seed", "access", "NODE2", "backup", "NODE1", "*", "/n2a", "/", "*"}));
    ASSERT_EQ(RC_OK, table->ctGetTable(table));
    EXPECT_EQ((std::vector<std::string>{"/n2a"}), names());

    // Operands of another node are parsed against that node's file spaces.
    char full[FM_FSNAME_SIZE];
    fileSpec_t *spec = parseRestOperand("/n2a/src/*.c", "NODE2", full, table, sess);
    ASSERT_NE(nullptr, spec);
    EXPECT_STREQ("/n2a", full);
    EXPECT_STREQ("/n2a", spec->fs);
    EXPECT_STREQ("/src", spec->hl);
    EXPECT_STREQ("/*.c", spec->ll);
    EXPECT_EQ(shared, spec->fsID);
    fmDeleteFileSpec(spec);
    spec = parseRestOperand("/n2b/x", "NODE2", full, table, sess);
    ASSERT_NE(nullptr, spec);
    EXPECT_EQ(0u, spec->fsID);
    EXPECT_STREQ("", spec->fs);
    fmDeleteFileSpec(spec);

    // And the own node's again afterwards.
    spec = parseRestOperand("/data/a", "NODE1", full, table, sess);
    ASSERT_NE(nullptr, spec);
    EXPECT_EQ(own, spec->fsID);
    EXPECT_STREQ("NODE1", table->priv->nodeName);
    fmDeleteFileSpec(spec);
}

} // namespace
