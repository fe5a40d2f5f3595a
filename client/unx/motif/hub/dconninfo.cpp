// The connection-information dialog and the option-error dialog.
#include <Xm/Xm.h>
#include <memory>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/hub/dconninfo.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "common/com/loginhook.h"

namespace {
// Builds and runs two modal boxes that show facts as rows of a caption and a value. The
// constructors create the rows with empty values and keep the value labels in an array; a
// set-fields method then fills them by index, so row order and fill order must agree. The free
// function and the static method at the end of each part create the box, fill it, wait for the
// user and take it down again.
std::string text(int msgno) { return dUnxTextGet(msgno); }

// Hands back the value label for later filling; the caption goes out through the optional pointer,
// for callers that align their captions afterwards.
MotifLabel *factRow(MotifLineForm *form, int labelMsg, const char *valueName, MotifLabel **caption = nullptr)
{
    MotifLineForm *row = dAddRow(form, "fact");
    MotifLabel *c = dAddLabel(row, nullptr, labelMsg);
    if (caption)
        *caption = c;
    row->addCharSpace(2);
    MotifLabel *value = dAddText(row, valueName, "");
    row->Arrange(-2);
    return value;
}

// Returns one of its two arguments without copying, so the result is valid only as long as that
// string. Calls can be nested to form a chain of fallbacks.
const char *orText(const char *s, const char *otherwise) { return s && s[0] ? s : otherwise; }
}  // namespace

DConnectionInfo::DConnectionInfo(MotifComponent *parent) : DDialog(parent, dApplication(), "res3700"), values(), done(0)
{
    setTitel(text(15121).c_str());
    // A dialog's control area is a row: the facts stand in a column of their own.
    MotifLineForm *form = nullptr;
    getForm()->addColumnForm(form, "facts");
    form->setMargin(D_DIALOG_MARGIN);
    MotifLineForm *top = dAddRow(form, "heading");
    *top += new MotifIcon(top, "icon", "coninfo", getApplication());
    top->addCharSpace(2);
    dAddLabel(top, nullptr, 15120);
    top->Arrange(-2);
    static const char *names[6] = {"res3701", "res3702", "res3703", "res3704", "res3705", "res3706"};
    MotifLabel *captions[10] = {};
    // Message number, resource name and index run in step: i = 3 gives caption 15113 and
    // "res3704", the row that ciSetFields fills with lastAccess.
    for (int i = 0; i < 6; i++)
        values[i] = factRow(form, 15110 + i, names[i], &captions[i]);
    form->addSeparator('S');
    values[6] = factRow(form, 15116, "res3707", &captions[6]);
    values[7] = factRow(form, 15118, "res3708", &captions[7]);
    form->addSeparator('S');
    // The second pair reuses the names of the first, so resources set for res3707 and res3708
    // apply to both. Only the index in values tells them apart.
    values[8] = factRow(form, 15117, "res3707", &captions[8]);
    values[9] = factRow(form, 15119, "res3708", &captions[9]);
    // Has to follow the last factRow call, which fills in the final caption pointer.
    dAlignLabels({captions[0], captions[1], captions[2], captions[3], captions[4], captions[5], captions[6],
                  captions[7], captions[8], captions[9]});
    form->addSpace(1);
    form->Arrange(-2);
    getForm()->Arrange(0);
    // OK is the only way out: Escape presses it too.
    getActionArea()->setCancelButton(getActionArea()->AddButton("ok-button", text(15122).c_str(), okCb, this, 1));
    dAddHelpButton(getActionArea(), "res3700");
    getActionArea()->setDefaultButton(0);
    getActionArea()->Arrange();
}

// Only raises the flag that DoConnectionInfo waits on; the dialog is taken down there, after the
// callback has returned.
void DConnectionInfo::okCb(Widget, XtPointer data, XtPointer) { static_cast<DConnectionInfo *>(data)->done = 1; }

// The block must not be null; DoConnectionInfo skips the call in that case and the values stay
// empty.
void DConnectionInfo::ciSetFields(const loginStruct_t *block)
{
    const auto &c = block->u.connInfo;
    const char *facts[6] = {c.serverName, c.serverType, c.serverVersion, c.lastAccess, c.backupDelete, c.archiveDelete};
    for (int i = 0; i < 6; i++)
        values[i]->setLabel(orText(facts[i], ""));
    DcgAppState *state = guiAppState();
    const char *fromNode = state ? state->cgFromNode() : nullptr;
    const char *fromOwner = state ? state->cgFromOwner() : nullptr;
    values[6]->setLabel(orText(c.nodeName, ""));
    values[7]->setLabel(orText(c.owner, "root"));
    // Without an application state or a from-node the row repeats the connected node: an empty
    // fromNode with nodeName "alpha" shows "alpha". The owner below falls back to "root" instead,
    // not to c.owner.
    values[8]->setLabel(orText(fromNode, orText(c.nodeName, "")));
    values[9]->setLabel(orText(fromOwner, "root"));
}

int DoConnectionInfo(loginStruct_t *block)
{
    auto d = std::make_unique<DConnectionInfo>(dApplication());
    if (block)
        d->ciSetFields(block);
    d->setApplicationModal();
    d->manage();
    d->done = 0;
    // Without an application there is nothing to wait on, and the dialog is taken down at once.
    if (MotifApplication *app = d->getApplication())
        app->ProcessEventAndWaitFor(&d->done);
    d->unmanage();
    return 0;
}

DPreferencesError::DPreferencesError(MotifComponent *parent) : DModalWindow(parent, dApplication(), "res3900"), values()
{
    setTitel(text(15850).c_str());
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    dAddLabel(form, nullptr, 15851);
    static const char *names[5] = {"file", "text1", "text2", "message", "line"};
    // Captions use messages 15852 to 15856; 15857, the next one, labels the button.
    for (int i = 0; i < 5; i++)
        values[i] = factRow(form, 15852 + i, names[i]);
    form->addSpace(1);
    form->Arrange(-2);
    MotifPushButton *ok = getActionArea()->AddButton("ok-button", text(15857).c_str(), doneCb, this, 1);
    // The button's user data holds the same 1 as closeValue.
    if (ok && ok->getWidget())
        XtVaSetValues(ok->getWidget(), XmNuserData, reinterpret_cast<XtPointer>(intptr_t(1)), nullptr);
    closeValue = 1;
    getActionArea()->setCancelButton(ok);
    dAddHelpButton(getActionArea(), "res3900");
    getActionArea()->setDefaultButton(0);
    getActionArea()->Arrange();
}

void DPreferencesError::ciSetTextFields(const char *fileName, const char *text1, const char *text2,
                                        const char *message, const char *lineNumber)
{
    const char *t[5] = {fileName, text1, text2, message, lineNumber};
    for (int i = 0; i < 5; i++) {
        // Works on a copy because the arguments are const. Only newlines at the end go, so that
        // they add no blank lines to the label: "a\nb\n\n" becomes "a\nb", and a null shows as
        // empty.
        std::string v = t[i] ? t[i] : "";
        while (!v.empty() && v.back() == '\n')
            v.pop_back();
        values[i]->setLabel(v.c_str());
    }
}

void DPreferencesError::ciDoPreferencesError(const char *fileName, const char *text1, const char *text2,
                                             const char *message, const char *lineNumber, MotifComponent *parent)
{
    // The window lives only for this call; its fields are filled before execute, so it comes up
    // with its text in place.
    auto d = std::make_unique<DPreferencesError>(parent ? parent : dApplication());
    d->ciSetTextFields(fileName, text1, text2, message, lineNumber);
    d->execute(nullptr);
    d->unmanage();
}
