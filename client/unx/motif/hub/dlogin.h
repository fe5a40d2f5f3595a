// The login dialogs: log-on, password, change password, open registration, and their modal drivers.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"
#include "common/ut/hvtypes.h"

class MotifLabel;
class MotifTextLine;
class MotifTextPassword;

// A window that waits, application-modal, for one of its buttons.
class DModalWindow : public DBaseWindow {
public:
    DModalWindow(MotifComponent *parent, MotifApplication *application, const char *name);
    // Shows the window at its remembered position, waits for a button, and answers its value.
    int execute(const char *positionKey);
    // Waits again with the window still shown (after a message about its fields).
    int waitAgain();
    static void doneCb(Widget w, XtPointer data, XtPointer call);
    int done = 0;
    int closeValue = 0;   // what the window manager's close answers (the Cancel button's value)
};

class DLoginWindow : public DModalWindow {
public:
    explicit DLoginWindow(MotifComponent *parent);
    ~DLoginWindow() override;
    void Popup();
    void Popdown();
    void getUsername(char *buffer, int size);
    void getPassword(char *buffer, int size);
    void setUsername(const char *name);
    void setPasswordActive(hvBool_t on);
    void setFocusToPassword(hvBool_t on);
    // Shows at "LoginBox", waits for a button, hides: 1 log in, 2 cancel.
    int ProcessAsModalDialog();
    void addServerSelection(const char *) {}
    void getServername(char *buffer) { (void)buffer; }
    MotifTextLine *user = nullptr;
    MotifTextPassword *password = nullptr;
    bool focusPassword = false;
};

class DPassword : public DModalWindow {
public:
    static DPassword *CreatePassword(MotifComponent *parent);
    void setName(const char *node);
    void getPassword(char *buffer, int size);
    int execute();
    MotifLabel *nodeLabel = nullptr;
    MotifTextPassword *password = nullptr;

private:
    explicit DPassword(MotifComponent *parent);
};

class DChangePassword : public DModalWindow {
public:
    static DChangePassword *CreateChangePassword(MotifComponent *parent);
    void setExpiredString(const char *text);
    void setNodeName(const char *node);
    MotifLabel *heading = nullptr;
    MotifLabel *nodeLabel = nullptr;
    MotifTextPassword *oldField = nullptr;
    MotifTextPassword *newField = nullptr;
    MotifTextPassword *verifyField = nullptr;

private:
    explicit DChangePassword(MotifComponent *parent);
};

class DOpenRegistration : public DModalWindow {
public:
    static DOpenRegistration *CreateOpenRegistration(MotifComponent *parent);
    MotifLabel *nodeLabel = nullptr;
    MotifTextLine *contact = nullptr;
    MotifTextPassword *password = nullptr;
    MotifTextPassword *verify = nullptr;

private:
    explicit DOpenRegistration(MotifComponent *parent);
};

// The drivers: 0 done, 101 cancelled. Typed passwords go only into the caller's buffers.
int DoLoginDialog(char *user, uint16 userSize, char *password, uint16 passwordSize, hvBool_t wantPassword);
int DoPassword(const char *node, char *password, uint16 size);
int DoChangePassword(const char *node, char *oldPassword, char *newPassword, uint16 size, hvBool_t expired);
// Requests 2 and 4 as the change dialog: local to each file that uses them, so that the
// command-line programs' DoNewPassword (client/comclc/clnewpw.h) stays the only one of its name.
static inline int DoPasswordExpDialog(const char *node, char *oldPassword, char *newPassword, uint16 size)
{
    return DoChangePassword(node, oldPassword, newPassword, size, 1);
}
static inline int DoNewPassword(const char *node, char *oldPassword, char *newPassword, uint16 size)
{
    return DoChangePassword(node, oldPassword, newPassword, size, 0);
}
int DoOpenRegDialog(const char *node, char *password, uint16 size, char *contact, uint16 contactSize);
int DoLoginSuccessful();
