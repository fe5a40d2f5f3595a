// DProgressWindow, the progress window built from a table of its fields, and DProgressOf, one family of them: Stop, Skip and their states, the pacing of drawing and events during a run, the session lights, the fields an update names.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>
#include "client/unx/motif/dbasewin.h"
#include "common/ut/timer.h"

class MotifFixedLabel;
class MotifLabel;
class MotifLineForm;
class MotifMultiIcon;
class MotifPushButton;
class MotifScale;
class MotifTimeDisplay;
struct nfDate;

// What a status record holds at a place a field reads.
enum DProgressType : unsigned char { DTYPE_NONE, DTYPE_U32, DTYPE_U64, DTYPE_MICROS, DTYPE_INT, DTYPE_TEXT, DTYPE_TIME };

template <class T> constexpr DProgressType dProgressType()
{
    if constexpr (std::is_same_v<T, uint32_t>)
        return DTYPE_U32;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return DTYPE_U64;
    else if constexpr (std::is_same_v<T, double>)
        return DTYPE_MICROS;
    else if constexpr (std::is_same_v<T, int>)
        return DTYPE_INT;
    else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>)
        return DTYPE_TEXT;
    else if constexpr (std::is_same_v<T, nfDate>)
        return DTYPE_TIME;
    else
        return DTYPE_NONE;
}

// A place in a status record and what it holds, so that a table is checked against its record
// when it is compiled.
struct DProgressAt {
    size_t offset = 0;
    DProgressType type = DTYPE_NONE;
};
#define DPROGRESS_AT(Record, member) DProgressAt{offsetof(Record, member), dProgressType<decltype(Record::member)>()}

// How a field shows what it reads.
enum DProgressFieldKind : unsigned char {
    DFIELD_TEXT,       // a text as it stands
    DFIELD_ERROR,      // a text, or the family's blank when it is empty
    DFIELD_COUNT,      // a count with the thousands separator
    DFIELD_OP_COUNT,   // the count the operation names; its caption follows the operation too
    DFIELD_BYTES,      // a byte figure in 1024-based units
    DFIELD_RATE,       // the bytes at `at` over the microseconds at `at2`, per second
    DFIELD_DIR,        // the directory alone as a path line
    DFIELD_PATH,       // the directory at `at` and the path at `at2` as one line
    DFIELD_FILE,       // the object's name, which a skip asks about
    DFIELD_FAILED,     // the failed count and its View button
    DFIELD_TIME,       // the elapsed hours, minutes and seconds
    DFIELD_LIGHTS,     // the session lamp: it reads no record, it is painted at every draw
    DFIELD_PERCENT,    // a figure in percent, at most 999
    DFIELD_SHARE,      // the bar and its figure beside it: the share of the current object
};

// One row of a progress window: a caption in the caption column, a value in the value column.
struct DProgressField {
    DProgressFieldKind kind = DFIELD_TEXT;
    int caption = 0;                   // its message; 0: a blank caption
    const char *name = "";             // of the value (the share: of its bar)
    const char *initial = "";          // what the value shows first (the share: what sizes its figure)
    unsigned int flags = 0;            // the update flags that fill it
    DProgressAt at = {};
    DProgressAt at2 = {};
    const char *captionName = "";
    int button = 0;                    // the failed count: the View button's label
    unsigned int reset = 0;            // the share: the flag that takes the bar back to none
};

// The failed count and its View button, in every window.
constexpr DProgressField dFailedField(int caption, int viewText, unsigned int flags, DProgressAt at)
{
    return {DFIELD_FAILED, caption, "failed", "0", flags, at, {}, "failedText", viewText};
}

// The current object's block of a detailed window, alike in every family: its path, its name and
// the bar of its share with the figure beside it; path and name start as the family's blank.
template <class Record>
constexpr std::array<DProgressField, 3> dObjectFields(int pathCaption, int fileCaption, const char *blank,
                                                      const char *barName, const char *figureName, unsigned int path,
                                                      unsigned int file, unsigned int share, unsigned int reset)
{
    return {{{DFIELD_PATH, pathCaption, "pathname", blank, path, DPROGRESS_AT(Record, dirText),
              DPROGRESS_AT(Record, pathText)},
             {DFIELD_FILE, fileCaption, "filename", blank, file, DPROGRESS_AT(Record, fileText)},
             {DFIELD_SHARE, 0, barName, "MMMMMMMMMMMM", share, DPROGRESS_AT(Record, percent), {}, figureName, 0, reset}}};
}

