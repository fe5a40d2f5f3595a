// MotifDrawingArea and MotifMultiIcon: self-painting areas over XmDrawingArea.
#include "client/unx/motif/framework/motdraw.h"
#include <Xm/Xm.h>
#include <cstdio>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motutil.h"

// Wraps an XmDrawingArea and passes its expose, resize, input and button-1 drag events through
// static callbacks to virtual handlers, which paint and then call the owner's plain functions. The
// window and graphics context are taken at the first expose, and the painting helpers return
// quietly until then. The icon variant builds on this: it loads one pixmap per state and replaces
// the expose and resize handlers to copy the current one, centred, into the area. Without a parent
// widget or an application no widget is made, so the later methods test for it.
MotifDrawingArea::MotifDrawingArea(MotifComponent *parent, const char *n, MotifApplication *app, int w, int h)
    : MotifComponent(n), application(app), width(Dimension(w)), height(Dimension(h)), minimumHeight(h)
{
    if (!parent || !parent->getWidget() || !app)
        return;
    // An area takes no keys and cannot show a focus highlight: Tab passes it by (an area that
    // holds widgets lets the focus reach them, operator+=).
    Widget area = XtVaCreateWidget(motWidgetName(name), xmDrawingAreaWidgetClass, parent->getWidget(), XmNcolormap,
                                   app->getColormap(), XmNheight, Dimension(h), XmNwidth, Dimension(w),
                                   XmNtraversalOn, False, nullptr);
    setWidget(area);
    // The object itself is the client data, stored as a MotifDrawingArea pointer, which is exactly
    // the type the static functions cast back to.
    XtAddCallback(area, XmNinputCallback, input_CB, this);
    XtAddCallback(area, XmNexposeCallback, expose_CB, this);
    XtAddCallback(area, XmNresizeCallback, resize_CB, this);
    // XmDrawingArea's input callback reports buttons and keys but not pointer motion, so drags
    // need an event handler of their own.
    XtAddEventHandler(area, Button1MotionMask, False, button1motion_EV, this);
    manage();
}

MotifDrawingArea::~MotifDrawingArea()
{
    // Children accepted by operator+= belong to the area, so nobody else may delete them.
    for (int i = 0; i < childCount; i++)
        delete children[i];
    MemCheckForDelete(children, "~MotifDrawingArea");
    delete[] children;
    children = nullptr;
    childCount = childCapacity = 0;
    Display *d = application ? application->getDisplay() : nullptr;
    if (d && pictureLoaded && picture)
        XFreePixmap(d, picture);
    if (d && gc)
        XFreeGC(d, gc);
}

// While a function is set here, the default fill in ExposeCallback is skipped; the function then
// has to paint whatever the picture does not cover.
void MotifDrawingArea::setExposeCallback(MotifAreaCallback_t f, void *data)
{
    exposeFunction = f;
    exposeData = data;
}

void MotifDrawingArea::setResizeCallback(MotifAreaCallback_t f, void *data)
{
    resizeFunction = f;
    resizeData = data;
}

void MotifDrawingArea::setInputCallback(MotifAreaCallback_t f, void *data)
{
    inputFunction = f;
    inputData = data;
}

// May be called at each expose: once the context exists it returns at once. Before the widget is
// realised XtWindow gives 0, so nothing is marked as made and a later call tries again.
void MotifDrawingArea::makeContext()
{
    if (contextMade || !widget || !application)
        return;
    window = XtWindow(widget);
    if (!window)
        return;
    // Through getPixelForIndex: in TrueColor mode the shared table's first entries stay unset.
    XGCValues values;
    values.foreground = application->getPixelForIndex(1);
    values.background = application->getPixelForIndex(0);
    // Every copy into the area comes from a pixmap, which has nothing hidden to expose: without
    // this each copy sends a NoExpose event back, thousands a second while a run's lights change.
    values.graphics_exposures = False;
    gc = XCreateGC(application->getDisplay(), window, GCForeground | GCBackground | GCGraphicsExposures, &values);
    contextMade = gc ? 1 : 0;
}

// Xt writes through these addresses in the resource's own size, so both members must stay of type
// Dimension.
void MotifDrawingArea::readSize()
{
    if (widget)
        XtVaGetValues(widget, XmNwidth, &width, XmNheight, &height, nullptr);
}

