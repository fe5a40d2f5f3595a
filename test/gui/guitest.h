// The GUI test fixture: a virtual display per test program, the one application object, X error and Xt warning records, and the test utilities.
// Include this before any X header: X defines names such as None that gtest uses.
#pragma once
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <X11/Intrinsic.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motrange.h"
#include "test/gui/textscan.h"

struct GuiOptions {
    int depth = 24;       // of the virtual screen
    bool windowManager = false;
    bool application = true;   // create the program's one MotifApplication
};

// Starts Xvfb on a free display (found through -displayfd), optionally mwm, sets DISPLAY and
// creates the application; stops what it started, by pid.
class GuiDisplay : public ::testing::Environment {
public:
    explicit GuiDisplay(const GuiOptions &options) : options(options) {}
    void SetUp() override;
    void TearDown() override;

private:
    GuiOptions options;
};

// Runs the tests of a program on a display of its own.
int hvGuiTestMain(int argc, char **argv, const GuiOptions &options);

MotifApplication *hvGuiApp();
Display *hvGuiDisplay();
// ":N" of the virtual display.
const std::string &hvGuiDisplayName();

// Every X error and Xt warning since the last take, as text; tests fail on any they did not expect.
std::vector<std::string> hvGuiTakeXErrors();
std::vector<std::string> hvGuiTakeXtWarnings();

// Base of the display tests: checks after each test that no X error and no Xt warning came.
class GuiTest : public ::testing::Test {
protected:
    void TearDown() override;
};

// The widget at path below root ("*name" style of XtNameToWidget), or null.
Widget hvGuiFind(Widget root, const char *path);
// Calls f from the event loop after ms milliseconds (how a test answers a modal dialog).
void hvGuiAfter(unsigned long ms, std::function<void()> f);
// Dispatches events until none are queued and the server has answered everything.
void hvGuiSettle();
// Escape as a person gives it with the focus on w (a button or a text): the focus moves there,
// then Motif's cancel action goes to the dialog's form, which presses its cancel button.
void hvGuiEscape(Widget w);
// The pixel value at x, y of a drawable.
unsigned long hvGuiPixel(Drawable d, int x, int y);
// The widget's rectangle in root-window coordinates.
Range hvGuiWhere(Widget w);
// Writes the screen to build/screenshots/NAME.png; false when the capture failed.
bool hvGuiScreenshot(const char *name);
// Runs a program with arguments on the display, in directory dir; its exit status (-1 when it
// could not run); its standard output into *out when given.
int hvGuiRunChild(const std::vector<std::string> &argv, const std::string &dir, std::string *out,
                  bool withDisplay = true);
