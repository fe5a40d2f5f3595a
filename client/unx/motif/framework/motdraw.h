// MotifDrawingArea (a self-painting area with plain or virtual expose, resize and input handling) and MotifMultiIcon (one of several icons by state).
#pragma once
#include <X11/Intrinsic.h>
#include <Xm/DrawingA.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motcomp.h"

typedef void (*MotifAreaCallback_t)(Widget w, void *data, void *callData);

class MotifDrawingArea : public MotifComponent {
public:
    MotifDrawingArea(MotifComponent *parent, const char *name, MotifApplication *application, int width, int height);
    // Deletes the children, frees the picture and the graphics context.
    ~MotifDrawingArea() override;

    // A subclass replaces the whole handling of the event, plain callback included.
    virtual void ExposeCallback(Widget w, XmDrawingAreaCallbackStruct *call);
    virtual void ResizeCallback(Widget w, XmDrawingAreaCallbackStruct *call);
    virtual void InputCallback(Widget w, XmDrawingAreaCallbackStruct *call);

    // A null function switches the callback off.
    void setExposeCallback(MotifAreaCallback_t function, void *data);
    void setResizeCallback(MotifAreaCallback_t function, void *data);
    void setInputCallback(MotifAreaCallback_t function, void *data);
    // Takes effect at the next resize.
    void setMinimumHeight(int h) { minimumHeight = h; }
    // The child's index, or -1 when the list could not grow (the child stays the caller's).
    int operator+=(MotifComponent *child);
    void loadBackgroundPicture(const char *iconName);
    // Only after a picture is loaded and the area was exposed once.
    void exposePicture(XExposeEvent *event);

    static void expose_CB(Widget w, XtPointer clientData, XtPointer callData);
    static void resize_CB(Widget w, XtPointer clientData, XtPointer callData);
    static void input_CB(Widget w, XtPointer clientData, XtPointer callData);
    static void button1motion_EV(Widget w, XtPointer clientData, XEvent *event, Boolean *continueFlag);

    MotifApplication *getApplication() const { return application; }
    Window getWindow() const { return window; }
    GC getGC() const { return gc; }
    int getAreaWidth() const { return width; }
    int getAreaHeight() const { return height; }
    int getMinimumHeight() const { return minimumHeight; }
    int getChildCount() const { return childCount; }
    int getChildCapacity() const { return childCapacity; }
    bool hasPicture() const { return pictureLoaded != 0; }
    int getPictureWidth() const { return pictureWidth; }
    int getPictureHeight() const { return pictureHeight; }

protected:
    // Takes the window and creates the context at the first expose.
    void makeContext();
    void readSize();

    MotifApplication *application{};
    Dimension width{};
    Dimension height{};
    Window window{};
    int contextMade{};
    GC gc{};
    int minimumHeight{};
    MotifAreaCallback_t exposeFunction{};
    MotifAreaCallback_t inputFunction{};
    MotifAreaCallback_t resizeFunction{};
    MotifComponent **children{};
    void *exposeData{};
    void *inputData{};
    void *resizeData{};
    char pictureLoaded{};
    Pixmap picture{};
    int pictureWidth{};
    int pictureHeight{};
    int childCount{};
    int childCapacity{};
};

class MotifMultiIcon : public MotifDrawingArea {
public:
    MotifMultiIcon(MotifComponent *parent, const char *name, const char *const *iconNames, int iconCount,
                   MotifApplication *application);
    ~MotifMultiIcon() override;
    void ExposeCallback(Widget w, XmDrawingAreaCallbackStruct *call) override;
    void ResizeCallback(Widget w, XmDrawingAreaCallbackStruct *call) override;
    // Negative, too large and current indexes change nothing.
    void setState(int i);

    int getState() const { return state; }
    int getIconCount() const { return iconCount; }
    int getIconWidth() const { return iconWidth; }
    int getIconHeight() const { return iconHeight; }
    Pixmap getPixmap(int i) const { return pixmaps && i >= 0 && i < iconCount ? pixmaps[i] : 0; }

private:
    void fillAndPaint();
    void paintIcon();

    Pixmap *pixmaps = nullptr;
    int iconCount = 0;
    int state = 0;
    int iconWidth = 0;
    int iconHeight = 0;
};
