// Locale reading, conversion state and locale formats of the NLS information object on Linux.
#include "common/unx/psnls.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include "common/mem/hvkem.h"

static const char trSrcFile[] = "psnls.cpp";

// Copies src into a field of size bytes, cut to fit and always terminated.
static void copyField(char *dst, size_t size, const char *src)
{
    size_t len = strnlen(src, size - 1);
    memcpy(dst, src, len);
    dst[len] = '\0';
}

uint32 psEnvSetFromLocale(NlsInfoObject_t *obj, const char *localeName, const char *codeSetName,
                          const char *thousandsSep, const char *radixChar)
{
    obj->thousandsSep = (thousandsSep != nullptr && *thousandsSep != '\0') ? *thousandsSep : ',';
    obj->decimalPoint = (radixChar != nullptr && *radixChar != '\0') ? *radixChar : '.';
    obj->decimalPoint2 = obj->decimalPoint;

    copyField(obj->codeSetName, sizeof obj->codeSetName, codeSetName != nullptr ? codeSetName : "");
    copyField(obj->localeName, sizeof obj->localeName,
              (localeName != nullptr && *localeName != '\0') ? localeName : "C");

    copyField(obj->language, sizeof obj->language, obj->localeName);
    char *dot = strchr(obj->language, '.');
    if (dot != nullptr)
        *dot = '\0';
    if (strcmp(obj->language, "ja") == 0)
        copyField(obj->language, sizeof obj->language, "ja_JP");
    else if (strcmp(obj->language, "zh") == 0)
        copyField(obj->language, sizeof obj->language, "zh_CN");

    static const char *const multibyte[] = { "ja_JP", "zh_CN", "zh_TW", "ko_KR", "Ja_JP", "Zh_TW" };
    for (const char *name : multibyte)
        if (strcmp(obj->language, name) == 0)
            return NLS_KIND_MBCS;
    if (strcmp(obj->language, "Zh_CN") == 0)
        return NLS_KIND_SBCS_PLAIN;
    return NLS_KIND_SBCS;
}

uint32 psEnvInit(NlsInfoObject_t *obj)
{
    setlocale(LC_ALL, "");
    return psEnvSetFromLocale(obj, setlocale(LC_MESSAGES, nullptr), nl_langinfo(CODESET),
                              nl_langinfo(THOUSEP), nl_langinfo(RADIXCHAR));
}

uint32 psCodePageFromCodeSet(const char *codeSetName)
{
    if (codeSetName == nullptr)
        return NLS_CP_USASCII;
    // glibc reports "ISO-8859-1" and "IBM850"; other systems write "ISO8859-1" and "CP850".
    static const char *const latin1[] = { "ISO8859-1", "ISO-8859-1" };
    static const char *const cp850[] = { "IBM850", "CP850" };
    for (const char *name : latin1)
        if (strcasecmp(codeSetName, name) == 0)
            return NLS_CP_ISO8859_1;
    for (const char *name : cp850)
        if (strcasecmp(codeSetName, name) == 0)
            return NLS_CP_850;
    return NLS_CP_USASCII;
}

int psNlsInit()
{
    if (nls.convState != nullptr)
        return 0;
    NlsConvState_t *state = static_cast<NlsConvState_t *>(HV_MALLOC(sizeof(NlsConvState_t)));
    if (state == nullptr)
        return -1;
    state->localToUcs = NLS_NO_CONVERTER;
    state->ucsToLocal = NLS_NO_CONVERTER;
    state->localToUcs2 = NLS_NO_CONVERTER;
    state->ucsToLocal2 = NLS_NO_CONVERTER;
    nls.convState = state;
    nls.codePage = psCodePageFromCodeSet(nls.codeSetName);
    return 0;
}

int psNlsTerm()
{
    NlsConvState_t *state = nls.convState;
    if (state == nullptr)
        return 0;
    intptr_t handles[] = { state->localToUcs, state->ucsToLocal,
                           state->localToUcs2, state->ucsToLocal2 };
    for (intptr_t h : handles)
        if (h != 0 && h != NLS_NO_CONVERTER)
            iconv_close(reinterpret_cast<iconv_t>(h));
    HV_FREE(state);
    nls.convState = nullptr;
    return 0;
}

void psOEMToAnsi(char *) {}

void psLocaleDateFmt(char *buf, size_t size)
{
    if (buf != nullptr && size > 0)
        copyField(buf, size, nl_langinfo(D_FMT));
}

void psLocaleTimeFmt(char *buf, size_t size)
{
    if (buf != nullptr && size > 0)
        copyField(buf, size, nl_langinfo(T_FMT));
}

// Cuts at a character boundary, so a multibyte AM/PM word is never split.
static void copyWholeChars(char *dst, size_t size, const char *src)
{
    size_t len = 0;
    while (src[len] != '\0') {
        mbstate_t st = {};
        size_t avail = strnlen(src + len, MB_CUR_MAX);
        size_t step = mbrlen(src + len, avail, &st);
        if (step == static_cast<size_t>(-1) || step == static_cast<size_t>(-2) || step == 0)
            step = 1;
        if (len + step > size - 1)
            break;
        len += step;
    }
    memcpy(dst, src, len);
    dst[len] = '\0';
}

void psLocaleAmPm(char *am, size_t amSize, char *pm, size_t pmSize)
{
    if (am != nullptr && amSize > 0)
        copyWholeChars(am, amSize, nl_langinfo(AM_STR));
    if (pm != nullptr && pmSize > 0)
        copyWholeChars(pm, pmSize, nl_langinfo(PM_STR));
}

int psLocalToUcs(const char *in, uint32 inLen, void *out, uint32 outSize, uint32 *outLen)
{
    if (nls.convState == nullptr) {
        if (outLen != nullptr)
            *outLen = 0;
        return -1;
    }
    return nlsLocalToUcs(nls.codePage, in, inLen, out, outSize, outLen);
}

int psUcsToLocal(const void *in, uint32 inLen, char *out, uint32 outSize, uint32 *outLen)
{
    if (nls.convState == nullptr) {
        if (outLen != nullptr)
            *outLen = 0;
        return -1;
    }
    return nlsUcsToLocal(nls.codePage, in, inLen, out, outSize, outLen);
}
