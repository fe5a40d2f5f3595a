// The cell list and the sorter at size: filling a failed-object list of 100,000 rows, page scrolls, list memory per row, and the node sorter beside std::sort; each figure beside its target.
// usage: test/tools/with-xvfb.sh build/bench/celllist_bench
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/tree/lists/dsort.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psattrib.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Times a list box and a node sorter on 100,000 rows and prints each figure with its verdict.
// First the caller's records are built; one window is then filled in a batch and scrolled page by
// page, and a second is filled row by row for comparison. After both windows are gone, sortBench
// orders shuffled and organ-pipe names with the sorter and with std::sort and checks that both
// agree. A missed target clears one ok flag that runs through main and sortBench; it changes the
// last printed line, not the exit status.
const int rows = 100000;
const int pages = 1000;
const double targetFillS = 0.3;
const double targetPageMs = 5.0;
const double targetBytesPerRow = 64.0;
const double targetSortRatio = 2.0;
const double targetSortS = 0.3;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
// Bytes handed out and not taken back, the large blocks the allocator maps on their own included.
double heapInUse()
{
    struct mallinfo2 m = mallinfo2();
    // Converted to double so that main can subtract two readings without unsigned wrap-around when
    // the later one is smaller.
    return double(m.uordblks + m.hblkhd);
}
const char *verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// One top-level window holding a two-column list. main keeps each in its own block, so the first
// list is destroyed before the second is created.
struct ListWindow {
    Widget shell;
    MotifLineForm *holder;
    DReasonListBox *box;
    ListWindow(MotifApplication *app, const char *name)
    {
        shell = XtAppCreateShell(name, "hvk", topLevelShellWidgetClass, app->getDisplay(), nullptr, 0);
        holder = new MotifLineForm(shell, "holder");
        box = new DReasonListBox(holder, "reasons", app, 560, 260);
        *holder += box;
        box->ciAddColHeader(new DcgColHeadItem("Reason", 400, 1, CG_COL_TEXT, 1));
        box->ciAddColHeader(new DcgColHeadItem("Object", 200, 1, CG_COL_NAME, 1));
        box->ciForceSizeRecalc();
        holder->Arrange(0);
        // Realizing comes last, because it creates the X windows for the widget tree built above.
        XtRealizeWidget(shell);
    }
    ~ListWindow()
    {
        // The holder was built on the shell's widget, so it goes first, while that widget still
        // exists.
        delete holder;
        XtDestroyWidget(shell);
    }
};

// Each round makes the X server finish the pending requests, then handles the events they caused.
// Handling events can issue new requests, so one round would not be enough; twenty is a fixed
// bound, not a test for idleness.
void settle(MotifApplication *app)
{
    for (int i = 0; i < 20; i++) {
        XSync(app->getDisplay(), False);
        app->ProcessAllEventsAndReturn();
    }
}

// Sibling file nodes of one directory in the order given, linked by hand.
struct Level {
    TreeDouble tree;
    TreeDouble::Link *dir;
    // Sized once in the constructor and not resized after it: the sibling and pet pointers point
    // into this vector, and the nodes point into attrs in the same way.
    std::vector<TreeDouble::Link> links;
    std::vector<Attrib> attrs;
    // The nodes keep pointers to the characters of names, so names must outlive the Level. sizes
    // needs at least as many entries as names.
    Level(const std::vector<std::string> &names, const std::vector<unsigned> &sizes) : links(names.size()), attrs(names.size())
    {
        dir = tree.add(nullptr, "d", DCG_NODE_DIRECTORY, false);
        for (size_t i = 0; i < links.size(); i++) {
            links[i].parent = dir;
            // Three names give the chain 0, 1, 2, null.
            links[i].sibling = i + 1 < links.size() ? &links[i + 1] : nullptr;
            links[i].node.nodeType = DCG_NODE_FILE;
            links[i].node.name = const_cast<char *>(names[i].c_str());
            attrs[i].size = sizes[i];
            links[i].node.attrib = &attrs[i];
        }
        // Takes the address of the first link, so names must not be empty.
        dir->pet = &links[0];
    }
};

