// The login dialogs and their drivers.
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/hub/dlogin.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/framework/motpswd.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/ut/hvwipe.h"
#include "common/ut/switchp.h"
#include "common/ut/vequtil.h"
#include "common/com/loginhook.h"

namespace {
// Builds four application-modal dialogs and runs each from a driver function that turns the
// pressed button into a return code. The constructors lay out rows with the shared helpers, and
// valueButton gives each confirming or cancelling button a number. A press reaches doneCb, which
// stores that number in the window's done field, and waitAgain processes events until done
// changes. The drivers then read the fields into the caller's buffers or wipe them, and destroy
// the window on return. Open registration numbers its buttons the other way round, so its driver
// tests for 2 where the others test for 1.
std::string text(int msgno) { return dUnxTextGet(msgno); }

// Returns the field and hands the caption back through label, because dAlignLabels must later be
// given the captions of all rows of a dialog in one call.
MotifTextPassword *passwordRow(MotifLineForm *form, const char *rowName, int labelMsg, const char *fieldName,
                               MotifLabel **label)
{
    MotifLineForm *row = dAddRow(form, rowName);
    *label = dAddLabel(row, nullptr, labelMsg);
    MotifTextPassword *field = new MotifTextPassword(row, fieldName, 0, nullptr, nullptr);
    *row += field;
    row->Arrange(field);
    return field;
}

// heading may be null. Only the change-password dialog asks for the label, since its heading text
// can be replaced after construction.
void header(MotifLineForm *form, MotifApplication *app, const char *icon, int headingMsg, MotifLabel **heading)
{
    MotifLineForm *top = dAddRow(form, "heading");
    *top += new MotifIcon(top, "icon", icon, app);
    top->addCharSpace(2);
    MotifLabel *h = dAddLabel(top, nullptr, headingMsg);
    if (heading)
        *heading = h;
    top->Arrange(-2);
}
}  // namespace

// done at 0 means "no answer yet", and doneCb reads a user data of 0 as "no value", so button
// values must not be 0. closeValue starts at 2 and is replaced when valueButton adds the close
// button.
DModalWindow::DModalWindow(MotifComponent *parent, MotifApplication *application, const char *name)
    : DBaseWindow(parent, application, name), done(0), closeValue(2)
{
}

void DModalWindow::doneCb(Widget w, XtPointer data, XtPointer)
{
    DModalWindow *window = static_cast<DModalWindow *>(data);
    // Each button carries its value in its user data.
    XtPointer value = nullptr;
    // Xt writes a whole XtPointer through this address, so the receiving variable must be
    // pointer-sized; the number is narrowed to int only afterwards.
    XtVaGetValues(w, XmNuserData, &value, nullptr);
    int v = int(reinterpret_cast<intptr_t>(value));
    // The window manager's close comes through the action area, which carries no value.
    window->done = v ? v : window->closeValue;
}

// Modality is set before the window is managed, so that it is shown modal from the start. A null
// positionKey shows it without a named position. The window is still managed on return, and hiding
// it is left to the caller.
int DModalWindow::execute(const char *positionKey)
{
    setApplicationModal();
    done = 0;
    if (positionKey)
        manageAtPosition(positionKey);
    else
        manage();
    return waitAgain();
}

int DModalWindow::waitAgain()
{
    // Without this reset, the value of the previous press would still stand in done and a second
    // wait would end at once.
    done = 0;
    MotifApplication *app = getApplication();
    // With no application there is no wait and the answer is 0, which the drivers treat like a
    // cancel because it is not their confirming value.
    if (app)
        app->ProcessEventAndWaitFor(&done);
    return done;
}

static MotifPushButton *valueButton(DModalWindow *w, const char *name, int msgno, int value, bool closeButton)
{
    // w is already a DModalWindow pointer here, which is exactly the type doneCb casts the client
    // data back to. Passing a derived pointer straight into the untyped argument would not
    // guarantee that match.
    MotifPushButton *b = w->getActionArea()->AddButton(name, text(msgno).c_str(), DModalWindow::doneCb, w, closeButton);
    if (b && b->getWidget())
        XtVaSetValues(b->getWidget(), XmNuserData, reinterpret_cast<XtPointer>(intptr_t(value)), nullptr);
    // The window manager's close then answers the same number as this button: 2 for the log-on
    // Cancel, 1 for the open-registration Cancel.
    if (closeButton)
        w->closeValue = value;
    return b;
}

