// Include/exclude pattern compiler, matcher and display.
#include "common/ut/matchx.h"
#include <climits>
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "matchx.cpp";

// ---------------------------------------------------------------- special-character sets

RetCode mxSetSpecialChars(int code, mxSpecialChars_t *set)
{
    char one = '?', sep = 0, drive = 0, dot = '.';
    int32 flag = 1;
    switch (code) {
    case 11: case 21: one = '%'; dot = 0; flag = 0; break;
    case 12:          sep = '/'; break;
    case 13: case 14: case 22: sep = '\\'; drive = ':'; break;
    case 18:          sep = ':'; flag = 0; break;
    case 20:          sep = '/'; drive = ':'; break;
    case 23:          sep = '/'; flag = 0; break;
    default:
        return RC_INVALID_PARM;
    }
    set->onechar = one;
    set->anychars = '*';
    set->dirsep = sep;
    set->drivesep = drive;
    set->openclass = '[';
    set->range = '-';
    set->closeclass = ']';
    set->literal = '\\';
    set->maybedir = dot;
    set->sharePrefix[0] = '\\';
    set->sharePrefix[1] = '\\';
    set->leading_dirsep = flag;
    return RC_OK;
}

// ---------------------------------------------------------------- compiler

namespace {

struct mxWriter {
    uint8 *out;
    uint32 size;
    uint32 pos;
    int64 litLenPos;     // where the current literal run keeps its length; -1 when none
    int32 minLen;
    int32 wildcards;
};

// Size of the character at p as the nls vector sees it, never past the terminator.
uint32 charBytes(const char *p)
{
    int n = nls.CharSize(p);
    if (n <= 1)
        return 1;
    return (uint32)strnlen(p, (size_t)n);
}

RetCode putLiteral(mxWriter *w, const char *bytes, uint32 n)
{
    for (uint32 i = 0; i < n; i++) {
        uint16 len = 0;
        if (w->litLenPos >= 0)
            memcpy(&len, w->out + w->litLenPos, sizeof len);
        if (w->litLenPos < 0 || len == 0xFFFF) {
            if ((uint64)w->pos + 4 > w->size)
                return RC_PAT_NO_ROOM;
            w->out[w->pos] = MX_OP_LITERAL;
            w->litLenPos = w->pos + 1;
            w->pos += 3;
            len = 0;
        } else if ((uint64)w->pos + 1 > w->size) {
            return RC_PAT_NO_ROOM;
        }
        w->out[w->pos++] = (uint8)bytes[i];
        len++;
        memcpy(w->out + w->litLenPos, &len, sizeof len);
    }
    return RC_OK;
}

RetCode putElement(mxWriter *w, uint8 op, const uint8 *operand, uint32 operandLen)
{
    w->litLenPos = -1;
    if ((uint64)w->pos + 1 + operandLen > w->size)
        return RC_PAT_NO_ROOM;
    w->out[w->pos++] = op;
    if (operandLen)
        memcpy(w->out + w->pos, operand, operandLen);
    w->pos += operandLen;
    return RC_OK;
}

void addMember(uint8 *bitmap, uint8 c, const mxSpecialChars_t *set)
{
    // A separator in a class would let one element match across directory levels.
    if (set->dirsep != 0 && c == (uint8)set->dirsep)
        return;
    bitmap[c / 8] |= (uint8)(1u << (c % 8));
}

// Reads one class member at *p (the escape makes the next byte plain). 0, or the failure code.
RetCode classChar(const char **p, const mxSpecialChars_t *set, uint8 *c)
{
    if (**p == set->literal && set->literal != 0)
        (*p)++;
    if (**p == '\0')
        return RC_PAT_OPEN_END;
    if (nls.CharSize(*p) > 1)
        return RC_PAT_MBCS_IN_CLASS;
    *c = (uint8)**p;
    (*p)++;
    return RC_OK;
}

// The class whose opening character precedes *p; *p is left after its closing character.
RetCode compileClass(const char **p, const mxSpecialChars_t *set, uint8 *bitmap)
{
    memset(bitmap, 0, MX_CLASS_BITMAP);
    bool first = true;
    for (;;) {
        if (**p == '\0')
            return RC_PAT_OPEN_END;
        if (!first && **p == set->closeclass) {
            (*p)++;
            return RC_OK;
        }
        uint8 lo;
        RetCode rc = classChar(p, set, &lo);
        if (rc)
            return rc;
        addMember(bitmap, lo, set);
        first = false;
        // "x-y": every byte from x to y (only x when y is below x); y may be the closing
        // character, which then ends nothing. "x-" at the end of the text is left to the checks.
        if (**p == set->range && (*p)[1] != '\0') {
            (*p)++;
            uint8 hi;
            rc = classChar(p, set, &hi);
            if (rc)
                return rc;
            for (uint32 c = (uint32)lo + 1; c <= hi; c++)
                addMember(bitmap, (uint8)c, set);
        }
    }
}

} // namespace

