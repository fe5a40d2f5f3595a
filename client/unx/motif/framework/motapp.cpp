// MotifApplication: display, colour mode and palette, default font, event loops and busy cursor.
#include "client/unx/motif/framework/motapp.h"
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motxerr.h"

namespace {
// One row per colour: red, green, blue. The constructor copies row i to rgb[MOTIF_PALETTE_FIRST +
// i], so the order of the rows fixes the colour indexes.
const unsigned char palette[18][3] = {
    {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
    {0, 255, 255},   {255, 0, 255},   {255, 255, 0},   {80, 80, 80},    {128, 128, 128},
    {170, 170, 170}, {255, 128, 128}, {128, 255, 128}, {128, 128, 255}, {128, 255, 255},
    {255, 255, 128}, {255, 128, 255}, {0, 0, 128}};

// Shared by every caller of Update in the process.
unsigned long updateCounter = 0;

// Aligns the top bit of an 8-bit component with the top bit of the mask; negative: shift right.
int maskShift(unsigned long mask)
{
    // Without a set bit the loop below would never end.
    if (mask == 0)
        return 0;
    int p = 0;
    // Example: mask 0xF800 has its lowest bit at 11 and leaves 0x1F. Three doublings bring that to
    // 0xF8, so the result is 8, a left shift. Mask 0x1F starts at 0 and ends at -3, a right shift.
    while (!((mask >> p) & 1))
        p++;
    unsigned long m = mask >> p;
    while (!(m & 0x80)) {
        m <<= 1;
        p--;
    }
    return p;
}

unsigned long placeComponent(unsigned value, int shift, unsigned long mask)
{
    // The final mask drops low bits that have no place in the pixel: 255 with shift 8 and mask
    // 0xF800 gives 0xFF00, then 0xF800. With shift -3 and mask 0x1F, 255 becomes 31.
    unsigned long v = value;
    v = shift >= 0 ? v << shift : v >> -shift;
    return v & mask;
}

// An empty fallback list: the application's resources come from the user only.
String noFallbacks[] = {nullptr};
}  // namespace

// The order of the steps matters. The display must be open before the shell and the screen values,
// rgb must be filled before either colour routine reads it, and takeMotifDefaults comes after them
// because it writes into the table of the mode finally chosen.
MotifApplication::MotifApplication(int *argc, char **argv, const char *n) : MotifComponent(n)
{
    dataServer = nullptr;
    stopFlag = 0;
    flags = 0;
    colormap = 0;
    shellList = nullptr;
    shellCount = shellCapacity = 0;
    allocatedCells = 0;
    busyDepth = 0;
    visual = nullptr;
    defaultFont = nullptr;
    defaultFontSet = nullptr;
    averageCharWidth = 10;
    // The zeros stay visible: getPixelForIndex returns them for entries whose colour cell was
    // never obtained.
    std::memset(sharedPixels, 0, sizeof sharedPixels);
    std::memset(trueColorPixels, 0, sizeof trueColorPixels);
    std::memset(rgb, 0, sizeof rgb);

    // Exactly "poff": not "POFF", not "-poff". The argument stays in place.
    for (int i = 1; argc && argv && i < *argc; i++)
        if (argv[i] && std::strcmp(argv[i], "poff") == 0)
            flags |= 1;

    // A null procedure installs Xt's default one, which sets the locale. It has to be in place
    // before the display is opened, since that is when Xt calls it.
    XtSetLanguageProc(nullptr, nullptr, nullptr);
    // XtAppInitialize in its steps: it would end the process itself when the display cannot be
    // opened, before our own message could be shown.
    XtToolkitInitialize();
    appContext = XtCreateApplicationContext();
    XtAppSetFallbackResources(appContext, noFallbacks);
    // XtOpenDisplay needs a valid counter even when the caller passed no argument count.
    int noArguments = 0;
    display = XtOpenDisplay(appContext, nullptr, nullptr, "hvk", nullptr, 0, argc ? argc : &noArguments, argv);
    if (!display) {
        std::fputs("+-----------------------------+\n", stdout);
        std::fputs("| HOLV: Can't open display !! |\n", stdout);
        std::fputs("+-----------------------------+\n", stdout);
        std::fflush(stdout);
        std::exit(1);
    }
    topLevel = XtAppCreateShell(nullptr, "hvk", applicationShellWidgetClass, display, nullptr, 0);
    setWidget(topLevel);

    screen = DefaultScreenOfDisplay(display);
    screenNumber = DefaultScreen(display);
    rootWindow = RootWindow(display, screenNumber);
    depth = DefaultDepth(display, screenNumber);

    trueColorMode = 0;
    // This is only a first test: some visual of depth 24 must exist. chooseTrueColor looks at the
    // default visual itself and may still withdraw the mode.
    if (depth >= 9) {
        XVisualInfo want;
        want.screen = screenNumber;
        want.depth = 24;
        int count = 0;
        XVisualInfo *list = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask, &want, &count);
        for (int i = 0; list && i < count; i++)
            if (list[i].c_class == PseudoColor || list[i].c_class == TrueColor ||
                list[i].c_class == DirectColor)
                trueColorMode = 1;
        if (list)
            XFree(list);
    }
    for (int i = 0; i < 18; i++)
        std::memcpy(rgb[MOTIF_PALETTE_FIRST + i], palette[i], 3);

