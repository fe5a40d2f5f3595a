// Tests of the single-byte and multibyte string functions.
#include "common/unx/psstr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/mem/hvkem.h"

static const char trSrcFile[] = "psstr_test.cpp";

static int sign(int v) { return (v > 0) - (v < 0); }

TEST(PsSBCS, CaseInsensitiveCompareFoldsUpAndOrdersNullFirst)
{
    struct Case { const char *a, *b; int expect; } cases[] = {
        { "abc", "ABD", -1 }, { "abc", "ABC", 0 }, { "ABC", "abc", 0 }, { "ab", "abc", -1 },
        { "abc", "ab", 1 },  { nullptr, "x", -1 }, { "x", nullptr, 1 }, { nullptr, nullptr, 0 },
        { "", "", 0 },       { "a_", "A[", 1 },    // '_' (0x5F) > '[' (0x5B) after folding up
    };
    for (const Case &c : cases)
        EXPECT_EQ(sign(psSBCSStriCmp(c.a, c.b)), c.expect) << (c.a ? c.a : "null") << " vs "
                                                           << (c.b ? c.b : "null");
    EXPECT_EQ(psSBCSStriCmp(nullptr, "x"), -1);
}

TEST(PsSBCS, NullAndBoundaryArguments)
{
    const char text[] = "a/b/c";
    EXPECT_EQ(psSBCSStrChr(nullptr, '/'), nullptr);
    EXPECT_EQ(psSBCSStrChr("", '\0'), nullptr);
    EXPECT_EQ(psSBCSStrChr(text, '/'), text + 1);
    EXPECT_EQ(psSBCSStrrChr(text, '/'), text + 3);
    EXPECT_EQ(psSBCSStrrChr("", 'a'), nullptr);

    EXPECT_EQ(psSBCSCharAdv(nullptr), nullptr);
    EXPECT_EQ(psSBCSCharAdv(text + 5), text + 5);   // stays on the terminator
    EXPECT_EQ(psSBCSCharAdv(text), text + 1);
    EXPECT_EQ(psSBCSCharBack(text, text), text);
    EXPECT_EQ(psSBCSCharBack(text, text + 3), text + 2);
    EXPECT_EQ(psSBCSCharBack(nullptr, text), nullptr);

    EXPECT_EQ(psSBCSStrIsEmpty(nullptr), 1);
    EXPECT_EQ(psSBCSStrIsEmpty(""), 1);
    EXPECT_EQ(psSBCSStrIsEmpty(" "), 0);
    EXPECT_EQ(psSBCSIsSpace(nullptr), 0);
    EXPECT_NE(psSBCSIsSpace("\t"), 0);

    EXPECT_EQ(psSBCSStrDup(nullptr), nullptr);
    char *copy = psSBCSStrDup(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, text);
    HV_FREE(copy);

    // Character values outside unsigned char are no letters and map to themselves.
    EXPECT_EQ(psSBCSIsAlpha(0x141), 0);
    EXPECT_EQ(psSBCSToUpper(-5), -5);
    EXPECT_EQ(psSBCSToUpper('q'), 'Q');
}

// Byte-wise case change under a UTF-8 locale must leave every byte of a multibyte character as
// it is, or it would corrupt the name.
TEST(PsSBCS, CaseChangeLeavesNonAsciiBytesUnderUtf8)
{
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    char text[] = "r\xc3\xa9sum\xc3\xa9-\xcf\x89 9x";
    psSBCSStrUpper(text);
    EXPECT_STREQ(text, "R\xc3\xa9SUM\xc3\xa9-\xcf\x89 9X");
    psSBCSStrLower(text);
    EXPECT_STREQ(text, "r\xc3\xa9sum\xc3\xa9-\xcf\x89 9x");
    EXPECT_EQ(psSBCSStrUpper(nullptr), nullptr);
    setlocale(LC_CTYPE, "C");
}

class PsMBCS : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "C.UTF-8 locale not available";
    }
    void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

