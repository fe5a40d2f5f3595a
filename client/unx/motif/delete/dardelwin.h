// DArchiveDeleteByTree: the archive-delete selection window: the frame over this node's archive tree, without options, with its own menu ids.
#pragma once
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/tree/dselwin.h"

// The menu ids of this window where they differ from the frame's.
enum {
    ARDELWIN_INFO = 8, ARDELWIN_EXPAND = 9, ARDELWIN_EXPAND_ALL = 10, ARDELWIN_COLLAPSE = 11,
    ARDELWIN_COLLAPSE_ALL = 12, ARDELWIN_LAYOUT = 15, ARDELWIN_SELECT = 16, ARDELWIN_DESELECT = 17
};

class DArchiveDeleteByTree : public DSelectionFrame, public ArchiveDeleteWindowIf {
public:
    static DArchiveDeleteByTree *ciCreateArchiveDeleteByTree(MotifComponent *parent, MotifComponent *unused);
    static int ciDestroyArchiveDeleteByTree(DArchiveDeleteByTree *window);
    ~DArchiveDeleteByTree() override = default;

    int ciListenToInforms(unsigned short code, void *data) override;
    void ciInitializeWindowItems() override {}
    void ciInitializeListboxes(DcgServerFileSystemTree *tree) override;
    // The same over any file-system tree.
    void installTree(DcgFileSystemTree *tree);
    void ciStatusMessage(char *text) override { DSelectionFrame::ciStatusMessage(text); }
    void ciUpdateFilterStatusButton(int active) override { DSelectionFrame::ciUpdateFilterStatusButton(active); }
    void ciHideWindow() override { DSelectionFrame::ciHideWindow(); }
    void ciShowWindow() override { DSelectionFrame::ciShowWindow(); }
    void ciWindowToFront() override { DSelectionFrame::ciWindowToFront(); }
    void ciSetController(DcgBaseController *c) override { DSelectionFrame::ciSetController(c); }

    void HandleArchiveDeleteButton() { HandleRunButton(); }
    void HandleArchiveDeleteEstimateButton() { HandleEstimateButton(); }
    void HandleArchiveDeleteCancelButton() { HandleCancelButton(); }
    // A menu entry of this window by its own id.
    void HandleMenuEntry(int id);

    static const DSelWindowConfig config;

protected:
    void addDrawingEngines(DcgFileSystemTree *tree) override;

private:
    DArchiveDeleteByTree(MotifComponent *parent, MotifApplication *app);
    static void menu_cb(Widget w, XtPointer data, XtPointer call);
};
