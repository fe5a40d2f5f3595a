// MotifFileSelectionDialog and MotifFileWithSelectionButton: choosing a file or directory, modally, with its result kept bounded.
#include "client/unx/motif/framework/motfsel.h"
#include <Xm/FileSB.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>
#include <cstring>
#include <initializer_list>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/nls/nlsinfo.h"

// Wraps the Motif file selection box in an object that can run modally, and builds a two-row form
// whose button opens it. The static run creates a box, puts its own callbacks in place, and waits
// until one of them sets modalResult; then it copies the chosen text out and destroys the shell
// and the object. OK handling stores the text in selection before the caller's callback runs, so
// the result can be read from there. The form keeps its path in a fixed buffer that is brought up
// to date from the typed field before each use and written back to the field or label after a
// choice.
MotifFileSelectionDialog *MotifFileSelectionDialog::openDialog = nullptr;

namespace {
// Columns of a typable path field.
enum { FIELD_COLUMNS = 48 };
// Bits of the Motif window manager's decoration hint, used below on XmNmwmDecorations. While
// MWM_DECOR_ALL is set, the other bits name decorations to take away instead of ones to show.
enum { MWM_DECOR_ALL = 1, MWM_DECOR_RESIZEH = 4, MWM_DECOR_MENU = 16, MWM_DECOR_MINIMIZE = 32,
       MWM_DECOR_MAXIMIZE = 64 };

// Null becomes an empty string. The caller owns the result and releases it with XmStringFree.
XmString compound(const char *text) { return XmStringCreateLocalized(const_cast<char *>(text ? text : "")); }

bool isEmpty(const char *text)
{
    // Null and zero-length texts are settled here, so the nls function is only handed a text with
    // at least one byte.
    if (!text || !*text)
        return true;
    // With no StrIsEmpty in the nls table, any text of at least one byte counts as not empty.
    return nls.StrIsEmpty ? nls.StrIsEmpty(text) != 0 : false;
}

// The directory of a path: up to its last '/', found character by character so that a
// multibyte path splits only at a real '/'; "/" without one. The caller frees the result.
char *directoryOf(const char *path, const char *owner)
{
    const char *slash = nls.StrrChr ? nls.StrrChr(path, '/') : std::strrchr(path, '/');
    // For "/usr/lib/x" the last slash is at index 8, so 8 bytes, "/usr/lib", are kept without the
    // slash. For "/x" the length is 0 and the result is "", which setPath turns into "/". For "x"
    // there is no slash, and the length 1 makes room for the "/" written below.
    std::size_t len = slash ? std::size_t(slash - path) : 1;
    char *dir = new (owner, "char", "PathEvaluationBuffer") char[len + 1];
    if (!dir)
        return nullptr;
    if (slash)
        std::memcpy(dir, path, len);
    else
        dir[0] = '/';
    dir[len] = 0;
    return dir;
}
}  // namespace

