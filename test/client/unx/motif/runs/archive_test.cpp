// The archive selection window, its options dialog and the description selector in-process: the description field and its selector, the options copied back on OK only, the class menu and its override, the backup window's options button, the margin of the three options dialogs, the pictures, the missing-text scan and the help sections.
#include "test/gui/guitest.h"
#include <Xm/List.h>
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgarchctl.h"
#include "client/comgui/backup/dcgbaopt.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/restore/dcgrestopt.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/backup/darchopt.h"
#include "client/unx/motif/backup/darchwin.h"
#include "client/unx/motif/backup/dbackopt.h"
#include "client/unx/motif/backup/dbackwin.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/restore/drestopt.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motpopup.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/mem/mempool.h"
#include "common/ut/hvlnklst.h"
#include "test/client/comgui/treefix.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Records the codes in the order sent; the constant 0 answer never makes the window act on it.
class Informs : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<unsigned short> codes;
};

// Reads the whole help volume into one string. A line of more than 511 characters arrives in
// pieces that the appending joins again. A file that cannot be opened gives an empty string, which
// the caller has to test for.
std::string helpVolume()
{
    std::string all;
    if (FILE *f = fopen(HV_HELP_VOLUME, "r")) {
        char line[512];
        while (fgets(line, sizeof line, f))
            all += line;
        fclose(f);
    }
    return all;
}

// Owns what the windows borrow: the scripted tree, the two lists and the pool with their strings.
// A test must destroy its windows before it ends, as TearDown frees all of these.
class ArchiveWindowTest : public GuiTest {
protected:
    DcgBaseDataServer store;
    Informs informs;
    MotifPrompts prompts;
    ScriptTree *tree = nullptr;
    LinkedList_t *descriptions = nullptr, *classes = nullptr;
    int32 pool = -1;

    void SetUp() override
    {
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
        // The pool comes before the lists are filled: mpStrDup puts their strings into it, and
        // they are given back together by mpDestroy.
        pool = mpCreate(1);
        descriptions = new_LinkedList(nullptr);
        classes = new_LinkedList(nullptr);
        // The first entry is the one an empty description field takes as its default. The order
        // also matters to the selector test, which picks the third.
        for (const char *d : {"Archive Date: 12/29/26", "Trip photos", "Tax 2025"})
            descriptions->llInsertAtBottom(descriptions, mpStrDup(pool, d));
        for (const char *c : {"DEFAULT (kept 365 days)", "BIGFILES (kept 730 days)", "LONGTERM (kept 3650 days)"})
            classes->llInsertAtBottom(classes, mpStrDup(pool, c));
        tree = new ScriptTree(FUNC_ARCHIVE);
        void *machine = tree->machine("host");
        tree->volume(machine, "/fs");
        tree->loaded(machine);
        tree->cgSetExpand(machine, 1);
        // What the tree finds when /fs is opened: one directory and one file of 1200 bytes. The
        // machine is marked as loaded, so its volume comes from the lines above and not from a
        // script.
        tree->script["/fs"] = {{"/docs", true}, {"/notes.txt", false, 1200}};
    }
    void TearDown() override
    {
        // The tree and the lists go before the pool that holds the lists' strings.
        delete tree;
        delete_LinkedList(descriptions);
        delete_LinkedList(classes);
        mpDestroy(pool);
        hvGuiApp()->setBaseDataServer(nullptr, nullptr);
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
    // A record whose lists and pool are borrowed from the fixture. mcIndex counts from 0, so 1
    // means BIGFILES. A query of 0 is for a window that must not offer the selector.
    DcgArOptions record(uint32_t query = 1)
    {
        DcgArOptions o{};
        o.descriptions = descriptions;
        o.descriptionPool = pool;
        o.mcMenu = classes;
        o.mcIndex = 1;
        o.compression = 1;
        o.descriptionQuery = query;
        return o;
    }
    // Opens the window in the order it is used in: controller, options, window items, then the
    // tree. The caller has to destroy it with ciDestroyArchiveByTree.
    DArchiveByTree *openWindow(const DcgArOptions &o)
    {
        DArchiveByTree *w = DArchiveByTree::ciCreateArchiveByTree(hvGuiApp(), nullptr);
        w->ciSetController(&informs);
        w->ciInitializeOptions(o);
        w->ciInitializeWindowItems();
        w->initializeListboxes(tree);
        hvGuiSettle();
        return w;
    }
    static void noMissingTexts(Widget w)
    {
        for (const std::string &m : hvGuiMissingTexts(w))
            ADD_FAILURE() << m;
    }
    static void press(Widget root, const char *name)
    {
        Widget b = hvGuiFind(root, name);
        // A fatal assertion leaves this function, not the test that called it: the failure is
        // recorded and the test goes on without the press.
        ASSERT_NE(nullptr, b) << name;
        XtCallCallbacks(b, XmNactivateCallback, nullptr);
    }
    static std::string field(DArchiveByTree *w)
    {
        char text[1024] = "";
        w->getDescriptionField()->getText(text, sizeof text);
        return text;
    }
};
}  // namespace

