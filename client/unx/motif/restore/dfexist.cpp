// The file-exists prompt: the local file and the server's object side by side, three answers and "apply to all".
#include "client/unx/motif/restore/dfexist.h"
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "common/ut/strutils.h"
#include "client/comgui/hub/guiseams.h"

namespace {
void (*shownHook)(DFileExistsDialog *) = nullptr;
enum { PRESSED_NONE = 0, PRESSED_DONT = 1, PRESSED_REPLACE = 2, PRESSED_CANCEL = 3 };
// The value labels, in the order of ciSetTextFields.
const char *const VALUE_NAMES[7] = {"fileName", "localDir", "localDate", "localSize",
                                    "serverName", "serverDate", "serverSize"};

const char *windowName(hvBool_t denied) { return denied ? "res21350" : "res21300"; }

// A name with a leading "//" is shown from its second character.
const char *shown(const char *text)
{
    if (!text)
        return "";
    return text[0] == '/' && text[1] == '/' ? text + 1 : text;
}

// The name cut to the width of its field, in buf.
const char *compressed(const char *text, char *buf, size_t size)
{
    snprintf(buf, size, "%s", text ? text : "");
    strCompressPathName(buf, FEXIST_NAME_WIDTH);
    return shown(buf);
}

// A bordered block: its title and three captioned values, named from first on.
void addSide(MotifLineForm *column, int title, MotifLabel **values, int first)
{
    MotifLineForm *box = dAddRow(column, "side");
    box->setBorder(1);
    MotifLineForm *inner = nullptr;
    box->addColumnForm(inner, "side");
    dAddLabel(inner, "", title, 'L');
    MotifLineForm *rows = dAddRow(inner, "rows");
    MotifLineForm *captions = nullptr, *texts = nullptr;
    rows->addColumnForm(captions, "captions");
    rows->addCharSpace(1);
    rows->addColumnForm(texts, "texts");
    const int CAPTIONS[3] = {15583, 15586, 15587};
    const char *const INITIAL[3] = {"XXX 1", "XXX 2", "XXX 3"};
    for (int i = 0; i < 3; i++) {
        dAddLabel(captions, "", CAPTIONS[i], 'L');
        values[first + i] = dAddText(texts, VALUE_NAMES[first + i], INITIAL[i], 'L');
    }
    captions->Arrange(-1);
    texts->Arrange(-1);
    rows->Arrange(texts);
    inner->Arrange(-2);
    box->Arrange(-2);
}
}  // namespace

void DFileExistsDialog::ciSetShownHook(void (*hook)(DFileExistsDialog *)) { shownHook = hook; }

DFileExistsDialog::DFileExistsDialog(MotifComponent *parent, hvBool_t denied)
    : DBaseWindow(parent ? parent : dApplication(), dApplication(), windowName(denied)), replaceButton(nullptr), dontReplaceButton(nullptr),
      heading(nullptr), headingLabel(nullptr), values{}, applyToAll(nullptr), pressed(PRESSED_NONE),
      accessDenied(denied)
{
    setTitel(15581);
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    MotifLineForm *column = nullptr;
    form->addColumnForm(column, "rows");
    heading = dAddRow(column, "heading");
    *heading += new MotifIcon(heading, "fexist", "fexist", getApplication());
    heading->addCharSpace(2);
    headingLabel = dAddLabel(heading, "heading", 15580, 'L');
    heading->Arrange(-2);
    MotifLineForm *nameRow = dAddRow(column, "name");
    dAddLabel(nameRow, "", 15582, 'L');
    nameRow->addCharSpace(1);
    values[0] = dAddText(nameRow, VALUE_NAMES[0], "XXX", 'L');
    nameRow->Arrange(-2);
    addSide(column, 15584, values, 1);
    addSide(column, 15585, values, 4);
    applyToAll = new MotifToggleButton(column, "res21312", 15591, 0, nullptr, nullptr, 'L');
    *column += applyToAll;
    column->Arrange(-2);
    form->Arrange(-2);
    MotifDialogBoxActionArea *area = getActionArea();
    replaceButton = area->AddButton(denied ? "res21351" : "res21309", 15589, replace_button_cb, this, 0);
    dontReplaceButton = area->AddButton(denied ? "res21352" : "res21310", 15588, dont_replace_button_cb, this, 0);
    // The window manager's close stops the run, as Cancel does.
    area->AddButton("res1033", 15590, cancel_button_cb, this, 1);
    dAddHelpButton(area, windowName(denied));
    // Return keeps the local file: the answer that loses nothing.
    area->setDefaultButton(1);
    area->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
    if (denied)
        ciAdjustNLS();
}

DFileExistsDialog::~DFileExistsDialog() = default;

void DFileExistsDialog::ciAdjustNLS()
{
    setTitel(15592);
    headingLabel->setLabel(std::string(dUnxTextGet(15593)).c_str());
    dontReplaceButton->setText(15594);
    replaceButton->setText(15595);
}

void DFileExistsDialog::ciSetTextFields(const char *fileName, const char *localDir, const char *localDate,
                                        const char *localSize, const char *serverName, const char *serverDate,
                                        const char *serverSize)
{
    char dir[1100], server[1100];
    values[0]->setLabel(shown(fileName));
    values[1]->setLabel(compressed(localDir, dir, sizeof dir));
    values[2]->setLabel(localDate ? localDate : "");
    values[3]->setLabel(localSize ? localSize : "");
    values[4]->setLabel(compressed(serverName, server, sizeof server));
    values[5]->setLabel(serverDate ? serverDate : "");
    values[6]->setLabel(serverSize ? serverSize : "");
    applyToAll->setState(0);
}

int DFileExistsDialog::ciAnswer()
{
    bool all = applyToAll->getState() != 0;
    switch (pressed) {
    case PRESSED_DONT: return all ? 905 : 142;
    case PRESSED_REPLACE: return all ? 904 : 141;
    default: return PROMPT_CANCEL;
    }
}

int DFileExistsDialog::ciDoFileExists(const char *fileName, const char *localDir, const char *localDate,
                                      const char *localSize, const char *serverName, const char *serverDate,
                                      const char *serverSize, hvBool_t denied, MotifComponent *owner, MotifComponent *)
{
    // Held by the window it asks for (the progress window), so that clicking that window cannot
    // bury the prompt the run waits on.
    auto d = std::make_unique<DFileExistsDialog>(owner, denied);
    d->ciSetTextFields(fileName, localDir, localDate, localSize, serverName, serverDate, serverSize);
    d->setApplicationModal();
    d->manageAtPosition("FileExistsWindow");
    if (shownHook)
        shownHook(d.get());
    if (MotifApplication *app = d->getApplication())
        app->ProcessEventAndWaitFor(&d->pressed);
    d->unmanage();
    int answer = d->ciAnswer();
    return answer;
}

void DFileExistsDialog::dont_replace_button_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DFileExistsDialog *>(p)->pressed = PRESSED_DONT;
}

void DFileExistsDialog::replace_button_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DFileExistsDialog *>(p)->pressed = PRESSED_REPLACE;
}

void DFileExistsDialog::cancel_button_cb(Widget, XtPointer p, XtPointer)
{
    static_cast<DFileExistsDialog *>(p)->pressed = PRESSED_CANCEL;
}
