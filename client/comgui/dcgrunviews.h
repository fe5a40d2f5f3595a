// The run views every function controller keeps beside its selection window: the progress window's activity controller, the run's figures and its failed-objects window, and the selection window handed off at close.
#pragma once
#include "client/comgui/dcgactivity.h"
#include "client/comgui/guiseams.h"

class DcgBaseController;
class DcgBaseTree;

// The guitreeviewafterbackup option: 1 when the selection window comes back after a run.
int dcgTreeViewAfterRun();

// Hides a closed selection window and has the application destroy it and its tree once the
// handler that closed them has returned (they may be inside the window's own callbacks).
// Nothing the window still delivers reaches its controller.
void dcgHandOffClosed(GuiApp *application, GuiWindow *window, DcgBaseTree *tree);

// Both pointers are null afterwards; without a window the tree goes at once.
template <class Window, class Tree> void dcgCloseSelection(GuiApp *application, Window *&window, Tree *&tree)
{
    if (window) {
        dcgHandOffClosed(application, window, tree);
    } else {
        delete tree;
    }
    window = nullptr;
    tree = nullptr;
}

// Fronts the run's failed-objects window, or makes it over the progress window and feeds it the
// failures so far; the figures then keep it current.
template <class Stats>
void dcgViewFailed(DcgBaseController *owner, FailedListIf *&failedList, DcgActivityController *activity, Stats *stats)
{
    if (failedList) {
        failedList->ciWindowToFront();
        return;
    }
    GuiWindows *factory = guiWindows();
    failedList = factory ? factory->createFailedList(activity ? activity->cgGetWindowAsOwner() : nullptr) : nullptr;
    if (!failedList)
        return;
    failedList->ciSetController(owner);
    failedList->ciInitListView(stats ? stats->cgGetFailedList() : nullptr);
    if (stats)
        stats->cgSetFailedListView(failedList);
}

// The informs of the progress and failed-objects windows that every function answers alike:
// code is 3501, 3505 or 3900.
template <class Stats>
void dcgRunViewInform(unsigned short code, DcgBaseController *owner, FailedListIf *&failedList,
                      DcgActivityController *activity, Stats *stats)
{
    switch (code) {
    case ACTIVITY_VIEW_FAILED: dcgViewFailed(owner, failedList, activity, stats); return;
    case ACTIVITY_REDISPLAY:
        if (stats)
            stats->cgRedisplayStats();
        return;
    case FAILED_LIST_CLOSED:
        failedList = nullptr;
        if (stats)
            stats->cgSetFailedListView(nullptr);
        return;
    default: return;
    }
}

// The progress window was closed after a run: its failed list, figures and activity controller go.
template <class Stats> void dcgEndRunViews(FailedListIf *&failedList, Stats *&stats, DcgActivityController *&activity)
{
    if (failedList) {
        if (GuiWindows *factory = guiWindows())
            factory->destroyWindow(failedList);
        failedList = nullptr;
    }
    if (stats) {
        stats->cgDestroyActivityView();
        delete stats;
        stats = nullptr;
    }
    delete activity;
    activity = nullptr;
}

// The controller goes while a run's views may still be there: the same three, without the
// progress window's view of the figures, which goes with its activity controller.
template <class Stats> void dcgDestroyRunViews(FailedListIf *&failedList, Stats *&stats, DcgActivityController *&activity)
{
    if (failedList) {
        if (GuiWindows *factory = guiWindows())
            factory->destroyWindow(failedList);
        failedList = nullptr;
    }
    delete stats;
    stats = nullptr;
    delete activity;
    activity = nullptr;
}
