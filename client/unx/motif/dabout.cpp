// The about box and the start-up box.
#include <Xm/Xm.h>
#include <cstdio>
#include <string>
#include "client/comgui/dunxtext.h"
#include "client/unx/motif/dabout.h"
#include "client/unx/motif/dbasewin.h"
#include "client/unx/motif/dlayout.h"
#include "client/unx/motif/dmsgbox.h"

DAboutDialog::DAboutDialog(hvBool_t about) : window(nullptr), msgLine(nullptr), done(0)
{
    window = new DBaseWindow(dApplication(), dApplication(), "DBaseWindow");
    MotifLineForm *form = window->getForm();
    form->setMargin(D_DIALOG_MARGIN);
    *form += new MotifIcon(form, "qorsplsh", "qorsplsh", dApplication());
    dAddText(form, "product", "HOLV", 'C');
    dAddText(form, "kind", "Backup/Archive", 'C');
    dAddText(form, "version", "Version 3", 'C');
    form->addSeparator('S');
    msgLine = dAddText(form, "msgline", " ", 'C');
    msgLine->allowRecomputeSize(1);
    form->Arrange(-1);
    window->setWMStyle(0, 0, 0, 0);
    if (about) {
        char line[128];
        snprintf(line, sizeof line, "Version %d, Release %d, Level %d.%d  (%s)", 3, 1, 0, 6, "Linux");
        msgLine->setLabel(line);
        window->getActionArea()->AddButton("ok-button", std::string(dUnxTextGet(15122)).c_str(), okCb, this, 1);
        window->getActionArea()->Arrange();
        window->setApplicationModal();
        window->setTitel(15100);
    } else {
        window->setTitel("HOLV Startup");
    }
    window->manageAtPosition("InitialBox");
}

DAboutDialog::~DAboutDialog()
{
    if (window)
        window->unmanage();
    delete window;
}

void DAboutDialog::okCb(Widget, XtPointer data, XtPointer) { static_cast<DAboutDialog *>(data)->done = 1; }

DAboutDialog *DAboutDialog::ciDoAboutBox(hvBool_t about)
{
    DAboutDialog *box = new DAboutDialog(about);
    if (!about)
        return box;
    if (MotifApplication *app = dApplication())
        app->ProcessEventAndWaitFor(&box->done);
    delete box;
    return nullptr;
}

void DAboutDialog::ciDestroyAboutDialog(DAboutDialog *box) { delete box; }

void DAboutDialog::ciChangeMsgLine(const char *text)
{
    msgLine->setLabel(text && text[0] ? text : " ");
    if (msgLine->getWidget())
        XmUpdateDisplay(msgLine->getWidget());
}
