// MotifTextLine and MotifText: text fields that set and read their value in the NLS string mode.
#include "client/unx/motif/framework/mottext.h"
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"

namespace {
bool multibyte() { return MotUtilStringMode() != NLS_KIND_SBCS; }

// Wide characters of a multibyte text into a fresh buffer of byte length + 1 characters.
wchar_t *toWide(const char *text)
{
    std::size_t len = std::strlen(text);
    wchar_t *wide = new ("MotifTextLine", "wchar_t", "wide text") wchar_t[len + 1];
    if (!wide)
        return nullptr;
    if (std::mbstowcs(wide, text, len + 1) == std::size_t(-1))
        wide[0] = 0;
    wide[len] = 0;
    return wide;
}
}  // namespace

MotifTextLine::MotifTextLine(MotifComponent *parent, const char *n, XtCallbackProc cb, XtPointer data)
    : MotifComponent(n), ownChange(false), changedCallback(cb), changedData(data), enterCallback(nullptr),
      enterData(nullptr)
{
    create(parent, nullptr);
}

MotifTextLine::MotifTextLine(MotifComponent *parent, const char *n, XtCallbackProc cb, XtPointer data, int value)
    : MotifComponent(n), ownChange(false), changedCallback(cb), changedData(data), enterCallback(nullptr),
      enterData(nullptr)
{
    char initial[16];
    std::snprintf(initial, sizeof initial, "%d", value);
    create(parent, initial);
}

void MotifTextLine::create(MotifComponent *parent, const char *initial)
{
    if (!parent || !parent->getWidget())
        return;
    setWidget(XmCreateTextField(parent->getWidget(), motWidgetName(name), nullptr, 0));
    if (initial)
        storeText(initial);
    XtAddCallback(widget, XmNvalueChangedCallback, textchangedCB, this);
    XtAddCallback(widget, XmNactivateCallback, textenterkeyCB, this);
    XtAddCallback(widget, XmNfocusCallback, textfocusinCB, this);
    manage();
}

MotifTextLine::~MotifTextLine() {}

void MotifTextLine::storeText(const char *text)
{
    if (!widget || !text)
        return;
    // Through the replace path, not XmNvalue: setting the resource hands the verify callbacks
    // the new text as the current one with the old text's positions, and the password field
    // keeps its characters by those positions.
    ownChange = true;
    if (!multibyte())
        XmTextFieldSetString(widget, const_cast<char *>(text));
    else {
        wchar_t *wide = toWide(text);
        if (wide) {
            XmTextFieldSetStringWcs(widget, wide);
            delete[] wide;
        }
    }
    ownChange = false;
}

char *MotifTextLine::fetchText()
{
    if (!widget)
        return nullptr;
    if (!multibyte()) {
        char *value = nullptr;
        XtVaGetValues(widget, XmNvalue, &value, nullptr);
        std::size_t len = value ? std::strlen(value) : 0;
        char *copy = new ("MotifTextLine", "char", "text") char[len + 1];
        if (copy) {
            if (value)
                std::memcpy(copy, value, len);
            copy[len] = 0;
        }
        // The field's value resource is a fresh copy the caller frees.
        XtFree(value);
        return copy;
    }
    wchar_t *wide = nullptr;
    XtVaGetValues(widget, XmNvalueWcs, &wide, nullptr);
    std::size_t n = wide ? std::wcslen(wide) : 0;
    // At most 5 bytes a character.
    std::size_t room = 5 * n + 5;
    char *copy = new ("MotifTextLine", "char", "text") char[room];
    if (copy) {
        std::size_t made = wide ? std::wcstombs(copy, wide, room - 1) : 0;
        copy[made == std::size_t(-1) ? 0 : made] = 0;
    }
    XtFree((char *)wide);
    return copy;
}

void MotifTextLine::setText(const char *text) { storeText(text); }

void MotifTextLine::getText(char *buffer)
{
    if (!buffer)
        return;
    char *value = fetchText();
    if (value)
        std::strcpy(buffer, value);
    else
        buffer[0] = 0;
    delete[] value;
}

void MotifTextLine::getText(char *buffer, int size)
{
    if (!buffer || size < 1)
        return;
    char *value = fetchText();
    MotUtilCopyBounded(buffer, std::size_t(size), value ? value : "");
    buffer[size - 1] = 0;
    delete[] value;
}

void MotifTextLine::setCallback(XtCallbackProc cb, XtPointer data)
{
    changedCallback = cb;
    changedData = data;
}

void MotifTextLine::setEnterKeyCallback(XtCallbackProc cb, XtPointer data)
{
    enterCallback = cb;
    enterData = data;
}

void MotifTextLine::textchangedCB(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifTextLine *>(clientData)->TextChanged(w, callData);
}

void MotifTextLine::textenterkeyCB(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifTextLine *>(clientData)->EnterKey(w, callData);
}

void MotifTextLine::textfocusinCB(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifTextLine *>(clientData)->TextFocusIn(w, callData);
}

void MotifTextLine::TextChanged(Widget w, XtPointer callData)
{
    if (changedCallback)
        changedCallback(w, changedData, callData);
}

void MotifTextLine::EnterKey(Widget w, XtPointer callData)
{
    if (enterCallback)
        enterCallback(w, enterData, callData);
}

void MotifTextLine::TextFocusIn(Widget, XtPointer)
{
    if (!widget)
        return;
    XmTextFieldSetSelection(widget, 0, XmTextFieldGetMaxLength(widget), 0);
    XmTextFieldSetInsertionPosition(widget, 0);
}

MotifText::MotifText(MotifComponent *parent, const char *n, char editable)
    : MotifComponent(n), textWidget(nullptr), appendPosition(0)
{
    if (!parent || !parent->getWidget())
        return;
    Arg args[6];
    int k = 0;
    XtSetArg(args[k], XmNrows, 20);
    k++;
    XtSetArg(args[k], XmNcolumns, 80);
    k++;
    XtSetArg(args[k], XmNeditMode, XmMULTI_LINE_EDIT);
    k++;
    XtSetArg(args[k], XmNautoShowCursorPosition, True);
    k++;
    if (!editable) {
        XtSetArg(args[k], XmNeditable, False);
        k++;
        XtSetArg(args[k], XmNblinkRate, 0);
        k++;
    }
    textWidget = XmCreateScrolledText(parent->getWidget(), motWidgetName(name), args, Cardinal(k));
    XtManageChild(textWidget);
    setWidget(XtParent(textWidget));
    manage();
}

MotifText::~MotifText() {}

int MotifText::appendText(const char *text, int)
{
    if (!text || !textWidget)
        return appendPosition;
    if (!multibyte())
        XmTextInsert(textWidget, appendPosition, const_cast<char *>(text));
    else {
        wchar_t *wide = toWide(text);
        if (wide) {
            XmTextInsertWcs(textWidget, appendPosition, wide);
            delete[] wide;
        }
    }
    std::size_t chars = nls.StrLenInChar ? nls.StrLenInChar(text) : std::strlen(text);
    if (chars == std::size_t(-1))
        chars = std::strlen(text);
    appendPosition += int(chars);
    XtVaSetValues(textWidget, XmNcursorPosition, XmTextPosition(appendPosition), nullptr);
    XmTextShowPosition(textWidget, appendPosition);
    return appendPosition;
}

void MotifText::scrollToLine(int line)
{
    if (!textWidget)
        return;
    XmTextShowPosition(textWidget, 0);
    XmTextScroll(textWidget, line - 1);
    XmTextSetInsertionPosition(textWidget, XmTextGetTopCharacter(textWidget));
}
