// Tests of the menu bar, its entries and the option menu: ids, callbacks, mnemonics, indicators and growth.
#include "test/client/unx/motif/panels/panelfixture.h"
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <vector>
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motutil.h"

namespace {
// Both callbacks append here, so the log also shows the order in which they ran. It is file-wide
// and therefore cleared in SetUp before each test.
std::vector<std::string> calls;

// The client data is a name given at registration, and the call data points to the int id of the
// activated entry. menuCb reads its arguments the same way, and only the prefix differs.
void entryCb(Widget, XtPointer data, XtPointer call)
{
    calls.push_back(std::string("entry ") + static_cast<const char *>(data) + " " + std::to_string(*(int *)call));
}

void menuCb(Widget, XtPointer data, XtPointer call)
{
    calls.push_back(std::string("menu ") + static_cast<const char *>(data) + " " + std::to_string(*(int *)call));
}

void changeCb(Widget, XtPointer data, XtPointer) { (*static_cast<int *>(data))++; }
}  // namespace

class MenuTest : public GuiTest {
protected:
    void SetUp() override { calls.clear(); }
};

TEST_F(MenuTest, EntriesReachTheirOwnAndTheMenuCallbackWithTheirId)
{
    ControlWindow win("menus");
    // A null name falls back to "MotifMenu" as the widget name.
    MotifMenu *menu = new MotifMenu(win.form, nullptr);
    EXPECT_STREQ(XtName(menu->getWidget()), "MotifMenu");
    Widget file = menu->AddMenuPulldown("&File", "file");
    MotifMenuEntry *open = menu->AddMenuEntry("&Open", 7, entryCb, (XtPointer) "open", "open");
    // This entry has no callback of its own, so its activation can only be seen through the menu's
    // callback.
    MotifMenuEntry *quiet = menu->AddMenuEntry("Quiet", 8, nullptr, nullptr, "quiet");
    menu->AddSeparator();
    Widget help = menu->AddHelpMenuPulldown("&Help", "help");
    menu->AddMenuEntry("&About", 9, nullptr, nullptr, "about");
    // The menu callback is set after the entries were added and still has to reach them.
    menu->setCallback(menuCb, (XtPointer) "bar");
    ASSERT_TRUE(open && quiet);
    // The id -1 stands for the menu bar itself, and an id that no entry has gives null.
    EXPECT_EQ(menu->getWidget(-1), menu->getWidget());
    EXPECT_EQ(menu->getWidget(8), quiet->widget);
    EXPECT_EQ(menu->getWidget(42), nullptr);
    // Motif places the cascade button named by XmNmenuHelpWidget apart from the others, at the end
    // of the bar.
    EXPECT_EQ(hvWidgetRes(menu->getWidget(), XmNmenuHelpWidget), help);
    EXPECT_EQ(hvLabelText(file), "File");
    KeySym mnemonic = 0;
    XtVaGetValues(file, XmNmnemonic, &mnemonic, nullptr);
    EXPECT_EQ(mnemonic, KeySym('F'));
    // The entries of a pulldown go into the pulldown added before them.
    Widget pulldown = hvWidgetRes(file, XmNsubMenuId);
    EXPECT_STREQ(XtName(pulldown), "pulldown-menu");
    EXPECT_EQ(XtParent(open->widget), pulldown);
    EXPECT_NE(XtParent(menu->getWidget(9)), pulldown);
    EXPECT_NE(hvGuiFind(pulldown, "Separator"), nullptr);
    EXPECT_EQ(hvDim(hvGuiFind(pulldown, "Separator"), XmNmargin), 1);

    // The entry's own callback runs before the menu's. The first toggle therefore logs two lines
    // and the second, on the entry without a callback, just one.
    hvToggle(open->widget);
    hvToggle(quiet->widget);
    EXPECT_EQ(calls, (std::vector<std::string>{"entry open 7", "menu bar 7", "menu bar 8"}));
    // Entries are toggles: each activation flips their state, shown or not.
    XtVaSetValues(open->widget, XmNset, XmSET, nullptr);
    hvToggle(open->widget);
    EXPECT_EQ(hvUChar(open->widget, XmNset), XmUNSET);
    delete menu;
}

