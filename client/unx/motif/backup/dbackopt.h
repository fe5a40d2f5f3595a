// DBackupOptionsDialog: compression, compress always and memory-efficient backup for the next run, with what the server forces greyed.
#pragma once
#include <cstdint>
#include "client/unx/motif/shared/dbasewin.h"

class MotifToggleButton;

struct DciBackupOptionsDialogData {
    uint32_t forcedMask = 0;
    uint32_t compression = 0;
    uint32_t compressAlways = 0;
    uint32_t memoryEfficient = 0;
};

class DBackupOptionsDialog : public DBaseWindow {
public:
    explicit DBackupOptionsDialog(MotifComponent *parent);
    ~DBackupOptionsDialog() override;
    // 0 with data changed on OK; 101 leaving it on Cancel.
    static int ciDoBackupOptions(DciBackupOptionsDialogData *data, MotifComponent *unused);
    virtual void ciSetOptions(DciBackupOptionsDialogData data);
    DciBackupOptionsDialogData ciGetOptions() const { return data; }
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DBackupOptionsDialog *));
    MotifToggleButton *ciCompression() const { return compression; }
    MotifToggleButton *ciCompressAlways() const { return compressAlways; }
    MotifToggleButton *ciMemoryEfficient() const { return memoryEfficient; }

private:
    void compressionChanged();
    static void CompressionCb(Widget, XtPointer data, XtPointer);
    static void OkCb(Widget, XtPointer data, XtPointer);
    static void CancelCb(Widget, XtPointer data, XtPointer);
    DciBackupOptionsDialogData data = {};
    MotifToggleButton *compression = nullptr;
    MotifToggleButton *compressAlways = nullptr;
    MotifToggleButton *memoryEfficient = nullptr;
    int result = 0;
};
