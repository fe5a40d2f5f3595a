// MotifScrolledWindow and MotifNoteBook: page buttons, the page shown in a scrolled area, and the sizing at first appearance.
#include "client/unx/motif/framework/motnote.h"
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>
#include <cstdio>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motutil.h"

namespace {
const EventMask structureEvents = StructureNotifyMask | SubstructureNotifyMask;

Widget createScrolled(Widget parent, const char *name)
{
    Arg args[3];
    XtSetArg(args[0], XmNwidth, 300);
    XtSetArg(args[1], XmNheight, 300);
    XtSetArg(args[2], XmNscrollingPolicy, XmAUTOMATIC);
    return XmCreateScrolledWindow(parent, motWidgetName(name), args, 3);
}
}  // namespace

MotifScrolledWindow::MotifScrolledWindow(MotifComponent *parent, const char *n) : MotifComponent(n)
{
    if (!parent || !parent->getWidget())
        return;
    setWidget(createScrolled(parent->getWidget(), name));
    manage();
}

MotifScrolledWindow::~MotifScrolledWindow() {}

MotifNoteBook::MotifNoteBook(MotifComponent *parent, const char *n, int count)
    : MotifLineForm(parent, n, 'C', 5), scrolledWindow(nullptr), pages(nullptr), topButtons(nullptr),
      lowButtons(nullptr), buttonColumn(nullptr), pageForm(nullptr), firstMapPending(0), pageCount(0), activePage(-1),
      foreground(0), background(0), topShadow(0), bottomShadow(0)
{
    if (!widget)
        return;
    if (count < 1)
        count = 1;
    pages = new ("MotifNoteBook", "MotifNoteBookEntry", "pageP-array") MotifNoteBookEntry[count];
    if (!pages)
        return;
    const char *p = n ? n : "";
    char childName[MOT_LABEL_SIZE];
    addColumnForm(buttonColumn, nullptr);
    if (!buttonColumn)
        return;
    std::snprintf(childName, sizeof childName, "%s:topbuttons", p);
    topButtons = new ("MotifNoteBook", "MotifLineForm", "buttonform") MotifLineForm(buttonColumn, childName, 'R', 0);
    *buttonColumn += topButtons;
    std::snprintf(childName, sizeof childName, "%s:lowbuttons", p);
    lowButtons = new ("MotifNoteBook", "MotifLineForm", "buttonform") MotifLineForm(buttonColumn, childName, 'R', 0);
    *buttonColumn += lowButtons;
    addSpace(2);
    addSeparator('S');
    addSpace(2);
    scrolledWindow = new ("MotifNoteBook", "MotifScrolledWindow", "scrolled") MotifScrolledWindow(this, "Scrollwindow");
    *this += scrolledWindow;
    std::snprintf(childName, sizeof childName, "%s:pageform", p);
    pageForm = new ("MotifNoteBook", "MotifLineForm", "pageform") MotifLineForm(scrolledWindow, childName, 'C', 0);
    if (!topButtons || !lowButtons || !scrolledWindow || !pageForm)
        return;
    for (int i = 0; i < count; i++) {
        MotifLineForm *row = i % 2 == 0 ? topButtons : lowButtons;
        char label[32];
        std::snprintf(childName, sizeof childName, "%s:button:%d", p, i);
        std::snprintf(label, sizeof label, "%d", i);
        MotifPushButton *button = new ("MotifNoteBook", "MotifPushButton", "button")
            MotifPushButton(row, childName, label, page_button_cb, this);
        *row += button;
        if (button && button->getWidget())
            XtVaSetValues(button->getWidget(), XmNshadowThickness, 2, XmNmarginWidth, 2, XmNmarginHeight, 2, nullptr);
        std::snprintf(childName, sizeof childName, "%s:page:%d", p, i);
        MotifLineForm *page = new ("MotifNoteBook", "LineForm", "inner pageP form")
            MotifLineForm(pageForm, childName, 'C', 0);
        *pageForm += page;
        if (page)
            page->unmanage();
        pages[i].button = button;
        pages[i].page = page;
    }
    pageCount = count;
    if (pages[0].button && pages[0].button->getWidget())
        XtVaGetValues(pages[0].button->getWidget(), XmNforeground, &foreground, XmNbackground, &background,
                      XmNbottomShadowColor, &bottomShadow, XmNtopShadowColor, &topShadow, nullptr);
    topButtons->Arrange(-1);
    lowButtons->Arrange(-1);
    buttonColumn->Arrange(-1);
    MotifLineForm::Arrange(scrolledWindow);
    manage();
    firstMapPending = 1;
    XtAddEventHandler(widget, structureEvents, False, map_cb, this);
}

