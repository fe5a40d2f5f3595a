// DAuthorisationAccessWindow: the node's access rules as a five-column list with an entry form; Close writes the changes, Cancel drops them.
#pragma once
#include "client/unx/motif/dbasewin.h"

class DcgAuthorisationAccess;
class DcgAuthorisationAccessEntry;
class DLayoutWindow;
class DAuthListBox;
class MotifRadioBox;
class MotifTextLine;

class DAuthorisationAccessWindow : public DBaseWindow {
public:
    static DAuthorisationAccessWindow *ciCreateAuthorisationAccessWindow(MotifComponent *application, MotifComponent *owner);
    static void ciDeleteAuthorisationAccessWindow(DAuthorisationAccessWindow *window) { delete window; }
    // Stores the column widths in characters.
    ~DAuthorisationAccessWindow() override;

    void loadSelectionList();
    void refreshAll();
    void handleAddButton();
    void handleChangeButton();
    void handleDeleteButton();
    void handleLayoutButton();
    // Writes the changes; on a failure (already shown) the window stays with what is pending.
    void handleCloseButton();
    void handleCancelButton();
    void loadValuesFromSelected(int row);
    int getSelectedIndex();
    // A rule read from the form.
    DcgAuthorisationAccessEntry *entryFromForm();

    DcgAuthorisationAccess *ciModel() { return model; }
    DAuthListBox *ciList() { return list; }
    MotifTextLine *ciField(int i) { return i >= 0 && i < 4 ? fields[i] : nullptr; }
    MotifRadioBox *ciType() { return type; }
    DLayoutWindow *ciLayout() { return layout; }

private:
    DAuthorisationAccessWindow(MotifComponent *owner);
    static void button_cb(Widget, XtPointer, XtPointer);
    static void refresh_cb(void *self);
    static void selected_cb(void *self, int what);

    DcgAuthorisationAccess *model;
    DLayoutWindow *layout;
    MotifTextLine *fields[4];
    MotifRadioBox *type;
    DAuthListBox *list;
    MotifComponent *owner;
};
