// Server options and the policy set against the stand-in server: forced options, server statements in binding, class binding.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/opt/optdisp.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrvr.h"
#include "common/opt/optutil.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

namespace {

// Each test gets its own server process with two registered nodes and a client option object
// pointed at it. The session is left to the test, because server options (through ctl) and client
// statements (through fileOption) have to be in place before CheckSession fetches and merges them.
class PolicyE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;

    void SetUp() override
    {
        tcli::installNoPromptHost();
        // The trace flags are global to the process, so flags set by an earlier test would
        // otherwise still be on here.
        memset(Trace, 0, sizeof(Trace));
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", "secret"}));
        ASSERT_EQ(0, ctl({"node", "add", "NODE2", "other"}));
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        // The global must name the same object the test edits; TearDown sets it back to null once
        // that object is deleted.
        optionObjectP = opt;
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, server.port(), "NODE1", "secret");
    }

    void TearDown() override
    {
        // Teardown runs against the order of creation: the session was made from opt->values, so
        // it goes before the options.
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }
    // Enters a statement as if it had been read from the option file. The parser takes a writable
    // buffer, hence the copy. A failed ASSERT leaves only this helper, and the test itself runs on
    // with the failure recorded.
    void fileOption(const std::string &statement)
    {
        std::string copy = statement;
        ASSERT_EQ(0u, opt->optValidateOptionStr(opt, copy.data(), 1, OPT_SRC_FILE)) << statement;
    }
    // Counts the lines of the verb log that contain the text; a line counts once however often it
    // matches. The log grows over the whole test, so a later count includes the earlier ones.
    size_t serverVerbs(const std::string &what)
    {
        std::istringstream in(server.verbLogText());
        std::string line;
        size_t n = 0;
        while (std::getline(in, line))
            n += line.find(what) != std::string::npos;
        return n;
    }
    // Walks nextP until null, so an empty list gives 0 and the list must not be circular.
    template <class T> static size_t length(T *head)
    {
        size_t n = 0;
        for (; head != nullptr; head = head->nextP)
            n++;
        return n;
    }
};

