// DArchiveByTree: the archive selection window: the frame over the client tree with the description row and the archive options record.
#pragma once
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/tree/dselwin.h"

class MotifPushButton;
class MotifTextLine;

class DArchiveByTree : public DSelectionFrame, public ArchiveWindowIf {
public:
    static DArchiveByTree *ciCreateArchiveByTree(MotifComponent *parent, MotifComponent *unused);
    static int ciDestroyArchiveByTree(DArchiveByTree *window);
    ~DArchiveByTree() override = default;

    void ciInitializeOptions(DcgArOptions options) override { this->options = options; }
    DcgArOptions ciGetOptions() override;
    void ciInitializeWindowItems() override;
    void ciInitializeListboxes(DcgClientFileSystemTree *tree) override;
    void ciStatusMessage(char *text) override { DSelectionFrame::ciStatusMessage(text); }
    void ciUpdateFilterStatusButton(int active) override { DSelectionFrame::ciUpdateFilterStatusButton(active); }
    int ciListenToInforms(unsigned short code, void *data) override;
    void ciHideWindow() override { DSelectionFrame::ciHideWindow(); }
    void ciShowWindow() override { DSelectionFrame::ciShowWindow(); }
    void ciWindowToFront() override { DSelectionFrame::ciWindowToFront(); }
    void ciSetController(DcgBaseController *c) override { DSelectionFrame::ciSetController(c); }

    // The archive options dialog over the record: copied back on OK only.
    void HandleOptionsButton() override;
    // The description selector: a pick puts its text into the field.
    void HandleDescriptionButton();
    MotifTextLine *getDescriptionField() const { return descriptionField; }
    MotifPushButton *getDescriptionButton() const { return descriptionButton; }

    static const DSelWindowConfig config;

private:
    DArchiveByTree(MotifComponent *parent, MotifApplication *app);
    static void description_cb(Widget w, XtPointer data, XtPointer call);

    DcgArOptions options = {};
    MotifTextLine *descriptionField = nullptr;
    MotifPushButton *descriptionButton = nullptr;
};
