// DSelectionFrame: what the five selection windows share: menu bar, tool bar, command row, the tree view and file list side by side, status row, layout settings, handlers and informs.
#pragma once
#include <memory>
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/shared/dbasewin.h"

class DListArrayView;
class DLayoutWindow;
class DObjInformation;
class DToolBar;
class DcgFileSystemTree;
class DcgFilterEngine;
class DFindDialog;
class MotifIconButton;
class MotifIconTextButton;
class MotifLabel;
class MotifLineForm;
class MotifMenu;
class MotifMenuEntry;
class MotifPanedForm;

// Menu entry ids of the selection windows.
enum {
    SELWIN_CUT = 0, SELWIN_COPY = 1, SELWIN_PASTE = 2, SELWIN_FIND = 3, SELWIN_CLOSE = 4, SELWIN_SORT_NAME = 5,
    SELWIN_SORT_SIZE = 6, SELWIN_SORT_DATE = 7, SELWIN_INFO = 10, SELWIN_EXPAND = 11, SELWIN_EXPAND_ALL = 12,
    SELWIN_COLLAPSE = 13, SELWIN_COLLAPSE_ALL = 14, SELWIN_LAYOUT = 17, SELWIN_SELECT = 18, SELWIN_DESELECT = 19
};

// The size of a selection window opened with nothing remembered, in thousandths of the screen
// each way.
enum { SELWIN_FIRST_SIZE = 667 };

// One file-list column: its settings name, title and kind.
struct DSelColumn {
    const char *key = nullptr;
    int title = 0;
    int kind = 0;
};

// What differs between the windows.
struct DSelWindowConfig {
    const char *shellName = nullptr;
    int titleMsg = 0;
    const char *shellIcon = nullptr;
    const char *prefix = nullptr;        // of the settings keys
    const char *infoName = nullptr, *findName = nullptr;
    const char *runName = nullptr, *runIcon = nullptr;
    int runLabel = 0, estimateLabel = 0;
    const char *optionsName = nullptr;   // none: no options button
    const char *filterName = nullptr;
    bool editEntries = false;            // cut, copy and paste enabled
    int helpMsg = 0;
    const char *helpKey = nullptr;
    int layoutTitle = 0;
    unsigned short runInform = 0, closeInform = 0, estimateInform = 0;
    const DSelColumn *columns = nullptr;
    int columnCount = 0;
    const char *secondRowName = nullptr; // none: no second command row
};

class DSelectionFrame : public DBaseWindow {
public:
    DSelectionFrame(MotifComponent *parent, MotifApplication *app, const DSelWindowConfig &config);
    // Writes the layout keys, then takes down what the frame made.
    ~DSelectionFrame() override;

    int ciListenToInforms(unsigned short code, void *data) override;
    // The steps of ciInitializeListboxes the windows share: the tree installed, the layout read,
    // the views filled and the window shown.
    void initializeListboxes(DcgFileSystemTree *tree);
    virtual void ciStatusMessage(char *text);
    virtual void ciUpdateFilterStatusButton(int active);

    // The frame's handlers, reached from widgets and tests alike.
    void HandleRunButton() { inform(config.runInform); }
    void HandleCancelButton() { inform(config.closeInform); }
    void HandleEstimateButton() { inform(config.estimateInform); }
    void HandleInfoButton();
    void HandleFindButton();
    // A window whose tree is rebuilt calls this with its other resets: the dialog and its search
    // engine work on the old tree. The next Find builds a new one.
    void ciDestroyFindDialog();
    DFindDialog *getFindDialog() const { return findDialog.get(); }
    void HandleFilterStatusButton();
    // The options button: the window's options dialog.
    virtual void HandleOptionsButton() {}
    void HandleMenu(int id);
    void SortFiles(int item);
    void SetButtonSensitivity();
    void UpdateSortMenu();
    void UpdateObjectDisplay();
    void UpdateFilterButtonStatus();
    void FileViewModified(int item);

    DHierArrayView *getTreeView() const { return treeView; }
    DListArrayView *getFileList() const { return fileList; }
    DLayoutWindow *getLayoutWindow() const { return layoutWindow.get(); }
    DObjInformation *getInfoWindow() const { return infoWindow.get(); }
    MotifMenu *getMenu() const { return menu; }
    MotifMenuEntry *getSortEntry(int i) const { return i >= 0 && i < 3 ? sortEntries[i] : nullptr; }
    MotifIconTextButton *getRunButton() const { return runButton; }
    MotifIconTextButton *getEstimateButton() const { return estimateButton; }
    MotifIconButton *getOptionsButton() const { return optionsButton; }
    MotifIconButton *getFilterButton() const { return filterButton; }
    MotifLabel *getCountLabel() const { return countLabel; }
    MotifLabel *getStatusLabel() const { return statusLabel; }
    MotifPanedForm *getPaned() const { return paned; }
    DcgFileSystemTree *getTree() const { return tree; }
    int getFilterActive() const { return filterActive; }
    const DSelWindowConfig &getConfig() const { return config; }

protected:
    // The command row, for the window's own items after the frame's.
    MotifLineForm *getCommandRow() const { return commandRow; }
    MotifLineForm *getSecondRow() const { return secondRow; }
    // The options button opens the window's dialog once the window has one.
    void enableOptionsButton();
    virtual void addDrawingEngines(DcgFileSystemTree *tree);
    // Lays the command row out once the window added its own items.
    void finishCommandRow();
    void inform(unsigned short code);

    static void run_cb(Widget, XtPointer, XtPointer);
    static void estimate_cb(Widget, XtPointer, XtPointer);
    static void info_cb(Widget, XtPointer, XtPointer);
    static void find_cb(Widget, XtPointer, XtPointer);
    static void select_cb(Widget, XtPointer, XtPointer);
    static void deselect_cb(Widget, XtPointer, XtPointer);
    static void filter_cb(Widget, XtPointer, XtPointer);
    static void options_cb(Widget, XtPointer, XtPointer);
    static void menu_cb(Widget, XtPointer, XtPointer);
    static void close_cb(Widget, XtPointer, XtPointer);
    static void fileview_modified_cb(void *window, DArrayView_ModifiedItem item);

    DSelWindowConfig config = {};
    MotifApplication *application = nullptr;
    DcgFileSystemTree *tree = nullptr;
    MotifMenu *menu = nullptr;
    MotifMenuEntry *sortEntries[3] = {};
    std::unique_ptr<DToolBar> toolBar;
    MotifIconTextButton *runButton = nullptr, *estimateButton = nullptr;
    MotifIconButton *optionsButton = nullptr;
    MotifLineForm *commandRow = nullptr;
    MotifLineForm *secondRow = nullptr;
    MotifPanedForm *paned = nullptr;
    DHierArrayView *treeView = nullptr;
    DListArrayView *fileList = nullptr;
    MotifLabel *countLabel = nullptr, *statusLabel = nullptr;
    MotifIconButton *filterButton = nullptr;
    std::unique_ptr<DObjInformation> infoWindow;
    std::unique_ptr<DLayoutWindow> layoutWindow;
    DcgFilterEngine *filterEngine = nullptr;
    int filterActive = 0;
    std::unique_ptr<DFindDialog> findDialog;
    // Layout read from the settings: the directory width, the file-list widths and visibility,
    // the divider.
    int dirWidth = 0;
    int widths[8] = {};
    int visible[8] = {};
    int divider = 0;
};
