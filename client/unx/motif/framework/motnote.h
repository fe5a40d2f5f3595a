// MotifScrolledWindow (an automatic scrolled window) and MotifNoteBook (pages shown one at a time under two rows of page buttons).
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlform.h"

class MotifScrolledWindow : public MotifComponent {
public:
    // 300 × 300 with automatic scrolling.
    MotifScrolledWindow(MotifComponent *parent, const char *name);
    ~MotifScrolledWindow() override;
};

struct MotifNoteBookEntry {
    MotifPushButton *button = nullptr;
    MotifLineForm *page = nullptr;
};

class MotifNoteBook : public MotifLineForm {
public:
    // Buttons of even pages in the upper row, of odd pages in the lower one; fewer than one page
    // gives one. At its first appearance every page takes the size of the largest, and the
    // scrolled area fits it within 80 % of the screen's width and 60 % of its height.
    MotifNoteBook(MotifComponent *parent, const char *name, int pages);
    // Deletes the page form, which no container owns, and with it the pages.
    ~MotifNoteBook() override;

    // Out of range, or the page already shown: nothing.
    void setActivePage(int page);
    void setPageButton(int page, const char *text);
    void setPageButton(int page, int message);
    // Null out of range.
    MotifLineForm *getPageForm(int page) const;
    using MotifLineForm::Arrange;
    // Lays out every page again; none is shown afterwards.
    void Arrange();
    static void page_button_cb(Widget w, XtPointer clientData, XtPointer callData);
    void PageButtonCB(Widget w, XtPointer callData);
    static void map_cb(Widget w, XtPointer clientData, XEvent *event, Boolean *continueFlag);
    void MapCB(Widget w, XEvent *event);

    int getPageCount() const { return pageCount; }
    int getActivePage() const { return activePage; }
    MotifPushButton *getPageButton(int page) const { return page >= 0 && page < pageCount ? pages[page].button : nullptr; }
    MotifScrolledWindow *getScrolledWindow() const { return scrolledWindow; }
    MotifLineForm *getPagesForm() const { return pageForm; }
    Pixel getTopShadow() const { return topShadow; }
    Pixel getBottomShadow() const { return bottomShadow; }

private:
    void setShadows(int page, Pixel top, Pixel bottom);

    MotifScrolledWindow *scrolledWindow = nullptr;
    MotifNoteBookEntry *pages = nullptr;
    MotifLineForm *topButtons = nullptr;
    MotifLineForm *lowButtons = nullptr;
    MotifLineForm *buttonColumn = nullptr;
    MotifLineForm *pageForm = nullptr;
    char firstMapPending = 0;
    int pageCount = 0;
    int activePage = 0;
    Pixel foreground = 0;
    Pixel background = 0;
    Pixel topShadow = 0;
    Pixel bottomShadow = 0;
};
