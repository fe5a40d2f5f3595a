// The archive controller's options, descriptions and class menu, and the opening, closing and serving of its selection window.
#include "client/comgui/backup/dcgarchctl.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/shared/dcgforced.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/tree/dcgtreeroot.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/cu/cuqryresp.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optdflt.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/dates.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Keeps what an archive needs before it runs: the options, the descriptions offered, and a menu of
// management classes with a map from menu position back to class name. Opening creates the window,
// fills both lists from the session and its policy, and hands them over inside the options; a
// nonzero code closes the window again. Both lists refer to memory owned here and are shown by the
// window, so the window must be gone before they are freed.
static const char trSrcFile[] = "dcgarchctl.cpp";

namespace {
const uint8 COMPRESSION_CLIENT_DECIDES = 3;
enum { MSG_READ_ON = 5148, MSG_READING_ON = 15126, MSG_CLASS_ENTRY = 15008 };

// An empty string stands in for a missing session or attribute, so the description query gets no
// null owner or node name.
const char *sessText(Sess_o *s, int attr)
{
    const char *t = s ? s->sessGetString(s, attr) : nullptr;
    return t ? t : "";
}
}  // namespace

DcgArchiveController::DcgArchiveController(DcgBaseController *p, GuiApp *app, GuiWindow *o, Sess_o *s)
    : DcgSelectionController(p, app, o, s, {ARCHIVE_CLOSE, APP_CLOSE_ARCHIVE})
{
    // DcgArOptions starts with descriptionPool 0, and 0 counts as a live pool here. Without the
    // -1, cgSetDefaultOptions would begin by destroying a pool this controller did not create.
    options.descriptionPool = -1;
    showTreeAfterRun = hvBool_t(dcgTreeViewAfterRun());
    cgSetDefaultOptions();
}

DcgArchiveController::~DcgArchiveController()
{
    // The window shows the descriptions and the class menu: it goes first.
    destroyViews();
    if (options.descriptions)
        delete_LinkedList(options.descriptions);
    if (options.descriptionPool >= 0)
        mpDestroy(options.descriptionPool);
    freeClassMenu();
}

// Can be called on a half-built menu, since handles are tested before release and reset after it.
// cgGenerateMCList relies on this before a rebuild and on its failure paths.
void DcgArchiveController::freeClassMenu()
{
    if (mcMenu)
        delete_LinkedList(mcMenu);
    mcMenu = nullptr;
    options.mcMenu = nullptr;
    if (mcPool >= 0)
        mpDestroy(mcPool);
    mcPool = -1;
    // mcMap was allocated from mcPool, so its memory went with the pool.
    mcMap = nullptr;
    mcCount = 0;
    if (mcNames)
        HV_FREE(mcNames);
    mcNames = nullptr;
}

void DcgArchiveController::clearOverride()
{
    clientOptions *values = session ? sessGetOptions(session) : nullptr;
    if (!values)
        return;
    values->archMC.mcP = nullptr;
    // Freed and nulled together, so that a second call does not free the name again.
    if (values->archMC.mcName) {
        HV_FREE(values->archMC.mcName);
        values->archMC.mcName = nullptr;
    }
}

void DcgArchiveController::cgSetDefaultOptions()
{
    clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    if (options.descriptions)
        delete_LinkedList(options.descriptions);
    if (options.descriptionPool >= 0)
        mpDestroy(options.descriptionPool);
    // Assigning a fresh struct drops the pointers to the old list and pool, so both must be
    // released before this. It also sets the pool number to 0, hence the -1 that follows.
    options = DcgArOptions();
    options.descriptionPool = -1;
    options.compression = values && values->compression == 1 ? 1 : 0;
    options.compressAlways = values ? values->compressalways : 0;
    uint8 serverCompression = session ? session->sessGetUint8(session, SATTR_COMPRESSION) : COMPRESSION_CLIENT_DECIDES;
    static const DcgForcedOption forcedOptions[] = {{OPT_COMPRESSION, AROPT_FORCED_COMPRESSION},
                                                    {OPT_COMPRESSALWAYS, AROPT_FORCED_COMPRESSALWAYS}};
    dcgReadForcedOptions(forcedOptions, options.forcedMask, trSrcFile);
    // The server's setting marks the choice as forced but leaves the value alone: with the client
    // option at 1 and any server value but 3, compression stays 1 and the forced bit is added.
    if (serverCompression != COMPRESSION_CLIENT_DECIDES)
        options.forcedMask |= AROPT_FORCED_COMPRESSION;
    options.descriptionPool = mpCreate(1);
    options.descriptions = new_LinkedList(nullptr);
    if (options.descriptionPool >= 0 && options.descriptions) {
        char text[NL_MSGTEXT_SIZE];
        GenDefaultArchDescription(text);
        text[AROPT_DESCRIPTION_MAX] = '\0';
        if (char *copy = mpStrDup(options.descriptionPool, text))
            options.descriptions->llInsertAtTop(options.descriptions, copy);
    }
    options.descriptionQuery = session && session->sessTestFuncMap(session, LIST_FUNC_ARCHDESC) ? 1 : 0;
    // The fresh struct lost the menu pointer; a menu built earlier still belongs to the controller
    // and is put back.
    options.mcMenu = mcMenu;
    clearOverride();
}

