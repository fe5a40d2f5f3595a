// DGuiUtil: thin helpers over the framework's widgets.
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/ut/hvlnklst.h"
#include "client/comgui/hub/guiseams.h"

char *DGuiUtil::ciGetNLSMessage(int msgno) { return dUnxTextGet(msgno); }

void DGuiUtil::ciSetCheckboxValue(MotifToggleButton *button, hvBool_t on)
{
    if (button)
        button->setState(on ? 1 : 0);
}

hvBool_t DGuiUtil::ciGetCheckboxValue(MotifToggleButton *button) { return button && button->getState() ? 1 : 0; }

void DGuiUtil::ciDisEnable(MotifComponent *component, hvEnableState_t state)
{
    if (!component)
        return;
    if (state == 1)
        component->sensitive();
    else
        component->insensitive();
}

void DGuiUtil::ciFillPopupMenuFromLinkedList(MotifOptionMenu *menu, LinkedList_t *list, unsigned short selected)
{
    ciFillPopupMenuWithSeparatorFromLinkedList(menu, list, selected, 0xFFFF);
}

void DGuiUtil::ciFillPopupMenuWithSeparatorFromLinkedList(MotifOptionMenu *menu, LinkedList_t *list,
                                                         unsigned short selected, unsigned short n)
{
    if (!menu || !list)
        return;
    int id = 1;
    for (llNode_t *item = list->llGetNextItem(list, nullptr); item; item = list->llGetNextItem(list, item)) {
        const char *text = static_cast<const char *>(list->llGetData(list, item));
        menu->addOption(text ? text : "", id);
        if (n != 0xFFFF && id == n + 1)
            menu->addSeparator('S', 0);
        id++;
    }
    menu->setActualOption(selected);
}

void DGuiUtil::ciFillPopupMenuFromMenuChoices(MotifOptionMenu *menu, MenuChoicesNLS_t *choices, unsigned short count,
                                             unsigned short selected)
{
    if (!menu || !choices)
        return;
    for (unsigned short i = 0; i < count; i++)
        menu->addOption(std::string(dUnxTextGet(int(choices[i].msgNumber))).c_str(), choices[i].value);
    menu->setActualOption(selected);
}

void DGuiUtil::ciSetEditFieldText(MotifTextLine *field, const char *text)
{
    if (field)
        field->setText(text ? text : "");
}

void DGuiUtil::ciGetEditFieldText(MotifTextLine *field, char *buffer, unsigned int size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    if (field)
        field->getText(buffer, int(size));
}

void DGuiUtil::ciSetButtonText(MotifButton *button, const char *text)
{
    if (button)
        button->setText(text ? text : "");
}

void DGuiUtil::ciSetStaticText(MotifLabel *label, const char *text)
{
    if (label)
        label->setLabel(text ? text : "");
}

void DGuiUtil::ciGetStaticText(MotifLabel *label, char *buffer, unsigned int size)
{
    if (buffer && size > 0)
        snprintf(buffer, size, "%s", label ? label->getLabel() : "");
}

void DGuiUtil::ciSetWindowTitle(MotifDialogShell *shell, const char *title)
{
    if (shell)
        shell->setTitel(title ? title : "");
}

void DGuiUtil::ciSetNLSWidgetTextFromID(MotifLabel *label, int msgno)
{
    if (label)
        label->setLabel(std::string(dUnxTextGet(msgno)).c_str());
}

void DGuiUtil::ciSetNLSWidgetTextFromID(MotifButton *button, int msgno)
{
    if (button)
        button->setText(std::string(dUnxTextGet(msgno)).c_str());
}

int DGuiUtil::ciSelectPath(char *path, const char *)
{
    char dir[MOT_PATH_SIZE];
    size_t n = path ? strlen(path) : 0;
    if (n == 0)
        snprintf(dir, sizeof dir, "/");
    else
        snprintf(dir, sizeof dir, "%s%s", path, path[n - 1] == '/' ? "" : "/");
    std::string t[7];
    for (int i = 0; i < 7; i++)
        t[i] = dUnxTextGet(15530 + i);
    MotifApplication *app = dApplication();
    int ok = MotifFileSelectionDialog::DoFileSelection(app, app, dir, int(sizeof dir), 1, t[0].c_str(), t[1].c_str(),
                                                       t[2].c_str(), t[3].c_str(), t[4].c_str(), t[5].c_str(),
                                                       t[6].c_str(), dUnxTextGet(15642));
    if (!ok) {
        if (path)
            path[0] = '\0';
        return PROMPT_CANCEL;
    }
    size_t len = strlen(dir);
    if (len > 0 && dir[len - 1] == '/')
        dir[--len] = '\0';
    if (path)
        snprintf(path, 1024, "%s", dir);
    return 0;
}
