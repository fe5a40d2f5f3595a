// The preferences dialog: construction, the mask rule and the three radio rules, and OK, Apply and Cancel with every refusal shown.
#include <Xm/Xm.h>
#include <cstring>
#include <initializer_list>
#include "client/comgui/dcgappinit.h"
#include "client/comgui/guiseams.h"
#include "client/unx/motif/dlayout.h"
#include "client/unx/motif/dmsgbox.h"
#include "client/unx/motif/dprefs.h"
#include "client/unx/motif/dunxhelp.h"
#include "client/unx/motif/motapp.h"
#include "client/unx/motif/motbutton.h"
#include "client/unx/motif/motfsel.h"
#include "client/unx/motif/motint.h"
#include "client/unx/motif/motmenu.h"
#include "client/unx/motif/motnote.h"
#include "client/unx/motif/motradio.h"
#include "client/unx/motif/mottext.h"
#include "common/nls/nlmsg.h"
#include "common/opt/opterror.h"
#include "common/opt/optobj.h"

namespace {
// Edits the program's options in a notebook of six pages and saves them through the option model.
// The constructor reads the options into data, the pages build the widgets, and setSensitivity
// greys what may not be written. OK and Apply collect the widgets into data and hand it to the
// model, which can refuse it. OK after a successful save, and Cancel in any case, hide the dialog
// and have it deleted. If the options cannot be read, data stays null and only a Cancel button is
// built, so the methods check for that.
int openDialogs = 0;

void setSens(MotifComponent *c, bool on)
{
    if (!c)
        return;
    if (on)
        c->sensitive();
    else
        c->insensitive();
}
bool can(uint8 mask) { return prefsWritable(mask); }

// Installed prompts take precedence; the Motif message box is used only when there are none.
int alertText(const char *text, int kind)
{
    if (GuiPrompts *p = guiPrompts())
        return p->alertString(text, kind, nullptr);
    return msgAlertBoxString(text, kind, nullptr);
}
}  // namespace

int DPreferencesDialog::ciOpenCount() { return openDialogs; }

// Copies at most size - 1 characters and ends the text with a zero: size 4 and "abcdef" give
// "abc". A null source gives an empty text; a null target or a size below 1 changes nothing.
void DPreferencesDialog::stringNCopy(char *to, int size, const char *from)
{
    if (!to || size <= 0)
        return;
    size_t n = from ? strnlen(from, size_t(size) - 1) : 0;
    if (n)
        memcpy(to, from, n);
    to[n] = '\0';
}

DPreferencesDialog::DPreferencesDialog(MotifComponent *parent, MotifApplication *app)
    : DBaseWindow(parent, app, "res24111"), model(nullptr), data(nullptr), application(app), notebook(nullptr),
      methodMap(), methodButtons(0), methodFrames()
{
    // Counted before anything can fail, because the destructor counts down for a dialog without
    // data too.
    openDialogs++;
    // Positions that no button fills must not be taken for row 0, which is a real method.
    for (int &m : methodMap)
        m = PREFS_NO_METHOD;
    optError *error = new_optError();
    model = new optionCommonClass(1, optionObjectP);
    data = error ? model->getCommonGuiData(error) : nullptr;
    // From here on a dialog without data has no notebook and no fields, and the error object is
    // freed on this path as well as on the normal one.
    if (!data) {
        MotifDialogBoxActionArea *area = getActionArea();
        area->AddButton("prefsCancel", 15403, cancel_cb, this, 0);
        area->Arrange();
        setTitel(15400);
        setWMStyle(0, 0, 0, 0);
        // The files cannot be read: where and why is shown.
        if (error && error->rc != 0)
            DcgAppInitAndCleanup::cgReportOptionError(error);
        if (error)
            delete_optError(error);
        return;
    }
    delete_optError(error);
    MotifLineForm *form = getForm();
    notebook = new MotifNoteBook(form, "preferences-notebook", 6);
    *form += notebook;
    // The pages create the widgets, so they must all be added before the notebook is arranged and
    // before setSensitivity runs at the end.
    addPageGeneral(0);
    addPageScheduler(1);
    addPageBackup(2);
    addPageCommunication(3);
    addPageRestore(4);
    addPageNLS(5);
    notebook->Arrange();
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1032", 15404, ok_cb, this, 1);
    // Named for the test channel; their help is the dialog's.
    area->AddButton("prefsCancel", 15403, cancel_cb, this, 0);
    area->AddButton("prefsApply", 15402, apply_cb, this, 0);
    dAddHelpButton(area, "res24111");
    area->Arrange();
    DUnxHelp::InstallHelpCallback(getWidget());
    setTitel(15400);
    setWMStyle(1, 0, 0, 0);
    notebook->setActivePage(0);
    setSensitivity();
}