MotifNoteBook::~MotifNoteBook()
{
    // The widget outlives this wrapper: its handler must not reach a deleted notebook.
    if (widget)
        XtRemoveEventHandler(widget, structureEvents, False, map_cb, this);
    MemCheckForDelete(pages, "~MotifNoteBook/page_array");
    delete[] pages;
    pages = nullptr;
    delete pageForm;
    pageForm = nullptr;
    pageCount = 0;
}

void MotifNoteBook::setShadows(int page, Pixel top, Pixel bottom)
{
    MotifPushButton *b = pages[page].button;
    if (b && b->getWidget())
        XtVaSetValues(b->getWidget(), XmNbottomShadowColor, bottom, XmNtopShadowColor, top, nullptr);
}

void MotifNoteBook::setActivePage(int i)
{
    if (i < 0 || i >= pageCount || i == activePage || !pages[i].page)
        return;
    MotifLineForm *page = pages[i].page;
    if (activePage < 0) {
        activePage = i;
        page->setPosition(0, 0);
        page->manage();
        XmProcessTraversal(page->getWidget(), XmTRAVERSE_HOME);
    } else {
        setShadows(activePage, topShadow, bottomShadow);
        if (pages[activePage].page)
            pages[activePage].page->unmanage();
        page->setPosition(0, 0);
        page->manage();
        XmProcessTraversal(page->getWidget(), XmTRAVERSE_CURRENT);
    }
    activePage = i;
    // Shadows exchanged: the button looks pressed.
    setShadows(i, bottomShadow, topShadow);
}

void MotifNoteBook::setPageButton(int i, const char *text)
{
    if (i >= 0 && i < pageCount && pages[i].button)
        pages[i].button->setText(text);
}

void MotifNoteBook::setPageButton(int i, int message)
{
    if (i >= 0 && i < pageCount && pages[i].button)
        pages[i].button->setText(message);
}

MotifLineForm *MotifNoteBook::getPageForm(int i) const
{
    return i >= 0 && i < pageCount ? pages[i].page : nullptr;
}

void MotifNoteBook::Arrange()
{
    for (int i = 0; i < pageCount; i++) {
        MotifLineForm *page = pages[i].page;
        if (!page)
            continue;
        page->manage();
        page->Arrange(0);
        page->unmanage();
    }
    activePage = -1;
}

void MotifNoteBook::page_button_cb(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifNoteBook *>(clientData)->PageButtonCB(w, callData);
}

void MotifNoteBook::PageButtonCB(Widget w, XtPointer)
{
    for (int i = 0; i < pageCount; i++)
        if (pages[i].button && pages[i].button->getWidget() == w) {
            setActivePage(i);
            return;
        }
}

void MotifNoteBook::map_cb(Widget w, XtPointer clientData, XEvent *event, Boolean *)
{
    if (clientData)
        static_cast<MotifNoteBook *>(clientData)->MapCB(w, event);
}

void MotifNoteBook::MapCB(Widget, XEvent *)
{
    if (!firstMapPending || !pageForm || !pageForm->getWidget() || !scrolledWindow || !scrolledWindow->getWidget())
        return;
    firstMapPending = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(pageForm->getWidget(), XmNwidth, &width, XmNheight, &height, nullptr);
    for (int i = 0; i < pageCount; i++) {
        if (!pages[i].page || !pages[i].page->getWidget())
            continue;
        Dimension w = 0, h = 0;
        XtVaGetValues(pages[i].page->getWidget(), XmNwidth, &w, XmNheight, &h, nullptr);
        if (w > width)
            width = w;
        if (h > height)
            height = h;
    }
    XtVaSetValues(pageForm->getWidget(), XmNwidth, width, XmNheight, height, XmNnoResize, True, XmNresizePolicy,
                  XmRESIZE_NONE, nullptr);
    for (int i = 0; i < pageCount; i++)
        if (pages[i].page && pages[i].page->getWidget())
            XtVaSetValues(pages[i].page->getWidget(), XmNwidth, width, XmNheight, height, XmNnoResize, True,
                          XmNresizePolicy, XmRESIZE_NONE, nullptr);
    Widget scrolled = scrolledWindow->getWidget();
    Widget vertical = nullptr, horizontal = nullptr;
    XtVaGetValues(scrolled, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar, &horizontal, nullptr);
    Dimension barWidth = 20, barHeight = 20;
    if (vertical)
        XtVaGetValues(vertical, XmNwidth, &barWidth, nullptr);
    if (horizontal)
        XtVaGetValues(horizontal, XmNheight, &barHeight, nullptr);
    Screen *screen = XtScreen(scrolled);
    int widthLimit = WidthOfScreen(screen) * 80 / 100;
    int heightLimit = HeightOfScreen(screen) * 60 / 100;
    int w = width < widthLimit ? width + barWidth : widthLimit;
    int h = height < heightLimit ? height + barHeight : heightLimit;
    XtVaSetValues(scrolled, XmNwidth, Dimension(w), XmNheight, Dimension(h), nullptr);
}
