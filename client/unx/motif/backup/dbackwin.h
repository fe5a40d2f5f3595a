// DBackupByTree: the backup selection window: the frame over the client tree with the kind-of-backup choice and the backup options record.
#pragma once
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/tree/dselwin.h"

class MotifOptionMenu;

class DBackupByTree : public DSelectionFrame, public BackupWindowIf {
public:
    static DBackupByTree *ciCreateBackupByTree(MotifComponent *parent, MotifComponent *unused);
    static int ciDestroyBackupByTree(DBackupByTree *window);
    ~DBackupByTree() override = default;

    void ciInitializeOptions(DcgBaOptions options) override;
    DcgBaOptions ciGetOptions() override { return options; }
    void ciInitializeWindowItems() override;
    void ciInitializeListboxes(DcgClientFileSystemTree *tree) override;
    void ciStatusMessage(char *text) override { DSelectionFrame::ciStatusMessage(text); }
    void ciUpdateFilterStatusButton(int active) override { DSelectionFrame::ciUpdateFilterStatusButton(active); }
    int ciListenToInforms(unsigned short code, void *data) override { return DSelectionFrame::ciListenToInforms(code, data); }
    void ciHideWindow() override { DSelectionFrame::ciHideWindow(); }
    void ciShowWindow() override { DSelectionFrame::ciShowWindow(); }
    void ciWindowToFront() override { DSelectionFrame::ciWindowToFront(); }
    void ciSetController(DcgBaseController *c) override { DSelectionFrame::ciSetController(c); }

    void OptionMenuChanged();
    // The backup options dialog over the window's record: copied back on OK only.
    void HandleOptionsButton() override;
    MotifOptionMenu *getKindMenu() const { return kindMenu; }

    static const DSelWindowConfig config;

private:
    DBackupByTree(MotifComponent *parent, MotifApplication *app);
    static void option_menu_cb(Widget w, XtPointer data, XtPointer call);

    DcgBaOptions options = {};
    MotifOptionMenu *kindMenu = nullptr;
    int kindsFilled = 0;
};
