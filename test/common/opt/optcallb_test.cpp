// Row callbacks: file-system types, users and groups, node names, retention, schedule runs, trace options, remote access.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include "common/opt/optcallb.h"
#include "common/opt/optobj.h"
#include "common/opt/optvalid.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "heapcount.h"
#include "optguards.h"

// Feeds option statements to a new option object through optTestValidate and checks two things:
// the return code and the field of obj->values the statement should or should not have changed. A
// third argument of 0 asks for a check only, so the statement is judged but nothing is stored;
// left out, the value is taken. Tests that replay several statements on one object depend on their
// order, since later expectations build on the values left by earlier ones. The trace tests also
// need a trace object and a scratch directory, which their fixture sets up and removes.
static const char trSrcFile[] = "optcallb_test.cpp";

namespace {

std::string text(const char *p)
{
    // Building a std::string from a null pointer is undefined, so an unset field becomes "(null)"
    // and shows up as an ordinary failed comparison.
    return p ? std::string(p) : "(null)";
}

TEST(OptCallbacks, FileSystemTypes)
{
    // One object is created and deleted before the count, so blocks that a first use allocates and
    // keeps are already in the baseline and do not look like a leak at the end.
    delete_optionObject(new_optionObject(ctCLBackup, nullptr));
    uint32 before = HeapBusyBlocks();
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    // The asterisk takes no slot: NFS is stored in capitals, the second slot stays null and
    // filterfs stays 0.
    EXPECT_EQ(optTestValidate(obj, "FSTYPES nfs,*"), 0u);
    EXPECT_EQ(text(v->FSTypes[0]), "NFS");
    EXPECT_EQ(v->FSTypes[1], nullptr);
    EXPECT_EQ(v->filterfs, 0);
    // A later statement replaces the set; a fourth type is ignored.
    EXPECT_EQ(optTestValidate(obj, "FSTYPES ext4, xfs 'btrfs' zfs"), 0u);
    // Comma, blank and quotes all delimit types, and each type is stored in capitals.
    EXPECT_EQ(text(v->FSTypes[0]), "EXT4");
    EXPECT_EQ(text(v->FSTypes[1]), "XFS");
    EXPECT_EQ(text(v->FSTypes[2]), "BTRFS");
    // Refused statements change nothing.
    EXPECT_EQ(optTestValidate(obj, "FSTYPES nfs " + std::string(31, 't')), 400u);
    // An unclosed quote gives 402, whether it is on the first type or a later one.
    EXPECT_EQ(optTestValidate(obj, "FSTYPES nfs 'open"), 402u);
    EXPECT_EQ(optTestValidate(obj, "FSTYPES 'open"), 402u);
    EXPECT_EQ(text(v->FSTypes[0]), "EXT4");
    EXPECT_EQ(optTestValidate(obj, "FSTYPES " + std::string(30, 't')), 0u);
    EXPECT_EQ(text(v->FSTypes[0]), std::string(30, 'T'));
    // The new set has one type, so the slot that held XFS must be cleared and not left over.
    EXPECT_EQ(v->FSTypes[1], nullptr);
    EXPECT_EQ(optTestValidate(obj, "FSTYPES nfs", 0), 0u);
    EXPECT_EQ(text(v->FSTypes[0]), std::string(30, 'T'));
    delete_optionObject(obj);
    // Covers the strings of the replaced sets as well as those still held when the object is
    // deleted.
    EXPECT_EQ(HeapBusyBlocks(), before);
}

TEST(OptCallbacks, UsersAndGroupsAccumulate)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    EXPECT_EQ(optTestValidate(obj, "USERS alice bob"), 0u);
    EXPECT_EQ(optTestValidate(obj, "USERS \tCarol\tdave"), 0u);
    EXPECT_EQ(optTestValidate(obj, "USERS    "), 0u);
    EXPECT_EQ(optTestValidate(obj, "USERS eve", 0), 0u);
    std::string users = text(v->users);
    // Names are kept with a blank on either side, so searching with the blanks matches whole names
    // only. Letter case is kept, unlike for file-system types.
    for (const char *n : {" alice ", " bob ", " Carol ", " dave "})
        EXPECT_NE(users.find(n), std::string::npos) << n << " in '" << users << "'";
    EXPECT_EQ(users.find("eve"), std::string::npos);
    // Tabs separate names on input but must not reach the stored text.
    EXPECT_EQ(users.find('\t'), std::string::npos);
    EXPECT_EQ(optTestValidate(obj, "GROUPS staff"), 0u);
    EXPECT_EQ(text(v->groups), " staff ");
    delete_optionObject(obj);
}

