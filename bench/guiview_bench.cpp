// guiview_bench: the backup window over the client tree: opening a directory of 10,000 files (load, sort, rows, first draw), expanding one of 10,000 subdirectories, re-sorting by a header, redrawing a scrolled page, the status texts of a load and the list's bytes per row, beside "ls -l" of the same directory.
#include <Xm/Xm.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/backup/dbackwin.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/tree/lists/dsort.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motscroll.h"
#include "common/com/hvcore.h"
#include "test/gui/doubles/doubles.h"

namespace {
// makeTree creates this many entries, and the checks in main compare the rows shown with the same
// numbers.
const int files = 10000, subdirs = 10000;
const double targetOpenS = 0.5, targetExpandS = 1.0, targetSortS = 0.2, targetPageMs = 20.0;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
double heapInUse()
{
    // hblkhd adds the blocks the allocator maps separately. A large row array can be such a block
    // and would be missing from uordblks alone.
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}
const char *verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// Handed to both the tree and the window. It counts the informs with code 3603, which main reports
// as status texts, and ignores the others.
class Counting : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        if (code == 3603)
            texts++;
        return 0;
    }
    int texts = 0;
};

void settle(MotifApplication *app)
{
    // Handling events can send new requests whose answers arrive only after another trip to the
    // server, so one pass may not be enough. XSync with False keeps the queued events for the
    // handling that follows.
    for (int i = 0; i < 5; i++) {
        XSync(app->getDisplay(), False);
        app->ProcessAllEventsAndReturn();
    }
}

// The time includes starting the shell and ls. A command that fails gives -1.
double lsFloor(const std::string &dir)
{
    std::string cmd = "ls -l '" + dir + "' >/dev/null";
    Clock::time_point t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        return -1;
    return seconds(t0, Clock::now());
}

bool makeTree(const std::string &root)
{
    std::string many = root + "/files", deep = root + "/dirs";
    // The order matters: the root must exist before the two directories in it, and a root that
    // already exists is a failure.
    if (mkdir(root.c_str(), 0700) || mkdir(many.c_str(), 0700) || mkdir(deep.c_str(), 0700))
        return false;
    for (int i = 0; i < files; i++) {
        // Creates the files in scattered order: i = 0, 1, 2, 3 give file0, file7919, file5838,
        // file3757. 7919 and 10000 share no factor, so each number comes up exactly once; a count
        // that shares one would repeat names and leave fewer files.
        std::string p = many + "/file" + std::to_string((i * 7919) % files) + ".dat";
        FILE *f = std::fopen(p.c_str(), "w");
        if (!f)
            return false;
        // The width pads the number with blanks, so sizes run from 1 to 500 bytes: i = 7 writes 8
        // bytes. A number wider than its field is written in full, so i = 500 with width 1 writes
        // 3. Many files share a size, which gives the sort by size plenty of ties.
        std::fprintf(f, "%*d", 1 + i % 500, i);
        std::fclose(f);
    }
    for (int i = 0; i < subdirs; i++)
        if (mkdir((deep + "/sub" + std::to_string(i)).c_str(), 0700))
            return false;
    return true;
}
}  // namespace