void MotifDrawingArea::ExposeCallback(Widget w, XmDrawingAreaCallbackStruct *call)
{
    makeContext();
    // The xexpose member is valid only for an Expose event. With any other event the built-in
    // painting is skipped, but the owner's function still runs.
    XExposeEvent *e = call && call->event && call->event->type == Expose ? &call->event->xexpose : nullptr;
    // The picture goes down first so that the owner's function can draw on top of it.
    if (pictureLoaded && e && contextMade)
        exposePicture(e);
    if (exposeFunction) {
        exposeFunction(w, exposeData, call);
        return;
    }
    if (!pictureLoaded && e && contextMade) {
        // The foreground is set again because the context is shared through getGC and may hold
        // another colour by now.
        XSetForeground(application->getDisplay(), gc, application->getPixelForIndex(1));
        XFillRectangle(application->getDisplay(), window, gc, e->x, e->y, unsigned(e->width), unsigned(e->height));
    }
}

void MotifDrawingArea::ResizeCallback(Widget w, XmDrawingAreaCallbackStruct *call)
{
    readSize();
    if (widget && int(height) < minimumHeight)
        XtVaSetValues(widget, XmNheight, Dimension(minimumHeight), nullptr);
    // The parent may grant another height than the one asked for, so the size is read again before
    // the owner sees it. With a minimum of 100, a resize to 60 asks for 100 and then stores what
    // was granted.
    readSize();
    if (resizeFunction)
        resizeFunction(w, resizeData, call);
}

void MotifDrawingArea::InputCallback(Widget w, XmDrawingAreaCallbackStruct *call)
{
    if (inputFunction)
        inputFunction(w, inputData, call);
}

int MotifDrawingArea::operator+=(MotifComponent *child)
{
    // The list starts empty and grows by ten: the first child allocates 10 places, the eleventh
    // 20. If the allocation fails, the old list is still intact.
    if (childCount == childCapacity) {
        MotifComponent **larger =
            new ("MotifDrawingArea:+=", "MotifComponent *", "larger list") MotifComponent *[childCapacity + 10];
        if (!larger) {
            std::fputs("new list is NULL\n", stderr);
            return -1;
        }
        for (int i = 0; i < childCount; i++)
            larger[i] = children[i];
        MemCheckForDelete(children, "MotifDrawingArea:+=/to_small_list");
        delete[] children;
        children = larger;
        childCapacity += 10;
    }
    children[childCount] = child;
    if (widget && childCount == 0)
        XtVaSetValues(widget, XmNtraversalOn, True, nullptr);
    return childCount++;
}

// Replaces the picture without painting it; it appears at the next expose. The old one is freed
// first, so a failed load leaves no picture. The area only grows to fit: at 100x50, an 80x70
// picture asks for 100x70.
void MotifDrawingArea::loadBackgroundPicture(const char *iconName)
{
    if (!application)
        return;
    if (pictureLoaded) {
        if (picture)
            XFreePixmap(application->getDisplay(), picture);
        picture = 0;
        pictureLoaded = 0;
    }
    int w = 0, h = 0;
    Pixmap p = MotUtilIconToPixmap(iconName, application, application->getDepth(), &w, &h);
    if (!p)
        return;
    picture = p;
    pictureWidth = w;
    pictureHeight = h;
    pictureLoaded = 1;
    readSize();
    if (widget && int(height) < h)
        XtVaSetValues(widget, XmNheight, Dimension(h), nullptr);
    if (widget && int(width) < w)
        XtVaSetValues(widget, XmNwidth, Dimension(w), nullptr);
    readSize();
}

void MotifDrawingArea::exposePicture(XExposeEvent *e)
{
    if (!e || !pictureLoaded || !picture || !gc || !window)
        return;
    // Source and target coordinates are the same, which pins the picture to the top left corner
    // and copies just the exposed part.
    XCopyArea(application->getDisplay(), picture, window, gc, e->x, e->y, unsigned(e->width), unsigned(e->height),
              e->x, e->y);
}

void MotifDrawingArea::expose_CB(Widget w, XtPointer clientData, XtPointer callData)
{
    static_cast<MotifDrawingArea *>(clientData)->ExposeCallback(w, static_cast<XmDrawingAreaCallbackStruct *>(callData));
}

void MotifDrawingArea::resize_CB(Widget w, XtPointer clientData, XtPointer callData)
{
    static_cast<MotifDrawingArea *>(clientData)->ResizeCallback(w, static_cast<XmDrawingAreaCallbackStruct *>(callData));
}

