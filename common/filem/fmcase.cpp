// Case maps: folding a name to upper case with a record of its lower-case letters, and putting the case back.
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/nls/nlsinfo.h"

static const char trSrcFile[] = "fmcase.cpp";

// Mode in the two low bits of byte 0; letter bits start at the bit of value 4 of byte 0.
enum { CASE_UNCHANGED = 0, CASE_BITMAP = 1, CASE_ALL_LOWER = 2, CASE_MODE_MASK = 3 };
enum { CASE_FIRST_BIT = 2 };

// Width of the character at p; never below 1, so a walk always moves on.
static int charWidth(const char *p)
{
    int w = nls.CharSize(p);
    return w < 1 ? 1 : w;
}

void UpperCase(char *name, uint8 *caseMap, uint32 *mapLength)
{
    caseMap[0] = 0;
    uint32 byteIndex = 0;
    uint32 bit = CASE_FIRST_BIT;
    bool sawLower = false, sawUpper = false;
    for (char *p = name; *p != '\0';) {
        int w = charWidth(p);
        if (w > 1) {
            p += w;
            continue;
        }
        int c = (unsigned char)*p;
        if (nls.IsAlpha(c)) {
            if (nls.IsLower(c)) {
                *p = (char)nls.ToUpper(c);
                caseMap[byteIndex] |= (uint8)(1u << bit);
                sawLower = true;
            } else {
                sawUpper = true;
            }
            if (++bit == 8) {
                bit = 0;
                caseMap[++byteIndex] = 0;
            }
        }
        p++;
    }
    *mapLength = byteIndex + 1;
    if (sawLower && !sawUpper) {
        caseMap[0] = CASE_ALL_LOWER;
        *mapLength = 1;
    } else if (sawUpper && !sawLower) {
        caseMap[0] = CASE_UNCHANGED;
        *mapLength = 1;
    } else {
        caseMap[0] |= CASE_BITMAP;
    }
}

void MixCase(char *name, const uint8 *caseMap)
{
    switch (caseMap[0] & CASE_MODE_MASK) {
    case CASE_ALL_LOWER:
        if (name[0] != '\0')
            nls.StrLower(name);
        return;
    case CASE_BITMAP:
        break;
    default:
        return;
    }
    uint32 byteIndex = 0;
    uint32 bit = CASE_FIRST_BIT;
    for (char *p = name; *p != '\0';) {
        int w = charWidth(p);
        if (w > 1) {
            p += w;
            continue;
        }
        int c = (unsigned char)*p;
        if (nls.IsAlpha(c)) {
            if (caseMap[byteIndex] & (1u << bit))
                *p = (char)nls.ToLower(c);
            if (++bit == 8) {
                bit = 0;
                byteIndex++;
            }
        }
        p++;
    }
}
