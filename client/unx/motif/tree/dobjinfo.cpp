// The object information window.
#include "client/unx/motif/tree/dobjinfo.h"
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include "client/comgui/tree/dcgobjinfo.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motlabel.h"
#include "common/ut/dates.h"
#include "common/unx/psattrib.h"
#include "common/unx/psuser.h"

namespace {
// Builds a window with a column of captions and a column of values, and refills it for whichever
// node is passed to ciSetData. That method resets the texts the window keeps, picks an icon by
// node type, reads owner, group and change time from the file attributes, and lets SetFields put
// these together with the texts of a DcgObjectInformation. The name and time helpers return shared
// static buffers, so their results are copied before the next call.
const int leftMessages[OBJINFO_LEFT] = {15358, 15364, 15357, 15365, 15366, 15367, 15369, 15368, 15670, 15677};
char nameBuffer[256];
char timeBuffer[DATE_STRING_SIZE];
}  // namespace

DObjInformation::DObjInformation(MotifComponent *parent)
    : DBaseWindow(parent, dApplication(), "res2700"),
      owner(nullptr), left(), right(), icon(nullptr), iconName("info32"), displayedName{}, volume(0), ownerText{},
      groupText{}, changeText{}, currentNode(nullptr), selectionCallback(nullptr), selectionData(nullptr)
{
    MotifLineForm *form = getForm();
    form->setBorderAndMargin(0, 4);
    MotifLineForm *row = dAddRow(form, "rows");
    MotifLineForm *lc = nullptr, *rc = nullptr;
    row->addColumnForm(lc, "leftColumn");
    row->addColumnForm(rc, "rightColumn");
    icon = new MotifIcon(lc, "InfoIcon", "info32", getApplication());
    *lc += icon;
    // The widget names start at left1 but the values at right0, because the icon takes the first
    // place on the left. So left[i] captions right[i + 1]: left[8] is named left9 and belongs to
    // right9, the date text.
    for (int i = 0; i < OBJINFO_LEFT; i++) {
        char n[16];
        snprintf(n, sizeof n, "left%d", i + 1);
        left[i] = dAddLabel(lc, n, leftMessages[i], 'R');
    }
    for (int i = 0; i < OBJINFO_RIGHT; i++) {
        char n[16];
        snprintf(n, sizeof n, "right%d", i);
        right[i] = dAddText(rc, n, "-", 'L');
    }
    // Arranged from the inside out, after all children are in: the two columns, the row that holds
    // them, then the form.
    lc->Arrange(-1);
    rc->Arrange(-1);
    row->Arrange(rc);
    form->Arrange(-1);
    getActionArea()->setCancelButton(getActionArea()->AddButton("res1041", 15377, close_button_cb, this, 1));
    dAddHelpButton(getActionArea(), "res2700");
    getActionArea()->Arrange();
    setWMStyle(0, 0, 0, 0);
    DUnxHelp::InstallHelpCallback(getWidget());
    setTitel(std::string(dUnxTextGet(15361)).c_str());
}

DObjInformation *DObjInformation::CreateObjInformation(MotifComponent *parent, DcgFileSystemTree *)
{
    return new DObjInformation(parent);
}

// Does what CreateObjInformation leaves out: it records the owner and then manages the window. The
// tree is not kept, so ciSetData has to be given it on each call.
DObjInformation *DObjInformation::ciCreateObjInformation(MotifComponent *parent, DBaseWindow *owner, DcgFileSystemTree *tree)
{
    DObjInformation *w = CreateObjInformation(parent, tree);
    w->owner = owner;
    w->manage();
    return w;
}

void DObjInformation::ciMakeWindowNLS()
{
    for (int i = 0; i < OBJINFO_LEFT; i++)
        left[i]->setLabel(dUnxTextGet(leftMessages[i]));
}

// The result lies in nameBuffer, which GidToName overwrites as well. Copy it before calling either
// again; two results cannot be used in one expression.
const char *DObjInformation::UidToName(long uid)
{
    psGetUserNameOrId(uint32(uid), nameBuffer, sizeof nameBuffer);
    return nameBuffer;
}

