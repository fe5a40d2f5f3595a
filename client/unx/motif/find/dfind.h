// DFindDialog: the find criteria behind a selection window's find button: Filter applies them to the tree's engine, Search runs the dialog's own engine under a progress window and lists the matches in the results window.
#pragma once
#include <memory>
#include "client/unx/motif/shared/dbasewin.h"
#include "common/ut/dates.h"

class DFindResults;
class DHierArrayView;
class DcgFilterEngine;
class MotifIntField;
class MotifLabel;
class MotifOptionMenu;
class MotifTextLine;

// One date criterion as the dialog edits it.
struct DDateSpec {
    uint8_t dateMode = 0;
    nfDate dates[2] = {};       // from, to (mode 5)
    char title[41] = {};
    MotifLabel *label = nullptr;
};

enum { FIND_LINE_SIZE = 1024 };

class DFindDialog : public DBaseWindow {
public:
    // Builds the dialog over engine's tree, for owningWindow (which gets its status texts and
    // inform 4100), and shows it.
    static DFindDialog *ciCreateFindDialog(MotifComponent *parent, DBaseWindow *owningWindow, DcgFilterEngine *engine);
    // Deletes the results window and the dialog's own search engine.
    ~DFindDialog() override;
    int ciListenToInforms(unsigned short code, void *data) override;

    void ciSetDirListbox(DHierArrayView *view, unsigned int row);
    // The filter engine starts at node; none shows the working directory.
    void ciSetStartNode(void *node);
    // Resolves the start field in engine's tree: 1 with the start node of both engines set, else 0.
    int ciGetStartNode(DcgFilterEngine *engine);
    void ciPutSettings(DcgFilterEngine *engine);
    void ciGetInitialSettings();
    // out holds FIND_LINE_SIZE bytes.
    char *DateToString(DDateSpec *spec, char *out);

    // 0 once the search ran, -1 when another search is running.
    int HandleSearchButton();
    void HandleFilterButton();
    void HandleCancelButton();
    // -1 while another date dialog is open.
    int HandleSetDateButton(DDateSpec *spec);

    static void SearchButtonCb(Widget, XtPointer, XtPointer);
    static void FilterButtonCb(Widget, XtPointer, XtPointer);
    static void CancelButtonCb(Widget, XtPointer, XtPointer);
    static void SetModDateCb(Widget, XtPointer, XtPointer);
    static void SetAccDateCb(Widget, XtPointer, XtPointer);
    static void SetInsDateCb(Widget, XtPointer, XtPointer);
    static void StopActivityCb(Widget, XtPointer, XtPointer);
    static void SizeAdjustCb(char *text, void *data);
    static hvBool_t SearchActivityCb(char *path, unsigned int examined, unsigned int matched, void *dialog);

    // Search engines the dialogs made that are still alive (tests).
    static int ciSearchEngineCount();
    // Called at every progress update of a search (tests stop or press from here).
    static void ciSetActivityHook(void (*hook)(DFindDialog *, unsigned int examined));

    DcgFilterEngine *getFilterEngine() const { return filterEngine; }
    DcgFilterEngine *getSearchEngine() const { return searchEngine.get(); }
    DFindResults *getResultsWindow() const { return resultsWindow.get(); }
    DBaseWindow *getActivityWindow() const { return activityWindow.get(); }
    DBaseWindow *getOwningWindow() const { return owningWindow; }
    MotifTextLine *getStartField() const { return startField; }
    MotifTextLine *getNameField() const { return nameField; }
    MotifIntField *getSizeField() const { return sizeField; }
    MotifTextLine *getOwnerField() const { return ownerField; }
    MotifTextLine *getGroupField() const { return groupField; }
    MotifOptionMenu *getNameMenu() const { return nameMenu; }
    MotifOptionMenu *getSizeMenu() const { return sizeMenu; }
    MotifOptionMenu *getTypeMenu() const { return typeMenu; }
    DDateSpec *getDateSpec(int i) { return i == 0 ? &modDates : i == 1 ? &accDates : &insDates; }
    MotifLabel *getActivityLabel(int i) const { return i >= 0 && i < 3 ? activityLabels[i] : nullptr; }
    int getOwnerCriteria() const { return ownerCriteria; }
    void stop() { goOn = 0; }

private:
    DFindDialog(MotifComponent *parent, DcgFilterEngine *engine);
    void CreateSearchActivity();
    bool insertionDates() const;

    DBaseWindow *owningWindow = nullptr;
    std::unique_ptr<DBaseWindow> activityWindow;
    MotifComponent *parent = nullptr;
    DcgFilterEngine *filterEngine = nullptr;
    std::unique_ptr<DcgFilterEngine> searchEngine;
    std::unique_ptr<DFindResults> resultsWindow;
    int goOn = 0;
    DDateSpec modDates = {}, accDates = {}, insDates = {};
    MotifOptionMenu *nameMenu = nullptr, *sizeMenu = nullptr, *typeMenu = nullptr;
    MotifTextLine *startField = nullptr, *nameField = nullptr, *ownerField = nullptr, *groupField = nullptr;
    MotifIntField *sizeField = nullptr;
    MotifLabel *activityLabels[3] = {};
    DHierArrayView *dirView = nullptr;
    unsigned int dirRow = 0;
    int ownerCriteria = 0;
    int operationType = 0;
};
