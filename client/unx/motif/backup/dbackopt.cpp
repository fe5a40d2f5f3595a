// The backup options dialog: the three boxes, the compression rule and the forced options.
#include "client/unx/motif/backup/dbackopt.h"
#include <memory>
#include "client/comgui/backup/dcgbaopt.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/backup/doptcomp.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/comgui/hub/guiseams.h"

namespace {
void (*shownHook)(DBackupOptionsDialog *) = nullptr;
enum { RESULT_WAITING = 0, RESULT_OK = 1, RESULT_CANCEL = 2 };
}  // namespace

void DBackupOptionsDialog::ciSetShownHook(void (*hook)(DBackupOptionsDialog *)) { shownHook = hook; }

DBackupOptionsDialog::DBackupOptionsDialog(MotifComponent *parent)
    : DBaseWindow(parent, dApplication(), "res20100"), data(), compression(nullptr), compressAlways(nullptr),
      memoryEfficient(nullptr), result(RESULT_WAITING)
{
    setTitel(15292);
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    MotifLineForm *column = nullptr;
    form->addColumnForm(column, "rows");
    dAddOptionsCaption(column, getApplication(), "", 15292);
    DCompressionBoxes boxes = dAddCompressionBoxes(column, "DBackupOptionsDialog", 15293, 15294, CompressionCb, this);
    compression = boxes.compression;
    compressAlways = boxes.always;
    memoryEfficient = new MotifToggleButton(column, "res20101", 15295, 0, nullptr, nullptr, 'L');
    *column += memoryEfficient;
    column->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton("res1032", 15290, OkCb, this, 0);
    area->AddButton("res1033", 15291, CancelCb, this, 0);
    dAddHelpButton(area, "res20100");
    area->setDefaultButton(0);
    area->Arrange();
    setWMStyle(0, 0, 0, 1);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DBackupOptionsDialog::~DBackupOptionsDialog() = default;

void DBackupOptionsDialog::ciSetOptions(DciBackupOptionsDialogData d)
{
    data = d;
    dShowCompression({compression, compressAlways}, d.compression == 1, d.compressAlways == 1,
                     (d.forcedMask & BAOPT_FORCED_COMPRESSION) != 0, (d.forcedMask & BAOPT_FORCED_COMPRESSALWAYS) != 0);
    memoryEfficient->setState(d.memoryEfficient == 1);
    if (d.forcedMask & BAOPT_FORCED_MEMORYEFFICIENT)
        memoryEfficient->insensitive();
}

void DBackupOptionsDialog::compressionChanged()
{
    dCompressionChanged({compression, compressAlways}, (data.forcedMask & BAOPT_FORCED_COMPRESSALWAYS) != 0);
}

int DBackupOptionsDialog::ciDoBackupOptions(DciBackupOptionsDialogData *d, MotifComponent *)
{
    auto dialog = std::make_unique<DBackupOptionsDialog>(dApplication());
    dialog->ciSetOptions(*d);
    dWaitModal(dialog.get(), shownHook, &dialog->result);
    int answer = PROMPT_CANCEL;
    if (dialog->result == RESULT_OK) {
        *d = dialog->data;
        answer = 0;
    }
    dialog->unmanage();
    return answer;
}

void DBackupOptionsDialog::CompressionCb(Widget, XtPointer p, XtPointer)
{
    static_cast<DBackupOptionsDialog *>(p)->compressionChanged();
}

void DBackupOptionsDialog::OkCb(Widget, XtPointer p, XtPointer)
{
    auto *d = static_cast<DBackupOptionsDialog *>(p);
    d->data.compression = d->compression->getState() ? 1 : 0;
    d->data.compressAlways = d->compressAlways->getState() ? 1 : 0;
    d->data.memoryEfficient = d->memoryEfficient->getState() ? 1 : 0;
    d->result = RESULT_OK;
}

void DBackupOptionsDialog::CancelCb(Widget, XtPointer p, XtPointer) { static_cast<DBackupOptionsDialog *>(p)->result = RESULT_CANCEL; }