TEST_F(PolicyE2E, ServerOptionsAndThePolicySetDriveTheBinding)
{
    ASSERT_EQ(0, ctl({"option", "force", "COMPRESSION", "yes"}));
    ASSERT_EQ(0, ctl({"option", "default", "CHANGINGRETRIES", "2"}));
    ASSERT_EQ(0, ctl({"option", "default", "COMPRESSALWAYS", "no"}));
    // SetUp has already put the real port into the options; if this 2000 were taken over, the
    // tcpport check below would fail.
    ASSERT_EQ(0, ctl({"option", "force", "TCPPORT", "2000"}));
    // The value of INCLEXCL is a whole statement. This one ends up in dirExList, the INCLUDE after
    // it in fileInExList.
    ASSERT_EQ(0, ctl({"option", "force", "INCLEXCL", "EXCLUDE.DIR /tmp"}));
    ASSERT_EQ(0, ctl({"option", "force", "INCLEXCL", "INCLUDE /data/* bigfiles"}));
    fileOption("COMPRESSION no");
    fileOption("CHANGINGRETRIES 3");
    fileOption("INCLUDE /arch/* ARCHONLY");
    fileOption("EXCLUDE /data/*.tmp");

    sess = new_SessionObject(opt->values);
    ASSERT_NE(nullptr, sess);
    ASSERT_EQ(0u, CheckSession(sess, 1));

    clientOptions *v = opt->values;
    EXPECT_EQ(1, v->compression);                     // forced over the file's "no"
    int forced = 0;
    EXPECT_EQ(0u, opt->optIsOptServerForced(opt, OPT_COMPRESSION, &forced));
    EXPECT_EQ(1, forced);
    EXPECT_EQ(0, v->compressalways);                  // a default where the user set nothing
    EXPECT_EQ(3, v->changingretries);                 // a default does not replace the user's value
    EXPECT_EQ(server.port(), v->tcpport);             // not the server's to set
    ASSERT_EQ(1u, length(v->dirExList));              // the server's directory exclusion
    // Two statements from the file plus the server's INCLUDE; the EXCLUDE.DIR is kept in the other
    // list and not counted here.
    ASSERT_EQ(3u, length(v->fileInExList));

    // The policy object belongs to the session; the test only borrows it and does not delete it.
    PolicyObject *pol = sess->sessGetPolicy(sess);
    polHdr_t *set = pol->psqGetPolHdr(pol, PSQ_PRIMARY);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(3u, set->numMC);
    EXPECT_STREQ("STANDARD", set->defaultMCName);
    EXPECT_EQ(1u, set->hasBackupCG);

    // The server's statement came last and is tried first.
    struct Case {
        const char *name;
        int op;
        uint32 kind;
        const char *mc;
        uint32 mcId, cgId;
        // Expected result for this operation, not for the name alone. /arch/old binds to ARCHONLY
        // either way, but for backup the copy group is 0 and it counts as excluded, while for
        // archive it gets group 42 and does not.
        int excluded;
    } cases[] = {
        {"/data/big.iso", PB_OP_INCREMENTAL, PB_KIND_INCLUDED, "BIGFILES", 3, 31, 0},
        {"/data/x.tmp", PB_OP_INCREMENTAL, PB_KIND_INCLUDED, "BIGFILES", 3, 31, 0},
        {"/home/u/notes", PB_OP_INCREMENTAL, PB_KIND_DEFAULT, "DEFAULT", 1, 21, 0},
        {"/home/u/notes", PB_OP_ARCHIVE, PB_KIND_DEFAULT, "DEFAULT", 1, 22, 0},
        {"/arch/old", PB_OP_BACKUP, PB_KIND_INCLUDED, "ARCHONLY", 4, 0, 1},
        {"/arch/old", PB_OP_ARCHIVE, PB_KIND_INCLUDED, "ARCHONLY", 4, 42, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A zeroed Attrib for each case, so that no class or group from the previous binding can
        // make a check pass.
        Attrib a{};
        pbFileBind(pol, c.name, &a, c.op);
        EXPECT_EQ(c.kind, pbGetBindKind(&a));
        ASSERT_NE(nullptr, a.mcEntry);
        EXPECT_STREQ(c.mc, a.mcEntry->mcName);
        EXPECT_EQ(c.mcId, a.mcId);
        EXPECT_EQ(c.cgId, a.cgId);
        EXPECT_EQ(c.excluded, pbIsConsideredExcluded(&a, c.op));
    }
    Attrib dir{};
    // Directories are bound without a name; the test only asks for a class with a real copy group
    // and leaves open which one.
    pbDirBind(pol, &dir, PB_OP_INCREMENTAL);
    ASSERT_NE(nullptr, dir.mcEntry);
    EXPECT_NE(0u, dir.cgId);

    EXPECT_EQ(1u, serverVerbs("recv code=162 name=OptQry"));
    EXPECT_EQ(1u, serverVerbs("recv code=160 name=PSQry"));
    EXPECT_EQ(1u, serverVerbs("send code=161 name=PSQryResp"));

    // The next command pings and asks again; the server's statements do not pile up.
    ASSERT_EQ(0u, CheckSession(sess, 1));
    // One query from the first check and one from this one, as the log is cumulative.
    EXPECT_EQ(2u, serverVerbs("recv code=162 name=OptQry"));
    // Had the second reply been added to the first, this list would hold 2 entries and the next
    // one 4.
    EXPECT_EQ(1u, length(v->dirExList));
    EXPECT_EQ(3u, length(v->fileInExList));
    EXPECT_STREQ("BIGFILES", v->fileInExList->mcInfo.mcP->mcName);
}

TEST_F(PolicyE2E, AnotherNodesSetAndANodeWithout)
{
    sess = new_SessionObject(opt->values);
    ASSERT_NE(nullptr, sess);
    ASSERT_EQ(0u, CheckSession(sess, 1));             // no options on the server: nothing forced
    PolicyObject *pol = sess->sessGetPolicy(sess);
    polHdr_t *own = pol->psqGetPolHdr(pol, PSQ_PRIMARY);
    ASSERT_NE(nullptr, own);

    // The node was registered as NODE2; the query has to find it from the lower-case spelling.
    ASSERT_EQ(0u, pol->psqSendQuery(pol, sess, "node2"));
    polHdr_t *other = pol->psqGetPolHdr(pol, PSQ_SECONDARY);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(own, other);
    // Loading another node's set fills the secondary slot only, so the pointer to the session's
    // own set stays valid.
    EXPECT_EQ(own, pol->psqGetPolHdr(pol, PSQ_PRIMARY));

    // The failed query leaves an empty set in the secondary slot, which the following lookups
    // read; the primary set still names its class 1.
    EXPECT_EQ(RC_POL_NO_SET, pol->psqSendQuery(pol, sess, "NOSUCH"));
    // The empty set still answers with a class.
    ASSERT_NE(nullptr, pol->psqGetMC_N(pol, 1, PSQ_SECONDARY));
    EXPECT_STREQ("<Unknown>", pol->psqGetMCName(pol, 1, PSQ_SECONDARY));
    EXPECT_STREQ("DEFAULT", pol->psqGetMCName(pol, 1, PSQ_PRIMARY));
}

TEST_F(PolicyE2E, QueryInclExclShowsTheServersStatements)
{
    ASSERT_EQ(0, ctl({"option", "force", "INCLEXCL", "EXCLUDE.DIR /scratch"}));
    ASSERT_EQ(0, ctl({"option", "force", "INCLEXCL", "EXCLUDE.BACKUP /home/*/.cache/*"}));
    fileOption("PASSWORD secret");
    fileOption("INCLUDE /home/* STANDARD");
    sess = new_SessionObject(opt->values);
    ASSERT_NE(nullptr, sess);
    ASSERT_EQ(0u, CheckSession(sess, 1));

    const char *tmp = getenv("TMPDIR");
    // mkdtemp replaces the X characters in place, so the template has to be a writable string.
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvpole2e.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir.data()));
    std::string file = dir + "/query.out";
    ASSERT_EQ(0u, new_TraceObject());
    ASSERT_EQ(0, trBegin(file.c_str()));
    // Tracing is stopped before the lists are displayed, yet their text is expected in the file:
    // the display output does not depend on tracing being on.
    trStopTracing();
    EXPECT_EQ(0u, optDispInclExclList(opt, ""));
    EXPECT_EQ(0u, optDisplay(opt));
    // Closed before the file is read, so that all output has reached it.
    trClose();
    delete_TraceObject();
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string out = ss.str();
    std::filesystem::remove_all(dir);

    // One search for all three lines together pins their order and column padding as well: the
    // server's statements come before the file's INCLUDE.
    EXPECT_NE(std::string::npos, out.find("Excl Directory /scratch\n"
                                          "Excl Backup    /home/*/.cache/*\n"
                                          "Incl All       /home/*\n"))
        << out;
    // The password was entered in lower case; both spellings are searched in case the display
    // folds values to upper case.
    EXPECT_EQ(std::string::npos, out.find("SECRET"));
    EXPECT_EQ(std::string::npos, out.find("secret"));
}

}  // namespace
