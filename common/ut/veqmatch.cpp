// Wildcard match on wide characters for names and patterns that arrive already encoded.
#include "common/ut/veqmatch.h"
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "common/mem/hvkem.h"

static const char trSrcFile[] = "veqmatch.cpp";

namespace {

enum WideResult { WIDE_OK, WIDE_NO_MEMORY, WIDE_INVALID };

// Wide copy of len bytes of text into a new array (*out), *count characters. With byBytes
// every byte becomes one character, which never fails on content.
WideResult toWide(const char *text, size_t len, bool byBytes, wchar_t **out, size_t *count)
{
    *out = nullptr;
    if (len >= (size_t)INT32_MAX / sizeof(wchar_t) - 1)
        return WIDE_NO_MEMORY;
    char *bytes = static_cast<char *>(HV_MALLOC((int32)(len + 1)));
    wchar_t *wide = static_cast<wchar_t *>(HV_MALLOC((int32)((len + 1) * sizeof(wchar_t))));
    if (bytes == nullptr || wide == nullptr) {
        if (bytes) HV_FREE(bytes);
        if (wide) HV_FREE(wide);
        return WIDE_NO_MEMORY;
    }
    memcpy(bytes, text, len);
    bytes[len] = '\0';
    size_t n;
    if (byBytes) {
        n = strlen(bytes);
        for (size_t i = 0; i <= n; i++)
            wide[i] = (wchar_t)(unsigned char)bytes[i];
    } else {
        n = mbstowcs(wide, bytes, len + 1);
    }
    HV_FREE(bytes);
    if (n == (size_t)-1) {
        HV_FREE(wide);
        return WIDE_INVALID;
    }
    *out = wide;
    *count = n;
    return WIDE_OK;
}

// Linear-time wildcard match: on a mismatch only the most recent run is widened, which is
// enough when runs and single characters are the only wildcards.
bool wideMatch(const wchar_t *name, size_t n, const wchar_t *pat, size_t m)
{
    size_t i = 0, j = 0, starJ = (size_t)-1, starI = 0;
    while (i < n) {
        if (j < m && pat[j] == VEQ_MATCH_ANY_RUN) {
            starJ = j++;
            starI = i;
        } else if (j < m && (pat[j] == VEQ_MATCH_ANY_ONE || pat[j] == name[i])) {
            i++;
            j++;
        } else if (starJ != (size_t)-1) {
            j = starJ + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (j < m && pat[j] == VEQ_MATCH_ANY_RUN)
        j++;
    return j == m;
}

// Patterns of nothing but runs, after at most a leading delimiter, as a directory operand's
// "all names" is: answered without converting (they run once per name of a walk). -1 for any
// other pattern. The delimiter byte is never part of a multibyte character, so a name starts
// with that character exactly when it starts with that byte, converted or byte by byte.
int matchesEveryName(const char *name, size_t nameLen, const char *pattern, size_t patLen)
{
    size_t lead = patLen > 0 && pattern[0] == '/' ? 1 : 0;
    if (patLen <= lead)
        return -1;
    for (size_t i = lead; i < patLen; i++)
        if ((unsigned char)pattern[i] != VEQ_MATCH_ANY_RUN)
            return -1;
    return lead == 0 || (nameLen > 0 && name[0] == '/') ? 1 : 0;
}

} // namespace

int Match(const char *name, size_t nameLen, const char *pattern, size_t patLen)
{
    int every = matchesEveryName(name, nameLen, pattern, patLen);
    if (every >= 0)
        return every;
    wchar_t *wname = nullptr, *wpat = nullptr;
    size_t n = 0, m = 0;
    WideResult rn = toWide(name, nameLen, false, &wname, &n);
    WideResult rp = rn == WIDE_NO_MEMORY ? WIDE_NO_MEMORY : toWide(pattern, patLen, false, &wpat, &m);
    if (rn == WIDE_INVALID || rp == WIDE_INVALID) {
        // Text that is not valid in the locale: both sides byte by byte, so they stay comparable.
        if (wname) HV_FREE(wname);
        if (wpat) HV_FREE(wpat);
        rn = toWide(name, nameLen, true, &wname, &n);
        rp = rn == WIDE_OK ? toWide(pattern, patLen, true, &wpat, &m) : WIDE_NO_MEMORY;
    }
    int r = 0;
    if (rn == WIDE_OK && rp == WIDE_OK)
        r = wideMatch(wname, n, wpat, m) ? 1 : 0;
    if (wname) HV_FREE(wname);
    if (wpat) HV_FREE(wpat);
    return r;
}
