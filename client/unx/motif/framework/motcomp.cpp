// MotifBasic and MotifComponent: the wrapper roots every widget class of the framework derives from.
#include "client/unx/motif/framework/motcomp.h"
#include <Xm/Xm.h>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"

// Keeps a private copy of a name together with a widget handle, and wraps the toolkit calls made
// on that handle. MotifBasic destroys a widget still set when it goes, whereas MotifComponent
// clears the handle first and so leaves the widget alive. MotifComponent's widget operations do
// nothing while the handle is null, so they can be called before a subclass has set it.
MotifBasic::MotifBasic(const char *n) : name(nullptr), widget(nullptr)
{
    if (n) {
        std::size_t len = std::strlen(n) + 1;
        name = new ("MotifBasic", "char", "_name") char[len];
        // Without memory the name stays null, just as when none was given.
        if (name)
            std::memcpy(name, n, len);
    }
}

MotifBasic::~MotifBasic()
{
    if (widget)
        XtDestroyWidget(widget);
    widget = nullptr;
    MemCheckForDelete(name, "~MotifBasic");
    delete[] name;
    name = nullptr;
}

// Hands the widget on untested, so it must be set first; the override below tests it.
void MotifBasic::manage() { XtManageChild(widget); }
void MotifBasic::unmanage() { XtUnmanageChild(widget); }
void MotifBasic::setWidget(Widget w) { widget = w; }

MotifComponent::MotifComponent() : MotifBasic(nullptr) {}
MotifComponent::MotifComponent(const char *n) : MotifBasic(n) {}

MotifComponent::~MotifComponent()
{
    // Runs before ~MotifBasic, which would otherwise destroy the widget. The name is still freed
    // there.
    widget = nullptr;
}

void MotifComponent::manage()
{
    if (widget)
        XtManageChild(widget);
}

void MotifComponent::unmanage()
{
    if (widget)
        XtUnmanageChild(widget);
}

void MotifComponent::setWidget(Widget w) { widget = w; }
void MotifComponent::widgetDestroyed() { widget = nullptr; }

int MotifComponent::isManaged()
{
    return widget ? (XtIsManaged(widget) ? 1 : 0) : 0;
}

void MotifComponent::map()
{
    // A widget has no window until it is realised, and XMapWindow needs one.
    if (widget && XtWindow(widget))
        XMapWindow(XtDisplay(widget), XtWindow(widget));
}

void MotifComponent::unmap()
{
    if (widget && XtWindow(widget))
        XUnmapWindow(XtDisplay(widget), XtWindow(widget));
}

void MotifComponent::sensitive()
{
    if (widget)
        XtSetSensitive(widget, True);
}

void MotifComponent::insensitive()
{
    if (widget)
        XtSetSensitive(widget, False);
}

void MotifComponent::activate()
{
    if (widget)
        XmProcessTraversal(widget, XmTRAVERSE_CURRENT);
}

const char *MotifComponent::className() { return "MotifComponent"; }

void MotifComponent::widgetDestroyedCallback(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifComponent *>(clientData)->widgetDestroyed();
}

void MotifComponent::installDestroyHandler() {}

void MotifComponent::setShadowThickness(int thickness)
{
    if (widget)
        XtVaSetValues(widget, XmNshadowThickness, thickness, nullptr);
}

void MotifComponent::setPosition(int x, int y)
{
    if (widget)
        XtVaSetValues(widget, XmNx, x, XmNy, y, nullptr);
}
