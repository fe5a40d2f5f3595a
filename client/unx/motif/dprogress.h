// DProgressWindow: what the backup and the restore progress windows share: Stop, Skip and their states, the pacing of drawing and events during a run, the session lights, the layout and text helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include "client/unx/motif/dbasewin.h"
#include "common/ut/timer.h"

class MotifLabel;
class MotifLineForm;
class MotifMultiIcon;
class MotifPushButton;
class MotifScale;
class MotifTimeDisplay;
struct nfDate;

// The catalogue texts of one kind of progress window's buttons and fields.
struct DProgressTexts {
    int stopLabel;
    int skipLabel;
    const char *blank;            // what an empty file name or error shows
};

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
    uint32_t ciSkipping() const { return skipping; }
    MotifPushButton *ciStopButton() const { return stopButton; }
    MotifPushButton *ciSkipButton() const { return skipButton; }
    MotifPushButton *ciViewFailedButton() const { return viewFailed; }
    MotifMultiIcon *ciLights() const { return lights; }

protected:
    DProgressWindow(MotifComponent *parent, MotifApplication *application, const char *helpName,
                    const DProgressTexts &texts);
    ~DProgressWindow() override = default;

    // One status update: flags name what changed in the record the window kept. Draws when
    // atOnce, at the first update and once the interval has passed, then takes the events in
    // (Stop, Skip, More and Less act there).
    void paced(unsigned int flags, bool atOnce);
    // Draws what updates left undrawn; wait: the display has drawn it when this returns.
    void draw(bool wait);
    // The kept record's fields that flags names; the caller repaints.
    virtual void showKept(unsigned int flags) = 0;

    // The lights follow the session (1 sending, 2 receiving, 0 idle); they are painted with the
    // fields, not at every verb, and show a send or receive seen since the last draw.
    void showSession(uint32_t state);
    // The bar and the figure beside it: the share of the current object done, in percent; -1
    // for an object whose share is not followed or none is done yet (bar at 0, no figure); 100
    // once the run is over.
    void showShare(MotifScale *bar, MotifLabel *figure, int percent);

    // The state words of More and Less; ciSetState's buttons follow them.
    DActivStatusVariables state() const { return {stopRequested, complete, skipping}; }
    void setState(DActivStatusVariables s);
    // The run is over: nothing is pending any more, Stop becomes OK and Skip goes.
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

    // Layout: a row of a caption column and a value column, a caption with its value, the
    // failed count with its View button, the Stop button.
    MotifLineForm *addColumns(MotifLineForm *form, const char *name, MotifLineForm *&captions, MotifLineForm *&values);
    static MotifLabel *valueRow(MotifLineForm *captions, MotifLineForm *values, int caption, const char *name,
                                const char *initial);
    MotifLabel *failedRow(MotifLineForm *captions, MotifLineForm *values, int caption, int viewText);
    void addStopButton(const char *name);
    void addLights(MotifLineForm *values);

    // Field texts.
    static std::string count(uint32_t value);
    static std::string megKB(uint64_t value);
    static std::string rate(uint64_t bytes, double micros);
    // dir (and path) as one line: "/" for nothing, long paths shortened in the middle.
    static std::string pathLine(const char *dir, const char *path);
    void showFailed(MotifLabel *countLabel, uint32_t failed);
    // The object's name without its leading delimiters; it names the object a skip asks about.
    void showFile(MotifLabel *label, const char *fileText);
    void showElapsed(MotifTimeDisplay *display, const nfDate &elapsed);

    static void StopCb(Widget, XtPointer data, XtPointer);
    static void SkipCb(Widget, XtPointer data, XtPointer);
    // The button's widget name says what it sends.
    static void InformCb(Widget w, XtPointer data, XtPointer);

    const DProgressTexts texts;
    uint32_t stopRequested;
    uint32_t complete;
    uint32_t skipping;
    MotifPushButton *stopButton;
    MotifPushButton *skipButton;
    MotifPushButton *viewFailed;
    MotifMultiIcon *lights;
    std::string shownFile;

private:
    unsigned int undrawnFlags;
    int lightState;
    int litSinceDraw;
    bool ended;
    bool drawnOnce;
    timeValue lastDraw;
};
