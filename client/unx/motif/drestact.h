// DRestActivityWindow, DRestActivityLow and DRestActivityHigh: the compact and the detailed progress window of a restore or retrieve.
#pragma once
#include <string>
#include "client/comgui/dcgreststat.h"
#include "client/comgui/guiseams.h"
#include "client/unx/motif/dprogress.h"

class MotifLabel;
class MotifPushButton;
class MotifScale;
class MotifTimeDisplay;

typedef DActivStatusVariables DRestActivStatusVariables;

class DRestActivityWindow : public DProgressWindow, public RestActivityWindowIf {
public:
    DRestActivityWindow(MotifComponent *parent, MotifApplication *application);
    ~DRestActivityWindow() override;

    void ciHideWindow() override { DBaseWindow::ciHideWindow(); }
    void ciShowWindow() override { DBaseWindow::ciShowWindow(); }
    void ciWindowToFront() override { DBaseWindow::ciWindowToFront(); }
    int ciListenToInforms(unsigned short code, void *data) override { return DBaseWindow::ciListenToInforms(code, data); }
    void ciSetController(DcgBaseController *c) override { DBaseWindow::ciSetController(c); }

    // 101 while a stop is pending (until the run is complete), else 140.
    int ciUpdateRestoreStatus(const DcgRestoreStatus &record, unsigned int flags) override;
    void ciFlushDisplay() override { draw(true); }
    void ciActionComplete() override;
    void ciAdjustNLS(int operation) override;
    void ciSessionFeedBack(uint32_t state) override { showSession(state); }
    // stopRequested: a stop is pending; finished with no stop pending: the run is complete.
    DRestActivStatusVariables ciGetState() override { return state(); }
    void ciSetState(DRestActivStatusVariables s) override { setState(s); }
    static int ciDestroyActivityView(DRestActivityWindow *window);

    uint32_t ciFinished() const { return complete; }
    int ciOperation() const { return operation; }

protected:
    // The fields of the window's own kind; the caller repaints and processes events after.
    virtual void showFields(const DcgRestoreStatus &record, unsigned int flags) = 0;
    void showKept(unsigned int flags) override { showFields(kept, flags); }

    int operation;

private:
    DcgRestoreStatus kept;         // the latest record, drawn or not
};

class DRestActivityLow : public DRestActivityWindow {
public:
    DRestActivityLow(MotifComponent *parent, MotifApplication *application);
    ~DRestActivityLow() override;
    static DRestActivityLow *ciCreateRestActivityLow(MotifComponent *owner, MotifComponent *parent);

protected:
    void showFields(const DcgRestoreStatus &record, unsigned int flags) override;

private:
    MotifLabel *pathname;
    MotifLabel *failed;
    MotifLabel *statusMessage;
};

class DRestActivityHigh : public DRestActivityWindow {
public:
    DRestActivityHigh(MotifComponent *parent, MotifApplication *application);
    ~DRestActivityHigh() override;
    static DRestActivityHigh *ciCreateRestActivityHigh(MotifComponent *owner, MotifComponent *parent);
    void ciActionComplete() override;
    void ciAdjustNLS(int operation) override;

    MotifScale *ciScale() const { return scale; }
    // The share of the current object beside the bar ("40 %"), blank while none is followed.
    MotifLabel *ciShareFigure() const { return shareFigure; }
    hvBool_t ciObjectShown() const { return objectShown; }

protected:
    void showFields(const DcgRestoreStatus &record, unsigned int flags) override;
    // Skip is offered only while an object's data may still arrive.
    void updateSkip() override;

private:
    hvBool_t objectShown;
    bool waitStatus;               // the status reads "restoring after a wait"
    MotifTimeDisplay *elapsedTime;
    MotifLabel *statusMessage;
    MotifLabel *transferRate, *aggregateRate, *transferBytes;
    MotifLabel *inspected, *restored, *restoredCaption, *failed, *lastError;
    MotifLabel *pathname, *filename, *shareFigure;
    MotifScale *scale;
};
