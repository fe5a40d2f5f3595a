// The file-space delete controller: the tree of the node's file spaces, the authority check and the delete loop.
#include "client/comgui/delete/dcgfsdel.h"
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/tree/dcgtreeroot.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cufs.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"

namespace {
const DcgFsDelCalls libraryCalls = {CheckSession, cuFSDel, psGetpswdA};
// The working table, which starts as a copy of libraryCalls; the session check, the delete and the
// authority check below go through it.
DcgFsDelCalls calls = libraryCalls;

// Deletes every kind of data the file space holds, and the file space with it.
const uint8 FSDEL_ALL_DATA = 1;

int alert(unsigned short msgno, int kind)
{
    GuiPrompts *p = guiPrompts();
    return p ? p->alertNLS(msgno, kind, nullptr) : 0;
}

int alertText(unsigned msgno, const char *insert, int kind)
{
    // The text is formatted here because alertString takes finished text, while alertNLS takes a
    // message number. A null insert is replaced by an empty one before it reaches the formatter.
    char text[NL_MSGTEXT_SIZE];
    nlsnprintf(text, sizeof text, msgno, insert ? insert : "");
    GuiPrompts *p = guiPrompts();
    return p ? p->alertString(text, kind, nullptr) : 0;
}
}  // namespace

// The table is copied whole, so a caller's table must have all three calls filled in; none is
// tested for null before use.
void DcgFilespaceDeleteController::cgSetCalls(const DcgFsDelCalls *c) { calls = c ? *c : libraryCalls; }

DcgFilespaceDeleteController::DcgFilespaceDeleteController(DcgBaseController *p, GuiApp *app, GuiWindow *hub, Sess_o *s)
    : parent(p), application(app), hubView(hub), session(s)
{
}

DcgFilespaceDeleteController::~DcgFilespaceDeleteController() = default;

int DcgFilespaceDeleteController::cgListenToInforms(unsigned short code, void *)
{
    if (code == FSDEL_OPEN)
        cgDoFilespaceDelete();
    else if (code == FSDEL_DELETE)
        cgPerformDelete();
    return 0;
}

void DcgFilespaceDeleteController::cgDoFilespaceDelete()
{
    dcgSpinCursor(1);
    // Without a session no check is made and rc stays 0, which is why the next test looks at the
    // session as well. That case ends quietly, with no box.
    RetCode rc = session ? calls.checkSession(session, 0) : 0;
    if (!session || rc != 0) {
        dcgSpinCursor(0);
        if (!session)
            return;
        alert(uint16(DpsRCMap::ciMap(int(rc))), 1);
        return;
    }
    // The old tree goes first; the assignment alone would build the new tree while the old one
    // still existed.
    tree.reset();
    tree = std::make_unique<DcgServerFileSystemTree>(session, FUNC_FS_DELETE);
    tree->cgSetController(this);
    // File spaces are deleted whole: nothing below them is shown.
    if (void *root = dcgRootMachine(tree.get(), session, SATTR_NODENAME, 0))
        for (void *c = tree->cgGetChild(root); c; c = tree->cgGetSibling(c))
            tree->cgSetCollapsable(c, 0);
    dcgSpinCursor(0);
    // The dialog gets a borrowed pointer. The tree stays the controller's and lives until the next
    // FSDEL_OPEN or the controller's end.
    if (GuiPrompts *p = guiPrompts())
        p->ciDoFilespaceDelete(this, tree.get());
}

void DcgFilespaceDeleteController::cgPerformDelete()
{
    if (!tree || !session)
        return;
    // Advisory: the server refuses (27) where the node may not delete, whatever the client says.
    clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    // Refused only when the user is not authorised and the virtualMachine option is off or the
    // options cannot be had.
    if (!calls.authorised() && !(values && values->virtualMachine)) {
        alert(5157, 1);
        return;
    }
    dcgSpinCursor(1);
    // Checked again although opening the dialog did so: the session may have changed while the
    // dialog was up.
    RetCode rc = calls.checkSession(session, 0);
    dcgSpinCursor(0);
    if (rc != 0) {
        alert(uint16(DpsRCMap::ciMap(int(rc))), 1);
        return;
    }
    fileSpec_t *work = fmNewFileSpec("", "", "");
    if (!work) {
        alert(uint16(DpsRCMap::ciMap(RC_NO_MEMORY)), 1);
        return;
    }
    CorrSTable *corr = tree->cgGetCorrTable();
    tree->cgPrepareNodesForOperation();
    void *node = nullptr;
    int more = tree->cgGetNextSelection(&node, 0);
    // The machine node stands above the file spaces and is not one itself, so it is stepped over
    // when the walk answers it first.
    if (more && tree->cgGetNodeType(node) == DCG_NODE_MACHINE)
        more = tree->cgGetNextSelection(&node, 0);
    if (!more)
        alert(5130, 1);
    for (; more; more = tree->cgGetNextSelection(&node, 0)) {
        unsigned char kind = 0;
        void *fsIndex = nullptr;
        // The same work spec is refilled on each pass; only the return code and fsIndex are used
        // from this call.
        unsigned int nameRc = tree->cgGetAsFileSpec(node, work, &kind, &fsIndex);
        const char *fsName = tree->cgGetNodeName(node);
        if (nameRc != 0 || !fsIndex || !corr) {
            // Without its own id nothing may be sent: another file space would go.
            alert(uint16(DpsRCMap::ciMap(int(nameRc ? nameRc : RC_NO_MEMORY))), 1);
            continue;
        }
        uint32 fsID = corr->ctGetfsID(corr, static_cast<corrSInfo_t *>(fsIndex));
        // An answer other than 1 ends the whole run, not just this file space. With three marked,
        // yes and then no deletes the first and keeps the other two. Without prompts the answer is
        // 0, so nothing is deleted.
        if (alertText(5142, fsName, 4) != 1) {
            alert(5132, 1);
            break;
        }
        dcgSpinCursor(1);
        RetCode del = calls.fsDel(session, fsID, FSDEL_ALL_DATA);
        dcgSpinCursor(0);
        // A failed or refused delete is reported and the loop goes on with the next file space.
        if (del == 0)
            alertText(5133, fsName, 3);
        else if (del == RC_DELETE_REFUSED)
            alert(5134, 1);
        else
            alert(uint16(DpsRCMap::ciMap(int(del))), 1);
    }
    // Both the break and the end of the loop lead here, so work is released once in either case.
    fmDeleteFileSpec(work);
}

DcgBaseController *DcgFilespaceDeleteController::cgCreate(DcgBaseController *parent, GuiApp *application,
                                                          GuiWindow *hub, Sess_o *session)
{
    return new DcgFilespaceDeleteController(parent, application, hub, session);
}

void DcgFilespaceDeleteController::cgRegister()
{
    DcgApplicationController::cgRegisterFunction(DCG_FN_FILESPACE_DELETE, cgCreate);
}
