// The GUI test fixture and utilities.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "client/unx/motif/framework/motxerr.h"

namespace {
// Runs GUI tests against a private X server and gives them helpers to drive and inspect widgets.
// SetUp() starts Xvfb, then mwm if asked, then the application; TearDown() takes them down in the
// opposite order. The process ids, display name, application and error records here are shared by
// the whole program, so one display serves all its tests. X errors and Xt warnings gather in the
// two vectors until a take function empties them.
pid_t xvfbPid = -1;
pid_t wmPid = -1;
std::string displayName;
MotifApplication *application = nullptr;
std::vector<std::string> xErrors;
std::vector<std::string> xtWarnings;
char programName[] = "hvguitest";

// Returning lets the program go on after an X error, where Xlib's default handler would end it;
// the test fails later, when the record is taken.
int recordXError(Display *d, XErrorEvent *e)
{
    char text[128] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    xErrors.push_back(std::string(text) + " (request " + std::to_string(int(e->request_code)) + ")");
    return 0;
}

void recordXtWarning(String message) { xtWarnings.push_back(message ? message : ""); }

// The guard matters beyond a child that was not started: kill() with -1 would signal every process
// it may reach. Waiting reaps the child, and resetting pid makes a second call do nothing.
void stop(pid_t &pid, int signal)
{
    if (pid <= 0)
        return;
    kill(pid, signal);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

// Xvfb writes its display number to the pipe once it accepts connections.
bool startXvfb(int depth)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::string screen = "1280x1024x" + std::to_string(depth);
    std::string fd = std::to_string(fds[1]);
    xvfbPid = fork();
    if (xvfbPid == 0) {
        // A test program that dies leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        // Only descriptors 0 to 2 are replaced. The pipe's write end stays open across exec, so
        // the number passed with -displayfd still names it.
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
               "-noreset", (char *)nullptr);
        // _exit() skips the exit handlers and stdio buffers the child inherited from the test
        // program.
        _exit(127);
    }
    // The parent must drop its write end: otherwise a server that dies early would never give end
    // of file, and the read below would wait forever.
    close(fds[1]);
    if (xvfbPid < 0) {
        close(fds[0]);
        return false;
    }
    std::string number;
    char c;
    ssize_t r;
    // Reads up to the newline: "7\n" gives "7" and the display name ":7". End of file without a
    // digit leaves number empty, which reports failure.
    while ((r = read(fds[0], &c, 1)) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    displayName = ":" + number;
    return true;
}

bool startWindowManager()
{
    wmPid = fork();
    if (wmPid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp("mwm", "mwm", "-display", displayName.c_str(), (char *)nullptr);
        _exit(127);
    }
    if (wmPid < 0)
        return false;
    // Windows mapped before mwm manages the screen get no frame: wait until it has taken the
    // root window's redirection (selecting it then fails), for at most ten seconds.
    Display *d = XOpenDisplay(displayName.c_str());
    if (!d)
        return false;
    bool ready = false;
    // An X error outside a trap would end the program under Xlib's default handler, so errors are
    // ignored until the previous handler is put back.
    XErrorHandler previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    for (int i = 0; i < 200 && !ready; i++) {
        MotifXErrorTrap trap(d);
        // X lets one client at a time select this mask on a window. An error therefore means that
        // another client, here mwm, holds it.
        XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
        ready = trap.sync() != 0;
        if (!ready) {
            // The selection succeeded, so this connection now holds the redirection and must give
            // it up before sleeping, or mwm could not take it.
            XSelectInput(d, DefaultRootWindow(d), NoEventMask);
            XSync(d, False);
            usleep(50 * 1000);
        }
    }
    // Taking the redirection is not yet framing: mwm may still be starting up. A first window
    // framed says it is.
    if (ready) {
        // mwm frames a window by reparenting it, so the probe counts as framed once its parent is
        // no longer the root.
        Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 20, 20, 0, 0, 0);
        XMapWindow(d, probe);
        ready = false;
        for (int i = 0; i < 200 && !ready; i++) {
            Window root, parent, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(d, probe, &root, &parent, &children, &n))
                ready = parent != root;
            if (children)
                XFree(children);
            if (!ready)
                usleep(50 * 1000);
        }
        XDestroyWindow(d, probe);
        XSync(d, False);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return ready;
}

struct Later {
    std::function<void()> f;
};

void runLater(XtPointer data, XtIntervalId *)
{
    // Takes ownership of what hvGuiAfter() allocated. An Xt timeout fires once, so the callback is
    // freed once, after it has run.
    std::unique_ptr<Later> later(static_cast<Later *>(data));
    later->f();
}

}  // namespace

// The order is fixed: mwm and the application both need the display name that startXvfb() sets. A
// failed ASSERT leaves SetUp() at once, so the later steps do not run against a missing server.
void GuiDisplay::SetUp()
{
    // Tests start no programs of the user's session.
    signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(startXvfb(options.depth)) << "Xvfb did not start (is the xvfb package installed?)";
    setenv("DISPLAY", displayName.c_str(), 1);
    if (options.windowManager) {
        ASSERT_TRUE(startWindowManager());
    }
    XSetErrorHandler(recordXError);
    if (options.application) {
        // Static, so the pointers handed to the application stay valid after SetUp() returns.
        static int argc = 1;
        static char *argv[] = {programName, nullptr};
        application = new MotifApplication(&argc, argv, "hvguitest");
        XtAppSetWarningHandler(application->getAppContext(), recordXtWarning);
    }
}

