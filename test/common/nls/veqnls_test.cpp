// Tests of the NLS global object: catalogue search, message reading, severities and the cache.
#include "test/common/nls/nls_fixture.h"
#include "common/ut/hvrc.h"

namespace {

// A catalogue with one message of every shape the reader must tell apart.
const char *const readerMessages =
    "1 VEQ0001I  Information %s.\\n\n"
    "2 VEQ0002T  Trace text %d\\n\n"
    "3 VEQ0003W  Warning %s.\\n\n"
    "4 VEQ0004R  Proceed? (y/n) \\022YN\n"
    "5 VEQ0005Q  Bad severity letter\n"
    "6 VEQ0006M  Marked missing\n"
    "7 VEQ0007I\n"
    "8 VEQ0008K  Notice\n"
    "9 VEQ009I  Three digits\n"
    "12 VEQ0012R  Answer \\022ABCDEFGHIJ\n"
    "13 VEQ0013Z  Plain\n"
    "14 VEQ0014L  Log only\\n\n"
    "15 VEQ0015I \\022YN\n"
    "14000 VEQ14000E  Five digit id %s.\\n\n";

class CatalogueTest : public NlsTest {
protected:
    void SetUp() override
    {
        NlsTest::SetUp();
        makeCatalogue(dir, "en_US", readerMessages);
        ASSERT_EQ(nlinit(repo, 10, nullptr, dir.c_str()), 0);
    }
};

// Locale C, and a locale without a catalogue of its own, read the en_US catalogue and say so in
// the LANGUAGE buffer; the shipped catalogue is found the same way under the build tree, also
// through HVK_DIR when no directory is given.
TEST_F(NlsTest, PlainLocaleFallsBackToEnUs)
{
    setenv("HVK_DIR", HV_TEST_CATALOG_DIR, 1);
    for (const char *lc : { "C", "C.UTF-8", "POSIX", "xx_YY.UTF-8" }) {
        SCOPED_TRACE(lc);
        setenv("LC_ALL", lc, 1);
        ASSERT_NE(newNlsGlobalObject(nullptr), nullptr);
        memset(repo, 0, sizeof repo);
        ASSERT_EQ(nlinit(repo, 10, nullptr, lc[0] == 'x' ? nullptr : HV_TEST_CATALOG_DIR), 0);
        EXPECT_STREQ(repo, "en_US");
        EXPECT_STREQ(getNlsGlobalObjectHandle()->locale, "en_US");
        EXPECT_EQ(state()->fallBack, 1u);
        char buf[NL_MSGTEXT_SIZE];
        EXPECT_EQ(nlsprintf(buf, 1823, "BOGUS"), (int)strlen("Unknown trace flag 'BOGUS'.\n"));
        EXPECT_STREQ(buf, "VEQ1823E Unknown trace flag 'BOGUS'.\n");
        nlsprintf(buf, 21152);
        EXPECT_STREQ(buf, "No memory pool handle is free.\n");
        nlterm();
    }
    unsetenv("HVK_DIR");
}

TEST_F(NlsTest, NoCatalogueAnywhereGives610AndTheLastPath)
{
    ASSERT_EQ(nlinit(repo, 10, nullptr, dir.c_str()), (int)RC_NO_MSG_CATALOG);
    std::string last = dir + "/en_US/" NL_CATALOGUE_NAME;
    EXPECT_STREQ(repo, last.c_str());
    EXPECT_EQ(nlsCaptured::text[NL_SEV_E],
              "VEQ0101E NLInit: Unable to open message repository '" + last + "'.\n");
    // Without a catalogue every message is missing.
    char buf[NL_MSGTEXT_SIZE];
    EXPECT_EQ(nlMessage(1823, buf, "x"), -1);
    EXPECT_STREQ(buf, "?????");
}

TEST_F(NlsTest, RepositoryBufferIsNeverOverrun)
{
    char small[8];
    memset(small, 'x', sizeof small);
    ASSERT_EQ(nlinit(small, 10, nullptr, dir.c_str(), sizeof small), (int)RC_NO_MSG_CATALOG);
    EXPECT_EQ(strlen(small), sizeof small - 1);
    EXPECT_EQ(std::string(small), dir.substr(0, sizeof small - 1));
}

// The three places of the search, each with its own catalogue so the one opened is known.
TEST_F(NlsTest, SearchOrderFullLocaleThenNlsPathThenShortLocale)
{
    makeCatalogue(dir, "de_DE", "1 VEQ0001I  short\\n\n");
    makeCatalogue(dir, "de_DE.UTF-8", "1 VEQ0001I  full\\n\n");
    makeCatalogue(dir + "/nlspath", "x", "1 VEQ0001I  nlspath\\n\n");
    makeCatalogue(dir, "Zh_CN", "1 VEQ0001I  zh\\n\n");
    newNlsGlobalObject(nullptr);
    nlinit(repo, 10, nullptr, "/nonexistent");      // state with a repository buffer, no catalogue

    auto opened = [&](const char *locale) -> std::string {
        FlushNLSCache();
        if (openCat(dir.c_str(), locale) != 0)
            return "none: " + std::string(repo);
        char buf[NL_MSGTEXT_SIZE];
        nlsprintf(buf, 1);
        return buf;
    };
    EXPECT_EQ(opened("de_DE.UTF-8"), "VEQ0001I full\n");
    EXPECT_EQ(opened("de_DE.ISO8859-1"), "VEQ0001I short\n");
    EXPECT_EQ(opened("de"), "VEQ0001I short\n");
    EXPECT_EQ(opened("Zh"), "VEQ0001I zh\n");
    EXPECT_EQ(opened("zh"), "none: " + dir + "/zh_CN/" NL_CATALOGUE_NAME);
    setenv("NLSPATH", (dir + "/nlspath/x/%N").c_str(), 1);
    EXPECT_EQ(opened("de_DE.ISO8859-1"), "VEQ0001I nlspath\n");
    EXPECT_EQ(opened("de_DE.UTF-8"), "VEQ0001I full\n");
}

// Id and severity rules: severities 0-2 and 8 without id, five-digit ids shown with four digits.
TEST_F(CatalogueTest, SeverityDecidesIdAndReturnedLength)
{
    struct Case {
        unsigned number;
        const char *expected;
        int severity;
        bool withId;
    } cases[] = {
        { 1, "VEQ0001I Information x.\n", NL_SEV_I, true },
        { 2, "Trace text 7\n", NL_SEV_T, false },
        { 3, "VEQ0003W Warning x.\n", NL_SEV_W, true },
        { 4, "Proceed? (y/n) ", NL_SEV_R, false },
        { 8, "VEQ0008K Notice", NL_SEV_K, true },
        { 13, "Plain", NL_SEV_Z, false },
        { 14, "Log only\n", NL_SEV_L, false },
        { 14000, "VEQ4000E Five digit id x.\n", NL_SEV_E, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        nlsCaptured::clear();
        int n = c.number == 2 ? nlprintf(c.number, 7) : nlprintf(c.number, "x");
        EXPECT_EQ(nlsCaptured::text[c.severity], c.expected);
        EXPECT_EQ(nlsCaptured::all(), c.expected);
        EXPECT_EQ(n, (int)strlen(c.expected) - (c.withId ? NL_ID_LEN : 0));
        nlsMsg_t *node = GetMsg(c.number);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->severity, c.severity);
    }
}

TEST_F(CatalogueTest, MissingAndMalformedMessages)
{
    // 5: unknown letter; 6: marked missing; 7: no text; 9: three-digit id; 99: not there.
    for (unsigned number : { 5u, 6u, 7u, 9u, 99u, 70000u }) {
        SCOPED_TRACE(number);
        EXPECT_EQ(GetMsg(number), nullptr);
        EXPECT_EQ(nlprintf(number, "x"), 0);
        char buf[NL_MSGTEXT_SIZE] = "old";
        EXPECT_EQ(nlMessage(number, buf, "x"), -1);
        EXPECT_STREQ(buf, "?????");
        EXPECT_STREQ(nlmessage(number, "x"), "?????");
        EXPECT_EQ(nlsprintf(buf, number, "x"), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(nlresponse(number, buf), -1);
    }
    EXPECT_EQ(nlsCaptured::all(), "");
}

TEST_F(CatalogueTest, ResponsesAreCutToSevenCharacters)
{
    char resp[NL_RESPONSE_SIZE];
    ASSERT_EQ(nlresponse(4, resp), 0);
    EXPECT_STREQ(resp, "YN");
    ASSERT_EQ(nlresponse(12, resp), 0);
    EXPECT_STREQ(resp, "ABCDEFG");
    ASSERT_EQ(nlresponse(1, resp), 0);
    EXPECT_STREQ(resp, "");
    // The answer list is not part of the text, even where it takes the marker's place.
    EXPECT_STREQ(nlmessage(12), "Answer ");
    ASSERT_EQ(nlresponse(15, resp), 0);
    EXPECT_STREQ(resp, "YN");
    EXPECT_STREQ(nlmessage(15), "VEQ0015I ");
}

// Least recently used goes first; a hit moves a message to the front.
TEST_F(CatalogueTest, CacheEvictsLeastRecentlyUsed)
{
    nlinit(repo, 3, nullptr, dir.c_str());      // a second call only changes the capacity
    auto ring = [&]() {
        std::string s;
        nlsMsg_t *head = state()->cache;
        if (head == nullptr)
            return s;
        nlsMsg_t *n = head;
        do {
            s += std::to_string(n->number) + " ";
            EXPECT_EQ(n->next->prev, n);
            n = n->next;
        } while (n != head);
        return s;
    };
    nlsMsg_t *first = GetMsg(1);
    GetMsg(2);
    GetMsg(3);
    EXPECT_EQ(ring(), "3 2 1 ");
    EXPECT_EQ(GetMsg(1), first);          // a hit, not a new read
    EXPECT_EQ(ring(), "1 3 2 ");
    GetMsg(4);
    EXPECT_EQ(ring(), "4 1 3 ");
    GetMsg(2);                            // read again from the catalogue
    EXPECT_EQ(ring(), "2 4 1 ");
    EXPECT_EQ(GetMsg(99), nullptr);       // a missing message takes no place
    EXPECT_EQ(ring(), "2 4 1 ");
    FlushNLSCache();
    EXPECT_EQ(ring(), "");
    EXPECT_NE(GetMsg(1), nullptr);
}

TEST_F(CatalogueTest, CapacityIsAtLeastOne)
{
    nlinit(repo, 0, nullptr, dir.c_str());
    GetMsg(1);
    GetMsg(2);
    ASSERT_NE(state()->cache, nullptr);
    EXPECT_EQ(state()->cache->number, 2);
    EXPECT_EQ(state()->cache->next, state()->cache);
}

TEST_F(CatalogueTest, TermClosesAndInitOpensAgain)
{
    nlterm();
    EXPECT_EQ(state()->initialised, 0u);
    FlushNLSCache();
    EXPECT_EQ(GetMsg(1), nullptr);
    ASSERT_EQ(nlinit(repo, 10, nullptr, dir.c_str()), 0);
    EXPECT_NE(GetMsg(1), nullptr);
}

} // namespace
