// The restore and retrieve progress windows: their field tables, what each operation shows, the answer to an update and when Stop and Skip are offered.
#include "client/unx/motif/run/drestprog.h"
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/framework/motbutton.h"
#include "common/nls/nlmsg.h"

namespace {
#define AT(member) DPROGRESS_AT(DcgRestoreStatus, member)

constexpr DProgressOperation OPERATIONS[] = {
    // operation, title, help, caption and flag of the count it names, the count
    {RSTAT_OP_RETRIEVE, 15571, "res23300", 15570, RSTAT_RESTORED, AT(restored)},
    {RSTAT_OP_RESTORE, 15564, "res21400", 15562, RSTAT_RESTORED, AT(restored)},
};
constexpr DProgressKind RESTORE = {"res21400", 15552, 15553, " ", OPERATIONS};

// kind, caption, value name, first text, flags, the record's places.
constexpr DProgressField LOW_FIELDS[] = {
    {DFIELD_DIR, 15157, "pathname", "the-pathname", RSTAT_DIR_LOW, AT(dirText)},
    dFailedField(15563, 15565, RSTAT_FAILED, AT(failed)),
    {DFIELD_TEXT, 15569, "statusMessage", "---------------", RSTAT_STATUS, AT(statusText)},
};
constexpr DProgressLayout LOW = dCompactLayout("RestoreLow", LOW_FIELDS, -1, -1, -1);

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
    dFailedField(15563, 15565, RSTAT_FAILED, AT(failed)),
    {DFIELD_ERROR, 15566, "lastErrorMessage", " ", RSTAT_LASTERROR, AT(lastError)},
};
constexpr auto OBJECT_FIELDS = dObjectFields<DcgRestoreStatus>(15554, 15555, " ", "progressBar", "fileSize",
                                                               RSTAT_DIR_HIGH, RSTAT_FILE, RSTAT_PERCENT, RSTAT_PERCENT_ZERO);
constexpr DProgressLayout HIGH = dDetailedLayout(TRANSFER_FIELDS, WORK_FIELDS, OBJECT_FIELDS, true, true);
#undef AT

static_assert(dProgressValid(LOW, RESTORE) && dProgressValid(HIGH, RESTORE),
              "a field reads a place that holds what its kind does not show");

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

DRestActivityLow *DRestActivityLow::ciCreateRestActivityLow(MotifComponent *, MotifComponent *)
{
    return dShowProgress<DRestActivityLow>(LOW, "RestoreLow");
}

DRestActivityHigh *DRestActivityHigh::ciCreateRestActivityHigh(MotifComponent *, MotifComponent *)
{
    return dShowProgress<DRestActivityHigh>(HIGH, "RestoreHigh");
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
