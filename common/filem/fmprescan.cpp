// Pre-scan of selected options on a command line, and the growable operand pointer array.
#include "common/filem/fmprescan.h"
#include <cstdio>
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Scans a command line for the options named in a table and leaves a heap copy of each value found
// in its row; separately, grows an operand pointer array in steps. clPreScan first clears the
// table through clPreScanFree, then walks a private copy of the line token by token. The values
// stay until the next scan or clPreScanFree, and the pointer array belongs to the caller.
static const char trSrcFile[] = "fmprescan.cpp";

// Longest name or value the scan looks at; the command line itself is at most 2048 bytes.
enum { PRESCAN_TOKEN_MAX = 2048 };

static bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void clPreScanFree(clPreScanRow_t *table)
{
    // Values must be null or heap pointers on entry, so a new table starts with nulls; nulling
    // them here lets a second call pass over them.
    for (clPreScanRow_t *row = table; row != nullptr && row->name != nullptr; row++) {
        if (row->value != nullptr)
            HV_FREE(row->value);
        row->value = nullptr;
    }
}

RetCode clPreScan(clPreScanRow_t *table, const char *line)
{
    clPreScanFree(table);
    if (line == nullptr)
        return RC_OK;
    char *copy = HV_STRDUP(line);
    char *token = (char *)HV_MALLOC(PRESCAN_TOKEN_MAX + 1);
    char *value = (char *)HV_MALLOC(PRESCAN_TOKEN_MAX + 1);
    RetCode rc = RC_OK;
    if (copy == nullptr || token == nullptr || value == nullptr)
        rc = RC_NO_MEMORY;
    char *cur = copy;
    while (rc == RC_OK) {
        while (*cur != '\0' && isBlank(*cur))
            cur++;
        if (*cur == '\0')
            break;
        if (*cur == '"' || *cur == '\'') {
            char *start = cur;
            // A token that opens with a quote is consumed whole, so a dash inside it starts no
            // option.
            if (GetQuotedToken(&cur, token, PRESCAN_TOKEN_MAX + 1) == RC_QUOTE_OPEN) {
                nlfprintf(stderr, 1125, start);
                rc = 1;
            }
            continue;
        }
        // The raw token up to the next blank; a quoted value after '=' may run past it.
        char *start = cur;
        while (*cur != '\0' && !isBlank(*cur))
            cur++;
        if (*start != '-')
            continue;
        // The search ends with the raw token. For -ab=c the name length is 2, without the dash and
        // the equals sign.
        char *eq = (char *)memchr(start, '=', (size_t)(cur - start));
        size_t nameLen = (size_t)((eq != nullptr ? eq : cur) - (start + 1));
        value[0] = '\0';
        if (eq != nullptr) {
            char *vcur = eq + 1;
            if (*vcur != '\0' && !isBlank(*vcur)) {
                RetCode q = GetQuotedToken(&vcur, value, PRESCAN_TOKEN_MAX + 1);
                if (q == RC_QUOTE_OPEN) {
                    nlfprintf(stderr, 1125, start);
                    rc = 1;
                    break;
                }
                // With -ab="x y" the raw token ended at the blank after x; resuming behind the
                // closing quote keeps the rest from being read as another token.
                cur = vcur;
            }
        }
        if (nameLen == 0 || nameLen > PRESCAN_TOKEN_MAX)
            continue;
        memcpy(token, start + 1, nameLen);
        token[nameLen] = '\0';
        StrUpper(token);
        for (clPreScanRow_t *row = table; row->name != nullptr; row++) {
            if (!Abbrev(token, row->name, row->minLen))
                continue;
            // A repeated option replaces its earlier value, so the last one wins. An option
            // without a value stores an empty string, which keeps null meaning not given.
            if (row->value != nullptr)
                HV_FREE(row->value);
            row->value = HV_STRDUP(value);
            if (row->value == nullptr)
                rc = RC_NO_MEMORY;
            break;
        }
    }
    HV_FREE(copy);
    HV_FREE(token);
    HV_FREE(value);
    TRACE(TR_GENERAL, "clPreScan: rc=%u\n", (unsigned)rc);
    return rc;
}

RetCode getParsingSpace(char ***array, int32 *count, int32 *capacity)
{
    enum { STEP = 20 };
    if (*array == nullptr) {
        *array = (char **)HV_CALLOC(STEP, sizeof(char *));
        if (*array == nullptr) {
            *count = 0;
            *capacity = 0;
            return RC_NO_MEMORY;
        }
        *capacity = STEP;
        if (*count > *capacity)
            *count = 0;
    }
    if (*count < *capacity)
        return RC_OK;
    // With count and capacity both 20 this asks for 40 entries. On failure the old block is still
    // allocated, hence the free below, which releases the array but not the texts it points to.
    char **grown = (char **)HV_REALLOC(*array, (size_t)(*capacity + STEP) * sizeof(char *));
    if (grown == nullptr) {
        HV_FREE(*array);
        *array = nullptr;
        *count = 0;
        *capacity = 0;
        return RC_NO_MEMORY;
    }
    for (int32 i = *count; i < *capacity + STEP; i++)
        grown[i] = nullptr;
    *array = grown;
    *capacity += STEP;
    return RC_OK;
}