// A row form of a caption and a value column.
struct DProgressBlock {
    const char *name = "";
    std::span<const DProgressField> fields = {};
};

struct DProgressLayout {
    std::array<DProgressBlock, 3> blocks = {};   // those without fields are left out
    bool separators = false;           // between the blocks
    const char *switchName = "";       // More or Less: its widget name says which
    int switchText = 0;
    const char *stopName = "";
    bool stopAtFirstObject = false;    // Stop is offered only once there is an object to stop at
    bool skip = false;                 // a Skip button, offered when the run allows
    bool help = false;
    bool fixedSize = false;            // then the window manager's menu, maximize and minimize:
    int wmMenu = 0, wmMaximize = 0, wmMinimize = 0;
};

// What one operation of a family shows. The last entry of a family serves every operation not
// listed before it, and the windows start with it.
struct DProgressOperation {
    int operation = 0;
    int title = 0;
    const char *help = "";             // where the family's help leads
    int countCaption = 0;              // the caption of the count it names
    unsigned int countFlag = 0;        // that count's update flag, and where the record holds it
    DProgressAt count = {};
    bool skips = true;                 // Skip is offered during it
};

// The compact window: one block, More and Stop, and a window-manager style that forbids resizing.
constexpr DProgressLayout dCompactLayout(const char *name, std::span<const DProgressField> fields, int menu,
                                         int maximize, int minimize)
{
    return {.blocks = {{{name, fields}}}, .switchName = "res20224", .switchText = 15155, .stopName = "stop",
            .fixedSize = true, .wmMenu = menu, .wmMaximize = maximize, .wmMinimize = minimize};
}

// The detailed window: the transfer, the work and the current object's block; Less, Stop, Skip
// and Help.
constexpr DProgressLayout dDetailedLayout(std::span<const DProgressField> transfer, std::span<const DProgressField> work,
                                          std::span<const DProgressField> object, bool separators,
                                          bool stopAtFirstObject)
{
    return {.blocks = {{{"transfer", transfer}, {"workArea", work}, {"object", object}}}, .separators = separators,
            .switchName = "res20225", .switchText = 15154, .stopName = "res20218",
            .stopAtFirstObject = stopAtFirstObject, .skip = true, .help = true};
}

// The family: the backup kind or the restore kind of progress window.
struct DProgressKind {
    const char *helpName = "";
    int stopLabel = 0;
    int skipLabel = 0;
    const char *blank = "";            // what an empty file name or error shows
    std::span<const DProgressOperation> operations = {};
};

constexpr bool dProgressFieldValid(const DProgressField &f)
{
    switch (f.kind) {
    case DFIELD_TEXT:
    case DFIELD_ERROR:
    case DFIELD_DIR:
    case DFIELD_FILE:
        return f.at.type == DTYPE_TEXT;
    case DFIELD_PATH:
        return f.at.type == DTYPE_TEXT && f.at2.type == DTYPE_TEXT;
    case DFIELD_COUNT:
    case DFIELD_FAILED:
        return f.at.type == DTYPE_U32;
    case DFIELD_BYTES:
        return f.at.type == DTYPE_U64;
    case DFIELD_RATE:
        return f.at.type == DTYPE_U64 && f.at2.type == DTYPE_MICROS;
    case DFIELD_TIME:
        return f.at.type == DTYPE_TIME;
    case DFIELD_PERCENT:
    case DFIELD_SHARE:
        return f.at.type == DTYPE_INT;
    case DFIELD_LIGHTS:
    case DFIELD_OP_COUNT:
        return true;
    }
    return false;
}

// Every field reads what its kind shows; a family names a count for every operation.
constexpr bool dProgressValid(const DProgressLayout &layout, const DProgressKind &kind)
{
    for (const DProgressBlock &b : layout.blocks)
        for (const DProgressField &f : b.fields)
            if (!dProgressFieldValid(f))
                return false;
    for (const DProgressOperation &o : kind.operations)
        if (o.count.type != DTYPE_U32)
            return false;
    return !kind.operations.empty();
}

