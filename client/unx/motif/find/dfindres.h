// DFindResults: the files the last search matched, one row per file with its path; marks made here are the tree's marks and the selection window's views redraw with them.
#pragma once
#include <memory>
#include <vector>
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/tree/lists/dsort.h"

class DFindDialog;
class DLayoutWindow;
class DListArrayView;
class DObjInformation;
class DToolBar;
class DcgFilterEngine;
class MotifLabel;
class MotifMenu;
class MotifMenuEntry;

// Menu ids of the results window; 12 (toggle every mark) has no entry.
enum {
    FINDRES_FIND = 3, FINDRES_CLOSE = 4, FINDRES_SORT_NAME = 5, FINDRES_SORT_SIZE = 6, FINDRES_SORT_DATE = 7,
    FINDRES_INFO = 8, FINDRES_LAYOUT = 9, FINDRES_MARK = 10, FINDRES_UNMARK = 11, FINDRES_TOGGLE = 12
};

class DFindResults : public DBaseWindow {
public:
    // Over the application, for owningWindow (which gets inform 4100), shown at the geometry
    // kept under "FindResults".
    static DFindResults *ciCreateFindResults(MotifComponent *parent, DBaseWindow *owningWindow, DcgFilterEngine *engine);
    ~DFindResults() override;
    int ciListenToInforms(unsigned short code, void *data) override;

    void ciSetFinder(DFindDialog *f) { finder = f; }
    void ciSetDirListbox(DHierArrayView *view);
    // Installs the engine's tree and fills the list from its start node.
    void ciSetFilterEngine(DcgFilterEngine *engine);
    void FillListbox();
    void SortFiles(DSortNodeSortingItem item);
    void UpdateSortMenu();
    void RefreshAll();
    void MenuSelected(int id);
    void HandleCloseButton();
    void HandleInfoButton();
    void HandleFindButton();
    void HandleToggleButton();
    void FileviewModified(DArrayView_ModifiedItem kind);

    static void CloseButtonCb(Widget, XtPointer, XtPointer);
    static void InfoButtonCb(Widget, XtPointer, XtPointer);
    static void FindButtonCb(Widget, XtPointer, XtPointer);
    static void SelectButtonCb(Widget, XtPointer, XtPointer);
    static void DeselectButtonCb(Widget, XtPointer, XtPointer);
    static void MenuCb(Widget, XtPointer, XtPointer);
    static void RefreshLayoutCb(void *window);
    static void FileviewModifiedCb(void *window, DArrayView_ModifiedItem kind);

    DListArrayView *getListView() const { return listView; }
    MotifLabel *getCountLabel() const { return countLabel; }
    MotifMenu *getMenu() const { return menu; }
    MotifMenuEntry *getSortEntry(int i) const { return i == 0 ? nameSortEntry : i == 1 ? sizeSortEntry : dateSortEntry; }
    DLayoutWindow *getLayoutWindow() const { return layoutWindow.get(); }
    int getRowCount() const { return rowCount; }
    const SortBaseMode &getSortMode() const { return sortMode; }

private:
    DFindResults(MotifComponent *parent, DcgFilterEngine *engine);
    void UnsetMatches(void *node);
    void ToggleSelection(void *node);
    void inform4100();

    DFindDialog *finder = nullptr;
    DcgFilterEngine *engine = nullptr;
    DcgBaseTree *tree = nullptr;
    void *startNode = nullptr;
    DBaseWindow *owningWindow = nullptr;
    std::unique_ptr<DLayoutWindow> layoutWindow;
    DHierArrayView *dirView = nullptr;
    DListArrayView *listView = nullptr;
    std::unique_ptr<DObjInformation> infoWindow;
    std::unique_ptr<DToolBar> toolBar;
    int rowCount = 0;
    // The rows' nodes in the order shown; kept between fills so that a refill reuses its room.
    std::vector<void *> sorter;
    SortBaseMode sortMode = {};
    MotifApplication *application = nullptr;
    MotifMenu *menu = nullptr;
    MotifMenuEntry *nameSortEntry = nullptr, *dateSortEntry = nullptr, *sizeSortEntry = nullptr;
    MotifLabel *countLabel = nullptr;
};
