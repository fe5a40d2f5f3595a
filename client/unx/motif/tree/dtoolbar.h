// DToolBar (a row of icon buttons under a window's menu) and DLayoutWindow (the dialog that shows, hides and sizes the columns of a window's views).
#pragma once
#include <memory>
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlform.h"

class DHierArrayView;
class DListArrayView;
class DcgColumnHeaderList;
class MotifArrowedInt;
class MotifToggleButton;

class DToolBar {
public:
    DToolBar(MotifLineForm *parent, void *data);
    ~DToolBar() = default;
    // A null data gives the callback the bar's own data.
    MotifIconButton *AddButton(const char *icon, const char *widgetName, XtCallbackProc callback, void *data);
    void Arrange();
    MotifLineForm *getRow() const { return row; }

private:
    MotifApplication *application = nullptr;
    MotifLineForm *row = nullptr;
    void *defaultData = nullptr;
};

struct DLayoutEntry {
    MotifToggleButton *visibleToggle = nullptr;  // none for the first column and where hiding is not allowed
    MotifArrowedInt *widthField = nullptr;
};

class DLayoutWindow : public DBaseWindow {
public:
    // The selection windows' form: the columns of the tree view and of the file list.
    DLayoutWindow(MotifComponent *parent, MotifApplication *app, DHierArrayView *dirView, DListArrayView *listView);
    // One column list edited directly; applyCallback after OK.
    DLayoutWindow(MotifComponent *parent, MotifApplication *app, DcgColumnHeaderList *columns, int titleMsg, int frameMsg,
                  hvBool_t allowHide, void (*applyCallback)(void *), void *applyData, const char *windowName,
                  const char *frameName);
    ~DLayoutWindow() override;

    // Shows the window with the columns' real state.
    void Popup();
    void handleOkButton();
    void handleCloseButton();
    static void ok_cb(Widget w, XtPointer data, XtPointer call);
    static void close_cb(Widget w, XtPointer data, XtPointer call);

    int getListCount() const { return listCount; }
    DLayoutEntry *getListEntries() const { return listEntries.get(); }
    int getCount() const { return count; }
    DLayoutEntry *getEntries() const { return entries.get(); }

    // The width fields' unit conversions and the load and store of one block.
    void reloadWidgets(DcgColumnHeaderList *columns, DLayoutEntry *entries, int count);
    void getColumnWidth(DcgColumnHeaderList *columns, DLayoutEntry *entries, int count);

private:
    void buttons(const char *helpName);
    void addView(MotifLineForm *form, DcgColumnHeaderList *columns, std::unique_ptr<DLayoutEntry[]> &entries,
                 int &count, const char *frameName, int frameMsg);

    DcgColumnHeaderList *columns = nullptr;
    MotifApplication *application = nullptr;
    DHierArrayView *dirView = nullptr;
    DListArrayView *listView = nullptr;
    std::unique_ptr<DLayoutEntry[]> dirEntries, listEntries, entries;
    int allowHide = 0;
    void *applyData = nullptr;
    void (*applyCallback)(void *) = nullptr;
    int dirCount = 0, listCount = 0, count = 0;
    int averageCharWidth = 0;
};