// Both callbacks share the one clientData. With a null parent, or one without a widget, the object
// stays without a widget; setPath, setSelection and setTitel then do nothing, and DoFileSelection
// gives up.
MotifFileSelectionDialog::MotifFileSelectionDialog(MotifComponent *parent, const char *n, XtCallbackProc okCb,
                                                   XtCallbackProc cancelCb, XtPointer data, char directorySelection,
                                                   const char *filterText, const char *dirListText,
                                                   const char *fileListText, const char *selectionText,
                                                   const char *okText, const char *applyText, const char *cancelText)
    : MotifComponent(n ? n : "MotifFileSelectionDialog"), okCallback(okCb), cancelCallback(cancelCb),
      clientData(data), selection(nullptr), modalResult(0)
{
    if (!parent || !parent->getWidget())
        return;
    // The argument list holds only pointers to these strings, so they must live until the box is
    // created. The widget keeps copies of its own, which is why all seven are freed right
    // afterwards.
    XmString s[7] = {compound(filterText), compound(dirListText),   compound(fileListText), compound(selectionText),
                     compound(okText),     compound(applyText),     compound(cancelText)};
    // Seven labels plus the optional file type mask fill all eight slots; a further resource needs
    // a larger array.
    Arg args[8];
    int k = 0;
    XtSetArg(args[k], XmNfilterLabelString, s[0]);
    // The index is raised in a statement of its own because XtSetArg is a macro that may evaluate
    // its first argument twice.
    k++;
    XtSetArg(args[k], XmNdirListLabelString, s[1]);
    k++;
    XtSetArg(args[k], XmNfileListLabelString, s[2]);
    k++;
    XtSetArg(args[k], XmNselectionLabelString, s[3]);
    k++;
    XtSetArg(args[k], XmNokLabelString, s[4]);
    k++;
    XtSetArg(args[k], XmNapplyLabelString, s[5]);
    k++;
    XtSetArg(args[k], XmNcancelLabelString, s[6]);
    k++;
    if (directorySelection) {
        XtSetArg(args[k], XmNfileTypeMask, XmFILE_DIRECTORY);
        k++;
    }
    // The call returns the selection box, not its dialog shell. The shell is the box's parent,
    // hence XtParent(widget) wherever the title, decorations or close handling are set.
    setWidget(XmCreateFileSelectionDialog(parent->getWidget(), motWidgetName(name), args, Cardinal(k)));
    for (XmString &one : s)
        XmStringFree(one);
    // Wide enough for a path of some depth: the box takes the width of its text fields.
    for (unsigned char child : {XmDIALOG_FILTER_TEXT, XmDIALOG_TEXT})
        if (Widget text = XmFileSelectionBoxGetChild(widget, child))
            XtVaSetValues(text, XmNcolumns, short(MOTIF_FSEL_PATH_COLUMNS), nullptr);
    Widget help = XmFileSelectionBoxGetChild(widget, XmDIALOG_HELP_BUTTON);
    if (help)
        XtUnmanageChild(help);
    // The widget keeps this object's address as callback data, so the object must not go away
    // while the box can still call back.
    XtAddCallback(widget, XmNcancelCallback, cancel_cb, this);
    XtAddCallback(widget, XmNokCallback, ok_cb, this);
    Widget shell = XtParent(widget);
    int decorations = 0;
    XtVaGetValues(shell, XmNmwmDecorations, &decorations, nullptr);
    // Starting from -1 (all bits set), the value stays -1 here, and the next line clears 1 + 16 +
    // 32 + 64 = 113, giving -114. MWM_DECOR_ALL has to go too, or the remaining bits would be read
    // as decorations to remove.
    decorations |= MWM_DECOR_RESIZEH;
    decorations &= ~(MWM_DECOR_ALL | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE);
    XtVaSetValues(shell, XmNmwmDecorations, decorations, nullptr);
}

// The selection text was allocated by Motif and is therefore released with XtFree, not delete. The
// static pointer is cleared only if it still names this box, so destroying another box leaves it
// alone.
MotifFileSelectionDialog::~MotifFileSelectionDialog()
{
    if (selection)
        XtFree(selection);
    selection = nullptr;
    if (openDialog == this)
        openDialog = nullptr;
}

void MotifFileSelectionDialog::setPath(const char *directory)
{
    if (!widget)
        return;
    // Null is treated like an empty text and leads to the root directory.
    XmString s = compound(isEmpty(directory) ? "/" : directory);
    XtVaSetValues(widget, XmNdirectory, s, nullptr);
    XmStringFree(s);
}

void MotifFileSelectionDialog::setSelection(const char *path)
{
    if (isEmpty(path) || !widget)
        return;
    char *dir = directoryOf(path, "MotifFileSelectionDialog::setSelection");
    if (!dir)
        return;
    // The directory goes first: changing XmNdirectory makes the box search again, which can
    // replace the selection text. The full path is therefore put in afterwards.
    setPath(dir);
    MemCheckForDelete(dir, "MotifFileSelectionDialog::setSelection");
    delete[] dir;
    XmString s = compound(path);
    XtVaSetValues(widget, XmNdirSpec, s, nullptr);
    XmStringFree(s);
}

void MotifFileSelectionDialog::getSelection(char *buffer)
{
    if (buffer)
        std::strcpy(buffer, selection ? selection : "");
}

void MotifFileSelectionDialog::getSelection(char *buffer, int size)
{
    if (!buffer || size < 1)
        return;
    MotUtilCopyBounded(buffer, std::size_t(size), selection ? selection : "");
}

void MotifFileSelectionDialog::setTitel(const char *title)
{
    // The title belongs to the window manager's frame, so it is set on the shell. A null title
    // leaves the present one.
    if (title && widget)
        XtVaSetValues(XtParent(widget), XmNtitle, title, nullptr);
}

void MotifFileSelectionDialog::setOKCallback(XtCallbackProc callback, XtPointer data)
{
    okCallback = callback;
    // The data is shared with the cancel callback, so the last of the two setters to be called
    // decides what both receive.
    clientData = data;
}

void MotifFileSelectionDialog::setCancelCallback(XtCallbackProc callback, XtPointer data)
{
    cancelCallback = callback;
    clientData = data;
}