TEST_F(ArchiveWindowTest, TheDescriptionRowShowsTheDefaultCutsLongTextsAndTakesAPick)
{
    DArchiveByTree *w = openWindow(record());
    noMissingTexts(w->getShellWidget());
    EXPECT_EQ("Archive Date: 12/29/26", field(w));
    EXPECT_TRUE(XtIsSensitive(w->getDescriptionButton()->getWidget()));
    EXPECT_TRUE(XtIsSensitive(w->getOptionsButton()->getWidget()));
    hvGuiScreenshot("archive-window");
    // What the user types goes with the options, cut to 255 characters.
    w->getDescriptionField()->setText(std::string(300, 'x').c_str());
    DcgArOptions o = w->ciGetOptions();
    EXPECT_EQ(std::string(255, 'x'), o.description);

    // The selector: Cancel keeps the field, a pick of the third line puts its text there.
    static int pick;
    // The hook below is a lambda without captures, as it is passed where a plain function is
    // taken, so what it shares with the test has to be static.
    static std::vector<std::string> lines;
    // Runs when the selector is shown, while HandleDescriptionButton has not returned yet. The
    // hook therefore both checks the dialog and arranges its end; without that the call would go
    // on waiting.
    DArchiveDescriptionSelector::ciSetShownHook([](DArchiveDescriptionSelector *s) {
        hvGuiSettle();
        for (const std::string &m : hvGuiMissingTexts(s->getShellWidget()))
            ADD_FAILURE() << m;
        // The list keeps the shared margin from the dialog's edges, as the options dialogs do.
        Range area = hvGuiWhere(s->getForm()->getWidget());
        // Measures the list's parent rather than the list, so that whatever frames the list is
        // inside the margin check.
        Range box = hvGuiWhere(XtParent(s->ciList()->getListWidget()));
        EXPECT_GE(box.x1 - area.x1, int(D_DIALOG_MARGIN)) << "selector: left";
        EXPECT_GE(box.y1 - area.y1, int(D_DIALOG_MARGIN)) << "selector: top";
        lines.clear();
        int n = 0;
        XmStringTable items = nullptr;
        // XmNitems gives the list's own table, which is not freed here; the unparsed texts are.
        XtVaGetValues(s->ciList()->getListWidget(), XmNitemCount, &n, XmNitems, &items, nullptr);
        for (int i = 0; i < n; i++) {
            char *t = static_cast<char *>(XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
            lines.push_back(t ? t : "");
            XtFree(t);
        }
        // Every description fits the list's width (it was made empty and kept that width).
        XmRenderTable fonts = nullptr;
        Dimension width = 0;
        // Widths are measured with the list's own render table, so the check holds for whatever
        // font is in use. The loop is left out if there is no table.
        XtVaGetValues(s->ciList()->getListWidget(), XmNrenderTable, &fonts, XmNwidth, &width, nullptr);
        for (int i = 0; i < n && fonts; i++)
            EXPECT_GT(width, XmStringWidth(fonts, items[i])) << lines[size_t(i)];
        // A negative pick stands for Cancel. Either way the action is put off with hvGuiAfter, so
        // that the hook has returned before the dialog closes.
        if (pick < 0) {
            hvGuiAfter(0, [s] { s->ciCancel(); });
        } else {
            hvGuiAfter(0, [s] {
                // List positions count from 1, hence pick + 1: a pick of 2 selects position 3,
                // "Tax 2025". True makes the list call its selection callback, without which the
                // dialog would not notice.
                XmListSelectPos(s->ciList()->getListWidget(), pick + 1, True);
            });
        }
    });
    // A text that is not in the list, so that after Cancel it can't have come from there.
    w->getDescriptionField()->setText("typed");
    pick = -1;
    w->HandleDescriptionButton();
    EXPECT_EQ("typed", field(w));
    EXPECT_EQ((std::vector<std::string>{"Archive Date: 12/29/26", "Trip photos", "Tax 2025"}), lines);
    pick = 2;
    w->HandleDescriptionButton();
    EXPECT_EQ("Tax 2025", field(w));
    // The hook belongs to the class and would otherwise still run in later tests.
    DArchiveDescriptionSelector::ciSetShownHook(nullptr);

    // The window's run, close and estimate informs.
    informs.codes.clear();
    w->HandleRunButton();
    w->HandleEstimateButton();
    w->HandleMenu(SELWIN_CLOSE);
    EXPECT_EQ((std::vector<unsigned short>{ARCHIVE_RUN, 3206, ARCHIVE_CLOSE}), informs.codes);
    DArchiveByTree::ciDestroyArchiveByTree(w);
}

// Without the query there is nothing to select from, but a description can still be typed: the
// button is grey and the field is not.
TEST_F(ArchiveWindowTest, WithoutTheDescriptionQueryTheSelectorButtonIsGrey)
{
    DArchiveByTree *w = openWindow(record(0));
    EXPECT_FALSE(XtIsSensitive(w->getDescriptionButton()->getWidget()));
    EXPECT_TRUE(XtIsSensitive(w->getDescriptionField()->getWidget()));
    DArchiveByTree::ciDestroyArchiveByTree(w);
}

TEST_F(ArchiveWindowTest, OptionsShowTheClassEntryGreyTheMenuWithoutOverrideAndComeBackOnOKOnly)
{
    DArchiveByTree *w = openWindow(record());
    // The hook can't capture, so it calls this static function object, which each step replaces.
    // The lambdas put in it refer to locals of this test and must not run after it ends.
    static std::function<void(DArchiveOptionsDialog *)> during;
    DArchiveOptionsDialog::ciSetShownHook([](DArchiveOptionsDialog *d) {
        hvGuiSettle();
        for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
            ADD_FAILURE() << m;
        during(d);
    });
    // Sets the state and then runs the callbacks, as the greying of dependent widgets hangs on the
    // value-changed callback.
    auto click = [](MotifToggleButton *b) {
        b->setState(!b->getState());
        XtCallCallbacks(b->getWidget(), XmNvalueChangedCallback, nullptr);
    };
    // Entry mcIndex + 1 is shown; the menu is grey while the override is off and keeps its entry.
    during = [&](DArchiveOptionsDialog *d) {
        char shown[128] = "";
        int id = -1;
        // Menu entries count from 1 and mcIndex from 0: index 1 is entry 2, BIGFILES.
        d->ciClassMenu()->getActualOption(shown, sizeof shown, &id);
        EXPECT_STREQ("BIGFILES (kept 730 days)", shown);
        // Return presses OK: the default button of the dialog's form.
        Widget def = nullptr;
        // The default button is a resource of the form around the action area, not of the action
        // area itself.
        XtVaGetValues(XtParent(d->getActionArea()->getWidget()), XmNdefaultButton, &def, nullptr);
        EXPECT_EQ(hvGuiFind(d->getShellWidget(), "*res1032"), def);
        EXPECT_FALSE(XtIsSensitive(d->ciClassMenu()->getWidget()));
        EXPECT_TRUE(XtIsSensitive(d->ciCompressAlways()->getWidget()));
        click(d->ciOverride());
        EXPECT_TRUE(XtIsSensitive(d->ciClassMenu()->getWidget()));
        hvGuiSettle();
        hvGuiScreenshot("archive-options");
        click(d->ciDeleteFiles());
        // Compression was on in the record, so this click turns it off, and the choice that
        // depends on it turns grey.
        click(d->ciCompression());
        EXPECT_FALSE(XtIsSensitive(d->ciCompressAlways()->getWidget()));
        hvGuiAfter(0, [d] { press(d->getShellWidget(), "*res1033"); });
    };
    w->HandleOptionsButton();
    // Override, delete and compression were all changed in the dialog before Cancel; the window
    // must still have the values of the record.
    DcgArOptions kept = w->ciGetOptions();
    EXPECT_EQ(0u, kept.mcOverride);
    EXPECT_EQ(0u, kept.deleteFiles);
    EXPECT_EQ(1u, kept.compression);
    EXPECT_EQ(1u, kept.mcIndex);
    // OK: the choices come back, the third class chosen.
    during = [&](DArchiveOptionsDialog *d) {
        click(d->ciOverride());
        click(d->ciDeleteFiles());
        // Entry 3 counted from 1 comes back as mcIndex 2.
        d->ciClassMenu()->setActualOption(3);
        hvGuiAfter(0, [d] { press(d->getShellWidget(), "*res1032"); });
    };
    w->HandleOptionsButton();
    DcgArOptions chosen = w->ciGetOptions();
    EXPECT_EQ(1u, chosen.mcOverride);
    EXPECT_EQ(1u, chosen.deleteFiles);
    EXPECT_EQ(2u, chosen.mcIndex);
    // The same list pointer comes back: the menu was lent to the dialog and still belongs to the
    // fixture.
    EXPECT_EQ(classes, chosen.mcMenu);
    // What the server forces stays grey.
    DArchiveByTree::ciDestroyArchiveByTree(w);
    DcgArOptions forcedRecord = record();
    // The record has compression on, so without the forced bits both toggles would be sensitive;
    // their greyness is due to the mask alone.
    forcedRecord.forcedMask = AROPT_FORCED_COMPRESSION | AROPT_FORCED_COMPRESSALWAYS;
    w = openWindow(forcedRecord);
    during = [&](DArchiveOptionsDialog *d) {
        EXPECT_FALSE(XtIsSensitive(d->ciCompression()->getWidget()));
        EXPECT_FALSE(XtIsSensitive(d->ciCompressAlways()->getWidget()));
        hvGuiAfter(0, [d] { press(d->getShellWidget(), "*res1033"); });
    };
    w->HandleOptionsButton();
    DArchiveOptionsDialog::ciSetShownHook(nullptr);
    DArchiveByTree::ciDestroyArchiveByTree(w);
}

// Goes through the button's own callback and not through a handler call, so the wiring of the
// button is tested too.
TEST_F(ArchiveWindowTest, BackupWindowOptionsButtonOpensTheBackupOptions)
{
    DBackupByTree *w = DBackupByTree::ciCreateBackupByTree(hvGuiApp(), nullptr);
    w->ciSetController(&informs);
    DcgBaOptions o{};
    o.compression = 1;
    w->ciInitializeOptions(o);
    EXPECT_TRUE(XtIsSensitive(w->getOptionsButton()->getWidget()));
    static int opened;
    // A static keeps its value when the tests are repeated in one process, so it is set back here.
    opened = 0;
    DBackupOptionsDialog::ciSetShownHook([](DBackupOptionsDialog *d) {
        opened++;
        Widget def = nullptr;
        XtVaGetValues(XtParent(d->getActionArea()->getWidget()), XmNdefaultButton, &def, nullptr);
        EXPECT_EQ(hvGuiFind(d->getShellWidget(), "*res1032"), def) << "Return presses OK";
        d->ciMemoryEfficient()->setState(true);
        hvGuiAfter(0, [d] { XtCallCallbacks(hvGuiFind(d->getShellWidget(), "*res1032"), XmNactivateCallback, nullptr); });
    });
    XtCallCallbacks(w->getOptionsButton()->getWidget(), XmNactivateCallback, nullptr);
    DBackupOptionsDialog::ciSetShownHook(nullptr);
    EXPECT_EQ(1, opened);
    // The changed option has come back and the one left alone has kept the value from the record.
    EXPECT_EQ(1u, w->ciGetOptions().memoryEfficient);
    EXPECT_EQ(1u, w->ciGetOptions().compression);
    DBackupByTree::ciDestroyBackupByTree(w);
}

// The backup, archive and restore options dialogs keep the dialogs' shared margin between the
// edges of their control area and their contents on every side, as the other dialogs do.
TEST_F(ArchiveWindowTest, TheOptionsDialogsKeepTheSharedMarginRoundTheirContents)
{
    // The control area and the column of contents in it, seen by the shown hook, which cancels.
    struct Seen {
        Range area, rows;
        bool found = false;
    };
    static Seen seen;
    // One look for three dialog types through their common base. It is static so that the hooks,
    // which capture nothing, can call it.
    static void (*const look)(MotifDialogShell *) = [](MotifDialogShell *d) {
        hvGuiSettle();
        Widget area = d->getForm()->getWidget();
        Widget rows = hvGuiFind(area, "*rows");
        seen.found = rows != nullptr;
        if (rows) {
            seen.area = hvGuiWhere(area);
            seen.rows = hvGuiWhere(rows);
        }
        hvGuiAfter(0, [d] { press(d->getShellWidget(), "*res1033"); });
    };
    // A local copy to capture by value, so the lambda in the table does not need the fixture's
    // this.
    LinkedList_t *menu = classes;
    struct Case {
        const char *dialog;
        std::function<int()> open;
    } const cases[] = {
        {"backup options",
         [] {
             DBackupOptionsDialog::ciSetShownHook([](DBackupOptionsDialog *d) { look(d); });
             DciBackupOptionsDialogData b{};
             b.compression = 1;
             int answer = DBackupOptionsDialog::ciDoBackupOptions(&b, nullptr);
             DBackupOptionsDialog::ciSetShownHook(nullptr);
             return answer;
         }},
        {"archive options",
         [menu] {
             DArchiveOptionsDialog::ciSetShownHook([](DArchiveOptionsDialog *d) { look(d); });
             DciArchiveOptionsDialogData a{};
             a.mcMenu = menu;
             a.compression = 1;
             int answer = DArchiveOptionsDialog::ciDoArchiveOptions(&a, nullptr);
             DArchiveOptionsDialog::ciSetShownHook(nullptr);
             return answer;
         }},
        {"restore options",
         [] {
             DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) { look(d); });
             DcgRestOptions o{};
             o.operation = RESTOPT_OP_RESTORE;
             o.filesAndDirs = 1;
             o.replacePrompt = 1;
             int answer = DRestoreOptionsDialog::ciDoRestoreOptions(&o, nullptr);
             DRestoreOptionsDialog::ciSetShownHook(nullptr);
             return answer;
         }},
    };
    for (const Case &c : cases) {
        // Cleared for each dialog: otherwise the rectangles of the one before could pass for a
        // dialog in which no rows were found.
        seen = Seen{};
        // 101 is the answer of a cancelled dialog, so this also shows that the press in look
        // reached the right button.
        EXPECT_EQ(101, c.open()) << c.dialog;
        ASSERT_TRUE(seen.found) << c.dialog;
        EXPECT_GE(seen.rows.x1 - seen.area.x1, int(D_DIALOG_MARGIN)) << c.dialog << ": left";
        EXPECT_GE(seen.rows.y1 - seen.area.y1, int(D_DIALOG_MARGIN)) << c.dialog << ": top";
        // On the right and at the bottom the order is turned round, area minus rows, so that a
        // positive number is a gap on all four sides.
        EXPECT_GE(seen.area.x2 - seen.rows.x2, int(D_DIALOG_MARGIN)) << c.dialog << ": right";
        EXPECT_GE(seen.area.y2 - seen.rows.y2, int(D_DIALOG_MARGIN)) << c.dialog << ": bottom";
    }
}

// Checks by name that the help volume has a section for each listed location; the text of the
// section is not looked at.
TEST_F(ArchiveWindowTest, EveryHelpLocationOfTheArchiveWindowsHasASection)
{
    std::string volume = helpVolume();
    ASSERT_FALSE(volume.empty());
    // The blank after the name belongs to the search: without it "res2210" would already be
    // satisfied by the section "res22100".
    for (const char *name : {"res22000", "res22003", "res22004", "res22005", "res30008", "res22100", "res22101",
                             "res22102", "res22103", "res22104", "res22105", "res22200", "res20100", "res3800",
                             "res20200", "FailedListView"})
        EXPECT_NE(std::string::npos, volume.find(std::string("== ") + name + " ")) << name;
}