// ---------------------------------------------------------------- log-on

DLoginWindow::DLoginWindow(MotifComponent *parent)
    : DModalWindow(parent, dApplication(), "res2000"), user(nullptr), password(nullptr), focusPassword(false)
{
    setTitel(text(15340).c_str());
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    header(form, getApplication(), "password", 15341, nullptr);
    MotifLineForm *row = dAddRow(form, "userrow");
    MotifLabel *userLabel = dAddLabel(row, nullptr, 15343), *passwordLabel = nullptr;
    user = new MotifTextLine(row, "res2002", nullptr, nullptr);
    *row += user;
    row->Arrange(user);
    password = passwordRow(form, "passwordrow", 15344, "res2004", &passwordLabel);
    // Both captions must exist before they can be aligned, so this follows the last row and
    // precedes the arranging of the form.
    dAlignLabels({userLabel, passwordLabel});
    form->addSpace(1);
    form->Arrange(-2);
    valueButton(this, "res2003", 15346, 1, false);
    valueButton(this, "res1033", 15345, 2, true);
    dAddHelpButton(getActionArea(), "res2000");
    // In each of the four dialogs the confirming button is added first and index 0 is made the
    // default. Keep that order when adding buttons.
    getActionArea()->setDefaultButton(0);
    getActionArea()->Arrange();
    dFitToContents(this);
}

DLoginWindow::~DLoginWindow() = default;

void DLoginWindow::Popup()
{
    setApplicationModal();
    manageAtPosition("LoginBox");
}

void DLoginWindow::Popdown() { unmanage(); }

void DLoginWindow::getUsername(char *buffer, int size) { user->getText(buffer, size); }

void DLoginWindow::getPassword(char *buffer, int size) { password->getPassword(buffer, size); }

void DLoginWindow::setUsername(const char *name) { user->setText(name ? name : ""); }

void DLoginWindow::setPasswordActive(hvBool_t on)
{
    if (on)
        password->sensitive();
    else
        password->insensitive();
}

// Only remembers the wish. ProcessAsModalDialog acts on it once the window is up.
void DLoginWindow::setFocusToPassword(hvBool_t on) { focusPassword = on; }

int DLoginWindow::ProcessAsModalDialog()
{
    Popup();
    // Motif can move the focus only to a widget that is managed and can take input, so this has to
    // come after Popup.
    if (focusPassword && password->getWidget())
        XmProcessTraversal(password->getWidget(), XmTRAVERSE_CURRENT);
    int rc = waitAgain();
    Popdown();
    return rc;
}

// user is both input and output: a name already in it is proposed, and the buffer is overwritten
// only when button 1 is pressed. The password buffer ends up holding either the typed text or
// wiped bytes.
int DoLoginDialog(char *user, uint16 userSize, char *password, uint16 passwordSize, hvBool_t wantPassword)
{
    auto w = std::make_unique<DLoginWindow>(dApplication());
    w->setPasswordActive(wantPassword);
    // With a name proposed and a password wanted, typing starts in the password field. With
    // wantPassword 0 that field is insensitive and the focus is left alone.
    if (user && user[0]) {
        w->setUsername(user);
        w->setFocusToPassword(wantPassword);
    }
    int button = w->ProcessAsModalDialog();
    // Button 1 gives 0; 2 from Cancel or the window manager, and 0 from a wait that never ran,
    // both give 101.
    int rc = button == 1 ? 0 : 101;
    if (rc == 0)
        w->getUsername(user, userSize);
    if (password && passwordSize) {
        if (wantPassword && rc == 0)
            w->getPassword(password, passwordSize);
        else
            hvWipe(password, passwordSize);
    }
    return rc;
}

// ---------------------------------------------------------------- password

DPassword::DPassword(MotifComponent *parent) : DModalWindow(parent, dApplication(), "res2100"), nodeLabel(nullptr), password(nullptr)
{
    setTitel(text(15350).c_str());
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    header(form, getApplication(), "password", 15353, nullptr);
    MotifLineForm *row = dAddRow(form, "noderow");
    MotifLabel *nodeCaption = dAddLabel(row, "DPassword", 15354), *passwordLabel = nullptr;
    // The text is only a placeholder until setName puts the node in.
    nodeLabel = dAddText(row, "nodename", "XX");
    row->Arrange(-2);
    password = passwordRow(form, "passwordrow", 15344, "res2004", &passwordLabel);
    dAlignLabels({nodeCaption, passwordLabel});
    form->addSpace(1);
    form->Arrange(-2);
    valueButton(this, "res2003", 15351, 1, false);
    valueButton(this, "res1033", 15352, 2, true);
    dAddHelpButton(getActionArea(), "res2100");
    getActionArea()->setDefaultButton(0);
    getActionArea()->Arrange();
    dFitToContents(this);
}