// The node comparisons on their own, for the peer.
struct Comparer : DSortNodeClass {
    // CompareElements is called here without going through Sort, so the constructor supplies the
    // tree and the mode itself.
    Comparer(DcgBaseTree *t, SortBaseMode *m)
    {
        tree = t;
        mode = m;
    }
};

// The sorter's Sort (collect, quicksort, relink) beside std::sort over the same links with the
// same comparison and the same relinking.
// With counted false the line is printed for comparison only.
void sortBench(const char *what, DSortNodeSortingItem item, const std::vector<std::string> &names,
               const std::vector<unsigned> &sizes, bool *ok, bool counted = true)
{
    SortBaseMode mode{0, item};
    Level mine(names, sizes);
    DSortNodeClass sorter;
    Clock::time_point t0 = Clock::now();
    sorter.Sort(&mine.tree, &mode, mine.dir->pet, 0);
    Clock::time_point t1 = Clock::now();

    // A second, untouched copy of the input, since the first has been relinked by now. Both copies
    // are built outside the timed spans.
    Level peer(names, sizes);
    Comparer compare(&peer.tree, &mode);
    Clock::time_point t2 = Clock::now();
    std::vector<void *> all;
    all.reserve(names.size());
    for (TreeDouble::Link *l = peer.dir->pet; l; l = l->sibling)
        all.push_back(l);
    // Turns the three-way result into the strict less-than that std::sort requires: equal elements
    // give false in both directions.
    std::sort(all.begin(), all.end(), [&](void *a, void *b) { return compare.CompareElements(a, b, &peer.tree) < 0; });
    peer.tree.cgSortItemsFromList(all.data(), unsigned(all.size()), 0);
    Clock::time_point t3 = Clock::now();

    bool same = true;
    // Runs while either chain has a link left, so chains of different length meet the null test
    // before the step could follow a null pointer. Names are compared, not addresses, because the
    // two copies have separate nodes.
    for (TreeDouble::Link *a = mine.dir->pet, *b = peer.dir->pet; a || b; a = a->sibling, b = b->sibling)
        if (!a || !b || std::strcmp(a->node.name, b->node.name) != 0) {
            same = false;
            break;
        }
    // Both limits must hold: 0.25 s against 0.20 s is a ratio of 1.25 and passes, while 0.35 s
    // fails even at a ratio of 1.0.
    double s = seconds(t0, t1), ratio = s / seconds(t2, t3);
    bool good = same && ratio <= targetSortRatio && s <= targetSortS;
    if (counted)
        *ok = *ok && good;
    std::printf("sort %d nodes by %-4s   %7.3f s   std::sort %7.3f s   ratio %4.2f   target <= %.1f x and <= %.1f s   %s%s\n",
                int(names.size()), what, s, seconds(t2, t3), ratio, targetSortRatio, targetSortS,
                counted ? verdict(good) : good ? "(for comparison) ok" : "(for comparison) beyond",
                same ? "" : " (ORDER DIFFERS)");
}
}  // namespace

