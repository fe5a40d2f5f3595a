// The management class controller: the policy texts, the class list and the detail lines of one class.
#include "client/comgui/access/dcgmgmtcl.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/pol/polobj.h"
#include "common/ut/dates.h"
#include "common/ut/hvlnklst.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/numfmt.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "dcgmgmtcl.cpp";

namespace {
// A copy-group count of this value means "no limit".
const unsigned int NO_LIMIT = 10000;

void catalogueFormat(char *buffer, size_t size, unsigned msgno, const char *insert)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    if (msgno == 0)
        return;
    if (insert)
        nlsnprintf(buffer, size, msgno, insert);
    else
        nlsnprintf(buffer, size, msgno);
}
DcgMgmtFormat_t formatFn = catalogueFormat;

unsigned serializationMsg(uint8 v)
{
    switch (v) {
    case 1: return 15945;
    case 2: return 15946;
    case 3: return 15947;
    case 4: return 15948;
    default: return 0;
    }
}

unsigned modeMsg(uint8 v)
{
    switch (v) {
    case 1: return 15949;
    case 2: return 15950;
    default: return 0;
    }
}
}  // namespace

void DcgMgmtClassController::cgSetFormatter(DcgMgmtFormat_t f) { formatFn = f ? f : catalogueFormat; }

DcgMgmtClassController::DcgMgmtClassController(DcgBaseController *p, GuiApp *app, GuiWindow *h, Sess_o *s)
    : parent(p), application(app), hub(h), session(s)
{
}

DcgMgmtClassController::~DcgMgmtClassController()
{
    if (window) {
        window->ciSetController(nullptr);
        if (GuiWindows *w = guiWindows())
            w->destroyWindow(window);
        window = nullptr;
    }
    freeDetails();
    freePolicyTexts();
}

void DcgMgmtClassController::freePolicyTexts()
{
    delete_LinkedList(classList);
    classList = nullptr;
    if (textPool != -1)
        mpDestroy(textPool);
    textPool = -1;
    serverLine = domainName = policySetName = activationLine = defaultClassName = nullptr;
    defaultClassIndex = 0;
}

void DcgMgmtClassController::freeDetails()
{
    delete_LinkedList(detailLines);
    detailLines = nullptr;
    if (detailPool != -1)
        mpDestroy(detailPool);
    detailPool = -1;
}

void DcgMgmtClassController::error(int rc)
{
    if (GuiPrompts *p = guiPrompts())
        p->alertNLS(uint16(DpsRCMap::ciMap(rc)), 1, nullptr);
}

int DcgMgmtClassController::cgListenToInforms(unsigned short code, void *)
{
    if (code == MGMT_OPEN) {
        if (window) {
            window->ciShowWindow();
            window->ciWindowToFront();
            return 0;
        }
        dcgSpinCursor(1);
        RetCode rc = 0;
        if (session)
            rc = CheckSession(session, session->sessIsUninit(session) ? 1 : 0);
        dcgSpinCursor(0);
        if (rc != 0) {
            error(int(rc));
            return int(rc);
        }
        open();
    } else if (code == MGMT_WINDOW_CLOSED) {
        windowClosed();
    }
    return 0;
}

void DcgMgmtClassController::open()
{
    GuiWindows *factory = guiWindows();
    window = factory ? factory->createPolicyInfo() : nullptr;
    if (!window)
        return;
    window->ciSetController(this);
    window->ciInitializeWindowItems();
}

void DcgMgmtClassController::windowClosed()
{
    if (window) {
        PolicyWindowIf *w = window;
        window = nullptr;
        w->ciSetController(nullptr);
        w->ciHideWindow();
        // The window is inside its own Close callback: it goes once that has returned.
        if (application)
            application->deferDelete([](void *o) {
                GuiWindow *gw = static_cast<GuiWindow *>(o);
                if (GuiWindows *f = guiWindows())
                    f->destroyWindow(gw);
                else
                    delete gw;
            }, static_cast<GuiWindow *>(w));
        else if (GuiWindows *f = guiWindows())
            f->destroyWindow(w);
        else
            delete w;
    }
    if (parent)
        parent->cgListenToInforms(APP_CLOSE_MGMTCLASS, nullptr);
}

