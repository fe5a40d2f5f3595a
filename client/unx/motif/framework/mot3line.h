// Motif3LinePushButton: the hub's large button, a push button (icon or blank) beside a column of three text lines.
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motlform.h"

class Motif3LinePushButton : public MotifLineForm {
public:
    // A blank push button beside three texts.
    Motif3LinePushButton(MotifComponent *parent, const char *name, const char *line1, const char *line2,
                         const char *line3, XtCallbackProc callback, XtPointer data);
    Motif3LinePushButton(MotifComponent *parent, const char *name, MotifApplication *application,
                         const char *iconName, const char *line1, const char *line2, const char *line3,
                         XtCallbackProc callback, XtPointer data);
    Motif3LinePushButton(MotifComponent *parent, const char *name, MotifApplication *application,
                         const char *iconName, int line1, int line2, int line3, XtCallbackProc callback,
                         XtPointer data);
    // Normal, armed and insensitive pictures.
    Motif3LinePushButton(MotifComponent *parent, const char *name, MotifApplication *application,
                         const char *normalIcon, const char *armedIcon, const char *insensitiveIcon, int line1,
                         int line2, int line3, XtCallbackProc callback, XtPointer data);
    // The button and the text form are children of the line forms, which delete them.
    ~Motif3LinePushButton() override;

    // Lines 0 to 2; only the part before a newline shows. Other numbers are ignored.
    void setText(int line, const char *text);
    void setCallback(XtCallbackProc callback, XtPointer data);

    MotifPushButton *getButton() const { return button; }
    MotifLineForm *getTextForm() const { return textForm; }
    MotifLabel *getLine(int i) const { return i >= 0 && i < 3 ? labels[i] : nullptr; }

private:
    void addLines(const char *const lines[3], const char *const purposes[3]);
    MotifLineForm *addButtonColumn();
    void finishIconRow(MotifApplication *application);

    MotifPushButton *button = nullptr;
    MotifLineForm *textForm = nullptr;
    MotifLabel *labels[3] = {};
    XtCallbackProc callback = nullptr;
    XtPointer clientData = nullptr;
};
