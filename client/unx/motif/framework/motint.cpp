// MotifIntField: a text line that accepts only an optionally negative decimal integer, clamps it and normalises its text.
#include "client/unx/motif/framework/motint.h"
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"

namespace {
// Decides at run time which of the two verify callbacks the constructor installs, and how large
// the smallest adjust buffer is.
bool multibyte() { return MotUtilStringMode() != NLS_KIND_SBCS; }

// The wide character mbtowc gives for a one-byte character of the locale.
wchar_t wideOf(char c)
{
    wchar_t w = 0;
    char s[2] = {c, 0};
    // A result other than 1 means that the byte is no character by itself; its plain value then
    // serves. The cast through unsigned char keeps bytes above 127 from turning negative.
    if (std::mbtowc(&w, s, 1) != 1)
        w = wchar_t((unsigned char)c);
    return w;
}
}  // namespace

// Reads as strtol does: leading white space and a sign are accepted and the rest after the digits
// is ignored, so "12abc" gives 12. When there is no number, *value is left untouched, and callers
// set their own default.
bool MotifIntField::leadingInt(const char *text, int *value)
{
    if (!text)
        return false;
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    // Saturated: a long digit string must not wrap to a wrong value or sign.
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    if (value)
        *value = int(v);
    return true;
}

// Judges a text that may still be half typed, so it must let through the stages on the way to a
// number: "" and "-" pass, "-12" passes, "1-2" fails because the minus is accepted at the first
// position only.
bool MotifIntField::validNumber(const char *text, std::size_t length)
{
    std::size_t i = 0;
    if (length > 0 && text[0] == '-')
        i = 1;
    for (; i < length; i++)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int MotifIntField::wcstoint(const wchar_t *text)
{
    if (!text || !*text)
        return 0;
    std::size_t n = std::wcslen(text);
    std::size_t room = 5 * n + 5;
    char *mb = new ("MotifIntField::wcstoint", "char", "number text") char[room];
    if (!mb)
        return 0;
    // The limit of room - 1 keeps a byte for the terminator, which wcstombs does not write when it
    // fills the space. A character that cannot be converted gives -1; the text is then treated as
    // empty and the result is 0.
    std::size_t made = std::wcstombs(mb, text, room - 1);
    mb[made == std::size_t(-1) ? 0 : made] = 0;
    int value = 0;
    if (!leadingInt(mb, &value))
        value = 0;
    delete[] mb;
    return value;
}

// Range checking starts off, with limits that are symmetric around zero. If it is switched on
// without setMinimum, -2147483648 is raised to -2147483647.
MotifIntField::MotifIntField(MotifComponent *parent, const char *n, int columns, int value, XtCallbackProc cb,
                             XtPointer data)
    : MotifTextLine(parent, n, cb, data, value), adjustCallback(nullptr), adjustData(nullptr), rangeCheck(0),
      maximum(2147483647), minimum(-2147483647)
{
    if (!widget)
        return;
    XtVaSetValues(widget, XmNcolumns, short(columns), nullptr);
    // Only one verify callback is installed, so a change is judged once, in the form that fits the
    // string mode. The object itself is the client data through which the static callbacks find
    // their way back.
    if (multibyte())
        XtAddCallback(widget, XmNmodifyVerifyCallbackWcs, modify_verify_wcs_CB, this);
    else
        XtAddCallback(widget, XmNmodifyVerifyCallback, modify_verifyCB, this);
    XtAddCallback(widget, XmNlosingFocusCallback, loosing_focusCB, this);
}

MotifIntField::~MotifIntField() {}

// The maximum is applied last and so wins if the limits cross: with minimum 10 and maximum 5, 7
// becomes 10 and then 5.
int MotifIntField::clamp(int value) const
{
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    return value;
}

void MotifIntField::show(int value)
{
    // The longest int, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    storeText(text);
}

// Unlike setInt, this does not run the adjust callback. Null or a text without a number shows 0.
void MotifIntField::setText(const char *text)
{
    int value = 0;
    if (!leadingInt(text, &value))
        value = 0;
    show(rangeCheck ? clamp(value) : value);
}

void MotifIntField::setInt(int value)
{
    show(rangeCheck ? clamp(value) : value);
    if (adjustCallback)
        adjustNumber();
}

// Reading is not passive: it normalises the field first, so the shown text can change and the
// adjust callback, if set, runs.
int MotifIntField::getInt() { return adjustNumber(); }

void MotifIntField::setAdjustCB(MotifAdjustCB_t callback, void *data)
{
    adjustCallback = callback;
    adjustData = data;
}

// Shared by getInt, setInt and the loss of focus. Without a callback the value is parsed, clamped
// if range checking is on, and printed again, so "007" becomes "7". With one, the callback's text
// is what the field shows, and rangeCheck is not consulted here.
int MotifIntField::adjustNumber()
{
    char *fetched = fetchText();
    if (!fetched)
        return 0;
    int value = 0;
    char normal[16];
    const char *normalised = normal;
    char *buffer = nullptr;
    if (!adjustCallback) {
        if (!leadingInt(fetched, &value))
            value = 0;
        if (rangeCheck)
            value = clamp(value);
        std::snprintf(normal, sizeof normal, "%d", value);
    } else {
        // The callback's buffer holds the whole text, and at least what callers have relied on.
        std::size_t len = std::strlen(fetched);
        std::size_t least = multibyte() ? 300 : 40;
        // The larger of the two sizes: a text of 10 bytes gets the minimum of 40 in single-byte
        // mode, one of 60 bytes gets 61.
        std::size_t size = len + 1 > least ? len + 1 : least;
        buffer = new ("MotifIntField::adjustNumber", "char", "adjust buffer") char[size];
        if (!buffer) {
            delete[] fetched;
            return 0;
        }
        std::memcpy(buffer, fetched, len + 1);
        adjustCallback(buffer, adjustData);
        buffer[size - 1] = 0;
        // A callback may put something before the number. If it turns "12" into "#12", its text
        // has no leading integer, and the value 12 comes from the text as fetched.
        if (!leadingInt(buffer, &value) && !leadingInt(fetched, &value))
            value = 0;
        normalised = buffer;
    }
    // The field is written only when the text differs. This must come before the deletes, as
    // normalised may point into buffer.
    if (std::strcmp(normalised, fetched) != 0)
        storeText(normalised);
    delete[] buffer;
    delete[] fetched;
    return value;
}

void MotifIntField::modify_verifyCB(Widget, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifIntField *>(clientData)->ModifyVerify(callData);
}

void MotifIntField::modify_verify_wcs_CB(Widget, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifIntField *>(clientData)->ModifyVerifyWcs(callData);
}

void MotifIntField::loosing_focusCB(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifIntField *>(clientData)->adjustNumber();
}

// The field's own values (normalised numbers, an adjust callback's text) are not checked: only
// what the user types or pastes.
void MotifIntField::ModifyVerify(XtPointer callData)
{
    XmTextVerifyCallbackStruct *change = static_cast<XmTextVerifyCallbackStruct *>(callData);
    if (!change || !widget || ownChange)
        return;
    char *current = XmTextFieldGetString(widget);
    long length = current ? long(std::strlen(current)) : 0;
    long start = change->startPos, end = change->endPos;
    long inserted = change->text && change->text->ptr ? change->text->length : 0;
    // Positions from the toolkit are checked against the text before they are used.
    if (start < 0 || end < start || end > length || inserted < 0) {
        change->doit = False;
        XtFree(current);
        return;
    }
    // The text as it would be after the change is built and judged as a whole, since the inserted
    // part alone does not tell: a 5 typed before "-3" would give "5-3". Replacing positions 1 to 3
    // of "1234" by "9" gives 1 + 1 + 1 = 3 characters, "194".
    std::size_t n = std::size_t(start + inserted + (length - end));
    char *proposal = new ("MotifIntField::ModifyVerifyCB", "char", "new input char") char[n + 1];
    if (!proposal) {
        change->doit = False;
        XtFree(current);
        return;
    }
    std::memcpy(proposal, current, std::size_t(start));
    if (inserted > 0)
        std::memcpy(proposal + start, change->text->ptr, std::size_t(inserted));
    std::memcpy(proposal + start + inserted, current + end, std::size_t(length - end));
    proposal[n] = 0;
    if (!validNumber(proposal, n))
        change->doit = False;
    delete[] proposal;
    // The toolkit allocated this string, so it goes back through XtFree and not delete[].
    XtFree(current);
}

void MotifIntField::ModifyVerifyWcs(XtPointer callData)
{
    XmTextVerifyCallbackStructWcs *change = static_cast<XmTextVerifyCallbackStructWcs *>(callData);
    if (!change || !widget || ownChange)
        return;
    wchar_t *current = XmTextFieldGetStringWcs(widget);
    long length = current ? long(std::wcslen(current)) : 0;
    long start = change->startPos, end = change->endPos;
    long inserted = change->text && change->text->wcsptr ? change->text->length : 0;
    if (start < 0 || end < start || end > length || inserted < 0) {
        change->doit = False;
        XtFree((char *)current);
        return;
    }
    const wchar_t minus = wideOf('-'), zero = wideOf('0'), nine = wideOf('9');
    long n = start + inserted + (length - end);
    bool valid = true;
    for (long i = 0; i < n && valid; i++) {
        // Reads the future text in place instead of building it. Replacing positions 1 to 3 of
        // "1234" by one character takes index 0 from the old text, 1 from the insertion, and 2
        // from current[3].
        wchar_t c = i < start ? current[i] : i < start + inserted ? change->text->wcsptr[i - start]
                                                                  : current[end + (i - start - inserted)];
        c = wchar_t(c & 0xffff);
        if (i == 0 && c == minus)
            continue;
        valid = c >= zero && c <= nine;
    }
    if (!valid)
        change->doit = False;
    XtFree((char *)current);
}
