// DPitRestore: the point-in-time dialog of the restore window, a date line and the switch that turns point-in-time restore on.
#pragma once
#include <memory>
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/shared/dsetdate.h"

class DcgDateTime;
class MotifToggleButton;

class DPitRestore : public DDialog {
public:
    explicit DPitRestore(MotifComponent *parent);
    ~DPitRestore() override;
    // 0 after OK with date (at second 59, so the whole minute counts) and pitOn set; 101 after
    // Cancel with both untouched.
    static int ciDoPitRestore(DcgDateTime *date, hvBool_t &pitOn, MotifComponent *parent);
    void ciSetData(DcgDateTime *date, hvBool_t pitOn);
    void ciGetData(DcgDateTime *date, hvBool_t &pitOn);
    void ciMakeWindowNLS() {}
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DPitRestore *));
    MotifToggleButton *ciToggle() const { return toggle; }
    DSetDateDialog *ciDateLine() const { return dateLine.get(); }
    void ciPressOk() { result = 1; }
    void ciPressCancel() { result = 2; }

private:
    static void ok_cb(Widget, XtPointer data, XtPointer);
    static void cancel_cb(Widget, XtPointer data, XtPointer);
    MotifToggleButton *toggle = nullptr;
    std::unique_ptr<DSetDateDialog> dateLine;
    int result = 0;   // 0 open, 1 OK, 2 cancel
};
