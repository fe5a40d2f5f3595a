// DActivityWindow, DActivityLow and DActivityHigh: the compact and the detailed progress window of a backup, archive or archive delete.
#pragma once
#include "client/comgui/run/dcgbackstat.h"
#include "client/unx/motif/run/dprogress.h"

class DActivityWindow : public DProgressOf<ActivityWindowIf, DcgBackupStatus> {
public:
    // The layout is one of the family's tables.
    DActivityWindow(MotifComponent *parent, MotifApplication *application, const DProgressLayout &layout);
    // A stop answers once, at the next update: the engine winds down from there.
    int ciUpdateBackupStatus(const DcgBackupStatus &record, unsigned int flags) override;
    static void ciDestroyActivityView(DActivityWindow *window);

protected:
    void showButtons(unsigned int flags) override;
    void updateSkip() override;
};

class DActivityLow : public DActivityWindow {
public:
    using DActivityWindow::DActivityWindow;
    static DActivityLow *ciCreateActivityLow(MotifComponent *owner, MotifComponent *parent);
};

class DActivityHigh : public DActivityWindow {
public:
    using DActivityWindow::DActivityWindow;
    static DActivityHigh *ciCreateActivityHigh(MotifComponent *owner, MotifComponent *parent);
};
