// DRestartableDialog: the restores the server keeps as restartable, to restart one, delete one or leave.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/tree/dlistbox.h"

class MotifPushButton;
struct LinkedList_t;

class DRestartableDialog : public DDialog {
public:
    explicit DRestartableDialog(MotifComponent *parent);
    ~DRestartableDialog() override;
    // Rows are RestartSessionRow records (the caller's). 0 restart and 923 delete, each with the
    // highlighted row's index in *index; 101 cancel. The components are not used.
    static int ciDoRestartable(MotifComponent *, MotifComponent *, LinkedList_t *rows, unsigned int *index);
    void ciInitializeListboxes(LinkedList_t *rows);
    // Restart and Delete only while exactly one row is highlighted.
    void SetButtonSensitivity();
    // Called once the dialog is shown, before it waits (tests answer it from here).
    static void ciSetShownHook(void (*hook)(DRestartableDialog *));
    DRestartableListBox *ciList() const { return list; }
    MotifPushButton *ciRestartButton() const { return restartButton; }
    MotifPushButton *ciDeleteButton() const { return deleteButton; }

private:
    static void fileview_modified_cb(void *data, DListBox_ModifiedItem what);
    static void cancel_cb(Widget, XtPointer data, XtPointer);
    static void restart_cb(Widget, XtPointer data, XtPointer);
    static void delete_cb(Widget, XtPointer data, XtPointer);
    DRestartableListBox *list = nullptr;
    MotifPushButton *deleteButton = nullptr;
    MotifPushButton *restartButton = nullptr;
    int result = 0;   // 0 open, 1 cancel, 2 restart, 3 delete
};
