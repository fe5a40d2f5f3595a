// Verb catalogue and body conventions: names, code-set tables, wildcard bytes, object names and the delimiter rule.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "common/cu/cubody.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

namespace {

// Checks the layers below the single verbs: the name catalogue, the code-set tables, wildcard
// encoding, and the placing of text and object names in a verb. Patterns are first encoded to the
// bytes 0x18 and 0x19 and then converted, an order the tables allow because they leave both bytes
// alone. Writer tests go from cuWriterInit through the puts to cuWriterFinish, reader tests from
// cuReaderInit through cuReaderFixed to the names. Some tests change the globals trTestVec,
// nls.CharSize or slashHack and have to reset them, or later tests would run under other rules.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    // Appending byte by byte keeps zero bytes, which a string built from a C literal would end at.
    for (int b : list)
        s.push_back((char)b);
    return s;
}

TEST(VerbCatalogue, KnowsItsHundredAndOneNames)
{
    int named = 0;
    for (uint32 code = 0; code <= 300; code++)
        named += strcmp(SessVerbType(code), "(Unknown)") != 0;
    EXPECT_EQ(101, named);
    // A code without a name can still be written: the text test below finishes a verb with 69. The
    // largest uint32 checks that the lookup is bounded.
    const uint32 unknown[] = {0, 2, 38, 69, 255, 257, 4294967295u};
    for (uint32 code : unknown)
        EXPECT_STREQ("(Unknown)", SessVerbType(code)) << code;
    EXPECT_STREQ("ExtendedData", SessVerbType(256));
    EXPECT_STREQ("BeginTxnEnhanced", SessVerbType(196));
    EXPECT_STREQ("VB_RestoreQryResp", SessVerbType(99));
    EXPECT_STREQ("AuthDel", SessVerbType(3));
}

TEST(CodeSets, TablesAreInversePermutationsWithCodePage1047Printables)
{
    // Passing for all 256 values proves that no two characters share a code and that each table
    // undoes the other, so no byte is lost on a round trip.
    for (int b = 0; b < 256; b++)
        EXPECT_EQ(b, ebcdictoascii[asciitoebcdic[b]]) << b;
    const struct {
        char c;
        uint8 e;
    } printable[] = {{' ', 0x40}, {'A', 0xC1}, {'Z', 0xE9}, {'a', 0x81}, {'z', 0xA9}, {'0', 0xF0},
                     {'9', 0xF9}, {'/', 0x61}, {'*', 0x5C}, {'?', 0x6F}, {'[', 0xAD}, {'~', 0xA1}};
    for (auto p : printable)
        EXPECT_EQ(p.e, asciitoebcdic[(uint8)p.c]) << p.c;
    // Both wildcard bytes must map to themselves, or a pattern encoded before conversion would
    // reach the server with other bytes.
    EXPECT_EQ(0x18, asciitoebcdic[0x18]);
    EXPECT_EQ(0x19, ebcdictoascii[0x19]);
}

TEST(CodeSets, PatternsGoOutAsWildcardBytesInTheServersCodeSet)
{
    std::string p = "A*b?";
    EncodePattern((uint8 *)p.data(), 4);
    EXPECT_EQ(bytes({'A', 0x18, 'b', 0x19}), p);
    EXPECT_EQ(4u, Cvt2ServerCS(CS_EBCDIC, (uint8 *)p.data(), 4));
    EXPECT_EQ(bytes({0xC1, 0x18, 0x82, 0x19}), p);
    Cvt2ClientCS(CS_EBCDIC, (uint8 *)p.data(), 4);
    EXPECT_EQ(bytes({'A', 0x18, 'b', 0x19}), p);
    DecodePattern((uint8 *)p.data(), 4);
    EXPECT_EQ("A*b?", p);

    std::string ascii = "abc*?";
    Cvt2ServerCS(CS_ASCII, (uint8 *)ascii.data(), 5);
    EXPECT_EQ("abc*?", ascii);
    // Without encoding first, '*' and '?' are converted like ordinary characters, to 0x5C and
    // 0x6F, and no longer stand for wildcards.
    Cvt2ServerCS(CS_EBCDIC, (uint8 *)ascii.data(), 5);
    EXPECT_EQ(bytes({0x81, 0x82, 0x83, 0x5C, 0x6F}), ascii);
    EXPECT_EQ(0u, Cvt2ServerCS(CS_EBCDIC, nullptr, 0));
}

TEST(CodeSets, ObjectNamesFollowOnlyTheTestFlags)
{
    const struct {
        bool ebcdic, ascii;
        uint8 codeSet;
        std::string out;
    } cases[] = {
        {false, false, CS_ASCII, "ab"},
        {true, false, CS_EBCDIC, bytes({0x81, 0x82})},
        {true, true, CS_ASCII, "ab"},
        {false, true, CS_ASCII, "ab"},
    };
    // The returned code set tells the caller which form the name now has. With both flags set the
    // ASCII one wins, and with neither the name also stays as it is.
    for (const auto &c : cases) {
        memset(trTestVec, 0, sizeof(trTestVec));
        trTestVec[TF_EBCDICOBJNAMES].set = c.ebcdic;
        trTestVec[TF_ASCIIOBJNAMES].set = c.ascii;
        std::string name = "ab";
        EXPECT_EQ(c.codeSet, CvtObjName2ServerCS((uint8 *)name.data(), 2));
        EXPECT_EQ(c.out, name);
        EXPECT_EQ(c.codeSet, CvtObjName2ClientCS((uint8 *)name.data(), 2));
        EXPECT_EQ("ab", name);
    }
    memset(trTestVec, 0, sizeof(trTestVec));
}

