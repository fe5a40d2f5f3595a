// MotifDialogShell: the window every dialog is built in (control area, separator, button row) and its dealings with the window manager.
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motaction.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motlform.h"

class MotifBubbleElement;

// Settings keys of the measured window-manager frame offsets.
#define MOTIF_KEY_DIALOG_OFFSET_X "MotifDialog.OffsetX"
#define MOTIF_KEY_DIALOG_OFFSET_Y "MotifDialog.OffsetY"
#define MOTIF_KEY_SHELL_OFFSET_X "MotifShell.OffsetX"
#define MOTIF_KEY_SHELL_OFFSET_Y "MotifShell.OffsetY"

class MotifDialogShell : public MotifComponent {
public:
    // A form dialog named name ("DialogShell" without one), whose name is also its title; the
    // control area has the orientation given ('R', 'C' or ' ').
    MotifDialogShell(MotifComponent *parent, const char *name, MotifApplication *application, char orientation);
    // Under a raw Xt widget; realised without being mapped.
    MotifDialogShell(Widget parent, const char *name, MotifApplication *application);
    // Destroys the whole window and frees what the shell owns.
    ~MotifDialogShell() override;

    void manage() override;
    void unmanage() override;
    void map() override;
    void unmap() override;

    void DoCut();
    void DoCopy();
    void DoPaste();
    MotifDialogBoxActionArea *getActionArea() const { return actionArea; }
    MotifLineForm *getForm() const { return controlArea; }
    MotifSeparator *getSeparator() const { return separator; }
    Widget getShellWidget() const { return widget ? XtParent(widget) : nullptr; }
    void setTitel(const char *text);
    void setTitel(int message);
    void setApplicationModal();
    void setMinimalSize(int width, int height);
    // Each argument: 0 clears its bit, 1 sets it, anything else leaves it.
    void setWMFunctions(int close, int resize, int minimize, int maximize);
    // resize 0 also makes a fixed dialog (no resizing, minimising or maximising).
    void setWMStyle(int resize, int menu, int maximize, int minimize);
    void getPosition(int *x, int *y, int *width, int *height);
    void setPosition(int x, int y, int width, int height);
    // Shows the window at x, y corrected by the window manager's frame, measured once.
    void manageAt(int x, int y, int width, int height);
    // Realised but not shown.
    void manageHidden();
    void setShellIcon(const char *iconName);
    void setShellDeleteFunction(XtCallbackProc function, XtPointer data);
    MotifBubbleElement *addToBubble(MotifComponent *component, const char *text);
    void removeFromBubble(MotifComponent *component);
    void enableBubbleHelp() { bubbleEnabled = true; }
    void disableBubbleHelp();

    MotifApplication *getApplication() const { return application; }
    bool isBubbleEnabled() const { return bubbleEnabled; }
    bool isManagedShell() const { return managed; }
    bool isFixedDialog() const { return fixedDialog; }
    bool isVisibilityPending() const { return visibilityPending; }
    int getBubbleTableSize() const { return bubbleTableSize; }
    MotifBubbleElement *getBubble(int i) const { return i >= 0 && i < bubbleTableSize ? bubbleTable[i] : nullptr; }
    MotifBubbleElement *getCurrentBubble() const { return currentBubble; }
    void setCurrentBubble(MotifBubbleElement *element) { currentBubble = element; }
    Pixmap getShellIcon() const { return shellIcon; }
    void getRequestedPosition(int *x, int *y) const;

    // The process's frame offsets of a kind (fixed dialogs or resizable windows).
    static bool offsetsMeasured(bool fixed);
    static void getOffsets(bool fixed, int *x, int *y);
    // Forgets what the process measured (tests start each placement from the store).
    static void forgetOffsets();

    static void delete_function_cb(Widget w, XtPointer clientData, XtPointer callData);
    static void map_cb(Widget w, XtPointer clientData, XEvent *event, Boolean *continueFlag);
    void MapCB();
    // One look at the frame; looks again from a timer until it stands where asked and still.
    void measureFrame();
    static void measure_cb(XtPointer clientData, XtIntervalId *id);
    void windowPosition(int *x, int *y);
    void framePosition(int *x, int *y);
    // Takes the offsets of this window's kind from where it stands in its frame now, when the
    // process has not measured them yet and the window is framed: a window only ever placed by
    // the window manager is otherwise never measured, and each reopening at its remembered
    // position would move it by the frame's size. Answers whether the offsets are measured.
    bool measureFrameInPlace();

private:
    void build(Widget parent, const char *formName, bool asTitle, char orientation, bool mapped);
    void addDeleteFunction();
    void hideEmptyActionArea();
    void removeVisibilityHandler();
    // Keeps a measured frame offset pair of this window's kind, in the process and the store;
    // one too large to be a frame is not trusted.
    void recordOffsets(int dx, int dy);

    MotifBubbleElement *currentBubble = nullptr;
    MotifApplication *application = nullptr;
    bool bubbleEnabled = false;
    MotifDialogBoxActionArea *actionArea = nullptr;
    XtCallbackProc shellDeleteFunction = nullptr;
    MotifSeparator *separator = nullptr;
    MotifLineForm *controlArea = nullptr;
    XtPointer shellDeleteData = nullptr;
    bool managed = false;
    Pixmap shellIcon = 0;
    bool visibilityPending = false;
    bool fixedDialog = false;
    int requestedX = 0;
    int requestedY = 0;
    // The frame measurement in progress: its timer, looks taken, and the last look (shell x, y,
    // frame x, y).
    XtIntervalId measureTimer = 0;
    int measureLooks = 0;
    int lastLook[4] = {-1, -1, -1, -1};
    MotifBubbleElement **bubbleTable = nullptr;
    int bubbleTableSize = 0;

    static bool offsetSetDialog;
    static int offsetXDialog;
    static int offsetYDialog;
    static bool offsetSet;
    static int offsetX;
    static int offsetY;
};
