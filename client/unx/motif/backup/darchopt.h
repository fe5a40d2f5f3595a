// DArchiveOptionsDialog and DArchiveDescriptionSelector: the archive options of the next run (compression, compress always, deletion of the local files, the class override) and the choice of an earlier description.
#pragma once
#include <cstdint>
#include "client/unx/motif/shared/dbasewin.h"

class MotifList;
class MotifOptionMenu;
class MotifToggleButton;
struct LinkedList_t;

struct DciArchiveOptionsDialogData {
    uint32_t forcedMask = 0;
    LinkedList_t *mcMenu = nullptr;
    uint16_t mcIndex = 0;
    uint32_t compression = 0;
    uint32_t compressAlways = 0;
    uint32_t deleteFiles = 0;
    uint32_t mcOverride = 0;
};

class DArchiveOptionsDialog : public DBaseWindow {
public:
    explicit DArchiveOptionsDialog(MotifComponent *parent);
    ~DArchiveOptionsDialog() override;
    // 0 with data changed on OK; 101 leaving it on Cancel. The dialog is made for the call.
    static int ciDoArchiveOptions(DciArchiveOptionsDialogData *data, MotifComponent *unused);
    virtual void ciSetOptions(DciArchiveOptionsDialogData data);
    DciArchiveOptionsDialogData ciGetOptions();
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DArchiveOptionsDialog *));
    MotifToggleButton *ciCompression() const { return compression; }
    MotifToggleButton *ciCompressAlways() const { return compressAlways; }
    MotifToggleButton *ciDeleteFiles() const { return deleteFiles; }
    MotifToggleButton *ciOverride() const { return override_; }
    MotifOptionMenu *ciClassMenu() const { return classMenu; }

private:
    void compressionChanged();
    void overrideChanged();
    static void CompressionCb(Widget, XtPointer data, XtPointer);
    static void OverrideCb(Widget, XtPointer data, XtPointer);
    static void OkCb(Widget, XtPointer data, XtPointer);
    static void CancelCb(Widget, XtPointer data, XtPointer);
    DciArchiveOptionsDialogData data = {};
    MotifToggleButton *compression = nullptr;
    MotifToggleButton *compressAlways = nullptr;
    MotifToggleButton *deleteFiles = nullptr;
    MotifToggleButton *override_ = nullptr;
    MotifOptionMenu *classMenu = nullptr;
    int result = 0;
};

class DArchiveDescriptionSelector : public DBaseWindow {
public:
    explicit DArchiveDescriptionSelector(MotifComponent *parent);
    ~DArchiveDescriptionSelector() override;
    // The 0-based line picked, or -1 for Cancel.
    int ciDoSelection(LinkedList_t *descriptions);
    static void ciSetShownHook(void (*hook)(DArchiveDescriptionSelector *));
    MotifList *ciList() const { return list; }
    void ciCancel() { result = 2; }

private:
    static void SelectCb(Widget, void *data, void *call);
    static void CancelCb(Widget, XtPointer data, XtPointer);
    void fitListWidth();
    MotifList *list = nullptr;
    int picked = 0;
    int result = 0;
};
