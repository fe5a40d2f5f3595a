// The policy information window in-process over a policy set made here: the default class chosen with its lines, another class's lines, a class without copy groups, a policy that cannot be read.
#include "test/gui/guitest.h"
#include <cstring>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/access/dcgmgmtcl.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/access/dpolicy.h"
#include "client/unx/motif/framework/motbform.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motmsg.h"
#include "common/com/sessobj.h"
#include "common/mem/mempool.h"
#include "common/pol/polobj.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Opens the policy window on a session whose two function pointers lead to stubs, so the policy
// shown is whatever thePolicy holds. A test sets thePolicy first and then calls open, which
// attaches the controller and has the window fill itself. The checks read the window's labels,
// class menu and rows, and change class by setting the menu option and calling optionChanged.
// TearDown then deletes the window, the controller and the policy, in that order.
PolicyObject *thePolicy = nullptr;
char serverName[] = "TESTSERVER";
PolicyObject *getPolicy(Sess_o *) { return thePolicy; }
// Only the server name is answered; a request for any other attribute gets a null pointer.
char *getString(Sess_o *, uint8 id) { return id == SATTR_SERVERNAME ? serverName : nullptr; }

// A set of three classes: STANDARD (the default, both groups), ARCHONLY, NOGROUPS.
PolicyObject *makePolicy()
{
    PolicyObject *p = new_PolicyObject(nullptr);
    // The header, the entries and their strings all come from this one pool, and the header
    // carries its handle.
    int pool = mpCreate(4);
    auto *h = static_cast<polHdr_t *>(mpAlloc(pool, sizeof(polHdr_t)));
    // Zeroing gives the empty class list and the zero count that cls builds on, and leaves every
    // field not set below at null or 0.
    memset(h, 0, sizeof *h);
    h->poolHandle = pool;
    h->domainName = mpStrDup(pool, "OFFICE");
    h->policySetName = mpStrDup(pool, "WEEKDAYS");
    h->defaultMCName = mpStrDup(pool, "STANDARD");
    auto cls = [&](const char *name, const char *description) {
        auto *mc = static_cast<mcEntry_t *>(mpAlloc(pool, sizeof(mcEntry_t)));
        memset(mc, 0, sizeof *mc);
        mc->mcName = mpStrDup(pool, name);
        mc->description = mpStrDup(pool, description);
        // Each class goes in at the front, so the list ends up as NOGROUPS, ARCHONLY, STANDARD.
        // The menu order that the tests expect is by name and differs from this one.
        mc->next = h->mcList;
        h->mcList = mc;
        h->numMC++;
        return mc;
    };
    mcEntry_t *standard = cls("STANDARD", "Default management class");
    standard->bcg = static_cast<bcgEntry_t *>(mpAlloc(pool, sizeof(bcgEntry_t)));
    // The counts 10000 and 9999 are neighbours chosen to be shown differently: the first appears
    // as a catalogue text, the second as the number 9,999.
    memset(standard->bcg, 0, sizeof(bcgEntry_t));
    *standard->bcg = {mpStrDup(pool, "STANDARD"), 21, 0, 10000, 9999, 30, 60, 2, 1, mpStrDup(pool, "BACKUPPOOL"),
                      nullptr};
    mcEntry_t *archonly = cls("ARCHONLY", "Archives only");
    archonly->acg = static_cast<acgEntry_t *>(mpAlloc(pool, sizeof(acgEntry_t)));
    *archonly->acg = {mpStrDup(pool, "STANDARD"), 42, 0, 365, 1, 2, mpStrDup(pool, "ARCHIVEPOOL"), nullptr};
    // Both group pointers stay null from the memset, which is what makes this a class without copy
    // groups.
    cls("NOGROUPS", "Nothing kept");
    p->priv->primary = h;
    return p;
}

std::vector<std::string> labels(DPolicyInfo *w, bool values)
{
    std::vector<std::string> out;
    // Takes one column of the rows from top to bottom: the second texts when values is true,
    // otherwise the first ones.
    for (const DPolicyRow &r : w->getRows())
        out.push_back(values ? r.secondText : r.firstText);
    return out;
}

