// MotifFileSelectionDialog (the file or directory chooser and its modal run) and MotifFileWithSelectionButton (a path with a browse button).
#pragma once
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motcomp.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/motutil.h"

class MotifTextLine;

// The seven texts of the box, in this order.
enum { MOT_FSB_FILTER, MOT_FSB_DIRLIST, MOT_FSB_FILELIST, MOT_FSB_SELECTION, MOT_FSB_OK, MOT_FSB_APPLY,
       MOT_FSB_CANCEL, MOT_FSB_TEXTS };

// The characters of a path the chooser's text fields show without scrolling.
enum { MOTIF_FSEL_PATH_COLUMNS = 60 };

class MotifFileSelectionDialog : public MotifComponent {
public:
    // directorySelection non-zero lists directories only. The help button is hidden; the frame
    // has resize handles but no window menu, minimise or maximise button.
    MotifFileSelectionDialog(MotifComponent *parent, const char *name, XtCallbackProc okCallback,
                             XtCallbackProc cancelCallback, XtPointer data, char directorySelection,
                             const char *filterText, const char *dirListText, const char *fileListText,
                             const char *selectionText, const char *okText, const char *applyText,
                             const char *cancelText);
    ~MotifFileSelectionDialog() override;

    // "" shows the root directory.
    void setPath(const char *directory);
    // The directory up to the last '/' (the root without one) and the whole path as selection.
    void setSelection(const char *path);
    // The text confirmed last, whole: the buffer must hold the longest path the user can type.
    void getSelection(char *buffer);
    // At most size - 1 bytes, always terminated within size.
    void getSelection(char *buffer, int size);
    const char *getSelectionText() const { return selection; }
    void setTitel(const char *title);
    void setOKCallback(XtCallbackProc callback, XtPointer data);
    void setCancelCallback(XtCallbackProc callback, XtPointer data);
    static void ok_cb(Widget w, XtPointer clientData, XtPointer callData);
    static void cancel_cb(Widget w, XtPointer clientData, XtPointer callData);
    void OkCB(Widget w, XtPointer callData);
    void CancelCB(Widget w, XtPointer callData);
    int getModalResult() const { return modalResult; }
    Widget getShellWidget() const { return widget ? XtParent(widget) : nullptr; }

    // Modal: 1 after OK with the chosen path in path (at most size - 1 bytes, terminated), 0
    // otherwise with path emptied. The path given preselects the directory and the file.
    static int DoFileSelection(MotifComponent *parent, MotifApplication *application, char *path, int size,
                               char directorySelection, const char *title, const char *filterText,
                               const char *dirListText, const char *fileListText, const char *selectionText,
                               const char *okText, const char *applyText, const char *cancelText);
    // The same for a buffer of MOT_PATH_SIZE bytes.
    static int DoFileSelection(MotifComponent *parent, MotifApplication *application, char *path,
                               char directorySelection, const char *title, const char *filterText,
                               const char *dirListText, const char *fileListText, const char *selectionText,
                               const char *okText, const char *applyText, const char *cancelText);
    // Set by the modal run; a test reaches the open box through it.
    static MotifFileSelectionDialog *getOpenDialog() { return openDialog; }

private:
    static void resultOk(Widget, XtPointer clientData, XtPointer);
    static void resultCancel(Widget, XtPointer clientData, XtPointer);
    static void windowClosed(Widget, XtPointer clientData, XtPointer);

    XtCallbackProc okCallback = nullptr;
    XtCallbackProc cancelCallback = nullptr;
    XtPointer clientData = nullptr;
    char *selection = nullptr;
    int modalResult = 0;
    static MotifFileSelectionDialog *openDialog;
};

class MotifFileWithSelectionButton : public MotifLineForm {
public:
    // texts: the seven box texts in the order of MOT_FSB_*. typable non-zero shows the path in a
    // text field the user may also type into (at most 499 bytes); otherwise the path is a label
    // that only the button and setFilename change.
    MotifFileWithSelectionButton(MotifComponent *parent, const char *name, MotifApplication *application,
                                 const char *initialPath, char directorySelection, const char *caption,
                                 const char *buttonText, const char *title, const char *filterText,
                                 const char *dirListText, const char *fileListText, const char *selectionText,
                                 const char *okText, const char *applyText, const char *cancelText,
                                 char typable = 0);
    MotifFileWithSelectionButton(MotifComponent *parent, const char *name, MotifApplication *application,
                                 const char *initialPath, char directorySelection, int caption, int buttonText,
                                 int title, int filterText, int dirListText, int fileListText, int selectionText,
                                 int okText, int applyText, int cancelText, char typable = 0);
    ~MotifFileWithSelectionButton() override;

    // At most 499 bytes; an empty path shows one blank in the label (the field stays empty).
    void setFilename(const char *path);
    // The whole path (as typed, when typable): the buffer holds MOT_PATH_SIZE bytes.
    void getFilename(char *buffer);
    void getFilename(char *buffer, int size);
    static void push_button_cb(Widget w, XtPointer clientData, XtPointer callData);
    void PushButtonCB(Widget w, XtPointer callData);

    MotifPushButton *getButton() const { return button; }
    MotifLabel *getCaptionLabel() const { return captionLabel; }
    // Null when typable.
    MotifLabel *getPathLabel() const { return pathLabel; }
    // Null unless typable.
    MotifTextLine *getPathField() const { return pathField; }

private:
    void build(const char *caption, const char *buttonText, const char *texts[MOT_FSB_TEXTS + 1],
               const char *initialPath, bool blankWhenEmpty, bool typable);
    // Copies what is typed into path (typable only).
    void takeTyped();

    MotifApplication *application = nullptr;
    MotifPushButton *button = nullptr;
    MotifLabel *captionLabel = nullptr;
    MotifLabel *pathLabel = nullptr;
    MotifTextLine *pathField = nullptr;
    char directorySelection = 0;
    char path[MOT_PATH_SIZE] = {};
    char title[MOT_DIALOG_TEXT_SIZE] = {};
    char texts[MOT_FSB_TEXTS][MOT_DIALOG_TEXT_SIZE] = {};
};
