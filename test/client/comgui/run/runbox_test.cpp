// Tests of the outcome box of a finished run: which box each function's codes bring, and that a function without an engine box of its own shows the code's error box.
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/shared/dunxtext.h"
#include "common/ut/hvrc.h"
#include "test/client/comgui/comguifix.h"

namespace {
class RunBoxTest : public GuiLogicTest {};

TEST_F(RunBoxTest, EachCodeBringsItsFunctionsBox)
{
    // The box sets of the archive, backup, archive-delete and retrieve runs.
    const DcgRunBoxes archive = {5021, 5019, 5018, 5020, 15014}, backup = {5014, 5011, 5013, 5012, 15287},
                      archiveDelete = {5138, 5135, 5136, 0, 15890}, retrieve = {5024, 5022, 5023, 0, 15914};
    const int engineError = DCG_RC_ENGINE_ERROR, sessionLost = 162;
    struct Case {
        const DcgRunBoxes *boxes;
        int rc;
        int msgno;
        int kind;
    } const cases[] = {
        {&archive, 0, 5021, 3},
        {&archive, RC_USER_QUIT, 5019, 1},
        {&archive, RC_NO_MEMORY, 5018, 1},
        {&archive, engineError, 5020, 1},
        {&archive, sessionLost, DpsRCMap::ciMap(sessionLost), 1},
        {&backup, 0, 5014, 3},
        {&backup, RC_USER_QUIT, 5011, 1},
        {&backup, engineError, 5012, 1},
        {&archiveDelete, 0, 5138, 3},
        {&archiveDelete, RC_USER_QUIT, 5135, 1},
        {&archiveDelete, RC_NO_MEMORY, 5136, 1},
        // No engine box of its own: the code's message, as for any other code.
        {&archiveDelete, engineError, DpsRCMap::ciMap(engineError), 1},
        {&retrieve, 0, 5024, 3},
        {&retrieve, engineError, DpsRCMap::ciMap(engineError), 1},
        {&retrieve, RC_FS_NOT_REGISTERED, DpsRCMap::ciMap(RC_FS_NOT_REGISTERED), 1},
    };
    for (const Case &c : cases) {
        prompts.shown.clear();
        dcgRunOutcomeBox(c.rc, *c.boxes);
        ASSERT_EQ(prompts.shown.size(), 1u) << "rc " << c.rc;
        EXPECT_EQ(prompts.shown[0].call, "alertNLS") << "rc " << c.rc;
        EXPECT_EQ(prompts.shown[0].msgno, c.msgno) << "rc " << c.rc;
        EXPECT_EQ(prompts.shown[0].kind, c.kind) << "rc " << c.rc;
        // Titled by the function that ended, not by the application.
        EXPECT_EQ(prompts.shown[0].title, dUnxTextGet(c.boxes->title)) << "rc " << c.rc;
    }
    prompts.shown.clear();
    dcgBox(5014, 3);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "");
}
}  // namespace
