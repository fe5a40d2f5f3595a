// The test channel: one command per line on the FIFO "in", answers on "out", each answer ending with "end".
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/Scale.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include <Xm/GadgetP.h>
#include <Xm/PrimitiveP.h>
#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <X11/ShellP.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "client/unx/motif/run/dbackprog.h"
#include "client/unx/motif/tree/darrview.h"
#include "client/unx/motif/run/dfailed.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/testchannel.h"

namespace {
enum { LINE_MAX_BYTES = 1023 };

struct TestChannel {
    MotifApplication *app = nullptr;
    int in = -1;
    int keepOpen = -1;   // a writer of our own, so that a driver closing "in" gives no end of file
    int out = -1;
    std::string pending;
    bool overlong = false;
    bool idleAsked = false;
} channel;

void say(const std::string &line)
{
    std::string s = line + "\n";
    const char *p = s.data();
    size_t n = s.size();
    while (n > 0) {
        ssize_t w = write(channel.out, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        n -= size_t(w);
    }
}

bool viewable(Widget w)
{
    // A gadget has no window of its own: shown when managed in a shown parent.
    if (w && !XtIsWidget(w))
        return XtIsManaged(w) && viewable(XtParent(w));
    if (!w || !XtIsRealized(w))
        return false;
    // A popup shell that is not popped up is not shown: no need to ask the display, which costs
    // a run the driver watches two round trips per window and look.
    if (XtIsShell(w) && XtParent(w) && !reinterpret_cast<ShellWidget>(w)->shell.popped_up)
        return false;
    XWindowAttributes a;
    return XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a) && a.map_state == IsViewable;
}

bool isPicture(Widget w)
{
    unsigned char type = XmSTRING;
    XtVaGetValues(w, XmNlabelType, &type, nullptr);
    return type == XmPIXMAP;
}

std::string labelText(Widget w)
{
    // A picture's label string is never shown.
    if (!(XmIsLabel(w) || XmIsLabelGadget(w)) || isPicture(w))
        return "";
    XmString s = nullptr;
    XtVaGetValues(w, XmNlabelString, &s, nullptr);
    if (!s)
        return "";
    char *t = (char *)XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL);
    XmStringFree(s);
    std::string out = t ? t : "";
    XtFree(t);
    return out;
}

// The shown dialog shell of that name, else the last one of that name.
MotifDialogShell *shellNamed(const std::string &name)
{
    MotifDialogShell *found = nullptr;
    for (int i = 0; i < channel.app->getShellCount(); i++) {
        MotifDialogShell *s = dynamic_cast<MotifDialogShell *>(channel.app->getShell(i));
        if (!s || !s->getName() || name != s->getName())
            continue;
        found = s;
        if (viewable(s->getShellWidget()))
            return s;
    }
    return found;
}

void rootRect(Widget w, int *x, int *y, int *width, int *height)
{
    Window child;
    Position gx = 0, gy = 0;
    if (!XtIsWidget(w))
        XtVaGetValues(w, XmNx, &gx, XmNy, &gy, nullptr);
    XTranslateCoordinates(XtDisplayOfObject(w), XtWindowOfObject(w), DefaultRootWindow(XtDisplayOfObject(w)), gx, gy,
                          x, y, &child);
    Dimension cw = 0, ch = 0;
    XtVaGetValues(w, XmNwidth, &cw, XmNheight, &ch, nullptr);
    *width = cw;
    *height = ch;
}

// The skip-th widget of that name below root, depth first, popups after children.
Widget findIn(Widget root, const std::string &name, int &skip)
{
    if (!root)
        return nullptr;
    if (name == XtName(root) && skip-- == 0)
        return root;
    if (XtIsComposite(root)) {
        WidgetList children = nullptr;
        Cardinal n = 0;
        XtVaGetValues(root, XmNchildren, &children, XmNnumChildren, &n, nullptr);
        for (Cardinal i = 0; i < n; i++)
            if (Widget w = findIn(children[i], name, skip))
                return w;
    }
    if (XtIsWidget(root))
        for (Cardinal i = 0; i < root->core.num_popups; i++)
            if (Widget w = findIn(root->core.popup_list[i], name, skip))
                return w;
    return nullptr;
}

// "SHELL/A/B": B below A below the shell; each step a depth-first search by name, "A#N" the
// (N+1)-th widget of that name.
Widget resolveIn(MotifDialogShell *shell, const std::string &rest0)
{
    Widget w = shell->getShellWidget();
    std::string rest = rest0;
    while (!rest.empty() && w) {
        size_t next = rest.find('/');
        std::string part = rest.substr(0, next);
        int skip = 0;
        size_t hash = part.find('#');
        if (hash != std::string::npos) {
            skip = atoi(part.c_str() + hash + 1);
            part.erase(hash);
        }
        w = findIn(w, part, skip);
        rest = next == std::string::npos ? "" : rest.substr(next + 1);
    }
    return w;
}

