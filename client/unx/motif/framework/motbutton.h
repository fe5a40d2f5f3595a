// The button family: push, toggle and arrow buttons with one owner callback, and the icon and icon-and-text push buttons.
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motcomp.h"

class MotifButton : public MotifComponent {
public:
    explicit MotifButton(const char *name);
    ~MotifButton() override;
    // A null text, or a message without text, leaves the label.
    void setText(const char *text);
    void setText(int message);
    void setCallback(XtCallbackProc callback, XtPointer data);
    // Installed on every button with the button as client data: calls the owner callback.
    static void buttonactivateCB(Widget w, XtPointer clientData, XtPointer callData);
    void ButtonActivate(Widget w, XtPointer callData);

protected:
    XtCallbackProc ownerCallback = nullptr;
    XtPointer ownerData = nullptr;
};

class MotifPushButton : public MotifButton {
public:
    MotifPushButton(Widget parent, const char *name, const char *text, XtCallbackProc callback, XtPointer data);
    MotifPushButton(MotifComponent *parent, const char *name, const char *text, XtCallbackProc callback,
                    XtPointer data);
    // A message number of 0 or less shows one blank.
    MotifPushButton(MotifComponent *parent, const char *name, int message, XtCallbackProc callback, XtPointer data);
    ~MotifPushButton() override;

protected:
    // A push button without a label text, for the icon buttons.
    MotifPushButton(MotifComponent *parent, const char *name, XtCallbackProc callback, XtPointer data);
    void create(Widget parent, const char *text);
};

class MotifToggleButton : public MotifButton {
public:
    // alignment 'C', 'L', 'R'; any other character leaves the widget's default.
    MotifToggleButton(MotifComponent *parent, const char *name, const char *text, char state,
                      XtCallbackProc callback, XtPointer data, char alignment);
    MotifToggleButton(MotifComponent *parent, const char *name, int message, char state, XtCallbackProc callback,
                      XtPointer data, char alignment);
    ~MotifToggleButton() override;
    char getState();
    // Calls no callback.
    void setState(char state);

private:
    void create(Widget parent, const char *text, char state, char alignment);
};

class MotifArrowButton : public MotifButton {
public:
    // direction 'U', 'D', 'L', 'R'; anything else points right.
    MotifArrowButton(MotifComponent *parent, const char *name, char direction, XtCallbackProc callback,
                     XtPointer data);
    ~MotifArrowButton() override;
};

class MotifIconButton : public MotifPushButton {
public:
    MotifIconButton(MotifComponent *parent, const char *name, const char *iconName, MotifApplication *application,
                    XtCallbackProc callback, XtPointer data);
    // Armed and insensitive names may be null: that pixmap is then not made.
    MotifIconButton(MotifComponent *parent, const char *name, const char *normalIcon, const char *armedIcon,
                    const char *insensitiveIcon, MotifApplication *application, XtCallbackProc callback,
                    XtPointer data);
    // Frees the pixmaps.
    ~MotifIconButton() override;
    // Also replaces the insensitive label pixmap.
    void setNormalIcon(const char *iconName);
    Pixmap getNormalPixmap() const { return normalPixmap; }
    Pixmap getArmedPixmap() const { return armedPixmap; }
    Pixmap getInsensitivePixmap() const { return insensitivePixmap; }

private:
    MotifApplication *application = nullptr;
    Pixmap normalPixmap = 0;
    Pixmap armedPixmap = 0;
    Pixmap insensitivePixmap = 0;
};

class MotifIconTextButton : public MotifPushButton {
public:
    // Icon and text drawn side by side into one pixmap, with a checkerboard-faded copy for the
    // insensitive state. A null text counts as one blank.
    MotifIconTextButton(MotifComponent *parent, const char *name, const char *iconName, const char *text,
                        MotifApplication *application, XtCallbackProc callback, XtPointer data);
    ~MotifIconTextButton() override;

    Pixmap getComposedPixmap() const { return composedPixmap; }
    Pixmap getInsensitivePixmap() const { return insensitivePixmap; }
    int getIconWidth() const { return iconWidth; }
    int getIconHeight() const { return iconHeight; }
    int getTextWidth() const { return textWidth; }
    int getFontHeight() const { return fontHeight; }
    int getMaxCharWidth() const { return maxCharWidth; }
    int getTotalWidth() const { return totalWidth; }
    int getTotalHeight() const { return totalHeight; }
    const char *getText() const { return text; }

private:
    MotifApplication *application = nullptr;
    Pixmap composedPixmap = 0;
    Pixmap insensitivePixmap = 0;
    Pixmap iconPixmap = 0;
    char *text = nullptr;
    int iconWidth = 0;
    int iconHeight = 0;
    int textWidth = 0;
    int fontHeight = 0;
    int maxCharWidth = 0;
    int fontAscent = 0;
    int totalWidth = 0;
    int totalHeight = 0;
};
