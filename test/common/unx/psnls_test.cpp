// Tests of locale reading, code-page choice and the conversion state on Linux.
#include "common/unx/psnls.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

TEST(PsNls, KindAndLanguageFromLocaleNames)
{
    struct Case { const char *locale; const char *language; uint32 kind; } cases[] = {
        { "ja", "ja_JP", NLS_KIND_MBCS },
        { "ja.eucJP", "ja_JP", NLS_KIND_MBCS },
        { "ja_JP.UTF-8", "ja_JP", NLS_KIND_MBCS },
        { "zh", "zh_CN", NLS_KIND_MBCS },
        { "zh_TW.Big5", "zh_TW", NLS_KIND_MBCS },
        { "ko_KR.eucKR", "ko_KR", NLS_KIND_MBCS },
        { "Ja_JP", "Ja_JP", NLS_KIND_MBCS },
        { "Zh_TW", "Zh_TW", NLS_KIND_MBCS },
        { "Zh_CN", "Zh_CN", NLS_KIND_SBCS_PLAIN },
        { "Zh_CN.GB2312", "Zh_CN", NLS_KIND_SBCS_PLAIN },
        { "de_DE.ISO8859-1", "de_DE", NLS_KIND_SBCS },
        { "en_US.UTF-8", "en_US", NLS_KIND_SBCS },
        { "ja_jp", "ja_jp", NLS_KIND_SBCS },       // exact, case-sensitive
        { "jap", "jap", NLS_KIND_SBCS },
        { "C", "C", NLS_KIND_SBCS },
        { "", "C", NLS_KIND_SBCS },
        { nullptr, "C", NLS_KIND_SBCS },
    };
    for (const Case &c : cases) {
        NlsInfoObject_t obj = {};
        EXPECT_EQ(psEnvSetFromLocale(&obj, c.locale, "UTF-8", "", ""), c.kind)
            << (c.locale ? c.locale : "null");
        EXPECT_STREQ(obj.language, c.language);
    }
}

TEST(PsNls, SeparatorsAndNamesAreDefaultedAndCut)
{
    NlsInfoObject_t obj;
    memset(&obj, 0x55, sizeof obj);
    psEnvSetFromLocale(&obj, "de_DE.ISO-8859-1", "ISO-8859-1", ".", ",");
    EXPECT_EQ(obj.thousandsSep, '.');
    EXPECT_EQ(obj.decimalPoint, ',');
    EXPECT_EQ(obj.decimalPoint2, ',');
    EXPECT_STREQ(obj.localeName, "de_DE.ISO-8859-1");
    EXPECT_STREQ(obj.codeSetName, "ISO-8859-1");

    psEnvSetFromLocale(&obj, "C", "ANSI_X3.4-1968", "", nullptr);
    EXPECT_EQ(obj.thousandsSep, ',');
    EXPECT_EQ(obj.decimalPoint, '.');
    EXPECT_EQ(obj.decimalPoint2, '.');

    // Over-long names are cut to their fields and stay terminated.
    const char *longName = "sr_RS.UTF-8@latin_and_much_more_text";
    psEnvSetFromLocale(&obj, longName, "A-VERY-LONG-CODE-SET-NAME", ",", ".");
    EXPECT_EQ(strlen(obj.localeName), sizeof obj.localeName - 1);
    EXPECT_EQ(0, strncmp(obj.localeName, longName, sizeof obj.localeName - 1));
    EXPECT_EQ(strlen(obj.codeSetName), sizeof obj.codeSetName - 1);
    EXPECT_STREQ(obj.language, "sr_RS");
}

TEST(PsNls, CodePageFromCodeSetName)
{
    struct Case { const char *codeSet; uint32 codePage; } cases[] = {
        { "ISO8859-1", 819 }, { "ISO-8859-1", 819 }, { "iso-8859-1", 819 }, { "IBM850", 850 },
        { "CP850", 850 },     { "UTF-8", 367 },      { "ISO-8859-15", 367 }, { "", 367 },
        { nullptr, 367 },     { "ANSI_X3.4-1968", 367 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(psCodePageFromCodeSet(c.codeSet), c.codePage) << (c.codeSet ? c.codeSet : "null");
}

// The environment's locale is read as a whole; only the installed C locales are used here.
TEST(PsNls, EnvInitReadsTheProcessLocale)
{
    NlsInfoObject_t saved = nls;
    setenv("LC_ALL", "C.UTF-8", 1);
    NlsInfoObject_t obj = {};
    EXPECT_EQ(psEnvInit(&obj), static_cast<uint32>(NLS_KIND_SBCS));
    EXPECT_STREQ(obj.codeSetName, "UTF-8");
    EXPECT_STREQ(obj.language, "C");
    EXPECT_EQ(obj.decimalPoint, '.');
    EXPECT_EQ(obj.thousandsSep, ',');   // C has none, so the default
    unsetenv("LC_ALL");
    setlocale(LC_ALL, "C");
    nls = saved;
}

TEST(PsNls, ConversionStateAndCodePage)
{
    NlsInfoObject_t saved = nls;
    nls.convState = nullptr;
    char text[] = "A\xe9";
    unsigned char out[8];
    uint32 outLen = 99;
    EXPECT_EQ(psLocalToUcs(text, 2, out, sizeof out, &outLen), -1);   // no state yet
    EXPECT_EQ(outLen, 0u);

    strcpy(nls.codeSetName, "ISO-8859-1");
    ASSERT_EQ(psNlsInit(), 0);
    ASSERT_NE(nls.convState, nullptr);
    EXPECT_EQ(nls.convState->localToUcs, NLS_NO_CONVERTER);
    EXPECT_EQ(nls.convState->ucsToLocal, NLS_NO_CONVERTER);
    EXPECT_EQ(nls.convState->localToUcs2, NLS_NO_CONVERTER);
    EXPECT_EQ(nls.convState->ucsToLocal2, NLS_NO_CONVERTER);
    EXPECT_EQ(nls.codePage, 819u);

    ASSERT_EQ(psLocalToUcs(text, 2, out, sizeof out, &outLen), 0);
    ASSERT_EQ(outLen, 4u);
    uint16 units[2];
    memcpy(units, out, 4);
    EXPECT_EQ(units[0], 0x41);
    EXPECT_EQ(units[1], 0xE9);
    char back[4];
    ASSERT_EQ(psUcsToLocal(out, 4, back, sizeof back, &outLen), 0);
    EXPECT_EQ(outLen, 2u);
    EXPECT_STREQ(back, text);

    EXPECT_EQ(psNlsTerm(), 0);
    EXPECT_EQ(nls.convState, nullptr);
    EXPECT_EQ(psUcsToLocal(out, 4, back, sizeof back, &outLen), -1);
    nls = saved;
}

TEST(PsNls, LocaleFormatsOfTheCLocale)
{
    setlocale(LC_ALL, "C");
    char buf[64];
    psLocaleDateFmt(buf, sizeof buf);
    EXPECT_STREQ(buf, "%m/%d/%y");
    psLocaleTimeFmt(buf, sizeof buf);
    EXPECT_STREQ(buf, "%H:%M:%S");
    psLocaleDateFmt(buf, 4);
    EXPECT_STREQ(buf, "%m/");
    char am[6], pm[6];
    psLocaleAmPm(am, sizeof am, pm, sizeof pm);
    EXPECT_STREQ(am, "AM");
    EXPECT_STREQ(pm, "PM");
}
