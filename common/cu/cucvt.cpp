// Text conversions of verb bodies: the ASCII/EBCDIC tables, object names and wildcard bytes.
#include "common/cu/cucvt.h"
#include <cstring>
#include "common/nls/nlsinfo.h"
#include "common/ut/trace.h"

// Converts verb text in place, one byte for one byte, so lengths and offsets already written into
// a verb stay valid. Session text follows the server's code set, while object names pick theirs
// from two test flags; both end in cvtThrough, which uses one of two tables that are exact
// inverses. Wildcards are a separate step that walks the text by character, and it has to run
// before conversion on the way out and after it on the way back.
static const char trSrcFile[] = "cucvt.cpp";

// Setting this to 0 makes cuDelimAdjust return 0 for each object type, so names then go out and
// are read with no shift of the delimiter.
uint32 slashHack = 1;

// Printable characters map as in EBCDIC code page 1047; the table is a permutation of 0-255.
constexpr uint8 asciitoebcdic[256] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x22, 0x1D, 0x35, 0x1F,
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xAD, 0xE0, 0xBD, 0x5F, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1, 0x07,
    0x43, 0x20, 0x21, 0x1C, 0x23, 0xEB, 0x24, 0x9B, 0x71, 0x28, 0x38, 0x49, 0x90, 0xBA, 0xEC, 0xDF,
    0x45, 0x29, 0x2A, 0x9D, 0x72, 0x2B, 0x8A, 0x9A, 0x67, 0x56, 0x64, 0x4A, 0x53, 0x68, 0x59, 0x46,
    0xEA, 0xDA, 0x2C, 0xDE, 0x8B, 0x55, 0x41, 0xFE, 0x58, 0x51, 0x52, 0x48, 0x69, 0xDB, 0x8E, 0x8D,
    0x73, 0x74, 0x75, 0xFA, 0x15, 0xB0, 0xB1, 0xB3, 0xB4, 0xB5, 0x6A, 0xB7, 0xB8, 0xB9, 0xCC, 0xBC,
    0xAB, 0x3E, 0x3B, 0x0A, 0xBF, 0x8F, 0x3A, 0x14, 0xA0, 0x17, 0xCB, 0xCA, 0x1A, 0x1B, 0x9C, 0x04,
    0x34, 0xEF, 0x1E, 0x06, 0x08, 0x09, 0x77, 0x70, 0xBE, 0xBB, 0xAC, 0x54, 0x63, 0x65, 0x66, 0x62,
    0x30, 0x42, 0x47, 0x57, 0xEE, 0x33, 0xB6, 0xE1, 0xCD, 0xED, 0x36, 0x44, 0xCE, 0xCF, 0x31, 0xAA,
    0xFC, 0x9E, 0xAE, 0x8C, 0xDD, 0xDC, 0x39, 0xFB, 0x80, 0xAF, 0xFD, 0x78, 0x76, 0xB2, 0x9F, 0xFF,
};

namespace {

// The array is wrapped in a struct because a C++ function cannot return a plain array.
struct byteTable_t {
    uint8 b[256];
};

// Each entry's value becomes the index of its own position: 'A' is 0x41 and maps to 0xC1, so
// inv.b[0xC1] is 0x41. A value that occurred twice would lose its first position, which
// isPermutation rules out.
constexpr byteTable_t inverseOf(const uint8 (&t)[256])
{
    byteTable_t inv{};
    for (int i = 0; i < 256; i++)
        inv.b[t[i]] = (uint8)i;
    return inv;
}

// The inverse is computed from the same table at compile time, so the two never disagree.
constexpr byteTable_t e2a = inverseOf(asciitoebcdic);

// 256 entries without a repeat must use all 256 byte values, so each byte survives the trip to the
// server's code set and back.
constexpr bool isPermutation(const uint8 (&t)[256])
{
    bool seen[256] = {};
    for (int i = 0; i < 256; i++) {
        if (seen[t[i]])
            return false;
        seen[t[i]] = true;
    }
    return true;
}
static_assert(isPermutation(asciitoebcdic), "the ASCII to EBCDIC table is a permutation");
// Since the table is a permutation, fixing these two bytes also means that no other character can
// convert into a wildcard byte.
static_assert(asciitoebcdic[PAT_MATCH_ANY] == PAT_MATCH_ANY && asciitoebcdic[PAT_MATCH_ONE] == PAT_MATCH_ONE,
              "wildcard bytes map to themselves");

} // namespace

