// The layout helpers.
#include <Xm/Xm.h>
#include <cstdio>
#include <string>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/shared/dunxhelp.h"

MotifLabel *dAddLabel(MotifLineForm *form, const char *name, int msgno, char alignment)
{
    char own[16];
    if (!name) {
        snprintf(own, sizeof own, "res%d", msgno);
        name = own;
    }
    MotifLabel *l = new MotifLabel(form, name, std::string(dUnxTextGet(msgno)).c_str(), alignment);
    *form += l;
    return l;
}

MotifLabel *dAddText(MotifLineForm *form, const char *name, const char *text, char alignment)
{
    MotifLabel *l = new MotifLabel(form, name, text ? text : "", alignment);
    *form += l;
    return l;
}

MotifLineForm *dAddRow(MotifLineForm *form, const char *name)
{
    MotifLineForm *row = nullptr;
    form->addRowForm(row, name);
    return row;
}

MotifPushButton *dAddHelpButton(MotifDialogBoxActionArea *area, const char *windowName)
{
    return area->AddButton(windowName, std::string(dUnxTextGet(15820)).c_str(), DUnxHelp::HelpButtonCb, nullptr, 0);
}

MotifLabel *dAddOptionsCaption(MotifLineForm *column, MotifApplication *app, const char *labelName, int msgno)
{
    MotifLineForm *top = dAddRow(column, "caption");
    *top += new MotifIcon(top, "option32", "option32", app);
    top->addCharSpace(1);
    MotifLabel *label = dAddLabel(top, labelName, msgno, 'L');
    top->Arrange(-2);
    return label;
}

void dAlignLabels(std::initializer_list<MotifLabel *> labels)
{
    Dimension widest = 0;
    for (MotifLabel *l : labels)
        if (l && l->getWidget()) {
            Dimension w = 0;
            XtVaGetValues(l->getWidget(), XmNwidth, &w, nullptr);
            widest = w > widest ? w : widest;
        }
    for (MotifLabel *l : labels)
        if (l && l->getWidget())
            XtVaSetValues(l->getWidget(), XmNrecomputeSize, False, XmNwidth, widest, nullptr);
}

void dFitToContents(MotifDialogShell *dialog)
{
    if (dialog)
        dialog->setMinimalSize(1, 1);
}
