// MotifTextLine (a one-line text field that selects all on focus) and MotifText (a scrolled multi-line text with an append point).
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motcomp.h"

class MotifTextLine : public MotifComponent {
public:
    MotifTextLine(MotifComponent *parent, const char *name, XtCallbackProc callback, XtPointer data);
    // Shows the initial value as "%d".
    MotifTextLine(MotifComponent *parent, const char *name, XtCallbackProc callback, XtPointer data, int value);
    ~MotifTextLine() override;
    // A null text changes nothing.
    virtual void setText(const char *text);
    // Unbounded: the caller gives room for the whole text (at most 5 bytes a character in
    // multibyte mode). Kept for completeness; prefer the sized form.
    void getText(char *buffer);
    // At most size - 1 bytes, cut at a character boundary, always terminated.
    void getText(char *buffer, int size);
    void setCallback(XtCallbackProc callback, XtPointer data);
    void setEnterKeyCallback(XtCallbackProc callback, XtPointer data);

    static void textchangedCB(Widget w, XtPointer clientData, XtPointer callData);
    static void textenterkeyCB(Widget w, XtPointer clientData, XtPointer callData);
    static void textfocusinCB(Widget w, XtPointer clientData, XtPointer callData);
    void TextChanged(Widget w, XtPointer callData);
    void EnterKey(Widget w, XtPointer callData);
    void TextFocusIn(Widget w, XtPointer callData);

protected:
    // The value as set and read in the NLS string mode; null in the unsupported modes. The
    // caller frees it with delete[].
    char *fetchText();
    // Sets the widget's value in the NLS string mode without the virtual setText.
    void storeText(const char *text);
    // True while storeText sets the field's value.
    bool ownChange = false;

private:
    void create(MotifComponent *parent, const char *initial);

    XtCallbackProc changedCallback = nullptr;
    XtPointer changedData = nullptr;
    XtCallbackProc enterCallback = nullptr;
    XtPointer enterData = nullptr;
};

class MotifText : public MotifComponent {
public:
    // 20 rows of 80 columns; editable 0 makes it read-only without a blinking cursor.
    MotifText(MotifComponent *parent, const char *name, char editable);
    ~MotifText() override;
    Widget getTextWidget() const { return textWidget; }
    // Inserts at the kept append position (not moved by typing) and returns the new position.
    int appendText(const char *text, int unused);
    // Lines count from 1.
    void scrollToLine(int line);

private:
    Widget textWidget = nullptr;
    int appendPosition = 0;
};
