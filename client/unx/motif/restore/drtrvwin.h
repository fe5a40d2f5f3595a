// DRetrieveByTree: the retrieve selection window: the frame over the archive tree, with the retrieve options edited through the restore options dialog.
#pragma once
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/tree/dselwin.h"

class DRetrieveByTree : public DSelectionFrame, public RetrieveWindowIf {
public:
    static DRetrieveByTree *ciCreateRetrieveByTree(MotifComponent *parent, MotifComponent *unused);
    static int ciDestroyRetrieveByTree(DRetrieveByTree *window);
    ~DRetrieveByTree() override = default;

    int ciListenToInforms(unsigned short code, void *data) override { return DSelectionFrame::ciListenToInforms(code, data); }
    void ciInitializeOptions(DcgRestOptions *o) override { options = o; }
    DcgRestOptions *ciGetOptions() override { return options; }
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

    void HandleRetrieveButton() { HandleRunButton(); }
    void HandleRetrieveEstimateButton() { HandleEstimateButton(); }
    void HandleRetrieveCancelButton() { HandleCancelButton(); }
    // The options dialog over a copy of the record; the record changes only on OK.
    void HandleRetrieveOptionsButton();

    static const DSelWindowConfig config;

protected:
    void addDrawingEngines(DcgFileSystemTree *tree) override;

private:
    DRetrieveByTree(MotifComponent *parent, MotifApplication *app);
    static void options_cb(Widget w, XtPointer data, XtPointer call);

    DcgRestOptions *options = nullptr;
};
