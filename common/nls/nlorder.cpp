// Formatting one message text: printf texts and ordered-insert texts.
#include "common/nls/nlorder.h"

#include <cstdio>
#include <cstring>

#include "common/nls/veqnls.h"

// Turns one catalogue text and its arguments into finished output. nlFormatMsgText takes a message
// node, sets a shown id aside and hands the rest to nlOrderInsert, which tells a printf text from
// an ordered one by the first byte. An ordered text is split and checked by nlParseOrdered, its
// inserts are formatted in argument order into a work area, and the pieces are joined in position
// order. The work area belongs to the shared message state when there is one, so the next ordered
// text overwrites it.
static const char trSrcFile[] = "nlorder.cpp";

// True when fmt holds exactly the conversion that kind and intCount promise (none for kinds
// 4 and above), so that the typed call below passes what the format reads.
static bool fmtMatches(const char *fmt, unsigned intCount, unsigned kind)
{
    int conversions = 0;
    unsigned stars = 0;
    char conv = 0;
    char length[3] = { 0, 0, 0 };
    for (const char *p = fmt; *p != '\0'; p++) {
        if (*p != '%')
            continue;
        // "%%" prints a percent sign and reads no argument, so it does not count as a conversion.
        if (p[1] == '%') {
            p++;
            continue;
        }
        if (++conversions > 1)
            return false;
        p++;
        while (*p != '\0' && strchr("-+ #0'", *p) != nullptr)
            p++;
        if (*p == '*') {
            stars++;
            p++;
        } else {
            while (*p >= '0' && *p <= '9')
                p++;
            // A positional conversion such as "%1$s" picks its own argument, while formatOne
            // passes them in a fixed sequence.
            if (*p == '$')
                return false;
        }
        if (*p == '.') {
            p++;
            if (*p == '*') {
                stars++;
                p++;
            } else {
                while (*p >= '0' && *p <= '9')
                    p++;
            }
        }
        int l = 0;
        while (*p != '\0' && strchr("hlLqjzt", *p) != nullptr) {
            if (l >= 2)
                return false;
            length[l++] = *p++;
        }
        conv = *p;
        // The format ends inside a conversion. Returning here also keeps the loop's p++ from
        // stepping over the terminator.
        if (conv == '\0')
            return false;
    }
    if (kind >= NL_KIND_NONE)
        return conversions == 0 && intCount == 0;
    // Each star reads one int ahead of the value: "%*.*f" needs intCount 2, "%-20s" needs 0.
    if (conversions != 1 || stars != intCount)
        return false;
    switch (kind) {
    case NL_KIND_STRING:
        return conv == 's' && length[0] == 0;
    case NL_KIND_INT1:
    case NL_KIND_INT2:
        // char and short arguments arrive promoted to int, so h and hh fit; l or z would name
        // another type than the int formatOne passes.
        return strchr("diouxXc", conv) != nullptr &&
               (length[0] == 0 || (length[0] == 'h' && (length[1] == 0 || length[1] == 'h')));
    default:
        return strchr("eEfFgGaA", conv) != nullptr &&
               (length[0] == 0 || (length[0] == 'l' && length[1] == 0));
    }
}

// Layout for two inserts: count 2, order bytes 1 0, then for each position intCount, kind and a
// terminated format, then three terminated pieces. With formats "%s" and "%d" and the middle piece
// " of ", the arguments (5, "disk") give "disk of 5", since argument group 0 fills position 1. The
// pointers in out refer into body and last only as long as it does.
int nlParseOrdered(const char *body, size_t len, nlOrderedText_t *out)
{
    size_t pos = 0;
    // The next NUL-terminated part starting at pos, or null when it runs past the end.
    auto part = [&](const char **at) -> bool {
        if (pos >= len)
            return false;
        const char *start = body + pos;
        const void *nul = memchr(start, '\0', len - pos);
        if (nul == nullptr)
            return false;
        *at = start;
        pos = (size_t)(static_cast<const char *>(nul) - body) + 1;
        return true;
    };

    if (len < 1)
        return -1;
    unsigned n = (uint8)body[pos++];
    if (n > NL_MAX_ORDERED || pos + n > len)
        return -1;
    out->n = n;
    for (unsigned k = 0; k < n; k++) {
        out->order[k] = (uint8)body[pos++];
        // Duplicates pass: with order 0 0, position 1 gets no insert and nlOrderInsert joins an
        // empty string there.
        if (out->order[k] >= n)
            return -1;
    }
    for (unsigned j = 0; j < n; j++) {
        if (pos + 2 > len)
            return -1;
        out->desc[j].intCount = (uint8)body[pos++];
        out->desc[j].kind = (uint8)body[pos++];
        if (out->desc[j].intCount > 2 || !part(&out->desc[j].fmt) ||
            !fmtMatches(out->desc[j].fmt, out->desc[j].intCount, out->desc[j].kind))
            return -1;
    }
    for (unsigned j = 0; j <= n; j++)
        if (!part(&out->piece[j]))
            return -1;
    return 0;
}