void MotifFileSelectionDialog::ok_cb(Widget w, XtPointer clientData, XtPointer callData)
{
    // Motif calls a plain function, so the object travels as client data and the event is passed
    // on to its member function.
    if (clientData)
        static_cast<MotifFileSelectionDialog *>(clientData)->OkCB(w, callData);
}

void MotifFileSelectionDialog::cancel_cb(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifFileSelectionDialog *>(clientData)->CancelCB(w, callData);
}

void MotifFileSelectionDialog::OkCB(Widget w, XtPointer callData)
{
    // The previous result is dropped first, so a confirmation whose text cannot be obtained leaves
    // selection null, not an old path.
    if (selection)
        XtFree(selection);
    selection = nullptr;
    auto *cbs = static_cast<XmFileSelectionBoxCallbackStruct *>(callData);
    if (cbs && cbs->value) {
        char *text = nullptr;
        // This conversion yields only text tagged with the default character set. If it finds
        // none, the whole string is unparsed whatever its tags. Either way the buffer is new and
        // belongs to this object until XtFree.
        if (!XmStringGetLtoR(cbs->value, (XmStringCharSet)XmFONTLIST_DEFAULT_TAG, &text) || !text)
            text = (char *)XmStringUnparse(cbs->value, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                           XmOUTPUT_ALL);
        selection = text;
    }
    // Called last, so the callback already finds the new text through getSelection or
    // getSelectionText.
    if (okCallback)
        okCallback(w, clientData, callData);
}

void MotifFileSelectionDialog::CancelCB(Widget w, XtPointer callData)
{
    if (cancelCallback)
        cancelCallback(w, clientData, callData);
}

void MotifFileSelectionDialog::resultOk(Widget, XtPointer data, XtPointer)
{
    // modalResult is 0 while the box waits, 1 after OK and 2 after cancel or a close by the window
    // manager.
    static_cast<MotifFileSelectionDialog *>(data)->modalResult = 1;
}

void MotifFileSelectionDialog::resultCancel(Widget, XtPointer data, XtPointer)
{
    static_cast<MotifFileSelectionDialog *>(data)->modalResult = 2;
}

void MotifFileSelectionDialog::windowClosed(Widget, XtPointer data, XtPointer)
{
    // Closing the window counts as cancelling; setting the result is also what lets the waiting
    // loop end.
    static_cast<MotifFileSelectionDialog *>(data)->modalResult = 2;
}

int MotifFileSelectionDialog::DoFileSelection(MotifComponent *parent, MotifApplication *application, char *path,
                                              char directorySelection, const char *title,
                                              const char *filterText, const char *dirListText,
                                              const char *fileListText, const char *selectionText,
                                              const char *okText, const char *applyText, const char *cancelText)
{
    // The buffer's size cannot be checked here: path must really have MOT_PATH_SIZE bytes.
    return DoFileSelection(parent, application, path, MOT_PATH_SIZE, directorySelection, title, filterText,
                           dirListText, fileListText, selectionText, okText, applyText, cancelText);
}

int MotifFileSelectionDialog::DoFileSelection(MotifComponent *parent, MotifApplication *application, char *path,
                                              int size, char directorySelection, const char *title,
                                              const char *filterText, const char *dirListText,
                                              const char *fileListText, const char *selectionText,
                                              const char *okText, const char *applyText, const char *cancelText)
{
    // In this case path is left as it was; the later failure and cancel exits empty it.
    if (!path || size < 1 || !application)
        return 0;
    // The callbacks are null at first because their client data is the box itself, whose address
    // is known only after construction. They are filled in below, before the box is shown.
    MotifFileSelectionDialog *box = new ("MotifFileSelectionDialog::DoFileSelection", "MotifFileSelectionDialog",
                                         "sel-box")
        MotifFileSelectionDialog(parent, nullptr, nullptr, nullptr, nullptr, directorySelection, filterText,
                                 dirListText, fileListText, selectionText, okText, applyText, cancelText);
    if (!box || !box->getWidget()) {
        delete box;
        path[0] = 0;
        return 0;
    }
    box->clientData = box;
    box->okCallback = resultOk;
    box->cancelCallback = resultCancel;
    box->setTitel(title);
    Widget w = box->getWidget();
    // Blocks input to the application's other windows while the box is up, so the user cannot work
    // in the parent during the nested event loop.
    XtVaSetValues(w, XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL, nullptr);
    // Without a close of its own the window manager's close would leave the loop waiting.
    Widget shell = XtParent(w);
    // Motif must not unmap or destroy the shell by itself on a close request; windowClosed only
    // records the result, and the teardown below does the rest.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom deleteWindow = XmInternAtom(XtDisplay(shell), (char *)"WM_DELETE_WINDOW", False);
    XmAddWMProtocolCallback(shell, deleteWindow, windowClosed, box);
    if (!isEmpty(path))
        box->setSelection(path);
    openDialog = box;
    box->manage();
    // Events keep being handled inside this call, so resultOk, resultCancel or windowClosed runs
    // from within it and changes the watched value.
    application->ProcessEventAndWaitFor(&box->modalResult);
    int result = box->modalResult == 1 ? 1 : 0;
    // The text must be copied out before the box is deleted, since the destructor frees selection.
    if (result)
        MotUtilCopyBounded(path, std::size_t(size), box->selection ? box->selection : "");
    else
        path[0] = 0;
    box->unmanage();
    XmRemoveWMProtocolCallback(shell, deleteWindow, windowClosed, box);
    // The box was made here and goes with its shell.
    XtDestroyWidget(shell);
    // Detaches the object from the destroyed widget before its destructors run. The destructor
    // then also clears openDialog.
    box->setWidget(nullptr);
    MemCheckForDelete(box, "MotifFileSelectionDialog::DoFileSelection");
    delete box;
    return result;
}

