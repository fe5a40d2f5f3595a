// MotifLineForm (children placed in one row or one column by form attachments) and MotifSeparator (lines, spacers, draggable bars).
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motcomp.h"

class MotifSeparator;

class MotifLineForm : public MotifComponent {
public:
    // Without orientation.
    MotifLineForm(Widget parent, const char *name);
    MotifLineForm(MotifComponent *parent, const char *name, int margin);
    // orientation: 'R' row, 'C' column, ' ' none. Every form is managed at once.
    MotifLineForm(MotifComponent *parent, const char *name, char orientation, int margin);
    // Deletes every child wrapper.
    ~MotifLineForm() override;

    // Appends; a child that cannot be appended (no memory) stays the caller's.
    virtual MotifLineForm &operator+=(MotifComponent *child);
    // stretch: -2 the last child, -1 equal cells, else the child that takes the free space
    // (clamped to the children there are).
    virtual void Arrange(char orientation, int stretch);
    // With the form's orientation; a form without one is laid out as a row.
    virtual void Arrange(int stretch);
    // The child's index; a component that is no child stretches the first.
    virtual void Arrange(MotifComponent *child);
    virtual MotifSeparator *addSeparator(char style);
    virtual MotifSeparator *addSpace(int pixels);
    // n or f character heights in a column (or a form without orientation), widths in a row.
    virtual MotifSeparator *addCharSpace(int n);
    virtual MotifSeparator *addCharSpace(float f);
    virtual void setMargin(int margin);
    void setBorder(int border);
    void setBorderAndMargin(int border, int margin);
    virtual void addRowForm(MotifLineForm *&form, const char *name);
    virtual void addColumnForm(MotifLineForm *&form, const char *name);
    // Unmanages the children's widgets, which stay in the form, and deletes their wrappers; the
    // array is kept for reuse.
    virtual void clear();
    void setResizePolicy(int grow);

    char getOrientation() const { return orientation; }
    int getChildCount() const { return childCount; }
    int getChildCapacity() const { return childCapacity; }
    MotifComponent *getChild(int i) const { return i >= 0 && i < childCount ? children[i] : nullptr; }
    // The measured character cell (0 until the first character spacer).
    int getCharWidth() const { return charWidth; }
    int getCharHeight() const { return charHeight; }

protected:
    // For forms that decide their orientation in their own constructor.
    void createForm(Widget parent, int margin);
    MotifSeparator *appendSpacer(int pixels, const char *owner);

private:
    void measureCharacters(const char *labelName);

    MotifComponent **children = nullptr;
    XFontStruct *font = nullptr;
    char orientation = 0;
    int childCount = 0;
    int childCapacity = 0;
    int charWidth = 0;
    int charHeight = 0;
};

// Told about drags of a movable separator: phase 1 press, 2 motion with button 1, 3 release,
// with root-window coordinates.
typedef void (*MotifSeparatorMotion_t)(void *data, int phase, int xRoot, int yRoot);

class MotifSeparator : public MotifComponent {
public:
    // orientation 'R' gives a vertical separator, anything else a horizontal one; style 'S'
    // single line, 'D' double, 'N' none (a spacer), any other Motif's default.
    MotifSeparator(MotifComponent *parent, const char *name, char orientation, char style, int margin);
    ~MotifSeparator() override;
    void setMotionFunction(MotifSeparatorMotion_t function, void *data);
    void setMovingType(char on);
    char getMovingType() const { return moving; }
    Cursor getCursor() const { return cursor; }
    void SeparatorEventFunction(XEvent *event, char *continueFlag);
    static void SeparatorEventFunction_EF(Widget w, XtPointer data, XEvent *event, Boolean *continueFlag);

private:
    void dropCursor();

    char moving = 0;
    Cursor cursor = 0;
    char orientation = 0;
    MotifSeparatorMotion_t motionFunction = nullptr;
    void *motionData = nullptr;
};

// Xt needs a name for every widget; a null one counts as empty.
inline char *motWidgetName(const char *name) { return const_cast<char *>(name ? name : ""); }