// Menu position m corresponds to mcMap[m], which holds an index into mcNames or
// ARCHIVE_MC_DEFAULT. With names A, B, C where B has no archive copy group and the default class
// has one, the map is 9999, 0, 2. If no class has such a group, the result is an empty list, not
// null.
LinkedList_t *DcgArchiveController::cgGenerateMCList()
{
    freeClassMenu();
    PolicyObject *pol = session ? sessGetPolicy(session) : nullptr;
    if (!pol)
        return nullptr;
    mcPool = mpCreate(1);
    mcMenu = new_LinkedList(nullptr);
    if (mcPool < 0 || !mcMenu) {
        freeClassMenu();
        return nullptr;
    }
    mcNames = psqGetMCList(pol, PSQ_PRIMARY);
    if (!mcNames) {
        freeClassMenu();
        return nullptr;
    }
    unsigned n = 0;
    while (mcNames[n])
        n++;
    // One slot more than there are names, for the default entry.
    mcMap = static_cast<uint16 *>(mpAlloc(mcPool, (n + 1) * sizeof(uint16)));
    if (!mcMap) {
        freeClassMenu();
        return nullptr;
    }
    // The map grows after the text is in the list, so a failed copy or insert does not shift later
    // entries against their map slots. Callers must have tested acg, which is read here unchecked.
    auto add = [&](const char *name, const mcEntry_t *mc, uint16 index) {
        char text[NL_MSGTEXT_SIZE];
        char retention[16];
        snprintf(retention, sizeof retention, "%u", unsigned(mc->acg->retention));
        nlsprintf(text, MSG_CLASS_ENTRY, name, retention);
        char *copy = mpStrDup(mcPool, text);
        if (copy && mcMenu->llInsertAtBottom(mcMenu, copy))
            mcMap[mcCount++] = index;
    };
    mcEntry_t *dflt = psqGetMC(pol, nullptr, PSQ_PRIMARY);
    if (dflt && dflt->acg)
        add(PSQ_DEFAULT_NAME, dflt, ARCHIVE_MC_DEFAULT);
    for (unsigned i = 0; i < n; i++) {
        mcEntry_t *mc = psqGetMC(pol, mcNames[i], PSQ_PRIMARY);
        // The default class's own record is listed once, as DEFAULT.
        if (mc && mc->acg && strcmp(mcNames[i], PSQ_DEFAULT_NAME) != 0)
            add(mcNames[i], mc, uint16(i));
    }
    return mcMenu;
}

// Upper-cases the name in place in mcNames; the pointer returned for it is valid until the menu is
// freed or rebuilt. With the map 9999, 0, 2, entry 0 gives the default's name, entry 2 the third
// name and entry 3 null.
const char *DcgArchiveController::cgClassOfEntry(unsigned m)
{
    if (!mcMap || m >= mcCount)
        return nullptr;
    if (mcMap[m] == ARCHIVE_MC_DEFAULT)
        return PSQ_DEFAULT_NAME;
    char *name = mcNames[mcMap[m]];
    StrUpper(name);
    return name;
}

