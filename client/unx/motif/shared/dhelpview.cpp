// Reading help volumes and showing their sections.
#include <Xm/Text.h>
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include "client/comgui/shared/dcghelp.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dhelpview.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/nls/nlmsg.h"

std::map<std::string, DHelpSection> DHelpReadVolume(const char *path)
{
    std::map<std::string, DHelpSection> sections;
    FILE *f = path ? fopen(path, "r") : nullptr;
    if (!f)
        return sections;
    char line[HELP_LINE_MAX + 2];
    DHelpSection *current = nullptr;
    bool midLine = false;
    while (fgets(line, sizeof line, f)) {
        size_t n = strlen(line);
        bool whole = n > 0 && line[n - 1] == '\n';
        // The rest of a cut line is dropped.
        if (midLine) {
            midLine = !whole;
            continue;
        }
        midLine = !whole;
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = '\0';
        if (strncmp(line, "== ", 3) == 0) {
            const char *p = line + 3;
            const char *blank = strchr(p, ' ');
            std::string location = blank ? std::string(p, size_t(blank - p)) : std::string(p);
            current = &sections[location];
            current->title = blank ? std::string(blank + 1) : location;
            current->text.clear();
            continue;
        }
        if (current) {
            current->text += line;
            current->text += '\n';
        }
    }
    fclose(f);
    for (auto &[location, s] : sections)
        while (!s.text.empty() && s.text.back() == '\n')
            s.text.pop_back();
    return sections;
}

DHelpViewer::DHelpViewer() = default;

DHelpViewer::~DHelpViewer()
{
    quick.shell.reset();
    full.shell.reset();
}

void DHelpViewer::build(Pane &pane, const char *name, int titleMsg, bool more)
{
    MotifApplication *app = dApplication();
    pane.shell = std::make_unique<MotifDialogShell>(app, name, app, 'C');
    pane.shell->setTitel(std::string(dUnxTextGet(titleMsg)).c_str());
    MotifLineForm *form = pane.shell->getForm();
    pane.title = dAddText(form, "helptitle", " ");
    pane.title->allowRecomputeSize(1);
    pane.text = new MotifText(form, "helptext", 0);
    *form += pane.text;
    if (pane.text->getTextWidget())
        XtVaSetValues(pane.text->getTextWidget(), XmNrows, more ? 12 : 20, XmNcolumns, 82, nullptr);
    form->Arrange(pane.text);
    MotifDialogBoxActionArea *area = pane.shell->getActionArea();
    if (more)
        area->AddButton("more", std::string(dUnxTextGet(16502)).c_str(), moreCb, this, 0);
    area->setCancelButton(area->AddButton("close", std::string(dUnxTextGet(15602)).c_str(), closeCb, &pane, 1));
    area->Arrange();
}

void DHelpViewer::show(Pane &pane, const char *volume, const char *location)
{
    std::string where = location && location[0] ? location : HELP_HOME_TOPIC;
    pane.volume = volume ? volume : "";
    pane.location = where;
    auto sections = DHelpReadVolume(volume);
    auto it = sections.find(where);
    std::string title, body;
    if (it != sections.end()) {
        title = it->second.title;
        body = it->second.text;
    } else {
        char t[NL_MSGTEXT_SIZE];
        nlsprintf(t, 16501, where.c_str(), pane.volume.c_str());
        title = dUnxTextGet(15822);
        body = t;
    }
    pane.title->setLabel(title.c_str());
    if (pane.text->getTextWidget()) {
        XmTextSetString(pane.text->getTextWidget(), const_cast<char *>(body.c_str()));
        XmTextShowPosition(pane.text->getTextWidget(), 0);
    }
    pane.shell->manage();
    Widget shell = pane.shell->getShellWidget();
    if (shell && XtIsRealized(shell))
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

void DHelpViewer::showQuick(const char *volume, const char *location)
{
    if (!quick.shell)
        build(quick, "helpquick", 15821, true);
    show(quick, volume, location);
}

void DHelpViewer::showFull(const char *volume, const char *location)
{
    if (!full.shell)
        build(full, "helpfull", 15822, false);
    show(full, volume, location);
}

void DHelpViewer::moreCb(Widget, XtPointer data, XtPointer)
{
    DHelpViewer *v = static_cast<DHelpViewer *>(data);
    std::string volume = v->quick.volume, location = v->quick.location;
    v->showFull(volume.c_str(), location.c_str());
}

void DHelpViewer::closeCb(Widget, XtPointer data, XtPointer)
{
    Pane *pane = static_cast<Pane *>(data);
    if (pane->shell)
        pane->shell->unmanage();
}
