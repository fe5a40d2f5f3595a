// DHvkApplication: hvk's application object: the display, the settings store, the seams and the start-up.
#pragma once
#include <memory>
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/framework/motapp.h"

class DcgApplicationController;
class DcgBaseDataServer;

class DHvkApplication : public MotifApplication, public GuiApp {
public:
    // Opens the display, the settings store ($HOME/.holvrc) and installs the text function.
    DHvkApplication(int *argc, char **argv);
    // Saves the settings.
    ~DHvkApplication() override;
    virtual void RegisterClasses() {}
    virtual void SetUpMenus() {}
    // Start-up and the session check; 0 after the hub opened, else the check's return code.
    virtual int StartUp();
    // 2001 backup, 2011 preferences, 2021 change password. Answers 1.
    virtual int ObeyCommand(int command, void *data);
    virtual void DoQuit() {}
    // Clean-up and exit(code); the settings are not saved.
    static void ciExitApplication(int code);

    void startWaitingCursor() override { StartWaitingCursor(nullptr); }
    void endWaitingCursor() override { EndWaitingCursor(nullptr); }
    void update(int n) override { Update(n); }
    void processAllEvents() override { ProcessAllEventsAndReturn(); }
    void switchProcess() override;
    void deferDelete(void (*destroy)(void *), void *object) override;
    void *applicationData() override { return static_cast<MotifApplication *>(this); }

    DcgBaseDataServer *getDataServer() { return dataServer.get(); }
    DcgApplicationController *getController() { return controller; }

private:
    std::unique_ptr<DcgBaseDataServer> dataServer;
    // Lives until the process ends: by the time the application object goes, the session and
    // state its controllers would tear down with are already freed.
    DcgApplicationController *controller = nullptr;
    int argc = 0;
    char **argv = nullptr;
    MotifPrompts prompts;
    MotifWindows windows;
};
