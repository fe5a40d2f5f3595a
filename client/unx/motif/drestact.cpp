// The restore and retrieve progress windows: their field tables, what each operation shows, the answer to an update and when Stop and Skip are offered.
#include "client/unx/motif/drestact.h"
#include <cstring>
#include "client/comgui/dcgappst.h"
#include "client/unx/motif/dguiutil.h"
#include "client/unx/motif/dmsgbox.h"
#include "client/unx/motif/motbutton.h"
#include "common/nls/nlmsg.h"

namespace {
#define AT(member) DPROGRESS_AT(DcgRestoreStatus, member)

constexpr DProgressOperation OPERATIONS[] = {
    // operation, title, help, caption and flag of the count it names, the count
    {RSTAT_OP_RETRIEVE, 15571, "res23300", 15570, RSTAT_RESTORED, AT(restored)},
    {RSTAT_OP_RESTORE, 15564, "res21400", 15562, RSTAT_RESTORED, AT(restored)},
};
constexpr DProgressKind RESTORE = {"res21400", 15552, 15553, " ", OPERATIONS};

// kind, caption, value name, first text, flags, the record's places; the failed count's caption
// name and its button.
constexpr DProgressField LOW_FIELDS[] = {
    {DFIELD_DIR, 15157, "pathname", "the-pathname", RSTAT_DIR_LOW, AT(dirText)},
    {DFIELD_FAILED, 15563, "failed", "0", RSTAT_FAILED, AT(failed), {}, "failedText", 15565},
    {DFIELD_TEXT, 15569, "statusMessage", "---------------", RSTAT_STATUS, AT(statusText)},
};
constexpr DProgressBlock LOW_BLOCKS[] = {{"RestoreLow", LOW_FIELDS}};
// Not resizable.
constexpr DProgressLayout LOW = {.blocks = LOW_BLOCKS, .switchName = "res20224", .switchText = 15155,
                                 .stopName = "stop", .fixedSize = true, .wmMenu = -1, .wmMaximize = -1,
                                 .wmMinimize = -1};

constexpr DProgressField TRANSFER_FIELDS[] = {
    {DFIELD_TIME, 15556, "elapsed Time", "", RSTAT_ELAPSED, AT(elapsedTime)},
    {DFIELD_TEXT, 15569, "statusMessage", "-----------------", RSTAT_STATUS, AT(statusText)},
    {DFIELD_LIGHTS},
    {DFIELD_RATE, 15558, "transferRate", "  0 Kb/sec", RSTAT_RATES, AT(bytes), AT(networkMicros)},
    {DFIELD_RATE, 15568, "aggregateRate", "  0 Kb/sec", RSTAT_RATES, AT(bytes), AT(elapsedMicros)},
    {DFIELD_BYTES, 15559, "transferByte", "0 KBytes", RSTAT_BYTES, AT(bytes)},
};
constexpr DProgressField WORK_FIELDS[] = {
    {DFIELD_COUNT, 15561, "inspected", "0", RSTAT_PROCESSED, AT(processed)},
    {DFIELD_OP_COUNT, 15562, "restored", "0"},
    {DFIELD_FAILED, 15563, "failed", "0", RSTAT_FAILED, AT(failed), {}, "failedText", 15565},
    {DFIELD_ERROR, 15566, "lastErrorMessage", " ", RSTAT_LASTERROR, AT(lastError)},
};
constexpr DProgressField OBJECT_FIELDS[] = {
    {DFIELD_PATH, 15554, "pathname", " ", RSTAT_DIR_HIGH, AT(dirText), AT(pathText)},
    {DFIELD_FILE, 15555, "filename", " ", RSTAT_FILE, AT(fileText)},
    {DFIELD_SHARE, 0, "progressBar", "MMMMMMMMMMMM", RSTAT_PERCENT, AT(percent), {}, "fileSize", 0, RSTAT_PERCENT_ZERO},
};
constexpr DProgressBlock HIGH_BLOCKS[] = {
    {"transfer", TRANSFER_FIELDS}, {"workArea", WORK_FIELDS}, {"object", OBJECT_FIELDS}};
constexpr DProgressLayout HIGH = {.blocks = HIGH_BLOCKS, .separators = true, .switchName = "res20225",
                                  .switchText = 15154, .stopName = "res20218", .stopAtFirstObject = true,
                                  .skip = true, .help = true};
#undef AT

static_assert(dProgressValid(LOW, RESTORE) && dProgressValid(HIGH, RESTORE), "a field reads what it does not show");

// Failures and new status texts are drawn at once; the counts and names of a fast run would
// otherwise cost more drawing than restoring.
const unsigned int DRAWN_AT_ONCE = RSTAT_FAILED | RSTAT_LASTERROR | RSTAT_STATUS;
}  // namespace

DRestActivityWindow::DRestActivityWindow(MotifComponent *parent, MotifApplication *application,
                                         const DProgressLayout &layout)
    : DProgressOf(parent, application, RESTORE, layout)
{
}

int DRestActivityWindow::ciDestroyActivityView(DRestActivityWindow *window)
{
    delete window;
    return 1;
}

int DRestActivityWindow::ciUpdateRestoreStatus(const DcgRestoreStatus &record, unsigned int flags)
{
    // The record carries every field; the flags say which changed since it was last drawn.
    keep(record);
    // The next object after a skip is drawn at once too: it gives Stop and Skip back.
    paced(flags, (flags & DRAWN_AT_ONCE) || (skipping && (flags & RSTAT_FILE)));
    // A pending stop answers every update, so the engine sees it however many events it still
    // reports while it winds down.
    return stopRequested ? 101 : 140;
}

void DRestActivityWindow::showButtons(unsigned int flags)
{
    if (flags & RSTAT_FILE)
        endSkip();
}

DRestActivityLow::DRestActivityLow(MotifComponent *parent, MotifApplication *application)
    : DRestActivityWindow(parent, application, LOW)
{
}

DRestActivityLow *DRestActivityLow::ciCreateRestActivityLow(MotifComponent *, MotifComponent *)
{
    auto *w = new DRestActivityLow(dApplication(), dApplication());
    w->manageAtPosition("RestoreLow");
    return w;
}

DRestActivityHigh::DRestActivityHigh(MotifComponent *parent, MotifApplication *application)
    : DRestActivityWindow(parent, application, HIGH)
{
}

DRestActivityHigh *DRestActivityHigh::ciCreateRestActivityHigh(MotifComponent *, MotifComponent *)
{
    auto *w = new DRestActivityHigh(dApplication(), dApplication());
    w->manageAtPosition("RestoreHigh");
    return w;
}

void DRestActivityHigh::updateSkip()
{
    dSetSensitive(skipButton, objectShown && !complete && !skipping && !stopRequested && !waitStatus);
}

void DRestActivityHigh::showButtons(unsigned int flags)
{
    const DcgRestoreStatus &r = latest();
    if (flags & RSTAT_FILE) {
        if (!objectShown && (r.dirText[0] || r.pathText[0] || r.fileText[0])) {
            objectShown = 1;
            if (stopButton && !complete)
                stopButton->sensitive();
        }
        endSkip();
        updateSkip();
    }
    if (flags & RSTAT_STATUS) {
        waitStatus = strcmp(r.statusText, nlmessage(15181)) == 0;
        updateSkip();
    }
}
