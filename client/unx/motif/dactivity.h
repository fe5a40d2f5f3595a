// DActivityWindow, DActivityLow and DActivityHigh: the compact and the detailed progress window of a backup, archive or archive delete.
#pragma once
#include <string>
#include "client/comgui/dcgbackstat.h"
#include "client/unx/motif/dbasewin.h"

class MotifFixedLabel;
class MotifLabel;
class MotifMultiIcon;
class MotifPushButton;
class MotifScale;
class MotifTimeDisplay;

class DActivityWindow : public DBaseWindow, public ActivityWindowIf {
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
    // Status updates and display updates of every progress window of the process so far (the
    // throughput bench reads them through the test channel).
    static void ciCounters(unsigned long *updates, unsigned long *repaints);
    // Labels are drawn at most once in this many milliseconds (0: at every update); the latest
    // record is drawn before a prompt, on Stop and at completion. Events are processed at every
    // update regardless.
    static void ciSetDrawInterval(int milliseconds);
    // Draws the latest record now when one waits.
    void ciFlushDisplay();
    void ciActionComplete() override;
    void ciAdjustNLS(int operation) override;
    void ciSessionFeedBack(uint32_t state) override;
    DActivStatusVariables ciGetState() override;
    void ciSetState(DActivStatusVariables state) override;
    static void ciDestroyActivityView(DActivityWindow *window);

    uint32_t ciStopRequested() const { return stopRequested; }
    uint32_t ciComplete() const { return complete; }
    uint32_t ciSkipping() const { return skipping; }
    MotifPushButton *ciStopButton() const { return stopButton; }
    MotifPushButton *ciSkipButton() const { return skipButton; }

protected:
    // The fields of the window's own kind; the caller repaints and processes events after.
    virtual void showFields(const DcgBackupStatus &record, unsigned int flags) = 0;
    // The end of a pending skip when the next object's name arrives.
    void endSkip();
    void showFailed(MotifLabel *count, MotifPushButton *view, const DcgBackupStatus &record);
    void addStopButton(const char *name);
    void inform(unsigned short code, void *data = nullptr);
    void HandleStopButton();
    virtual void HandleSkipButton();
    static void StopCb(Widget, XtPointer data, XtPointer);
    static void SkipCb(Widget, XtPointer data, XtPointer);
    static void InformCb(Widget w, XtPointer data, XtPointer);

    void draw(bool wait);

    uint32_t stopRequested;
    uint32_t complete;
    uint32_t skipping;
    DcgBackupStatus *pending;      // the latest record not drawn yet (pendingFlags 0: none)
    unsigned int pendingFlags;
    double lastDraw;               // seconds of a steady clock
    MotifPushButton *stopButton;
    MotifPushButton *skipButton;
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
    MotifPushButton *viewFailed;
    MotifLabel *statusMessage;
};

class DActivityHigh : public DActivityWindow {
public:
    DActivityHigh(MotifComponent *parent, MotifApplication *application);
    ~DActivityHigh() override;
    static DActivityHigh *ciCreateActivityHigh(MotifComponent *owner, MotifComponent *parent);
    void ciActionComplete() override;
    void ciAdjustNLS(int operation) override;
    void ciSessionFeedBack(uint32_t state) override;

    MotifScale *ciScale() const { return scale; }

protected:
    void showFields(const DcgBackupStatus &record, unsigned int flags) override;
    void HandleSkipButton() override;

private:
    std::string shownFile;
    MotifTimeDisplay *elapsedTime;
    MotifLabel *statusMessage;
    MotifMultiIcon *lights;
    MotifLabel *transferRate, *aggregateRate, *transferBytes;
    MotifFixedLabel *compression;
    MotifLabel *inspected, *backedUp, *backedUpCaption, *inactive, *failed, *lastError, *updated, *rebound;
    MotifPushButton *viewFailed;
    MotifLabel *pathname, *filename, *objectSize;
    MotifScale *scale;
};
