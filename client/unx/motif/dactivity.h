// DActivityWindow, DActivityLow and DActivityHigh: the compact and the detailed progress window of a backup, archive or archive delete.
#pragma once
#include <string>
#include "client/comgui/dcgbackstat.h"
#include "client/unx/motif/dprogress.h"

class MotifFixedLabel;
class MotifLabel;
class MotifPushButton;
class MotifScale;
class MotifTimeDisplay;

class DActivityWindow : public DProgressWindow, public ActivityWindowIf {
public:
    DActivityWindow(MotifComponent *parent, MotifApplication *application);
    ~DActivityWindow() override;

    // The window-base half answers for the window.
    void ciHideWindow() override { DBaseWindow::ciHideWindow(); }
    void ciShowWindow() override { DBaseWindow::ciShowWindow(); }
    void ciWindowToFront() override { DBaseWindow::ciWindowToFront(); }
    int ciListenToInforms(unsigned short code, void *data) override { return DBaseWindow::ciListenToInforms(code, data); }
    void ciSetController(DcgBaseController *c) override { DBaseWindow::ciSetController(c); }

    int ciUpdateBackupStatus(const DcgBackupStatus &record, unsigned int flags) override;
    // Draws the latest record now when one waits.
    void ciFlushDisplay() { draw(true); }
    void ciActionComplete() override;
    void ciAdjustNLS(int operation) override;
    void ciSessionFeedBack(uint32_t state) override { showSession(state); }
    DActivStatusVariables ciGetState() override { return state(); }
    void ciSetState(DActivStatusVariables s) override { setState(s); }
    static void ciDestroyActivityView(DActivityWindow *window);

    uint32_t ciComplete() const { return complete; }

protected:
    // The fields of the window's own kind; the caller repaints and processes events after.
    virtual void showFields(const DcgBackupStatus &record, unsigned int flags) = 0;
    void showKept(unsigned int flags) override { showFields(*pending, flags); }
    void updateSkip() override;

    DcgBackupStatus *pending;      // the latest record, drawn or not
    int operation;
};

class DActivityLow : public DActivityWindow {
public:
    DActivityLow(MotifComponent *parent, MotifApplication *application);
    ~DActivityLow() override;
    static DActivityLow *ciCreateActivityLow(MotifComponent *owner, MotifComponent *parent);

protected:
    void showFields(const DcgBackupStatus &record, unsigned int flags) override;

private:
    MotifLabel *pathname;
    MotifLabel *failed;
    MotifLabel *statusMessage;
};

class DActivityHigh : public DActivityWindow {
public:
    DActivityHigh(MotifComponent *parent, MotifApplication *application);
    ~DActivityHigh() override;
    static DActivityHigh *ciCreateActivityHigh(MotifComponent *owner, MotifComponent *parent);
    void ciActionComplete() override;
    void ciAdjustNLS(int operation) override;

    MotifScale *ciScale() const { return scale; }
    // The share of the current object beside the bar ("40 %"), blank while none is followed.
    MotifLabel *ciShareFigure() const { return shareFigure; }

protected:
    void showFields(const DcgBackupStatus &record, unsigned int flags) override;

private:
    MotifTimeDisplay *elapsedTime;
    MotifLabel *statusMessage;
    MotifLabel *transferRate, *aggregateRate, *transferBytes;
    MotifFixedLabel *compression;
    MotifLabel *inspected, *backedUp, *backedUpCaption, *inactive, *failed, *lastError, *updated, *rebound;
    MotifLabel *pathname, *filename, *shareFigure;
    MotifScale *scale;
};