// A text field of a status record copied without the unused end of its buffer (size > 0).
void dKeepText(char *to, const char *from, size_t size);

// A status record kept without the unused ends of its texts: most updates are kept, not drawn,
// and the texts are short beside their buffers. The backup and the restore record both end in
// the same five texts and a few numbers after them.
template <class Record> void dKeepRecord(Record *to, const Record &from)
{
    constexpr size_t head = offsetof(Record, dirText);
    constexpr size_t tail = offsetof(Record, statusText) + sizeof from.statusText;
    static_assert(offsetof(Record, lastError) + sizeof from.lastError == offsetof(Record, statusText) &&
                      sizeof(Record) - tail <= 8,
                  "the record's texts and what follows them are not as kept here");
    memcpy(static_cast<void *>(to), &from, head);
    dKeepText(to->dirText, from.dirText, sizeof to->dirText);
    dKeepText(to->pathText, from.pathText, sizeof to->pathText);
    dKeepText(to->fileText, from.fileText, sizeof to->fileText);
    dKeepText(to->lastError, from.lastError, sizeof to->lastError);
    dKeepText(to->statusText, from.statusText, sizeof to->statusText);
    memcpy(reinterpret_cast<char *>(to) + tail, reinterpret_cast<const char *>(&from) + tail, sizeof(Record) - tail);
}

class DProgressWindow : public DBaseWindow {
public:
    // Status updates and the updates that drew fields, of every progress window of the process
    // so far (the throughput benches read them through the test channel).
    static void ciCounters(unsigned long *updates, unsigned long *repaints);
    // Fields are drawn at most once in this many milliseconds (0: at every update); the latest
    // record is drawn before a prompt, on Stop and at completion. Events are taken in at every
    // update regardless.
    static void ciSetDrawInterval(int milliseconds);

    uint32_t ciStopRequested() const { return stopRequested; }
    uint32_t ciComplete() const { return complete; }
    int ciOperation() const { return operation; }
    uint32_t ciSkipping() const { return skipping; }
    MotifPushButton *ciStopButton() const { return stopButton; }
    MotifPushButton *ciSkipButton() const { return skipButton; }
    MotifPushButton *ciViewFailedButton() const { return viewFailed; }
    MotifMultiIcon *ciLights() const { return lights; }
    // The bar of the current object's share and the figure beside it ("40 %", blank while none
    // is followed); null in a window without them.
    MotifScale *ciScale() const { return bar; }
    MotifLabel *ciShareFigure() const { return shareFigure; }

protected:
    // The fields, the buttons and the title come from the tables, which outlive the window.
    DProgressWindow(MotifComponent *parent, MotifApplication *application, const DProgressKind &kind,
                    const DProgressLayout &layout);
    ~DProgressWindow() override = default;

    // One status update: flags name what changed in the record the window kept. Draws when
    // atOnce, at the first update and once the interval has passed, then takes the events in
    // (Stop, Skip, More and Less act there).
    void paced(unsigned int flags, bool atOnce);
    // Draws what updates left undrawn; wait: the display has drawn it when this returns.
    void draw(bool wait);
    // The record the latest update left, drawn or not.
    virtual const void *keptRecord() const = 0;
    // Stop and Skip as the fields flags names leave them, after those fields are drawn.
    virtual void showButtons(unsigned int flags) = 0;

    // The lights follow the session (1 sending, 2 receiving, 0 idle); they are painted with the
    // fields, not at every verb, and show a send or receive seen since the last draw.
    void showSession(uint32_t state);
    // Title, help, the operation's count and whether Skip is offered.
    void adjust(int operation);
    bool skipOffered() const { return current().skips; }

    // The state words of More and Less; ciSetState's buttons follow them.
    DActivStatusVariables state() const { return {stopRequested, complete, skipping}; }
    void setState(DActivStatusVariables s);
    // The run is over: nothing is pending any more, Stop becomes OK, Skip goes and the bar is full.
    void finish();
    // The next object after a skip gives Stop and Skip back.
    void endSkip();
    // Skip is offered only while the window's kind allows it.
    virtual void updateSkip();
    // The question names the object shown now; 159 from the controller starts the skip.
    virtual void HandleSkipButton();
    // Asks to stop; the next press once the run is complete closes the window.
    void HandleStopButton();
    void inform(unsigned short code, void *data = nullptr);