class PolicyWindowTest : public GuiTest {
protected:
    Sess_o session{};
    DcgMgmtClassController *controller = nullptr;
    DPolicyInfo *window = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        // The rest of the session is zero from its initializer, so these two functions are all it
        // offers.
        session.sessGetPolicy = getPolicy;
        session.sessGetString = getString;
        controller = new DcgMgmtClassController(nullptr, nullptr, nullptr, &session);
    }
    void TearDown() override
    {
        // A test that stopped before open leaves window null, and deleting null does nothing.
        delete window;
        delete controller;
        delete_PolicyObject(thePolicy);
        thePolicy = nullptr;
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
    void open()
    {
        window = DPolicyInfo::ciCreatePolicyInfo(nullptr, nullptr);
        // The controller has to be attached before the items are initialized, since the policy is
        // reached through the controller's session.
        window->ciSetController(controller);
        window->ciInitializeWindowItems();
        hvGuiSettle();
    }
};
}  // namespace

TEST_F(PolicyWindowTest, DefaultClassChosenAndOtherClassesReplaceTheLines)
{
    thePolicy = makePolicy();
    open();
    EXPECT_STREQ("OFFICE", window->getValueLabel(0)->getLabel());
    EXPECT_STREQ("WEEKDAYS", window->getValueLabel(1)->getLabel());
    EXPECT_STREQ("STANDARD", window->getValueLabel(3)->getLabel());
    // Classes by name: ARCHONLY, NOGROUPS, STANDARD; the default is the third.
    int id = 0;
    char name[64];
    window->getClassMenu()->getActualOption(name, sizeof name, &id);
    // Option numbers start at 1, so the third class by name has number 3.
    EXPECT_EQ(3, id);
    EXPECT_STREQ("STANDARD", name);
    std::vector<std::string> values = labels(window, true);
    // Name, description and the backup section's eleven lines.
    ASSERT_EQ(13u, values.size());
    EXPECT_EQ("STANDARD", values[0]);
    EXPECT_EQ(dUnxTextGet(15942), values[6]);   // 10000 versions
    EXPECT_EQ("9,999", values[7]);
    for (const std::string &m : hvGuiMissingTexts(window->getShellWidget()))
        ADD_FAILURE() << m;
    hvGuiScreenshot("policy-info");

    // The archive-only class: no backup section.
    window->getClassMenu()->setActualOption(1);
    // The test calls the change handler itself after setting the option, and the rows read next
    // are those of the new class.
    window->optionChanged();
    values = labels(window, true);
    // Name and description plus eight archive lines; the thirteen rows of the default class must
    // be gone, not added to.
    EXPECT_EQ(10u, values.size());
    EXPECT_EQ("ARCHONLY", values[0]);
    EXPECT_EQ(dUnxTextGet(15952), values[4]);
    // A class without copy groups: its name and description only.
    window->getClassMenu()->setActualOption(2);
    window->optionChanged();
    EXPECT_EQ((std::vector<std::string>{"NOGROUPS", "Nothing kept"}), labels(window, true));
    // The first column is checked too, so that no heading of a copy group remains without its
    // value.
    EXPECT_EQ((std::vector<std::string>{dUnxTextGet(15925), dUnxTextGet(15926)}), labels(window, false));
}

TEST_F(PolicyWindowTest, APolicyThatCannotBeReadLeavesTheTextsEmpty)
{
    // No set held: the window still opens, with nothing in it (the message goes to the prompts).
    thePolicy = new_PolicyObject(nullptr);
    open();
    // Covers each of the four value labels, including index 2, which the test of the default class
    // does not read.
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ("", window->getValueLabel(i)->getLabel()) << i;
    EXPECT_TRUE(window->getRows().empty());
    // Without a policy set there are no classes to offer, so the menu stays empty.
    EXPECT_EQ(0, window->getClassMenu()->getOptionCount());
}

TEST_F(PolicyWindowTest, EscapeClosesTheWindowAsCloseDoes)
{
    struct Closes : DcgBaseController {
        int cgListenToInforms(unsigned short code, void *) override
        {
            codes.push_back(code);
            return 0;
        }
        std::vector<unsigned short> codes;
    } closes;
    thePolicy = makePolicy();
    open();
    // Swapped in only after open, because filling the window needs the real controller; from here
    // on the codes go to the recorder.
    window->ciSetController(&closes);
    // With the focus on Help, not on Close.
    hvGuiEscape(hvGuiFind(window->getShellWidget(), "*res2500"));
    EXPECT_EQ((std::vector<unsigned short>{MGMT_WINDOW_CLOSED}), closes.codes);
    // closes is a local and is gone before TearDown deletes the window, so the window must not
    // keep a pointer to it.
    window->ciSetController(nullptr);
}
