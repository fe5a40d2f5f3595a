// DRestActivityWindow, DRestActivityLow and DRestActivityHigh: the compact and the detailed progress window of a restore or retrieve.
#pragma once
#include <string>
#include "client/comgui/dcgreststat.h"
#include "client/comgui/guiseams.h"
#include "client/unx/motif/dbasewin.h"
#include "common/ut/timer.h"

class MotifLabel;
class MotifMultiIcon;
class MotifPushButton;
class MotifScale;
class MotifTimeDisplay;

typedef DActivStatusVariables DRestActivStatusVariables;

class DRestActivityWindow : public DBaseWindow, public RestActivityWindowIf {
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
    void ciFlushDisplay() override;
    void ciActionComplete() override;
    void ciAdjustNLS(int operation) override;
    void ciSessionFeedBack(uint32_t state) override;
    // stopRequested: a stop is pending; finished with no stop pending: the run is complete.
    DRestActivStatusVariables ciGetState() override;
    void ciSetState(DRestActivStatusVariables state) override;
    static int ciDestroyActivityView(DRestActivityWindow *window);

    void HandleStopButton();
    virtual void HandleSkipButton();

    uint32_t ciStopRequested() const { return stopRequested; }
    uint32_t ciFinished() const { return finished; }
    uint32_t ciSkipping() const { return skipping; }
    MotifPushButton *ciStopButton() const { return stopButton; }
    MotifPushButton *ciSkipButton() const { return skipButton; }
    MotifPushButton *ciViewFailedButton() const { return viewFailed; }
    int ciOperation() const { return operation; }

protected:
    // The fields of the window's own kind; the caller repaints and processes events after.
    virtual void showFields(const DcgRestoreStatus &record, unsigned int flags) = 0;
    // Skip is offered only while an object's data may still arrive.
    virtual void updateSkip() {}
    void endSkip();
    void showFailed(MotifLabel *count, const DcgRestoreStatus &record);
    void addStopButton(const char *name);
    void inform(unsigned short code, void *data = nullptr);
    static void StopCb(Widget, XtPointer data, XtPointer);
    static void SkipCb(Widget, XtPointer data, XtPointer);
    static void InformCb(Widget w, XtPointer data, XtPointer);

    uint32_t stopRequested;
    uint32_t finished;
    uint32_t skipping;
    MotifPushButton *stopButton;
    MotifPushButton *skipButton;
    MotifPushButton *viewFailed;
    std::string fullName;
    int operation;

private:
    // Labels are drawn at most DRAWS_PER_SECOND times a second; events are processed at every
    // update. What an update left undrawn waits here for the next draw.
    void draw(bool wait);
    DcgRestoreStatus undrawn;
    unsigned int undrawnFlags;
    timeValue lastDraw;
    bool drawnOnce;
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
    void ciSessionFeedBack(uint32_t state) override;
    void HandleSkipButton() override;

    MotifScale *ciScale() const { return scale; }
    MotifMultiIcon *ciLights() const { return lights; }
    hvBool_t ciObjectShown() const { return objectShown; }

protected:
    void showFields(const DcgRestoreStatus &record, unsigned int flags) override;
    void updateSkip() override;

private:
    hvBool_t objectShown;
    bool waitStatus;               // the status reads "restoring after a wait"
    std::string shownFile;
    MotifTimeDisplay *elapsedTime;
    MotifLabel *statusMessage;
    MotifMultiIcon *lights;
    MotifLabel *transferRate, *aggregateRate, *transferBytes;
    MotifLabel *inspected, *restored, *restoredCaption, *failed, *lastError;
    MotifLabel *pathname, *filename, *objectSize;
    MotifScale *scale;
};
