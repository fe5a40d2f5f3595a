// The GUI's backup and archive runs when the engine's backup object or the server's file-space
// table cannot be made: the run ends in its progress window (Stop becomes Close), a box says why,
// and nothing reaches the server. The two constructors are wrapped at link time (--wrap) so a
// test can make either fail once.
#include "test/e2e/guirunfix.h"
#include "client/comgui/backup/dcgarchctl.h"
#include "common/ba/baobj.h"
#include "common/fs/ctcorr.h"

using namespace guirun;

namespace {
int failBackupObj = 0;
int failServerTable = 0;
}  // namespace

// The linker sends every call of the two constructors here; __real_ is the constructor itself.
BackupObj *realBaNewBackupObj(Sess_o *, txnNotify_t, void *) __asm__("__real__Z14baNewBackupObjP6Sess_oPFiiPvS1_ES1_");
CorrSTable *realNewCorrSTable(Sess_o *, const char *) __asm__("__real__Z14new_CorrSTableP6Sess_oPKc");
BackupObj *wrapBaNewBackupObj(Sess_o *, txnNotify_t, void *) __asm__("__wrap__Z14baNewBackupObjP6Sess_oPFiiPvS1_ES1_");
CorrSTable *wrapNewCorrSTable(Sess_o *, const char *) __asm__("__wrap__Z14new_CorrSTableP6Sess_oPKc");

BackupObj *wrapBaNewBackupObj(Sess_o *s, txnNotify_t f, void *d)
{
    if (failBackupObj > 0 && --failBackupObj == 0)
        return nullptr;
    return realBaNewBackupObj(s, f, d);
}

CorrSTable *wrapNewCorrSTable(Sess_o *s, const char *node)
{
    if (failServerTable > 0 && --failServerTable == 0)
        return nullptr;
    return realNewCorrSTable(s, node);
}

namespace {

class GuiRunFaultE2E : public GuiRunE2E, public ::testing::WithParamInterface<const char *> {
protected:
    void TearDown() override
    {
        failBackupObj = failServerTable = 0;
        GuiRunE2E::TearDown();
    }
    // Arms the fault the parameter names: the next construction fails.
    void arm()
    {
        if (std::string(GetParam()) == "backup object")
            failBackupObj = 1;
        else
            failServerTable = 1;
    }
    // The progress window was told the run is over, one box was shown, nothing was sent.
    void expectEndedWithABox()
    {
        ASSERT_NE(nullptr, progress());
        EXPECT_EQ(1u, progress()->state.complete);
        EXPECT_EQ(1u, boxes().size() + textBoxes().size()) << testing::PrintToString(boxes());
        EXPECT_TRUE(queried().empty());
        EXPECT_EQ(0, failBackupObj + failServerTable) << "the fault was reached";
    }
};

TEST_P(GuiRunFaultE2E, IncrementalEndsInItsProgressWindow)
{
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    ASSERT_NE(nullptr, windows->backup);
    DcgClientFileSystemTree *t = c.cgGetTree();
    t->cgSetSelectionState(fileSpaceNode(t), SEL_ALL, 1);
    arm();
    run(c, 0);
    expectEndedWithABox();
    // Close ends the function as after any finished run (the tree is not shown again by default).
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_EQ((std::vector<unsigned short>{3003}), parent.codes);
}

TEST_P(GuiRunFaultE2E, DefaultDomainEndsInItsProgressWindow)
{
    extraOptions = {"DOMAIN " + vm};
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    arm();
    c.cgListenToInforms(BACKUP_DEFAULT_DOMAIN, nullptr);
    expectEndedWithABox();
}

TEST_P(GuiRunFaultE2E, ArchiveEndsInItsProgressWindow)
{
    openSession();
    windows->archive = nullptr;
    DcgArchiveController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(ARCHIVE_OPEN, nullptr);
    ASSERT_NE(nullptr, windows->archive);
    DcgClientFileSystemTree *t = c.cgGetTree();
    t->cgSetSelectionState(fileSpaceNode(t), SEL_ALL, 1);
    snprintf(windows->archive->options.description, sizeof windows->archive->options.description, "%s", "fault");
    arm();
    c.cgListenToInforms(ARCHIVE_RUN, nullptr);
    expectEndedWithABox();
    std::string text;
    hvkc("query archive '" + vm + "/*' -subdir=yes", &text);
    EXPECT_EQ(std::string::npos, text.find(vm + "/one.txt")) << text;
}

INSTANTIATE_TEST_SUITE_P(Faults, GuiRunFaultE2E, ::testing::Values("backup object", "server table"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param[0] == 'b' ? "BackupObject" : "ServerTable");
                         });

}  // namespace
