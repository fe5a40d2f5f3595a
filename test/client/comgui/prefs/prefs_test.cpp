// The preferences model: record and masks from the two option files, changed fields written as lines into the right file, the stored copy only after the saves.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include "client/comgui/prefs/dcgoptfile.h"
#include "client/comgui/prefs/dcgprefs.h"
#include "common/opt/opterror.h"
#include "common/opt/optids.h"
#include "common/opt/opttable.h"
#include "test/client/comgui/prefsfix.h"

namespace {

// Exercises optionCommonClass on real files: getCommonGuiData turns the user file and one server's
// stanza into a record with masks, a test changes fields, and setCommonGuiData writes the changed
// ones back as option lines. Changes are measured against a stored copy, seen through cgStored(),
// which takes new values only once they are saved. In the masks 0x20 stands for the user file and
// 0x40 for the stanza; with neither bit the field cannot be written. SERVERNAME srv in the user
// file picks the second stanza of kSystem.
const char kUser[] = "* user options\n"
                     "SERVERNAME srv\n"
                     "REPLACE PROMPT\n"
                     "TAPEPROMPT NO\n";
// The first stanza is there to be passed over: it says COMPRESSION YES where srv says no, so a
// compress of 0 shows that the right one was read. The PASSWORD line is not edited by the tests
// and has to survive their saves.
const char kSystem[] = "SERVERNAME other\n"
                       "   TCPSERVERADDRESS h0\n"
                       "   COMPRESSION YES\n"
                       "SERVERNAME srv\n"
                       "   TCPSERVERADDRESS h1\n"
                       "   compressi no   * off here\n"
                       "   TXNBYTELIMIT 500\n"
                       "   NODENAME mynode\n"
                       "   PASSWORD secret\n";

struct PrefsTest : ::testing::Test {
    OptionFilesDir files;
    optError *err = nullptr;
    void SetUp() override
    {
        err = new_optError();
        files.write("hvk.opt", kUser);
        files.write("hvk.sys", kSystem);
    }
    void TearDown() override { delete_optError(err); }
    // The caller owns the record through the returned pointer. EXPECT does not stop the test, so a
    // null can come back, and callers check it before use.
    std::unique_ptr<optCommonGuiData> open(optionCommonClass &m)
    {
        optCommonGuiData *d = m.getCommonGuiData(err);
        EXPECT_NE(d, nullptr) << err->rc << " " << err->keyword;
        return std::unique_ptr<optCommonGuiData>(d);
    }
};

TEST_F(PrefsTest, RecordFromBothFiles)
{
    optionCommonClass m(1, nullptr);
    auto d = open(m);
    ASSERT_TRUE(d);
    // The names are lower case in the files and upper case in the record.
    EXPECT_STREQ(d->serverName, "SRV");
    EXPECT_STREQ(d->nodeName, "MYNODE");
    EXPECT_EQ(d->compress, 0);
    EXPECT_EQ(d->kBytesPerTrans, 500);
    EXPECT_EQ(d->replaceRadio, 0);
    // Where each field goes: the user file for options it may hold, else the stanza.
    EXPECT_EQ(d->replaceMask & 0x60, 0x20);
    EXPECT_EQ(d->compressMask & 0x60, 0x40);
    EXPECT_EQ(d->nodeNameMask & 0x60, 0x40);
    // Neither file sets this option, yet it has its bit: 0x20 and 0x40 tell where a line would go,
    // not where one was found.
    EXPECT_EQ(d->continueCompressMask & 0x60, 0x20);
    EXPECT_EQ(d->compressMask & 0x10, 0x10);   // set by a file
    // Options of other platforms are never writable here.
    EXPECT_EQ(d->languageMask & 0x60, 0);
    EXPECT_EQ(d->tcpNoDelayMask & 0x60, 0);
    // Two communication methods on this platform: rows 0 and 1.
    EXPECT_EQ(d->methodAvailable[0], 1);
    EXPECT_EQ(d->methodAvailable[1], 1);
    for (int i = 2; i < 9; i++)
        EXPECT_EQ(d->methodAvailable[i], 0) << i;
}

TEST_F(PrefsTest, ChangedFieldsGoToTheirFilesAndNothingElseChanges)
{
    optionCommonClass m(1, nullptr);
    auto d = open(m);
    ASSERT_TRUE(d);
    d->compress = 1;
    d->kBytesPerTrans = 2048;
    // An emptied node name is a change too, and it removes the NODENAME line from the stanza.
    d->nodeName[0] = '\0';
    // Choice 2 with replaceReadOnly set gives REPLACE ALL; the line forms test below expects
    // REPLACE YES for choice 2 alone.
    d->replaceRadio = 2;
    d->replaceReadOnly = 1;
    ASSERT_EQ(m.setCommonGuiData(d.get()), 1);
    EXPECT_EQ(files.read("hvk.opt"), "* user options\nSERVERNAME srv\nREPLACE ALL\nTAPEPROMPT NO\n");
    EXPECT_EQ(files.read("hvk.sys"), "SERVERNAME other\n   TCPSERVERADDRESS h0\n   COMPRESSION YES\nSERVERNAME srv\n"
                                     "   TCPSERVERADDRESS h1\n   COMPRESSION YES    * off here\n   TXNBYTELIMIT 2048\n"
                                     "   PASSWORD secret\n");
    // A second OK with nothing changed leaves both files alone.
    struct stat before, after;
    stat(files.path("hvk.sys").c_str(), &before);
    // The first call moved the stored copy up to this record, so no field differs now. Unchanged
    // inode and time show that the file was neither replaced nor rewritten.
    ASSERT_EQ(m.setCommonGuiData(d.get()), 1);
    stat(files.path("hvk.sys").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(PrefsTest, LineForms)
{
    // A null line means more than a missing option: that file must still equal its starting text.
    // For the retention options, 30 days with save set gives "30 S", and 7 days with save left as
    // loaded gives just "7".
    struct Case {
        const char *what;
        void (*change)(optCommonGuiData *);
        const char *userLine;     // expected in hvk.opt (null: not there)
        const char *systemLine;   // expected in the stanza
    } cases[] = {
        {"retention off", [](optCommonGuiData *d) { d->errorLog.pruned = 1, d->errorLog.retentionDays = 30, d->errorLog.save = 1; },
         nullptr, "ERRORLOGRETENTION 30 S"},
        {"retention days", [](optCommonGuiData *d) { d->schedLog.pruned = 1, d->schedLog.retentionDays = 7; }, nullptr,
         "SCHEDLOGRETENTION 7"},
        {"replace existing", [](optCommonGuiData *d) { d->replaceRadio = 2; }, "REPLACE YES", nullptr},
        {"leave existing", [](optCommonGuiData *d) { d->replaceRadio = 1; }, "REPLACE NO", nullptr},
        {"quoted book command", [](optCommonGuiData *d) { strcpy(d->bookReader, "/usr/bin/view it"); },
         "BOOKS \"/usr/bin/view it\"", nullptr},
        {"method row 1", [](optCommonGuiData *d) { d->protocol = 1; }, nullptr, "COMMMETHOD VANTS"},
        {"format out of range writes 1", [](optCommonGuiData *d) { d->dateFormat = 9; }, "DATEFORMAT 1", nullptr},
        {"compression off leaves compress-always", [](optCommonGuiData *d) { d->compress = 0, d->continueCompress = 0; },
         nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // Fresh files and a new model for each case, so that no line from an earlier case can
        // satisfy a later one.
        files.write("hvk.opt", kUser);
        files.write("hvk.sys", kSystem);
        optionCommonClass m(1, nullptr);
        auto d = open(m);
        ASSERT_TRUE(d);
        c.change(d.get());
        ASSERT_EQ(m.setCommonGuiData(d.get()), 1) << c.what << " " << m.cgFailureText();
        std::string user = files.read("hvk.opt"), sys = files.read("hvk.sys");
        // The newlines on both sides make this a match of a whole line without indentation, so
        // "REPLACE YES" is not found inside a longer line.
        if (c.userLine)
            EXPECT_NE(user.find(std::string("\n") + c.userLine + "\n"), std::string::npos) << c.what << "\n" << user;
        else
            EXPECT_EQ(user, kUser) << c.what;
        if (c.systemLine)
            EXPECT_NE(sys.find(std::string("\n") + c.systemLine + "\n"), std::string::npos) << c.what << "\n" << sys;
        else
            EXPECT_EQ(sys, kSystem) << c.what;
    }
}

TEST_F(PrefsTest, SchedulerWritesAndStoresOnlyWhatChanged)
{
    optionCommonClass m(1, nullptr);
    auto d = open(m);
    ASSERT_TRUE(d);
    d->scheduleMode = 1;
    d->queryHours = 5;   // not written while prompted
    ASSERT_EQ(m.setCommonGuiData(d.get()), 1);
    std::string sys = files.read("hvk.sys");
    EXPECT_NE(sys.find("SCHEDMODE PROMPTED"), std::string::npos);
    // Prompted mode alone does not bring out the port: it was not changed, so no line is written
    // for it.
    EXPECT_EQ(sys.find("TCPCLIENTPORT"), std::string::npos);
    EXPECT_EQ(sys.find("QUERYSCHEDPERIOD"), std::string::npos);
    // Fields are stored one by one. The mode was written and is stored; the 5 hours were not, and
    // storing them would make them look saved already.
    EXPECT_EQ(m.cgStored().scheduleMode, 1);
    EXPECT_NE(m.cgStored().queryHours, 5);
    // Back to polling: the hours now go out too, since they were never stored.
    d->scheduleMode = 0;
    ASSERT_EQ(m.setCommonGuiData(d.get()), 1);
    sys = files.read("hvk.sys");
    EXPECT_NE(sys.find("QUERYSCHEDPERIOD 5"), std::string::npos);
    EXPECT_NE(sys.find("SCHEDMODE POLLING"), std::string::npos);
}

TEST_F(PrefsTest, RefusedLineSavesNothingAndTheNextOkWritesEverything)
{
    optionCommonClass m(1, nullptr);
    auto d = open(m);
    ASSERT_TRUE(d);
    d->compress = 1;             // routed before the refused line
    d->tcpClientPort = 5;        // out of range
    d->scheduleMode = 1;
    EXPECT_EQ(m.setCommonGuiData(d.get()), 0);
    EXPECT_EQ(m.cgFailure(), PREFS_REFUSED_LINE);
    EXPECT_STREQ(m.cgFailureText(), "TCPCLIENTPORT");
    // COMPRESSION YES had been accepted before port 5 was refused, yet nothing is on disk: saving
    // waits until every line has been taken.
    EXPECT_EQ(files.read("hvk.sys"), kSystem);
    // The stored value stays 0, so compress still counts as changed and goes out with the
    // corrected port on the next call.
    EXPECT_EQ(m.cgStored().compress, 0);
    d->tcpClientPort = 1600;
    ASSERT_EQ(m.setCommonGuiData(d.get()), 1);
    std::string sys = files.read("hvk.sys");
    EXPECT_NE(sys.find("COMPRESSION YES"), std::string::npos) << sys;
    EXPECT_NE(sys.find("TCPCLIENTPORT 1600"), std::string::npos) << sys;
}

TEST_F(PrefsTest, ValuesThatWouldInjectLinesAreRefused)
{
    // The first value closes the quotes and starts a new line, the second has only the line break,
    // the third only quotes; each is enough to be refused.
    for (const char *bad : {"/bin/x\" \nPASSWORD y", "/bin/a\nCOMPRESSION YES", "/bin/\"q\""}) {
        optionCommonClass m(1, nullptr);
        auto d = open(m);
        ASSERT_TRUE(d);
        snprintf(d->preScheduleCmd, sizeof d->preScheduleCmd, "%s", bad);
        EXPECT_EQ(m.setCommonGuiData(d.get()), 0) << bad;
        // The failure is about the value itself, unlike PREFS_REFUSED_LINE for the port above, and
        // the text names the option concerned.
        EXPECT_EQ(m.cgFailure(), PREFS_BAD_VALUE);
        EXPECT_STREQ(m.cgFailureText(), "PRESCHEDULECMD");
        EXPECT_EQ(files.read("hvk.sys"), kSystem);
    }
    optionCommonClass m(1, nullptr);
    auto d = open(m);
    ASSERT_TRUE(d);
    strcpy(d->nodeName, "a\nPASSWORD x");
    EXPECT_EQ(m.setCommonGuiData(d.get()), 0);
    EXPECT_STREQ(m.cgFailureText(), "NODENAME");
}

TEST_F(PrefsTest, FailedSaveKeepsTheStoredCopy)
{
    optionCommonClass m(1, nullptr);
    auto d = open(m);
    ASSERT_TRUE(d);
    d->compress = 1;
    // The file size limit holds for the whole process, so the failing save runs in a child. The
    // child has its own copy of the model, which is why the failure code and stored value are
    // checked there, while the files on disk are checked by the parent.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {40, 40};
        setrlimit(RLIMIT_FSIZE, &lim);
        // The operands run from left to right, so the failure code and the stored copy are read
        // after the save has failed.
        int ok = m.setCommonGuiData(d.get()) == 0 && m.cgFailure() == PREFS_SAVE_FAILED && m.cgStored().compress == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(files.read("hvk.sys"), kSystem);
    EXPECT_EQ(files.entries(), 2);
}

TEST_F(PrefsTest, ForcedAndUnwritableFieldsHaveNoFileBits)
{
    // The running object: compression forced by the server.
    optionObject *running = newAnyOptionObject();
    ASSERT_NE(running, nullptr);
    // Recorded before the model is built on this object. Compression then has neither file bit,
    // while the transaction size keeps its 0x40.
    optRecordSource(running, OPT_COMPRESSION, OPT_SRC_SERVER_FORCE);
    {
        optionCommonClass m(1, running);
        auto d = open(m);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->compressMask & 0x60, 0);
        EXPECT_EQ(d->kBytesPerTransMask & 0x60, 0x40);
    }
    // The block above has ended, so the model that was given this object is gone before the object
    // is deleted.
    running->delete_optionObject(running);
    // A system file that does not open for update: its fields lose 0x40, the user file's keep 0x20.
    ASSERT_EQ(chmod(files.path("hvk.sys").c_str(), 0444), 0);
    // Returns 1 for no record and 2 for wrong masks instead of using EXPECT, since a test failure
    // recorded in a forked child would not reach the parent.
    auto check = [&]() {
        optionCommonClass m(1, nullptr);
        optCommonGuiData *d = m.getCommonGuiData(err);
        if (!d)
            return 1;
        int rc = (d->compressMask & 0x60) == 0 && (d->nodeNameMask & 0x60) == 0 && (d->replaceMask & 0x60) == 0x20 &&
                         (d->continueCompressMask & 0x60) == 0x20
                     ? 0
                     : 2;
        delete d;
        return rc;
    };
    if (geteuid() != 0) {
        EXPECT_EQ(check(), 0);
        return;
    }
    ASSERT_EQ(chmod(files.dir.c_str(), 0755), 0);
    // Root can write a file of mode 0444, so ownership takes the place of the mode here: the
    // system file stays root's and readable to others, and only the user file is handed to uid
    // 65534.
    ASSERT_EQ(chmod(files.path("hvk.sys").c_str(), 0644), 0);
    ASSERT_EQ(chown(files.path("hvk.opt").c_str(), 65534, 65534), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(9);
        _exit(check());
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PrefsTest, UnreadableFilesGiveTheOptionError)
{
    // The value MAYBE is not valid for the option. No record comes back, and the error object
    // names the option at fault.
    files.write("hvk.sys", "SERVERNAME srv\n   TCPSERVERADDRESS h\n   COMPRESSION MAYBE\n");
    optionCommonClass m(1, nullptr);
    EXPECT_EQ(m.getCommonGuiData(err), nullptr);
    EXPECT_NE(err->rc, 0u);
    EXPECT_STREQ(err->keyword, "COMPRESSION");
}

}  // namespace
