// Tests of the NLS information object: vector, formats and code-page tables.
#include "common/nls/nlsinfo.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/unx/psstr.h"

// Every slot holds the member of its kind: a few calls that tell the families apart.
TEST(NlsVector, MembersFollowTheKind)
{
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // One three-byte UTF-8 character and one ASCII letter: four bytes but two characters, so
    // counting bytes and counting characters give different answers.
    const char euro[] = "\xe2\x82\xac" "x";
    for (uint32 kind : { 1u, 2u, 3u, 4u }) {
        NlsInfoObject_t obj = {};
        nlsFillVector(&obj, kind);
        // Treats the function members from StrLen on as an array of 36 pointers. This relies on
        // their lying next to each other in the structure; the count must follow when a member is
        // added or removed.
        const char *slots = reinterpret_cast<const char *>(&obj.StrLen);
        for (int i = 0; i < 36; i++) {
            void (*slot)() = nullptr;
            // The slots have different function types, so the pointer's bytes are copied out and
            // compared with null, without calling through the wrong type.
            memcpy(&slot, slots + i * sizeof slot, sizeof slot);
            EXPECT_NE(slot, nullptr) << "kind " << kind << " slot " << i + 1;
        }
        bool multibyte = kind == 2 || kind == 3;
        EXPECT_EQ(obj.StrLenInChar(euro), multibyte ? 2u : 4u) << kind;
        EXPECT_EQ(obj.CharSize(euro), multibyte ? 3 : 1) << kind;
        // The sign for a null left operand differs between the families: 1 for the multibyte
        // kinds, -1 for the others.
        EXPECT_EQ(obj.StriCmp(nullptr, "x"), multibyte ? 1 : -1) << kind;
        EXPECT_EQ(obj.setDateFmt, &setDateFmt);
        EXPECT_EQ(obj.setTimeFmt, &setTimeFmt);
    }
    NlsInfoObject_t one = {}, four = {};
    nlsFillVector(&one, 1);
    nlsFillVector(&four, 4);
    // Kinds 1 and 4 give the same results in the loop above, so here the function addresses tell
    // them apart. StriCmp of kind 4 is the single-byte one, while its StrChr and StrrChr are the
    // psStd versions.
    EXPECT_EQ(one.StrChr, &psSBCSStrChr);
    EXPECT_EQ(one.StrChr(nullptr, 'a'), nullptr);
    EXPECT_EQ(four.StrChr, &psStdStrChr);
    EXPECT_EQ(four.StrrChr, &psStdStrrChr);
    EXPECT_EQ(four.StriCmp, &psSBCSStriCmp);
    setlocale(LC_CTYPE, "C");
}

// The global starts usable before anything fills it.
TEST(NlsVector, GlobalWorksBeforeInitialisation)
{
    char buf[16];
    EXPECT_EQ(nls.StrLen("abc"), 3u);
    EXPECT_STREQ(nls.StrCpy(buf, "xyz"), "xyz");
    EXPECT_EQ(nls.StrCmp("a", "a"), 0);
    // buf holds "xyz" from the copy above, so CharSize looks at an initialised character.
    EXPECT_EQ(nls.CharSize(buf), 1);
}

TEST(NlsObject, Lifecycle)
{
    // The object under test is the global itself. The copy is put back on the last line, so the
    // other tests see the global as it was, including the conversion state pointer cleared next.
    NlsInfoObject_t saved = nls;
    nls.convState = nullptr;
    NlsInfoObject_t *obj = newNlsInfoObject();
    ASSERT_EQ(obj, &nls);
    EXPECT_EQ(obj->codeSetKind, 0u);
    EXPECT_STREQ(obj->localeName, "");
    EXPECT_EQ(obj->convState, nullptr);
    EXPECT_EQ(obj->StrLen("ab"), 2u);   // never a null slot

    // Fixes the locale through the environment, so the expected name, language and code page do
    // not depend on the host.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(initNlsInfoObject(obj), 0);
    EXPECT_EQ(obj->codeSetKind, static_cast<uint32>(NLS_KIND_SBCS));
    EXPECT_STREQ(obj->localeName, "C");
    EXPECT_STREQ(obj->language, "C");
    EXPECT_EQ(obj->codePage, 367u);   // ANSI_X3.4-1968
    ASSERT_NE(obj->convState, nullptr);
    EXPECT_EQ(obj->StrChr, &psSBCSStrChr);

    NlsConvState_t *state = obj->convState;
    // A null argument is accepted as well, and the global keeps the same state pointer instead of
    // getting a second one.
    EXPECT_EQ(initNlsInfoObject(nullptr), 0);   // the state is made once
    EXPECT_EQ(obj->convState, state);

    destroyNlsInfoObject(obj);
    EXPECT_EQ(obj->convState, nullptr);
    destroyNlsInfoObject(obj);   // harmless twice
    destroyNlsInfoObject(nullptr);

    EXPECT_EQ(nlsInit(), 0);
    EXPECT_EQ(nls.convState, nullptr);   // nlsInit leaves the conversion state alone
    EXPECT_EQ(nls.codeSetKind, static_cast<uint32>(NLS_KIND_SBCS));
    EXPECT_EQ(nlsTerm(), 0);
    unsetenv("LC_ALL");
    setlocale(LC_ALL, "C");
    nls = saved;
}