// Byte 0x81 starts a double-byte character here, whose second byte may be '*'.
int fakeCharSize(const char *p)
{
    if (*p == '\0')
        return 0;
    return (uint8)*p == 0x81 ? 2 : 1;
}

TEST(CodeSets, WildcardsInsideMultibyteCharactersStay)
{
    nlsCharSize_t saved = nls.CharSize;
    nls.CharSize = fakeCharSize;
    std::string p = bytes({0x81, '*', '*', 0x81, '?', '?'});
    // The scan steps by character: 0x81 takes the next '*' with it, the third byte stands alone
    // and becomes 0x18, then 0x81 takes '?' and the last byte becomes 0x19.
    EncodePattern((uint8 *)p.data(), (int32)p.size());
    EXPECT_EQ(bytes({0x81, '*', 0x18, 0x81, '?', 0x19}), p);
    // A lead byte at the very end is taken whole without reading past the pattern.
    std::string tail = bytes({'*', 0x81});
    // The last character claims two bytes where one is left, so the step has to be held to the
    // given length.
    EncodePattern((uint8 *)tail.data(), 2);
    EXPECT_EQ(bytes({0x18, 0x81}), tail);
    nls.CharSize = saved;
}

TEST(CodeSets, SelectiveEncodingTouchesOnlyAFinalStar)
{
    // A final star counts only when it is the whole pattern or follows a delimiter, hence "a*"
    // stays as typed. The length does not change, and the returned pointer is the end of the
    // pattern.
    const struct {
        std::string in, out;
    } cases[] = {{"*", bytes({0x18})}, {"/a/*", bytes({'/', 'a', '/', 0x18})}, {"a*", "a*"}, {"*b", "*b"}};
    for (const auto &c : cases) {
        std::string p = c.in;
        uint8 *end = SelectiveEncodePattern((uint8 *)p.data(), (int32)p.size());
        EXPECT_EQ(c.out, p) << c.in;
        EXPECT_EQ((uint8 *)p.data() + p.size(), end);
    }
}

TEST(BodyText, TextItemsAreUpperCasedEncodedAndConvertedInThatOrder)
{
    uint8 buf[64];
    cuVerbWriter w;
    cuWriterInit(&w, buf, sizeof(buf), 16);
    cuPutText(&w, 4, "nd*", CU_TEXT_UPPER | CU_TEXT_PATTERN | CU_TEXT_CONVERT, CS_EBCDIC);
    // An empty owner is sent as the single byte 0x18, a pattern that matches any owner, and not as
    // an item of length 0.
    cuPutOwnerPattern(&w, 8, "", CS_EBCDIC);
    // Without flags the text is copied unchanged, star included, even though an EBCDIC code set is
    // passed.
    cuPutText(&w, 12, "desc*", 0, CS_EBCDIC);
    uint32 len;
    ASSERT_EQ(0u, cuWriterFinish(&w, 69, &len));
    EXPECT_EQ(bytes({0xD5, 0xC4, 0x18, 0x18, 'd', 'e', 's', 'c', '*'}), std::string((char *)buf + 16, len - 16));
    EXPECT_EQ(bytes({0, 3, 0, 1}), std::string((char *)buf + 8, 4));
}

// The delimiter of /home/u/a.txt (path /home/u, name /a.txt) ends the high-level name on the
// wire; both items share the same 13 bytes.
TEST(DelimiterRule, InsertsLendTheNamesDelimiterToThePath)
{
    // Path and name have 7 and 6 bytes. With the adjust the path item takes 8 and the name starts
    // at 8 with 5; type 3 leaves them at 7 and 6. Only the pairs differ, the data bytes are the
    // same.
    const struct {
        uint32 type;
        uint32 hlLen, llOff, llLen;
    } cases[] = {{1, 8, 8, 5}, {2, 8, 8, 5}, {255, 8, 8, 5}, {3, 7, 7, 6}, {CU_ADJUST_ALWAYS, 8, 8, 5}};
    for (const auto &c : cases) {
        uint8 buf[64];
        cuVerbWriter w;
        cuWriterInit(&w, buf, sizeof(buf), 12);
        ASSERT_EQ(0u, cuPutObjName(&w, 4, 8, "/home/u", "/a.txt", cuDelimAdjust(c.type)));
        ASSERT_EQ(0u, cuWriterFinish(&w, 141, nullptr));
        EXPECT_EQ("/home/u/a.txt", std::string((char *)buf + 12, 13)) << c.type;
        EXPECT_EQ(bytes({0, 0, 0, (int)c.hlLen, 0, (int)c.llOff, 0, (int)c.llLen}), std::string((char *)buf + 4, 8))
            << c.type;
    }
    // A name without its delimiter cannot lend one.
    uint8 buf[64];
    cuVerbWriter w;
    cuWriterInit(&w, buf, sizeof(buf), 12);
    EXPECT_EQ(RC_INVALID_PARM, cuPutObjName(&w, 4, 8, "/home/u", "", 1));

    uint32 saved = slashHack;
    slashHack = 0;
    // With slashHack at 0 even type 1, which is adjusted in the table above, gets no adjust.
    EXPECT_EQ(0u, cuDelimAdjust(1));
    slashHack = saved;
}

