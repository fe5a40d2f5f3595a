// DcgArchiveController: the archive function: its options and descriptions, the class menu, its selection window over the client tree, and the run.
#pragma once
#include "client/comgui/backup/dcgaropt.h"
#include "client/comgui/shared/dcgselctl.h"
#include "common/ut/hvtypes.h"

class ArchiveWindowIf;
class DcgBackupStats;
class DcgClientFileSystemTree;
struct LinkedList_t;

// The archive controller's codes.
enum { ARCHIVE_OPEN = 3400, ARCHIVE_RUN = 3401, ARCHIVE_CLOSE = 3402 };
// The menu's entry of the default class in mcMap.
enum { ARCHIVE_MC_DEFAULT = 9999 };

class DcgArchiveController
    : public DcgSelectionController<ArchiveWindowIf, DcgClientFileSystemTree, DcgBackupStats> {
public:
    DcgArchiveController(DcgBaseController *parent, GuiApp *application, GuiWindow *owner, Sess_o *session);
    // Destroys the window, the tree, the description list and the class menu.
    ~DcgArchiveController() override;
    // ARCHIVE_OPEN answers cgPrepareArchiveTree's code (0 when the window was only raised).
    int cgListenToInforms(unsigned short code, void *data) override;
    void cgSetDefaultOptions();
    // The tree, the server's descriptions and the class menu, into a new window: 0, 101 when the
    // user declined to read on, 102, or the description query's code.
    virtual int cgPrepareArchiveTree();
    // The menu texts of the classes with an archive copy group, the default first; null when
    // none can be made.
    virtual LinkedList_t *cgGenerateMCList();
    virtual void cgPerformArchiveBasedOnTree();
    // The class name of menu entry m ("DEFAULT" for the default class); null past the menu.
    const char *cgClassOfEntry(unsigned m);

    const DcgArOptions &cgGetOptions() const { return options; }
    hvBool_t cgGetShowTreeAfterRun() const { return showTreeAfterRun; }

    static DcgBaseController *cgCreate(DcgBaseController *parent, GuiApp *application, GuiWindow *hub, Sess_o *session);
    static void cgRegister();

private:
    int open();
    void freeClassMenu();
    // Clears the process-wide override class of archive runs.
    void clearOverride();

    DcgArOptions options{};
    char **mcNames = nullptr;
    uint16 *mcMap = nullptr;
    unsigned mcCount = 0;              // entries of the menu
    LinkedList_t *mcMenu = nullptr;
    int32 mcPool = -1;
    hvBool_t showTreeAfterRun = 0;
};
