// The line formats of the QUERY lists and the size column of objects stored through the client API.
#include "client/clc/clcqryfmt.h"
#include <cstdio>
#include <cstring>
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"

[[maybe_unused]] static const char trSrcFile[] = "clcqryfmt.cpp";

// Decimal units, largest first: a size above the threshold is shown divided by the divisor, so
// the number never needs more than the 11 characters of the column.
struct apiUnit_t {
    uint64 threshold;
    uint64 divisor;
    char unit;
};
static const apiUnit_t apiUnits[] = {
    {(uint64)1 << 56, 1000000000000ull, 'T'},
    {(uint64)1 << 46, 1000000000ull, 'G'},
    {(uint64)1 << 40, 1000000ull, 'M'},
    {99614720ull, 1000ull, 'K'},
};

void clcApiSizeText(uint64 size, char out[CLC_SIZE_TEXT_SIZE])
{
    // Room for any 64-bit number, although the scaled ones never need more than 11 digits.
    char work[40];
    // All ones in 32 or 64 bits: the API caller did not say how large the object is.
    if (size == 0xFFFFFFFFull || size == ~(uint64)0) {
        snprintf(work, sizeof(work), "API %11s %c", "UNKNOWN", ' ');
    } else {
        uint64 shown = size;
        char unit = 'B';
        for (const apiUnit_t &u : apiUnits) {
            if (size > u.threshold) {
                shown = size / u.divisor;
                unit = u.unit;
                break;
            }
        }
        snprintf(work, sizeof(work), "API %11llu %c", (unsigned long long)shown, unit);
    }
    snprintf(out, CLC_SIZE_TEXT_SIZE, "%.17s", work);
}

const char *clcShownFs(const fileSpec_t *spec, const char *path)
{
    // As the composed names do: "/" and "/etc" show "/etc", not "//etc".
    if (strcmp(spec->fs, spec->dirDelimiterText) == 0 && path[0] == spec->dirDelimiterText[0])
        return "";
    return spec->fs;
}

void clcBackLine(char *line, size_t size, const char *sizeText, const char *dateText,
                 const char *timeText, const char *mcName, char state, const char *fs,
                 const char *path, const char *name)
{
    snprintf(line, size, "%17s  %10s %-10s  %-10.10s  %c  %s%s%s", sizeText, dateText, timeText,
             mcName, state, fs, path, name);
}

void clcArchLine(char *line, size_t size, const char *sizeText, const char *dateText,
                 const char *timeText, const char *fs, const char *path, const char *name,
                 const char *expiration, const char *description)
{
    snprintf(line, size, "%17s  %10s %-10s  %s%s%s %s %s", sizeText, dateText, timeText, fs, path,
             name, expiration, description);
}

void clcFsLine(char *line, size_t size, int number, const char *dateText, const char *timeText,
               const char *type, const char *name)
{
    snprintf(line, size, "%3d   %s %s  %-6s   %-12s", number, dateText, timeText, type, name);
}

void clcAccessLine(char *line, size_t size, int number, const char *typeWord, const char *node,
                   const char *user, const char *name)
{
    char nodeCol[80], userCol[80];
    snprintf(nodeCol, sizeof(nodeCol), "%-10s", node);
    snprintf(userCol, sizeof(userCol), "%-10s", user);
    int used = 0;
    if (number >= 0) {
        used = snprintf(line, size, "%3d   ", number);
        if (used < 0 || (size_t)used >= size)
            return;
    }
    snprintf(line + used, size - (size_t)used, "%-8s %s  %s  %s", typeWord, nodeCol, userCol, name);
}

void ScaleFileSizeBa(Attrib attributes, ServerAttrib serverAttributes, char *dateText,
                     char *timeText, char *line, fileSpec_t *spec, char *path, char *name,
                     char *managementClass)
{
    char sizeText[CLC_SIZE_TEXT_SIZE];
    clcApiSizeText(attributes.size, sizeText);
    clcBackLine(line, CLC_QRY_LINE_SIZE, sizeText, dateText, timeText, managementClass,
                serverAttributes.state == 1 ? 'A' : 'I', clcShownFs(spec, path), path, name);
}

void ScaleFileSizeAr(Attrib attributes, ServerAttrib, char *dateText, char *timeText, char *line,
                     fileSpec_t *spec, char *path, char *name, char *expirationText,
                     char *description)
{
    char sizeText[CLC_SIZE_TEXT_SIZE];
    clcApiSizeText(attributes.size, sizeText);
    clcArchLine(line, CLC_QRY_LINE_SIZE, sizeText, dateText, timeText, clcShownFs(spec, path),
                path, name,
                expirationText, description);
}