DPreferencesDialog::~DPreferencesDialog()
{
    delete data;
    delete model;
    openDialogs--;
}

// Returns at once without waiting for an answer. The dialog deletes itself after OK or Cancel, so
// the caller must neither delete it nor use the pointer after that.
DPreferencesDialog *DPreferencesDialog::CreatePreferencesDialog(MotifComponent *parent)
{
    MotifApplication *app = dApplication();
    auto *d = new DPreferencesDialog(parent ? parent : app, app);
    d->setApplicationModal();
    d->manage();
    return d;
}

// The read-only choice applies only while button 2 of the replace group is active; with any other
// button it is greyed.
void DPreferencesDialog::restoreRadioBox()
{
    if (replace && replaceReadOnly)
        setSens(replaceReadOnly, replace->getActiveButton() == 2);
}

// Button 1 enables the prompted frame and greys the polling row; any other state does the reverse.
void DPreferencesDialog::scheduleRadioBox()
{
    if (!scheduleMode)
        return;
    bool prompted = scheduleMode->getActiveButton() == 1;
    setSens(pollingRow, !prompted);
    setSens(promptedFrame, prompted);
}

// Button positions are not method rows: methodMap translates them. With rows 0 and 3 at positions
// 0 and 1 and a frame for each, choosing position 1 enables frame 3 and greys frame 0.
void DPreferencesDialog::communicationRadioBox()
{
    if (!method)
        return;
    int active = method->getActiveButton();
    int activeRow = active >= 0 && active < 9 ? methodMap[active] : PREFS_NO_METHOD;
    for (int pos = 0; pos < methodButtons; pos++) {
        int row = methodMap[pos];
        if (row >= 0 && row < 9 && methodFrames[row])
            setSens(methodFrames[row], row == activeRow);
    }
}

// Combines two conditions: whether an option may be written, from its mask, and whether the radio
// choice above a field makes it apply. It does nothing without data, since the masks are kept
// there.
void DPreferencesDialog::setSensitivity()
{
    if (!data)
        return;
    optCommonGuiData &d = *data;
    setSens(nodeName, can(d.nodeNameMask));
    setSens(promptBeforeMount, can(d.promptBeforeMountMask));
    setSens(bookReader, can(d.bookReaderMask));
    setSens(kBytesPerTrans, can(d.kBytesPerTransMask));
    setSens(errorLog.name, can(d.errorLog.mask));
    for (MotifComponent *c : {static_cast<MotifComponent *>(errorLog.pruned), static_cast<MotifComponent *>(errorLog.daysRow),
                              static_cast<MotifComponent *>(errorLog.save)})
        setSens(c, can(d.errorLog.retentionMask));
    // The radio rule looks only at the active button, so it runs only when the mode itself may be
    // written; otherwise both dependent parts are greyed whatever is chosen.
    if (can(d.scheduleModeMask)) {
        setSens(scheduleMode, true);
        scheduleRadioBox();
    } else {
        setSens(scheduleMode, false);
        setSens(pollingRow, false);
        setSens(promptedFrame, false);
    }
    setSens(retryPeriod, can(d.retryPeriodMask));
    setSens(maxCmdRetries, can(d.maxCmdRetriesMask));
    setSens(postScheduleCmd, can(d.postScheduleCmdMask));
    setSens(preScheduleCmd, can(d.preScheduleCmdMask));
    setSens(schedLog.name, can(d.schedLog.mask));
    for (MotifComponent *c : {static_cast<MotifComponent *>(schedLog.pruned), static_cast<MotifComponent *>(schedLog.daysRow),
                              static_cast<MotifComponent *>(schedLog.save)})
        setSens(c, can(d.schedLog.retentionMask));
    setSens(compress, can(d.compressMask));
    setSens(continueCompress, can(d.continueCompressMask));
    setSens(memoryEfficient, can(d.memoryEfficientMask));
    setSens(retryFile, can(d.retryFileMask));
    // Sets the frames first; the checks further down then refine single fields within them.
    communicationRadioBox();
    setSens(method, can(d.protocolMask));
    setSens(restartDuration, can(d.restartDurationMask));
    setSens(restartInterval, can(d.restartIntervalMask));
    setSens(useLargeBuffers, can(d.useLargeBuffersMask));
    if (d.methodAvailable[0]) {
        // Fields inside a frame the method rule greyed stay grey.
        int active = method ? method->getActiveButton() : -1;
        int row = active >= 0 && active < methodButtons ? methodMap[active] : PREFS_NO_METHOD;
        // Compares the frames and not the rows, so the fields also stay usable for another method
        // that shares the frame of row 0.
        bool frameOn = row >= 0 && row < 9 && methodFrames[row] == methodFrames[0];
        setSens(tcpBufferSize, frameOn && can(d.tcpBufferSizeMask));
        setSens(tcpPort, frameOn && can(d.tcpPortMask));
        setSens(tcpServerAddress, frameOn && can(d.tcpServerAddressMask));
        setSens(tcpWindowSize, frameOn && can(d.tcpWindowSizeMask));
        setSens(tcpNoDelay, frameOn && can(d.tcpNoDelayMask));
    }
    // The same order as for the schedule mode: a replace option that cannot be written also greys
    // its read-only choice.
    if (can(d.replaceMask)) {
        setSens(replace, true);
        restoreRadioBox();
    } else {
        setSens(replace, false);
        setSens(replaceReadOnly, false);
    }
    setSens(language, can(d.languageMask));
    setSens(numberFormat, can(d.numberFormatMask));
    setSens(dateFormat, can(d.dateFormatMask));
    setSens(timeFormat, can(d.timeFormatMask));
}