// A Latin-1 name under a UTF-8 locale: every walk by character must still reach the end.
TEST_F(PsMBCS, InvalidBytesNeverStopAWalk)
{
    const char *texts[] = { "caf\xe9", "\xff\xfe", "a\xc3", "\xc3(\xe2\x82", "\xe2\x82\xac\x80z",
                            "\xf0\x9f\x98\x80\xa0" };
    for (const char *s : texts) {
        size_t len = strlen(s);
        // Forwards with CharAdv.
        const char *p = s;
        size_t steps = 0;
        while (*p != '\0' && steps <= len) {
            const char *next = psMBCSCharAdv(p);
            ASSERT_GT(next, p);
            p = next;
            steps++;
        }
        EXPECT_EQ(p, s + len) << "text " << steps;
        EXPECT_EQ(psMBCSCharAdv(p), p);
        // Forwards by max(1, CharSize), the way the scanners step.
        p = s;
        steps = 0;
        while (*p != '\0' && steps <= len) {
            int size = psMBCSCharSize(p);
            EXPECT_GE(size, -1);
            p += size > 0 ? size : 1;
            steps++;
        }
        EXPECT_EQ(p, s + len);
        // Backwards with CharBack.
        p = s + len;
        steps = 0;
        while (p != s && steps <= len) {
            const char *prev = psMBCSCharBack(s, p);
            ASSERT_LT(prev, p);
            p = prev;
            steps++;
        }
        EXPECT_EQ(p, s);
    }
    EXPECT_EQ(psMBCSCharSize("\xe9"), -1);
    EXPECT_EQ(psMBCSCharSize("\xc3"), -1);          // cut short by the terminator
    EXPECT_EQ(psMBCSCharSize(""), 0);
    EXPECT_EQ(psMBCSCharSize("\xe2\x82\xac"), 3);
    EXPECT_EQ(psMBCSStrLenInChar("caf\xe9"), static_cast<size_t>(-1));
    EXPECT_EQ(psMBCSIsSBCSStr("caf\xe9"), 0);
}

TEST_F(PsMBCS, CharBackFindsTheStartOfTheCharacter)
{
    const char s[] = "a\xc3\xa4\xe2\x82\xac" "b";   // a, U+00E4 (2), U+20AC (3), b
    EXPECT_EQ(psMBCSCharBack(s, s + 7), s + 6);
    EXPECT_EQ(psMBCSCharBack(s, s + 6), s + 3);
    EXPECT_EQ(psMBCSCharBack(s, s + 5), s + 3);   // inside the euro sign
    EXPECT_EQ(psMBCSCharBack(s, s + 3), s + 1);
    EXPECT_EQ(psMBCSCharBack(s, s + 1), s);
    EXPECT_EQ(psMBCSCharBack(s, s), s);
    EXPECT_EQ(psMBCSCharBack(nullptr, s + 3), s + 3);
}

TEST_F(PsMBCS, SearchesReturnByteAddresses)
{
    const char s[] = "\xc3\xa4\xc3\xb6/\xe2\x82\xac/x\xe2\x82\xac";   // äö/€/x€
    EXPECT_EQ(psMBCSStrChr(s, '/'), s + 4);
    EXPECT_EQ(psMBCSStrrChr(s, '/'), s + 8);
    EXPECT_EQ(psMBCSStrChr(s, 'x'), s + 9);
    EXPECT_EQ(psMBCSStrChr(s, 'q'), nullptr);
    EXPECT_EQ(psMBCSStrChr("", 'a'), nullptr);
    EXPECT_EQ(psMBCSStrpBrk(s, "x/"), s + 4);
    EXPECT_EQ(psMBCSStrpBrk(s, "\xe2\x82\xac"), s + 5);
    EXPECT_EQ(psMBCSStrStr(s, "/x\xe2\x82\xac"), s + 8);
    EXPECT_EQ(psMBCSStrStr(s, "\xe2\x82\xac/"), s + 5);
    EXPECT_EQ(psMBCSStrStr(s, "zz"), nullptr);
    EXPECT_EQ(psMBCSStrStr(nullptr, "a"), nullptr);
    // Counts are characters, not bytes.
    EXPECT_EQ(psMBCSStrSpn(s, "\xc3\xa4\xc3\xb6"), 2u);
    EXPECT_EQ(psMBCSStrcSpn(s, "x"), 5u);
    EXPECT_EQ(psMBCSStrSpn(nullptr, "a"), 0u);
    // A raw byte of a Latin-1 name can still be found.
    const char latin[] = "ab\xe9" "c";
    EXPECT_EQ(psMBCSStrChr(latin, '\xe9'), latin + 2);
    EXPECT_EQ(psMBCSStrChr(latin, 'c'), latin + 3);
}