TEST(NlsFormats, ValidationTables)
{
    // Each text goes through both validators, and no row passes both. Dates need separators and
    // times must have none. Time fields may come in another order, as "%M%S%H" shows, but %p is
    // refused after %H or in first place. Trailing characters can pass: "%m/%d/%Yx" has 9
    // characters and is accepted, "%d.%m.%Y...." has 12 and is not.
    struct Case { const char *text; int date, time; } cases[] = {
        { "%d.%m.%Y", 1, 0 }, { "%m/%d/%y", 1, 0 }, { "%Y-%m-%d", 1, 0 }, { "%m%d%Y", 0, 0 },
        { "%m/%m/%Y", 0, 0 }, { "%y/%m/%Y", 0, 0 }, { "%m/%d", 0, 0 },    { "%m/%d/%Yx", 1, 0 },
        { "%m//%d/%Y", 0, 0 }, { "%m/%q/%Y", 0, 0 }, { "%d.%m.%Y....", 0, 0 }, // 12 characters
        { "", 0, 0 },          { "%", 0, 0 },        { "%m/%d/", 0, 0 },
        { "%H%M%S", 0, 1 },    { "%I%M%S%p", 0, 1 }, { "%H%M%S%p", 0, 0 }, { "%H:%M:%S", 0, 0 },
        { "%I%M%S", 0, 1 },    { "%H%I%M", 0, 0 },   { "%M%S%H", 0, 1 },   { "%H%M%M", 0, 0 },
        { "%p%I%M%S", 0, 0 },  { "%H%M", 0, 0 },     { "%I%M%S%p%p", 0, 1 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(validateDateFmtStr(c.text), c.date) << c.text;
        EXPECT_EQ(validateTimeFmtStr(c.text), c.time) << c.text;
    }
    EXPECT_EQ(validateDateFmtStr(nullptr), 0);
    EXPECT_EQ(validateTimeFmtStr(nullptr), 0);
}

TEST(NlsFormats, OptionValuesSetFormatAndSeparator)
{
    // Value 0 takes its format from the current locale, so the locale has to be fixed for that
    // row.
    setlocale(LC_ALL, "C");
    NlsInfoObject_t obj = {};
    nlsFillVector(&obj, NLS_KIND_SBCS);
    // One object runs through all rows, so their order matters: 6 and -1 are not known values and
    // must show what row 5 left behind.
    struct DateCase { int value; const char *format; char sep; } dates[] = {
        { 1, "%m/%d/%Y", '/' }, { 2, "%d-%m-%Y", '-' }, { 3, "%Y-%m-%d", '-' },
        { 4, "%d.%m.%Y", '.' }, { 5, "%Y.%m.%d", '.' }, { 6, "%Y.%m.%d", '.' },  // 6: unchanged
        { -1, "%Y.%m.%d", '.' }, { 0, "%m/%d/%y", '/' },   // the C locale's own format passes
    };
    for (const DateCase &c : dates) {
        obj.setDateFmt(&obj, c.value);
        EXPECT_STREQ(obj.dateFormat, c.format) << c.value;
        EXPECT_EQ(obj.dateSep, c.sep) << c.value;
    }
    // Order matters here too. The second row with 4 fills the AM/PM texts again, so that the row
    // with 7 can show them being emptied while format and separator stay.
    struct TimeCase { int value; const char *format; char sep; const char *am, *pm; } times[] = {
        { 4, "%I:%M:%S%p", ':', "AM", "PM" }, { 2, "%H,%M,%S", ',', "", "" },
        { 3, "%H.%M.%S", '.', "", "" },       { 4, "%I:%M:%S%p", ':', "AM", "PM" },
        { 7, "%I:%M:%S%p", ':', "", "" },     // unchanged, but the AM/PM texts are emptied
        { 1, "%H:%M:%S", ':', "", "" },
        { 0, "%H:%M:%S", ':', "", "" },       // the C locale's format has separators: refused
    };
    for (const TimeCase &c : times) {
        obj.setTimeFmt(&obj, c.value);
        EXPECT_STREQ(obj.timeFormat, c.format) << c.value;
        EXPECT_EQ(obj.timeSep, c.sep) << c.value;
        EXPECT_STREQ(obj.amString, c.am) << c.value;
        EXPECT_STREQ(obj.pmString, c.pm) << c.value;
    }
}

TEST(NlsCodePages, TablesHoldThePublishedMappings)
{
    EXPECT_EQ(nlsGetUCSTable(1252), nullptr);
    const uint16 *iso = nlsGetUCSTable(819), *ascii = nlsGetUCSTable(367);
    const uint16 *cp850 = nlsGetUCSTable(850), *cp437 = nlsGetUCSTable(437);
    ASSERT_TRUE(iso && ascii && cp850 && cp437);
    for (int b = 0; b < 256; b++) {
        // 0xFFFF marks a byte without a mapping. Control bytes have none in all four tables, and
        // 0x20 to 0x7E map to themselves.
        bool control = b < 0x20 || b == 0x7F;
        // 819 also leaves out 0x80 to 0x9F; from 0xA0 on the value equals the byte, so 0xE9 gives
        // 0x00E9.
        EXPECT_EQ(iso[b], (control || (b >= 0x80 && b <= 0x9F)) ? 0xFFFF : b) << b;
        EXPECT_EQ(ascii[b], (control || b >= 0x80) ? 0xFFFF : b) << b;
        if (control || b < 0x80) {
            EXPECT_EQ(cp850[b], control ? 0xFFFF : b) << b;
            EXPECT_EQ(cp437[b], control ? 0xFFFF : b) << b;
        }
    }
    // Bytes 0x9B and 0xE6 appear for both pages with different values, so exchanged tables would
    // be noticed: 0xE6 is 0x03BC in 437 but 0x00B5 in 850.
    struct Case { const uint16 *table; int byte; uint16 ucs; } cases[] = {
        { cp437, 0x80, 0x00C7 }, { cp437, 0x9B, 0x00A2 }, { cp437, 0xE1, 0x00DF },
        { cp437, 0xE6, 0x03BC }, { cp437, 0xB0, 0x2591 }, { cp437, 0xFF, 0x00A0 },
        { cp850, 0x82, 0x00E9 }, { cp850, 0x9B, 0x00F8 }, { cp850, 0xE6, 0x00B5 },
        { cp850, 0xD5, 0x0131 }, { cp850, 0xFF, 0x00A0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.table[c.byte], c.ucs) << std::hex << c.byte;
}

// Every mapped byte goes to its table value and back; every unmapped one is refused.
TEST(NlsCodePages, EveryByteRoundTrips)
{
    for (uint32 cp : { 819u, 367u, 850u, 437u }) {
        const uint16 *table = nlsGetUCSTable(cp);
        for (int b = 1; b < 256; b++) {
            char in = static_cast<char>(b);
            unsigned char ucs[2];
            // A start value that no conversion here produces, so the 0 expected after a refusal
            // must have been written by the call.
            uint32 outLen = 77;
            int rc = nlsLocalToUcs(cp, &in, 1, ucs, sizeof ucs, &outLen);
            if (table[b] == 0xFFFF) {
                EXPECT_EQ(rc, -2) << cp << " byte " << b;
                EXPECT_EQ(outLen, 0u);
                continue;
            }
            ASSERT_EQ(rc, 0) << cp << " byte " << b;
            ASSERT_EQ(outLen, 2u);
            uint16 unit;
            // The unit is read in the host's byte order, and memcpy avoids any alignment demand on
            // the byte array.
            memcpy(&unit, ucs, 2);
            EXPECT_EQ(unit, table[b]);
            // Two bytes are exactly one character and its NUL. The filler shows that the
            // terminator comes from the call.
            char back[2] = { 'Z', 'Z' };
            ASSERT_EQ(nlsUcsToLocal(cp, ucs, 2, back, sizeof back, &outLen), 0) << cp << " " << b;
            EXPECT_EQ(outLen, 1u);
            // Holds only if no two bytes of a page share a value; otherwise the way back would
            // return the wrong one of the pair.
            EXPECT_EQ(static_cast<unsigned char>(back[0]), b) << cp;
            EXPECT_EQ(back[1], '\0');
        }
    }
}

// Lays out 16-bit values in host byte order, the form the conversion functions read and write.
static std::vector<unsigned char> units(std::initializer_list<uint16> values)
{
    std::vector<unsigned char> bytes(values.size() * 2);
    size_t i = 0;
    for (uint16 v : values) {
        memcpy(&bytes[i], &v, 2);
        i += 2;
    }
    return bytes;
}

TEST(NlsCodePages, UnmappableAndUnknown)
{
    // -1 means an unknown code page, -2 a unit the page cannot express. The row with 0xFFFF makes
    // sure that the tables' own marker is not found as if it were a mapping.
    struct Case { uint32 cp; uint16 unit; int rc; int byte; } cases[] = {
        { 850, 0x00E9, 0, 0x82 },  { 437, 0x03BC, 0, 0xE6 },  { 437, 0x00B5, -2, 0 },
        { 819, 0x0100, -2, 0 },    { 819, 0x0085, -2, 0 },    { 819, 0x00FF, 0, 0xFF },
        { 367, 0x007F, -2, 0 },    { 367, 0x00E9, -2, 0 },    { 850, 0x000A, -2, 0 },
        { 850, 0xFFFF, -2, 0 },    { 437, 0x007E, 0, 0x7E },  { 1252, 0x0041, -1, 0 },
    };
    for (const Case &c : cases) {
        // A convertible 'A' goes first, so a refusal of the second unit can be told from a call
        // that wrote nothing.
        std::vector<unsigned char> in = units({ 0x0041, c.unit });
        char out[4] = { 'Z', 'Z', 'Z', 'Z' };
        uint32 outLen = 99;
        int rc = nlsUcsToLocal(c.cp, in.data(), 4, out, sizeof out, &outLen);
        EXPECT_EQ(rc, c.rc) << c.cp << " " << std::hex << c.unit;
        if (rc == 0) {
            EXPECT_EQ(outLen, 2u);
            EXPECT_EQ(static_cast<unsigned char>(out[1]), c.byte);
            EXPECT_EQ(out[2], '\0');
        } else if (rc == -2) {
            EXPECT_EQ(outLen, 1u);   // what was written before the refused unit
            EXPECT_EQ(out[0], 'A');
        }
    }
    unsigned char ucs[8];
    uint32 outLen = 99;
    EXPECT_EQ(nlsLocalToUcs(850, "A\nB", 3, ucs, sizeof ucs, &outLen), -2);
    // 'A' took two bytes; the newline has no mapping and stopped the conversion before 'B'.
    EXPECT_EQ(outLen, 2u);
    EXPECT_EQ(nlsLocalToUcs(1252, "A", 1, ucs, sizeof ucs, &outLen), -1);
}

// The output size is a hard limit on both sides.
TEST(NlsCodePages, ConversionsStayWithinTheOutputSize)
{
    unsigned char buf[16];
    memset(buf, 0xAA, sizeof buf);
    uint32 outLen = 0;
    // Five bytes hold two units; the third would end at byte 6. It is left out whole, so the
    // length is 4 and byte 4 keeps its filler.
    EXPECT_EQ(nlsLocalToUcs(819, "abc", 3, buf, 5, &outLen), -1);
    EXPECT_EQ(outLen, 4u);
    for (size_t i = 4; i < sizeof buf; i++)
        EXPECT_EQ(buf[i], 0xAA) << i;
    // Six bytes are enough for three units: no terminator is added in this direction.
    EXPECT_EQ(nlsLocalToUcs(819, "abc", 3, buf, 6, &outLen), 0);
    EXPECT_EQ(outLen, 6u);

    std::vector<unsigned char> in = units({ 'a', 'b', 'c' });
    char out[8];
    memset(out, 'Z', sizeof out);
    // Here the NUL counts against the size: of three bytes two go to characters and one to the
    // terminator, so 'c' is dropped and the result is still a proper string.
    EXPECT_EQ(nlsUcsToLocal(437, in.data(), 6, out, 3, &outLen), -1);   // no room for the NUL
    EXPECT_EQ(outLen, 2u);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(out[3], 'Z');
    EXPECT_EQ(nlsUcsToLocal(437, in.data(), 6, out, 4, &outLen), 0);
    EXPECT_STREQ(out, "abc");
    // With size 0 not even the terminator fits, so the call fails with length 0.
    EXPECT_EQ(nlsUcsToLocal(437, in.data(), 6, out, 0, &outLen), -1);
    EXPECT_EQ(outLen, 0u);
    // An odd byte count converts the whole units only.
    EXPECT_EQ(nlsUcsToLocal(437, in.data(), 5, out, sizeof out, &outLen), 0);
    EXPECT_STREQ(out, "ab");
    // The length pointer is required: the same input and ample room still give -1 without it.
    EXPECT_EQ(nlsUcsToLocal(437, in.data(), 6, out, sizeof out, nullptr), -1);
}
