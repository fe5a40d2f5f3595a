// MotifLabel (one line of text), MotifIcon (a picture of the icon library) and MotifMultiLineLabel (a text broken into a column of labels).
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motcomp.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motutil.h"

class MotifLabel : public MotifComponent {
public:
    // The whole text goes to the widget, newlines included; the stored text starts empty.
    MotifLabel(Widget parent, const char *name, const char *text);
    MotifLabel(MotifComponent *parent, const char *name, const char *text);
    // alignment 'L', 'C', 'R'; any other character leaves Motif's default.
    MotifLabel(MotifComponent *parent, const char *name, const char *text, char alignment);
    MotifLabel(MotifComponent *parent, const char *name, int message, char alignment);
    ~MotifLabel() override;

    // Stores the whole text (cut to the buffer at a character boundary) and shows the part
    // before the first newline.
    void setLabel(const char *text);
    void setLabel(int message);
    const char *getLabel() const { return label; }
    void allowRecomputeSize(char on);
    void setForegroundColor(unsigned long pixel);

private:
    void create(Widget parent, const char *text, char alignment);

    char label[MOT_LABEL_SIZE] = {};
};

class MotifIcon : public MotifLabel {
public:
    MotifIcon(MotifComponent *parent, const char *name, const char *iconName, MotifApplication *application);
    // Frees the pixmap shown.
    ~MotifIcon() override;
    // A fresh pixmap replaces the old one, which is freed; without a pixmap the old stays.
    void setIcon(const char *iconName);
    Pixmap getPixmap() const { return pixmap; }

private:
    MotifApplication *application = nullptr;
    Pixmap pixmap = 0;
};

class MotifMultiLineLabel : public MotifLineForm {
public:
    // Lines break at every newline, and at white space once a line holds percent of the
    // screen's width in average characters.
    MotifMultiLineLabel(MotifComponent *parent, const char *name, const char *text, MotifApplication *application,
                        int percent);
    ~MotifMultiLineLabel() override;
    // The line limit in characters this label was broken at.
    static int lineLimit(MotifApplication *application, int percent);

private:
    void addLine(const char *labelName, const char *text);
};