// Reads the reason and its text from the model, so it has to be called right after a refused
// setCommonGuiData. Reasons other than a bad value or a failed save get the general message.
void DPreferencesDialog::showFailure()
{
    char text[NL_MSGTEXT_SIZE];
    switch (model->cgFailure()) {
    case PREFS_BAD_VALUE: nlsprintf(text, 15761, model->cgFailureText()); break;
    case PREFS_SAVE_FAILED: nlsprintf(text, 15762, model->cgFailureText()); break;
    default: nlsprintf(text, 15760, model->cgFailureText()); break;
    }
    alertText(text, 1);
}

// Saves like OK but leaves the dialog open in either case. Returns 1 only if the model accepted
// the values.
int DPreferencesDialog::ApplyCB()
{
    if (!data)
        return 0;
    getValuesFromWidgets();
    if (!model->setCommonGuiData(data)) {
        showFailure();
        return 0;
    }
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15858);
    alertText(text, 3);
    return 1;
}

// Returns 1 only after a successful save, and ok_cb deletes the dialog on that value alone.
int DPreferencesDialog::OKCB()
{
    if (!data)
        return 0;
    getValuesFromWidgets();
    // A refusal keeps the dialog open with what the user typed.
    if (!model->setCommonGuiData(data)) {
        showFailure();
        return 0;
    }
    // Hidden before the confirmation appears, while the object itself still exists.
    unmanage();
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15858);
    alertText(text, 3);
    return 1;
}

void DPreferencesDialog::CancelCB()
{
    // A dialog whose options could not be read has no pages to reset.
    if (data)
        setValuesToWidgets();
    unmanage();
}

namespace {
// Has the untyped signature that deferDelete calls back with.
void destroyDialog(void *d) { delete static_cast<DPreferencesDialog *>(d); }
// Callers must not touch the dialog afterwards: without a GuiApp it is deleted before this
// returns.
void later(DPreferencesDialog *d)
{
    // The dialog is in its own button's callback: it goes once that has returned.
    if (GuiApp *app = guiApp())
        app->deferDelete(destroyDialog, d);
    else
        delete d;
}
}  // namespace

// A refused save leaves the dialog alive, so the user can correct the values and press again.
void DPreferencesDialog::ok_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DPreferencesDialog *>(p);
    if (d->OKCB())
        later(d);
}

// Deletes the dialog whether or not it has data, as this is the only button of one whose options
// could not be read.
void DPreferencesDialog::cancel_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DPreferencesDialog *>(p);
    d->CancelCB();
    later(d);
}

// The result is not needed, since the dialog stays open after success and refusal alike.
void DPreferencesDialog::apply_cb(Widget, XtPointer p, XtPointer) { static_cast<DPreferencesDialog *>(p)->ApplyCB(); }

// This and the two callbacks below receive the dialog as client data and apply the rule of their
// own radio group again.
void DPreferencesDialog::restore_exist_radio_box_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DPreferencesDialog *>(p)->restoreRadioBox();
}

void DPreferencesDialog::schedule_radio_box_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DPreferencesDialog *>(p)->scheduleRadioBox();
}

void DPreferencesDialog::communication_radio_box_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DPreferencesDialog *>(p)->communicationRadioBox();
}
