// MotifIntField: a text line that holds an optionally negative decimal integer.
#pragma once
#include <cstddef>
#include <cwchar>
#include "client/unx/motif/framework/mottext.h"

// May rewrite the text in buffer (at least 40 bytes, 300 in multibyte mode, and always room for
// the field's text and its terminator); data is the one given with setAdjustCB.
typedef void (*MotifAdjustCB_t)(char *buffer, void *data);

class MotifIntField : public MotifTextLine {
public:
    MotifIntField(MotifComponent *parent, const char *name, int columns, int value, XtCallbackProc callback,
                  XtPointer data);
    ~MotifIntField() override;
    // The leading integer of the text (0 when none), clamped with range checking on.
    void setText(const char *text) override;
    // Clamped with range checking on; the adjust callback then normalises.
    void setInt(int value);
    int getInt();
    // Rewrites the field in its normal form and returns its value.
    int adjustNumber();
    void setMaximum(int value) { maximum = value; }
    void setMinimum(int value) { minimum = value; }
    void setRangeCheck(char on) { rangeCheck = on; }
    void setAdjustCB(MotifAdjustCB_t callback, void *data);
    int getMaximum() const { return maximum; }
    int getMinimum() const { return minimum; }
    char getRangeCheck() const { return rangeCheck; }

    // The leading integer of a wide text, saturated to the int range; 0 for none.
    static int wcstoint(const wchar_t *text);
    // The leading integer of a text, saturated to the int range; false when there is none.
    static bool leadingInt(const char *text, int *value);
    // An optional leading '-' and then only digits (the empty text and a lone '-' too).
    static bool validNumber(const char *text, std::size_t length);

    static void modify_verifyCB(Widget w, XtPointer clientData, XtPointer callData);
    static void modify_verify_wcs_CB(Widget w, XtPointer clientData, XtPointer callData);
    static void loosing_focusCB(Widget w, XtPointer clientData, XtPointer callData);

private:
    int clamp(int value) const;
    void show(int value);
    void ModifyVerify(XtPointer callData);
    void ModifyVerifyWcs(XtPointer callData);

    MotifAdjustCB_t adjustCallback = nullptr;
    void *adjustData = nullptr;
    char rangeCheck = 0;
    int maximum = 0;
    int minimum = 0;
};