TEST_F(MenuTest, EntryLabelsLoseTheirMarkerAndGainABlank)
{
    ControlWindow win("menulabels");
    MotifMenu menu(win.form, "bar");
    menu.AddMenuPulldown("File", "file");
    // Motif's value for no mnemonic (XK_VoidSymbol).
    const KeySym noMnemonic = 0xffffff;
    // The & is removed and the character after it becomes the mnemonic with its case kept, so
    // "Sa&ve as" gives a small v. Each entry gains a trailing blank, and an empty label becomes
    // just that blank.
    struct Case {
        const char *label, *shown;
        KeySym mnemonic;
    } cases[] = {{"&Exit", "Exit ", 'E'}, {"Sa&ve as", "Save as ", 'v'}, {"Plain", "Plain ", noMnemonic}, {"", " ", noMnemonic}};
    for (const Case &c : cases) {
        MotifMenuEntry *e = menu.AddMenuEntry(c.label, 1, nullptr, nullptr, "e");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(hvLabelText(e->widget), c.shown) << c.label;
        KeySym m = 0;
        XtVaGetValues(e->widget, XmNmnemonic, &m, nullptr);
        EXPECT_EQ(m, c.mnemonic) << c.label;
        // A new entry shows no indicator, yet its toggle button starts out set.
        EXPECT_EQ(hvUChar(e->widget, XmNindicatorOn), XmINDICATOR_NONE);
        EXPECT_EQ(hvUChar(e->widget, XmNset), XmSET);
    }
    // A label past the mnemonic buffer is cut, not overrun.
    std::string longLabel(1000, 'x');
    MotifMenuEntry *e = menu.AddMenuEntry(longLabel.c_str(), 2, nullptr, nullptr, "long");
    ASSERT_NE(e, nullptr);
    // The buffer size includes the terminator, so one character less survives. The blank is added
    // after the cut and is not lost to it.
    EXPECT_EQ(hvLabelText(e->widget), std::string(MOT_MNEMONIC_LABEL_SIZE - 1, 'x') + " ");
}

TEST_F(MenuTest, IndicatorsFollowTheirFlag)
{
    ControlWindow win("indicators");
    MotifMenu menu(win.form, "bar");
    menu.AddMenuPulldown("&View", "view");
    MotifMenuEntry *e = menu.AddMenuEntry("&Toolbar", 1, nullptr, nullptr, "toolbar");
    ASSERT_NE(e, nullptr);
    // Without indicator the state reads 0 whatever the button says.
    EXPECT_EQ(hvUChar(e->widget, XmNset), XmSET);
    EXPECT_EQ(e->getIndicatorState(), 0);
    // While the indicator is off, setting the state is ignored too: the button stays set.
    e->setIndicatorState(0);
    EXPECT_EQ(hvUChar(e->widget, XmNset), XmSET);

    // The second argument is the state that the indicator starts with.
    e->EnableIndicator(1, 0);
    EXPECT_NE(hvUChar(e->widget, XmNindicatorOn), XmINDICATOR_NONE);
    EXPECT_EQ(e->getIndicatorState(), 0);
    e->setIndicatorState(1);
    EXPECT_EQ(e->getIndicatorState(), 1);
    {
        SetValuesCounter counter(e->widget);
        // Enabling an indicator that is already on must not touch the widget at all.
        e->EnableIndicator(1);
        EXPECT_EQ(counter.count, 0);
    }
    // Switching the indicator off sets the button again despite the state 0 passed in, which
    // brings back the condition of a new entry.
    e->EnableIndicator(0, 0);
    EXPECT_EQ(hvUChar(e->widget, XmNindicatorOn), XmINDICATOR_NONE);
    EXPECT_EQ(hvUChar(e->widget, XmNset), XmSET);
    EXPECT_EQ(e->getIndicatorState(), 0);
    e->EnableIndicator(1);
    EXPECT_NE(hvUChar(e->widget, XmNindicatorOn), XmINDICATOR_NONE);

    e->DisableItem();
    EXPECT_FALSE(XtIsSensitive(e->widget));
    e->EnableItem();
    EXPECT_TRUE(XtIsSensitive(e->widget));
}

