// The about box and the start-up box.
#include <Xm/Xm.h>
#include <cstdio>
#include <memory>
#include <string>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/hub/dabout.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"

DAboutDialog::DAboutDialog(hvBool_t about, MotifComponent *owner) : window(nullptr), msgLine(nullptr), done(0)
{
    // A box of the application alone stays a sibling of the window it blocks: a click on that
    // window would raise it over the box and hide the box's OK.
    MotifComponent *parent = owner && owner->getWidget() ? owner : dApplication();
    window = std::make_unique<DBaseWindow>(parent, dApplication(), "DBaseWindow");
    MotifLineForm *form = window->getForm();
    form->setMargin(D_DIALOG_MARGIN);
    *form += new MotifIcon(form, "qorsplsh", "qorsplsh", dApplication());
    dAddText(form, "product", "HOLV", 'C');
    dAddText(form, "kind", "Backup/Archive", 'C');
    dAddText(form, "version", "Version 3", 'C');
    form->addSeparator('S');
    msgLine = dAddText(form, "msgline", " ", 'C');
    msgLine->allowRecomputeSize(1);
    // Rows of their own heights: cells as tall as the picture would space the lines far apart.
    form->Arrange(-2);
    window->setWMStyle(0, 0, 0, 0);
    if (about) {
        char line[128];
        snprintf(line, sizeof line, "Version %d, Release %d, Level %d.%d  (%s)", 3, 1, 0, 6, "Linux");
        msgLine->setLabel(line);
        MotifDialogBoxActionArea *area = window->getActionArea();
        area->setCancelButton(area->AddButton("ok-button", std::string(dUnxTextGet(15122)).c_str(), okCb, this, 1));
        window->getActionArea()->setDefaultButton(0);
        window->getActionArea()->Arrange();
        window->setApplicationModal();
        window->setTitel(15100);
        dFitToContents(window.get());
    } else {
        window->setTitel("HOLV Startup");
    }
    window->manageAtPosition("InitialBox");
}

DAboutDialog::~DAboutDialog()
{
    if (window)
        window->unmanage();
}

void DAboutDialog::okCb(Widget, XtPointer data, XtPointer) { static_cast<DAboutDialog *>(data)->done = 1; }

DAboutDialog *DAboutDialog::ciDoAboutBox(hvBool_t about, MotifComponent *owner)
{
    std::unique_ptr<DAboutDialog> box(new DAboutDialog(about, about ? owner : nullptr));
    if (!about)
        return box.release();
    if (MotifApplication *app = dApplication())
        app->ProcessEventAndWaitFor(&box->done);
    return nullptr;
}

void DAboutDialog::ciDestroyAboutDialog(DAboutDialog *box) { delete box; }

void DAboutDialog::ciChangeMsgLine(const char *text)
{
    msgLine->setLabel(text && text[0] ? text : " ");
    if (msgLine->getWidget())
        XmUpdateDisplay(msgLine->getWidget());
}