// Several windows may bear one name: the first shown one where the path leads somewhere shown,
// else the first where it leads anywhere.
Widget resolve(const std::string &path)
{
    size_t slash = path.find('/');
    std::string name = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    Widget any = nullptr;
    for (int i = 0; i < channel.app->getShellCount(); i++) {
        MotifDialogShell *s = dynamic_cast<MotifDialogShell *>(channel.app->getShell(i));
        if (!s || !s->getName() || name != s->getName())
            continue;
        Widget w = resolveIn(s, rest);
        if (w && viewable(w))
            return w;
        if (w && !any)
            any = w;
    }
    return any;
}

// A widget named "res" and a message number was given that message's text.
bool namedForAMessage(const char *name)
{
    if (!name || strncmp(name, "res", 3) != 0 || !name[3])
        return false;
    for (const char *p = name + 3; *p; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// Label texts in tree order; a label named for its message but left empty gives an empty line,
// which the driver's scan rejects.
void collectTexts(Widget w, std::vector<std::string> &out)
{
    std::string t = labelText(w);
    if (!t.empty())
        out.push_back(t);
    else if ((XmIsLabel(w) || XmIsLabelGadget(w)) && namedForAMessage(XtName(w)) && !isPicture(w))
        out.push_back("");
    // A text area's lines, each on its own (a password field shows only stars).
    if (XmIsText(w)) {
        char *value = XmTextGetString(w);
        std::string all = value ? value : "";
        XtFree(value);
        size_t start = 0;
        while (start < all.size()) {
            size_t nl = all.find('\n', start);
            std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty())
                out.push_back(line);
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }
    if (XmIsTextField(w)) {
        char *value = XmTextFieldGetString(w);
        if (value && *value)
            out.push_back(value);
        XtFree(value);
    }
    if (XtIsComposite(w)) {
        WidgetList children = nullptr;
        Cardinal n = 0;
        XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
        for (Cardinal i = 0; i < n; i++)
            collectTexts(children[i], out);
    }
    if (XtIsWidget(w))
        for (Cardinal i = 0; i < w->core.num_popups; i++)
            collectTexts(w->core.popup_list[i], out);
}

std::string oneLine(std::string s)
{
    for (char &c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// "rows VIEW", "row VIEW INDEX-OR-NAME", "columns VIEW": the views' rows and header columns.
void rowsCommand(const std::string &verb, const std::string &arg)
{
    size_t space = arg.find(' ');
    std::string path = arg.substr(0, space), which = space == std::string::npos ? "" : arg.substr(space + 1);
    DArrayView *view = DArrayView::ciViewOfWidget(resolve(path));
    if (!view) {
        say("none");
        return;
    }
    char line[LINE_MAX_BYTES + 1];
    if (verb == "columns") {
        char cols[32][200];
        int n = view->ciDescribeColumns(cols, 32);
        for (int i = 0; i < n; i++)
            say(cols[i]);
        return;
    }
    if (verb == "rows") {
        for (int i = 0; view->ciDescribeRow(i, line, sizeof line); i++)
            say(line);
        return;
    }
    bool numeric = !which.empty() && which.find_first_not_of("0123456789") == std::string::npos;
    for (int i = 0; view->ciDescribeRow(i, line, sizeof line); i++) {
        std::string l = line;
        size_t a = l.find('|'), b = l.find('|', a + 1), c = l.find('|', b + 1);
        if ((numeric && i == atoi(which.c_str())) || (!numeric && l.substr(b + 1, c - b - 1) == which)) {
            say(l);
            return;
        }
    }
    say("none");
}

Boolean answerIdle(XtPointer)
{
    channel.idleAsked = false;
    say("idle");
    say("end");
    return True;
}

void command(const std::string &line)
{
    std::string verb = line.substr(0, line.find(' '));
    std::string arg = line.size() > verb.size() + 1 ? line.substr(verb.size() + 1) : "";
    if (verb == "idle") {
        // A work procedure runs only when no event, timer or input is waiting.
        if (!channel.idleAsked) {
            channel.idleAsked = true;
            XtAppAddWorkProc(channel.app->getAppContext(), answerIdle, nullptr);
        }
        return;
    }
    if (verb == "where") {
        Widget w = resolve(arg);
        if (w && viewable(w)) {
            int x, y, width, height;
            rootRect(w, &x, &y, &width, &height);
            say(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height));
        } else {
            say("none");
        }
    } else if (verb == "windows") {
        for (int i = 0; i < channel.app->getShellCount(); i++) {
            MotifDialogShell *s = dynamic_cast<MotifDialogShell *>(channel.app->getShell(i));
            Widget shell = s ? s->getShellWidget() : nullptr;
            if (!shell || !viewable(shell))
                continue;
            char *title = nullptr;
            XtVaGetValues(shell, XmNtitle, &title, nullptr);
            unsigned char style = XmDIALOG_MODELESS;
            if (s->getWidget())
                XtVaGetValues(s->getWidget(), XmNdialogStyle, &style, nullptr);
            int x, y, width, height;
            rootRect(shell, &x, &y, &width, &height);
            say(std::string(s->getName() ? s->getName() : "") + "|" + oneLine(title ? title : "") + "|" +
                std::to_string((unsigned long)XtWindow(shell)) + "|" + std::to_string(x) + " " + std::to_string(y) +
                " " + std::to_string(width) + " " + std::to_string(height) + "|" +
                (style == XmDIALOG_FULL_APPLICATION_MODAL || style == XmDIALOG_APPLICATION_MODAL ? "modal" : "modeless"));
        }
    } else if (verb == "texts") {
        MotifDialogShell *s = shellNamed(arg);
        std::vector<std::string> texts;
        if (s) {
            collectTexts(s->getShellWidget(), texts);
            char *title = nullptr;
            XtVaGetValues(s->getShellWidget(), XmNtitle, &title, nullptr);
            if (title)
                texts.insert(texts.begin(), title);
            // The failed-objects list draws its rows: each as "object|message text".
            if (auto *failed = dynamic_cast<DFailedListView *>(s))
                if (DListBox *box = failed->ciGetListBox())
                    for (int i = 0; i < box->getNumberOfCells(); i++)
                        if (auto *row = static_cast<FailedObjInfo *>(box->getEntry(i)->data))
                            texts.push_back(std::string("row ") + (row->objectName ? row->objectName : "") + "|" +
                                            (row->messageText ? row->messageText : ""));
        }
        for (const std::string &t : texts)
            say(oneLine(t));
    } else if (verb == "state") {
        Widget w = resolve(arg);
        if (!w) {
            say("none");
        } else {
            unsigned char set = 0;
            if (XmIsToggleButton(w))
                set = XmToggleButtonGetState(w);
            // A scale says its value after its label.
            std::string value;
            if (XmIsScale(w)) {
                int v = 0;
                XmScaleGetValue(w, &v);
                value = " value " + std::to_string(v);
            }
            say(std::string("sensitive ") + (XtIsSensitive(w) ? "1" : "0") + " set " + (set ? "1" : "0") + " label " +
                oneLine(labelText(w)) + value);
        }
    } else if (verb == "focus") {
        // "focus SHELL": the widget with the keyboard focus in that window, its highlight
        // thickness and whether the highlight is drawn now.
        MotifDialogShell *s = shellNamed(arg);
        Widget w = s ? XmGetFocusWidget(s->getShellWidget()) : nullptr;
        if (!w) {
            say("none");
        } else {
            Dimension thickness = 0;
            XtVaGetValues(w, XmNhighlightThickness, &thickness, nullptr);
            // A gadget (an option menu's button) has its highlight drawn by its parent.
            bool drawn = XmIsPrimitive(w)  ? reinterpret_cast<XmPrimitiveWidget>(w)->primitive.highlighted
                         : XmIsGadget(w) ? reinterpret_cast<XmGadget>(w)->gadget.highlighted
                                         : false;
            say(std::string(XtName(w)) + " thickness " + std::to_string(thickness) + " highlighted " +
                (drawn ? "1" : "0"));
        }
    } else if (verb == "counters") {
        unsigned long updates = 0, repaints = 0;
        DActivityWindow::ciCounters(&updates, &repaints);
        say("updates " + std::to_string(updates) + " repaints " + std::to_string(repaints));
    } else if (verb == "row" || verb == "rows" || verb == "columns") {
        rowsCommand(verb, arg);
    } else {
        say("error");
    }
    say("end");
}

void readCommands(XtPointer, int *fd, XtInputId *)
{
    char buffer[512];
    ssize_t n = read(*fd, buffer, sizeof buffer);
    if (n <= 0)
        return;
    for (ssize_t i = 0; i < n; i++) {
        char c = buffer[i];
        if (c == '\n') {
            if (channel.overlong) {
                say("error");
                say("end");
            } else {
                command(channel.pending);
            }
            channel.pending.clear();
            channel.overlong = false;
        } else if (!channel.overlong) {
            if (channel.pending.size() >= LINE_MAX_BYTES) {
                channel.overlong = true;
                channel.pending.clear();
            } else {
                channel.pending += c;
            }
        }
    }
}

bool privateFifo(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0777) == 0600;
}
}  // namespace

void TestChannelStart(MotifApplication *application)
{
    const char *dir = getenv("HVK_TEST_CHANNEL");
    if (!application || !dir || !dir[0])
        return;
    std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out";
    if (!privateFifo(in) || !privateFifo(out))
        return;
    channel.app = application;
    channel.in = open(in.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    channel.keepOpen = open(in.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Read-write: opening does not wait for the driver, and writes never fail for want of a reader.
    channel.out = open(out.c_str(), O_RDWR | O_CLOEXEC);
    if (channel.in < 0 || channel.out < 0)
        return;
    XtAppAddInput(application->getAppContext(), channel.in, (XtPointer)XtInputReadMask, readCommands, nullptr);
    // During a run only pending X events are dispatched: the channel is read from there too.
    MotifApplication::setPendingWorkHook([] {
        // A run updates thousands of times a second; the driver needs an answer in milliseconds.
        static std::chrono::steady_clock::time_point last;
        auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds(10))
            return;
        last = now;
        int fd = channel.in;
        readCommands(nullptr, &fd, nullptr);
    });
}
