// The fixture of the view and selection-window tests: the catalogue, a settings store, a scripted client-like tree, the backup window over it, and clicks sent to the cell lists' windows.
#pragma once
#include "test/gui/guitest.h"
#include <string>
#include <vector>
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/backup/dbackwin.h"
#include "client/unx/motif/tree/dlistview.h"
#include "test/client/comgui/treefix.h"

// Keeps every inform the window passes on.
class InformLog : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return 0;
    }
    int count(unsigned short code) const;
    std::vector<unsigned short> codes;
};

// A window that only counts what the views send it.
class CountingWindow : public DBaseWindow {
public:
    CountingWindow() : DBaseWindow(hvGuiApp(), hvGuiApp(), "counting") {}
    int ciListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<unsigned short> codes;
};

class ViewTest : public GuiTest {
protected:
    DcgBaseDataServer store;
    ScriptTree *tree = nullptr;
    DBackupByTree *window = nullptr;
    InformLog log;
    void *machine = nullptr, *fs = nullptr;

    void SetUp() override;
    void TearDown() override;
    // The tree: host > /fs > /d1 (files /c 300, /a 100, /b 200), /d2 (/x, /y), /d3 (/z, /sub).
    void makeTree();
    // The backup window over the tree, with the layout read from the store.
    void openWindow();
    void closeWindow();

    DHierArrayView *treeView() { return window->getTreeView(); }
    DListArrayView *fileList() { return window->getFileList(); }
    static std::vector<std::string> rowNames(DArrayView *view);
    static int rowOf(DArrayView *view, const char *name);
    // The centre of a row part in the cell area: 's' selection, 't' expand symbol, 'f' folder,
    // 'n' the name.
    static void partCentre(DArrayView *view, int row, char part, int *x, int *y);
    // A press (and release) sent to the cell area's window; shift holds Shift.
    static void click(DArrayView *view, int x, int y, bool shift = false);
    static void clickPart(DArrayView *view, const char *name, char part, bool shift = false);
    // Press on one row's part, drag over the rows up to another, release there.
    static void drag(DArrayView *view, int fromRow, int toRow, char part, bool shift = false);
    // A press on the header at x (in content coordinates) and y.
    static void clickHeader(DArrayView *view, int x, int y);
    // The left edge and width of the visible column of that title.
    static bool columnOf(DArrayView *view, const char *title, int *left, int *width);
    hvSelState_t state(const char *name);
    void *nodeNamed(const char *name);
};
