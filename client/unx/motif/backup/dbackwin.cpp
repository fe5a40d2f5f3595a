// The backup selection window.
#include "client/unx/motif/backup/dbackwin.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motmenu.h"
#include "common/nls/nlmsg.h"

namespace {
// The backup, archive and archive-delete windows keep the modification time under "Created"
// and the access time under "Modified": the settings file has always named them so.
const DSelColumn backupColumns[] = {
    {"Name", 15101, CG_COL_NAME},       {"Size", 15102, CG_COL_SIZE},
    {"Created", 15103, CG_COL_MODIFIED}, {"Modified", 15109, CG_COL_ACCESSED},
    {"Management", 15105, CG_COL_MGMTCLASS},
};
}  // namespace

const DSelWindowConfig DBackupByTree::config = {
    "res20000", 15287, "bkup", "BackupWindow", "res2700", "res2900", "res20005", "bkup24", 15282, 15283,
    "res20004", "res20004", false, 15244, "res30007", 15605, BACKUP_RUN, BACKUP_CLOSE, BACKUP_ESTIMATE,
    backupColumns, int(sizeof backupColumns / sizeof backupColumns[0]), nullptr,
};

DBackupByTree::DBackupByTree(MotifComponent *parent, MotifApplication *app)
    : DSelectionFrame(parent, app, config), options(), kindMenu(nullptr), kindsFilled(0)
{
    MotifLineForm *row = getCommandRow();
    row->addCharSpace(0.5f);
    kindMenu = new MotifOptionMenu(row, "res20003", " ");
    *row += kindMenu;
    kindMenu->setCallback(option_menu_cb, this);
    row->addCharSpace(1);
    finishCommandRow();
    enableOptionsButton();
}

void DBackupByTree::HandleOptionsButton()
{
    DcgBaOptions edited = options;
    if (GuiPrompts *p = guiPrompts())
        if (p->doBackupOptions(static_cast<BackupWindowIf *>(this), &edited) == 0)
            options = edited;
}

DBackupByTree *DBackupByTree::ciCreateBackupByTree(MotifComponent *parent, MotifComponent *)
{
    MotifApplication *app = dApplication();
    return new DBackupByTree(parent ? parent : app, app);
}

int DBackupByTree::ciDestroyBackupByTree(DBackupByTree *window)
{
    delete window;
    return 1;
}

void DBackupByTree::ciInitializeOptions(DcgBaOptions o)
{
    options = o;
    if (kindsFilled)
        return;
    for (int i = 0; i < 3; i++) {
        char text[NL_MSGTEXT_SIZE];
        nlsnprintf(text, sizeof text, options.kinds[i].msgNumber);
        kindMenu->addOption(text, i);
    }
    kindsFilled = 1;
}

void DBackupByTree::ciInitializeWindowItems() { DcgStatusBar::cgCustomMessage(static_cast<DBaseWindow *>(this), MSG_READY, nullptr); }

void DBackupByTree::ciInitializeListboxes(DcgClientFileSystemTree *t) { initializeListboxes(t); }

void DBackupByTree::OptionMenuChanged()
{
    int id = -1;
    kindMenu->getActualOption(nullptr, 0, &id);
    if (id >= 0 && id < 3)
        options.kindIndex = uint8_t(id);
}

void DBackupByTree::option_menu_cb(Widget, XtPointer d, XtPointer) { static_cast<DBackupByTree *>(d)->OptionMenuChanged(); }