MotifFileWithSelectionButton::MotifFileWithSelectionButton(
    MotifComponent *parent, const char *n, MotifApplication *app, const char *initialPath, char dirSel,
    const char *caption, const char *buttonText, const char *t, const char *filterText, const char *dirListText,
    const char *fileListText, const char *selectionText, const char *okText, const char *applyText,
    const char *cancelText, char typable)
    : MotifLineForm(parent, n, 'C', 6), application(app), button(nullptr), captionLabel(nullptr), pathLabel(nullptr),
      pathField(nullptr), directorySelection(dirSel)
{
    // The order must match the MOT_FSB_* values, with the title in the extra last slot: seven
    // texts at 0 to 6, title at 7.
    const char *all[MOT_FSB_TEXTS + 1] = {filterText, dirListText, fileListText, selectionText,
                                          okText,     applyText,   cancelText,   t};
    build(caption, buttonText, all, initialPath, false, typable != 0);
}

MotifFileWithSelectionButton::MotifFileWithSelectionButton(MotifComponent *parent, const char *n,
                                                           MotifApplication *app, const char *initialPath,
                                                           char dirSel, int caption, int buttonText, int t,
                                                           int filterText, int dirListText, int fileListText,
                                                           int selectionText, int okText, int applyText,
                                                           int cancelText, char typable)
    : MotifLineForm(parent, n, 'C', 6), application(app), button(nullptr), captionLabel(nullptr), pathLabel(nullptr),
      pathField(nullptr), directorySelection(dirSel)
{
    int numbers[MOT_FSB_TEXTS + 1] = {filterText, dirListText, fileListText, selectionText,
                                      okText,     applyText,   cancelText,   t};
    // Each text is copied before the next message is asked for: a fallback text is overwritten.
    for (int i = 0; i < MOT_FSB_TEXTS; i++)
        MotUtilCopyBounded(texts[i], sizeof texts[i], MotifMessage(numbers[i]));
    MotUtilCopyBounded(title, sizeof title, MotifMessage(numbers[MOT_FSB_TEXTS]));
    // Caption and button text get buffers of their own because build needs both at once, and a
    // second message lookup could overwrite the first text.
    char captionText[MOT_DIALOG_TEXT_SIZE], buttonLabel[MOT_DIALOG_TEXT_SIZE];
    MotUtilCopyBounded(captionText, sizeof captionText, MotifMessage(caption));
    MotUtilCopyBounded(buttonLabel, sizeof buttonLabel, MotifMessage(buttonText));
    // Null tells build that texts and title are already filled. The true makes an empty initial
    // path show as one blank in the label.
    build(captionText, buttonLabel, nullptr, initialPath, true, typable != 0);
}