void MotifDrawingArea::input_CB(Widget w, XtPointer clientData, XtPointer callData)
{
    static_cast<MotifDrawingArea *>(clientData)->InputCallback(w, static_cast<XmDrawingAreaCallbackStruct *>(callData));
}

void MotifDrawingArea::button1motion_EV(Widget w, XtPointer clientData, XEvent *event, Boolean *)
{
    // This structure lives on the stack, so an input handler must not keep the pointer after it
    // returns.
    XmDrawingAreaCallbackStruct call;
    call.reason = XmCR_HELP;  // 1: the reason the owners expect for drag motion
    call.event = event;
    call.window = XtWindow(w);
    static_cast<MotifDrawingArea *>(clientData)->InputCallback(w, &call);
}

// Starts at 16x16, then takes the largest width and the largest height separately: icons of 32x16
// and 20x24 give 32x24.
MotifMultiIcon::MotifMultiIcon(MotifComponent *parent, const char *n, const char *const *names, int count,
                               MotifApplication *app)
    : MotifDrawingArea(parent, n, app, 16, 16), pixmaps(nullptr), iconCount(0), state(0), iconWidth(0), iconHeight(0)
{
    if (count < 1 || !names || !app)
        return;
    pixmaps = new ("MotifMultiIcon", "Pixmap", "icons") Pixmap[unsigned(count)];
    if (!pixmaps)
        return;
    iconCount = count;
    for (int i = 0; i < count; i++) {
        int w = 0, h = 0;
        // An icon that fails to load leaves 0 in its slot. The slot still counts as a state, so
        // the indexes keep matching the names, and painting skips it.
        pixmaps[i] = MotUtilIconToPixmap(names[i], app, app->getDepth(), &w, &h);
        if (w > iconWidth)
            iconWidth = w;
        if (h > iconHeight)
            iconHeight = h;
    }
    if (widget && iconWidth > 0 && iconHeight > 0)
        XtVaSetValues(widget, XmNwidth, Dimension(iconWidth), XmNheight, Dimension(iconHeight), nullptr);
}

MotifMultiIcon::~MotifMultiIcon()
{
    Display *d = application ? application->getDisplay() : nullptr;
    for (int i = 0; pixmaps && i < iconCount; i++)
        if (pixmaps[i] && d)
            XFreePixmap(d, pixmaps[i]);
    MemCheckForDelete(pixmaps, "~MotifMultiIcon");
    delete[] pixmaps;
    pixmaps = nullptr;
}

// Centres the icon box in the area: a 40x30 area with 32x24 icons copies to 4, 3.
void MotifMultiIcon::paintIcon()
{
    if (!window || !gc || !pixmaps || state < 0 || state >= iconCount || !pixmaps[state])
        return;
    // May start at a negative coordinate when the area is smaller than the icons.
    int x = (int(width) - iconWidth) / 2;
    int y = (int(height) - iconHeight) / 2;
    XCopyArea(application->getDisplay(), pixmaps[state], window, gc, 0, 0, unsigned(iconWidth), unsigned(iconHeight),
              x, y);
}

void MotifMultiIcon::fillAndPaint()
{
    if (!window || !gc)
        return;
    // The whole area is cleared first, otherwise pixels of an icon drawn at an earlier centre
    // would remain after a resize.
    XSetForeground(application->getDisplay(), gc, application->getPixelForIndex(0));
    XFillRectangle(application->getDisplay(), window, gc, 0, 0, width, height);
    paintIcon();
}

void MotifMultiIcon::setState(int i)
{
    if (i < 0 || i >= iconCount || !pixmaps || i == state)
        return;
    // Before the first expose only the index is stored, and that expose then paints the icon
    // chosen last.
    state = i;
    paintIcon();
}

void MotifMultiIcon::ExposeCallback(Widget, XmDrawingAreaCallbackStruct *)
{
    makeContext();
    fillAndPaint();
}

void MotifMultiIcon::ResizeCallback(Widget, XmDrawingAreaCallbackStruct *)
{
    // The size must be current before painting, since both the fill and the centring use it. No
    // context is made here, so a resize before the first expose paints nothing.
    readSize();
    if (widget && int(height) < minimumHeight)
        XtVaSetValues(widget, XmNheight, Dimension(minimumHeight), nullptr);
    readSize();
    fillAndPaint();
}
