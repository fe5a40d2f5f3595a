// Option validation entries and the general rule callback.
#include <cctype>
#include <cstring>
#include "common/opt/optvalid.h"
#include "common/opt/optdflt.h"
#include "common/opt/optie.h"
#include "common/mem/hvkem.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

static const char trSrcFile[] = "optvalid.cpp";

// Error log names and OPTFILE values are longer than a keyword buffer holds.
#define OPT_LONG_NAME_BUF (OPT_FILE_NAME_SIZE + 1)

static int charStep(const char *p)
{
    int n = nls.CharSize(p);
    return n > 0 ? n : 1;
}

RetCode optNextToken(char **cursor, char *buffer)
{
    return GetToken(cursor, buffer, OPT_KEYWORD_BUF_SIZE) == RC_OK ? RC_OK : RC_OPT_ERROR;
}

RetCode optNextQuotedToken(char **cursor, char *buffer, size_t size)
{
    RetCode rc = GetQuotedToken(cursor, buffer, size);
    if (rc == RC_QUOTE_OPEN)
        return RC_OPT_QUOTE;
    return rc == RC_OK ? RC_OK : RC_OPT_ERROR;
}

void optCommasToBlanks(char *text)
{
    if (text == nullptr)
        return;
    for (char *p = text; *p != '\0'; p += charStep(p))
        if (*p == ',' && nls.CharSize(p) == 1)
            *p = ' ';
}

bool optLeadingNumber(const char *s, uint32 cap, uint32 *out)
{
    if (s == nullptr || *s < '0' || *s > '9')
        return false;
    uint64 n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        n = n * 10 + (uint64)(*s - '0');
        if (n > cap) {
            n = (uint64)cap + 1;
            break;
        }
    }
    *out = (uint32)n;
    return true;
}

// Every byte a decimal digit (no sign), at least one, and the value within limit.
static bool parseDigits(const char *s, uint64 limit, uint64 *out)
{
    if (s == nullptr || *s == '\0')
        return false;
    uint64 n = 0;
    for (; *s != '\0'; s++) {
        if (*s < '0' || *s > '9')
            return false;
        uint64 d = (uint64)(*s - '0');
        if (n > (limit - d) / 10)
            return false;
        n = n * 10 + d;
    }
    *out = n;
    return true;
}