RetCode mxCompile(const char *text, uint8 *out, uint32 outSize, uint32 *outLen,
                  const mxSpecialChars_t *set, int dotsMode)
{
    *outLen = 0;
    if (outSize < MX_HEADER_SIZE)
        return RC_PAT_NO_ROOM;
    memset(out, 0, MX_HEADER_SIZE);
    mxWriter w = {out, outSize, MX_HEADER_SIZE, -1, 0, 0};
    RetCode rc = RC_OK;
    const char *p = text;

    // Without a drive of its own the pattern matches on any drive.
    if (set->drivesep != 0) {
        if (p[0] != '\0' && p[1] == set->drivesep) {
            // An ordinary literal; the scan below copies it.
        } else {
            if ((rc = putElement(&w, MX_OP_RUN, nullptr, 0)) != RC_OK ||
                (rc = putLiteral(&w, &set->drivesep, 1)) != RC_OK)
                return rc;
            w.wildcards++;
            w.minLen++;
        }
    }
    const char *path = (set->drivesep != 0 && p[0] != '\0' && p[1] == set->drivesep) ? p + 2 : p;
    // A relative pattern matches in any directory: "/.../" in front. The two separators are not
    // counted in the minimum, since "/.../" can match a single one.
    if (set->leading_dirsep == 1 && set->dirsep != 0 && path[0] != set->dirsep) {
        if ((rc = putLiteral(&w, &set->dirsep, 1)) != RC_OK ||
            (rc = putElement(&w, MX_OP_DIRLEVELS, nullptr, 0)) != RC_OK ||
            (rc = putLiteral(&w, &set->dirsep, 1)) != RC_OK)
            return rc;
        w.wildcards++;
    }

    const bool dotsOn = dotsMode != MX_DOTS_PLAIN && set->maybedir != 0;
    while (*p != '\0') {
        uint32 n = charBytes(p);
        if (n > 1) {
            // Neither byte of a multibyte character may act as a special character.
            if ((rc = putLiteral(&w, p, n)) != RC_OK)
                return rc;
            w.minLen += (int32)n;
            p += n;
        } else if (*p == set->onechar) {
            if ((rc = putElement(&w, MX_OP_ONE, nullptr, 0)) != RC_OK)
                return rc;
            w.minLen++;
            p++;
        } else if (*p == set->anychars) {
            if ((rc = putElement(&w, MX_OP_RUN, nullptr, 0)) != RC_OK)
                return rc;
            w.wildcards++;
            p++;
        } else if (*p == set->openclass) {
            uint8 bitmap[MX_CLASS_BITMAP];
            p++;
            if ((rc = compileClass(&p, set, bitmap)) != RC_OK)
                return rc;
            if ((rc = putElement(&w, MX_OP_CLASS, bitmap, MX_CLASS_BITMAP)) != RC_OK)
                return rc;
            w.minLen++;
        } else if (dotsOn && p[0] == set->maybedir && p[1] == set->maybedir &&
                   p[2] == set->maybedir) {
            if (p == text || p[-1] != set->dirsep)
                return RC_PAT_DOTS_NO_SEP_BEFORE;
            if (p[3] == '\0')
                return RC_PAT_OPEN_END;
            if (p[3] != set->dirsep)
                return RC_PAT_DOTS_NO_SEP_AFTER;
            if ((rc = putElement(&w, MX_OP_DIRLEVELS, nullptr, 0)) != RC_OK)
                return rc;
            w.wildcards++;
            w.minLen--;
            p += 3;   // the separator after the dots begins the next literal run
        } else {
            if ((rc = putLiteral(&w, p, 1)) != RC_OK)
                return rc;
            w.minLen++;
            p++;
        }
    }
    if ((rc = putElement(&w, MX_OP_END, nullptr, 0)) != RC_OK)
        return rc;

    // Both are lower bounds the matcher only uses to give up early: clamping keeps them sound.
    int16 minLen = (int16)(w.minLen > INT16_MAX ? INT16_MAX : w.minLen);
    int16 wild = (int16)(w.wildcards > INT16_MAX ? INT16_MAX : w.wildcards);
    memcpy(out, &minLen, sizeof minLen);
    memcpy(out + 2, &wild, sizeof wild);
    *outLen = w.pos;
    return RC_OK;
}

