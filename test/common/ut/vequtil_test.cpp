// Tests of keyword abbreviations, tokens, yes/no words, case changes, hexadecimal and counted texts, dumps.
#include <gtest/gtest.h>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/vequtil.h"

// An abbreviation must be a leading part of the keyword, at least min characters long and in the
// same case. RE fails with a minimum of 3, RESTORES is longer than the keyword, and an empty text
// fails even with a minimum of 0.
TEST(Vequtil, Abbrev)
{
    struct { const char *in, *kw; int min, want; } cases[] = {
        {"REST", "RESTORE", 3, 1}, {"RE", "RESTORE", 3, 0}, {"", "RESTORE", 0, 0},
        {"RESTORE", "RESTORE", 7, 1}, {"RESTORES", "RESTORE", 1, 0}, {"rest", "RESTORE", 1, 0},
        {"RET", "RESTORE", 1, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(Abbrev(c.in, c.kw, c.min), c.want) << c.in << " " << c.kw;
}

// Tokens into buffers exactly as large as the size given, so an overrun is caught.
static std::string token(RetCode (*get)(char **, char *, size_t), const char *text, size_t size,
                         RetCode *rc, std::string *rest)
{
    // A writable copy with its terminating null, because the scanners take a char pointer they may
    // write through.
    std::vector<char> line(text, text + strlen(text) + 1);
    // One byte is kept for size 0 so that the vector is not empty; the scanner itself then gets a
    // null pointer.
    std::vector<char> out(size ? size : 1);
    char *cursor = line.data();
    *rc = get(&cursor, size ? out.data() : nullptr, size);
    *rest = cursor;
    // With size 0 nothing was written to out, so an empty text stands for the token.
    return size ? std::string(out.data()) : std::string();
}

TEST(Vequtil, TokensAndTheirSizes)
{
    // The size includes the terminating null, so abcdef just fits in 7 and abcdefg loses its last
    // letter. Inside one kind of quote the other kind is plain text. In abc'def the quote ends the
    // token with RC_QUOTE_OPEN and the cursor moves past it, leaving def. A quoted text that is
    // cut still moves the cursor past its closing quote.
    struct { bool quoted; const char *text; size_t size; RetCode rc; const char *tok, *rest; } cases[] = {
        {false, "  abc def", 16, RC_OK, "abc", " def"},
        {false, "\t\n", 16, RC_OK, "", ""},
        {false, "abcdef rest", 7, RC_OK, "abcdef", " rest"},
        {false, "abcdefg rest", 7, RC_OPT_ERROR, "abcdef", " rest"},   // cut, cursor after it all
        {false, "abc", 0, RC_OPT_ERROR, "", ""},
        {true, "'a b' c", 16, RC_OK, "a b", " c"},
        {true, "\"a 'b'\" c", 16, RC_OK, "a 'b'", " c"},
        {true, "abc'def", 16, RC_QUOTE_OPEN, "abc", "def"},
        {true, "'open to the end", 32, RC_QUOTE_OPEN, "open to the end", ""},
        {true, "  plain word", 16, RC_OK, "plain", " word"},
        {true, "'a very long quoted text' x", 8, RC_OPT_ERROR, "a very ", " x"},
        {true, "''", 4, RC_OK, "", ""},
    };
    for (auto &c : cases) {
        RetCode rc;
        std::string rest;
        std::string tok = token(c.quoted ? GetQuotedToken : GetToken, c.text, c.size, &rc, &rest);
        EXPECT_EQ(rc, c.rc) << c.text;
        EXPECT_EQ(tok, c.tok) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

// Switches the string slots to the multibyte members under a UTF-8 locale, and back.
class MultibyteTest : public ::testing::Test {
protected:
    // A copy of the name, since a later setlocale call may overwrite the text it returned.
    std::string savedCtype;
    void SetUp() override
    {
        savedCtype = setlocale(LC_CTYPE, nullptr);
        // A null result leaves the locale as it was. The skip ends SetUp before the vector is
        // switched, and TearDown still runs, which does no harm then.
        if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
        // nls is shared by the whole program, so without the switch back in TearDown later tests
        // would run with the multibyte members.
        nlsFillVector(&nls, NLS_KIND_MBCS);
    }
    void TearDown() override
    {
        nlsFillVector(&nls, NLS_KIND_SBCS);
        setlocale(LC_CTYPE, savedCtype.c_str());
    }
};

TEST_F(MultibyteTest, InvalidBytesNeverStallTheScanners)
{
    // A Latin-1 name under a UTF-8 locale: 0xE9 alone is no valid character.
    RetCode rc;
    std::string rest;
    // In UTF-8, 0xE9 begins a three-byte character, but a blank follows. The scanner has to take
    // it as a single byte and go on, or it would stand still or swallow the blank that ends the
    // token.
    EXPECT_EQ(token(GetToken, "caf\xE9 x", 16, &rc, &rest), "caf\xE9");
    EXPECT_EQ(rc, RC_OK);
    EXPECT_EQ(rest, " x");
    EXPECT_EQ(token(GetQuotedToken, "'\xE9t\xE9' y", 16, &rc, &rest), "\xE9t\xE9");
    EXPECT_EQ(rest, " y");

    // A two-byte character is never cut by the size.
    EXPECT_EQ(token(GetToken, "ab\xC3\xA9", 4, &rc, &rest), "ab");
    EXPECT_EQ(rc, RC_OPT_ERROR);

    char mixed[] = "abc\xC3\xA9\xE9z";
    // The bytes of the valid character and the stray 0xE9 stay as they are, and the z behind them
    // is still changed.
    EXPECT_STREQ(StrUpper(mixed), "ABC\xC3\xA9\xE9Z");
    // The vector has no terminating null, so the count passed below is the one limit the function
    // has.
    std::vector<char> counted = {'q', '\xC3'};   // ends inside a character: not read past
    MemUpper(counted.data(), (int)counted.size());
    EXPECT_EQ(counted[0], 'Q');
}

TEST(Vequtil, Toggles)
{
    char yup[] = "yup";
    // The second argument is returned for a yes word and the third for a no word.
    EXPECT_EQ(utilParseToggle(yup, 1, 0), 1);
    EXPECT_STREQ(yup, "YUP");   // upper-cased in the caller's buffer
    for (const char *w : {"yes", "Ye", "y", "TRUE", "t", "on", "youbetcha", "oui", "si", "ja", "1", "cool",
                          "affirmative", "10-4", "way", "excellent", "bodacious", "sure"}) {
        // The word is changed in place, so a string literal must not be passed directly.
        std::string s = w;
        // 7 and 8 show that the caller's own values come back, not a fixed 1 or 0.
        EXPECT_EQ(utilParseToggle(s.data(), 7, 8), 7) << w;
    }
    for (const char *w : {"no", "n", "nope", "false", "f", "off", "of", "nowayman", "non", "nein", "0",
                          "uncool", "negative", "bogus"}) {
        std::string s = w;
        EXPECT_EQ(utilParseToggle(s.data(), 7, 8), 8) << w;
    }
    char maybe[] = "maybe";
    // A word of neither kind gives -9999, so a caller must not use that as one of its two values.
    EXPECT_EQ(utilParseToggle(maybe, 1, 0), -9999);
    EXPECT_EQ(utIsEmptyString(nullptr), 1);
    EXPECT_EQ(utIsEmptyString(""), 1);
    EXPECT_EQ(utIsEmptyString(" "), 0);
}

TEST(Vequtil, CaseAndComparison)
{
    char s[] = "MiXeD 123 z";
    EXPECT_STREQ(StrLower(s), "mixed 123 z");
    EXPECT_STREQ(StrUpper(s), "MIXED 123 Z");
    char m[] = "abcdef";
    MemUpper(m, 3);
    EXPECT_STREQ(m, "ABCdef");
    // A count of 0 or below must leave the text alone; taken as unsigned, -1 would run far past
    // the array.
    MemLower(m, 0);
    MemLower(m, -1);
    EXPECT_STREQ(m, "ABCdef");
    MemLower(m, 6);
    EXPECT_STREQ(m, "abcdef");

    EXPECT_EQ(stricmp("Hello", "hELLO"), 0);
    EXPECT_LT(stricmp("abc", "abd"), 0);
    // The result is the difference of the upper-cased characters: 'C' against the terminating
    // null.
    EXPECT_EQ(stricmp("abc", "ab"), 'C');
    EXPECT_EQ(stricmp("", ""), 0);

    EXPECT_EQ(clmMemCmpN("abc", 3, "abc", 3), 0);
    // Reports equal or not equal as 0 or 1 and gives no order, unlike memcmp.
    EXPECT_EQ(clmMemCmpN("abc", 3, "abd", 3), 1);
    // Different lengths are unequal even though the first two bytes agree.
    EXPECT_EQ(clmMemCmpN("abc", 2, "abc", 3), 1);
    EXPECT_EQ(clmMemCmpN("x", 0, "y", 0), 0);
}

TEST(Vequtil, Hexadecimal)
{
    EXPECT_EQ(HexCmp("0aF", "0Af", 3), 0);
    EXPECT_EQ(HexCmp("19", "1a", 2), -1);
    EXPECT_EQ(HexCmp("b0", "a9", 2), 1);
    // So g, as 255, ranks above f, which is 15.
    EXPECT_EQ(HexCmp("1g", "1f", 2), 1);   // a non-digit counts as 255
    EXPECT_EQ(HexCmp("xy", "ab", 0), 0);
    EXPECT_EQ(Hex2Int("ff"), 255);
    // 3735928559 is above INT32_MAX, so the result must not pass through a signed 32-bit type.
    EXPECT_EQ(Hex2Int("DeadBeef"), 0xDEADBEEFL);
    EXPECT_EQ(Hex2Int("0"), 0);
    // -1 marks both an empty text and one with a character that is no hexadecimal digit; "0" gives
    // a true 0.
    EXPECT_EQ(Hex2Int(""), -1);
    EXPECT_EQ(Hex2Int("12g"), -1);
}

TEST(Vequtil, CountedTexts)
{
    // One length byte and up to 255 characters, the most such a byte can count.
    uint8 p[256];
    const char *src = "hello";
    // The returned pointer stands at the first character not copied, here the terminating null.
    // For the 300 character text below it stands at offset 255, which tells the caller that the
    // text was cut.
    EXPECT_EQ(utCopyCtoPstr(p, src), src + 5);
    EXPECT_EQ(p[0], 5);
    EXPECT_EQ(memcmp(p + 1, "hello", 5), 0);

    std::string longText(300, 'x');
    EXPECT_EQ(utCopyCtoPstr(p, longText.c_str()), longText.c_str() + 255);
    EXPECT_EQ(p[0], 255);

    char c[256];
    // 255 characters and the terminating null fill the 256 bytes exactly.
    EXPECT_EQ(utCopyPtoCstr(c, sizeof(c), p), RC_OK);
    EXPECT_EQ(std::string(c), std::string(255, 'x'));
    std::vector<char> small(10);
    // Room for 10 gives 9 characters and a terminating null: the text is cut but still a valid
    // string.
    EXPECT_EQ(utCopyPtoCstr(small.data(), small.size(), p), RC_NAME_TOO_LONG);
    EXPECT_STREQ(small.data(), "xxxxxxxxx");
    uint8 empty[1] = {0};
    EXPECT_EQ(utCopyPtoCstr(small.data(), small.size(), empty), RC_OK);
    EXPECT_STREQ(small.data(), "");
}

static std::string dump(const void *buf, int len, int mode)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    PrintStr(f, buf, len, mode);
    // The buffer and its size are settled once the stream is flushed or closed, so the close has
    // to come before they are read.
    fclose(f);
    // Built with the size so that a null byte in the output would not end the text early.
    std::string s(text, size);
    // open_memstream allocates the buffer with malloc, and the caller must free it.
    free(text);
    return s;
}

TEST(Vequtil, PrintStrModes)
{
    const uint8 b[] = {'A', 'b', 0x00, 0x7F, '~', 0xC1};
    EXPECT_EQ(dump(b, 6, PRINT_TEXT), "Ab..~.");
    EXPECT_EQ(dump(b, 6, PRINT_HEX), "4162007F7EC1");
    // Mode 9 gives one dot per byte, printable or not.
    EXPECT_EQ(dump(b, 6, 9), "......");
    EXPECT_EQ(dump(b, 6, PRINT_TEXT_OR_HEX), "Ab..~.");   // the single-byte vector takes any bytes

    std::vector<uint8> seq(36);
    for (int i = 0; i < 36; i++)
        seq[i] = (uint8)i;
    std::string grouped = dump(seq.data(), 36, PRINT_HEX_GROUPED);
    // A blank before every fourth byte after the first, a newline after every eighth blank.
    EXPECT_EQ(grouped.substr(0, 18), "00010203 04050607 ");
    // Blanks stand before bytes 4, 8 and so on up to 32, which makes eight; the eighth brings the
    // one newline.
    EXPECT_EQ(std::count(grouped.begin(), grouped.end(), ' '), 8);
    EXPECT_EQ(std::count(grouped.begin(), grouped.end(), '\n'), 1);
    EXPECT_EQ(grouped.substr(grouped.size() - 10), " \n20212223");
    // 72 digits, 8 blanks and 1 newline make 81.
    EXPECT_EQ(grouped.size(), 36u * 2 + 35 / 4 + 35 / 32);

    // Without the verb layer's table the EBCDIC mode dumps in hexadecimal.
    EXPECT_EQ(dump(b, 2, PRINT_EBCDIC), "4162");
    // One entry for each byte value, as the byte itself is the index; those not set below print as
    // a dot.
    uint8 table[256];
    for (int i = 0; i < 256; i++)
        table[i] = '.';
    table[0xC1] = 'A';
    table[0x81] = 'a';
    PrintStrSetEbcdicTable(table);
    const uint8 e[] = {0xC1, 0x81, 0x00};
    EXPECT_EQ(dump(e, 3, PRINT_EBCDIC), "Aa.");
    // The table is shared state and this array is local, so it is taken out again before the test
    // ends.
    PrintStrSetEbcdicTable(nullptr);
    EXPECT_EQ(dump(b, 0, PRINT_TEXT), "");
}