// atoi's reading (blanks, a sign, leading digits, a word without digits gives 0), but a value
// outside 32 bits is refused instead of wrapping into range.
static bool atoiChecked(const char *s, int32 *out)
{
    while (*s == ' ' || *s == '\t')
        s++;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    int64 n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        n = n * 10 + (*s - '0');
        if (n > (int64)INT32_MAX + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n > INT32_MAX || n < INT32_MIN)
        return false;
    *out = (int32)n;
    return true;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A text field of the row: charType with a size, or a single pointer.
static bool isTextRow(const optionTableEntry *row)
{
    return (row->type == charType && row->arraySize > 0) ||
           (row->type == charPtrType && row->arraySize == 0);
}

// Stores text into a text field: a charType field takes at most maxLen bytes and never more
// than it holds (whatever the row's parameters say); a pointer field gets a fresh copy.
static RetCode storeText(const optionTableEntry *row, void *field, const char *text, size_t maxLen)
{
    size_t n = strlen(text);
    if (row->type == charType && row->arraySize > 0) {
        if (n > maxLen || n >= row->arraySize)
            return RC_OPT_ERROR;
        char *f = static_cast<char *>(field);
        memcpy(f, text, n);
        f[n] = '\0';
        return RC_OK;
    }
    if (row->type == charPtrType && row->arraySize == 0) {
        char *copy = static_cast<char *>(HV_MALLOC(n + 1));
        if (copy == nullptr)
            return RC_NO_MEMORY;
        memcpy(copy, text, n + 1);
        char **slot = static_cast<char **>(field);
        if (*slot != nullptr)
            HV_FREE(*slot);
        *slot = copy;
        return RC_OK;
    }
    return RC_OPT_ERROR;
}

static void storeInt32(void *field, int32 v) { memcpy(field, &v, sizeof v); }
static void storeUint32(void *field, uint32 v) { memcpy(field, &v, sizeof v); }
static void storeInt16(void *field, int16 v) { memcpy(field, &v, sizeof v); }
static void storeUint16(void *field, uint16 v) { memcpy(field, &v, sizeof v); }

// The token of the value, upper-cased; 400 when it does not fit the buffer.
static RetCode upperToken(char *valueText, char *buffer)
{
    char *cur = valueText;
    RetCode rc = optNextToken(&cur, buffer);
    if (rc == RC_OK)
        nls.StrUpper(buffer);
    return rc;
}

// The first of the words that the token abbreviates wins; -1 when none does.
struct wordValue {
    const char *word;
    int minLen;
    int32 value;
};
static int32 matchWord(const char *token, const wordValue *words, int count)
{
    for (int i = 0; i < count; i++)
        if (Abbrev(token, words[i].word, words[i].minLen))
            return words[i].value;
    return -1;
}

static RetCode ruleNoneText(const optionTableEntry *row, void *field, const char *valueText,
                            int store)
{
    if (row->type != charPtrType || row->arraySize != 0 || field == nullptr)
        return RC_OPT_ERROR;
    const char *s = valueText;
    while (*s != '\0' && nls.IsSpace(s))
        s += charStep(s);
    const char *end = s + strlen(s);
    while (end > s && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        end--;
    size_t n = (size_t)(end - s);
    if (n == 0 || store != 1)
        return RC_OK;
    char *copy = static_cast<char *>(HV_MALLOC(n + 1));
    if (copy == nullptr)
        return RC_NO_MEMORY;
    memcpy(copy, s, n);
    copy[n] = '\0';
    char **slot = static_cast<char **>(field);
    if (*slot != nullptr)
        HV_FREE(*slot);
    *slot = copy;
    return RC_OK;
}

static RetCode ruleToggleValue(const optionTableEntry *row, void *field, char *valueText,
                               char *buffer, int store)
{
    char *cur = valueText;
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    int r = utilParseToggle(buffer, row->parm1, row->parm2);
    if (row->type == hvBoolType) {
        if (r == TOGGLE_NEITHER)
            return RC_OPT_ERROR;
        if (store == 1)
            storeInt32(field, r == row->parm1 ? 1 : 0);
        return RC_OK;
    }
    if (row->type == hvInt32Type) {
        if (r == TOGGLE_NEITHER) {
            if (row->transform != transformReplace)
                return RC_OPT_ERROR;
            // REPLACE also knows PROMPT and ALL (the token is upper case now).
            if (buffer[0] == 'P')
                r = 1;
            else if (buffer[0] == 'A')
                r = 4;
            else
                return RC_OPT_ERROR;
        }
        if (store == 1)
            storeInt32(field, r);
        return RC_OK;
    }
    return RC_OPT_ERROR;
}

static RetCode ruleNotNullValue(const optionTableEntry *row, void *field, char *valueText,
                                char *buffer, int store)
{
    switch (row->transform) {
    case transformQuietVerbose:
        // Whatever follows QUIET or VERBOSE is ignored.
        if (row->type != hvInt32Type)
            return RC_OPT_ERROR;
        if (store == 1)
            storeInt32(field, row->parm1);
        return RC_OK;
    case transformSchedCompleteAction: {
        if (row->type != hvUint8Type || upperToken(valueText, buffer) != RC_OK)
            return RC_OPT_ERROR;
        static const wordValue words[] = {{"QUIT", 1, 1}, {"SHUTDOWN", 4, 2}};
        int32 v = matchWord(buffer, words, 2);
        if (v < 0)
            return RC_OPT_ERROR;
        if (store == 1)
            *static_cast<uint8 *>(field) = (uint8)v;
        return RC_OK;
    }
    case transformSchedMode: {
        if (row->type != hvInt32Type || upperToken(valueText, buffer) != RC_OK)
            return RC_OPT_ERROR;
        static const wordValue words[] = {{"POLLING", 2, 1}, {"PROMPTED", 2, 2}};
        int32 v = matchWord(buffer, words, 2);
        if (v < 0)
            return RC_OPT_ERROR;
        if (store == 1)
            storeInt32(field, v);
        return RC_OK;
    }
    default: {
        char *cur = valueText;
        if (optNextToken(&cur, buffer) != RC_OK || buffer[0] == '\0')
            return RC_OPT_ERROR;
        if (row->type != charType || row->arraySize == 0 || row->parm2 < 0)
            return RC_OPT_ERROR;
        size_t n = strlen(buffer);
        if (n > (size_t)row->parm2 || n >= row->arraySize)
            return RC_OPT_ERROR;
        if (store == 1)
            return storeText(row, field, buffer, (size_t)row->parm2);
        return RC_OK;
    }
    }
}

static RetCode ruleStringLengthValue(const optionTableEntry *row, void *field, char *valueText,
                                     char *buffer, int store)
{
    if (!isTextRow(row))
        return RC_OPT_ERROR;
    char *cur = valueText;
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    size_t n = nls.StrLen(buffer);
    if (row->parm2 < 0 || n < (size_t)(row->parm1 < 0 ? 0 : row->parm1) || n > (size_t)row->parm2)
        return RC_OPT_ERROR;
    switch (row->transform) {
    case transformNone:
    case transformNoUpper:
        if (row->type == charType && n >= row->arraySize)
            return RC_OPT_ERROR;
        if (store != 1)
            return RC_OK;
        if (row->transform == transformNone)
            nls.StrUpper(buffer);
        return storeText(row, field, buffer, (size_t)row->parm2);
    case transformFullSpace: {
        // Blank-padded to parm 2 characters and terminated after them.
        if (row->type != charType || (size_t)row->parm2 >= row->arraySize)
            return RC_OPT_ERROR;
        if (store == 1) {
            char *f = static_cast<char *>(field);
            memset(f, ' ', (size_t)row->parm2);
            memcpy(f, buffer, n);
            f[row->parm2] = '\0';
        }
        return RC_OK;
    }
    case transformIcsServerName: {
        // Exactly eight blank-padded bytes, no terminator.
        const size_t width = 8;
        if (row->type != charType || row->arraySize < width || n > width)
            return RC_OPT_ERROR;
        if (store == 1) {
            nls.StrUpper(buffer);
            char *f = static_cast<char *>(field);
            memset(f, ' ', width);
            memcpy(f, buffer, n);
        }
        return RC_OK;
    }
    default:
        return RC_OPT_ERROR;
    }
}

static RetCode ruleIsDigitValue(const optionTableEntry *row, void *field, char *valueText,
                                char *buffer, int store)
{
    char *cur = valueText;
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    uint64 n;
    if (row->type == hvUint16Type) {
        if (!parseDigits(buffer, UINT16_MAX, &n))
            return RC_OPT_ERROR;
        if (store == 1)
            storeUint16(field, (uint16)n);
        return RC_OK;
    }
    if (row->type == hvInt32Type) {
        if (row->transform == transformFileSize) {
            // Kilobytes, stored as (n + 1) * 1024 bytes: the product must fit too.
            if (!parseDigits(buffer, (uint64)INT32_MAX / 1024 - 1, &n))
                return RC_OPT_ERROR;
            n = (n + 1) * 1024;
        } else if (row->transform == transformNone) {
            if (!parseDigits(buffer, INT32_MAX, &n))
                return RC_OPT_ERROR;
        } else {
            return RC_OPT_ERROR;
        }
        if (store == 1)
            storeInt32(field, (int32)n);
        return RC_OK;
    }
    return RC_OPT_ERROR;
}

static RetCode ruleMinMaxValue(optionObject *obj, const optionTableEntry *row, void *field,
                               char *valueText, char *buffer, int store)
{
    char *cur = valueText;
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    uint64 n;
    // The number must fit the field before it is compared in the field's own width.
    switch (row->type) {
    case hvInt16Type: {
        if (!parseDigits(buffer, INT16_MAX, &n))
            return RC_OPT_ERROR;
        int16 v = (int16)n;
        if (v < (int16)row->parm1 || v > (int16)row->parm2)
            return RC_OPT_ERROR;
        if (store == 1)
            storeInt16(field, v);
        return RC_OK;
    }
    case hvUint16Type: {
        if (!parseDigits(buffer, UINT16_MAX, &n))
            return RC_OPT_ERROR;
        uint16 v = (uint16)n;
        if (v < (uint16)row->parm1 || v > (uint16)row->parm2)
            return RC_OPT_ERROR;
        if (row->transform == transformBaudRate)
            v = v < 19200 ? 9600 : v < 38400 ? 19200 : 38400;
        if (store == 1)
            storeUint16(field, v);
        return RC_OK;
    }
    case hvInt32Type: {
        if (!parseDigits(buffer, INT32_MAX, &n))
            return RC_OPT_ERROR;
        int32 v = (int32)n;
        if (v < row->parm1 || v > row->parm2)
            return RC_OPT_ERROR;
        int64 stored = v;
        if (row->transform == transformKilobyteToByte) {
            stored = (int64)v * 1024;
        } else if (row->transform == transformTcpWindowSize) {
            // The largest window of this platform's stack is one byte short of 2 MB.
            if ((obj->priv->environment & ENV_OMBREL) && v == 2048)
                v = 2047;
            stored = (int64)v * 1024;
        }
        if (stored > INT32_MAX)
            return RC_OPT_ERROR;
        if (store == 1)
            storeInt32(field, (int32)stored);
        return RC_OK;
    }
    case hvUint32Type: {
        if (!parseDigits(buffer, UINT32_MAX, &n))
            return RC_OPT_ERROR;
        uint32 v = (uint32)n;
        if (v < (uint32)row->parm1 || v > (uint32)row->parm2)
            return RC_OPT_ERROR;
        uint64 stored = v;
        if (row->transform == transformKilobyteToByte)
            stored = (uint64)v * 1024;
        if (stored > UINT32_MAX)
            return RC_OPT_ERROR;
        if (store == 1)
            storeUint32(field, (uint32)stored);
        return RC_OK;
    }
    default:
        return RC_OPT_ERROR;
    }
}

static RetCode ruleDefMinMaxValue(const optionTableEntry *row, void *field, char *valueText,
                                  char *buffer, int store)
{
    char *cur = valueText;
    if (optNextToken(&cur, buffer) != RC_OK)
        return RC_OPT_ERROR;
    uint64 n;
    uint64 limit = row->type == hvUint16Type ? UINT16_MAX : INT32_MAX;
    if (!parseDigits(buffer, limit, &n))
        return RC_OPT_ERROR;
    if (n != 0 && (row->parm1 < 0 || row->parm2 < 0 || n < (uint64)row->parm1 ||
                   n > (uint64)row->parm2))
        return RC_OPT_ERROR;
    if (row->type == hvUint16Type) {
        if (store == 1)
            storeUint16(field, (uint16)n);
        return RC_OK;
    }
    if (row->type == hvInt32Type) {
        uint64 stored = n;
        if (row->transform == transformTraceFileLength)
            stored = n * 1024;
        if (stored > INT32_MAX)
            return RC_OPT_ERROR;
        if (store == 1) {
            if (row->transform == transformTraceFileLength && stored > 0)
                trMaxLen((uint32)stored);
            storeInt32(field, (int32)stored);
        }
        return RC_OK;
    }
    return RC_OPT_ERROR;
}

// Rebuilds a phone number without blanks and with every ',' as eight '/' (a dial pause); false
// when the result is longer than max.
static bool rebuildPhoneNumber(const char *in, char *out, size_t max)
{
    size_t n = 0;
    for (; *in != '\0'; in++) {
        if (*in == ' ')
            continue;
        size_t add = *in == ',' ? 8 : 1;
        if (n + add > max)
            return false;
        if (*in == ',') {
            memset(out + n, '/', 8);
        } else {
            out[n] = *in;
        }
        n += add;
    }
    out[n] = '\0';
    return true;
}

static RetCode ruleQuotedStringValue(optionObject *obj, const optionTableEntry *row, void *field,
                                     char *valueText, char *buffer, int store)
{
    if (!isTextRow(row))
        return RC_OPT_ERROR;
    char *cur = valueText;
    RetCode rc = optNextQuotedToken(&cur, buffer, OPT_KEYWORD_BUF_SIZE);
    if (rc != RC_OK)
        return rc;
    size_t n = nls.StrLen(buffer);
    if (row->parm2 < 0 || n < (size_t)(row->parm1 < 0 ? 0 : row->parm1) || n > (size_t)row->parm2)
        return RC_OPT_ERROR;
    if (row->type == charType && n >= row->arraySize)
        return RC_OPT_ERROR;
    const size_t phoneMax = 40;
    char phone[phoneMax + 1];
    if (row->transform == transformPhoneNumber && !rebuildPhoneNumber(buffer, phone, phoneMax))
        return RC_OPT_ERROR;
    if (store != 1)
        return RC_OK;
    clientOptions *v = obj->values;
    if (row->transform == transformScheduleCmd) {
        // The N forms run the command without waiting for it.
        switch (row->id) {
        case OPT_PRESCHEDULECMD: v->waitforPreCmd = 1; break;
        case OPT_PRENSCHEDULECMD: v->waitforPreCmd = 0; break;
        case OPT_POSTSCHEDULECMD: v->waitforPostCmd = 1; break;
        case OPT_POSTNSCHEDULECMD: v->waitforPostCmd = 0; break;
        default: break;
        }
        if (buffer[0] == '\0') {
            v->blockCmd = 1;
            return RC_OK;
        }
    }
    if (row->transform == transformPhoneNumber)
        return storeText(row, field, phone, phoneMax);
    return storeText(row, field, buffer, (size_t)row->parm2);
}

static RetCode ruleAbsolutePathValue(const optionTableEntry *row, void *field,
                                     const char *valueText, int store)
{
    if (row->type != charType || row->arraySize == 0 || row->parm2 < 0)
        return RC_OPT_ERROR;
    const char *s = valueText;
    while (*s != '\0' && nls.IsSpace(s))
        s += charStep(s);
    if (*s == '\0')
        return RC_OK;
    if (*s != '/')
        return RC_OPT_ERROR;
    // A program and its arguments: a cut command line would run something the user never
    // wrote, so a longer one is refused.
    size_t n = strlen(s);
    if (n > (size_t)row->parm2 || n >= row->arraySize)
        return RC_OPT_ERROR;
    if (store == 1)
        return storeText(row, field, s, (size_t)row->parm2);
    return RC_OK;
}

static RetCode ruleCommMethodValue(optionObject *obj, const optionTableEntry *row, void *field,
                                   char *valueText, char *buffer, int store)
{
    if (row->type != hvInt32Type || upperToken(valueText, buffer) != RC_OK)
        return RC_OPT_ERROR;
    // SLIP is TCP/IP over a serial line.
    bool slip = Abbrev(buffer, "SLIP", 4) != 0;
    if (slip) {
        strncpy(buffer, optCommMethodTable[0].keyword, OPT_KEYWORD_BUF_SIZE - 1);
        buffer[OPT_KEYWORD_BUF_SIZE - 1] = '\0';
    }
    const optCommMethodEntry *found = nullptr;
    for (const optCommMethodEntry *m = optCommMethodTable; m->index != OPT_COMM_END; m++)
        if (Abbrev(buffer, m->keyword, (int)m->minLen)) {
            found = m;
            break;
        }
    if (found == nullptr || (found->environment & obj->priv->environment) == 0)
        return RC_OPT_ERROR;
    if (store == 1) {
        storeInt32(field, (int32)found->method);
        if (slip)
            obj->values->tcpOverSLIP = 1;
    }
    return RC_OK;
}

static RetCode ruleFormatValue(const optionTableEntry *row, void *field, char *valueText,
                               char *buffer, int store)
{
    char *cur = valueText;
    int32 n;
    if (row->type != hvInt32Type || optNextToken(&cur, buffer) != RC_OK ||
        !atoiChecked(buffer, &n))
        return RC_OPT_ERROR;
    switch (row->transform) {
    case transformDateFormat:
        if (n < 0 || n > 5)
            return RC_OPT_ERROR;
        if (store == 1) {
            storeInt32(field, n);
            nls.setDateFmt(&nls, n);
        }
        return RC_OK;
    case transformTimeFormat:
        if (n < 0 || n > 4)
            return RC_OPT_ERROR;
        if (store == 1) {
            storeInt32(field, n);
            nls.setTimeFmt(&nls, n);
        }
        return RC_OK;
    case transformNumberFormat: {
        if (n < 1 || n > 6)
            return RC_OPT_ERROR;
        static const char separators[6][2] = {
            {',', '.'}, {',', ','}, {' ', ','}, {' ', '.'}, {'.', ','}, {'\'', ','}};
        if (store == 1) {
            storeInt32(field, n);
            nls.thousandsSep = separators[n - 1][0];
            nls.decimalPoint = separators[n - 1][1];
            nls.decimalPoint2 = nls.decimalPoint;
        }
        return RC_OK;
    }
    default:
        return RC_OPT_ERROR;
    }
}

// IPXSERVERADDRESS (10 bytes: network 4, node 6) and IPXSOCKET (2 bytes) in hexadecimal.
static RetCode ruleIpxValue(optionObject *obj, const optionTableEntry *row, char *valueText,
                            char *buffer, int store)
{
    const size_t digits = row->rule == ruleIpxAddress ? 20 : 4;
    if (row->type != charType || row->parm2 != (int32)row->arraySize ||
        (size_t)row->parm2 != digits || row->transform != transformNone)
        return RC_OPT_ERROR;
    if (upperToken(valueText, buffer) != RC_OK || strlen(buffer) != digits)
        return RC_OPT_ERROR;
    uint8 bytes[10];
    for (size_t i = 0; i < digits / 2; i++) {
        int hi = hexValue(buffer[2 * i]), lo = hexValue(buffer[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return RC_OPT_ERROR;
        bytes[i] = (uint8)(hi << 4 | lo);
    }
    if (store == 1) {
        clientOptions *v = obj->values;
        if (row->rule == ruleIpxAddress) {
            memcpy(v->ipxNetwork, bytes, 4);
            memcpy(v->ipxNode, bytes + 4, 6);
        } else {
            memcpy(v->ipxSocket, bytes, 2);
        }
    }
    return RC_OK;
}

static RetCode ruleTcpBufferSizeValue(const optionTableEntry *row, void *field, char *valueText,
                                      char *buffer, int store)
{
    char *cur = valueText;
    int32 n;
    if (optNextToken(&cur, buffer) != RC_OK || !atoiChecked(buffer, &n) || n < 1 || n > 512)
        return RC_OPT_ERROR;
    // 512 KB is one byte more than the stack takes.
    uint32 bytes = n == 512 ? 524287u : (uint32)n * 1024u;
    if (row->type != hvUint32Type && row->type != hvInt32Type)
        return RC_OPT_ERROR;
    if (store == 1)
        storeUint32(field, bytes);
    return RC_OK;
}

// Rules that pick one of a few words and store its number in a 32-bit field.
static RetCode ruleWordValue(optionObject *obj, const optionTableEntry *row, void *field,
                             char *valueText, char *buffer, int store)
{
    if ((row->type != hvInt32Type && row->type != hvBoolType) ||
        upperToken(valueText, buffer) != RC_OK)
        return RC_OPT_ERROR;
    int32 v;
    if (row->rule == rulePasswordAccess) {
        static const wordValue words[] = {{"PROMPT", 1, 0}, {"GENERATE", 1, 1}};
        v = matchWord(buffer, words, 2);
        // A VIRTUALNODENAME from the user options file always prompts.
        if (v == 1 && obj->values->virtualMachine)
            v = 0;
    } else if (row->rule == ruleShortOptForm) {
        static const wordValue words[] = {{"SHORT", 2, 1}, {"STANDARD", 2, 0}};
        v = matchWord(buffer, words, 2);
    } else {
        static const wordValue words[] = {{"ALL", 1, 0}, {"LOCAL", 1, 1}};
        v = matchWord(buffer, words, 2);
    }
    if (v < 0)
        return RC_OPT_ERROR;
    if (store == 1)
        storeInt32(field, v);
    return RC_OK;
}

// Sources whose error log name a privileged process may take: the administrator's system
// options file and the server.
static bool errorLogNameTrusted(optionObject *obj, uint8 source)
{
    return obj->priv->validMode == VALID_SYSTEM || source == OPT_SRC_SERVER_DEF ||
           source == OPT_SRC_SERVER_FORCE;
}

static RetCode ruleErrorLogNameValue(optionObject *obj, const optionTableEntry *row, void *field,
                                     char *valueText, int store, uint8 source)
{
    if (row->type != charType || row->arraySize < 2)
        return RC_OPT_ERROR;
    char name[OPT_LONG_NAME_BUF];
    char *cur = valueText;
    RetCode rc = optNextQuotedToken(&cur, name, sizeof name);
    if (rc == RC_OPT_QUOTE)
        return rc;
    bool usable = rc == RC_OK && name[0] != '\0' && strlen(name) < row->arraySize;
    if (usable && optIsPrivileged() && !errorLogNameTrusted(obj, source)) {
        TRACE(TR_CONFIG, "ERRORLOGNAME '%s' refused in a privileged process\n", name);
        usable = false;
    }
    if (!usable) {
        // The log keeps its name; the user is told which one that is.
        nlprintf(11340, name);
        nlprintf(11341, obj->values->errorlogname);
        return RC_OK;
    }
    if (store == 1) {
        rc = storeText(row, field, name, row->arraySize - 1);
        if (rc != RC_OK)
            return rc;
        nlResetErrorLogName(name);
    }
    return RC_OK;
}

static RetCode ruleOptFileValue(const optionTableEntry *row, void *field, char *valueText,
                                int store)
{
    if (row->type != charType || row->arraySize == 0)
        return RC_OPT_ERROR;
    char name[OPT_LONG_NAME_BUF];
    char *cur = valueText;
    RetCode rc = optNextQuotedToken(&cur, name, sizeof name);
    if (rc != RC_OK)
        return rc;
    if (name[0] == '\0' || strlen(name) >= OPT_FILE_NAME_SIZE)
        return RC_OPT_ERROR;
    if (store == 1)
        return storeText(row, field, name, OPT_FILE_NAME_SIZE - 1);
    return RC_OK;
}

RetCode optGeneralCallBack(optionObject *obj, char *valueText, char *buffer, int32 context,
                           const optionTableEntry *row, int store, uint8 source)
{
    if (!optObjectComplete(obj) || row == nullptr || buffer == nullptr)
        return RC_INVALID_PARM;
    if (valueText == nullptr)
        valueText = const_cast<char *>("");
    if (row->rule >= ruleLast || row->rule == ruleFunction || row->rule == ruleIcsServerName)
        return RC_OPT_ERROR;
    void *field = optFieldP(obj->values, row);
    // Every rule but these stores into the row's own field.
    if (field == nullptr && row->rule != ruleIncludeExclude && row->rule != ruleIpxAddress &&
        row->rule != ruleIpxSocket)
        return RC_OPT_ERROR;

    switch (row->rule) {
    case ruleNone:
        return ruleNoneText(row, field, valueText, store);
    case ruleToggle:
        return ruleToggleValue(row, field, valueText, buffer, store);
    case ruleNotNull:
        return ruleNotNullValue(row, field, valueText, buffer, store);
    case ruleStringLength:
        return ruleStringLengthValue(row, field, valueText, buffer, store);
    case ruleIsDigit:
        return ruleIsDigitValue(row, field, valueText, buffer, store);
    case ruleMinMax:
        return ruleMinMaxValue(obj, row, field, valueText, buffer, store);
    case ruleDefMinMax:
        return ruleDefMinMaxValue(row, field, valueText, buffer, store);
    case ruleQuotedStringLength:
        return ruleQuotedStringValue(obj, row, field, valueText, buffer, store);
    case ruleAbsolutePath:
        return ruleAbsolutePathValue(row, field, valueText, store);
    case ruleDialMode: {
        if (row->type != hvUint16Type || upperToken(valueText, buffer) != RC_OK)
            return RC_OPT_ERROR;
        if (buffer[0] != 'T' && buffer[0] != 'P')
            return RC_OPT_ERROR;
        if (store == 1 && row->transform == transformDialMode)
            storeUint16(field, buffer[0] == 'T' ? 0 : 1);
        return RC_OK;
    }
    case ruleCommMethod:
        return ruleCommMethodValue(obj, row, field, valueText, buffer, store);
    case ruleFormat:
        return ruleFormatValue(row, field, valueText, buffer, store);
    case ruleIpxAddress:
    case ruleIpxSocket:
        return ruleIpxValue(obj, row, valueText, buffer, store);
    case ruleTcpBufferSize:
        return ruleTcpBufferSizeValue(row, field, valueText, buffer, store);
    case rulePasswordAccess:
    case ruleShortOptForm:
    case ruleAllLocal:
        return ruleWordValue(obj, row, field, valueText, buffer, store);
    case ruleIncludeExclude:
        return optIncludeExcludeRule(obj, valueText, buffer, context, row, store, source);
    case ruleErrorLogName:
        return ruleErrorLogNameValue(obj, row, field, valueText, store, source);
    case ruleOptFile:
        return ruleOptFileValue(row, field, valueText, store);
    default:
        return RC_OPT_ERROR;
    }
}

RetCode optValidateOption2(optionObject *obj, char *valueText, char *keyword, int32 context,
                           int store, uint8 source, uint16 id)
{
    if (!optObjectComplete(obj) || id >= OPT_LASTENTRY || obj->priv->rowIndex == nullptr)
        return RC_INVALID_PARM;
    const optionTableEntry *row = obj->priv->rowIndex[id];
    if (row == nullptr || row->callback == nullptr)
        return RC_INVALID_PARM;
    const optPrivate_t *p = obj->priv;
    // Options of another platform or another program are accepted and ignored.
    if (row->environment != ENV_ANY && (row->environment & p->environment) == 0)
        return RC_OK;
    if (row->validMode != VALID_ANY && (row->validMode & p->validMode) == 0)
        return RC_OPT_ERROR;
    if (row->clientType != CLIENT_ANY && (row->clientType & p->clientType) == 0)
        return RC_OK;
    RetCode rc = row->callback(obj, valueText, keyword, context, row, store, source);
    if (rc != RC_OK)
        return rc;
    if (store == 1)
        optRecordSource(obj, id, source);
    return RC_OK;
}

RetCode optValidateOption(optionObject *obj, char *valueText, char *keyword, int32 context,
                          int store, uint8 source)
{
    if (!optObjectComplete(obj))
        return RC_INVALID_PARM;
    if (keyword == nullptr || keyword[0] == '\0')
        return RC_OPT_ERROR;
    uint16 id = optGetOptionId(keyword);
    if (id == OPT_OPTFILE)
        return RC_OPT_OPTFILE;
    return optValidateOption2(obj, valueText, keyword, context, store, source, id);
}

RetCode optValidateOptionStr(optionObject *obj, char *text, int store, uint8 source)
{
    if (!optObjectComplete(obj))
        return RC_INVALID_PARM;
    char keyword[OPT_KEYWORD_BUF_SIZE];
    char *cur = text != nullptr ? text : const_cast<char *>("");
    // A keyword longer than the buffer is no keyword of the table.
    if (GetToken(&cur, keyword, sizeof keyword) != RC_OK)
        return RC_INVALID_PARM;
    return optValidateOption(obj, cur, keyword, 0, store, source);
}

RetCode optValidateAnyOptionStr(optionObject *obj, char *text, int store, uint8 source)
{
    if (!optObjectComplete(obj))
        return RC_INVALID_PARM;
    const uint32 savedMode = obj->priv->validMode;
    const int32 savedType = obj->priv->clitype;
    optSetClientTypeAny(obj);
    obj->priv->validMode = VALID_ANY;
    RetCode rc = optValidateOptionStr(obj, text, store, source);
    optSetClientType(obj, savedType);
    obj->priv->validMode = savedMode;
    return rc;
}
