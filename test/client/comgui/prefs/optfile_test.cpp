// The option file editor: finding, replacing, deleting and adding lines in the user file and in a server's stanza; whole lines; refused lines; the safe rewrite.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>
#include "client/comgui/prefs/dcgoptfile.h"
#include "common/unx/psrewrite.h"
#include "test/client/comgui/prefsfix.h"

namespace {

// Checks the option file editor by loading a file from a temporary directory, setting option
// lines, saving, and comparing the text on disk. The order is getFile, setOptionString, setFile:
// edits stay in memory until setFile, so a refused edit can be checked in the list as well as in
// the file. The table tests run the whole cycle through userEdit and systemEdit, while the others
// drive the editor directly to look between the steps. The rewrite tests also compare inode, mode
// or owner, and fork a child where a process limit or user id has to change.
struct EditorTest : ::testing::Test {
    OptionFilesDir files;
    optionObject *obj = nullptr;
    void SetUp() override
    {
        obj = newAnyOptionObject();
        ASSERT_NE(obj, nullptr);
    }
    void TearDown() override
    {
        // The allocator is set on the class, not on one editor, so a failing one would carry over
        // into later tests if a test stopped before resetting it.
        optionFileClass::ciSetAllocator(nullptr);
        obj->delete_optionObject(obj);
    }
    // Loads the file, applies the edit and writes it back: the new text.
    std::string userEdit(const std::string &before, const std::vector<std::string> &lines, bool expect = true)
    {
        files.write("hvk.opt", before);
        optionUserFileClass f(obj);
        EXPECT_EQ(f.getFile("r+"), 1);
        for (const std::string &l : lines)
            EXPECT_EQ(f.setOptionString(l.c_str()), expect ? 1 : 0) << l;
        EXPECT_EQ(f.setFile(), 1);
        return files.read("hvk.opt");
    }
    // The server name picks the stanza to edit. As in userEdit, expect holds for every line in the
    // list, so one call cannot mix accepted and refused lines, and setFile has to return 1 either
    // way.
    std::string systemEdit(const std::string &before, const std::string &server, const std::vector<std::string> &lines,
                           bool expect = true)
    {
        files.write("hvk.sys", before);
        optionSystemFileClass f(obj);
        EXPECT_EQ(f.getFile("r+"), 1);
        for (const std::string &l : lines)
            EXPECT_EQ(f.setOptionString(server.c_str(), l.c_str()), expect ? 1 : 0) << l;
        EXPECT_EQ(f.setFile(), 1);
        return files.read("hvk.sys");
    }
};

TEST_F(EditorTest, UserFileEdits)
{
    struct Case {
        const char *what;
        std::string before;
        std::vector<std::string> lines;
        std::string after;
    } cases[] = {
        {"the last of two matches is replaced, in full", "* mine\nCOMPRESSION YES\nTAPEPROMPT NO\ncompressi no\n",
         {"COMPRESSION NO"}, "* mine\nCOMPRESSION YES\nTAPEPROMPT NO\nCOMPRESSION NO\n"},
        {"indentation and trailing comment kept", "   Compression yes   * local note\n", {"COMPRESSION NO"},
         "   COMPRESSION NO    * local note\n"},
        {"a too short abbreviation is not the option", "comp yes\n", {"COMPRESSION NO"}, "comp yes\nCOMPRESSION NO\n"},
        {"a comment is never matched", "* COMPRESSION YES\n", {"COMPRESSION NO"}, "* COMPRESSION YES\nCOMPRESSION NO\n"},
        {"a missing option is appended", "TAPEPROMPT NO\n", {"REPLACE ALL"}, "TAPEPROMPT NO\nREPLACE ALL\n"},
        {"NODENAME with no value deletes the line", "NODENAME me\nTAPEPROMPT NO\n", {"NODENAME "}, "TAPEPROMPT NO\n"},
        {"NODENAME with no value and no line changes nothing", "TAPEPROMPT NO\n", {"NODENAME "}, "TAPEPROMPT NO\n"},
        {"an unchanged line is written back as it was", "TAPEPROMPT   no\n", {"TAPEPROMPT NO"},
         "TAPEPROMPT NO\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(userEdit(c.before, c.lines), c.after) << c.what;
}

TEST_F(EditorTest, StanzaEdits)
{
    // Two headers name the same server, "SE myServer" and "servername MYSERVER", differing in case
    // and in the keyword's length; only the first stanza may be edited. The TXNBYTELIMIT under
    // "other" must not be taken for this server's, so setting it for myserver adds a line instead
    // of replacing that one.
    const std::string sys = "DEFAULTSERVER srv1\n"
                            "COMPRESSION NO\n"
                            "SERVERNAME other\n"
                            "   TCPSERVERADDRESS h0\n"
                            "   TXNBYTELIMIT 500\n"
                            "SE myServer\n"
                            "   TCPSERVERADDRESS h1\n"
                            "   COMPRESSION NO   * stays off\n"
                            "   NODENAME me\n"
                            "servername MYSERVER\n"
                            "   COMPRESSION NO\n";
    struct Case {
        const char *what;
        std::string server;
        std::vector<std::string> lines;
        std::string after;
    } cases[] = {
        {"inside the first stanza of the server only", "MyServer", {"COMPRESSION YES"},
         "DEFAULTSERVER srv1\nCOMPRESSION NO\nSERVERNAME other\n   TCPSERVERADDRESS h0\n   TXNBYTELIMIT 500\nSE myServer\n"
         "   TCPSERVERADDRESS h1\n   COMPRESSION YES    * stays off\n   NODENAME me\nservername MYSERVER\n   COMPRESSION NO\n"},
        {"a missing option goes right after the header", "myserver", {"TXNBYTELIMIT 2048"},
         "DEFAULTSERVER srv1\nCOMPRESSION NO\nSERVERNAME other\n   TCPSERVERADDRESS h0\n   TXNBYTELIMIT 500\nSE myServer\n"
         "TXNBYTELIMIT 2048\n   TCPSERVERADDRESS h1\n   COMPRESSION NO   * stays off\n   NODENAME me\nservername MYSERVER\n"
         "   COMPRESSION NO\n"},
        {"NODENAME deletion in the stanza", "myserver", {"NODENAME "},
         "DEFAULTSERVER srv1\nCOMPRESSION NO\nSERVERNAME other\n   TCPSERVERADDRESS h0\n   TXNBYTELIMIT 500\nSE myServer\n"
         "   TCPSERVERADDRESS h1\n   COMPRESSION NO   * stays off\nservername MYSERVER\n   COMPRESSION NO\n"},
        {"a new stanza: header, empty line, option", "newsrv", {"COMPRESSION YES"},
         sys + "servername newsrv\n\nCOMPRESSION YES\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(systemEdit(sys, c.server, c.lines), c.after) << c.what;
}

TEST_F(EditorTest, RefusedLinesLeaveTheListUnchanged)
{
    const std::string before = "TAPEPROMPT NO\n";
    files.write("hvk.opt", before);
    optionUserFileClass f(obj);
    ASSERT_EQ(f.getFile("r+"), 1);
    // The last two texts hold a line break or carriage return; written out as given, the first of
    // them would put a second option into the file.
    for (const char *line : {"NOSUCHOPTION 1", "* COMPRESSION YES", "", "TXNBYTELIMIT 5", "COMPRESSION MAYBE",
                             "TAPEPROMPT NO\nCOMPRESSION YES", "TAPEPROMPT NO\rX"})
        EXPECT_EQ(f.setOptionString(line), 0) << line;
    EXPECT_EQ(f.isModified(), 0);
    // Saving still succeeds when there is nothing to save.
    EXPECT_EQ(f.setFile(), 1);
    EXPECT_EQ(files.read("hvk.opt"), before);
}

TEST_F(EditorTest, LongLinesComeBackWhole)
{
    // The long lines are 302 and 700 characters, and the last line has no newline; it still
    // counts, which gives the four strings expected below.
    std::string longLine = "* " + std::string(300, 'x');
    std::string withoutEnd = "TAPEPROMPT NO";
    std::string before = longLine + "\nCOMPRESSION NO\n" + std::string(700, 'y') + "\n" + withoutEnd;
    files.write("hvk.opt", before);
    optionUserFileClass f(obj);
    ASSERT_EQ(f.getFile("r"), 1);
    EXPECT_EQ(f.getStringCount(), 4);
    EXPECT_EQ(std::string(f.getFirstString()), longLine);
    // A change elsewhere writes every untouched line back byte for byte.
    std::string after = userEdit(before, {"COMPRESSION YES"});
    // The one byte added to the untouched lines is the final newline, which the input did not
    // have.
    EXPECT_EQ(after, longLine + "\nCOMPRESSION YES\n" + std::string(700, 'y') + "\n" + withoutEnd + "\n");
}

TEST_F(EditorTest, FailedAllocationKeepsTheOldLine)
{
    files.write("hvk.opt", "COMPRESSION NO  * keep\n");
    optionUserFileClass f(obj);
    ASSERT_EQ(f.getFile("r+"), 1);
    // Set only after getFile, so that loading works and just the edit runs out of memory.
    optionFileClass::ciSetAllocator([](size_t) -> void * { return nullptr; });
    EXPECT_EQ(f.setOptionString("COMPRESSION YES"), 0);
    optionFileClass::ciSetAllocator(nullptr);
    // The old line must still be there in full, with its trailing comment, so it cannot have been
    // given up before the new one was allocated.
    EXPECT_STREQ(f.getOptionString("COMPRESSION"), "COMPRESSION NO  * keep");
    EXPECT_EQ(f.isModified(), 0);
}

TEST_F(EditorTest, NothingChangedWritesNothing)
{
    std::string p = files.write("hvk.opt", "TAPEPROMPT   no\n");
    struct stat before;
    // Two ways of writing would show: a replacement file changes the inode, and a rewrite in place
    // changes the modification time.
    ASSERT_EQ(stat(p.c_str(), &before), 0);
    optionUserFileClass f(obj);
    ASSERT_EQ(f.getFile("r+"), 1);
    EXPECT_EQ(f.setFile(), 1);
    struct stat after;
    ASSERT_EQ(stat(p.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(EditorTest, RewriteKeepsModeAndLink)
{
    std::string target = files.write("real.sys", "SERVERNAME s\n   TCPSERVERADDRESS h\n   COMPRESSION NO\n");
    // The mode is set explicitly so that the check below does not depend on the umask in force
    // when the file was created.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), files.path("hvk.sys").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    optionSystemFileClass f(obj);
    ASSERT_EQ(f.getFile("r+"), 1);
    ASSERT_EQ(f.setOptionString("s", "COMPRESSION YES"), 1);
    ASSERT_EQ(f.setFile(), 1);
    struct stat link, after;
    // lstat looks at the link itself and stat at the file behind it; the save must leave the first
    // a link and change the second.
    ASSERT_EQ(lstat(files.path("hvk.sys").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // A new inode means a new file took the target's place, so the mode and owner compared above
    // had to be carried over to it.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(files.read("real.sys"), "SERVERNAME s\n   TCPSERVERADDRESS h\n   COMPRESSION YES\n");
    // Just the target and the link: no temporary file is left.
    EXPECT_EQ(files.entries(), 2);
}

// A save that runs into the file size limit returns 0, leaves the file byte for byte and no
// temporary behind: in a child, since the limit is the process's.
TEST_F(EditorTest, SaveUnderFileSizeLimitLeavesTheFile)
{
    std::string before = "* " + std::string(100, 'c') + "\nCOMPRESSION NO\n";
    files.write("hvk.opt", before);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ ends the process; when it is ignored, the write past the limit fails
        // with an error that setFile can report.
        signal(SIGXFSZ, SIG_IGN);
        // The file is 118 bytes (103 for the comment line, 15 for the option), so writing it anew
        // must run into the limit of 50.
        struct rlimit lim = {50, 50};
        setrlimit(RLIMIT_FSIZE, &lim);
        optionUserFileClass f(obj);
        // Exit code 2 means the edit never got as far as the save, 1 that the save gave the wrong
        // result. _exit keeps the child from returning into the test, where its copy of the
        // fixture would remove the directory the parent still uses.
        if (f.getFile("r+") != 1 || f.setOptionString("COMPRESSION YES") != 1)
            _exit(2);
        _exit(f.setFile() == 0 && f.lastSaveError() != 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(files.read("hvk.opt"), before);
    EXPECT_EQ(files.entries(), 1);
}

// In a directory that takes no new file the file is rewritten in place, and in place a failure
// puts the old text back. Run as root, the user is played by uid 65534 in a child.
int inPlaceChecks(const std::string &p)
{
    // The result tells which step failed: 1 the rewrite, 2 a changed inode or wrong text, 3 the
    // child's failing write, 4 the old text not put back. It is a plain number so that it can
    // serve as a child's exit code.
    struct stat before, after;
    std::string text = "COMPRESSION YES\n";
    if (stat(p.c_str(), &before) != 0 || psRewriteFile(p.c_str(), text.data(), text.size()) != 0)
        return 1;
    if (stat(p.c_str(), &after) != 0 || after.st_ino != before.st_ino || OptionFilesDir::readPath(p) != text)
        return 2;
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        // The limit lies between the two texts: the 64 byte write fails, while the 16 bytes of the
        // old text still fit and can be restored.
        struct rlimit lim = {20, 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        std::string longer(64, 'z');
        _exit(psRewriteFile(p.c_str(), longer.data(), longer.size()) != 0 ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 3;
    return OptionFilesDir::readPath(p) == text ? 0 : 4;
}

TEST_F(EditorTest, InPlaceRewriteWhereTheDirectoryIsClosed)
{
    std::string p = files.write("hvk.opt", "COMPRESSION NO\n");
    // Without write permission on the directory an ordinary user cannot create a file in it. Root
    // is not held back by the mode, hence the other branch.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(files.dir.c_str(), 0500), 0);
        EXPECT_EQ(inPlaceChecks(p), 0);
        chmod(files.dir.c_str(), 0700);
        return;
    }
    // The directory was made by mkdtemp with mode 0700. With 0755 uid 65534 can reach the file,
    // which it is given, but cannot create another beside it.
    ASSERT_EQ(chmod(files.dir.c_str(), 0755), 0);
    ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(9);
        _exit(inPlaceChecks(p));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    // The owner is unchanged and the file is alone in the directory, as a rewrite in place should
    // leave it.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(files.entries(), 1);
}

}  // namespace