void MotifFileWithSelectionButton::build(const char *caption, const char *buttonText,
                                         const char *all[MOT_FSB_TEXTS + 1], const char *initialPath,
                                         bool blankWhenEmpty, bool typable)
{
    // Copies are kept because the texts are needed again at each press of the button, long after
    // the caller's strings may be gone.
    if (all) {
        for (int i = 0; i < MOT_FSB_TEXTS; i++)
            MotUtilCopyBounded(texts[i], sizeof texts[i], all[i]);
        MotUtilCopyBounded(title, sizeof title, all[MOT_FSB_TEXTS]);
    }
    MotUtilCopyBounded(path, sizeof path, initialPath);
    MotifLineForm *upper = nullptr, *lower = nullptr;
    addRowForm(upper, "MotifFileWithSelectionButton/upper");
    addRowForm(lower, "MotifFileWithSelectionButton/lower");
    // Without both rows the form stays without button, label and field. The path is already
    // stored, so setFilename and getFilename still work on the buffer alone.
    if (!upper || !lower)
        return;
    captionLabel = new ("MotifFileWithSelectionButton", "MotifLabel", "textlabel")
        MotifLabel(upper, nullptr, caption, 'C');
    *upper += captionLabel;
    upper->addCharSpace(1);
    button = new ("MotifFileWithSelectionButton", "MotifPushButton", "selection_button")
        MotifPushButton(upper, nullptr, buttonText, push_button_cb, this);
    *upper += button;
    upper->addCharSpace(1);
    lower->addCharSpace(1);
    // Exactly one of pathField and pathLabel is created; the other stays null, and the methods
    // below use that to tell which one to update.
    if (typable) {
        pathField = new ("MotifFileWithSelectionButton", "MotifTextLine", "filefield")
            MotifTextLine(lower, "path", nullptr, nullptr);
        // The length limit leaves one byte of the path buffer for the terminator.
        if (pathField && pathField->getWidget()) {
            // Room for a usual path in view; the field holds what the path field can.
            XtVaSetValues(pathField->getWidget(), XmNcolumns, FIELD_COLUMNS, XmNmaxLength, int(sizeof path) - 1,
                          nullptr);
            pathField->setText(path);
        }
        *lower += pathField;
    } else {
        pathLabel = new ("MotifFileWithSelectionButton", "MotifLabel", "filelabel")
            MotifLabel(lower, nullptr, path, 'L');
        *lower += pathLabel;
        if (blankWhenEmpty && !path[0] && pathLabel)
            pathLabel->setLabel(" ");
    }
    upper->Arrange(-2);
    lower->Arrange(-2);
    Arrange(-2);
    manage();
}

MotifFileWithSelectionButton::~MotifFileWithSelectionButton() {}

void MotifFileWithSelectionButton::setFilename(const char *p)
{
    if (!p)
        return;
    // The buffer is updated first and the display set from it, so what is shown is the text as cut
    // to the buffer's size.
    MotUtilCopyBounded(path, sizeof path, p);
    if (pathLabel)
        pathLabel->setLabel(path[0] ? path : " ");
    if (pathField)
        pathField->setText(path);
}

void MotifFileWithSelectionButton::takeTyped()
{
    // While the user types, only the field changes and path is out of date. Both getFilename forms
    // and PushButtonCB therefore call this before reading path; with a label there is nothing to
    // fetch.
    if (pathField)
        pathField->getText(path, int(sizeof path));
}

void MotifFileWithSelectionButton::getFilename(char *buffer)
{
    takeTyped();
    // The bound is the size of this object's own buffer, so the caller's must be at least as
    // large. The other form takes the caller's size.
    if (buffer)
        MotUtilCopyBounded(buffer, sizeof path, path);
}

void MotifFileWithSelectionButton::getFilename(char *buffer, int size)
{
    if (!buffer || size < 1)
        return;
    takeTyped();
    MotUtilCopyBounded(buffer, std::size_t(size), path);
}

void MotifFileWithSelectionButton::push_button_cb(Widget w, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifFileWithSelectionButton *>(clientData)->PushButtonCB(w, callData);
}

// Runs the modal chooser on the current path and takes over its result only after OK.
void MotifFileWithSelectionButton::PushButtonCB(Widget, XtPointer)
{
    // The chooser opens where the typed path points.
    takeTyped();
    // The chooser empties the buffer it was given when the user cancels. Working on a copy keeps
    // path and the display unchanged in that case.
    char working[MOT_PATH_SIZE];
    MotUtilCopyBounded(working, sizeof working, path);
    if (!MotifFileSelectionDialog::DoFileSelection(this, application, working, int(sizeof working),
                                                   directorySelection, title, texts[MOT_FSB_FILTER],
                                                   texts[MOT_FSB_DIRLIST], texts[MOT_FSB_FILELIST],
                                                   texts[MOT_FSB_SELECTION], texts[MOT_FSB_OK],
                                                   texts[MOT_FSB_APPLY], texts[MOT_FSB_CANCEL]))
        return;
    // Buffer and display change together, so the next takeTyped reads back the chosen path and not
    // the earlier typed one.
    MotUtilCopyBounded(path, sizeof path, working);
    if (pathLabel)
        pathLabel->setLabel(path);
    if (pathField)
        pathField->setText(path);
}