int DcgArchiveController::cgPrepareArchiveTree()
{
    tree = new DcgClientFileSystemTree(FUNC_ARCHIVE);
    tree->cgSetController(this);
    dcgRootMachine(tree, session, SATTR_NODENAME);
    int rc = 0;
    if (options.descriptionQuery == 1) {
        int32 pool = mpCreate(4);
        LinkedList_t *found = pool >= 0 ? new_LinkedList(nullptr) : nullptr;
        if (!found) {
            if (pool >= 0)
                mpDestroy(pool);
            return RC_NO_MEMORY;
        }
        dcgSpinCursor(1);
        uint32 readOn = 0;
        // Repeats while the query answers RC_ROOT_READ_ONLY and the user agrees to go on. The busy
        // cursor is off during the question, and having no prompts counts as declining.
        for (;;) {
            rc = int(hlQryUniqueArchDescr(session, found, pool, sessText(session, SATTR_OWNER),
                                          sessText(session, SATTR_NODENAME), gStrOSAnyMatch, readOn));
            if (rc != RC_ROOT_READ_ONLY)
                break;
            GuiPrompts *p = guiPrompts();
            dcgSpinCursor(0);
            if (!p || p->alertNLS(MSG_READ_ON, 4, nullptr) != 1) {
                rc = RC_USER_QUIT;
                break;
            }
            p->alertNLS(MSG_READING_ON, 3, nullptr);
            dcgSpinCursor(1);
            // Asked again from the start, reading on through the Confirm this time.
            found->llDeleteAllItems(found);
            readOn = 1;
        }
        dcgSpinCursor(0);
        if (rc == 0) {
            // One answer per description and file space: each description is offered once.
            for (llNode_t *n = found->llGetNextItem(found, nullptr); n; n = found->llGetNextItem(found, n)) {
                auto *r = static_cast<hlArchDescr_t *>(found->llGetData(found, n));
                bool known = false;
                // The search also covers the default description at the top. If the server reports
                // Q1 for two file spaces, the first is copied and the second is found here.
                for (llNode_t *k = options.descriptions->llGetNextItem(options.descriptions, nullptr); k && !known;
                     k = options.descriptions->llGetNextItem(options.descriptions, k))
                    known = strcmp(static_cast<char *>(options.descriptions->llGetData(options.descriptions, k)),
                                   r->description) == 0;
                if (known)
                    continue;
                if (char *copy = mpStrDup(options.descriptionPool, r->description))
                    options.descriptions->llInsertAtBottom(options.descriptions, copy);
            }
        } else if (rc != RC_NO_ARCHDESC && rc != RC_USER_QUIT) {
            dcgErrorBox(rc);
        }
        // Having no archive descriptions is a normal state: the window opens with the default one
        // alone. Other codes are kept, and open() closes the window on them.
        if (rc == RC_NO_ARCHDESC)
            rc = 0;
        delete_LinkedList(found);
        mpDestroy(pool);
    }
    options.mcIndex = 0;
    // The descriptions and the menu have to be in the options before the window receives them.
    options.mcMenu = cgGenerateMCList();
    window->ciInitializeOptions(options);
    window->ciInitializeWindowItems();
    window->ciInitializeListboxes(tree);
    return rc;
}

int DcgArchiveController::open()
{
    if (window) {
        window->ciWindowToFront();
        return 0;
    }
    GuiWindows *factory = guiWindows();
    window = factory ? factory->createArchiveWindow() : nullptr;
    if (!window)
        return RC_NO_MEMORY;
    window->ciSetController(this);
    int rc = cgPrepareArchiveTree();
    if (rc != 0)
        cgListenToInforms(ARCHIVE_CLOSE, nullptr);
    return rc;
}

// Open and skip answer with a result of their own, the other codes with 0.
int DcgArchiveController::cgListenToInforms(unsigned short code, void *data)
{
    switch (code) {
    case ARCHIVE_OPEN: return open();
    case ARCHIVE_RUN: cgPerformArchiveBasedOnTree(); break;
    case ARCHIVE_CLOSE: closeSelection(); break;
    case ACTIVITY_SKIP: return stats ? stats->cgHandleSkipButton(static_cast<char *>(data)) : 0;
    default: sharedInform(code, data, true, showTreeAfterRun); break;
    }
    return 0;
}

DcgBaseController *DcgArchiveController::cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub,
                                                  Sess_o *session)
{
    return new DcgArchiveController(parent, application, hub, session);
}

void DcgArchiveController::cgRegister() { DcgApplicationController::cgRegisterFunction(DCG_FN_ARCHIVE, cgCreate); }
