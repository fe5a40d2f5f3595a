// MotifApplication (display, colour mode, palette, fonts, event loops, busy cursor) and MotifDrawingContext.
#pragma once
#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include "client/unx/motif/framework/motcomp.h"

// Palette indexes 2 to 19 are the fixed colours; 0 and 1 the background and foreground that
// Motif gives an error dialog on this display.
enum { MOTIF_PALETTE_FIRST = 2, MOTIF_PALETTE_LAST = 19, MOTIF_SHARED_CELLS = 20 };

// How the framework reads and writes one integer of the application's settings store, which it
// holds only as an opaque pointer.
struct MotifSettingsAccess {
    bool (*getInt)(void *store, const char *key, int *value);
    void (*setInt)(void *store, const char *key, int value);
};

class MotifApplication : public MotifComponent {
public:
    // Opens the display (class "hvk"); without one prints a framed message and exits with 1.
    MotifApplication(int *argc, char **argv, const char *name);
    // Returns the shared colour cells this object allocated; the display stays open.
    ~MotifApplication() override;

    int getAverageCharWidth() const { return averageCharWidth; }
    void Run();
    void Terminate() { stopFlag = 1; }
    void ProcessEventAndWaitFor(int *flag);
    void ProcessAllEventsAndReturn();
    // Called at the end of every ProcessAllEventsAndReturn: the test channel answers its driver
    // from there while a run keeps the event loop away. None in a release build.
    static void setPendingWorkHook(void (*hook)());
    // Repaints on every n-th call of the process (a count below 1 counts as 1).
    void Update(int n);
    void StartWaitingCursor(MotifComponent *unused);
    void EndWaitingCursor(MotifComponent *unused);
    void addShell(MotifComponent *shell);
    void removeShell(MotifComponent *shell);
    unsigned long getPixelForIndex(int i) const;
    // The application's settings store: opaque here; access says how the framework reads and
    // writes one integer of it (the dialogs' frame offsets). Null access: nothing is kept.
    void setBaseDataServer(void *server, const MotifSettingsAccess *access)
    {
        dataServer = server;
        settingsAccess = access;
    }
    void *getBaseDataServer() const { return dataServer; }
    // False without a store or without the value.
    bool getSettingInt(const char *key, int *value) const
    {
        return dataServer && settingsAccess && settingsAccess->getInt(dataServer, key, value);
    }
    void setSettingInt(const char *key, int value) const
    {
        if (dataServer && settingsAccess)
            settingsAccess->setInt(dataServer, key, value);
    }
    void printInfoNumber(const char *name, int value);
    void print();

    XtAppContext getAppContext() const { return appContext; }
    XFontStruct *getDefaultFont() const { return defaultFont; }
    XFontSet getDefaultFontSet() const { return defaultFontSet; }
    Colormap getColormap() const { return colormap; }
    Display *getDisplay() const { return display; }
    Widget getTopLevel() const { return topLevel; }
    Screen *getScreen() const { return screen; }
    Window getRootWindow() const { return rootWindow; }
    Visual *getVisual() const { return visual; }
    int isTrueColor() const { return trueColorMode; }
    int getDepth() const { return depth; }
    int getScreenNumber() const { return screenNumber; }
    unsigned long *getSharedPixels() { return sharedPixels; }
    unsigned long *getTrueColorPixels() { return trueColorPixels; }
    // The table getPixelForIndex reads: the TrueColor table in that mode, else the shared one.
    unsigned long *getPixelTable() { return trueColorMode ? trueColorPixels : sharedPixels; }
    const unsigned char *getRgb(int i) const { return rgb[i & 255]; }
    int getFlags() const { return flags; }
    int getWaitingDepth() const { return busyDepth; }
    int getShellCount() const { return shellCount; }
    MotifComponent *getShell(int i) const { return i >= 0 && i < shellCount ? shellList[i] : nullptr; }
    int getAllocatedCells() const { return allocatedCells; }

private:
    void chooseTrueColor();
    void chooseShared();
    void takeMotifDefaults();
    void computeAverageWidth();
    void defineCursorOnShells(Cursor cursor);

    unsigned long sharedPixels[256] = {};
    unsigned char rgb[256][3] = {};
    XtAppContext appContext = nullptr;
    XFontStruct *defaultFont = nullptr;
    XFontSet defaultFontSet = nullptr;
    Colormap colormap = 0;
    Display *display = nullptr;
    Widget topLevel = nullptr;
    Screen *screen = nullptr;
    Window rootWindow = 0;
    Visual *visual = nullptr;
    unsigned long trueColorPixels[256] = {};
    int trueColorMode = 0;
    int depth = 0;
    int screenNumber = 0;
    MotifComponent **shellList = nullptr;
    void *dataServer = nullptr;
    const MotifSettingsAccess *settingsAccess = nullptr;
    int averageCharWidth = 0;
    int stopFlag = 0;
    int busyDepth = 0;
    int flags = 0;
    int shellCount = 0;
    int shellCapacity = 0;
    // Cells of the default colormap actually allocated (indexes 2 up to 2 + count - 1).
    int allocatedCells = 0;
};

// The average width of the characters from the blank to 'z': 10 without a font, the minimum
// width without per-character metrics.
int MotifAverageCharWidth(const XFontStruct *font);

// The first TrueColor visual of the screen at its root depth, else the first DirectColor one,
// else null.
Visual *GetTrueColorVisual(Display *display, int screen);

// What the drawing routines need: display, drawable, GC and font.
class MotifDrawingContext {
public:
    MotifDrawingContext();
    explicit MotifDrawingContext(MotifApplication *application);

    MotifApplication *application = nullptr;
    XFontStruct *font = nullptr;
    XFontSet fontSet = nullptr;
    Display *display = nullptr;
    Drawable drawable = 0;
    GC gc = nullptr;
};
