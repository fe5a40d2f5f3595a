// The preferences dialog in-process over option files in a temporary directory: the mask and radio rules, clamped fields, Cancel, a refused OK, the page-less dialog.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/prefs/dprefs.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motnote.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "test/gui/doubles/boxrecorder.h"
#include "test/gui/doubles/doubles.h"
#include "test/gui/textscan.h"

namespace {

// Records the boxes and the option-error dialog instead of showing them.
struct PrefsRecorder : BoxRecorder {
    std::vector<std::string> optionErrors;
    void doPreferencesError(const char *file, const char *keyword, const char *, const char *, const char *) override
    {
        // A null file or keyword is recorded as empty text, because a std::string must not be
        // built from a null pointer.
        optionErrors.push_back(std::string(file ? file : "") + " " + (keyword ? keyword : ""));
    }
};

// The starting texts are constants, so a test can show that nothing was written by comparing the
// whole file.
const char kUser[] = "SERVERNAME srv\nREPLACE PROMPT\n";
const char kSystem[] = "SERVERNAME srv\n   TCPSERVERADDRESS h1\n   COMPRESSION NO\n   NODENAME mine\n";

class PrefsDialogTest : public GuiTest {
protected:
    DcgBaseDataServer store;
    PrefsRecorder *boxes = nullptr;
    std::string dir;
    void SetUp() override
    {
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
        // Making the recorder is all it takes to have the boxes recorded; no further call installs
        // it. It therefore has to exist before a test opens a dialog.
        boxes = new PrefsRecorder;
        const char *tmp = getenv("TMPDIR");
        // mkdtemp replaces the six X in place, so it needs writable storage, and dir can be set
        // only after the call. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvprefsdlg.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Set before any dialog is created, so the options are read from and written to the
        // temporary directory and not the user's own files.
        setenv("HVK_DIR", dir.c_str(), 1);
        setenv("HVK_CONFIG", (dir + "/hvk.opt").c_str(), 1);
        write("hvk.opt", kUser);
        write("hvk.sys", kSystem);
    }
    void TearDown() override
    {
        delete boxes;
        unsetenv("HVK_DIR");
        unsetenv("HVK_CONFIG");
        std::filesystem::remove_all(dir);
        hvGuiApp()->setBaseDataServer(nullptr, nullptr);
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
    // The stream is a temporary: the file is flushed and closed by the end of the statement,
    // before a dialog can read it. An existing file is replaced.
    void write(const std::string &name, const std::string &text) { std::ofstream(dir + "/" + name) << text; }
    // Gives the text with its line ends for exact comparison; a file that cannot be opened reads
    // as empty text.
    std::string read(const std::string &name)
    {
        std::ifstream in(dir + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // XtIsSensitive looks at the ancestors too, so a field counts as grey when the frame or row
    // around it is. A null component counts as off.
    static bool on(MotifComponent *c) { return c && XtIsSensitive(c->getWidget()); }
    // Escape presses the dialog's Cancel: Motif's cancel button of its form.
    static bool escapeCancels(DPreferencesDialog *d)
    {
        Widget cancel = nullptr;
        XtVaGetValues(d->getWidget(), XmNcancelButton, &cancel, nullptr);
        // Without the first test, a form with no cancel button would pass when the named button is
        // missing as well, since null equals null.
        return cancel && cancel == hvGuiFind(d->getShellWidget(), "*prefsCancel");
    }
    static void press(DPreferencesDialog *d, const char *path)
    {
        Widget w = hvGuiFind(d->getShellWidget(), path);
        ASSERT_NE(w, nullptr) << path;
        XtCallCallbacks(w, XmNactivateCallback, nullptr);
    }
};

TEST_F(PrefsDialogTest, MasksMethodsAndClampedFields)
{
    DPreferencesDialog *d = DPreferencesDialog::CreatePreferencesDialog(hvGuiApp());
    hvGuiSettle();
    ASSERT_NE(d->ciData(), nullptr);
    for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
        ADD_FAILURE() << m;
    hvGuiScreenshot("prefs-general");
    // Options of other platforms are grey; the user file's and the stanza's fields are not.
    EXPECT_FALSE(on(d->language));
    EXPECT_FALSE(on(d->tcpNoDelay));
    EXPECT_TRUE(on(d->compress));
    EXPECT_TRUE(on(d->replace));
    // Two method buttons; the TCP/IP settings are TCP/IP's alone, open exactly while it is chosen.
    EXPECT_EQ(d->ciMethodButtons(), 2);
    EXPECT_EQ(d->ciMethodRow(0), 0);
    EXPECT_EQ(d->ciMethodRow(1), 1);
    ASSERT_NE(d->ciMethodFrame(0), nullptr);
    EXPECT_EQ(d->ciMethodFrame(1), nullptr);
    d->ciNotebook()->setActivePage(3);
    // Ends on the button it began with, so the change is tried in both directions, 0 to 1 and 1
    // back to 0.
    for (int button : {0, 1, 0}) {
        SCOPED_TRACE(button);
        d->method->setActiveButton(button);
        d->communicationRadioBox();
        d->setSensitivity();
        EXPECT_EQ(on(d->ciMethodFrame(0)), button == 0);
        EXPECT_EQ(on(d->tcpServerAddress), button == 0);
        EXPECT_EQ(on(d->tcpPort), button == 0);
    }
    hvGuiSettle();
    hvGuiScreenshot("prefs-communication");
    // The radio rules.
    d->replace->setActiveButton(0);
    d->restoreRadioBox();
    EXPECT_FALSE(on(d->replaceReadOnly));
    d->replace->setActiveButton(2);
    d->restoreRadioBox();
    EXPECT_TRUE(on(d->replaceReadOnly));
    d->scheduleMode->setActiveButton(1);
    d->scheduleRadioBox();
    EXPECT_TRUE(on(d->promptedFrame));
    EXPECT_FALSE(on(d->pollingRow));
    d->scheduleMode->setActiveButton(0);
    d->scheduleRadioBox();
    EXPECT_FALSE(on(d->promptedFrame));
    // Numbers out of range come back clamped; a long node name is cut to 64.
    d->kBytesPerTrans->setText("99999");
    d->nodeName->setText(std::string(70, 'n').c_str());
    // Moves the fields into ciData() only: 99999 becomes 25600 and 70 letters become 64. The files
    // stay as they are, so Cancel afterwards still has something to throw away.
    d->getValuesFromWidgets();
    EXPECT_EQ(d->ciData()->kBytesPerTrans, 25600);
    EXPECT_EQ(std::string(d->ciData()->nodeName), std::string(64, 'n'));
    // Cancel writes nothing.
    d->CancelCB();
    EXPECT_EQ(read("hvk.sys"), kSystem);
    EXPECT_EQ(read("hvk.opt"), kUser);
    // CancelCB and OKCB do not free the dialog; the test owns it and deletes it.
    delete d;
}

TEST_F(PrefsDialogTest, RefusedOkKeepsTheDialogAndCancelWritesNothing)
{
    DPreferencesDialog *d = DPreferencesDialog::CreatePreferencesDialog(hvGuiApp());
    hvGuiSettle();
    ASSERT_NE(d->ciData(), nullptr);
    // This text is refused while plain /bin/x is accepted further down, so the quote and what
    // follows it make the difference.
    d->preScheduleCmd->setText("/bin/x\" && rm");
    // Cleared so that the count covers this OK alone and not boxes from opening the dialog.
    boxes->boxes.clear();
    EXPECT_EQ(d->OKCB(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_NE(boxes->boxes[0].find("PRESCHEDULECMD"), std::string::npos) << boxes->boxes[0];
    EXPECT_EQ(boxes->boxes[0].find("preferences are saved"), std::string::npos);
    EXPECT_TRUE(XtIsManaged(d->getWidget()));
    EXPECT_EQ(read("hvk.sys"), kSystem);
    // Fixed, OK writes and shows 15858.
    d->preScheduleCmd->setText("/bin/x");
    d->compress->setState(1);
    EXPECT_EQ(d->OKCB(), 1);
    // The last box, not the first: the complaint of the refused OK is still in the list.
    EXPECT_NE(boxes->boxes.back().find("preferences are saved"), std::string::npos) << boxes->boxes.back();
    EXPECT_NE(read("hvk.sys").find("COMPRESSION YES"), std::string::npos);
    delete d;
    // Cancel after a change writes nothing.
    std::string before = read("hvk.sys");
    d = DPreferencesDialog::CreatePreferencesDialog(hvGuiApp());
    EXPECT_TRUE(escapeCancels(d));
    d->compress->setState(0);
    d->CancelCB();
    EXPECT_EQ(read("hvk.sys"), before);
    delete d;
    EXPECT_EQ(DPreferencesDialog::ciOpenCount(), 0);
}

TEST_F(PrefsDialogTest, ForcedCompressionIsGrey)
{
    // The running options are a global. It is swapped before the dialog is created and put back
    // before running is deleted, so it does not point at a freed object.
    optionObject *saved = optionObjectP;
    optionObject *running = new_optionObject(ctGUIBackup, nullptr);
    // Marks COMPRESSION as forced by the server. The memory-efficient box is not marked and serves
    // as the open one to compare with.
    optRecordSource(running, OPT_COMPRESSION, OPT_SRC_SERVER_FORCE);
    optionObjectP = running;
    DPreferencesDialog *d = DPreferencesDialog::CreatePreferencesDialog(hvGuiApp());
    // The page must be in front and settled, or the pixel counts below would read boxes that are
    // not drawn.
    d->ciNotebook()->setActivePage(2);
    hvGuiSettle();
    EXPECT_FALSE(on(d->compress));
    EXPECT_TRUE(on(d->memoryEfficient));
    hvGuiScreenshot("prefs-backup-forced");
    // The pictures show it: the grey box's label has no pixel of the text colour, the open one's has.
    auto textPixels = [](MotifComponent *c) {
        Widget w = c->getWidget();
        Pixel fg = 0;
        Dimension width = 0, height = 0;
        XtVaGetValues(w, XmNforeground, &fg, XmNwidth, &width, XmNheight, &height, nullptr);
        int n = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                n += hvGuiPixel(XtWindow(w), x, y) == fg;
        return n;
    };
    EXPECT_GT(textPixels(d->memoryEfficient), 20);
    // A quarter leaves room for a few stray matches: with 200 pixels in the open label, the grey
    // one must have fewer than 50.
    EXPECT_LT(textPixels(d->compress), textPixels(d->memoryEfficient) / 4);
    // setState changes even a grey box. OK still succeeds, but the forced option must not reach
    // the file.
    d->compress->setState(1);
    EXPECT_EQ(d->OKCB(), 1);
    EXPECT_EQ(read("hvk.sys").find("COMPRESSION YES"), std::string::npos);
    delete d;
    optionObjectP = saved;
    delete_optionObject(running);
}

TEST_F(PrefsDialogTest, UnreadableFilesGiveThePagelessDialogAndTheOptionError)
{
    // MAYBE is not accepted for COMPRESSION, so reading the options fails: the dialog comes up
    // without data and notebook, and the recorder gets one error naming the keyword.
    write("hvk.sys", "SERVERNAME srv\n   TCPSERVERADDRESS h1\n   COMPRESSION MAYBE\n");
    DPreferencesDialog *d = DPreferencesDialog::CreatePreferencesDialog(hvGuiApp());
    hvGuiSettle();
    EXPECT_EQ(d->ciData(), nullptr);
    EXPECT_EQ(d->ciNotebook(), nullptr);
    EXPECT_TRUE(escapeCancels(d));
    ASSERT_EQ(boxes->optionErrors.size(), 1u);
    EXPECT_NE(boxes->optionErrors[0].find("COMPRESSION"), std::string::npos);
    delete d;
}

}  // namespace