TEST(DelimiterRule, QueriesPutADelimiterInWhenThePatternHasNone)
{
    // In the first case a delimiter is added, so 5 + 1 characters become 7 bytes. In the second
    // the name's own is lent to the path and nothing is added. With adjust 0 both patterns go out
    // as given, apart from their wildcards.
    const struct {
        const char *hl, *ll;
        uint32 adjust;
        std::string data;
        uint32 hlLen, llOff, llLen;
    } cases[] = {
        {"/home", "*", 1, bytes({'/', 'h', 'o', 'm', 'e', '/', 0x18}), 6, 6, 1},
        {"/home", "/x*", 1, bytes({'/', 'h', 'o', 'm', 'e', '/', 'x', 0x18}), 6, 6, 2},
        {"/ho?e", "*", 0, bytes({'/', 'h', 'o', 0x19, 'e', 0x18}), 5, 5, 1},
    };
    for (const auto &c : cases) {
        uint8 buf[64];
        cuVerbWriter w;
        cuWriterInit(&w, buf, sizeof(buf), 12);
        ASSERT_EQ(0u, cuPutObjPattern(&w, 4, 8, c.hl, c.ll, c.adjust, '/'));
        uint32 len;
        ASSERT_EQ(0u, cuWriterFinish(&w, 71, &len));
        EXPECT_EQ(c.data, std::string((char *)buf + 12, len - 12)) << c.hl << c.ll;
        EXPECT_EQ(bytes({0, 0, 0, (int)c.hlLen, 0, (int)c.llOff, 0, (int)c.llLen}), std::string((char *)buf + 4, 8))
            << c.hl << c.ll;
    }
}

// An answer's names: data "/home/u/" then "a.txt", pairs at 4 and 8, data area from 12.
std::string answer(int hlOff, int hlLen, int llOff, int llLen)
{
    return bytes({0, 25, 14, 0xA5, 0, hlOff, 0, hlLen, 0, llOff, 0, llLen}) + "/home/u/a.txt";
}

TEST(DelimiterRule, AnswersTakeTheDelimiterBackOnlyWhereItCanBe)
{
    // Taking the delimiter back needs a path of at least one byte and a name with a byte before
    // it. A path of length 1 is the delimiter alone and becomes empty. The last two cases reach to
    // 8 + 6 = 14 and 10 + 8 = 18 in a data area of 13.
    const struct {
        const char *name;
        std::string verb;
        RetCode rc;
        const char *path, *file;
    } cases[] = {
        {"adjacent", answer(0, 8, 8, 5), 0, "/home/u", "/a.txt"},
        {"root path", answer(0, 1, 1, 12), 0, "", "/home/u/a.txt"},
        {"empty high-level name", answer(0, 0, 8, 5), RC_PROTOCOL_ERROR, "", ""},
        {"name at the data start", answer(0, 8, 0, 5), RC_PROTOCOL_ERROR, "", ""},
        {"name past the verb", answer(0, 8, 8, 6), RC_PROTOCOL_ERROR, "", ""},
        {"path past the verb", answer(10, 8, 8, 5), RC_PROTOCOL_ERROR, "", ""},
    };
    for (const auto &c : cases) {
        cuVerbReader r;
        ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)c.verb.data(), 64));
        ASSERT_EQ(0u, cuReaderFixed(&r, 12));
        // Left unset on purpose of the check: the empty strings expected after a refusal must be
        // written by the call itself.
        char path[32], file[32];
        EXPECT_EQ(c.rc, cuGetObjName(&r, 4, 8, 1, path, sizeof(path), file, sizeof(file))) << c.name;
        EXPECT_STREQ(c.path, path) << c.name;
        EXPECT_STREQ(c.file, file) << c.name;
    }
    // Buffers of the engine's sizes hold what fits, nothing longer.
    cuVerbReader r;
    std::string v = answer(0, 8, 8, 5);
    ASSERT_EQ(0u, cuReaderInit(&r, (const uint8 *)v.data(), 64));
    ASSERT_EQ(0u, cuReaderFixed(&r, 12));
    // "/home/u" needs 8 bytes with its terminator, so a buffer of 7 is refused and the path is not
    // cut short.
    char path[7], file[32];
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuGetObjName(&r, 4, 8, 1, path, sizeof(path), file, sizeof(file)));
}

} // namespace
