// DRestoreOptionsDialog: which kinds of objects a restore or retrieve brings back, and what it does with files that exist.
#pragma once
#include "client/comgui/restore/dcgrestopt.h"
#include "client/unx/motif/shared/dbasewin.h"

class MotifLabel;
class MotifRadioBox;
class MotifToggleButton;

class DRestoreOptionsDialog : public DBaseWindow {
public:
    explicit DRestoreOptionsDialog(MotifComponent *parent);
    ~DRestoreOptionsDialog() override;
    // 0 with options rewritten on OK, 101 leaving them on Cancel. The component is not used.
    static int ciDoRestoreOptions(DcgRestOptions *options, MotifComponent *);
    // Shows the record (kept, and written on OK); operation 6 takes the retrieve texts.
    virtual void ciSetOptions(DcgRestOptions *options);
    DcgRestOptions *ciGetOptions() const { return options; }
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DRestoreOptionsDialog *));
    MotifRadioBox *ciKindBox() const { return kindBox; }
    MotifRadioBox *ciReplaceBox() const { return replaceBox; }
    MotifToggleButton *ciReplaceAll() const { return replaceAll; }
    MotifToggleButton *ciIfNewer() const { return ifNewer; }
    MotifLineForm *ciReplaceAllForm() const { return replaceAllForm; }
    // The record's fields from the controls, without closing (the OK button's writes).
    void OkCB();

private:
    void handleReplaceButton();
    static void replace_cb(Widget, XtPointer data, XtPointer);
    static void ok_cb(Widget, XtPointer data, XtPointer);
    static void cancel_cb(Widget, XtPointer data, XtPointer);
    DcgRestOptions *options = nullptr;
    int result = 0;
    MotifLabel *kindTitle = nullptr;
    MotifToggleButton *replaceAll = nullptr;
    MotifToggleButton *ifNewer = nullptr;
    MotifLabel *topLabel = nullptr;
    MotifLineForm *replaceAllForm = nullptr;
    MotifRadioBox *kindBox = nullptr;
    MotifRadioBox *replaceBox = nullptr;
};
