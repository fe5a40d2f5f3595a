// Tests of the application object on a 24-bit TrueColor display: palette, font, loops, busy cursor, shells, start-up.
#include "test/gui/guitest.h"
#include "client/unx/motif/framework/motapp.h"
#include <Xm/DrawingA.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {
class ShellComponent : public MotifComponent {
public:
    explicit ShellComponent(const char *name) : MotifComponent(name)
    {
        setWidget(XtAppCreateShell(name, "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0));
    }
    ~ShellComponent() override { XtDestroyWidget(getWidget()); }
};

std::string tempDir()
{
    char tmpl[] = "/tmp/hvgui-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

void countExpose(Widget, XtPointer data, XEvent *event, Boolean *)
{
    if (event->type == Expose)
        ++*static_cast<int *>(data);
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

using MotifApplicationTest = GuiTest;

TEST_F(MotifApplicationTest, TrueColorModeComputesThePaletteFromTheMasks)
{
    MotifApplication *app = hvGuiApp();
    EXPECT_EQ(app->isTrueColor(), 1);
    EXPECT_EQ(app->getAllocatedCells(), 0);
    EXPECT_EQ(app->getVisual(), DefaultVisual(hvGuiDisplay(), app->getScreenNumber()));
    EXPECT_NE(app->getColormap(), DefaultColormap(hvGuiDisplay(), app->getScreenNumber()));
    struct Case {
        int index;
        unsigned long pixel;
    } cases[] = {{2, 0x000000}, {3, 0xffffff}, {4, 0xff0000}, {5, 0x00ff00}, {6, 0x0000ff},
                 {10, 0x505050}, {17, 0xffff80}, {19, 0x000080}, {20, 0}, {255, 0}, {-1, 0}, {256, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(app->getPixelForIndex(c.index), c.pixel) << c.index;
    // 0 and 1 are the error dialog's background and foreground: not the same colour.
    EXPECT_NE(app->getPixelForIndex(0), app->getPixelForIndex(1));
}

TEST_F(MotifApplicationTest, IndexesZeroAndOneAreAnErrorDialogsBackgroundAndForeground)
{
    MotifApplication *app = hvGuiApp();
    Widget dialog = XmCreateErrorDialog(app->getTopLevel(), (char *)"errorDialog", nullptr, 0);
    Pixel fg = 0, bg = 0;
    XtVaGetValues(dialog, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    EXPECT_EQ(app->getPixelForIndex(0), bg);
    EXPECT_EQ(app->getPixelForIndex(1), fg);
    XtDestroyWidget(XtParent(dialog));
}

TEST_F(MotifApplicationTest, DefaultFontGivesTheAverageWidth)
{
    MotifApplication *app = hvGuiApp();
    ASSERT_NE(app->getDefaultFont(), nullptr);
    // Xvfb's default font is the core 6 × 13 fixed font.
    EXPECT_EQ(app->getAverageCharWidth(), 6);
    MotifDrawingContext context(app);
    EXPECT_EQ(context.font, app->getDefaultFont());
    EXPECT_EQ(context.display, hvGuiDisplay());
    EXPECT_EQ(context.gc, nullptr);
    MotifDrawingContext empty;
    EXPECT_EQ(empty.application, nullptr);
    EXPECT_EQ(empty.drawable, 0u);
}

TEST(AverageWidthTest, CodesOutsideTheFontCountAsItsNarrowestCharacter)
{
    std::vector<XCharStruct> metrics(256);
    for (size_t i = 0; i < metrics.size(); i++)
        metrics[i].width = short(i % 2 ? 9 : 5);
    XFontStruct font{};
    font.min_bounds.width = 4;
    EXPECT_EQ(MotifAverageCharWidth(nullptr), 10);
    EXPECT_EQ(MotifAverageCharWidth(&font), 4) << "no per-character metrics";
    font.per_char = metrics.data();
    font.min_char_or_byte2 = 0;
    font.max_char_or_byte2 = 255;
    // 32..122: 46 even codes of width 5 and 45 odd ones of width 9.
    EXPECT_EQ(MotifAverageCharWidth(&font), (46 * 5 + 45 * 9) / 91);
    // Only 'a'..'z' (97..122) present, starting at index 0 of the metrics.
    font.min_char_or_byte2 = 97;
    font.max_char_or_byte2 = 122;
    long sum = 65 * 4;
    for (unsigned c = 97; c <= 122; c++)
        sum += metrics[c - 97].width;
    EXPECT_EQ(MotifAverageCharWidth(&font), int(sum / 91));
    // A two-byte font without row 0 has none of these codes.
    font.min_byte1 = 1;
    EXPECT_EQ(MotifAverageCharWidth(&font), 4);
}

TEST_F(MotifApplicationTest, WaitLoopReturnsAtOnceForASetFlagAndOtherwiseWhenItIsSet)
{
    MotifApplication *app = hvGuiApp();
    int ran = 0;
    hvGuiAfter(0, [&] { ran++; });
    int set = 1;
    app->ProcessEventAndWaitFor(&set);
    EXPECT_EQ(ran, 0) << "nothing is dispatched for a flag already set";
    int flag = 0;
    hvGuiAfter(20, [&] { flag = 1; });
    app->ProcessEventAndWaitFor(&flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ran, 1);
    app->ProcessAllEventsAndReturn();
}

TEST_F(MotifApplicationTest, UpdateHandlesPendingExposuresOnEveryThirdCall)
{
    MotifApplication *app = hvGuiApp();
    Display *d = hvGuiDisplay();
    ShellComponent shell("updateShell");
    Widget area = XtVaCreateManagedWidget("area", xmDrawingAreaWidgetClass, shell.getWidget(), XmNwidth, 40,
                                          XmNheight, 40, nullptr);
    int exposures = 0;
    XtAddEventHandler(area, ExposureMask, False, countExpose, &exposures);
    XtRealizeWidget(shell.getWidget());
    hvGuiSettle();
    std::vector<int> handledAt;
    for (int call = 0; call < 9; call++) {
        // An exposure waits in the queue before every call.
        XClearArea(d, XtWindow(area), 0, 0, 0, 0, True);
        XSync(d, False);
        ASSERT_GT(XEventsQueued(d, QueuedAlready), 0);
        int before = exposures;
        app->Update(3);
        if (exposures > before)
            handledAt.push_back(call);
    }
    ASSERT_EQ(handledAt.size(), 3u);
    EXPECT_EQ(handledAt[1] - handledAt[0], 3);
    EXPECT_EQ(handledAt[2] - handledAt[1], 3);
    // A count below 1 handles them at once, at every call.
    for (int n : {0, -4}) {
        for (int call = 0; call < 2; call++) {
            XClearArea(d, XtWindow(area), 0, 0, 0, 0, True);
            XSync(d, False);
            int before = exposures;
            app->Update(n);
            EXPECT_GT(exposures, before) << "count " << n << " call " << call;
        }
    }
    hvGuiSettle();
}

TEST_F(MotifApplicationTest, BusyCursorNests)
{
    MotifApplication *app = hvGuiApp();
    ShellComponent shell("busyShell");
    XtVaSetValues(shell.getWidget(), XmNwidth, 50, XmNheight, 50, nullptr);
    XtRealizeWidget(shell.getWidget());
    app->addShell(&shell);
    app->StartWaitingCursor(nullptr);
    app->StartWaitingCursor(nullptr);
    app->EndWaitingCursor(nullptr);
    EXPECT_EQ(app->getWaitingDepth(), 1);
    app->EndWaitingCursor(nullptr);
    EXPECT_EQ(app->getWaitingDepth(), 0);
    app->EndWaitingCursor(nullptr);
    EXPECT_EQ(app->getWaitingDepth(), 0);
    app->removeShell(&shell);
    EXPECT_EQ(app->getShellCount(), 0);
}

TEST_F(MotifApplicationTest, ShellListGrowsAndKeepsItsOrder)
{
    MotifApplication *app = hvGuiApp();
    MotifComponent shells[25];
    for (MotifComponent &s : shells)
        app->addShell(&s);
    ASSERT_EQ(app->getShellCount(), 25);
    app->removeShell(&shells[3]);
    MotifComponent stranger;
    app->removeShell(&stranger);
    ASSERT_EQ(app->getShellCount(), 24);
    EXPECT_EQ(app->getShell(2), &shells[2]);
    EXPECT_EQ(app->getShell(3), &shells[4]);
    EXPECT_EQ(app->getShell(23), &shells[24]);
    // Shells without widgets take the busy cursor without harm.
    app->StartWaitingCursor(nullptr);
    app->EndWaitingCursor(nullptr);
    for (MotifComponent &s : shells)
        app->removeShell(&s);
    EXPECT_EQ(app->getShellCount(), 0);
}

TEST_F(MotifApplicationTest, InfoFileOnlyWithTheExactWordPoff)
{
    std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    struct Case {
        std::vector<std::string> args;
        bool written;
    } cases[] = {{{"poff"}, true}, {{"-x", "poff"}, true}, {{"POFF"}, false}, {{"-poff"}, false}, {{}, false}};
    for (const Case &c : cases) {
        unlink((dir + "/holv.info").c_str());
        std::vector<std::string> argv = {HV_APPPROBE, "start"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out;
        ASSERT_EQ(hvGuiRunChild(argv, dir, &out), 0);
        EXPECT_EQ(slurp(dir + "/holv.info"), c.written ? "started = 7\n" : "") << out;
    }
    hvGuiApp()->printInfoNumber("off", 1);
    EXPECT_NE(access("holv.info", F_OK), 0);
    std::system(("rm -rf " + dir).c_str());
}

TEST_F(MotifApplicationTest, NoDisplayEndsWithAFramedMessage)
{
    std::string out;
    EXPECT_EQ(hvGuiRunChild({HV_APPPROBE, "start"}, "", &out, false), 1);
    EXPECT_EQ(out, "+-----------------------------+\n| HOLV: Can't open display !! |\n+-----------------------------+\n");
}

TEST_F(MotifApplicationTest, DestructionInTrueColorModeReturnsNothingAndRaisesNoError)
{
    std::string out;
    ASSERT_EQ(hvGuiRunChild({HV_APPPROBE, "cells"}, "", &out), 0);
    EXPECT_EQ(out, "truecolor 1 cells 0\nerrors 0\nrefused 0\n");
}

TEST_F(MotifApplicationTest, PrintNamesTheDisplayState)
{
    testing::internal::CaptureStderr();
    hvGuiApp()->print();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("MotifApplication: toplevelWidget = ", 0), 0u);
    EXPECT_NE(err.find("MotifApplication: ScreenBitsize= 24\n"), std::string::npos);
    EXPECT_NE(err.find("MotifApplication: TrueColorBit= 1\n"), std::string::npos);
}

// Last: the main loop runs once per process.
TEST_F(MotifApplicationTest, ZRunEndsAfterTerminate)
{
    int ran = 0;
    hvGuiAfter(10, [&] { ran = 1; hvGuiApp()->Terminate(); });
    hvGuiApp()->Run();
    EXPECT_EQ(ran, 1);
}
