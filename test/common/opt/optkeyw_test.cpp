// Keyword lookups, the keyword-table object and the language lookups.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "common/opt/optkeyw.h"
#include "common/ut/hvrc.h"

namespace {

// Tests the keyword table at three levels: optGetOptionId on plain text, the optSharedTable object
// that reaches rows by id, and the language lookups from token to suffix and from suffix to
// number. SharedTable gives each of its tests a table object and deletes it afterwards; the other
// tests need no object. For the keyword lookup OPT_LASTENTRY is the not-found answer, while the
// accessors of the table object report a missing row as a null pointer or 0.
struct SharedTable : ::testing::Test {
    optSharedTable *st = nullptr;
    void SetUp() override { st = new_optSharedTable(); ASSERT_NE(st, nullptr); }
    void TearDown() override { delete_optSharedTable(st); }
};

TEST(OptKeyword, LookupExamples)
{
    // An abbreviation must be a prefix of the keyword and reach its row's minimum. PRES ends
    // before PRESERVEPATH's minimum of 6, while PRESERV passes it and differs from PRESCHEDULECMD
    // at the fifth letter.
    struct { const char *text; uint16 id; } cases[] = {
        {"NOD", OPT_NODENAME},
        {"DIRM", OPT_DIRMC},
        {"PRES", OPT_PRESCHEDULECMD},     // listed before PRESERVEPATH and accepts it
        {"PRESERV", OPT_PRESERVEPATH},
        {"PP", 421},
        {"PRESERVEPATH", 421},
        {"EXCL", OPT_LASTENTRY},          // EXCLUDE needs 7 bytes
        {"EXCLUDE.D", OPT_EXCLUDE_DIR},
        {"EXCLUDE", OPT_EXCLUDE},
        {"DIRMCX", OPT_LASTENTRY},
        {"dirmc", OPT_LASTENTRY},         // case-sensitive: callers upper-case first
        {"P", OPT_LASTENTRY},
        {"COMPRESSIONX", OPT_LASTENTRY},
        {"", OPT_LASTENTRY},
        {"ZZZLASTENTRY", OPT_LASTENTRY},  // the end row never matches
        {"TCPP", OPT_TCPPORT},
        {"TCPS", OPT_TCPSERVERADDRESS},
        {"HVKCDEFAULTCOMMAND", OPT_HVKCDEFAULTCOMMAND},
    };
    for (const auto &c : cases)
        EXPECT_EQ(optGetOptionId(c.text), c.id) << "'" << c.text << "'";
    EXPECT_EQ(optGetOptionId(nullptr), OPT_LASTENTRY);
}

// Every keyword is found at its minimum abbreviation and at full length, and not one letter
// shorter, nor with one letter more.
TEST(OptKeyword, EveryKeywordAtItsMinimum)
{
    uint32 rows = 0;
    // The walk ends at the row whose id is OPT_LASTENTRY, so rows is afterwards the index of that
    // end row.
    for (const optSharedTableEntry *r = optSharedOptionTable; r->id < OPT_LASTENTRY; r++, rows++) {
        std::string kw = r->keyword;
        // With a minimum of 0 the length minLen - 1 used below would wrap, and substr would yield
        // the whole keyword instead of a shorter one.
        ASSERT_GE(r->minLen, 1);
        ASSERT_LE(r->minLen, kw.size());
        // Finding the right id here also proves that no earlier row with another id claims the
        // same abbreviation.
        EXPECT_EQ(optGetOptionId(kw.substr(0, r->minLen).c_str()), r->id) << kw;
        EXPECT_EQ(optGetOptionId(kw.c_str()), r->id) << kw;
        EXPECT_NE(optGetOptionId(kw.substr(0, r->minLen - 1).c_str()), r->id) << kw;
        std::string longer = kw + "X";
        EXPECT_NE(optGetOptionId(longer.c_str()), r->id) << kw;
        std::string lower = kw;
        for (auto &ch : lower) ch = (char)tolower((unsigned char)ch);
        // A keyword without capitals would equal its lower form and rightly be found, so it is
        // left out of the case check.
        if (lower != kw) {
            EXPECT_EQ(optGetOptionId(lower.c_str()), OPT_LASTENTRY) << kw;
        }
    }
    EXPECT_EQ(rows, 193u);
    // The entry count includes the end row: 193 keywords make 194 entries.
    EXPECT_EQ(rows + 1, optSharedOptionTableEntries);
    EXPECT_STREQ(optSharedOptionTable[rows].keyword, "ZZZLASTENTRY");
}

TEST_F(SharedTable, IndexAndAccessors)
{
    EXPECT_EQ(st->optSTStringToId(st, "NOD"), OPT_NODENAME);
    // The later of two rows with one id is indexed.
    EXPECT_STREQ(st->optSTGetKeyWord(st, 421), "PRESERVEPATH");
    // The minimum comes from the same row as the keyword: 6 belongs to PRESERVEPATH, not to PP,
    // which shares id 421.
    EXPECT_EQ(st->optSTGetMinLen(st, 421), 6);
    EXPECT_STREQ(st->optSTGetKeyWord(st, OPT_TCPPORT), "TCPPORT");
    EXPECT_EQ(st->optSTGetAdministered(st, OPT_TCPPORT), 0);
    EXPECT_EQ(st->optSTGetAdministered(st, OPT_COMPRESSION), 1);
    // The end row is in the index but never handed out; ids above it are refused.
    EXPECT_NE(st->index[OPT_LASTENTRY], nullptr);
    EXPECT_EQ(st->optSTGetEntry(st, OPT_LASTENTRY), nullptr);
    EXPECT_EQ(st->optSTGetEntry(st, 1000), nullptr);
    EXPECT_EQ(st->optSTGetEntry(st, 65535), nullptr);
    // 100 lies below ids that are in use but has no row, so a gap inside the range must give null
    // too.
    EXPECT_EQ(st->optSTGetEntry(st, 100), nullptr);
    EXPECT_EQ(st->optSTGetKeyWord(st, 422), nullptr);
    EXPECT_EQ(st->optSTGetMinLen(st, 422), 0);
    EXPECT_EQ(optSTGetEntry(nullptr, OPT_TCPPORT), nullptr);
    EXPECT_EQ(optSTGetKeyWord(nullptr, OPT_TCPPORT), nullptr);

    // LANGUAGE needs four letters: LANG reaches that, LAN is one short, and LANGUAGES runs past
    // the keyword.
    EXPECT_EQ(st->optSTAbbrev(st, "LANG", OPT_LANGUAGE), 1);
    EXPECT_EQ(st->optSTAbbrev(st, "LAN", OPT_LANGUAGE), 0);
    EXPECT_EQ(st->optSTAbbrev(st, "LANGUAGES", OPT_LANGUAGE), 0);
    EXPECT_EQ(st->optSTAbbrev(st, "LANG", 1000), 0);
    EXPECT_EQ(optSTAbbrev(nullptr, "LANG", OPT_LANGUAGE), 0);

    uint32 administered = 0;
    // Counts by id rather than by row, so the two rows of id 421 count at most once and ids
    // without a row are asked for too.
    for (uint32 id = 0; id < OPT_ID_COUNT; id++)
        administered += st->optSTGetAdministered(st, (uint16)id);
    EXPECT_EQ(administered, 30u);
}

TEST(OptLanguage, TokenToAbbrev)
{
    char suffix[OPT_LANG_ABBREV_SIZE];
    // The lookup writes into its input, so the token has to be in a writable array and not in a
    // string literal.
    char text[32];
    strcpy(text, "GERMAN");
    ASSERT_EQ(optLangToken2Abbrev(text, suffix, 0), RC_OK);
    EXPECT_STREQ(suffix, "deu");
    EXPECT_STREQ(text, "german");          // lower-cased in place
    strcpy(text, "ameng");
    ASSERT_EQ(optLangToken2Abbrev(text, suffix, 0), RC_OK);
    EXPECT_STREQ(suffix, "ameng");
    strcpy(text, "BPortuguese");
    ASSERT_EQ(optLangToken2Abbrev(text, suffix, 0), RC_OK);
    EXPECT_STREQ(suffix, "ptb");

    // The filler makes it visible that a failed lookup clears the whole suffix and not just its
    // first byte.
    memset(suffix, 'x', sizeof suffix);
    strcpy(text, "klingon");
    EXPECT_EQ(optLangToken2Abbrev(text, suffix, 0), RC_OPT_ERROR);
    for (char c : suffix) EXPECT_EQ(c, '\0');
    // A non-zero last argument turns an unknown token into success with the suffix ameng; with 0
    // it was an error.
    EXPECT_EQ(optLangToken2Abbrev(text, suffix, 1), RC_OK);
    EXPECT_STREQ(suffix, "ameng");

    EXPECT_EQ(optLangToken2Abbrev(nullptr, suffix, 1), RC_INVALID_PARM);
    EXPECT_EQ(optLangToken2Abbrev(text, nullptr, 1), RC_INVALID_PARM);
}

TEST(OptLanguage, AbbrevToRadio)
{
    char text[32];
    uint32 id = 99;
    strcpy(text, "DEU");
    ASSERT_EQ(optLangAbbrev2Radio(text, &id, 0), RC_OK);
    EXPECT_EQ(id, 1u);
    strcpy(text, "ptb");
    ASSERT_EQ(optLangAbbrev2Radio(text, &id, 0), RC_OK);
    EXPECT_EQ(id, 10u);
    strcpy(text, "xyz");
    // Set to 99 before each call, so that the 0 seen afterwards must have been written by the
    // lookup. Both the failure and the fallback give 0, and only the return code tells them apart.
    id = 99;
    EXPECT_EQ(optLangAbbrev2Radio(text, &id, 0), RC_OPT_ERROR);
    EXPECT_EQ(id, 0u);
    id = 99;
    EXPECT_EQ(optLangAbbrev2Radio(text, &id, 1), RC_OK);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(optLangAbbrev2Radio(nullptr, &id, 1), RC_INVALID_PARM);
    EXPECT_EQ(optLangAbbrev2Radio(text, nullptr, 1), RC_INVALID_PARM);
}

}  // namespace
