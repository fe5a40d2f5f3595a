// The application controller: the table of opening and closing codes, the busy flag and the from-node question.
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcghelp.h"
#include "client/comgui/hub/dcghubctl.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/shared/dcgsecret.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/password.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"

namespace {
// Turns request codes into the opening and closing of functions, each run by a controller that a
// registered factory makes and a slot keeps until its closing code arrives. cgListenToInforms
// handles closing codes first, then turns openings away while busy, checks the session where the
// row asks for it and passes the row to openFunction. That settles the from-node, finds or makes
// the controller, sends it the row's inform and treats the hub by the row's rule. Factories and
// session calls are shared by the whole program, and a row's code does nothing until its
// function's factory is registered.
DcgControllerFactory factories[DCG_FN_COUNT];

const DcgSessionCalls libraryCalls = {CheckSession, NewPassword, ConnectionInfo};
DcgSessionCalls calls = libraryCalls;

// How a code opens its function.
enum HubRule { HUB_AFTER, HUB_IF_ZERO, HUB_FIRST, HUB_FIRST_BACK_ON_FAIL, HUB_UNCHANGED };
// NODE_OWN asks before giving up another node's selection, NODE_OTHER hands the selection to the
// session as it stands, NODE_NONE touches neither.
enum NodeRule { NODE_NONE, NODE_OWN, NODE_OTHER };

struct OpenRow {
    unsigned short code = 0;
    DcgFunction function = DCG_FN_BACKUP;
    bool check = false;          // session check first
    NodeRule node = NODE_NONE;
    // Codes may share a function and differ here: APP_OPEN_BACKUP sends 3200 and
    // APP_OPEN_BACKUP_DOMAIN 3208 to the same backup controller.
    unsigned short inform = 0;   // sent to the function's controller
    // HUB_AFTER hides the hub once the inform returns, whatever the answer, and HUB_IF_ZERO only
    // on answer 0. Both HUB_FIRST rules hide it beforehand; HUB_FIRST_BACK_ON_FAIL shows it again
    // on -1.
    HubRule hub = HUB_UNCHANGED;
};

const OpenRow openTable[] = {
    {APP_OPEN_BACKUP, DCG_FN_BACKUP, true, NODE_OWN, 3200, HUB_AFTER},
    {APP_OPEN_RESTORE, DCG_FN_RESTORE, true, NODE_OTHER, 3600, HUB_AFTER},
    {APP_OPEN_ARCHIVE, DCG_FN_ARCHIVE, true, NODE_OWN, 3400, HUB_IF_ZERO},
    {APP_OPEN_RETRIEVE, DCG_FN_RETRIEVE, true, NODE_OTHER, 3600, HUB_AFTER},
    // Its tree, specifications and the server's deletion all concern this node's own copies.
    {APP_OPEN_ARCHIVE_DELETE, DCG_FN_ARCHIVE_DELETE, true, NODE_OWN, 3600, HUB_AFTER},
    {APP_OPEN_AUTHORISATION, DCG_FN_AUTHORISATION, false, NODE_NONE, 3800, HUB_UNCHANGED},
    {APP_DELETE_FILESPACES, DCG_FN_FILESPACE_DELETE, true, NODE_OWN, 3600, HUB_UNCHANGED},
    {APP_OPEN_MGMTCLASS, DCG_FN_MGMTCLASS, true, NODE_NONE, 3600, HUB_UNCHANGED},
    {APP_OPEN_BACKUP_DOMAIN, DCG_FN_BACKUP, true, NODE_OWN, 3208, HUB_FIRST},
    {APP_OPEN_SET_USER, DCG_FN_AUTHORISATION, false, NODE_NONE, 3802, HUB_UNCHANGED},
    {APP_OPEN_RESTARTABLE, DCG_FN_RESTORE, true, NODE_OWN, 4000, HUB_FIRST_BACK_ON_FAIL},
};

struct CloseRow {
    unsigned short code = 0;
    DcgFunction function = DCG_FN_BACKUP;
    bool showHub = false;
};

// File space deletion has no row because its controller is never kept in a slot. Functions opened
// with HUB_UNCHANGED leave the hub alone on closing too.
const CloseRow closeTable[] = {
    {APP_CLOSE_BACKUP, DCG_FN_BACKUP, true},           {APP_CLOSE_RESTORE, DCG_FN_RESTORE, true},
    {APP_CLOSE_ARCHIVE, DCG_FN_ARCHIVE, true},         {APP_CLOSE_RETRIEVE, DCG_FN_RETRIEVE, true},
    {APP_CLOSE_ARCHIVE_DELETE, DCG_FN_ARCHIVE_DELETE, true},
    {APP_CLOSE_AUTHORISATION, DCG_FN_AUTHORISATION, false},
    {APP_CLOSE_MGMTCLASS, DCG_FN_MGMTCLASS, false},
};

const OpenRow *openRow(unsigned short code)
{
    for (const OpenRow &r : openTable)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Null and empty count as equal, so an unset from-node does not differ from an unset session
// value.
bool sameText(const char *a, const char *b) { return strcmp(a ? a : "", b ? b : "") == 0; }
}  // namespace

void DcgApplicationController::cgRegisterFunction(DcgFunction function, DcgControllerFactory factory)
{
    if (function >= 0 && function < DCG_FN_COUNT)
        factories[function] = factory;
}

int DcgApplicationController::cgIsFunctionRegistered(DcgFunction function)
{
    return function >= 0 && function < DCG_FN_COUNT && factories[function] != nullptr;
}

// A code without an opening row needs no factory, so it counts as available, even one this
// controller does not know.
int DcgApplicationController::cgIsCodeAvailable(unsigned short code)
{
    const OpenRow *row = openRow(code);
    return row ? cgIsFunctionRegistered(row->function) : 1;
}

// The table is copied, so c need not outlive the call; null puts the library's functions back.
void DcgApplicationController::cgSetSessionCalls(const DcgSessionCalls *c) { calls = c ? *c : libraryCalls; }

DcgApplicationController::DcgApplicationController(GuiApp *app) : application(app) {}

DcgApplicationController::~DcgApplicationController()
{
    // The hub goes first, as it always has; a controller going sees its own slot empty already.
    hub.reset();
    for (std::unique_ptr<DcgBaseController> &c : controllers)
        c.reset();
}

// Null means either a function out of range or one that is not open now.
DcgBaseController *DcgApplicationController::cgGetController(DcgFunction function)
{
    return function >= 0 && function < DCG_FN_COUNT ? controllers[function].get() : nullptr;
}

Sess_o *DcgApplicationController::session()
{
    DcgAppState *state = guiAppState();
    return state ? state->cgGetCurrentSession() : nullptr;
}

void DcgApplicationController::hideHub()
{
    if (hub && hub->cgGetCurrentHubView())
        hub->cgGetCurrentHubView()->ciHideWindow();
}

void DcgApplicationController::showHub()
{
    if (hub && hub->cgGetCurrentHubView())
        hub->cgGetCurrentHubView()->ciShowWindow();
}

// Returns 0 to go on and -1 when the user keeps the other node. Without a session or state there
// is nothing to set, and the opening goes on.
int DcgApplicationController::cgSetUpFromNodeOwner(hvBool_t otherAllowed)
{
    Sess_o *s = session();
    DcgAppState *state = guiAppState();
    if (!s || !state)
        return 0;
    if (otherAllowed) {
        // The server's access rules decide whether the chosen node's data may be read.
        s->sessSetString(s, SATTR_ACCESSNODE, state->cgFromNode() ? state->cgFromNode() : "");
        s->sessSetString(s, SATTR_ACCESSOWNER, state->cgFromOwner() ? state->cgFromOwner() : "");
        return 0;
    }
    const char *node = s->sessGetString(s, SATTR_NODENAME);
    const char *owner = s->sessGetString(s, SATTR_OWNER);
    if (sameText(state->cgFromNode(), node) && sameText(state->cgFromOwner(), owner))
        return 0;
    GuiPrompts *prompts = guiPrompts();
    // Kind 4 is a Yes/No box, where 1 stands for Yes. With no prompts object the question counts
    // as refused.
    if (!prompts || prompts->alertNLS(5146, 4, nullptr) != 1)
        return -1;
    s->sessSetString(s, SATTR_ACCESSNODE, node ? node : "");
    s->sessSetString(s, SATTR_ACCESSOWNER, owner ? owner : "");
    // The state follows the session, so the next NODE_OWN opening finds both equal and does not
    // ask again.
    state->cgSetFromNodeOwner(node, owner);
    return 0;
}

// The code must have a row and its function a factory, as neither is tested here;
// cgListenToInforms has checked both. The answer is 0 even when the opening was refused.
int DcgApplicationController::openFunction(unsigned short code, DcgFunction function, unsigned short inform)
{
    const OpenRow *row = openRow(code);
    if (row->node != NODE_NONE && cgSetUpFromNodeOwner(row->node == NODE_OTHER) != 0)
        return 0;
    if (function == DCG_FN_ARCHIVE_DELETE) {
        Sess_o *s = session();
        // The value 2 ends the request with message 5139 before a controller is made; without a
        // session the test is skipped.
        if (s && s->sessGetUint8(s, SATTR_ARCHDELETE) == 2) {
            if (GuiPrompts *prompts = guiPrompts())
                prompts->alertNLS(5139, 1, nullptr);
            return 0;
        }
    }
    GuiWindow *hubView = hub ? hub->cgGetCurrentHubView() : nullptr;
    // Authorisation gets no session, in line with its rows, which skip the session check.
    Sess_o *s = function == DCG_FN_AUTHORISATION ? nullptr : session();
    std::unique_ptr<DcgBaseController> &slot = controllers[function];
    if (function == DCG_FN_FILESPACE_DELETE) {
        // Lives only while its inform runs.
        std::unique_ptr<DcgBaseController> once(factories[function](this, application, hubView, s));
        if (once)
            once->cgListenToInforms(inform, nullptr);
        return 0;
    }
    // A controller still open is reused and just receives the new inform: a restartable restore
    // goes to the restore controller if there is one.
    if (!slot)
        slot.reset(factories[function](this, application, hubView, s));
    if (!slot)
        return 0;
    if (row->hub == HUB_FIRST || row->hub == HUB_FIRST_BACK_ON_FAIL)
        hideHub();
    int answer = slot->cgListenToInforms(inform, nullptr);
    switch (row->hub) {
    case HUB_AFTER:
        hideHub();
        break;
    case HUB_IF_ZERO:
        if (answer == 0)
            hideHub();
        break;
    case HUB_FIRST_BACK_ON_FAIL:
        // Any other answer keeps the controller, and the hub stays hidden until the closing code.
        if (answer == -1) {
            // Nothing ran: the controller has no window that would ever close it.
            slot.reset();
            showHub();
        }
        break;
    case HUB_FIRST:
    case HUB_UNCHANGED:
        break;
    }
    return 0;
}

void DcgApplicationController::closeFunction(DcgFunction function, bool toHub)
{
    // The controller goes before the hub returns. An empty slot is left as it is, but the hub is
    // still shown.
    controllers[function].reset();
    if (toHub)
        showHub();
}

void DcgApplicationController::changePassword()
{
    Sess_o *s = session();
    if (!s)
        return;
    // Declared outside the block so that the password copy is gone before a failure's message box
    // waits for the user.
    RetCode rc;
    {
        // The copy handed on is wiped as soon as the change is done.
        DcgSecretCopy<SESS_PASSWORD_SIZE> current(s->sessGetPasswordAddr(s));
        rc = calls.newPassword(s, current.get(), nullptr);
    }
    if (rc != 0)
        if (GuiPrompts *prompts = guiPrompts())
            prompts->alertNLS(uint16(DpsRCMap::ciMap(int(rc))), 1, nullptr);
}

// Returns 0 for unknown, ignored and completed requests alike; only a failed session check gives
// its own code back.
int DcgApplicationController::cgListenToInforms(unsigned short code, void *data)
{
    // Closing comes before the busy test, so a function can be closed while an opening is still
    // running.
    for (const CloseRow &r : closeTable)
        if (r.code == code) {
            closeFunction(r.function, r.showHub);
            return 0;
        }
    if (code == APP_CLOSE_HUB) {
        hub.reset();
        return 0;
    }
    if (code == APP_GETTING_STARTED) {
        if (DcgHelp *help = guiHelp())
            help->cgDisplayGettingStarted();
        return 0;
    }

    const OpenRow *row = openRow(code);
    bool opening = row || code == APP_OPEN_HUB || code == APP_CONNECTION_INFO || code == APP_CHANGE_PASSWORD;
    if (!opening)
        return 0;
    // Without a factory the request ends here, before the session check could bother the user.
    if (row && !factories[row->function])
        return 0;
    // A request that arrives while an opening runs (from a nested event loop) does nothing.
    if (busy)
        return 0;
    if (row && row->check) {
        // The flag covers the check as well, so a request arriving during it cannot start a second
        // one.
        busy = 1;
        // No session counts as success: the opening goes on and the factory receives null.
        RetCode rc = session() ? calls.checkSession(session(), 1) : 0;
        busy = 0;
        if (rc != 0) {
            if (GuiPrompts *prompts = guiPrompts())
                prompts->alertNLS(uint16(DpsRCMap::ciMap(int(rc))), 1, nullptr);
            return int(rc);
        }
    }
    busy = 1;
    if (code == APP_OPEN_HUB) {
        if (!hub)
            hub = std::make_unique<DcgHubController>(this);
        // The caller's data takes precedence; the application's own object is the fallback.
        void *appData = data ? data : (application ? application->applicationData() : nullptr);
        hub->cgListenToInforms(HUB_SHOW_LARGE, appData);
    } else if (code == APP_CONNECTION_INFO) {
        if (Sess_o *s = session())
            calls.connectionInfo(s);
    } else if (code == APP_CHANGE_PASSWORD) {
        changePassword();
    } else {
        // The row cannot be null here, since the three codes without one were handled above.
        openFunction(code, row->function, row->inform);
    }
    busy = 0;
    return 0;
}