    if (trueColorMode)
        chooseTrueColor();
    // A second test rather than an else, because chooseTrueColor clears the flag when it fails and
    // the shared colours must then take over.
    if (!trueColorMode)
        chooseShared();
    takeMotifDefaults();
    computeAverageWidth();
}

// Either completes the true-colour setup or clears trueColorMode and returns, which sends the
// constructor on to chooseShared.
void MotifApplication::chooseTrueColor()
{
    visual = GetTrueColorVisual(display, screenNumber);
    // Widgets that are given a colormap of another visual than their own fail with BadMatch, so
    // an own colormap is taken only over the screen's default visual.
    if (!visual || visual != DefaultVisual(display, screenNumber)) {
        trueColorMode = 0;
        return;
    }
    {
        // XCreateColormap returns an id without waiting for the server, so a refusal shows up in
        // the trap and not in the id. The inner block ends the trap before the work goes on.
        MotifXErrorTrap trap(display);
        colormap = XCreateColormap(display, rootWindow, visual, AllocNone);
        if (trap.sync() != 0)
            colormap = 0;
    }
    if (!colormap) {
        trueColorMode = 0;
        return;
    }
    // In a DirectColor visual each component of a pixel is an index into the colormap, and a new
    // map made with AllocNone has no defined contents. The loop asks for a grey ramp, scaling 8
    // bits to 16: step 255 becomes 65280. TrueColor ramps are fixed and need none of this.
    if (visual->c_class == DirectColor) {
        MotifXErrorTrap trap(display);
        for (int v = 0; v < 256; v++) {
            XColor c;
            c.red = c.green = c.blue = (unsigned short)(v * 256);
            c.flags = DoRed | DoGreen | DoBlue;
            if (!XAllocColor(display, colormap, &c))
                break;
        }
    }
    int rs = maskShift(visual->red_mask);
    int gs = maskShift(visual->green_mask);
    int bs = maskShift(visual->blue_mask);
    for (int i = MOTIF_PALETTE_FIRST; i <= MOTIF_PALETTE_LAST; i++)
        trueColorPixels[i] = placeComponent(rgb[i][0], rs, visual->red_mask) |
                             placeComponent(rgb[i][1], gs, visual->green_mask) |
                             placeComponent(rgb[i][2], bs, visual->blue_mask);
}

// Fallback for shallow screens and failed true-colour setups. It takes the first suitable visual
// of depth 8, or null if there is none, and puts the colours into private cells of the screen's
// default colormap.
void MotifApplication::chooseShared()
{
    visual = nullptr;
    XVisualInfo want;
    want.screen = screenNumber;
    want.depth = 8;
    int count = 0;
    XVisualInfo *list = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask, &want, &count);
    for (int i = 0; list && i < count; i++)
        if (list[i].c_class == PseudoColor || list[i].c_class == TrueColor) {
            visual = list[i].visual;
            break;
        }
    if (list)
        XFree(list);
    colormap = DefaultColormap(display, screenNumber);

    // A read-only default colormap refuses cells with an error: trap it and stop allocating.
    MotifXErrorTrap trap(display);
    // Entries 0 and 1 are kept for the background and foreground that takeMotifDefaults fills in,
    // so cell k belongs to index k + 2. Three successful rounds fill entries 2 to 4.
    for (int k = 0; k < MOTIF_SHARED_CELLS; k++) {
        unsigned long pixel = 0;
        // A full colormap makes the call return zero, while a read-only one produces an X error,
        // so both must be tested. Counting starts after this line, which makes allocatedCells
        // exactly the number of cells to give back.
        if (!XAllocColorCells(display, colormap, False, nullptr, 0, &pixel, 1) || trap.sync() != 0)
            break;
        allocatedCells++;
        sharedPixels[k + 2] = pixel;
        XColor c;
        c.pixel = pixel;
        // X colour values have 16 bits, so the 8-bit component is scaled by 256: 128 becomes
        // 32768.
        c.red = (unsigned short)(rgb[k + 2][0] * 256);
        c.green = (unsigned short)(rgb[k + 2][1] * 256);
        c.blue = (unsigned short)(rgb[k + 2][2] * 256);
        c.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(display, colormap, &c);
    }
}

