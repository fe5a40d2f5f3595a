// DFilespaceDeleteDialog: the modal dialog that lists this node's file spaces on the server and hands the marked ones to the file-space delete controller.
#pragma once
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/shared/dbasewin.h"

class DcgBaseController;
class DcgServerFileSystemTree;
class MotifPushButton;

// The dialog's result word.
enum { FSDEL_DLG_OPEN = 0, FSDEL_DLG_CANCEL = 1, FSDEL_DLG_DELETE = 2 };

class DFilespaceDeleteDialog : public DDialog {
public:
    // 0 after Delete (3601 sent to the controller while the dialog is up), 101 after Cancel.
    // The window arguments are not used: the dialog lies over the application.
    static int ciDoFilespaceDelete(DcgBaseController *controller, DcgServerFileSystemTree *tree, MotifComponent *,
                                   MotifComponent *);
    ~DFilespaceDeleteDialog() override;

    void ciInitializeListboxes(DcgServerFileSystemTree *tree);
    void SetButtonSensitivity();
    void FileViewModified(DArrayView_ModifiedItem item);

    static void fileview_modified_cb(void *dialog, DArrayView_ModifiedItem item);
    static void cancel_button_cb(Widget, XtPointer, XtPointer);
    static void delete_button_cb(Widget, XtPointer, XtPointer);

    // Called once the dialog is shown, before each wait (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DFilespaceDeleteDialog *));

    DHierArrayView *getTreeView() const { return treeView; }
    MotifPushButton *getDeleteButton() const { return deleteButton; }
    MotifPushButton *getCancelButton() const { return cancelButton; }
    int getResult() const { return result; }

private:
    DFilespaceDeleteDialog(MotifComponent *parent, MotifApplication *application);

    DcgServerFileSystemTree *tree = nullptr;
    DcgBaseController *controller = nullptr;
    DHierArrayView *treeView = nullptr;
    int result = 0;
    MotifPushButton *deleteButton = nullptr;
    MotifPushButton *cancelButton = nullptr;
};
