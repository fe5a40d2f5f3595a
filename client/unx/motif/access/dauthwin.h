// DAuthorisationAccessWindow: the node's access rules as a five-column list with an entry form; Close writes the changes, Cancel drops them.
#pragma once
#include <memory>
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/tree/dlistbox.h"

class DcgAuthorisationAccess;
class DcgAuthorisationAccessEntry;
class DLayoutWindow;
class MotifRadioBox;
class MotifTextLine;

class DAuthListBox;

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

    DcgAuthorisationAccess *ciModel() { return model.get(); }
    DAuthListBox *ciList() { return list; }
    MotifTextLine *ciField(int i) { return i >= 0 && i < 4 ? fields[i] : nullptr; }
    MotifRadioBox *ciType() { return type; }
    DLayoutWindow *ciLayout() { return layout.get(); }

private:
    DAuthorisationAccessWindow(MotifComponent *owner);
    static void button_cb(Widget, XtPointer, XtPointer);
    static void refresh_cb(void *self);
    static void selected_cb(void *self, int what);

    std::unique_ptr<DcgAuthorisationAccess> model;
    std::unique_ptr<DLayoutWindow> layout;
    MotifTextLine *fields[4] = {};
    MotifRadioBox *type = nullptr;
    DAuthListBox *list = nullptr;
    MotifComponent *owner = nullptr;
};

// The rule list: one highlighted row at most, and the form follows it.
class DAuthListBox : public DListBox {
public:
    DAuthListBox(MotifComponent *parent, MotifApplication *app, DAuthorisationAccessWindow *w)
        : DListBox(parent, "res2301", app, -1, -1), window(w)
    {
    }
    void ciInitialize(DBaseWindow *) override {}
    void ClickCell(void *, int index, int mode) override
    {
        // Drag extension does not select more rows.
        if (mode == 2 || mode == 3 || index < 0 || index >= numberOfCells || getHighlight(index))
            return;
        for (int i = 0; i < numberOfCells; i++)
            if (getHighlight(i)) {
                setHighlight(i, 0);
                refreshCell(i);
            }
        setHighlight(index, 1);
        refreshCell(index);
        loadSelected(index);
    }
    void DrawCellContents(void *data, Range *rect, DDrawOptions options, MotifDrawingContext *c,
                          DcgColumnHeaderList *cols) override;
    int cellCount() const { return numberOfCells; }

private:
    void loadSelected(int index);
    DAuthorisationAccessWindow *window = nullptr;
};

