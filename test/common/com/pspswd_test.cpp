// Tests of the stored-password file: format, reading, writing through a temporary, the set-up rules and the mail notice.
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include "common/unx/psident.h"
#include "test/common/com/pswd_fixture.h"

namespace {

// ---------------------------------------------------------------- format and round trip

// The writer's blocks: one digit (the bytes in the block) and 8 enciphered bytes each, after one
// header line; the reader gives back exactly what was written.
TEST_F(PswdTest, WrittenPasswordsReadBackWithOneBlockPerEightBytes)
{
    struct Case {
        std::string password;
        std::string digits;
    } cases[] = {
        {"A", "1"},
        {"SECRET7", "7"},
        {"PASSWORD", "8"},
        {"PASSWORD9", "81"},
        {"SIXTEEN-CHARS-PW", "88"},
        {std::string(64, 'Z'), "88888888"},
        {"", ""},
    };
    for (const Case &c : cases) {
        sess->sessSetPassword(sess, c.password.c_str());
        ASSERT_EQ(0, psWritePswdFile(sess)) << c.password;
        std::string file = pswdSlurp(path());
        size_t nl = file.find('\n');
        ASSERT_NE(std::string::npos, nl);
        std::string blocks = file.substr(nl + 1);
        ASSERT_EQ(c.digits.size() * 9, blocks.size()) << c.password;
        for (size_t i = 0; i < c.digits.size(); i++) {
            EXPECT_EQ(c.digits[i], blocks[i * 9]) << c.password;
        }
        // Enciphered: the password's bytes are not in the file.
        if (c.password.size() >= 4) {
            EXPECT_EQ(std::string::npos, file.find(c.password.substr(0, 4))) << c.password;
        }

        sess->sessClearPassword(sess);
        ASSERT_EQ(0u, psReadPswdFile(sess)) << c.password;
        EXPECT_EQ(c.password, password());
    }
    if (haveCatalogue) {
        EXPECT_EQ(0u, pswdSlurp(path()).rfind("Stored password file", 0));
    }
}

// Each block is enciphered on its own from the same vector: equal blocks give equal bytes.
TEST_F(PswdTest, EqualBlocksAreEncipheredAlike)
{
    sess->sessSetPassword(sess, "ABCDEFGHABCDEFGH");
    ASSERT_EQ(0, psWritePswdFile(sess));
    std::string file = pswdSlurp(path());
    std::string blocks = file.substr(file.find('\n') + 1);
    ASSERT_EQ(18u, blocks.size());
    EXPECT_EQ(blocks.substr(0, 9), blocks.substr(9, 9));
}

// ---------------------------------------------------------------- damaged files

// A file cut short, longer than the password field, or read under another key is damaged: the
// reader says so (168, message 1840) and leaves no half password in the session.
TEST_F(PswdTest, DamagedFilesGiveNoPassword)
{
    sess->sessSetPassword(sess, "PASSWORD9");  // blocks "8" and "1"
    ASSERT_EQ(0, psWritePswdFile(sess));
    const std::string good = pswdSlurp(path());
    const std::string header = good.substr(0, good.find('\n') + 1);
    const std::string block8 = good.substr(header.size(), 9);

    struct Case {
        const char *what;
        std::string contents;
    } cases[] = {
        {"last block cut short", good.substr(0, good.size() - 3)},
        {"only the digit of a block", good.substr(0, header.size() + 10)},
        {"nine full blocks", header + block8 + block8 + block8 + block8 + block8 + block8 + block8 +
                                 block8 + block8},
        {"header line without end", std::string(300, 'h') + block8},
    };
    for (const Case &c : cases) {
        pswdSpill(path(), c.contents);
        sess->sessSetPassword(sess, "LEFTOVER");
        sess->sessClearPassword(sess);
        gPswdShown.clear();
        EXPECT_EQ(RC_PSWD_FILE_OPEN, psReadPswdFile(sess)) << c.what;
        EXPECT_EQ("", password()) << c.what;
        if (haveCatalogue) {
            EXPECT_NE(std::string::npos, gPswdShown.find("VEQ1840W")) << c.what;
        }
    }

    // Read under another key, a short block shows non-zero padding.
    pswdSpill(path(), good);
    record()->key[0] ^= 0x40;
    EXPECT_EQ(RC_PSWD_FILE_OPEN, psReadPswdFile(sess));
    EXPECT_EQ("", password());
}

// What a file may lawfully hold: a header alone, or blocks ended by a byte that is no block digit.
TEST_F(PswdTest, ReadingEndsAtTheFirstByteThatIsNoBlockDigit)
{
    sess->sessSetPassword(sess, "PASSWORD");
    ASSERT_EQ(0, psWritePswdFile(sess));
    const std::string good = pswdSlurp(path());
    const std::string header = good.substr(0, good.find('\n') + 1);

    pswdSpill(path(), header);
    sess->sessClearPassword(sess);
    EXPECT_EQ(0u, psReadPswdFile(sess));
    EXPECT_EQ("", password());

    pswdSpill(path(), good + "9" + good.substr(header.size() + 1, 8));
    EXPECT_EQ(0u, psReadPswdFile(sess));
    EXPECT_EQ("PASSWORD", password());

    // A full block read under another key cannot be told from a good one, but it never gives
    // back the password.
    pswdSpill(path(), good);
    record()->key[3] ^= 0x02;
    sess->sessClearPassword(sess);
    psReadPswdFile(sess);
    EXPECT_NE("PASSWORD", password());
}

TEST_F(PswdTest, MissingFileIs168)
{
    EXPECT_EQ(RC_PSWD_FILE_OPEN, psReadPswdFile(sess));
    psDeletePasswordFile(sess);  // nothing to delete: no harm
    sess->sessSetPassword(sess, "X");
    ASSERT_EQ(0, psWritePswdFile(sess));
    psDeletePasswordFile(sess);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(RC_PSWD_FILE_OPEN, psReadPswdFile(sess));
}

// ---------------------------------------------------------------- writing safely

// The file is 0600 whatever the umask; a missing directory is made (0700) with its parents.
TEST_F(PswdTest, FileIsPrivateAndMissingDirectoriesAreMade)
{
    umask(0);
    snprintf(opts->hv_pw, sizeof(opts->hv_pw), "%s/a/b/", dir.c_str());
    Sess_o *other = newSession();
    ASSERT_NE(nullptr, other);
    other->sessSetPassword(other, "SECRET");
    EXPECT_EQ(0, psCheckPswdFile(other));
    EXPECT_EQ(0, psWritePswdFile(other));
    std::string file = dir + "/a/b/SRV1";
    EXPECT_EQ(file, pswdFIgetPath(other, other->sessGetpswdFIp(other)));
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    ASSERT_EQ(0, stat((dir + "/a").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
    // Only the file: neither the check nor the write leaves a temporary behind.
    EXPECT_EQ(std::vector<std::string>{"SRV1"},
              [&] {
                  std::vector<std::string> n;
                  for (auto &e : std::filesystem::directory_iterator(dir + "/a/b"))
                      n.push_back(e.path().filename().string());
                  return n;
              }());
    delete_SessionObject(other);
}

// A write that fails at any step leaves the old file as it was and no temporary beside it.
static int failingStep;  // 1 write, 2 fsync, 3 rename
static long failWrite(int fd, const void *b, size_t n)
{
    if (failingStep == 1) {
        // Half the bytes go out before the disk is full.
        if (n > 4) {
            psSystemPswdSysFuncs()->write(fd, b, n / 2);
            errno = ENOSPC;
            return -1;
        }
    }
    return psSystemPswdSysFuncs()->write(fd, b, n);
}
static int failFsync(int fd)
{
    if (failingStep == 2) {
        errno = EIO;
        return -1;
    }
    return psSystemPswdSysFuncs()->fsync(fd);
}
static int failRename(const char *a, const char *b)
{
    if (failingStep == 3) {
        errno = EXDEV;
        return -1;
    }
    return psSystemPswdSysFuncs()->rename(a, b);
}

TEST_F(PswdTest, FailedWriteKeepsTheOldFile)
{
    sess->sessSetPassword(sess, "OLDPASSWORD");
    ASSERT_EQ(0, psWritePswdFile(sess));
    const std::string before = pswdSlurp(path());

    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.write = failWrite;
    funcs.fsync = failFsync;
    funcs.rename = failRename;
    psSetPswdSysFuncs(&funcs);
    for (failingStep = 1; failingStep <= 3; failingStep++) {
        sess->sessSetPassword(sess, "NEWPASSWORD");
        EXPECT_EQ(-1, psWritePswdFile(sess)) << failingStep;
        EXPECT_EQ(before, pswdSlurp(path())) << failingStep;
        EXPECT_EQ(std::vector<std::string>{"SRV1"}, entries()) << failingStep;
    }
    psSetPswdSysFuncs(nullptr);

    sess->sessClearPassword(sess);
    ASSERT_EQ(0u, psReadPswdFile(sess));
    EXPECT_EQ("OLDPASSWORD", password());
}

// A link planted where the file or its temporary goes is never followed: its target stays
// untouched.
static std::string plantTarget;
static int plantingOpen(const char *p, int flags, unsigned mode)
{
    if (flags & O_CREAT)
        symlink(plantTarget.c_str(), p);
    return psSystemPswdSysFuncs()->open(p, flags, mode);
}

TEST_F(PswdTest, PlantedLinksAreNeverFollowed)
{
    plantTarget = dir + "/target";
    pswdSpill(plantTarget, "precious");

    // At the file's own name: the link is replaced by the new file.
    ASSERT_EQ(0, symlink(plantTarget.c_str(), path().c_str()));
    sess->sessSetPassword(sess, "SECRET");
    ASSERT_EQ(0, psWritePswdFile(sess));
    struct stat st;
    ASSERT_EQ(0, lstat(path().c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ("precious", pswdSlurp(plantTarget));

    // At the temporary's name, between its choice and its creation: the write fails.
    const std::string before = pswdSlurp(path());
    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.open = plantingOpen;
    psSetPswdSysFuncs(&funcs);
    sess->sessSetPassword(sess, "OTHER");
    EXPECT_EQ(-1, psWritePswdFile(sess));
    EXPECT_EQ(-1, psCheckPswdFile(sess));
    psSetPswdSysFuncs(nullptr);
    EXPECT_EQ("precious", pswdSlurp(plantTarget));
    EXPECT_EQ(before, pswdSlurp(path()));
}

// The reader takes only a regular file of the user it reads for that nobody else may change,
// never through a link: another user's file could make this process send a password of their
// choosing, or read a file the user may not.
TEST_F(PswdTest, OnlyAFileOfTheUserThatNobodyElseWritesIsRead)
{
    sess->sessSetPassword(sess, "SECRET");
    ASSERT_EQ(0, psWritePswdFile(sess));
    const std::string good = pswdSlurp(path());
    const std::string copy = dir + "/elsewhere";
    pswdSpill(copy, good);
    ASSERT_EQ(0, chmod(copy.c_str(), 0600));
    struct Case {
        const char *what;
        std::function<void()> make;
        bool needsRoot;
    } cases[] = {
        {"a link to a good file", [&] { ASSERT_EQ(0, symlink(copy.c_str(), path().c_str())); }, false},
        {"group may write", [&] { pswdSpill(path(), good); ASSERT_EQ(0, chmod(path().c_str(), 0620)); }, false},
        {"others may write", [&] { pswdSpill(path(), good); ASSERT_EQ(0, chmod(path().c_str(), 0602)); }, false},
        {"another user's", [&] {
             pswdSpill(path(), good);
             ASSERT_EQ(0, chmod(path().c_str(), 0600));
             ASSERT_EQ(0, chown(path().c_str(), 4242, 4242));
         }, true},
    };
    for (const Case &c : cases) {
        if (c.needsRoot && geteuid() != 0)
            continue;
        SCOPED_TRACE(c.what);
        unlink(path().c_str());
        c.make();
        sess->sessClearPassword(sess);
        EXPECT_EQ(168u, psReadPswdFile(sess));
        EXPECT_EQ("", password());
    }
    unlink(path().c_str());
    pswdSpill(path(), good);
    ASSERT_EQ(0, chmod(path().c_str(), 0600));
    ASSERT_EQ(0u, psReadPswdFile(sess));
    EXPECT_EQ("SECRET", password());
}

// A directory that cannot be written: the check says so before anything is sent, and nothing
// is left.
static int refusingOpen(const char *p, int flags, unsigned mode)
{
    if (flags & O_CREAT) {
        errno = EROFS;
        return -1;
    }
    return psSystemPswdSysFuncs()->open(p, flags, mode);
}

TEST_F(PswdTest, UnwritableDirectoryIsFoundByTheCheck)
{
    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.open = refusingOpen;
    psSetPswdSysFuncs(&funcs);
    sess->sessSetPassword(sess, "SECRET");
    EXPECT_EQ(-1, psCheckPswdFile(sess));
    EXPECT_EQ(-1, psWritePswdFile(sess));
    psSetPswdSysFuncs(nullptr);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(0, psCheckPswdFile(sess));
    EXPECT_TRUE(entries().empty());
}

// ---------------------------------------------------------------- the key

static std::string hostName;
static int fakeHost(char *name, size_t size)
{
    if (hostName.empty()) {
        errno = EFAULT;
        return -1;
    }
    snprintf(name, size, "%s", hostName.c_str());
    return 0;
}

// The key is the host's: the same name always gives the same key, another name another key,
// and the key bytes are crypt's characters.
TEST_F(PswdTest, KeyFollowsTheHostName)
{
    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.gethostname = fakeHost;
    psSetPswdSysFuncs(&funcs);
    uint8 a[8], b[8], c[8];
    hostName = "alpha.example";
    ASSERT_EQ(0u, psSetUpDesKey(a));
    ASSERT_EQ(0u, psSetUpDesKey(b));
    hostName = "beta.example";
    ASSERT_EQ(0u, psSetUpDesKey(c));
    EXPECT_EQ(0, memcmp(a, b, 8));
    EXPECT_NE(0, memcmp(a, c, 8));
    for (uint8 ch : a) {
        EXPECT_TRUE(isalnum(ch) || ch == '.' || ch == '/') << (int)ch;
    }
    // A one-letter name folds to a number with leading zeros.
    hostName = "a";
    EXPECT_EQ(0u, psSetUpDesKey(c));
    hostName = "";
    EXPECT_EQ(RC_UNKNOWN_ERROR, psSetUpDesKey(c));
    EXPECT_EQ(std::string(8, '\0'), std::string((char *)c, 8));
    psSetPswdSysFuncs(nullptr);
}

// ---------------------------------------------------------------- where the file lies

static hvBool_t privilegedAnswer;
static hvBool_t fakePrivileged()
{
    return privilegedAnswer;
}

// The directory by the privilege record; PASSWORDDIR wins, but a privileged process (or one whose
// file the privileged agent handles) takes neither it nor HVK_DIR from its user.
TEST_F(PswdTest, DirectoryFollowsThePrivilegeRules)
{
    char programDir[PATH_MAX];
    ASSERT_EQ(0u, psGetProgramDir(programDir, sizeof(programDir)));
    const std::string hvkDir = dir + "/hvk";
    const std::string pwDir = dir + "/pw";
    const char *oldEnv = getenv("HVK_DIR");
    std::string savedEnv = oldEnv != nullptr ? oldEnv : "";
    setenv("HVK_DIR", hvkDir.c_str(), 1);

    struct Case {
        const char *what;
        uint32 realUid, setUid, ownerUid;
        bool privileged, passwordDir;
        std::string expectDir;
        uint32 needTA;
    } cases[] = {
        {"root", 0, 0, 0, false, false, "/etc/holv/", 0},
        {"root, set-uid of another owner", 0, 1, 77, false, false, hvkDir + "/", 0},
        {"user, plain program", 1000, 0, 0, false, false, "/etc/holv/", 1},
        {"user, plain program, PASSWORDDIR", 1000, 0, 0, false, true, "/etc/holv/", 1},
        {"user, set-uid root", 1000, 1, 0, true, false, "/etc/holv/", 0},
        {"user, set-uid of another owner", 1000, 1, 77, false, false, hvkDir + "/", 0},
        {"user, PASSWORDDIR", 1000, 1, 77, false, true, pwDir + "/", 0},
        {"privileged, set-uid of another owner", 1000, 1, 77, true, true, programDir, 0},
        {"privileged, set-uid root", 1000, 1, 0, true, true, "/etc/holv/", 0},
        {"privileged root", 0, 0, 0, true, true, "/etc/holv/", 0},
    };
    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.isPrivileged = fakePrivileged;
    psSetPswdSysFuncs(&funcs);
    psPrivRecord_t *priv = hvGetSystemInfo()->privRecord;
    for (const Case &c : cases) {
        priv->realUid = c.realUid;
        priv->setFileOwner = c.setUid;
        priv->ownerUid = c.ownerUid;
        priv->ownerGid = 55;
        privilegedAnswer = c.privileged ? bTrue : bFalse;
        snprintf(opts->hv_pw, sizeof(opts->hv_pw), "%s", c.passwordDir ? pwDir.c_str() : "");
        pswdFI *r = psSetUpPswdFI(sess, (int)sess->scb->poolHandle);
        ASSERT_NE(nullptr, r) << c.what;
        EXPECT_EQ(c.expectDir + "SRV1", pswdFIgetPath(sess, r)) << c.what;
        EXPECT_EQ(c.needTA, r->needTA) << c.what;
        EXPECT_EQ(c.setUid, r->setFileOwner) << c.what;
        EXPECT_EQ(c.ownerUid, r->fileUid) << c.what;
        EXPECT_EQ(55u, r->fileGid) << c.what;
    }
    psSetPswdSysFuncs(nullptr);
    if (oldEnv != nullptr)
        setenv("HVK_DIR", savedEnv.c_str(), 1);
    else
        unsetenv("HVK_DIR");
}

// SERVERNAME is the file's name only when it stays in the directory; otherwise the path waits
// for the server's hashed name, and the user is told.
TEST_F(PswdTest, ServerNamesThatLeaveTheDirectoryAreRefused)
{
    const std::string base = dir + "/";
    struct Case {
        const char *name;
        std::string expect;
    } cases[] = {
        {"SRV1", base + "SRV1"},
        {"", base},
        {"../../etc/x", base},
        {"..", base},
        {"a/b", base},
        {"/etc/shadow", base},
        {"A..B", base},
        {"A.B", base + "A.B"},
    };
    for (const Case &c : cases) {
        strcpy(opts->servername, c.name);
        gPswdShown.clear();
        pswdFI *r = psSetUpPswdFI(sess, (int)sess->scb->poolHandle);
        ASSERT_NE(nullptr, r) << c.name;
        EXPECT_EQ(c.expect, pswdFIgetPath(sess, r)) << c.name;
        bool refused = c.expect == base && c.name[0] != '\0';
        if (haveCatalogue) {
            EXPECT_EQ(refused, gPswdShown.find("VEQ1833W") != std::string::npos) << c.name;
        }
    }
}

// ---------------------------------------------------------------- the mail notice

// The notice goes to the configured mail program's standard input; it names the file and never
// carries the password, and the caller does not wait for the mail program.
TEST_F(PswdTest, MailNoticeNamesTheFileButNotThePassword)
{
    if (!haveCatalogue)
        GTEST_SKIP() << "no message catalogue";
    const std::string out = dir + "/mail.out";
    const std::string script = dir + "/mail.sh";
    pswdSpill(script, "#!/bin/sh\nsleep 1\ncat > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\n");
    ASSERT_EQ(0, chmod(script.c_str(), 0700));
    strcpy(opts->mailprog, script.c_str());
    Sess_o *mailing = newSession();
    ASSERT_NE(nullptr, mailing);
    mailing->sessSetPassword(mailing, "TOPSECRET");

    auto start = std::chrono::steady_clock::now();
    psMailPswd(mailing);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    std::string notice;
    for (int i = 0; i < 200 && notice.empty(); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        notice = pswdSlurp(out);
    }
    EXPECT_NE(std::string::npos, notice.find("'/SRV1'")) << notice;
    EXPECT_EQ(std::string::npos, notice.find("TOPSECRET")) << notice;
    delete_SessionObject(mailing);
}

}  // namespace