// Creates a label and an error dialog that are never managed, reads the colours and the font list
// Motif gave them, and destroys them again.
void MotifApplication::takeMotifDefaults()
{
    Widget label = XmCreateLabel(topLevel, (char *)"", nullptr, 0);
    Widget dialog = XmCreateErrorDialog(topLevel, (char *)"", nullptr, 0);
    Pixel fg = 0, bg = 0;
    XtVaGetValues(dialog, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    // getPixelForIndex reads one of the two tables depending on the mode, so the colours must go
    // into the one in use.
    unsigned long *table = trueColorMode ? trueColorPixels : sharedPixels;
    table[1] = fg;
    table[0] = bg;

    defaultFont = nullptr;
    defaultFontSet = nullptr;
    XmFontList fontList = nullptr;
    XtVaGetValues(label, XmNfontList, &fontList, nullptr);
    XmFontContext context;
    // The font list is walked twice, each time with a fresh context. This pass looks at the first
    // entry for a font set; the next asks for a font structure.
    if (fontList && XmFontListInitFontContext(&context, fontList)) {
        XmFontListEntry entry = XmFontListNextEntry(context);
        if (entry) {
            XmFontType type;
            XtPointer font = XmFontListEntryGetFont(entry, &type);
            // The entry's pointer is either a font set or a font structure, and only the type
            // tells which, so the cast must wait for this test.
            if (type == XmFONT_IS_FONTSET)
                defaultFontSet = (XFontSet)font;
        }
        XmFontListFreeFontContext(context);
    }
    if (fontList && XmFontListInitFontContext(&context, fontList)) {
        XmStringCharSet charset = nullptr;
        XFontStruct *font = nullptr;
        if (XmFontListGetNextFont(context, &charset, &font))
            defaultFont = font;
        // Motif allocates the charset name for the caller, who has to free it; the font itself
        // stays with the font list.
        if (charset)
            XtFree(charset);
        XmFontListFreeFontContext(context);
    }
    XtDestroyWidget(label);
    // XmCreateErrorDialog returns the message box, whose parent is a dialog shell made along with
    // it. Destroying the shell removes both.
    XtDestroyWidget(XtParent(dialog));
}

int MotifAverageCharWidth(const XFontStruct *f)
{
    // Same value as the constructor's initial averageCharWidth.
    if (!f)
        return 10;
    // A null per_char means that all characters have the same size, so the minimum width is the
    // width of each.
    if (!f->per_char)
        return f->min_bounds.width;
    // Single-byte codes exist only in row 0 of the font's matrix; codes outside the font's range
    // count as its narrowest character.
    long sum = 0;
    // Codes 32 to 122 are 91 characters, which is the divisor below; changing one means changing
    // the other. per_char starts at the font's first code: if that is 32, code 65 is entry 33. The
    // division truncates, so a sum of 640 gives 7.
    for (unsigned c = 32; c <= 122; c++) {
        if (f->min_byte1 == 0 && c >= f->min_char_or_byte2 && c <= f->max_char_or_byte2)
            sum += f->per_char[c - f->min_char_or_byte2].width;
        else
            sum += f->min_bounds.width;
    }
    return int(sum / 91);
}

void MotifApplication::computeAverageWidth()
{
    averageCharWidth = MotifAverageCharWidth(defaultFont);
}

MotifApplication::~MotifApplication()
{
    // Only the shared mode owns cells in the default colormap. The k + 2 offset is the one used by
    // chooseShared, and the count stops the loop before entries that were never allocated.
    if (!trueColorMode && allocatedCells > 0) {
        MotifXErrorTrap trap(display);
        for (int k = 0; k < allocatedCells; k++) {
            XColor c;
            c.pixel = sharedPixels[k + 2];
            c.red = c.green = c.blue = 0;
            c.flags = DoRed | DoGreen | DoBlue;
            XStoreColor(display, colormap, &c);
            unsigned long pixel = sharedPixels[k + 2];
            XFreeColors(display, colormap, &pixel, 1, 0);
        }
    }
    allocatedCells = 0;
    // The array is freed, but the shells it points to are not deleted.
    MemCheckForDelete(shellList, "~MotifApplication");
    delete[] shellList;
    shellList = nullptr;
}

void MotifApplication::Run()
{
    // XtAppProcessEvent also runs due timers and inputs, so a Terminate from a timer callback
    // ends the loop without waiting for another X event.
    while (!stopFlag)
        XtAppProcessEvent(appContext, XtIMAll);
}

// Runs a nested event loop until a callback dispatched by it sets *flag. Only this flag ends the
// loop; stopFlag is not consulted. A flag that is already set returns without handling an event.
void MotifApplication::ProcessEventAndWaitFor(int *flag)
{
    if (!flag)
        return;
    while (!*flag)
        XtAppProcessEvent(appContext, XtIMAll);
}

namespace {
void (*pendingWorkHook)() = nullptr;
}  // namespace

// There is one hook for the whole process: a new one replaces the old, and null switches it off.
void MotifApplication::setPendingWorkHook(void (*hook)()) { pendingWorkHook = hook; }

void MotifApplication::ProcessAllEventsAndReturn()
{
    // QueuedAlready counts only events Xlib has already read, without touching the connection. The
    // body therefore starts with an event at hand, and events still on their way are left for
    // later. Handlers may queue more, so the count is taken anew each round.
    while (XEventsQueued(display, QueuedAlready)) {
        XEvent event;
        XtAppNextEvent(appContext, &event);
        XtDispatchEvent(&event);
    }
    if (pendingWorkHook)
        pendingWorkHook();
}

void MotifApplication::Update(int n)
{
    // Keeps the modulo below from dividing by zero; zero and negative values refresh on each call.
    if (n < 1)
        n = 1;
    updateCounter++;
    // With n = 5 the display is updated when the counter reaches 5, 10, 15 and so on.
    if (updateCounter % (unsigned long)n == 0)
        XmUpdateDisplay(topLevel);
}

// Visits each listed shell and its widget ancestors. None undefines the cursor, so that each
// window shows its parent's again.
void MotifApplication::defineCursorOnShells(Cursor cursor)
{
    for (int i = 0; i < shellCount; i++) {
        if (!shellList[i])
            continue;
        for (Widget w = shellList[i]->getWidget(); w; w = XtParent(w)) {
            // A widget that is not realized has no window to set a cursor on.
            if (!XtWindow(w))
                continue;
            if (cursor)
                XDefineCursor(display, XtWindow(w), cursor);
            else
                XUndefineCursor(display, XtWindow(w));
            // The caller is about to be busy and may not return to the event loop soon, so the
            // request must be sent now. When the cursor is cleared, one flush after the loops is
            // enough.
            if (cursor)
                XFlush(display);
        }
    }
    if (!cursor)
        XFlush(display);
}

void MotifApplication::StartWaitingCursor(MotifComponent *)
{
    // Calls nest: after three starts only the first has set the cursor, and only the third end
    // clears it.
    if (++busyDepth != 1)
        return;
    Cursor watch = XCreateFontCursor(display, 150);
    defineCursorOnShells(watch);
    // The windows keep the cursor.
    XFreeCursor(display, watch);
}

void MotifApplication::EndWaitingCursor(MotifComponent *)
{
    // A surplus end is ignored. Were the depth to reach -1, the next start would raise it to 0
    // instead of 1 and show no cursor.
    if (busyDepth == 0)
        return;
    if (--busyDepth == 0)
        defineCursorOnShells(None);
}

// Stores the pointer without owning the shell. The busy cursor dereferences the entries, so a
// shell must be taken out with removeShell before it is deleted.
void MotifApplication::addShell(MotifComponent *shell)
{
    if (shellCount == shellCapacity) {
        MotifComponent **larger = new ("MotifApplication::addShell", "MotifComponent *", "larger list")
            MotifComponent *[shellCapacity + 10];
        if (!larger)
            return;
        for (int i = 0; i < shellCount; i++)
            larger[i] = shellList[i];
        MemCheckForDelete(shellList, "MotifApplication::addShell");
        delete[] shellList;
        shellList = larger;
        shellCapacity += 10;
    }
    shellList[shellCount++] = shell;
}

// Removes the first match and closes the gap, keeping the order: from A, B, C without B, C moves
// to slot 1 and the count is 2. An unknown shell changes nothing.
void MotifApplication::removeShell(MotifComponent *shell)
{
    for (int i = 0; i < shellCount; i++)
        if (shellList[i] == shell) {
            for (int j = i + 1; j < shellCount; j++)
                shellList[j - 1] = shellList[j];
            shellCount--;
            return;
        }
}

unsigned long MotifApplication::getPixelForIndex(int i) const
{
    // Zero is also a possible pixel value, so a caller cannot tell a bad index from a real colour.
    if (i < 0 || i > 255)
        return 0;
    if (trueColorMode)
        return i <= MOTIF_PALETTE_LAST ? trueColorPixels[i] : 0;
    return i <= MOTIF_PALETTE_FIRST + MOTIF_SHARED_CELLS - 1 ? sharedPixels[i] : 0;
}

// Writes only when the program was started with the argument "poff". The file is opened and closed
// for each value, so earlier lines survive if the program ends abruptly.
void MotifApplication::printInfoNumber(const char *n, int value)
{
    if (!(flags & 1))
        return;
    FILE *f = std::fopen("holv.info", "a");
    if (!f)
        f = std::fopen("holv.info", "w");
    if (!f)
        return;
    std::fprintf(f, "%s = %d\n", n ? n : "", value);
    std::fclose(f);
}

void MotifApplication::print()
{
    std::fprintf(stderr, "MotifApplication: toplevelWidget = %lx\n ", (unsigned long)topLevel);
    std::fprintf(stderr, "MotifApplication: Display = %lx\n ", (unsigned long)display);
    std::fprintf(stderr, "MotifApplication: Screen = %lx\n ", (unsigned long)screen);
    std::fprintf(stderr, "MotifApplication: ScreenNumber = %d\n ", screenNumber);
    std::fprintf(stderr, "MotifApplication: ApplicationContext= %lx\n ", (unsigned long)appContext);
    std::fprintf(stderr, "MotifApplication: RootWindow= %lx\n ", (unsigned long)rootWindow);
    std::fprintf(stderr, "MotifApplication: ScreenBitsize= %d\n ", depth);
    std::fprintf(stderr, "MotifApplication: Visual= %lx\n ", (unsigned long)visual);
    // Prints the colormap in use and the screen's default one; equal values mean the default map
    // is shared.
    std::fprintf(stderr, "MotifApplication: Colormap= %lx %lx\n ", (unsigned long)colormap,
                 (unsigned long)DefaultColormap(display, screenNumber));
    std::fprintf(stderr, "MotifApplication: TrueColorBit= %d\n ", trueColorMode);
}

// Searches the visuals of the default depth and returns null if neither class exists. The second
// loop runs only if the first found no TrueColor visual, so DirectColor is second choice. XFree
// releases just the list; the visual belongs to the display and stays valid.
Visual *GetTrueColorVisual(Display *display, int screen)
{
    XVisualInfo want;
    want.screen = screen;
    want.depth = DefaultDepth(display, screen);
    int count = 0;
    XVisualInfo *list = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask, &want, &count);
    Visual *found = nullptr;
    for (int i = 0; list && i < count && !found; i++)
        if (list[i].c_class == TrueColor)
            found = list[i].visual;
    for (int i = 0; list && i < count && !found; i++)
        if (list[i].c_class == DirectColor)
            found = list[i].visual;
    if (list)
        XFree(list);
    return found;
}

MotifDrawingContext::MotifDrawingContext()
    : application(nullptr), font(nullptr), fontSet(nullptr), display(nullptr), drawable(0), gc(nullptr)
{
}

// Takes the application's font, font set and display as they are at this moment. A null
// application gives the same empty context as the default constructor; in both cases drawable and
// gc start out unset.
MotifDrawingContext::MotifDrawingContext(MotifApplication *app)
    : application(app), font(app ? app->getDefaultFont() : nullptr),
      fontSet(app ? app->getDefaultFontSet() : nullptr), display(app ? app->getDisplay() : nullptr),
      drawable(0), gc(nullptr)
{
}
