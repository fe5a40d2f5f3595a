// Tests of the file selection dialog and the file button: directory split, directory listing, frame, modal answers and bounded copies.
#include "test/client/unx/motif/panels/panelfixture.h"
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/MwmUtil.h>
#include <Xm/TextF.h>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/mottext.h"

namespace {
// Reads a compound string resource as plain text. The value fetched is a copy owned by the caller,
// so it is freed once its text has been taken.
std::string resourceText(Widget w, const char *resource)
{
    XmString s = nullptr;
    XtVaGetValues(w, resource, &s, nullptr);
    std::string out = hvXmText(s);
    XmStringFree(s);
    // The box writes directories with a trailing '/'.
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// A scratch directory holding a, a/b, sub and the file plain.txt, removed again by the destructor.
// The tests declare it before their window, so it is destroyed after the window.
struct ScratchTree {
    ScratchTree()
    {
        char tmpl[] = "/tmp/hvfsel-XXXXXX";
        // mkdtemp writes the final name over the X characters in place, which is why the template
        // is a writable array and not a literal.
        dir = mkdtemp(tmpl) ? tmpl : "";
        mkdir((dir + "/a").c_str(), 0700);
        mkdir((dir + "/a/b").c_str(), 0700);
        mkdir((dir + "/sub").c_str(), 0700);
        FILE *f = fopen((dir + "/plain.txt").c_str(), "w");
        if (f)
            fclose(f);
    }
    ~ScratchTree()
    {
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string dir;
};

// Builds a dialog without running it modally; the caller has to destroy its shell and delete it. A
// nonzero directories argument makes the list show directories only.
MotifFileSelectionDialog *makeBox(MotifComponent *parent, char directories)
{
    return new MotifFileSelectionDialog(parent, nullptr, nullptr, nullptr, nullptr, directories, "Filter",
                                        "Folders", "Files", "Selection", "OK", "Apply", "Cancel");
}

// Types text into the open box's selection field and presses OK (or Cancel).
void answer(const std::string &text, bool ok)
{
    // Meant to run from a timer while the modal dialog is waiting. A failed ASSERT leaves only
    // this function, not the test that scheduled it.
    MotifFileSelectionDialog *box = MotifFileSelectionDialog::getOpenDialog();
    ASSERT_NE(box, nullptr);
    Widget w = box->getWidget();
    XmTextFieldSetString(XmFileSelectionBoxGetChild(w, XmDIALOG_TEXT), const_cast<char *>(text.c_str()));
    hvActivate(XmFileSelectionBoxGetChild(w, ok ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON));
}
}  // namespace

class FileSelectionTest : public GuiTest {};

TEST_F(FileSelectionTest, SelectionSplitsAtTheLastSlash)
{
    ScratchTree tree;
    ControlWindow win("fsel");
    MotifFileSelectionDialog *box = makeBox(win.form, 0);
    Widget w = box->getWidget();
    EXPECT_STREQ(XtName(w), "MotifFileSelectionDialog");
    // The directory is what stands before the last slash. A name without a slash and one directly
    // below the root both give "/". The full selection is kept as it was given, so "x" stays "x"
    // in XmNdirSpec.
    struct Case {
        std::string path, directory;
    } cases[] = {{tree.dir + "/a/b", tree.dir + "/a"}, {"x", "/"}, {"/x", "/"}};
    for (const Case &c : cases) {
        box->setSelection(c.path.c_str());
        EXPECT_EQ(resourceText(w, XmNdirectory), c.directory) << c.path;
        EXPECT_EQ(resourceText(w, XmNdirSpec), c.path) << c.path;
    }
    box->setPath(tree.dir.c_str());
    // An empty selection leaves the directory set by setPath alone, whereas an empty path moves
    // the box to the root.
    box->setSelection("");
    EXPECT_EQ(resourceText(w, XmNdirectory), tree.dir);
    box->setPath("");
    EXPECT_EQ(resourceText(w, XmNdirectory), "/");
    box->setTitel("Pick");
    char *title = nullptr;
    XtVaGetValues(box->getShellWidget(), XmNtitle, &title, nullptr);
    EXPECT_STREQ(title, "Pick");
    // Destroying the shell also destroys the box inside it. The wrapper's widget is cleared before
    // the delete, so that the wrapper no longer refers to a destroyed widget.
    XtDestroyWidget(box->getShellWidget());
    box->setWidget(nullptr);
    delete box;
}

TEST_F(FileSelectionTest, DirectorySelectionListsOnlyDirectoriesWithoutHelpOrWindowMenu)
{
    ScratchTree tree;
    ControlWindow win("fseldir");
    MotifFileSelectionDialog *box = makeBox(win.form, 1);
    Widget w = box->getWidget();
    box->setPath(tree.dir.c_str());
    // The list hands out its own item array here, not a copy, so nothing is freed.
    XmString *items = nullptr;
    int n = 0;
    XtVaGetValues(XmFileSelectionBoxGetChild(w, XmDIALOG_LIST), XmNitems, &items, XmNitemCount, &n, nullptr);
    std::string all;
    // The newline after each item lets the search for "a\n" match only at the end of an entry.
    for (int i = 0; i < n; i++)
        all += hvXmText(items[i]) + "\n";
    EXPECT_NE(all.find("sub"), std::string::npos) << all;
    EXPECT_NE(all.find("a\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("plain.txt"), std::string::npos) << all;
    EXPECT_FALSE(XtIsManaged(XmFileSelectionBoxGetChild(w, XmDIALOG_HELP_BUTTON)));
    EXPECT_EQ(hvLabelText(XmFileSelectionBoxGetChild(w, XmDIALOG_OK_BUTTON)), "OK");
    int decorations = 0;
    XtVaGetValues(box->getShellWidget(), XmNmwmDecorations, &decorations, nullptr);
    EXPECT_TRUE(decorations & MWM_DECOR_RESIZEH);
    // MWM_DECOR_ALL reverses the meaning of the other bits, which then name decorations to leave
    // out. It must be clear for the resize and title bits to mean that these are present.
    EXPECT_FALSE(decorations & (MWM_DECOR_ALL | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE));
    EXPECT_TRUE(decorations & MWM_DECOR_TITLE);
    XtDestroyWidget(box->getShellWidget());
    box->setWidget(nullptr);
    delete box;
}

TEST_F(FileSelectionTest, ModalAnswersFillTheCallersBufferWithinItsSize)
{
    ControlWindow win("fselmodal");
    win.show();
    // OK after a path longer than the buffer: cut to its size, terminated.
    std::string typed = "/" + std::string(599, 'p');
    // The buffer has 16 bytes more than the size passed on. They are filled with Z, so a write
    // past the limit would show at path[MOT_PATH_SIZE].
    char path[MOT_PATH_SIZE + 16];
    std::memset(path, 'Z', sizeof path);
    std::strcpy(path, "/tmp/start");
    // The answer has to be scheduled first, because DoFileSelection does not return until the
    // dialog is answered. The timer fires inside its event loop.
    hvGuiAfter(100, [&] { answer(typed, true); });
    EXPECT_EQ(MotifFileSelectionDialog::DoFileSelection(win.form, hvGuiApp(), path, MOT_PATH_SIZE, 0, "Choose",
                                                        "Filter", "Folders", "Files", "Selection", "OK", "Apply",
                                                        "Cancel"),
              1);
    // One byte of the size goes to the terminator, so MOT_PATH_SIZE - 1 characters of the typed
    // path remain.
    EXPECT_EQ(std::strlen(path), size_t(MOT_PATH_SIZE - 1));
    EXPECT_EQ(std::string(path), typed.substr(0, MOT_PATH_SIZE - 1));
    EXPECT_EQ(path[MOT_PATH_SIZE], 'Z');
    // Once the call has returned, no dialog is registered as open any more.
    EXPECT_EQ(MotifFileSelectionDialog::getOpenDialog(), nullptr);

    // Cancel: 0 and an empty buffer.
    std::strcpy(path, "/tmp/start");
    hvGuiAfter(100, [&] { answer("/tmp/other", false); });
    // This overload takes no buffer size. Cancel does not keep the start path: the buffer comes
    // back empty along with the 0.
    EXPECT_EQ(MotifFileSelectionDialog::DoFileSelection(win.form, hvGuiApp(), path, 0, "Choose", "Filter",
                                                        "Folders", "Files", "Selection", "OK", "Apply", "Cancel"),
              0);
    EXPECT_STREQ(path, "");
}

TEST_F(FileSelectionTest, TheFileButtonTakesAConfirmedChoiceOnly)
{
    ControlWindow win("fselbutton");
    auto *fb = new MotifFileWithSelectionButton(win.form, "target", hvGuiApp(), "/usr/local", 0, "Target", "Browse",
                                                "Choose", "Filter", "Folders", "Files", "Selection", "OK", "Apply",
                                                "Cancel");
    *win.form += fb;
    win.form->Arrange(0);
    win.show();
    EXPECT_NE(hvGuiFind(fb->getWidget(), "MotifFileWithSelectionButton/upper"), nullptr);
    EXPECT_EQ(hvLabelText(fb->getPathLabel()->getWidget()), "/usr/local");
    EXPECT_EQ(hvLabelText(fb->getButton()->getWidget()), "Browse");
    // Five bytes hold four characters and the terminator, so "/usr/local" is cut to "/usr".
    char small[5];
    fb->getFilename(small, int(sizeof small));
    EXPECT_STREQ(small, "/usr");

    // Unlike the bare dialog call, a cancelled choice leaves the button's path and its label as
    // they were.
    hvGuiAfter(100, [&] { answer("/tmp/elsewhere", false); });
    hvActivate(fb->getButton()->getWidget());
    char path[MOT_PATH_SIZE];
    // This form is given no size, so the buffer passed to it has the full MOT_PATH_SIZE.
    fb->getFilename(path);
    EXPECT_STREQ(path, "/usr/local");
    EXPECT_EQ(hvLabelText(fb->getPathLabel()->getWidget()), "/usr/local");

    std::string typed = "/" + std::string(599, 'q');
    hvGuiAfter(100, [&] { answer(typed, true); });
    hvActivate(fb->getButton()->getWidget());
    fb->getFilename(path, int(sizeof path));
    EXPECT_EQ(std::string(path), typed.substr(0, MOT_PATH_SIZE - 1));
    EXPECT_EQ(hvLabelText(fb->getPathLabel()->getWidget()), typed.substr(0, MOT_PATH_SIZE - 1));

    // OK with an empty field is still a confirmed choice, so it clears the old path.
    hvGuiAfter(100, [&] { answer("", true); });
    hvActivate(fb->getButton()->getWidget());
    fb->getFilename(path);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(hvLabelText(fb->getPathLabel()->getWidget()), "");

    fb->setFilename("/etc/hosts");
    EXPECT_EQ(hvLabelText(fb->getPathLabel()->getWidget()), "/etc/hosts");
    // An empty path set from code shows as one blank in the label, while getFilename still returns
    // an empty string.
    fb->setFilename("");
    EXPECT_EQ(hvLabelText(fb->getPathLabel()->getWidget()), " ");
    fb->getFilename(path);
    EXPECT_STREQ(path, "");
}

// Typable: the path is a field that takes typing; what is typed is the path, the chooser opens
// where it points, a confirmed choice fills the field and a cancelled one keeps what was typed.
TEST_F(FileSelectionTest, TheTypableFileButtonTakesWhatIsTypedAndBrowseFillsIt)
{
    ScratchTree tree;
    ControlWindow win("fseltyped");
    auto *fb = new MotifFileWithSelectionButton(win.form, "target", hvGuiApp(), "/usr/local", 1, "Directory:",
                                                "Browse", "Choose", "Filter", "Folders", "Files", "Selection", "OK",
                                                "Apply", "Cancel", 1);
    *win.form += fb;
    win.form->Arrange(0);
    win.show();
    // The path is shown either in a label or in a field. With the last constructor argument set to
    // 1 there is only the field, and getPathLabel gives null.
    EXPECT_EQ(fb->getPathLabel(), nullptr);
    ASSERT_NE(fb->getPathField(), nullptr);
    Widget field = fb->getPathField()->getWidget();
    ASSERT_TRUE(field && XmIsTextField(field));
    // Besides being editable, the field must take part in keyboard traversal, or it could not get
    // the focus for typing.
    Boolean editable = False, traversal = False;
    XtVaGetValues(field, XmNeditable, &editable, XmNtraversalOn, &traversal, nullptr);
    EXPECT_TRUE(editable && traversal);
    char path[MOT_PATH_SIZE];
    fb->getFilename(path);
    EXPECT_STREQ(path, "/usr/local");

    // What the user typed, seen by the caller and by the chooser.
    std::string typed = tree.dir + "/a/b";
    // The text goes straight into the widget, as typing would, without a call to the button.
    // getFilename must therefore pick up the field's current content.
    XmTextFieldSetString(field, const_cast<char *>(typed.c_str()));
    fb->getFilename(path, int(sizeof path));
    EXPECT_EQ(std::string(path), typed);
    std::string opened;
    // The lambda holds references to locals of the test. That works because hvActivate returns
    // only after the dialog has been answered, so opened is filled by the time it is compared.
    hvGuiAfter(100, [&] {
        MotifFileSelectionDialog *box = MotifFileSelectionDialog::getOpenDialog();
        ASSERT_NE(box, nullptr);
        opened = resourceText(box->getWidget(), XmNdirectory);
        answer(tree.dir + "/sub", true);
    });
    hvActivate(fb->getButton()->getWidget());
    // The typed path is split as a selection: for .../a/b the chooser opens in .../a, although b
    // is itself a directory.
    EXPECT_EQ(opened, tree.dir + "/a");
    fb->getFilename(path);
    EXPECT_EQ(std::string(path), tree.dir + "/sub");
    // XmTextFieldGetString returns an allocated copy, which the caller releases with XtFree.
    char *shown = XmTextFieldGetString(field);
    EXPECT_EQ(std::string(shown), tree.dir + "/sub");
    XtFree(shown);

    XmTextFieldSetString(field, const_cast<char *>("/typed/again"));
    // The dialog gets a different path before Cancel, so the check shows that its text is dropped
    // and the typed one survives.
    hvGuiAfter(100, [&] { answer(tree.dir, false); });
    hvActivate(fb->getButton()->getWidget());
    fb->getFilename(path);
    EXPECT_STREQ(path, "/typed/again");

    // The field holds no more than the path does.
    std::string longer = "/" + std::string(599, 'q');
    XmTextFieldSetString(field, const_cast<char *>(longer.c_str()));
    fb->getFilename(path);
    EXPECT_EQ(std::string(path), longer.substr(0, MOT_PATH_SIZE - 1));
    fb->setFilename("/etc");
    shown = XmTextFieldGetString(field);
    EXPECT_STREQ(shown, "/etc");
    XtFree(shown);
}