// The constructor is private, so this is the way to make one. The caller owns the result;
// DoPassword puts it straight into a unique_ptr.
DPassword *DPassword::CreatePassword(MotifComponent *parent) { return new DPassword(parent); }

void DPassword::setName(const char *node) { nodeLabel->setLabel(node ? node : ""); }

void DPassword::getPassword(char *buffer, int size) { password->getPassword(buffer, size); }

// Hides the base class's execute(const char *) for callers of this type. The window is unmanaged
// but not destroyed, so the field can still be read afterwards, as DoPassword does.
int DPassword::execute()
{
    int rc = DModalWindow::execute(nullptr);
    unmanage();
    return rc;
}

int DoPassword(const char *node, char *password, uint16 size)
{
    std::unique_ptr<DPassword> w(DPassword::CreatePassword(dApplication()));
    w->setName(node);
    int button = w->execute();
    int rc = button == 1 ? 0 : 101;
    if (password && size) {
        if (rc == 0)
            w->getPassword(password, size);
        else
            hvWipe(password, size);
    }
    return rc;
}

// ---------------------------------------------------------------- change password

DChangePassword::DChangePassword(MotifComponent *parent)
    : DModalWindow(parent, dApplication(), "res2200"), heading(nullptr), nodeLabel(nullptr), oldField(nullptr),
      newField(nullptr), verifyField(nullptr)
{
    setTitel(text(15302).c_str());
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    header(form, getApplication(), "passold", 15303, &heading);
    MotifLineForm *row = dAddRow(form, "noderow");
    MotifLabel *nodeCaption = dAddLabel(row, nullptr, 15304), *oldLabel = nullptr, *newLabel = nullptr,
               *verifyLabel = nullptr;
    nodeLabel = dAddText(row, "res2204", "-------------");
    row->Arrange(-2);
    oldField = passwordRow(form, "oldrow", 15305, "res2201", &oldLabel);
    newField = passwordRow(form, "newrow", 15306, "res2202", &newLabel);
    verifyField = passwordRow(form, "verifyrow", 15307, "res2203", &verifyLabel);
    dAlignLabels({nodeCaption, oldLabel, newLabel, verifyLabel});
    form->addSpace(1);
    form->Arrange(-2);
    valueButton(this, "res2205", 15300, 1, false);
    valueButton(this, "res1033", 15301, 2, true);
    dAddHelpButton(getActionArea(), "res2200");
    getActionArea()->setDefaultButton(0);
    getActionArea()->Arrange();
    dFitToContents(this);
}

DChangePassword *DChangePassword::CreateChangePassword(MotifComponent *parent) { return new DChangePassword(parent); }

void DChangePassword::setExpiredString(const char *t) { heading->setLabel(t ? t : ""); }

void DChangePassword::setNodeName(const char *node) { nodeLabel->setLabel(node ? node : ""); }

int DoChangePassword(const char *node, char *oldPassword, char *newPassword, uint16 size, hvBool_t expired)
{
    std::unique_ptr<DChangePassword> w(DChangePassword::CreateChangePassword(dApplication()));
    w->setNodeName(node);
    // The constructor's heading, 15303, stays for an expired password. For a voluntary change it
    // is replaced by 15302, the same text as the title.
    if (!expired)
        w->setExpiredString(text(15302).c_str());
    int rc = LOGIN_CANCELLED;
    int button = w->execute(nullptr);
    // The buffer has the same size as the caller's, so both entries are read under the same limit.
    // A size of 0 still gets one byte, which keeps the buffer a valid empty string.
    std::string verify(size ? size : 1, '\0');
    // Each rejected entry shows a message and waits again in the same window. For example, "abc1"
    // against "abc2" shows 5009, two empty fields show 5144, and "Abc1" against "aBC1" passes,
    // because both have become "ABC1".
    while (button == 1) {
        w->oldField->getPassword(oldPassword, size);
        w->newField->getPassword(newPassword, size);
        w->verifyField->getPassword(verify.data(), int(verify.size()));
        StrUpper(oldPassword);
        StrUpper(newPassword);
        StrUpper(verify.data());
        // The mismatch test comes first, so an empty new password beside a filled verify field
        // reports 5009; 5144 appears only when both are empty.
        if (strcmp(newPassword, verify.c_str()) != 0)
            msgAlertBoxNLS(5009, 1, nullptr);
        else if (!newPassword[0])
            msgAlertBoxNLS(5144, 1, nullptr);
        else {
            rc = 0;
            break;
        }
        button = w->waitAgain();
    }
    // Reached after success and cancel alike. Destroying a std::string does not clear its
    // characters, so they are overwritten first.
    hvWipe(verify.data(), verify.size());
    // An earlier rejected round may have left its entries in the caller's buffers, even though the
    // last press was Cancel.
    if (rc != 0) {
        // Cancel hands nothing typed on.
        hvWipe(oldPassword, size);
        hvWipe(newPassword, size);
    }
    w->unmanage();
    return rc;
}

