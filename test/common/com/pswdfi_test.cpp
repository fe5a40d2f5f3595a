// Tests of the password-file information record: naming after the server, the stored-password fetch, clean-up, generated passwords.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "common/com/sessattr.h"
#include "common/ut/checksum.h"
#include "test/common/com/pswd_fixture.h"

namespace {

// An empty SERVERNAME leaves the path at the directory; once the server has named itself the
// file is its 8-digit hashed name with ".PWD". A path that already names a file stays.
TEST_F(PswdTest, FileIsNamedAfterTheServersHashedName)
{
    EXPECT_EQ(dir + "/SRV1", path());
    sess->sessSetString(sess, SATTR_SERVERNAME, "STANDIN_SERVER");
    pswdFAddserverName(sess);
    EXPECT_EQ(dir + "/SRV1", path());

    opts->servername[0] = '\0';
    Sess_o *hashed = newSession();
    ASSERT_NE(nullptr, hashed);
    char *p = nullptr;
    pswdFGetPswdFileName(hashed, &p);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(dir + "/", std::string(p));

    hashed->sessSetString(hashed, SATTR_SERVERNAME, "STANDIN_SERVER");
    pswdFAddserverName(hashed);
    char expect[HASHED_NAME_SIZE];
    utGenerateHashedName("STANDIN_SERVER", expect);
    EXPECT_EQ(8u, strspn(expect, "0123456789"));
    EXPECT_EQ(dir + "/" + expect + ".PWD", std::string(p));
    // Once named, a second call (a later sign-on) changes nothing.
    hashed->sessSetString(hashed, SATTR_SERVERNAME, "OTHER");
    pswdFAddserverName(hashed);
    EXPECT_EQ(dir + "/" + expect + ".PWD", std::string(p));

    // The completed name is where the password goes.
    hashed->sessSetPassword(hashed, "HASHEDPW");
    ASSERT_EQ(0, psWritePswdFile(hashed));
    EXPECT_EQ(std::vector<std::string>{std::string(expect) + ".PWD"}, entries());
    delete_SessionObject(hashed);
}

static int fetchCalls;
static RetCode fetchAnswer;
static RetCode fakeFetch(Sess_o *s)
{
    fetchCalls++;
    if (fetchAnswer == 0)
        s->sessSetPassword(s, "TYPEDPW");
    return fetchAnswer;
}

// The fetch: a password in hand is kept; else the file's; else, for a process allowed to handle
// the file, the user is asked and the answer stored at clean-up.
TEST_F(PswdTest, FetchTakesTheSessionsThenTheFilesThenTheUsersPassword)
{
    ASSERT_EQ(reinterpret_cast<void *>(&pswdFGetPassword), reinterpret_cast<void *>(sess->sessPswdFetch));
    pswdFISetGetVer(record(), fakeFetch);
    fetchCalls = 0;

    sess->sessSetPassword(sess, "STORED");
    ASSERT_EQ(0, psWritePswdFile(sess));

    sess->sessSetPassword(sess, "INHAND");
    EXPECT_EQ(0u, sess->sessPswdFetch(sess));
    EXPECT_EQ("INHAND", password());
    EXPECT_EQ(0u, sess->sessGetBool(sess, SATTR_STOREDPSWD));

    sess->sessClearPassword(sess);
    EXPECT_EQ(0u, sess->sessPswdFetch(sess));
    EXPECT_EQ("STORED", password());
    EXPECT_EQ(1u, sess->sessGetBool(sess, SATTR_STOREDPSWD));
    EXPECT_EQ(0, fetchCalls);
    // A password from the file is not kept after the sign-on's clean-up.
    EXPECT_EQ(0, pswdFCleanUp(sess));
    EXPECT_EQ("", password());
    EXPECT_EQ(0u, record()->writePswd);

    // No file: the user is asked, and what was typed is written at clean-up.
    psDeletePasswordFile(sess);
    fetchAnswer = 0;
    EXPECT_EQ(0u, sess->sessPswdFetch(sess));
    EXPECT_EQ(1, fetchCalls);
    EXPECT_EQ("TYPEDPW", password());
    EXPECT_EQ(1u, record()->writePswd);
    EXPECT_EQ(0, pswdFCleanUp(sess));
    EXPECT_EQ(0u, record()->writePswd);
    EXPECT_EQ("TYPEDPW", password());  // typed, not read: the session keeps it
    sess->sessClearPassword(sess);
    ASSERT_EQ(0u, psReadPswdFile(sess));
    EXPECT_EQ("TYPEDPW", password());

    // A refused prompt is passed up and nothing is marked for writing.
    psDeletePasswordFile(sess);
    sess->sessClearPassword(sess);
    fetchAnswer = RC_AUTH_FAILURE;
    EXPECT_EQ(RC_AUTH_FAILURE, sess->sessPswdFetch(sess));
    EXPECT_EQ(0u, record()->writePswd);

    // A process that may not handle the file never prompts for it.
    hvGetSystemInfo()->privRecord->pswdAuthorised = 0;
    fetchCalls = 0;
    EXPECT_EQ(RC_PSWD_FILE_OPEN, sess->sessPswdFetch(sess));
    EXPECT_EQ(0, fetchCalls);
}

// A file that holds a header only is no stored password: the user is asked.
TEST_F(PswdTest, EmptyStoredPasswordCountsAsNone)
{
    sess->sessSetPassword(sess, "");
    ASSERT_EQ(0, psWritePswdFile(sess));
    pswdFISetGetVer(record(), fakeFetch);
    fetchCalls = 0;
    fetchAnswer = 0;
    EXPECT_EQ(0u, sess->sessPswdFetch(sess));
    EXPECT_EQ(1, fetchCalls);
    EXPECT_EQ(0u, sess->sessGetBool(sess, SATTR_STOREDPSWD));
}

static long noSpace(int, const void *, size_t)
{
    errno = ENOSPC;
    return -1;
}

// Clean-up writes a marked password and clears both flags; without a mail program nothing is
// mailed; a write that fails is reported as -1 with the old file kept.
TEST_F(PswdTest, CleanUpWritesMarkedPasswordsAndReportsFailure)
{
    ASSERT_EQ(0, record()->mailProg);
    sess->sessSetPassword(sess, "FIRST");
    pswdFIsetWritePswd(record());
    pswdFIsetMailPswd(record());
    EXPECT_EQ(0, pswdFCleanUp(sess));
    EXPECT_EQ(0u, record()->writePswd);
    EXPECT_EQ(0u, record()->mailPswd);
    EXPECT_EQ(std::vector<std::string>{"SRV1"}, entries());

    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.write = noSpace;
    psSetPswdSysFuncs(&funcs);
    sess->sessSetPassword(sess, "SECOND");
    pswdFIsetWritePswd(record());
    EXPECT_EQ(-1, pswdFCleanUp(sess));
    EXPECT_EQ(0u, record()->writePswd);
    psSetPswdSysFuncs(nullptr);

    sess->sessClearPassword(sess);
    ASSERT_EQ(0u, psReadPswdFile(sess));
    EXPECT_EQ("FIRST", password());

    // The flags of a null record are ignored.
    pswdFIsetWritePswd(nullptr);
    pswdFIsetMailPswd(nullptr);
    pswdFIresetMailPswd(nullptr);
    EXPECT_EQ(0u, pswdFIgetneedTA(nullptr));
}

// Generated passwords: 8 characters of the 41-character alphabet, every character in use and
// none far more often than the others (a biased or clock-seeded generator fails this).
TEST(PswdGenerate, PasswordsAreUniformOverTheAlphabet)
{
    const std::string alphabet = PSWDF_ALPHABET;
    ASSERT_EQ(41u, alphabet.size());
    std::map<char, int> counts;
    std::set<std::string> seen;
    const int rounds = 4100;
    for (int i = 0; i < rounds; i++) {
        char out[PSWDF_GEN_SIZE];
        memset(out, 'x', sizeof(out));
        ASSERT_EQ(0u, pswdFGeneratePswd(out));
        ASSERT_EQ(8u, strlen(out));
        for (int k = 0; k < 8; k++) {
            ASSERT_NE(std::string::npos, alphabet.find(out[k])) << out;
            counts[out[k]]++;
        }
        seen.insert(out);
    }
    EXPECT_EQ(rounds, (int)seen.size());
    EXPECT_EQ(41u, counts.size());
    // 800 expected per character; a few-sigma band.
    for (auto &[ch, n] : counts) {
        EXPECT_GT(n, 650) << ch;
        EXPECT_LT(n, 950) << ch;
    }
}

}  // namespace