int main(int argc, char **argv)
{
    MotifApplication *app = new MotifApplication(&argc, argv, "celllist_bench");
    if (!hvGuiOpenCatalogue())
        std::fputs("celllist_bench: no message catalogue; reasons show as placeholders\n", stderr);
    MotifMessageSetFunction(dUnxTextGetCB, app);
    bool ok = true;

    // The caller's records, made before any list exists: only the list's own memory is counted.
    static char reason[MOT_REASON_SIZE];
    std::snprintf(reason, sizeof reason, "%s", MotifMessage(1086));
    // Gets its full size here, because the records below keep pointers into these strings; growing
    // the vector could move them.
    std::vector<std::string> names(rows);
    std::vector<FailedObjInfo> failed(rows);
    for (int i = 0; i < rows; i++) {
        char name[64];
        // Row 12345 becomes /home/user/dir345/file012345.txt. The six digits keep every name
        // distinct.
        std::snprintf(name, sizeof name, "/home/user/dir%03d/file%06d.txt", i % 1000, i);
        names[size_t(i)] = name;
        failed[size_t(i)] = {1086, reason, const_cast<char *>(names[size_t(i)].c_str())};
    }

    {
        ListWindow w(app, "batch");
        // Start-up events are handled first, so that their allocations and time stay out of the
        // figures.
        settle(app);
        double before = heapInUse();
        Clock::time_point t0 = Clock::now();
        w.box->startAdding();
        for (int i = 0; i < rows; i++)
            w.box->ciAddItemToEnd(&failed[size_t(i)], 0);
        w.box->endAdding();
        Clock::time_point t1 = Clock::now();
        // Growth of the heap over the fill, spare slots included: 6,400,000 bytes would be 64.0 a
        // row, just within the target.
        double perRow = (heapInUse() - before) / rows;
        double fill = seconds(t0, t1);
        bool fillOk = fill <= targetFillS && w.box->getNumberOfCells() == rows;
        bool memoryOk = perRow <= targetBytesPerRow;
        ok = ok && fillOk && memoryOk;
        std::printf("fill %d rows in one batch   %7.3f s   %5.2f us a row   target <= %.1f s   %s\n", rows, fill,
                    fill * 1e6 / rows, targetFillS, verdict(fillOk));
        std::printf("list memory per row        %7.1f bytes (%d slots for %d rows)   target <= %.0f bytes   %s\n", perRow,
                    w.box->getEntryCapacity(), rows, targetBytesPerRow, verdict(memoryOk));

        w.box->Refresh();
        settle(app);
        Widget bar = w.box->getVerticalScrollbar()->getWidget();
        int page = w.box->getFullRows();
        Clock::time_point s0 = Clock::now();
        for (int p = 1; p <= pages; p++) {
            // Setting the value as a resource does not run the scrollbar's callbacks, so the
            // handler is called directly on the next line.
            XtVaSetValues(bar, XmNvalue, p * page, nullptr);
            w.box->RightScrollbarCallback();
            // Waits until the server has processed the drawing requests, so the time covers them
            // and not just their queueing.
            XSync(app->getDisplay(), False);
        }
        Clock::time_point s1 = Clock::now();
        double pageMs = seconds(s0, s1) * 1000.0 / pages;
        // The list must really have moved: with 12 full rows, 1000 pages end at row 12,000. A page
        // must stay below 100 rows for that many steps to fit the list.
        bool pageOk = pageMs <= targetPageMs && w.box->getFirstVisibleCell() == pages * page;
        ok = ok && pageOk;
        std::printf("page scroll (%d rows drawn)  %7.3f ms mean over %d pages   target <= %.1f ms   %s\n",
                    page + w.box->getPartialRow(), pageMs, pages, targetPageMs, verdict(pageOk));
    }
    {
        ListWindow w(app, "single");
        settle(app);
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < rows; i++)
            w.box->ciAddItemToEnd(&failed[size_t(i)], 0);
        Clock::time_point t1 = Clock::now();
        std::printf("fill %d rows without batch %7.3f s   (for comparison: the scrollbars follow every row)\n", rows,
                    seconds(t0, t1));
    }

    // The fixed seed gives the same draws on each run, so runs can be compared.
    std::mt19937 rng(29);
    std::vector<std::string> shuffled(names);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::vector<unsigned> sizes(rows);
    for (unsigned &s : sizes)
        s = rng() % 5000;
    sortBench("name", SORT_NAME, shuffled, sizes, &ok);
    sortBench("size", SORT_SIZE, shuffled, sizes, &ok);
    // Rising then falling names: the middle element is the largest at every step, so the middle
    // pivot splits off one element at a time; the sorter's heap-sort fallback keeps this to
    // n log n (31.9 s without it, 400 times std::sort).
    std::vector<std::string> rising(names), organ(static_cast<size_t>(rows));
    // Number order is not text order here: dir001/file000001 is built before dir000/file001000, so
    // the names are sorted first.
    std::sort(rising.begin(), rising.end());
    // Even positions go up and odd ones come back down: six rows would give 0, 2, 4, 5, 3, 1. Each
    // name is used exactly once.
    for (int i = 0; i < rows; i++)
        organ[size_t(i)] = rising[size_t(i < rows / 2 ? 2 * i : 2 * (rows - 1 - i) + 1)];
    std::printf("organ-pipe order (rising, then falling):\n");
    sortBench("name", SORT_NAME, organ, sizes, &ok, false);

    hvGuiCloseCatalogue();
    delete app;
    std::printf("%s\n", ok ? "all targets met" : "some targets MISSED");
    return 0;
}
