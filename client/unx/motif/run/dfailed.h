// DFailedListView: the window that lists the objects of a run that failed, with the reason of each.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"

class DReasonListBox;

class DFailedListView : public DBaseWindow, public FailedListIf {
public:
    DFailedListView(MotifComponent *parent, MotifApplication *application);
    ~DFailedListView() override;
    static DFailedListView *ciCreateListView(MotifComponent *owner, MotifComponent *parent);

    void ciHideWindow() override { DBaseWindow::ciHideWindow(); }
    void ciShowWindow() override { DBaseWindow::ciShowWindow(); }
    void ciWindowToFront() override { DBaseWindow::ciWindowToFront(); }
    int ciListenToInforms(unsigned short code, void *data) override { return DBaseWindow::ciListenToInforms(code, data); }
    void ciSetController(DcgBaseController *c) override { DBaseWindow::ciSetController(c); }

    void ciInitListView(LinkedList_t *failedList) override;
    void ciInsertItemToListView(FailedObjInfo *row) override;
    // Hides the window, tells the controller (3900) and deletes the window.
    int ciDestroyListView();

    DReasonListBox *ciGetListBox() const { return box; }

private:
    static void CloseCb(Widget, XtPointer data, XtPointer);
    DReasonListBox *box = nullptr;
};