// One insert by its descriptor, from the caller's arguments, into w (room bytes).
static void formatOne(char *w, size_t room, const nlOrderedDesc_t *d, va_list *ap)
{
    // Width and precision precede the value in the argument list. The va_list comes by pointer so
    // that what is read here stays consumed for the next insert.
    int a0 = 0, a1 = 0;
    if (d->intCount >= 1)
        a0 = va_arg(*ap, int);
    if (d->intCount >= 2)
        a1 = va_arg(*ap, int);
    const char *fmt = d->fmt;
    switch (d->kind) {
    case NL_KIND_STRING: {
        const char *s = va_arg(*ap, const char *);
        if (s == nullptr)
            s = "(null)";
        if (d->intCount == 0)
            snprintf(w, room, fmt, s);
        else if (d->intCount == 1)
            snprintf(w, room, fmt, a0, s);
        else
            snprintf(w, room, fmt, a0, a1, s);
        break;
    }
    case NL_KIND_INT1:
    case NL_KIND_INT2: {
        int v = va_arg(*ap, int);
        if (d->intCount == 0)
            snprintf(w, room, fmt, v);
        else if (d->intCount == 1)
            snprintf(w, room, fmt, a0, v);
        else
            snprintf(w, room, fmt, a0, a1, v);
        break;
    }
    case NL_KIND_DOUBLE: {
        double v = va_arg(*ap, double);
        if (d->intCount == 0)
            snprintf(w, room, fmt, v);
        else if (d->intCount == 1)
            snprintf(w, room, fmt, a0, v);
        else
            snprintf(w, room, fmt, a0, a1, v);
        break;
    }
    default: {
        // No value: the format is plain text ("%%" stands for "%").
        size_t o = 0;
        for (const char *p = fmt; *p != '\0' && o + 1 < room; p++) {
            if (p[0] == '%' && p[1] == '%')
                p++;
            w[o++] = *p;
        }
        if (room > 0)
            w[o] = '\0';
        break;
    }
    }
}

// Appends src to out at *at, bounded by outSize.
static void append(char *out, size_t outSize, size_t *at, const char *src)
{
    size_t len = strlen(src);
    if (*at + 1 >= outSize)
        return;
    // Truncates instead of failing: with outSize 10 and *at 7, two more bytes fit before the NUL.
    if (len > outSize - 1 - *at)
        len = outSize - 1 - *at;
    memcpy(out + *at, src, len);
    *at += len;
    out[*at] = '\0';
}

int nlOrderInsert(char *output, size_t outSize, char *text, size_t textLen, va_list args)
{
    if (output == nullptr || outSize == 0)
        return 0;
    output[0] = '\0';
    if (text == nullptr || textLen == 0)
        return 0;
    // Stored texts carry 0x10 where the structure has a zero byte, the marker included. After the
    // first formatting text[0] is 0, so later calls skip this pass. Valid counts and order bytes
    // stay below 0x10 because NL_MAX_ORDERED is 15.
    if (text[0] == 0x10)
        for (size_t i = 0; i < textLen; i++)
            if (text[i] == 0x10)
                text[i] = '\0';

    if (text[0] != '\0') {
        // A printf text; its marker byte is not shown.
        va_list ap;
        va_copy(ap, args);
        int n = vsnprintf(output, outSize, text + 1, ap);
        va_end(ap);
        if (n < 0) {
            output[0] = '\0';
            return 0;
        }
        return (size_t)n >= outSize ? (int)(outSize - 1) : n;
    }

    nlOrderedText_t ot;
    // text[textLen] is the node's NUL: it may end the last piece.
    if (nlParseOrdered(text + 1, textLen, &ot) != 0)
        return -1;

    nlsInstanceData_t *state = getNlsGlobalObjectHandle()->instData;
    char localWork[NL_MSG_BUF_SIZE];
    char *localSlots[NL_INSERT_SLOTS];
    char *work = state != nullptr ? state->insertWork : localWork;
    char **slots = state != nullptr ? state->insertSlots : localSlots;
    static char empty[1];
    for (unsigned j = 0; j < ot.n; j++)
        slots[j] = empty;

    va_list ap;
    va_copy(ap, args);
    size_t used = 0;
    for (unsigned k = 0; k < ot.n; k++) {
        // Arguments are read in the caller's order k; the descriptor and the slot are those of
        // position j.
        unsigned j = ot.order[k];
        char *w = work + used;
        size_t room = NL_MSG_BUF_SIZE - used;
        formatOne(w, room, &ot.desc[j], &ap);
        slots[j] = w;
        used += strlen(w) + 1;
        // A truncated insert fills its room and brings used to the full size. Stepping back one
        // leaves a room of 1, so a later insert writes just a NUL over the NUL already there.
        if (used >= NL_MSG_BUF_SIZE)
            used = NL_MSG_BUF_SIZE - 1;     // the rest of the inserts come out empty
    }
    va_end(ap);

    size_t at = 0;
    append(output, outSize, &at, ot.piece[0]);
    for (unsigned j = 0; j < ot.n; j++) {
        append(output, outSize, &at, slots[j]);
        append(output, outSize, &at, ot.piece[j + 1]);
    }
    return (int)at;
}

int nlFormatMsgText(nlsMsg_t *node, char *output, size_t outSize, va_list args)
{
    if (node->severity < NL_SEV_K || node->severity > NL_SEV_S)
        return nlOrderInsert(output, outSize, node->text, node->textLen, args);
    if (outSize <= NL_ID_LEN)
        return -1;
    // The id bypasses formatting; the format marker follows it at text + NL_ID_LEN.
    memcpy(output, node->text, NL_ID_LEN);
    int len = nlOrderInsert(output + NL_ID_LEN, outSize - NL_ID_LEN, node->text + NL_ID_LEN,
                            node->textLen - NL_ID_LEN, args);
    return len >= 0 ? len + NL_ID_LEN : len;
}