// ---------------------------------------------------------------- matcher

// The matcher runs the elements left to right over the set of name positions that the
// elements so far can reach (a byte per position, 1 = reachable), instead of backtracking:
// every element costs at most one pass over the name, so no pattern can make it exponential.
// It accepts exactly the names the classic backtracking matcher accepts: a run covers bytes
// of one directory level, "..." starts on the separator just matched and covers anything,
// any-one takes a whole multibyte character but never the separator.

enum { MX_LOCAL_NAME = 1024 };

namespace {

struct mxReach {
    uint8 *pos;   // name length + 1 entries
    size_t lo;    // every set entry lies in [lo, hi]; lo > hi when none
    size_t hi;
};

inline void mark(mxReach *r, size_t p)
{
    r->pos[p] = 1;
    if (p < r->lo)
        r->lo = p;
    if (p > r->hi || r->hi == SIZE_MAX)
        r->hi = p;
}

inline bool empty(const mxReach *r)
{
    return r->hi == SIZE_MAX;
}

inline bool isMember(const uint8 *bitmap, uint8 c)
{
    return (bitmap[c / 8] >> (c % 8)) & 1;
}

} // namespace

int mxMatch(const uint8 *compiled, const char *name, const mxSpecialChars_t *set)
{
    const size_t len = nls.StrLen(name);
    if ((int64)len < (int64)mxPatternMinLength(compiled))
        return 0;

    uint8 local[2 * (MX_LOCAL_NAME + 1)];
    uint8 *store = local;
    if (len > MX_LOCAL_NAME) {
        if (len > (size_t)(INT32_MAX / 2 - 1))
            return 0;
        store = static_cast<uint8 *>(HV_MALLOC((int32)(2 * (len + 1))));
        if (store == nullptr)
            return 0;
    }
    memset(store, 0, 2 * (len + 1));
    mxReach a = {store, SIZE_MAX, SIZE_MAX};
    mxReach b = {store + len + 1, SIZE_MAX, SIZE_MAX};
    mxReach *cur = &a, *nxt = &b;
    mark(cur, 0);

    const uint8 sep = (uint8)set->dirsep;
    const uint8 *e = compiled + MX_HEADER_SIZE;
    int result = 0;
    for (;;) {
        const uint8 op = *e;
        if (op == MX_OP_END) {
            result = cur->pos[len] ? 1 : 0;
            break;
        }
        nxt->lo = SIZE_MAX;
        nxt->hi = SIZE_MAX;
        if (op == MX_OP_LITERAL) {
            uint16 n;
            memcpy(&n, e + 1, sizeof n);
            const uint8 *bytes = e + 3;
            for (size_t p = cur->lo; p <= cur->hi; p++)
                if (cur->pos[p] && len - p >= n && memcmp(name + p, bytes, n) == 0)
                    mark(nxt, p + n);
            e += 3 + n;
        } else if (op == MX_OP_ONE) {
            for (size_t p = cur->lo; p <= cur->hi; p++) {
                if (!cur->pos[p] || p == len)
                    continue;
                int size = nls.CharSize(name + p);
                if (size > 1) {
                    mark(nxt, p + strnlen(name + p, (size_t)size));
                } else if (sep == 0 || (uint8)name[p] != sep) {
                    mark(nxt, p + 1);
                }
            }
            e += 1;
        } else if (op == MX_OP_CLASS) {
            const uint8 *bitmap = e + 1;
            for (size_t p = cur->lo; p <= cur->hi; p++)
                if (cur->pos[p] && p < len && isMember(bitmap, (uint8)name[p]))
                    mark(nxt, p + 1);
            e += 1 + MX_CLASS_BITMAP;
        } else if (op == MX_OP_RUN || op == MX_OP_DIRLEVELS) {
            const uint8 follow = e[1];
            bool known = op == MX_OP_RUN
                             ? (follow == MX_OP_END || follow == MX_OP_LITERAL ||
                                follow == MX_OP_CLASS || follow == MX_OP_ONE || follow == MX_OP_RUN)
                             : follow == MX_OP_LITERAL;
            if (!known) {
                trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                            "matchto: We cannot be here (in matchto)\n");
                break;
            }
            if (op == MX_OP_RUN) {
                // Every position reachable from a start without crossing a separator.
                bool on = false;
                for (size_t p = cur->lo; p <= len; p++) {
                    bool start = p <= cur->hi && cur->pos[p];
                    on = start || (on && (sep == 0 || (uint8)name[p - 1] != sep));
                    if (on)
                        mark(nxt, p);
                    else if (p > cur->hi)
                        break;
                }
            } else {
                // "..." starts on the separator just matched, so "/.../" also matches "/".
                for (size_t p = cur->lo > 0 ? cur->lo - 1 : 0; p <= len; p++)
                    mark(nxt, p);
            }
            e += 1;
        } else {
            trLogPrintf(trSrcFile, __LINE__, TR_GENERAL,
                        "mxCompile: We cannot be here -- flagbyte = %.2X\n", op);
            break;
        }
        memset(cur->pos + cur->lo, 0, cur->hi - cur->lo + 1);
        mxReach *t = cur;
        cur = nxt;
        nxt = t;
        if (empty(cur))
            break;
    }
    if (store != local)
        HV_FREE(store);
    return result;
}

