// DRestActivityWindow, DRestActivityHigh and DRestActivityLow: the detailed progress window of a restore or retrieve, which a run starts with, and the compact one.
#pragma once
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/run/dprogress.h"

typedef DActivStatusVariables DRestActivStatusVariables;

class DRestActivityWindow : public DProgressOf<RestActivityWindowIf, DcgRestoreStatus> {
public:
    // The layout is one of the family's tables.
    DRestActivityWindow(MotifComponent *parent, MotifApplication *application, const DProgressLayout &layout);
    // 101 while a stop is pending (until the run is complete), else 140.
    int ciUpdateRestoreStatus(const DcgRestoreStatus &record, unsigned int flags) override;
    static int ciDestroyActivityView(DRestActivityWindow *window);

    uint32_t ciFinished() const { return complete; }

protected:
    void showButtons(unsigned int flags) override;
};

class DRestActivityHigh : public DRestActivityWindow {
public:
    using DRestActivityWindow::DRestActivityWindow;
    static DRestActivityHigh *ciCreateRestActivityHigh(MotifComponent *owner, MotifComponent *parent);

    hvBool_t ciObjectShown() const { return objectShown; }

protected:
    // Stop is offered once there is an object to stop at; Skip while its data may still arrive.
    void showButtons(unsigned int flags) override;
    void updateSkip() override;

private:
    hvBool_t objectShown = 0;
    bool waitStatus = false;       // the status reads "restoring after a wait"
};

class DRestActivityLow : public DRestActivityWindow {
public:
    using DRestActivityWindow::DRestActivityWindow;
    static DRestActivityLow *ciCreateRestActivityLow(MotifComponent *owner, MotifComponent *parent);
};
