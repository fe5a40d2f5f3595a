// The run views every function controller keeps beside its selection window: the progress window's activity controller, the run's figures and its failed-objects window, and the selection window handed off at close.
#pragma once
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/hub/guiseams.h"

class DcgBaseController;
class DcgBaseTree;

// The guitreeviewafterbackup option: 1 when the selection window comes back after a run.
int dcgTreeViewAfterRun();

// Hides a closed selection window and has the application destroy it and its tree once the
// handler that closed them has returned (they may be inside the window's own callbacks).
// Nothing the window still delivers reaches its controller.
void dcgHandOffClosed(GuiApp *application, GuiWindow *window, DcgBaseTree *tree);

// The controller's selection window to the front, or made by the application's window factory
// (make) and handed its controller: true when it was made, so that its tree is to be prepared.
template <class Window>
bool dcgOpenSelection(Window *&window, DcgBaseController *owner, Window *(GuiWindows::*make)())
{
    if (window) {
        window->ciWindowToFront();
        return false;
    }
    GuiWindows *factory = guiWindows();
    window = factory ? (factory->*make)() : nullptr;
    if (!window)
        return false;
    window->ciSetController(owner);
    return true;
}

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

// The controller goes: its selection window destroyed by the application, its tree deleted; both
// null afterwards. Without the window factory the window can only be forgotten.
template <class Window, class Tree> void dcgDestroySelection(Window *&window, Tree *&tree)
{
    if (window) {
        if (GuiWindows *factory = guiWindows())
            factory->destroyWindow(window);
        window = nullptr;
    }
    delete tree;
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

// After a run's views are gone: the selection window shown again when flag asks for it (flag then
// back to the option's value), true; false when the controller is to close.
inline bool dcgReshowAfterRun(int &flag, GuiWindow *window)
{
    if (!flag || !window)
        return false;
    flag = dcgTreeViewAfterRun();
    window->ciShowWindow();
    return true;
}

// The selection window's own informs, the same in every function: the status bar's text (3603)
// and the filter button (3610).
template <class Window> void dcgSelectionInform(unsigned short code, void *data, Window *window)
{
    if (!window)
        return;
    if (code == INFORM_STATUS_TEXT)
        window->ciStatusMessage(static_cast<char *>(data));
    else if (code == INFORM_FILTER_BUTTON && data)
        window->ciUpdateFilterStatusButton(*static_cast<int *>(data));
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
