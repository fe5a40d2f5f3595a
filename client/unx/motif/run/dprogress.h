// DProgressWindow, the progress window built from a table of its fields, and DProgressOf, one family of them: Stop, Skip and their states, the pacing of drawing and events during a run, the session lights, the fields an update names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/run/dprogtab.h"
#include "common/ut/timer.h"

class MotifFixedLabel;
class MotifLabel;
class MotifLineForm;
class MotifMultiIcon;
class MotifPushButton;
class MotifScale;
class MotifTimeDisplay;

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
    // Escape presses the button from now on, as it reads OK.
    void escapeCloses();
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
