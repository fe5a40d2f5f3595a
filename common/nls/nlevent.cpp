// The event record of a message for the server: typed insert items followed by the formatted text.
#include "common/nls/nlmsg.h"

#include <cstring>

#include "common/nls/nllog.h"
#include "common/nls/nlorder.h"
#include "common/nls/veqnls.h"
#include "common/unx/psfield.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "nlevent.cpp";

// Room of the item's length field for the data.
static const uint32 itemDataMax = 0xFFFF - 4;

static uint32 itemDataLen(uint16 type, const char *string)
{
    switch (type) {
    case NL_ITEM_CHAR:
        return 1;
    case NL_ITEM_SHORT:
        return 2;
    case NL_ITEM_INT:
        return 4;
    case NL_ITEM_STRING: {
        size_t len = string != nullptr ? strlen(string) : 0;
        return len > itemDataMax ? itemDataMax : (uint32)len;
    }
    default:
        return 0;
    }
}

void nlInsertItem(uint8 **cursor, uint16 type, uint32 number, const char *string)
{
    uint8 *p = *cursor;
    uint32 len = itemDataLen(type, string);
    switch (type) {
    case NL_ITEM_CHAR:
        p[4] = (uint8)number;
        break;
    case NL_ITEM_SHORT:
        SetTwo(p + 4, number & 0xFFFF);
        break;
    case NL_ITEM_INT:
        SetFour(p + 4, number);
        break;
    case NL_ITEM_STRING:
        memcpy(p + 4, string, len);
        break;
    default:
        TRACE(TR_EVENT, "nlInsertItem: unsupported type %d\n", (int)type);
        break;
    }
    SetTwo(p, 4 + len);
    SetTwo(p + 2, type);
    *cursor = p + 4 + len;
}

// Collects the items of one message: measures them (out == NULL) or writes them.
struct itemSink_t {
    uint8 *out;
    uint32 size;
    void add(uint16 type, uint32 number, const char *string)
    {
        uint32 len = 4 + itemDataLen(type, string);
        if (out != nullptr) {
            uint8 *cursor = out + size;
            nlInsertItem(&cursor, type, number, string);
        }
        size += len;
    }
};

// The inserts of a printf text: every conversion takes its arguments as printf does, so that the
// later ones line up ("*" widths an int, floating-point a double, "%p" a pointer).
static unsigned scanPrintf(const char *fmt, va_list *ap, itemSink_t *sink)
{
    unsigned count = 0;
    for (const char *p = fmt; *p != '\0'; p++) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        int longs = 0;
        bool longDouble = false, wide = false;
        const char *q = p + 1;
        for (; *q != '\0'; q++) {
            char c = *q;
            if (c == '*')
                (void)va_arg(*ap, int);
            else if (c == 'l')
                longs++;
            else if (c == 'L')
                longDouble = true;
            else if (c == 'j' || c == 'z' || c == 't' || c == 'q')
                wide = true;
            else if (strchr("cdeEfgGiopsuxXaAF", c) != nullptr)
                break;
        }
        if (*q == '\0')
            break;
        p = q;
        count++;
        bool isLong = longs > 0 || wide;
        switch (*q) {
        case 's': {
            const char *s = va_arg(*ap, const char *);
            TRACE(TR_EVENT, "   found string '%s'\n", s != nullptr ? s : "(null)");
            sink->add(NL_ITEM_STRING, 0, s != nullptr ? s : "(null)");
            break;
        }
        case 'p': {
            // The pointer's own rendering, never what it points at.
            char text[32];
            snprintf(text, sizeof text, "%p", va_arg(*ap, void *));
            TRACE(TR_EVENT, "   found string '%s'\n", text);
            sink->add(NL_ITEM_STRING, 0, text);
            break;
        }
        case 'd': case 'i': case 'o': case 'x': case 'X': {
            uint32 v = longs >= 2 ? (uint32)va_arg(*ap, long long)
                     : isLong     ? (uint32)va_arg(*ap, long)
                                  : (uint32)va_arg(*ap, int);
            TRACE(TR_EVENT, "   found int '%d'\n", (int)v);
            sink->add(NL_ITEM_INT, v, nullptr);
            break;
        }
        case 'u': {
            uint32 v = longs >= 2 ? (uint32)va_arg(*ap, unsigned long long)
                     : isLong     ? (uint32)va_arg(*ap, unsigned long)
                                  : va_arg(*ap, unsigned);
            TRACE(TR_EVENT, "   found short '%u'\n", v & 0xFFFF);
            sink->add(NL_ITEM_SHORT, v, nullptr);
            break;
        }
        case 'c': {
            int v = va_arg(*ap, int);
            TRACE(TR_EVENT, "   found char '%c'\n", (char)v);
            sink->add(NL_ITEM_CHAR, (uint32)v, nullptr);
            break;
        }
        default:
            // Floating point: no item, but the argument is taken.
            if (longDouble)
                (void)va_arg(*ap, long double);
            else
                (void)va_arg(*ap, double);
            break;
        }
    }
    return count;
}

