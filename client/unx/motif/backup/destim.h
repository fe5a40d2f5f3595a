// DEstimationDialog: counts a tree's selection with live figures and shows the estimated transfer time; Reset forgets the current server's history.
#pragma once
#include <cstdint>
#include <ctime>
#include "client/unx/motif/shared/dbasewin.h"

class DcgFileSystemTree;
class MotifLabel;
class MotifPushButton;

class DEstimationDialog : public DBaseWindow {
public:
    // Modal: counts, then waits for the first button. 0.
    static int ciDoEstimationDialog(MotifComponent *parent, MotifComponent *unused, DcgFileSystemTree *tree);
    ~DEstimationDialog() override = default;

    // 101 when the user stopped the count, else 0.
    int ciCalcEstimatedTime();
    static int ciSelFilesCb(unsigned int count, uint64_t totalBytes, void *dialog);
    static void OkButtonCb(Widget w, XtPointer data, XtPointer call);
    static void ResetButtonCb(Widget w, XtPointer data, XtPointer call);
    void ciHandleResetButton();

    // The clock the display updates are paced by; null puts time() back.
    static void ciSetClock(time_t (*clock)(time_t *));
    // Called once the dialog is shown and before the count (tests press buttons from here).
    static void ciSetShownHook(void (*hook)(DEstimationDialog *));

    MotifLabel *getCountLabel() const { return countValue; }
    MotifLabel *getBytesLabel() const { return bytesValue; }
    MotifLabel *getTimeLabel() const { return timeValue; }
    MotifPushButton *getFirstButton() const { return firstButton; }
    MotifPushButton *getResetButton() const { return resetButton; }
    int isCancelled() const { return cancelled; }
    int hasNoEstimate() const { return noEstimate; }
    int getDisplayUpdates() const { return displayUpdates; }

private:
    DEstimationDialog(MotifComponent *parent, DcgFileSystemTree *tree);
    void showFigures(unsigned int count, uint64_t bytes);

    DcgFileSystemTree *tree = nullptr;
    int cancelled = 0;
    unsigned int count = 0;
    uint64_t totalBytes = 0;
    MotifComponent *parent = nullptr;
    MotifPushButton *firstButton = nullptr, *resetButton = nullptr;
    MotifLabel *countValue = nullptr, *bytesValue = nullptr, *timeValue = nullptr;
    int done = 0;
    int noEstimate = 0;
    time_t lastUpdate = 0;
    int displayUpdates = 0;
};