// ---------------------------------------------------------------- display

RetCode mxDisplayPattern(const uint8 *compiled, char *out, uint32 outSize)
{
    if (outSize == 0)
        return RC_PAT_NO_ROOM;
    uint32 pos = 0;
    out[0] = '\0';
    // Room is checked for the text and the NUL that always follows it.
    auto put = [&](const void *bytes, uint32 n) -> bool {
        if ((uint64)pos + n + 1 > outSize)
            return false;
        memcpy(out + pos, bytes, n);
        pos += n;
        out[pos] = '\0';
        return true;
    };
    const uint8 *e = compiled + MX_HEADER_SIZE;
    for (;;) {
        bool ok = true;
        switch (*e) {
        case MX_OP_END:
            return RC_OK;
        case MX_OP_LITERAL: {
            uint16 n;
            memcpy(&n, e + 1, sizeof n);
            ok = put(e + 3, n);
            e += 3 + n;
            break;
        }
        case MX_OP_ONE:
            ok = put("?", 1);
            e++;
            break;
        case MX_OP_RUN:
            ok = put("*", 1);
            e++;
            break;
        case MX_OP_DIRLEVELS:
            ok = put("...", 3);
            e++;
            break;
        case MX_OP_CLASS: {
            ok = put("[", 1);
            for (uint32 c = 0; ok && c < 256; c++) {
                if (isMember(e + 1, (uint8)c)) {
                    char ch = (char)c;
                    ok = put(&ch, 1);
                }
            }
            ok = ok && put("]", 1);
            e += 1 + MX_CLASS_BITMAP;
            break;
        }
        default:
            return RC_INVALID_PARM;
        }
        if (!ok)
            return RC_PAT_NO_ROOM;
    }
}

int clmAnyWildCards(const char *text, int len)
{
    if (text == nullptr)
        return 0;
    int i = 0;
    while (i < len) {
        unsigned char c = (unsigned char)text[i];
        if (c == '*' || c == '?')
            return 1;
        int n = 1;
        if (c >= 0x80) {
            // Measured on a terminated copy: the text need not end within len.
            char tmp[8];
            int k = len - i < 7 ? len - i : 7;
            memcpy(tmp, text + i, k);
            tmp[k] = '\0';
            n = nls.CharSize(tmp);
            if (n < 1)
                n = 1;
        }
        i += n;
    }
    return 0;
}
