// The preferences dialog: construction, the mask rule and the three radio rules, and OK, Apply and Cancel with every refusal shown.
#include <Xm/Xm.h>
#include <cstring>
#include <initializer_list>
#include "client/comgui/hub/dcgappinit.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/prefs/dprefs.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motnote.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/nls/nlmsg.h"
#include "common/opt/opterror.h"
#include "common/opt/optobj.h"

namespace {
int openDialogs = 0;

bool can(uint8 mask) { return prefsWritable(mask); }

int alertText(const char *text, int kind)
{
    if (GuiPrompts *p = guiPrompts())
        return p->alertString(text, kind, nullptr);
    return msgAlertBoxString(text, kind, nullptr);
}
}  // namespace

int DPreferencesDialog::ciOpenCount() { return openDialogs; }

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
    openDialogs++;
    for (int &m : methodMap)
        m = PREFS_NO_METHOD;
    optError *error = new_optError();
    model = std::make_unique<optionCommonClass>(1, optionObjectP);
    data.reset(error ? model->getCommonGuiData(error) : nullptr);
    if (!data) {
        MotifDialogBoxActionArea *area = getActionArea();
        area->setCancelButton(area->AddButton("prefsCancel", 15403, cancel_cb, this, 0));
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
    area->setCancelButton(area->AddButton("prefsCancel", 15403, cancel_cb, this, 0));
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
    data.reset();
    model.reset();
    openDialogs--;
}

DPreferencesDialog *DPreferencesDialog::CreatePreferencesDialog(MotifComponent *parent)
{
    MotifApplication *app = dApplication();
    auto *d = new DPreferencesDialog(parent ? parent : app, app);
    d->setApplicationModal();
    d->manage();
    return d;
}

void DPreferencesDialog::restoreRadioBox()
{
    if (replace && replaceReadOnly)
        dSetSensitive(replaceReadOnly, replace->getActiveButton() == 2);
}

void DPreferencesDialog::scheduleRadioBox()
{
    if (!scheduleMode)
        return;
    bool prompted = scheduleMode->getActiveButton() == 1;
    dSetSensitive(pollingRow, !prompted);
    dSetSensitive(promptedFrame, prompted);
}

void DPreferencesDialog::communicationRadioBox()
{
    if (!method)
        return;
    int active = method->getActiveButton();
    int activeRow = active >= 0 && active < methodButtons ? methodMap[active] : PREFS_NO_METHOD;
    MotifLineForm *chosen = activeRow >= 0 && activeRow < 9 ? methodFrames[activeRow] : nullptr;
    // Decided per frame, not per row: each frame is set once, to whether it is the chosen one's.
    for (int pos = 0; pos < methodButtons; pos++) {
        int row = methodMap[pos];
        if (row >= 0 && row < 9 && methodFrames[row])
            dSetSensitive(methodFrames[row], methodFrames[row] == chosen);
    }
}