TEST(OptCallbacks, NodeNames)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    strcpy(v->nodeName, "MYHOST");   // the read-time default: the host name
    EXPECT_EQ(optTestValidate(obj, "NODENAME node-1"), 0u);
    EXPECT_STREQ(v->nodeName, "NODE-1");
    // A character not allowed in a node name gives 407, while a wrong length or a missing value
    // gives 400. The longest name is 64 characters.
    EXPECT_EQ(optTestValidate(obj, "NODENAME a*b"), 407u);
    EXPECT_EQ(optTestValidate(obj, "NODENAME a#b"), 407u);
    EXPECT_EQ(optTestValidate(obj, "NODENAME " + std::string(65, 'n')), 400u);
    EXPECT_EQ(optTestValidate(obj, "NODENAME"), 400u);
    EXPECT_EQ(optTestValidate(obj, "NODENAME " + std::string(64, 'n')), 0u);
    EXPECT_EQ(std::string(v->nodeName), std::string(64, 'N'));
    // A plain NODENAME does not mark the node as virtual.
    EXPECT_EQ(v->virtualMachine, 0);

    // From the user options file: a node name of its own, never the host's.
    strcpy(v->nodeName, "MYHOST");
    // The mode tells the validator which file the statements come from. It must be switched before
    // the statement, because NODENAME and VIRTUALNODENAME are treated differently by source.
    ASSERT_EQ(obj->optSetValidMode(obj, VALID_USER), 0u);
    // The comparison with the current name ignores case: myhost equals MYHOST and is refused with
    // 408.
    EXPECT_EQ(optTestValidate(obj, "VIRTUALNODENAME myhost"), 408u);
    EXPECT_EQ(v->virtualMachine, 0);
    EXPECT_EQ(optTestValidate(obj, "VIRTUALNODENAME other"), 0u);
    EXPECT_STREQ(v->nodeName, "OTHER");
    EXPECT_EQ(v->virtualMachine, 1);
    // ... which the system options file's NODENAME does not replace, and which prompts.
    ASSERT_EQ(obj->optSetValidMode(obj, VALID_SYSTEM), 0u);
    // Return code 0 does not mean the value was taken; the virtual name stored above stays.
    EXPECT_EQ(optTestValidate(obj, "NODENAME sysnode"), 0u);
    EXPECT_STREQ(v->nodeName, "OTHER");
    // Also accepted without effect: passwordaccess stays 0 while the virtual node name is in
    // force.
    EXPECT_EQ(optTestValidate(obj, "PASSWORDACCESS generate"), 0u);
    EXPECT_EQ(v->passwordaccess, 0);
    delete_optionObject(obj);
}

