// The roots of the widget wrapper classes: MotifBasic (a name and a widget) and MotifComponent.
#pragma once
#include <X11/Intrinsic.h>

class MotifBasic {
public:
    explicit MotifBasic(const char *name);
    // Destroys a widget that is still set, and frees the name copy.
    virtual ~MotifBasic();
    virtual void manage();
    virtual void unmanage();
    virtual void setWidget(Widget w);

    const char *getName() const { return name; }
    Widget getWidget() const { return widget; }

protected:
    char *name = nullptr;  // private copy; null when none was given
    Widget widget = nullptr;  // null until a subclass creates it
};

// Every wrapper answers these twelve operations, in this order; subclasses append after
// className and never reorder them.
class MotifComponent : public MotifBasic {
public:
    MotifComponent();
    explicit MotifComponent(const char *name);
    // Forgets the widget without destroying it: only a dialog shell destroys widgets.
    ~MotifComponent() override;
    void manage() override;
    void unmanage() override;
    void setWidget(Widget w) override;
    virtual void widgetDestroyed();
    virtual int isManaged();
    virtual void map();
    virtual void unmap();
    virtual void sensitive();
    virtual void insensitive();
    virtual void activate();
    virtual const char *className();

    // Xt destroy callback with the component as client data; nothing in the framework registers
    // it, so a wrapper is not told when Xt destroys its widget.
    static void widgetDestroyedCallback(Widget w, XtPointer clientData, XtPointer callData);
    void installDestroyHandler();
    void setShadowThickness(int thickness);
    void setPosition(int x, int y);
};