void DPreferencesDialog::setSensitivity()
{
    if (!data)
        return;
    optCommonGuiData &d = *data;
    dSetSensitive(nodeName, can(d.nodeNameMask));
    dSetSensitive(promptBeforeMount, can(d.promptBeforeMountMask));
    dSetSensitive(bookReader, can(d.bookReaderMask));
    dSetSensitive(kBytesPerTrans, can(d.kBytesPerTransMask));
    dSetSensitive(errorLog.name, can(d.errorLog.mask));
    for (MotifComponent *c : {static_cast<MotifComponent *>(errorLog.pruned), static_cast<MotifComponent *>(errorLog.daysRow),
                              static_cast<MotifComponent *>(errorLog.save)})
        dSetSensitive(c, can(d.errorLog.retentionMask));
    if (can(d.scheduleModeMask)) {
        dSetSensitive(scheduleMode, true);
        scheduleRadioBox();
    } else {
        dSetSensitive(scheduleMode, false);
        dSetSensitive(pollingRow, false);
        dSetSensitive(promptedFrame, false);
    }
    dSetSensitive(retryPeriod, can(d.retryPeriodMask));
    dSetSensitive(maxCmdRetries, can(d.maxCmdRetriesMask));
    dSetSensitive(postScheduleCmd, can(d.postScheduleCmdMask));
    dSetSensitive(preScheduleCmd, can(d.preScheduleCmdMask));
    dSetSensitive(schedLog.name, can(d.schedLog.mask));
    for (MotifComponent *c : {static_cast<MotifComponent *>(schedLog.pruned), static_cast<MotifComponent *>(schedLog.daysRow),
                              static_cast<MotifComponent *>(schedLog.save)})
        dSetSensitive(c, can(d.schedLog.retentionMask));
    dSetSensitive(compress, can(d.compressMask));
    dSetSensitive(continueCompress, can(d.continueCompressMask));
    dSetSensitive(memoryEfficient, can(d.memoryEfficientMask));
    dSetSensitive(retryFile, can(d.retryFileMask));
    communicationRadioBox();
    dSetSensitive(method, can(d.protocolMask));
    dSetSensitive(restartDuration, can(d.restartDurationMask));
    dSetSensitive(restartInterval, can(d.restartIntervalMask));
    dSetSensitive(useLargeBuffers, can(d.useLargeBuffersMask));
    if (d.methodAvailable[0]) {
        // Fields inside a frame the method rule greyed stay grey.
        int active = method ? method->getActiveButton() : -1;
        int row = active >= 0 && active < methodButtons ? methodMap[active] : PREFS_NO_METHOD;
        bool frameOn = row >= 0 && row < 9 && methodFrames[row] == methodFrames[0];
        dSetSensitive(tcpBufferSize, frameOn && can(d.tcpBufferSizeMask));
        dSetSensitive(tcpPort, frameOn && can(d.tcpPortMask));
        dSetSensitive(tcpServerAddress, frameOn && can(d.tcpServerAddressMask));
        dSetSensitive(tcpWindowSize, frameOn && can(d.tcpWindowSizeMask));
        dSetSensitive(tcpNoDelay, frameOn && can(d.tcpNoDelayMask));
    }
    if (can(d.replaceMask)) {
        dSetSensitive(replace, true);
        restoreRadioBox();
    } else {
        dSetSensitive(replace, false);
        dSetSensitive(replaceReadOnly, false);
    }
    dSetSensitive(language, can(d.languageMask));
    dSetSensitive(numberFormat, can(d.numberFormatMask));
    dSetSensitive(dateFormat, can(d.dateFormatMask));
    dSetSensitive(timeFormat, can(d.timeFormatMask));
}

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

int DPreferencesDialog::ApplyCB()
{
    if (!data)
        return 0;
    getValuesFromWidgets();
    if (!model->setCommonGuiData(data.get())) {
        showFailure();
        return 0;
    }
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15858);
    alertText(text, 3);
    return 1;
}

int DPreferencesDialog::OKCB()
{
    if (!data)
        return 0;
    getValuesFromWidgets();
    // A refusal keeps the dialog open with what the user typed.
    if (!model->setCommonGuiData(data.get())) {
        showFailure();
        return 0;
    }
    unmanage();
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, 15858);
    alertText(text, 3);
    return 1;
}

void DPreferencesDialog::CancelCB()
{
    if (data)
        setValuesToWidgets();
    unmanage();
}

namespace {
void destroyDialog(void *d) { delete static_cast<DPreferencesDialog *>(d); }
void later(DPreferencesDialog *d)
{
    // The dialog is in its own button's callback: it goes once that has returned.
    if (GuiApp *app = guiApp())
        app->deferDelete(destroyDialog, d);
    else
        delete d;
}
}  // namespace

void DPreferencesDialog::ok_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DPreferencesDialog *>(p);
    if (d->OKCB())
        later(d);
}

void DPreferencesDialog::cancel_cb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DPreferencesDialog *>(p);
    d->CancelCB();
    later(d);
}

void DPreferencesDialog::apply_cb(Widget, XtPointer p, XtPointer) { static_cast<DPreferencesDialog *>(p)->ApplyCB(); }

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
