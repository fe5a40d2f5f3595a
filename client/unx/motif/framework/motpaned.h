// MotifPanedForm: two panes side by side or one above the other, sharing the space through a draggable separator.
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motlform.h"

class MotifPanedForm : public MotifLineForm {
public:
    // orientation 'R' side by side, any other one above the other; the split starts at 50.
    MotifPanedForm(MotifComponent *parent, const char *name, char orientation);
    ~MotifPanedForm() override;

    // 0 the left (upper) pane, 1 the other, else null.
    MotifLineForm *getForm(int pane) const;
    int getScaleValue() const { return splitValue; }
    // Limited to 25..75.
    void setScaleValue(int value);
    // phase 1 press, 2 motion, 3 release; root-window coordinates. A drag while the inner form
    // has no size is ignored.
    void SeparatorMotion(int phase, int x, int y);
    static void separator_motion_cb(void *data, int phase, int x, int y);
    // Applies the stored split limited to 1..99.
    void ScaleValueCB();
    static void scale_change_cb(Widget w, XtPointer clientData, XtPointer callData);

    MotifSeparator *getSeparator() const { return separator; }
    MotifLineForm *getInnerForm() const { return innerForm; }
    MotifLineForm *getOuterForm() const { return outerForm; }

private:
    void apply(int value);

    MotifSeparator *separator = nullptr;
    MotifLineForm *innerForm = nullptr;
    MotifLineForm *firstPane = nullptr;
    MotifLineForm *secondPane = nullptr;
    MotifLineForm *outerForm = nullptr;
    char orientation = 0;
    int splitValue = 0;
    int minimum = 0;
    int maximum = 0;
};
