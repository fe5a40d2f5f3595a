// Path shortening, file-system name comparison, network-share names and byte/UCS-2 widening.
#include "common/ut/strutils.h"
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "strutils.cpp";

char *strStripTrailingSpaces(char *s)
{
    if (s == nullptr)
        return s;
    char *p = s, *end = s;
    while (*p) {
        bool space = nls.IsSpace(p) != 0;
        char *next = nls.CharAdv(p);
        if (next <= p)
            next = p + 1;
        if (!space)
            end = next;
        p = next;
    }
    *end = '\0';
    return s;
}

int strStrCmpFS(const char *a, const char *b)
{
    return nls.StrCmp(a, b);
}

#define FS_PREFIX_LOCAL 1024

int strStrnCmpFS(const char *a, const char *b, size_t n)
{
    size_t len = strnlen(a, n);
    char local[FS_PREFIX_LOCAL];
    char *prefix = len < sizeof(local) ? local : (char *)HV_MALLOC((int32)(len + 1));
    if (prefix == nullptr) {
        // Byte order, as the single-byte StrCmp has it.
        int r = strncmp(a, b, len);
        return r != 0 ? r : (b[len] != '\0' ? -1 : 0);
    }
    memcpy(prefix, a, len);
    prefix[len] = '\0';
    int r = nls.StrCmp(prefix, b);
    if (prefix != local)
        HV_FREE(prefix);
    return r;
}

const char *strCheckRoot(const char *path, const char *fsName)
{
    if (path != nullptr && strcmp(path, "/") == 0 && (fsName == nullptr || fsName[0] == '\0' || fsName[0] == '/'))
        return "";
    return path;
}

char *strCompressPathName(char *path, unsigned short width)
{
    if (path == nullptr)
        return path;
    size_t len = strlen(path);
    if (len <= width)
        return path;
    // End of the first directory: the first "/", or the second when the path begins with one.
    const char *firstEnd = strchr(path[0] == '/' ? path + 1 : path, '/');
    if (firstEnd == nullptr)
        return path;
    size_t head = (size_t)(firstEnd - path) + 1;
    const char *chosen = strrchr(path, '/');
    if (chosen <= firstEnd)
        return path;
    // Walk left while one more trailing component still fits.
    for (const char *s = chosen - 1; s > firstEnd; s--) {
        if (*s != '/')
            continue;
        if (head + 3 + (len - (size_t)(s - path)) > width)
            break;
        chosen = s;
    }
    size_t tail = len - (size_t)(chosen - path);
    // Never longer than before: the caller's buffer holds the original only.
    if (head + 3 + tail >= len)
        return path;
    memmove(path + head + 3, chosen, tail + 1);
    memcpy(path + head, "...", 3);
    return path;
}

// Copies [from, to) into out, cut to outSize; false when it was cut.
static bool copyPart(const char *from, const char *to, char *out, size_t outSize)
{
    if (outSize == 0)
        return false;
    size_t n = (size_t)(to - from);
    bool fits = n < outSize;
    if (!fits)
        n = outSize - 1;
    memcpy(out, from, n);
    out[n] = '\0';
    nls.StrLower(out);
    return fits;
}

RetCode parseUncName(const char *text, char *server, size_t serverSize, char *share, size_t shareSize,
                     const char **rest)
{
    bool ok = true;
    const char *p = strchr(text, '/');
    if (p == nullptr)
        p = text + strlen(text);
    ok = copyPart(text, p, server, serverSize) && ok;
    if (*p == '/') {
        const char *s = p + 1;
        p = strchr(s, '/');
        if (p == nullptr)
            p = s + strlen(s);
        ok = copyPart(s, p, share, shareSize) && ok;
    } else if (shareSize > 0) {
        share[0] = '\0';
    }
    if (rest != nullptr)
        *rest = p;
    return ok ? RC_OK : RC_NAME_TOO_LONG;
}

int strLocalToUcs(const char *in, uint32 inLen, uint8 *out, uint32 outSize, uint32 *outLen)
{
    uint32 w = 0;
    for (uint32 i = 0; i < inLen && in[i] != '\0' && w + 2 <= outSize; i++) {
        out[w++] = 0x00;
        out[w++] = (uint8)in[i];
    }
    if (outLen)
        *outLen = w;
    return 0;
}

int strUcsToLocal(const uint8 *in, uint32 inLen, char *out, uint32 outSize, uint32 *outLen)
{
    uint32 w = 0;
    if (outSize > 0) {
        for (uint32 i = 0; i + 1 < inLen && w + 1 < outSize; i += 2)
            out[w++] = (char)in[i + 1];
        out[w] = '\0';
    }
    if (outLen)
        *outLen = w;
    return 0;
}

void strCopyTrunc(char *dst, size_t size, const char *src)
{
    if (src == nullptr)
        src = "";
    size_t n = strlen(src);
    if (n >= size)
        n = size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}
