// Prompts that record the message boxes instead of showing them and answer every dialog with
// Cancel, for the GUI's in-process dialog tests.
#pragma once
#include <string>
#include <vector>
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"

struct BoxRecorder : GuiPrompts {
    std::vector<std::string> boxes;
    int alertString(const char *text, int, const char *) override
    {
        boxes.push_back(text ? text : "");
        return 1;
    }
    int alertNLS(unsigned short msgno, int kind, const char *title) override
    {
        return alertString(dUnxTextGet(msgno), kind, title);
    }
    int doLoginDialog(char *, uint16, char *, uint16, hvBool_t) override { return 101; }
    int doPassword(const char *, char *, uint16) override { return 101; }
    int doChangePassword(const char *, char *, char *, uint16, hvBool_t) override { return 101; }
    int doOpenRegistration(const char *, char *, uint16, char *, uint16) override { return 101; }
    int doConnectionInfo(loginStruct_t *) override { return 0; }
    void doPreferencesError(const char *, const char *, const char *, const char *, const char *) override {}
    void doAboutBox(GuiWindow *) override {}
    int selectPath(char *, const char *) override { return 101; }
};