// The application goes first, while the server can still answer its closing requests. stop()
// ignores a process that was not started.
void GuiDisplay::TearDown()
{
    if (application) {
        delete application;
        application = nullptr;
    }
    // mwm may linger on SIGTERM while it tidies its clients' frames.
    stop(wmPid, SIGKILL);
    stop(xvfbPid, SIGTERM);
}

int hvGuiTestMain(int argc, char **argv, const GuiOptions &options)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GuiDisplay(options));
    return RUN_ALL_TESTS();
}

MotifApplication *hvGuiApp() { return application; }
Display *hvGuiDisplay() { return application ? application->getDisplay() : nullptr; }
const std::string &hvGuiDisplayName() { return displayName; }

// The sync brings in errors for requests still buffered or unanswered. Swapping empties the
// record, so each error is reported once.
std::vector<std::string> hvGuiTakeXErrors()
{
    if (hvGuiDisplay())
        XSync(hvGuiDisplay(), False);
    std::vector<std::string> out;
    out.swap(xErrors);
    return out;
}

std::vector<std::string> hvGuiTakeXtWarnings()
{
    std::vector<std::string> out;
    out.swap(xtWarnings);
    return out;
}

// Taking the records also clears them, so one test's errors do not fail the next. A test that
// provokes an error must take it before it ends.
void GuiTest::TearDown()
{
    std::vector<std::string> errors = hvGuiTakeXErrors();
    for (const std::string &e : errors)
        ADD_FAILURE() << "unexpected X error: " << e;
    std::vector<std::string> warnings = hvGuiTakeXtWarnings();
    for (const std::string &w : warnings)
        ADD_FAILURE() << "Xt warning: " << w;
}

Widget hvGuiFind(Widget root, const char *path) { return root && path ? XtNameToWidget(root, path) : nullptr; }

void hvGuiAfter(unsigned long ms, std::function<void()> f)
{
    XtAppAddTimeOut(application->getAppContext(), ms, runLater, new Later{std::move(f)});
}

void hvGuiSettle()
{
    Display *d = hvGuiDisplay();
    // Handling an event can send requests whose own events arrive only after another sync, hence
    // several rounds. Only X events are dispatched, so timers set with hvGuiAfter() do not fire
    // here.
    for (int round = 0; round < 3; round++) {
        XSync(d, False);
        while (XtAppPending(application->getAppContext()) & XtIMXEvent)
            XtAppProcessEvent(application->getAppContext(), XtIMXEvent);
    }
}

void hvGuiEscape(Widget w)
{
    if (!w)
        return;
    XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    hvGuiSettle();
    // Dispatched as the event loop would, through the translations: a window that deletes
    // itself from the button it presses then finds Xt deferring the destruction, as in hvk.
    XEvent e{};
    // The event is built locally and does not pass through the server, so the window and keycode
    // must be filled in here. The zeroed rest means no modifier keys are down.
    e.type = KeyPress;
    e.xkey.display = XtDisplay(w);
    e.xkey.window = XtWindow(w);
    e.xkey.root = RootWindowOfScreen(XtScreen(w));
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(XtDisplay(w), XK_Escape);
    XtDispatchEvent(&e);
    hvGuiSettle();
}

unsigned long hvGuiPixel(Drawable d, int x, int y)
{
    // Reading outside a drawable or from an unmapped window is an X error. The trap turns it into
    // a test failure and the return value ~0ul instead of a recorded error.
    MotifXErrorTrap trap(hvGuiDisplay());
    XImage *image = XGetImage(hvGuiDisplay(), d, x, y, 1, 1, AllPlanes, ZPixmap);
    if (trap.sync() != 0 || !image) {
        ADD_FAILURE() << "XGetImage failed at " << x << "," << y;
        if (image)
            XDestroyImage(image);
        return ~0ul;
    }
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p;
}

Range hvGuiWhere(Widget w)
{
    Range r;
    if (!w)
        return r;
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtTranslateCoords(w, 0, 0, &x, &y);
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    r.setXYWH(x, y, width, height);
    return r;
}

bool hvGuiScreenshot(const char *name)
{
    hvGuiSettle();
    std::string dir = HV_SCREENSHOT_DIR;
    mkdir(dir.c_str(), 0777);
    // Written under a name of this process and renamed, so that a reader (or a second run of the
    // same program) never sees a half-written picture.
    std::string path = dir + "/" + name + ".png";
    std::string tmp = path + "." + std::to_string(getpid()) + ".tmp";
    std::string cmd = "xwd -root -silent -display " + displayName + " | convert xwd:- png:" + tmp;
    // The shell returns the status of the last command only, so a non-empty file is checked as
    // well. The temporary file lies in the target directory, which lets rename() replace the
    // picture in one step.
    int rc = std::system(cmd.c_str());
    struct stat st;
    bool ok = rc == 0 && stat(tmp.c_str(), &st) == 0 && st.st_size > 0 && rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

int hvGuiRunChild(const std::vector<std::string> &args, const std::string &dir, std::string *out, bool withDisplay)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        // The directory changes before execv(), so a relative program path is resolved from dir.
        // Exit status 126 means the change failed, 127 that the program could not be executed.
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        if (withDisplay)
            setenv("DISPLAY", displayName.c_str(), 1);
        else
            unsetenv("DISPLAY");
        std::vector<char *> argv;
        // The pointers refer to the strings in args, which outlive the call. execv() needs the
        // closing null and does not search PATH, so args must begin with a usable path.
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    std::string text;
    char buffer[512];
    ssize_t n;
    // Output is read to its end before waiting: a child that fills the pipe would block, and
    // waiting first would then hang both. An interrupted read is repeated.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out)
        *out = text;
    // A child ended by a signal has no exit status and gives -1, like a failed pipe or fork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