TEST_F(MenuTest, TheEleventhEntryGrowsTheArray)
{
    ControlWindow win("growth");
    MotifMenu menu(win.form, "bar");
    // An entry needs a pulldown to go into. Without one the call returns null and adds nothing, so
    // the count below is 11 and not 12.
    EXPECT_EQ(menu.AddMenuEntry("before any pulldown", 1, nullptr, nullptr, "x"), nullptr);
    menu.AddMenuPulldown("Many", "many");
    for (int i = 0; i < 11; i++)
        ASSERT_NE(menu.AddMenuEntry("n", 100 + i, nullptr, nullptr, "n"), nullptr);
    EXPECT_EQ(menu.getEntryCount(), 11);
    EXPECT_EQ(menu.getEntryCapacity(), 20);
    // The ids 100 to 110 must still lead to their widgets, which shows that the earlier entries
    // survived the growth to 20 places.
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(menu.getWidget(100 + i), menu.getEntry(i)->widget);
}

TEST_F(MenuTest, OptionMenuSelection)
{
    ControlWindow win("options");
    MotifOptionMenu *om = new MotifOptionMenu(win.form, "level", "Level");
    int changes = 0;
    om->setCallback(changeCb, &changes);
    // The junk text and the id 5 prove that an empty option menu really writes its answer, "" and
    // -1, instead of leaving the arguments alone.
    char text[64] = "junk";
    int id = 5;
    om->getActualOption(text, &id);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(id, -1);
    EXPECT_EQ(hvWidgetRes(om->getWidget(), XmNsubMenuId), om->getPulldown());
    EXPECT_STREQ(XtName(om->getPulldown()), "level");

    // The first option becomes the current one without a call to setActualOption.
    om->addOption("Low", 10);
    om->getActualOption(text, &id);
    EXPECT_STREQ(text, "Low");
    EXPECT_EQ(id, 10);
    om->addOption("High", 20);
    om->addSeparator('X', 3);
    om->addSeparator('D', 0);
    // Nine more options make 11. The two separators are not counted as options.
    for (int i = 0; i < 9; i++)
        om->addOption("more", 30 + i);
    EXPECT_EQ(om->getOptionCount(), 11);
    EXPECT_EQ(om->getOptionCapacity(), 20);

    om->setActualOption(20);
    EXPECT_EQ(hvWidgetRes(om->getWidget(), XmNmenuHistory), om->getOption(1)->button->getWidget());
    // An id that no option has leaves the selection at 20. The text argument may be null when only
    // the id is wanted.
    om->setActualOption(999);
    om->getActualOption(nullptr, &id);
    EXPECT_EQ(id, 20);
    // Three bytes leave room for two characters and the terminator, so "High" is cut to "Hi".
    char small[3];
    om->getActualOption(small, int(sizeof small), nullptr);
    EXPECT_STREQ(small, "Hi");

    // Low and High have indexes 0 and 1, so index 10 is the last option of the loop, with id 30 +
    // 8 = 38.
    hvActivate(om->getOption(10)->button->getWidget());
    om->getActualOption(text, &id);
    EXPECT_STREQ(text, "more");
    EXPECT_EQ(id, 38);
    // Only the activation counts as a change. Adding options and calling setActualOption did not
    // run the callback.
    EXPECT_EQ(changes, 1);

    // Separators: the default type for an unknown kind, with the margin given.
    WidgetList kids = nullptr;
    Cardinal n = 0;
    // The children array belongs to the pulldown and is only read here. The separators come in the
    // order they were added, first 'X' and then 'D'.
    XtVaGetValues(om->getPulldown(), XmNchildren, &kids, XmNnumChildren, &n, nullptr);
    std::vector<Widget> separators;
    for (Cardinal i = 0; i < n; i++)
        if (XtIsSubclass(kids[i], xmSeparatorWidgetClass))
            separators.push_back(kids[i]);
    ASSERT_EQ(separators.size(), 2u);
    EXPECT_EQ(hvUChar(separators[0], XmNseparatorType), XmSHADOW_ETCHED_IN);
    EXPECT_EQ(hvDim(separators[0], XmNmargin), 3);
    EXPECT_EQ(hvUChar(separators[1], XmNseparatorType), XmDOUBLE_LINE);
    delete om;
}