int DcgMgmtClassController::cgGetPolicyInfo()
{
    PolicyObject *policy = session ? session->sessGetPolicy(session) : nullptr;
    TRACE(TR_ENTER, "Entering --> DcgMgmtClassController::cgGetPolicyInfo\n");
    freePolicyTexts();
    textPool = mpCreate(4);
    if (textPool == -1) {
        error(RC_NO_MEMORY);
        return -1;
    }
    char text[MGMT_TEXT_SIZE];
    const char *serverName = session ? session->sessGetString(session, SATTR_SERVERNAME) : nullptr;
    formatFn(text, sizeof text, 15941, serverName ? serverName : "");
    serverLine = mpStrDup(textPool, text);

    polHdr_t *hdr = policy ? policy->psqGetPolHdr(policy, 0) : nullptr;
    if (!hdr) {
        // No policy set to read: the texts stay empty.
        error(RC_NO_MEMORY);
        return -1;
    }
    char date[DATE_TEXT_SIZE] = "", time[DATE_TEXT_SIZE] = "";
    dateFmt(&hdr->actDate, date, time);
    char line[NL_MSGTEXT_SIZE];
    nlsnprintf(line, sizeof line, 15924, date, time);
    activationLine = mpStrDup(textPool, line);
    domainName = mpStrDup(textPool, hdr->domainName ? hdr->domainName : "");
    policySetName = mpStrDup(textPool, hdr->policySetName ? hdr->policySetName : "");
    defaultClassName = mpStrDup(textPool, hdr->defaultMCName ? hdr->defaultMCName : "");

    RetCode rc = 0;
    char **names = policy->psqGetMCList(policy, 0);
    if (!names)
        rc = RC_NO_MEMORY;
    if (rc == 0) {
        classList = new_LinkedList(nullptr);
        if (!classList)
            rc = RC_NO_MEMORY;
    }
    if (rc == 0) {
        defaultClassIndex = 0;
        for (unsigned i = 0; names[i]; i++) {
            if (defaultClassName && strcmp(names[i], defaultClassName) == 0)
                defaultClassIndex = uint16(i);
            char *copy = mpStrDup(textPool, names[i]);
            if (!copy || !classList->llInsertAtBottom(classList, copy)) {
                rc = RC_NO_MEMORY;
                break;
            }
        }
    }
    if (names)
        HV_FREE(names);
    if (rc != 0) {
        error(int(rc));
        return -1;
    }
    return 0;
}

void DcgMgmtClassController::AddStringLine(unsigned int label, const char *value)
{
    if (!detailLines || detailPool == -1)
        return;
    DcgPolicyLine *line = static_cast<DcgPolicyLine *>(mpAlloc(detailPool, sizeof(DcgPolicyLine)));
    if (!line)
        return;
    char text[MGMT_TEXT_SIZE];
    formatFn(text, sizeof text, label, nullptr);
    line->label = mpStrDup(detailPool, text);
    line->value = mpStrDup(detailPool, value && *value ? value : " ");
    if (line->label && line->value)
        detailLines->llInsertAtBottom(detailLines, line);
}

void DcgMgmtClassController::AddNumLine(unsigned int label, unsigned int value, hvBool_t special,
                                        unsigned int specialValue, unsigned int format)
{
    char text[MGMT_TEXT_SIZE];
    if (special && value == specialValue) {
        formatFn(text, sizeof text, 15942, nullptr);
    } else {
        char number[MGMT_TEXT_SIZE];
        const char *digits = numFormatUint32ToString(uint32(value), number, sizeof number, 0);
        formatFn(text, sizeof text, format, digits ? digits : "");
    }
    AddStringLine(label, text);
}

int DcgMgmtClassController::cgGetMgmtClassInfo(unsigned short index)
{
    PolicyObject *policy = session ? session->sessGetPolicy(session) : nullptr;
    TRACE(TR_ENTER, "Entering --> DcgMgmtClassController::cgGetMgmtClassInfo\n");
    freeDetails();
    detailLines = new_LinkedList(nullptr);
    detailPool = mpCreate(4);
    if (!detailLines || detailPool == -1 || !classList)
        return 0;
    llNode_t *item = classList->llGetItemAt(classList, index);
    const char *name = item ? static_cast<const char *>(classList->llGetData(classList, item)) : nullptr;
    if (!name || !policy)
        return 0;
    mcEntry_t *mc = policy->psqGetMC(policy, name, 0);
    if (!mc)
        return 0;
    char text[MGMT_TEXT_SIZE];
    AddStringLine(15925, name);
    AddStringLine(15926, mc->description);
    if (bcgEntry_t *b = mc->bcg) {
        AddStringLine(15927, nullptr);
        AddStringLine(15928, b->cgName);
        formatFn(text, sizeof text, 15951, nullptr);
        AddStringLine(15929, text);
        AddNumLine(15930, b->frequency, 0, 0, 15943);
        AddNumLine(15931, b->verExists, 1, NO_LIMIT, 15944);
        AddNumLine(15932, b->verDeleted, 1, NO_LIMIT, 15944);
        AddNumLine(15933, b->retExtra, 1, NO_LIMIT, 15943);
        AddNumLine(15934, b->retOnly, 1, NO_LIMIT, 15943);
        formatFn(text, sizeof text, serializationMsg(b->serialization), nullptr);
        AddStringLine(15935, text);
        formatFn(text, sizeof text, modeMsg(b->mode), nullptr);
        AddStringLine(15936, text);
        AddStringLine(15937, b->destination);
    }
    if (acgEntry_t *a = mc->acg) {
        AddStringLine(15927, nullptr);
        AddStringLine(15928, a->cgName);
        formatFn(text, sizeof text, 15952, nullptr);
        AddStringLine(15929, text);
        formatFn(text, sizeof text, 15527, nullptr);
        AddStringLine(15939, text);
        AddNumLine(15938, a->retention, 1, NO_LIMIT, 15943);
        formatFn(text, sizeof text, serializationMsg(a->serialization), nullptr);
        AddStringLine(15935, text);
        formatFn(text, sizeof text, modeMsg(a->mode), nullptr);
        AddStringLine(15936, text);
        AddStringLine(15937, a->destination);
    }
    return 0;
}

DcgBaseController *DcgMgmtClassController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                    Sess_o *session)
{
    return new DcgMgmtClassController(parent, application, hub, session);
}

void DcgMgmtClassController::cgRegister() { DcgApplicationController::cgRegisterFunction(DCG_FN_MGMTCLASS, cgCreate); }
