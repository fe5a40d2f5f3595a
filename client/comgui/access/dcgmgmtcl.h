// DcgMgmtClassController: the policy the server applies to this node (domain, policy set, activation, default class) and each management class's copy groups, as display texts for the policy information window.
#pragma once
#include "client/comgui/shared/dcgctrl.h"
#include "common/ut/hvtypes.h"

class GuiApp;
class GuiWindow;
class PolicyWindowIf;
struct LinkedList_t;
struct Sess_o;

// The controller's codes: 3600 opens or raises the window, 3602 tells it the window was closed.
enum { MGMT_OPEN = 3600, MGMT_WINDOW_CLOSED = 3602 };

// One line of the class details: its label and its value.
struct DcgPolicyLine {
    char *label = nullptr;
    char *value = nullptr;
};

// Room of one formatted label or value: longer texts are cut to fit.
enum { MGMT_TEXT_SIZE = 100 };

// Formats message msgno with one string insert (or none) into buffer (size bytes, cut to fit).
typedef void (*DcgMgmtFormat_t)(char *buffer, size_t size, unsigned msgno, const char *insert);

class DcgMgmtClassController : public DcgBaseController {
public:
    DcgMgmtClassController(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    // Destroys the window, the lists and the pools.
    ~DcgMgmtClassController() override;
    int cgListenToInforms(unsigned short code, void *data) override;
    // 0, or -1 after showing a message: the texts not obtained stay empty.
    int cgGetPolicyInfo();
    // The detail lines of the class at position index (none past the end). 0.
    int cgGetMgmtClassInfo(unsigned short index);
    void AddStringLine(unsigned int label, const char *value);
    void AddNumLine(unsigned int label, unsigned int value, hvBool_t special, unsigned int specialValue,
                    unsigned int format);

    const char *cgGetServerLine() const { return serverLine ? serverLine : ""; }
    const char *cgGetDomainName() const { return domainName ? domainName : ""; }
    const char *cgGetPolicySetName() const { return policySetName ? policySetName : ""; }
    const char *cgGetActivationLine() const { return activationLine ? activationLine : ""; }
    const char *cgGetDefaultClassName() const { return defaultClassName ? defaultClassName : ""; }
    // Names (char*) in the policy's order; null before cgGetPolicyInfo or when it failed.
    LinkedList_t *cgGetClassList() const { return classList; }
    unsigned short cgGetDefaultClassIndex() const { return defaultClassIndex; }
    // DcgPolicyLine items of the last class asked for.
    LinkedList_t *cgGetDetailLines() const { return detailLines; }
    PolicyWindowIf *cgGetWindow() const { return window; }

    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();
    // Null puts the catalogue's formatting back.
    static void cgSetFormatter(DcgMgmtFormat_t format);

private:
    void open();
    void windowClosed();
    void freePolicyTexts();
    void freeDetails();
    void error(int rc);

    DcgBaseController *parent = nullptr;
    GuiApp *application = nullptr;
    GuiWindow *hub = nullptr;
    Sess_o *session = nullptr;
    int textPool = -1;
    char *serverLine = nullptr;
    char *domainName = nullptr;
    char *policySetName = nullptr;
    char *activationLine = nullptr;
    char *defaultClassName = nullptr;
    LinkedList_t *classList = nullptr;
    unsigned short defaultClassIndex = 0;
    LinkedList_t *detailLines = nullptr;
    int detailPool = -1;
    PolicyWindowIf *window = nullptr;
};