int main(int argc, char **argv)
{
    hvCoreInit();
    MotifApplication *app = new MotifApplication(&argc, argv, "guiview_bench");
    gSoup.application = app;
    DcgAppState state;
    // state and store are locals that the global and the application only point to; both links are
    // cleared at the end of main.
    gSoup.appState = &state;
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    if (!hvGuiOpenCatalogue())
        std::fputs("guiview_bench: no message catalogue; texts show as placeholders\n", stderr);
    MotifMessageSetFunction(dUnxTextGetCB, app);

    char templ[] = "/tmp/guiview_bench.XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("mkdtemp");
        return 1;
    }
    // The tree goes one level below the new directory because makeTree insists on creating its
    // root itself.
    std::string root = std::string(templ) + "/t";
    if (!makeTree(root)) {
        std::fputs("guiview_bench: could not make the test tree\n", stderr);
        return 1;
    }
    bool ok = true;

    DcgClientFileSystemTree *tree = new DcgClientFileSystemTree(FUNC_BACKUP);
    Counting counting;
    tree->cgSetController(&counting);
    void *machine = tree->cgInsSibling(nullptr, tree->cgCreateMachineNode(const_cast<char *>("host"), SEL_NONE));
    tree->cgLoadNode(machine, 1, 0);
    tree->cgSetExpand(machine, 1);
    std::string manyPath = root + "/files", deepPath = root + "/dirs";
    // The path's directories are loaded on the way; the two directories themselves are not.
    std::string p1 = manyPath, p2 = deepPath;
    // The call wants a writable path, so it gets copies; the originals are needed again for ls.
    void *many = tree->cgGetNodeFromDir(p1.data(), machine);
    void *deep = tree->cgGetNodeFromDir(p2.data(), machine);
    if (!many || !deep) {
        std::fputs("guiview_bench: the directories are not in the client tree\n", stderr);
        return 1;
    }
    // Opens every level above the directory but not the directory itself: it needs a row of its
    // own now, and its expansion is measured later.
    for (void *n = tree->cgGetParent(deep); n; n = tree->cgGetParent(n))
        tree->cgSetExpand(n, 1);
    DBackupByTree *w = DBackupByTree::ciCreateBackupByTree(app, nullptr);
    w->ciSetController(&counting);
    w->initializeListboxes(tree);
    w->setPosition(0, 0, 1000, 800);
    settle(app);
    DHierArrayView *tv = w->getTreeView();
    DListArrayView *fl = w->getFileList();

    double floor = lsFloor(manyPath);
    // Opening the directory of files, step by step as the folder symbol does it.
    counting.texts = 0;
    Clock::time_point t0 = Clock::now();
    tree->cgLoadNode(many, 1, 0);
    Clock::time_point t1 = Clock::now();
    {
        DSortNodeClass sorter;
        SortBaseMode mode = {0, SORT_NAME};
        // Sorts only the files of this directory. The chain is fetched again for the rows below,
        // so a new first file is picked up.
        sorter.Sort(tree, &mode, tree->cgGetPet(many), 0);
    }
    Clock::time_point t2 = Clock::now();
    double before = heapInUse();
    fl->startAdding();
    int row = 0;
    for (void *pet = tree->cgGetPet(many); pet; pet = tree->cgGetSibling(pet))
        if (tree->cgIsNodeVisible(pet))
            fl->InsertRows(1, row++, pet, 4, 1);
    fl->endAdding();
    Clock::time_point t3 = Clock::now();
    // Read before the first draw, so only the rows count: 800000 bytes for 10000 rows are 80.0
    // each.
    double perRow = row ? (heapInUse() - before) / row : 0;
    fl->Refresh();
    // Waits until the server has carried out the drawing; without it only the sending of requests
    // would be timed.
    XSync(app->getDisplay(), False);
    Clock::time_point t4 = Clock::now();
    // Kept now because the counter is set to zero again before the expansion.
    int texts = counting.texts;
    double open = seconds(t0, t4);
    // The view's own path, as the folder symbol runs it (the node is loaded now).
    fl->ciRemoveAllItems();
    Clock::time_point v0 = Clock::now();
    tv->ciGetFilesForNode(many, many);
    XSync(app->getDisplay(), False);
    // The node is already loaded here, so the load time measured above is added: 0.10 s of load
    // and 0.15 s of view make 0.25 s.
    double viewOpen = seconds(v0, Clock::now()) + seconds(t0, t1);
    // The row count must match too, so a quick but incomplete list does not pass.
    bool openOk = open <= targetOpenS && viewOpen <= targetOpenS && fl->getNumberOfCells() == files;
    ok = ok && openOk;
    std::printf("floor: ls -l of %d files           %7.3f s\n", files, floor);
    std::printf("open %d files (folder to drawn)  %7.3f s   load %.3f  sort %.3f  rows %.3f  first draw %.3f   "
                "target <= %.1f s   %s\n",
                files, open, seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), seconds(t3, t4), targetOpenS,
                verdict(openOk));
    std::printf("  the same through the tree view   %7.3f s (load included)\n", viewOpen);
    std::printf("status texts of the load           %7d   (%d objects, one per five: %d)\n", texts, files, files / 5);
    std::printf("list memory per row                %7.1f bytes\n", perRow);

    // Re-sort by the Size header, as its click reloads the list.
    Clock::time_point s0 = Clock::now();
    fl->ciSortItems(SORT_SIZE);
    XSync(app->getDisplay(), False);
    double sort = seconds(s0, Clock::now());
    bool sortOk = sort <= targetSortS;
    ok = ok && sortOk;
    std::printf("re-sort %d rows by size           %7.3f s   target <= %.1f s   %s\n", files, sort, targetSortS,
                verdict(sortOk));

    // One page scrolled and redrawn.
    settle(app);
    // Falls back to ten rows if the list reports no full row, since a page of zero would never
    // scroll.
    int page = fl->getFullRows() > 0 ? fl->getFullRows() : 10;
    const int pages = 50;
    Clock::time_point p0 = Clock::now();
    for (int i = 1; i <= pages; i++) {
        // The bar is moved first, then the list's scroll callback is called directly, as no user
        // drags the bar. With 30 rows a page, the 50 steps end at row 1500.
        fl->getVerticalScrollbar()->setBarPosition(i * page);
        fl->RightScrollbarCallback();
        XSync(app->getDisplay(), False);
    }
    double pageMs = seconds(p0, Clock::now()) * 1000.0 / pages;
    bool pageOk = pageMs <= targetPageMs;
    ok = ok && pageOk;
    std::printf("redraw one scrolled page (%d rows)  %7.2f ms   target <= %.0f ms   %s\n", page, pageMs, targetPageMs,
                verdict(pageOk));

    // Expanding the directory of subdirectories, with the probe of each for children.
    double deepFloor = lsFloor(deepPath);
    // A negative row means the directory is not shown, and the check below counts that as a miss.
    int deepRow = tv->ciRowOfNode(deep);
    counting.texts = 0;
    Clock::time_point e0 = Clock::now();
    tv->ciHandleExpandCollapseEvent(deepRow, deep, deep);
    XSync(app->getDisplay(), False);
    double expand = seconds(e0, Clock::now());
    // At least, not exactly: the view also has rows for the machine and the levels above the
    // directory.
    bool expandOk = expand <= targetExpandS && deepRow >= 0 && tv->getNumberOfCells() >= subdirs;
    ok = ok && expandOk;
    std::printf("floor: ls -l of %d directories     %7.3f s\n", subdirs, deepFloor);
    std::printf("expand %d subdirectories         %7.3f s   (%d rows, %d status texts)   target <= %.1f s   %s\n",
                subdirs, expand, tv->getNumberOfCells(), counting.texts, targetExpandS, verdict(expandOk));

    // The window goes before the tree it displays.
    DBackupByTree::ciDestroyBackupByTree(w);
    delete tree;
    app->setBaseDataServer(nullptr, nullptr);
    std::string rm = std::string("rm -rf '") + templ + "'";
    if (std::system(rm.c_str()) != 0)
        std::fputs("guiview_bench: the test tree was not removed\n", stderr);
    gSoup.appState = nullptr;
    // Missed targets show only in the text. The exit status is 1 just for a failed set-up.
    std::printf("%s\n", ok ? "all targets met" : "some targets MISSED");
    return 0;
}