    static void StopCb(Widget, XtPointer data, XtPointer);
    static void SkipCb(Widget, XtPointer data, XtPointer);
    // The button's widget name says what it sends.
    static void InformCb(Widget w, XtPointer data, XtPointer);

    const DProgressKind &kind;
    int operation = 0;
    uint32_t stopRequested = 0;
    uint32_t complete = 0;
    uint32_t skipping = 0;
    MotifPushButton *stopButton = nullptr;
    MotifPushButton *skipButton = nullptr;
    MotifPushButton *viewFailed = nullptr;
    MotifMultiIcon *lights = nullptr;
    std::string shownFile = {};

private:
    // A field as built: the widgets its kind shows in.
    struct Shown {
        const DProgressField *field = nullptr;
        MotifLabel *label = nullptr;
        MotifFixedLabel *fixed = nullptr;
        MotifTimeDisplay *time = nullptr;
    };

    void build(const DProgressLayout &layout);
    // The fields flags names from the kept record, then the buttons they leave.
    void showFields(unsigned int flags);
    void addField(const DProgressField &f, MotifLineForm *captions, MotifLineForm *values);
    void show(const Shown &s, const char *record, unsigned int flags);
    // The bar and the figure beside it: the share of the current object done, in percent; -1
    // for an object whose share is not followed or none is done yet (bar at 0, no figure); 100
    // once the run is over.
    void showShare(int percent);
    void showFailed(MotifLabel *countLabel, uint32_t failed);
    // The object's name without its leading delimiters; it names the object a skip asks about.
    void showFile(MotifLabel *label, const char *fileText);
    const DProgressOperation &current() const;

    std::vector<Shown> fields = {};
    MotifLabel *countCaption = nullptr;
    MotifScale *bar = nullptr;
    MotifLabel *shareFigure = nullptr;
    unsigned int undrawnFlags = 0;
    int lightState = 0;
    int litSinceDraw = 0;
    bool ended = false;
    bool drawnOnce = false;
    timeValue lastDraw = {};
};

MotifApplication *dApplication();

// A progress window of type W built from its table with the application as parent, shown where
// the user last left the windows remembered under key.
template <class W> W *dShowProgress(const DProgressLayout &layout, const char *key)
{
    auto *w = new W(dApplication(), dApplication(), layout);
    w->manageAtPosition(key);
    return w;
}

// A family of progress windows: the interface the activity controller sees, the record its
// updates bring, and the interface's answers that are the same for every family.
template <class Interface, class Record> class DProgressOf : public DProgressWindow, public Interface {
public:
    // The window-base half answers for the window.
    void ciHideWindow() override { DBaseWindow::ciHideWindow(); }
    void ciShowWindow() override { DBaseWindow::ciShowWindow(); }
    void ciWindowToFront() override { DBaseWindow::ciWindowToFront(); }
    int ciListenToInforms(unsigned short code, void *data) override { return DBaseWindow::ciListenToInforms(code, data); }
    void ciSetController(DcgBaseController *c) override { DBaseWindow::ciSetController(c); }

    void ciActionComplete() override { finish(); }
    void ciAdjustNLS(int op) override { adjust(op); }
    void ciSessionFeedBack(uint32_t state) override { showSession(state); }
    DActivStatusVariables ciGetState() override { return state(); }
    void ciSetState(DActivStatusVariables s) override { setState(s); }
    // Draws the latest record now when one waits.
    void ciFlushDisplay() { draw(true); }

protected:
    DProgressOf(MotifComponent *parent, MotifApplication *application, const DProgressKind &kind,
                const DProgressLayout &layout)
        : DProgressWindow(parent, application, kind, layout)
    {
    }
    // Hidden first, which records where it stood.
    ~DProgressOf() override { unmanage(); }

    void keep(const Record &record) { dKeepRecord(kept.get(), record); }
    const Record &latest() const { return *kept; }

private:
    const void *keptRecord() const override { return kept.get(); }

    std::unique_ptr<Record> kept = std::make_unique<Record>();
};