// ---------------------------------------------------------------- open registration

DOpenRegistration::DOpenRegistration(MotifComponent *parent)
    : DModalWindow(parent, dApplication(), "res2800"), nodeLabel(nullptr), contact(nullptr), password(nullptr),
      verify(nullptr)
{
    setTitel(text(15860).c_str());
    MotifLineForm *form = getForm();
    form->setMargin(D_DIALOG_MARGIN);
    header(form, getApplication(), "password", 15861, nullptr);
    MotifLineForm *row = dAddRow(form, "noderow");
    MotifLabel *nodeCaption = dAddLabel(row, nullptr, 15862), *passwordLabel = nullptr, *verifyLabel = nullptr;
    nodeLabel = dAddText(row, "nodename", "xxxxxxxxx");
    row->Arrange(-2);
    MotifLineForm *c = dAddRow(form, "contactrow");
    MotifLabel *contactLabel = dAddLabel(c, nullptr, 15863);
    contact = new MotifTextLine(c, "res2801", nullptr, nullptr);
    *c += contact;
    c->Arrange(contact);
    dAddLabel(form, nullptr, 15864);
    password = passwordRow(form, "passwordrow", 15344, "res2802", &passwordLabel);
    verify = passwordRow(form, "verifyrow", 15307, "res2804", &verifyLabel);
    dAlignLabels({nodeCaption, contactLabel, passwordLabel, verifyLabel});
    form->addSpace(1);
    form->Arrange(-2);
    // The values are swapped here: 2 registers and 1 cancels. DoOpenRegDialog loops on 2, so the
    // two places must change together.
    valueButton(this, "res2803", 15866, 2, false);
    // Its Cancel bears another name than the others: Escape is given to it here.
    getActionArea()->setCancelButton(valueButton(this, "cancel", 15865, 1, true));
    dAddHelpButton(getActionArea(), "res2800");
    getActionArea()->setDefaultButton(0);
    getActionArea()->Arrange();
    dFitToContents(this);
}

DOpenRegistration *DOpenRegistration::CreateOpenRegistration(MotifComponent *parent)
{
    return new DOpenRegistration(parent);
}

int DoOpenRegDialog(const char *node, char *password, uint16 size, char *contact, uint16 contactSize)
{
    if (!password || !contact)
        return LOGIN_CANCELLED;
    // Both results start as empty strings, so each buffer needs room for at least one byte. A
    // cancel leaves contact empty, since it is filled only after the passwords are accepted.
    password[0] = '\0';
    contact[0] = '\0';
    std::unique_ptr<DOpenRegistration> w(DOpenRegistration::CreateOpenRegistration(dApplication()));
    w->nodeLabel->setLabel(node ? node : "");
    int rc = LOGIN_CANCELLED;
    int button = w->execute(nullptr);
    std::string verify(size ? size : 1, '\0');
    while (button == 2) {
        w->password->getPassword(password, size);
        w->verify->getPassword(verify.data(), int(verify.size()));
        StrUpper(password);
        StrUpper(verify.data());
        if (strcmp(password, verify.c_str()) != 0)
            msgAlertBoxNLS(5009, 1, nullptr);
        else if (!password[0])
            msgAlertBoxNLS(5144, 1, nullptr);
        else {
            w->contact->getText(contact, contactSize);
            rc = 0;
            break;
        }
        button = w->waitAgain();
    }
    hvWipe(verify.data(), verify.size());
    if (rc != 0)
        hvWipe(password, size);
    w->unmanage();
    return rc;
}

int DoLoginSuccessful() { return 0; }