TEST_F(PsMBCS, TokensMatchByteWiseStrtok)
{
    char t1[] = "abc/def";
    EXPECT_STREQ(psMBCSStrTok(t1, "/"), "abc");
    EXPECT_STREQ(psMBCSStrTok(nullptr, "/"), "def");
    EXPECT_EQ(psMBCSStrTok(nullptr, "/"), nullptr);
    char t2[] = "abc/";
    EXPECT_EQ(psMBCSStrTok(t2, "/"), t2);
    EXPECT_STREQ(t2, "abc");
    EXPECT_EQ(psMBCSStrTok(nullptr, "/"), nullptr);
    EXPECT_EQ(psMBCSStrTok(nullptr, "/"), nullptr);   // stays exhausted
    char t3[] = "///";
    EXPECT_EQ(psMBCSStrTok(t3, "/"), nullptr);
    EXPECT_EQ(psMBCSStrTok(t3, ""), nullptr);

    // With ASCII delimiters, UTF-8 splits byte-wise exactly as by character: the two must agree.
    const char *pieces[] = { "a", "/", ",", "\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xe9" };
    std::mt19937 rng(7);
    for (int round = 0; round < 300; round++) {
        std::string text;
        int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; i++)
            text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        std::vector<char> a(text.begin(), text.end()), b(text.begin(), text.end());
        a.push_back('\0');
        b.push_back('\0');
        std::vector<std::ptrdiff_t> want, got;
        for (char *t = strtok(a.data(), "/,"); t; t = strtok(nullptr, "/,"))
            want.push_back(t - a.data());
        for (char *t = psMBCSStrTok(b.data(), "/,"); t; t = psMBCSStrTok(nullptr, "/,"))
            got.push_back(t - b.data());
        ASSERT_EQ(got, want) << text;
        ASSERT_EQ(0, memcmp(a.data(), b.data(), a.size())) << text;
    }
}