// The inserts of an ordered text, in the caller's order.
static unsigned scanOrdered(const nlOrderedText_t *ot, va_list *ap, itemSink_t *sink)
{
    for (unsigned k = 0; k < ot->n; k++) {
        const nlOrderedDesc_t *d = &ot->desc[ot->order[k]];
        for (unsigned i = 0; i < d->intCount; i++)
            (void)va_arg(*ap, int);
        switch (d->kind) {
        case NL_KIND_STRING: {
            const char *s = va_arg(*ap, const char *);
            TRACE(TR_TEST, "found string '%s'\n", s != nullptr ? s : "(null)");
            sink->add(NL_ITEM_STRING, 0, s != nullptr ? s : "(null)");
            break;
        }
        case NL_KIND_INT1:
        case NL_KIND_INT2: {
            int v = va_arg(*ap, int);
            TRACE(TR_TEST, "found int '%d'\n", v);
            sink->add(NL_ITEM_INT, (uint32)v & 0xFFFF, nullptr);
            break;
        }
        case NL_KIND_DOUBLE:
            (void)va_arg(*ap, double);
            break;
        default:
            break;
        }
    }
    return ot->n;
}

static uint8 eventSeverity(int severity)
{
    switch (severity) {
    case NL_SEV_T: return 7;
    case NL_SEV_I: return 2;
    case NL_SEV_W: return 3;
    case NL_SEV_E: return 4;
    case NL_SEV_S: return 5;
    default:       return 0;
    }
}

// Items of the message's text into sink; the insert count.
static unsigned scanInserts(const nlsMsg_t *node, va_list args, itemSink_t *sink)
{
    const char *body = node->text;
    size_t len = node->textLen;
    if (node->severity >= NL_SEV_K && node->severity <= NL_SEV_S) {
        body += NL_ID_LEN;
        len -= NL_ID_LEN;
    }
    va_list ap;
    va_copy(ap, args);
    unsigned count = 0;
    if (len > 0 && body[0] != '\0') {
        count = scanPrintf(body + 1, &ap, sink);
    } else if (len > 0) {
        nlOrderedText_t ot;
        if (nlParseOrdered(body + 1, len, &ot) == 0)
            count = scanOrdered(&ot, &ap, sink);
    }
    va_end(ap);
    return count;
}

uint16 nlLogPrintf(nlEventHeader_t *header, uint8 *buffer, uint32 available, va_list args)
{
    TRACE(TR_ENTER, "Enter: nlLogPrintf\n");
    nlsGlobalObject_t *g = getNlsGlobalObjectHandle();
    nlsInstanceData_t *state = g->instData;
    if (header == nullptr || state == nullptr)
        return 0;
    TRACE(TR_EVENT, "nlLogPrintf: msg number = %d\n", (int)header->msgNum);

    nlsMsg_t *node = GetMsg(header->msgNum);
    char text[NL_MSG_BUF_SIZE];
    int len = -1;
    if (node != nullptr) {
        va_list ap;
        va_copy(ap, args);
        len = nlFormatMsgText(node, text, sizeof text, ap);
        va_end(ap);
    }
    if (len < 0) {
        memcpy(state->outputBuffer, "?????", 6);
        return 0;
    }
    memcpy(state->outputBuffer, text, (size_t)len + 1);
    header->msgSize = (uint16)len;

    uint32 itemsSize = 0;
    unsigned count = 0;
    if (header->flags & NL_EV_ITEMS) {
        const char *body = node->text + (node->severity >= NL_SEV_K && node->severity <= NL_SEV_S
                                          ? NL_ID_LEN : 0);
        if (body[0] != '\0')
            TRACE(TR_ENTER, "fastpath\n");
        else
            TRACE(TR_ENTER, "non-fastpath\n");
        TRACE(TR_EVENT, "parsing out inserts:\n");
        header->severity = eventSeverity(node->severity);
        itemSink_t measure = { nullptr, 0 };
        count = scanInserts(node, args, &measure);
        itemsSize = measure.size;
        header->insertCount = (uint8)count;
    }

    // Items and text together must fit: nothing is written otherwise.
    uint32 avail = available & 0xFFFF;
    uint32 total = itemsSize + (uint32)len;
    if (total > avail || buffer == nullptr) {
        TRACE(TR_ERROR, "nlLogPrintf(): msgSize(%d) greater than avail(%d); returning.\n",
              (int)total, (int)avail);
        return 0;
    }
    if (itemsSize > 0) {
        itemSink_t write = { buffer, 0 };
        scanInserts(node, args, &write);
    }
    memcpy(buffer + itemsSize, state->outputBuffer, (size_t)len);

    if ((header->flags & NL_EV_NEWLINE) && (size_t)len + 1 < NL_MSG_BUF_SIZE) {
        TRACE(TR_TEST, "adding newline character to buffer\n");
        state->outputBuffer[len] = '\n';
        state->outputBuffer[len + 1] = '\0';
    }
    if (header->flags & NL_EV_STDOUT) {
        fputs(state->outputBuffer, stdout);
        fflush(stdout);
    }
    if (header->flags & NL_EV_ERRLOG)
        LogMsg(state->outputBuffer);
    if (g->schedLogMode)
        LogSchedMsg(state->outputBuffer);
    if (header->flags & NL_EV_ROUTINE)
        nlShowText(node->severity, state->outputBuffer);
    return (uint16)total;
}
