// DcgSelectionController: the base of the function controllers that open a selection window over a tree, run an engine operation over its marks and report: the window and tree, the run's views, the shared informs, and the run's frame.
#pragma once
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/shared/dcursor.h"
#include "common/com/signon.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"

class GuiApp;
class GuiWindow;
struct Sess_o;

// The codes a function answers besides the shared ones: the window's close and the parent's
// inform that the function has closed.
struct DcgSelectionCodes {
    unsigned short close = 0;
    unsigned short closed = 0;
};

// Window, Tree and Stats: the function's selection window, its tree, and the run's figures sink.
template <class Window, class Tree, class Stats>
class DcgSelectionController : public DcgBaseController {
public:
    ~DcgSelectionController() override { destroyViews(); }

    Window *cgGetWindow() const { return window; }
    Tree *cgGetTree() const { return tree; }
    DcgActivityController *cgGetActivity() const { return activity; }
    Stats *cgGetStats() const { return stats; }
    FailedListIf *cgGetFailedList() const { return failedList; }

protected:
    DcgSelectionController(DcgBaseController *p, GuiApp *app, GuiWindow *hub, Sess_o *s, const DcgSelectionCodes &c)
        : parent(p), application(app), hubView(hub), session(s), codes(c)
    {
    }

    // Takes down what is still there: windows, sink, tree (all null afterwards). A controller
    // whose window shows records of its own calls it before it frees them.
    void destroyViews()
    {
        dcgDestroyRunViews(failedList, stats, activity);
        dcgDestroySelection(window, tree);
    }
    // The window goes once its handler has returned; nothing it still delivers reaches this
    // controller, which its parent deletes on the closed inform.
    void closeSelection()
    {
        dcgCloseSelection(application, window, tree);
        if (parent)
            parent->cgListenToInforms(codes.closed, this);
    }
    // The progress window was closed after a run: the selection window comes back when
    // afterRun asks for it, else the controller closes (the last thing it does).
    void runViewsClosed(int &afterRun)
    {
        dcgEndRunViews(failedList, stats, activity);
        if (dcgReshowAfterRun(afterRun, window))
            return;
        cgListenToInforms(codes.close, nullptr);
    }
    // The informs every such function answers alike: the status bar and filter button, the
    // estimate (of the marks only when estimateNeedsMarks), and the progress and failed-objects
    // windows'. True when code was one of them.
    bool sharedInform(unsigned short code, void *data, bool estimateNeedsMarks, int &afterRun)
    {
        switch (code) {
        case INFORM_STATUS_TEXT:
        case INFORM_FILTER_BUTTON: dcgSelectionInform(code, data, window); return true;
        case BACKUP_ESTIMATE:
            if (tree && (!estimateNeedsMarks || tree->cgIsSelMatching()))
                if (GuiPrompts *p = guiPrompts())
                    p->doEstimation(window, tree);
            return true;
        case ACTIVITY_CLOSE: runViewsClosed(afterRun); return true;
        case ACTIVITY_VIEW_FAILED:
        case ACTIVITY_REDISPLAY:
        case FAILED_LIST_CLOSED: dcgRunViewInform(code, this, failedList, activity, stats); return true;
        default: return false;
        }
    }
    // The session a run needs: false after its failure, shown and the controller closed.
    bool runSessionReady()
    {
        RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
        if (check == 0)
            return true;
        dcgErrorBox(int(check));
        cgListenToInforms(codes.close, nullptr);
        dcgSpinCursor(0);
        return false;
    }
    // The selection window gives way to the progress window (of kind) and a new sink.
    void startRunViews(int kind, Stats *sink)
    {
        window->ciHideWindow();
        if (!activity)
            activity = new DcgActivityController(this);
        activity->cgCreateActivityWindow(kind, window);
        delete stats;
        stats = sink;
    }
    // A run that cannot start for want of memory: the box, and the controller closes.
    void runWithoutMemory()
    {
        dcgErrorBox(RC_NO_MEMORY);
        cgListenToInforms(codes.close, nullptr);
        dcgSpinCursor(0);
    }
    // The run is over: its outcome box; a stopped run brings the selection back afterwards.
    void runEnded(int rc, const DcgRunBoxes &outcome, int &afterRun)
    {
        if (activity)
            activity->cgActionComplete();
        SwitchProcess(1);
        dcgRunOutcomeBox(rc, outcome);
        if (rc == RC_USER_QUIT)
            afterRun = 1;
    }

    DcgBaseController *parent = nullptr;
    GuiApp *application = nullptr;
    GuiWindow *hubView = nullptr;
    Window *window = nullptr;
    DcgActivityController *activity = nullptr;
    FailedListIf *failedList = nullptr;
    Tree *tree = nullptr;
    Stats *stats = nullptr;
    Sess_o *session = nullptr;

private:
    DcgSelectionCodes codes;
};
