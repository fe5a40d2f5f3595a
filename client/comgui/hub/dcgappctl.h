// DcgApplicationController: opens and closes the hub and one controller per function of the client.
#pragma once
#include <memory>
#include "client/comgui/shared/dcgctrl.h"
#include "common/ut/hvtypes.h"

class DcgHubController;
class GuiApp;
class GuiWindow;
struct Sess_o;

// The functions whose controllers the application controller makes.
enum DcgFunction {
    DCG_FN_BACKUP,
    DCG_FN_ARCHIVE,
    DCG_FN_RESTORE,
    DCG_FN_RETRIEVE,
    DCG_FN_ARCHIVE_DELETE,
    DCG_FN_AUTHORISATION,
    DCG_FN_MGMTCLASS,
    DCG_FN_FILESPACE_DELETE,
    DCG_FN_COUNT
};

// Makes a function's controller: this application controller, the application, the current hub
// window and the session (null for the access rules).
typedef DcgBaseController *(*DcgControllerFactory)(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                   Sess_o *session);

// The session calls the controller makes; tests put their own in place.
struct DcgSessionCalls {
    RetCode (*checkSession)(Sess_o *session, uint32 full) = nullptr;
    RetCode (*newPassword)(Sess_o *session, const char *current, const char *newPassword) = nullptr;
    void (*connectionInfo)(Sess_o *session) = nullptr;
};

// The application controller's codes.
enum {
    APP_OPEN_HUB = 3000, APP_CLOSE_HUB = 3001,
    APP_OPEN_BACKUP = 3002, APP_CLOSE_BACKUP = 3003,
    APP_OPEN_RESTORE = 3004, APP_CLOSE_RESTORE = 3005,
    APP_OPEN_ARCHIVE = 3006, APP_CLOSE_ARCHIVE = 3007,
    APP_OPEN_RETRIEVE = 3008, APP_CLOSE_RETRIEVE = 3009,
    APP_GETTING_STARTED = 3010,
    APP_OPEN_ARCHIVE_DELETE = 3012, APP_CLOSE_ARCHIVE_DELETE = 3013,
    APP_OPEN_AUTHORISATION = 3014, APP_CLOSE_AUTHORISATION = 3015,
    APP_DELETE_FILESPACES = 3016,
    APP_OPEN_MGMTCLASS = 3018, APP_CLOSE_MGMTCLASS = 3019,
    APP_CONNECTION_INFO = 3020, APP_CHANGE_PASSWORD = 3021,
    APP_OPEN_BACKUP_DOMAIN = 3022,
    APP_OPEN_SET_USER = 3802,
    APP_OPEN_RESTARTABLE = 4000
};

class DcgApplicationController : public DcgBaseController {
public:
    explicit DcgApplicationController(GuiApp *application);
    // Destroys every controller still present.
    ~DcgApplicationController() override;
    // 0, or the failed session check's return code (its message shown).
    int cgListenToInforms(unsigned short code, void *data) override;
    // 0 to go on, -1 not to open: with otherAllowed the chosen node and owner go to the session;
    // without, another node than the session's own asks question 5146 first.
    int cgSetUpFromNodeOwner(hvBool_t otherAllowed);
    DcgHubController *cgGetHubController() { return hub.get(); }
    DcgBaseController *cgGetController(DcgFunction function);
    int cgIsBusy() const { return busy; }

    // Each function registers its controller here once it is built; until then its
    // opening codes do nothing and the hub shows its entries insensitive.
    static void cgRegisterFunction(DcgFunction function, DcgControllerFactory factory);
    static int cgIsFunctionRegistered(DcgFunction function);
    // Whether an opening code of the hub reaches a function (codes without one: 1).
    static int cgIsCodeAvailable(unsigned short code);
    // Null puts the session layer's own calls back.
    static void cgSetSessionCalls(const DcgSessionCalls *calls);

private:
    int openFunction(unsigned short code, DcgFunction function, unsigned short inform);
    void closeFunction(DcgFunction function, bool showHub);
    void hideHub();
    void showHub();
    void changePassword();
    Sess_o *session();

    GuiApp *application = nullptr;
    std::unique_ptr<DcgHubController> hub;
    std::unique_ptr<DcgBaseController> controllers[DCG_FN_COUNT];
    int busy = 0;
};