TEST(OptCallbacks, RetentionAndScheduleRuns)
{
    struct Case {
        const char *statement;
        RetCode rc;
        int value;
        char disposition;
    };
    // 9999 is the highest number that can be typed, because 10000 is the stored form of no and
    // Never. After Never,S the disposition is still D. 4294967303 cut to 32 bits would be 7 and
    // pass, so the range must be checked before narrowing.
    const Case cases[] = {
        {"ERRORLOGRETENTION 7,S", 0, 7, 'S'},
        {"ERRORLOGRETENTION 7 s", 0, 7, 'S'},
        {"ERRORLOGRETENTION 30,D", 0, 30, 'D'},
        {"ERRORLOGRETENTION 9999", 0, 9999, 'D'},
        {"ERRORLOGRETENTION no", 0, 10000, 'D'},
        {"ERRORLOGRETENTION Never,S", 0, 10000, 'D'},
        {"ERRORLOGRETENTION 10000", 400, 10000, 'D'},
        {"ERRORLOGRETENTION 4294967303", 400, 10000, 'D'},   // 2^32 + 7
        {"ERRORLOGRETENTION yes", 400, 10000, 'D'},
        {"ERRORLOGRETENTION -1", 400, 10000, 'D'},
        {"ERRORLOGRETENTION", 400, 10000, 'D'},
        {"SCHEDLOGRETENTION 5,S", 0, 5, 'S'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        optionObject *obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(obj, nullptr);
        clientOptions *v = obj->values;
        // The check-only pass must give the same code as the real one and leave the defaults,
        // 10000 and D, in place.
        EXPECT_EQ(optTestValidate(obj, c.statement, 0), c.rc);
        EXPECT_EQ(v->errorlogretention, 10000);
        EXPECT_EQ(v->errorLogDisposition, 'D');
        EXPECT_EQ(optTestValidate(obj, c.statement), c.rc);
        bool sched = strncmp(c.statement, "SCHED", 5) == 0;
        EXPECT_EQ(sched ? v->schedlogretention : v->errorlogretention, c.value);
        EXPECT_EQ(sched ? v->schedLogDisposition : v->errorLogDisposition, c.disposition);
        // The disposition of the other log must stay D, which shows that the two options write
        // separate fields.
        EXPECT_EQ(sched ? v->errorLogDisposition : v->schedLogDisposition, 'D');
        delete_optionObject(obj);
    }

    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(optTestValidate(obj, "SCHEDRUNS 5"), 0u);
    EXPECT_EQ(obj->values->schedruns, 5);
    EXPECT_EQ(optTestValidate(obj, "SCHEDRUNS 65537"), 400u);   // would be 1 in 16 bits
    // 10000 is refused as a number although nolimit stores that very value below.
    EXPECT_EQ(optTestValidate(obj, "SCHEDRUNS 10000"), 400u);
    EXPECT_EQ(optTestValidate(obj, "SCHEDRUNS x"), 400u);
    EXPECT_EQ(obj->values->schedruns, 5);
    EXPECT_EQ(optTestValidate(obj, "SCHEDRUNS nolimit"), 0u);
    EXPECT_EQ(obj->values->schedruns, 10000);
    delete_optionObject(obj);
}

TEST(OptCallbacks, RevokeRemoteAccess)
{
    optionObject *obj = new_optionObject(ctDIAgent, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    EXPECT_EQ(optTestValidate(obj, "REVOKEREMOTEACCESS access"), 0u);
    // The word access is stored as 0xFFFE and None as 0xFFFF, which is also the default.
    EXPECT_EQ(v->revokeremoteaccess, 0xFFFE);
    // The value must be the whole word; a shortened one is refused.
    EXPECT_EQ(optTestValidate(obj, "REVOKEREMOTEACCESS acc"), 400u);
    EXPECT_EQ(optTestValidate(obj, "REVOKEREMOTEACCESS"), 400u);
    EXPECT_EQ(optTestValidate(obj, "REVOKEREMOTEACCESS 'none"), 402u);
    EXPECT_EQ(v->revokeremoteaccess, 0xFFFE);
    EXPECT_EQ(optTestValidate(obj, "REVOKEREMOTEACCESS None"), 0u);
    EXPECT_EQ(v->revokeremoteaccess, 0xFFFF);
    delete_optionObject(obj);
    // Another program accepts and ignores it.
    obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(optTestValidate(obj, "REVOKEREMOTEACCESS access"), 0u);
    EXPECT_EQ(obj->values->revokeremoteaccess, 0xFFFF);
    // LANGUAGE is likewise accepted without changing the message file name.
    EXPECT_EQ(optTestValidate(obj, "LANGUAGE german"), 0u);
    EXPECT_STREQ(obj->values->language, "hvcameng.txt");
    delete_optionObject(obj);
}

// The trace options go to the trace facility; the command line's trace file wins.
class OptTraceOptions : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvopttr.XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_EQ(new_TraceObject(), 0u);
    }
    void TearDown() override
    {
        // The trace file is closed before the directory that contains it is removed.
        trClose();
        trReset();
        delete_TraceObject();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(OptTraceOptions, FlagsAndFile)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(optTestValidate(obj, "TRACEFLAGS config,policy", 0), 0u);
    EXPECT_EQ(Trace[TR_CONFIG], 0);
    EXPECT_EQ(optTestValidate(obj, "TRACEFLAGS config,policy"), 0u);
    EXPECT_EQ(Trace[TR_CONFIG], 1);
    EXPECT_EQ(Trace[TR_POLICY], 1);
    // A statement that is taken also records where it came from; the file is the source here.
    EXPECT_EQ(obj->priv->sourceTable[OPT_TRACEFLAGS], OPT_SRC_FILE);
    EXPECT_EQ(optTestValidate(obj, "TRACEFLAGS nosuchflag"), 400u);

    std::string cmdline = dir + "/cmdline.out";
    std::string fromFile = dir + "/file,1.out";   // a comma in a file name stays
    // A name already in traceFileName stands for one given on the command line. TRACEFILE is then
    // accepted, but its file is not opened.
    strcpy(obj->values->traceFileName, cmdline.c_str());
    EXPECT_EQ(optTestValidate(obj, "TRACEFILE " + fromFile), 0u);
    EXPECT_FALSE(std::filesystem::exists(fromFile));
    // With the name emptied the option applies, yet the check-only call that follows must still
    // not create the file.
    obj->values->traceFileName[0] = '\0';
    EXPECT_EQ(optTestValidate(obj, "TRACEFILE " + fromFile, 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(fromFile));
    EXPECT_EQ(optTestValidate(obj, "TRACEFILE " + fromFile), 0u);
    EXPECT_TRUE(std::filesystem::exists(fromFile));
    EXPECT_STREQ(trGetTraceFileName(), fromFile.c_str());
    delete_optionObject(obj);
}

}  // namespace