TEST_F(PsMBCS, BoundedCopiesCountCharacters)
{
    char d[32];
    memset(d, 'Z', sizeof d);
    psMBCSStrnCpy(d, "\xc3\xa4\xc3\xb6\xc3\xbcxyz", 3);   // three characters, six bytes
    EXPECT_STREQ(d, "\xc3\xa4\xc3\xb6\xc3\xbc");

    // Two 4-byte characters fill the 2 x 4 byte limit: no room for the terminator.
    memset(d, 'Z', sizeof d);
    psMBCSStrnCpy(d, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80!", 2);
    EXPECT_EQ(0, memcmp(d, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80Z", 9));

    memset(d, 'Z', sizeof d);
    psMBCSStrnCpy(d, "ab", 5);
    EXPECT_STREQ(d, "ab");
    EXPECT_EQ(psMBCSStrnCpy(nullptr, "ab", 1), nullptr);

    strcpy(d, "\xc3\xa4-");
    psMBCSStrnCat(d, "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 2);
    EXPECT_STREQ(d, "\xc3\xa4-\xe2\x82\xac\xe2\x82\xac");
    EXPECT_STREQ(psMBCSStrCat(d, nullptr), d);
    EXPECT_EQ(psMBCSStrCat(nullptr, "x"), nullptr);

    // A destination longer than the conversion limit keeps all of itself.
    std::string longText(3000, 'a');
    std::vector<char> big(longText.begin(), longText.end());
    big.resize(3100, '\0');
    psMBCSStrnCat(big.data(), "bcd", 2);
    EXPECT_EQ(strlen(big.data()), 3002u);
    EXPECT_EQ(std::string(big.data() + 2998), "aabc");
}

TEST_F(PsMBCS, ComparisonsAndNullOrder)
{
    EXPECT_EQ(psMBCSStriCmp(nullptr, "x"), 1);
    EXPECT_EQ(psMBCSStriCmp("x", nullptr), -1);
    EXPECT_EQ(psMBCSStriCmp(nullptr, nullptr), 0);
    EXPECT_EQ(psMBCSStriCmp("\xce\xa9mega", "\xcf\x89MEGA"), 0);   // Omega / omega
    EXPECT_EQ(psMBCSStriCmp("abc", "ABC"), 0);
    EXPECT_EQ(psMBCSStriCmp("abc", "abcd"), -'d');
    EXPECT_EQ(psMBCSStriCmp("", "b"), -'b');
    EXPECT_EQ(psMBCSStrnCmp(nullptr, "x", 1), 1);
    EXPECT_EQ(psMBCSStrnCmp("x", nullptr, 1), -1);
    EXPECT_EQ(psMBCSStrnCmp(nullptr, nullptr, 1), 0);
    EXPECT_EQ(psMBCSStrnCmp("\xc3\xa4" "bc", "\xc3\xa4" "bd", 2), 0);   // two characters
    EXPECT_LT(psMBCSStrnCmp("\xc3\xa4" "bc", "\xc3\xa4" "bd", 3), 0);
}

TEST_F(PsMBCS, CaseChangeKeepsEveryCharacterWhole)
{
    // U+03C9 -> U+03A9 keeps two bytes and is mapped; U+0250 -> U+2C6F would grow from two
    // bytes to three and is left alone; raw bytes stay.
    char text[] = "ab\xcf\x89-\xc9\x90-\xe9";
    psMBCSStrUpper(text);
    EXPECT_STREQ(text, "AB\xce\xa9-\xc9\x90-\xe9");
    psMBCSStrLower(text);
    EXPECT_STREQ(text, "ab\xcf\x89-\xc9\x90-\xe9");
    char up[] = "\xe2\xb1\xaf";   // U+2C6F lowers to U+0250, one byte shorter: left alone
    psMBCSStrLower(up);
    EXPECT_STREQ(up, "\xe2\xb1\xaf");
    EXPECT_EQ(psMBCSStrUpper(nullptr), nullptr);

    // Only the first 2048 characters are mapped, and the text keeps its full length.
    std::string longText;
    for (int i = 0; i < 3000; i++)
        longText += "\xcf\x89";
    std::vector<char> buf(longText.begin(), longText.end());
    buf.push_back('\0');
    psMBCSStrUpper(buf.data());
    ASSERT_EQ(strlen(buf.data()), longText.size());
    EXPECT_EQ(0, memcmp(buf.data() + 2 * 2047, "\xce\xa9\xcf\x89", 4));
    EXPECT_EQ(psMBCSStrLenInChar(buf.data()), static_cast<size_t>(PS_MBCS_WBUF));
}

TEST_F(PsMBCS, LengthsAndClassTests)
{
    EXPECT_EQ(psMBCSStrLen(nullptr), 0u);
    EXPECT_EQ(psMBCSStrLenInByte("\xc3\xa4x"), 3u);
    EXPECT_EQ(psMBCSStrLenInChar("\xc3\xa4x"), 2u);
    EXPECT_EQ(psMBCSStrLenInChar(nullptr), 0u);
    EXPECT_EQ(psMBCSIsSBCSStr(""), 1);
    EXPECT_EQ(psMBCSIsSBCSStr("plain"), 1);
    EXPECT_EQ(psMBCSIsSBCSStr("pl\xc3\xa4in"), 0);
    EXPECT_EQ(psMBCSIsSBCSStr(nullptr), 0);
    EXPECT_EQ(psMBCSIsSpace("\xe3\x80\x80x"), 1);   // ideographic space
    EXPECT_EQ(psMBCSIsSpace(" "), 1);
    EXPECT_EQ(psMBCSIsSpace("\xc3\xa4"), 0);
    EXPECT_EQ(psMBCSIsSpace("\xe3\x80"), 0);         // cut short
    EXPECT_EQ(psMBCSIsSpace(nullptr), 0);
    char *copy = psMBCSStrDup("\xc3\xa4");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "\xc3\xa4");
    HV_FREE(copy);
    EXPECT_EQ(psMBCSStrDup(nullptr), nullptr);
}