// Callers see a plain array, so the computed inverse is spelled out here, sixteen entries to a
// row.
const uint8 ebcdictoascii[256] = {
#define E2A_ROW(r) e2a.b[r + 0], e2a.b[r + 1], e2a.b[r + 2], e2a.b[r + 3], e2a.b[r + 4], e2a.b[r + 5], \
    e2a.b[r + 6], e2a.b[r + 7], e2a.b[r + 8], e2a.b[r + 9], e2a.b[r + 10], e2a.b[r + 11],           \
    e2a.b[r + 12], e2a.b[r + 13], e2a.b[r + 14], e2a.b[r + 15]
    E2A_ROW(0x00), E2A_ROW(0x10), E2A_ROW(0x20), E2A_ROW(0x30), E2A_ROW(0x40), E2A_ROW(0x50),
    E2A_ROW(0x60), E2A_ROW(0x70), E2A_ROW(0x80), E2A_ROW(0x90), E2A_ROW(0xA0), E2A_ROW(0xB0),
    E2A_ROW(0xC0), E2A_ROW(0xD0), E2A_ROW(0xE0), E2A_ROW(0xF0),
#undef E2A_ROW
};

static uint32 cvtThrough(const uint8 *table, uint8 codeSet, uint8 *text, uint32 length)
{
    if (length == 0 || codeSet != CS_EBCDIC)
        return length;
    for (uint32 i = 0; i < length; i++) {
        // Encoded wildcards are skipped in both directions; a '*' that was not encoded is
        // converted like other text.
        if (text[i] != PAT_MATCH_ANY && text[i] != PAT_MATCH_ONE)
            text[i] = table[text[i]];
    }
    return length;
}

uint32 Cvt2ServerCS(uint8 codeSet, uint8 *text, uint32 length)
{
    return cvtThrough(asciitoebcdic, codeSet, text, length);
}

uint32 Cvt2ClientCS(uint8 codeSet, uint8 *text, uint32 length)
{
    return cvtThrough(ebcdictoascii, codeSet, text, length);
}

static uint8 objNameCodeSet()
{
    // EBCDIC needs the first flag set and the second clear; with both set, ASCII wins. The flags
    // are read on each call, so changing them between sending a name and reading it back would
    // garble it.
    if (trTestVec[TF_EBCDICOBJNAMES].set && !trTestVec[TF_ASCIIOBJNAMES].set)
        return CS_EBCDIC;
    return CS_ASCII;
}

uint8 CvtObjName2ServerCS(uint8 *name, uint32 length)
{
    uint8 cs = objNameCodeSet();
    Cvt2ServerCS(cs, name, length);
    return cs;
}

uint8 CvtObjName2ClientCS(uint8 *name, uint32 length)
{
    uint8 cs = objNameCodeSet();
    Cvt2ClientCS(cs, name, length);
    return cs;
}

// The size of the character at text[i], never reading past length: the string functions look
// at a NUL-terminated copy of the bytes that are left.
static int32 charSizeAt(const uint8 *text, int32 i, int32 length)
{
    if (text[i] < 0x80)
        return 1;
    char window[17];
    // The window takes at most 16 bytes plus a terminator, which keeps CharSize inside the text
    // even when a character is cut off at its end.
    int32 left = length - i < 16 ? length - i : 16;
    memcpy(window, text + i, (size_t)left);
    window[left] = '\0';
    int size = nls.CharSize(window);
    // A size below 1 counts as 1, otherwise the walk in swapWildcards would never move on.
    return size < 1 ? 1 : size;
}

// Replaces single-byte characters from with to, walking by character.
static void swapWildcards(uint8 *text, int32 length, const uint8 from[2], const uint8 to[2])
{
    for (int32 i = 0; i < length;) {
        int32 size = charSizeAt(text, i, length);
        // Longer characters are stepped over whole, so a trailing byte that happens to equal a
        // wildcard is left alone.
        if (size == 1) {
            if (text[i] == from[0])
                text[i] = to[0];
            else if (text[i] == from[1])
                text[i] = to[1];
        }
        i += size;
    }
}

void EncodePattern(uint8 *pattern, int32 length)
{
    static const uint8 client[2] = {'*', '?'};
    static const uint8 wire[2] = {PAT_MATCH_ANY, PAT_MATCH_ONE};
    swapWildcards(pattern, length, client, wire);
}

void DecodePattern(uint8 *pattern, int32 length)
{
    static const uint8 client[2] = {'*', '?'};
    static const uint8 wire[2] = {PAT_MATCH_ANY, PAT_MATCH_ONE};
    swapWildcards(pattern, length, wire, client);
}

uint8 *SelectiveEncodePattern(uint8 *pattern, int32 length)
{
    if (length <= 0)
        return pattern;
    uint8 *last = pattern + length - 1;
    if (*last == '*' && (length == 1 || last[-1] == '/'))
        *last = PAT_MATCH_ANY;
    return pattern + length;
}

void Cvt2NfUcs(uint8 *buffer, uint32 bytes)
{
    (void)buffer;
    (void)bytes;
    (void)trSrcFile;
}
