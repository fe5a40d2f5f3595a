// MotifScrollbar and MotifScale: thin wrappers forwarding value changes and drags to one plain callback.
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motcomp.h"

typedef void (*MotifChangeCallback_t)(Widget w, void *data, void *callData);

class MotifScrollbar : public MotifComponent {
public:
    // orientation 'R' horizontal, 'C' vertical, any other Motif's default.
    MotifScrollbar(MotifComponent *parent, const char *name, char orientation);
    ~MotifScrollbar() override;
    // Maximum max(total, 1), slider and page max(size, 1), value position; the caller keeps
    // position <= total - size.
    void setScrollbar(int total, int size, int position);
    void setTotalSize(int total);
    void setBarSize(int size);
    void setBarPosition(int position);
    void setArrowIncrement(int increment);
    void setPageIncrement(int increment);
    int getBarPosition();
    void setChangeCallback(MotifChangeCallback_t function, void *data);
    void ValueChangeCB(Widget w, void *callData);
    static void value_change_cb(Widget w, XtPointer clientData, XtPointer callData);

private:
    MotifChangeCallback_t changeFunction = nullptr;
    void *changeData = nullptr;
};

class MotifScale : public MotifComponent {
public:
    // A display-only scale is insensitive.
    MotifScale(MotifComponent *parent, const char *name, char orientation, char showValue, char displayOnly);
    ~MotifScale() override;
    int getPosition();
    // Clamped into the scale's range.
    void setPosition(int value);
    void setChangeCallback(MotifChangeCallback_t function, void *data);
    void ValueChangeCB(Widget w, void *callData);
    static void value_change_cb(Widget w, XtPointer clientData, XtPointer callData);

private:
    MotifChangeCallback_t changeFunction = nullptr;
    void *changeData = nullptr;
};
