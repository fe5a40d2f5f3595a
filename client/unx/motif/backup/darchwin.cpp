// The archive selection window.
#include "client/unx/motif/backup/darchwin.h"
#include "client/comgui/backup/dcgarchctl.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motlform.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/ut/hvlnklst.h"

namespace {
// As in the backup window: the settings file names the modification time "Created".
const DSelColumn archiveColumns[] = {
    {"Name", 15101, CG_COL_NAME},       {"Size", 15102, CG_COL_SIZE},
    {"Created", 15103, CG_COL_MODIFIED}, {"Modified", 15109, CG_COL_ACCESSED},
    {"Management", 15105, CG_COL_MGMTCLASS},
};

const char *entryText(LinkedList_t *list, int index)
{
    llNode_t *n = list && index >= 0 ? list->llGetItemAt(list, uint32(index)) : nullptr;
    return n ? static_cast<const char *>(list->llGetData(list, n)) : nullptr;
}
}  // namespace

const DSelWindowConfig DArchiveByTree::config = {
    "res22000", 15014, "arch", "ArchiveWindow", "res2700", "res2900", "res22005", "arch24", 15010, 15011,
    "res22004", "res22004", true, 15245, "res30008", 15607, ARCHIVE_RUN, ARCHIVE_CLOSE, BACKUP_ESTIMATE,
    archiveColumns, int(sizeof archiveColumns / sizeof archiveColumns[0]), "description",
};

DArchiveByTree::DArchiveByTree(MotifComponent *parent, MotifApplication *app)
    : DSelectionFrame(parent, app, config), options(), descriptionField(nullptr), descriptionButton(nullptr)
{
    options.descriptionPool = -1;
    MotifLineForm *row = getCommandRow();
    row->addCharSpace(1);
    finishCommandRow();
    enableOptionsButton();

    MotifLineForm *second = getSecondRow();
    second->addCharSpace(0.5f);
    auto *label = new MotifLabel(second, "res22003", 15013, 'L');
    *second += label;
    descriptionField = new MotifTextLine(second, "res22003", nullptr, nullptr);
    *second += descriptionField;
    descriptionButton = new MotifPushButton(second, "res22003", 15895, description_cb, this);
    *second += descriptionButton;
    second->addCharSpace(1);
    second->Arrange(descriptionField);
}

DArchiveByTree *DArchiveByTree::ciCreateArchiveByTree(MotifComponent *parent, MotifComponent *)
{
    MotifApplication *app = dApplication();
    return new DArchiveByTree(parent ? parent : app, app);
}

int DArchiveByTree::ciDestroyArchiveByTree(DArchiveByTree *window)
{
    delete window;
    return 1;
}

DcgArOptions DArchiveByTree::ciGetOptions()
{
    DGuiUtil::ciGetEditFieldText(descriptionField, options.description, AROPT_DESCRIPTION_MAX + 1);
    return options;
}

void DArchiveByTree::ciInitializeWindowItems()
{
    const char *first = entryText(options.descriptions, 0);
    DGuiUtil::ciSetEditFieldText(descriptionField, first ? first : "");
    if (options.descriptionQuery != 1)
        descriptionButton->insensitive();
    else
        descriptionButton->sensitive();
    DcgStatusBar::cgCustomMessage(static_cast<DBaseWindow *>(this), MSG_READY, nullptr);
}

void DArchiveByTree::ciInitializeListboxes(DcgClientFileSystemTree *t) { initializeListboxes(t); }

int DArchiveByTree::ciListenToInforms(unsigned short code, void *data)
{
    // The archive window keeps its information window when it is closed.
    if (code == 3300)
        return 0;
    return DSelectionFrame::ciListenToInforms(code, data);
}

void DArchiveByTree::HandleOptionsButton()
{
    DcgArOptions edited = options;
    GuiPrompts *p = guiPrompts();
    if (!p || p->doArchiveOptions(static_cast<ArchiveWindowIf *>(this), &edited) != 0)
        return;
    // The forced mask and the class menu are the controller's; only the choices come back.
    options.compression = edited.compression;
    options.compressAlways = edited.compressAlways;
    options.deleteFiles = edited.deleteFiles;
    options.mcOverride = edited.mcOverride;
    options.mcIndex = edited.mcIndex;
}

void DArchiveByTree::HandleDescriptionButton()
{
    GuiPrompts *p = guiPrompts();
    int index = p ? p->doSelectDescription(static_cast<ArchiveWindowIf *>(this), options.descriptions) : -1;
    if (const char *text = index >= 0 ? entryText(options.descriptions, index) : nullptr)
        DGuiUtil::ciSetEditFieldText(descriptionField, text);
}

void DArchiveByTree::description_cb(Widget, XtPointer d, XtPointer) { static_cast<DArchiveByTree *>(d)->HandleDescriptionButton(); }
