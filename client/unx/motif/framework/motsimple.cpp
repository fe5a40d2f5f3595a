// MotifSimpleDialog: a dialog shell with a borrowed Motif symbol, a multi-line text and one to three buttons, waited for in a nested loop.
#include "client/unx/motif/framework/motsimple.h"
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>
#include "client/unx/motif/framework/alloc/motmem.h"

namespace {
// Motif's information and question symbols are stippled bitmaps that read as noise on today's
// screens; the library's own pictures of the same size say the same clearly. The other kinds
// keep Motif's symbol.
const char *ownPicture(int type)
{
    return type == MOTIF_DIALOG_INFORMATION ? "info32" : type == MOTIF_DIALOG_QUESTION ? "prompt" : nullptr;
}
}  // namespace

MotifSimpleDialog::MotifSimpleDialog(MotifApplication *app, const char *symbolName, int type, const char *title,
                                     const char *text, const char *button1, const char *button2, const char *button3)
    : MotifDialogShell(app, title, app, 'C'), application(app), icon(nullptr), pressedButton(0)
{
    MotifDialogBoxActionArea *area = getActionArea();
    if (!button1 || !area || !getWidget())
        return;
    MotifPushButton *first = area->AddButton("button1", button1, button1activateCB, this, 0);
    if (button2) {
        // Escape gives the second answer, the one that changes nothing (Cancel, No).
        area->setCancelButton(area->AddButton("button2", button2, button2activateCB, this, 0));
        if (button3)
            area->AddButton("button3", button3, button3activateCB, this, 0);
    } else {
        // A lone button is the only answer: Escape gives it.
        area->setCancelButton(first);
    }

    Widget box;
    char *boxName = motWidgetName(symbolName);
    switch (type) {
    case MOTIF_DIALOG_WARNING:
        box = XmCreateWarningDialog(getWidget(), boxName, nullptr, 0);
        break;
    case MOTIF_DIALOG_ERROR:
        box = XmCreateErrorDialog(getWidget(), boxName, nullptr, 0);
        break;
    case MOTIF_DIALOG_INFORMATION:
        box = XmCreateInformationDialog(getWidget(), boxName, nullptr, 0);
        break;
    case MOTIF_DIALOG_QUESTION:
        box = XmCreateQuestionDialog(getWidget(), boxName, nullptr, 0);
        break;
    default:
        box = XmCreateMessageDialog(getWidget(), boxName, nullptr, 0);
        break;
    }
    Pixmap symbol = XmUNSPECIFIED_PIXMAP;
    Widget symbolLabel = box ? XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL) : nullptr;
    if (symbolLabel)
        XtVaGetValues(symbolLabel, XmNlabelPixmap, &symbol, nullptr);

    area->setDefaultButton(0);
    area->Arrange();

    MotifLineForm *control = getForm();
    MotifLineForm *iconColumn = nullptr, *textColumn = nullptr;
    control->addColumnForm(iconColumn, nullptr);
    control->addColumnForm(textColumn, nullptr);
    if (iconColumn) {
        iconColumn->addCharSpace(0.5f);
        const char *picture = ownPicture(type);
        icon = new ("MotifSimpleDialog", "MotifIcon", "symbol")
            MotifIcon(iconColumn, nullptr, picture ? picture : "default", app);
        if (icon) {
            *iconColumn += icon;
            if (icon->getWidget() && !picture)
                XtVaSetValues(icon->getWidget(), XmNlabelType, XmPIXMAP, XmNlabelPixmap, symbol,
                              XmNlabelInsensitivePixmap, symbol, nullptr);
        }
        iconColumn->addCharSpace(0.5f);
        iconColumn->addSpace(1);
        iconColumn->Arrange(-2);
        iconColumn->setBorderAndMargin(0, 5);
    }
    if (textColumn) {
        textColumn->addCharSpace(0.3f);
        MotifMultiLineLabel *label =
            new ("MotifSimpleDialog", "MotifMultiLineLabel", "text") MotifMultiLineLabel(textColumn, nullptr, text, app, 50);
        if (label)
            *textColumn += label;
        textColumn->addCharSpace(0.3f);
        textColumn->Arrange(-2);
        textColumn->setBorderAndMargin(0, 5);
    }
    control->setBorderAndMargin(0, 5);
    control->Arrange('R', 0);
    setWMStyle(0, 0, 0, 0);
    setApplicationModal();
    setTitel(title);
}

MotifSimpleDialog::~MotifSimpleDialog()
{
    if (icon && icon->getWidget())
        XtVaSetValues(icon->getWidget(), XmNlabelType, XmPIXMAP, XmNlabelPixmap, XmUNSPECIFIED_PIXMAP,
                      XmNlabelInsensitivePixmap, XmUNSPECIFIED_PIXMAP, nullptr);
}

void MotifSimpleDialog::button1activateCB(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifSimpleDialog *>(clientData)->pressedButton = 1;
}

void MotifSimpleDialog::button2activateCB(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifSimpleDialog *>(clientData)->pressedButton = 2;
}

void MotifSimpleDialog::button3activateCB(Widget, XtPointer clientData, XtPointer)
{
    if (clientData)
        static_cast<MotifSimpleDialog *>(clientData)->pressedButton = 3;
}

int MotifSimpleDialog::WaitForButton()
{
    if (application)
        application->ProcessEventAndWaitFor(&pressedButton);
    return pressedButton;
}

int MotifDoSimpleDialog(MotifApplication *app, const char *symbolName, int type, const char *title, const char *text,
                        const char *button1, const char *button2, const char *button3)
{
    if (!app || !button1)
        return 0;
    MotifSimpleDialog *dialog = new ("MotifDoSimpleDialog", "MotifSimpleDialog", "dialog")
        MotifSimpleDialog(app, symbolName, type, title, text, button1, button2, button3);
    if (!dialog)
        return 0;
    dialog->manage();
    int pressed = dialog->WaitForButton();
    if (dialog->getShellWidget())
        XtPopdown(dialog->getShellWidget());
    delete dialog;
    return pressed;
}