const char *DObjInformation::GidToName(long gid)
{
    psGetGroupNameOrId(uint32(gid), nameBuffer, sizeof nameBuffer);
    return nameBuffer;
}

const char *DObjInformation::time_string(long t)
{
    // The converter takes a pointer to time_t, hence the local copy. The returned text lasts until
    // the next call, which reuses timeBuffer.
    time_t v = time_t(t);
    return dateTimeToString(&v, timeBuffer);
}

void DObjInformation::setIcon(const char *n)
{
    iconName = n;
    icon->setIcon(n);
}

void DObjInformation::ChangeSelectState()
{
    if (selectionCallback)
        selectionCallback(selectionData, nullptr, 1);
}

void DObjInformation::SetFields(DcgObjectInformation *info)
{
    // The order must match the value labels from top to bottom. Some entries point into info and
    // others to members of the window, so info has to live until the labels are set.
    const char *texts[OBJINFO_RIGHT] = {displayedName,  info->kindText, info->sizeText, info->pathText,
                                        ownerText,      groupText,      info->modText,  info->accText,
                                        changeText,     info->dateText, info->mgmtClass};
    // Null and empty texts both show as "-", so no value is left blank.
    for (int i = 0; i < OBJINFO_RIGHT; i++)
        right[i]->setLabel(texts[i] && texts[i][0] ? texts[i] : "-");
}

void DObjInformation::ciSetData(DcgBaseNode *data, void *node, DcgFileSystemTree *tree)
{
    auto info = std::make_unique<DcgObjectInformation>(data, node, tree);
    // The window is reused for other nodes, so the flag and the three texts are reset first;
    // otherwise a node without attributes would show the values of the one before.
    volume = 0;
    currentNode = node;
    snprintf(ownerText, sizeof ownerText, "-");
    snprintf(groupText, sizeof groupText, "-");
    snprintf(changeText, sizeof changeText, "-");
    if (!data) {
        setIcon("info32");
        snprintf(displayedName, sizeof displayedName, "%s", dUnxTextGet(15675));
    } else {
        switch (data->nodeType) {
        case DCG_NODE_DESCRIPTION:
        case DCG_NODE_MACHINE: setIcon("descrp32"); break;
        case DCG_NODE_NETWORK: setIcon("netwrk32"); break;
        case DCG_NODE_LOCAL:
        case DCG_NODE_REMOVABLE: setIcon("drive32"); break;
        case DCG_NODE_VOLUME:
            setIcon("drive32");
            volume = 1;
            break;
        case DCG_NODE_DIRECTORY: setIcon("qorfld32"); break;
        case DCG_NODE_FILE: setIcon("file32"); break;
        default: setIcon("info32"); break;
        }
        if (data->nodeType == DCG_NODE_DIRECTORY || data->nodeType == DCG_NODE_FILE) {
            // Only directories and files are cast to DcgFileNode. If the attributes are missing,
            // owner, group and change time keep the "-" set above.
            const Attrib *a = static_cast<DcgFileNode *>(data)->attrib;
            if (a) {
                snprintf(ownerText, sizeof ownerText, "%s", UidToName(long(a->dep.uid)));
                snprintf(groupText, sizeof groupText, "%s", GidToName(long(a->dep.gid)));
                snprintf(changeText, sizeof changeText, "%s", time_string(long(a->dep.ctime)));
            }
        }
        const char *n = data->name ? data->name : "";
        // Drops one leading slash, so "/home" shows as "home". A lone "/" is kept, because
        // removing it would leave no name.
        snprintf(displayedName, sizeof displayedName, "%s", n[0] == '/' && n[1] ? n + 1 : n);
    }
    SetFields(info.get());
    if (info->operationType != 10)
        left[8]->setLabel(dUnxTextGet(volume ? 15676 : 15670));
    // Motif handles the pending exposures at once, so the new texts appear without waiting for the
    // return to the event loop.
    if (getWidget())
        XmUpdateDisplay(getWidget());
}

void DObjInformation::close_button_cb(Widget, XtPointer d, XtPointer) { static_cast<DObjInformation *>(d)->CloseButton(); }
