// The backup and archive progress windows: their field tables, what each operation shows, the answer to an update and when Skip is offered.
#include "client/unx/motif/run/dbackprog.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/unx/motif/framework/motbutton.h"
#include "common/ba/baobj.h"

namespace {
#define AT(member) DPROGRESS_AT(DcgBackupStatus, member)

// Row order matters at the end: DProgressWindow opens with the last row's operation and title, and
// current() falls back to it for an operation code that has no row. A row appended after
// STAT_OP_BACKUP would become that default.
constexpr DProgressOperation OPERATIONS[] = {
    // operation, title, help, caption and flag of the count it names, the count, Skip offered
    {STAT_OP_ARCHIVE, 15195, "res22200", 15194, BSTAT_BACKEDUP, AT(backedUp), true},
    {STAT_OP_ARCHDEL, 15197, "res25100", 15196, BSTAT_DELETED, AT(deleted), false},
    {STAT_OP_BACKUP, 15170, "res20200", 15167, BSTAT_BACKEDUP, AT(backedUp), true},
};
constexpr DProgressKind BACKUP = {"res20200", 15156, 15158, "", OPERATIONS};

// kind, caption, value name, first text, flags, the record's places, the caption's name.
constexpr DProgressField LOW_FIELDS[] = {
    {DFIELD_DIR, 15157, "pathname", "the-pathname", BSTAT_DIR_LOW, AT(dirText)},
    dFailedField(15168, 15171, BSTAT_FAILED, AT(failed)),
    {DFIELD_TEXT, 15174, "statusMessage", "---------------", BSTAT_STATUS, AT(statusText)},
};
constexpr DProgressLayout LOW = dCompactLayout("DActivityLow", LOW_FIELDS, 1, 0, 1);

// Both rates start from the same byte count and redraw on BSTAT_RATES; they differ in the time
// handed to the formatter, transferMicros for the first and elapsedMicros for the second.
constexpr DProgressField TRANSFER_FIELDS[] = {
    {DFIELD_TIME, 15161, "elapsedTime", "", BSTAT_ELAPSED, AT(elapsedTime)},
    {DFIELD_TEXT, 15174, "statusMessage", "---------------", BSTAT_STATUS, AT(statusText)},
    {DFIELD_LIGHTS},
    {DFIELD_RATE, 15163, "transferRate", "  0 Kb/sec", BSTAT_RATES, AT(transferred), AT(transferMicros)},
    {DFIELD_RATE, 15173, "aggregateRate", "  0 Kb/sec", BSTAT_RATES, AT(transferred), AT(elapsedMicros)},
    {DFIELD_BYTES, 15164, "transferBytes", "0 KBytes", BSTAT_TRANSFERRED, AT(transferred)},
    {DFIELD_PERCENT, 15165, "commpressionRatio", "  0 %", BSTAT_COMPRESSION, AT(compression)},
};
// The DFIELD_OP_COUNT row carries no flag and no place, because show() takes both from the
// operation's row. In an archive delete it draws the deleted member on BSTAT_DELETED, and adjust()
// replaces caption 15167 with 15196.
constexpr DProgressField WORK_FIELDS[] = {
    {DFIELD_COUNT, 15166, "inspected", "0", BSTAT_INSPECTED, AT(inspected)},
    {DFIELD_OP_COUNT, 15167, "backedUp", "0", 0, {}, {}, "backedUpCaption"},
    {DFIELD_COUNT, 15169, "Inactive", "0", BSTAT_EXPIRED, AT(expired)},
    dFailedField(15168, 15171, BSTAT_FAILED, AT(failed)),
    {DFIELD_ERROR, 15172, "lastErrorMessage", "", BSTAT_LASTERROR, AT(lastError)},
    {DFIELD_COUNT, 15175, "updated", "0", BSTAT_UPDATED, AT(updated)},
    {DFIELD_COUNT, 15176, "rebound", "0", BSTAT_REBOUND, AT(rebound)},
};
constexpr auto OBJECT_FIELDS = dObjectFields<DcgBackupStatus>(15159, 15160, "", "fileSizeScale", "", BSTAT_DIR_HIGH,
                                                              BSTAT_FILE, BSTAT_PERCENT, BSTAT_PERCENT_ZERO);
constexpr DProgressLayout HIGH = dDetailedLayout(TRANSFER_FIELDS, WORK_FIELDS, OBJECT_FIELDS, false, false);
#undef AT

static_assert(dProgressValid(LOW, BACKUP) && dProgressValid(HIGH, BACKUP),
              "a field reads a place that holds what its kind does not show");

// Updates with no flags still repaint and take the events in.
const unsigned int REPAINT_ONLY = 0x80000000u;
}  // namespace

DActivityWindow::DActivityWindow(MotifComponent *parent, MotifApplication *application, const DProgressLayout &layout)
    : DProgressOf(parent, application, BACKUP, layout)
{
}

void DActivityWindow::ciDestroyActivityView(DActivityWindow *window) { delete window; }

int DActivityWindow::ciUpdateBackupStatus(const DcgBackupStatus &record, unsigned int flags)
{
    // The record is kept before pacing because paced() may draw at once, and drawing reads the
    // kept copy rather than the argument.
    keep(record);
    paced(flags ? flags : REPAINT_ONLY, false);
    // Tested after paced(), whose event handling runs the Stop press, so a press taken in during
    // this update is answered by this same update. Clearing the request makes the stop answer
    // once; complete stays set.
    if (stopRequested) {
        stopRequested = 0;
        return BA_NOTIFY_STOP;
    }
    return BA_NOTIFY_GO_ON;
}

void DActivityWindow::showButtons(unsigned int flags)
{
    // A new file name means the next object has begun, which ends a pending skip. This runs before
    // the status test below, so skipping is already cleared when one draw carries both flags.
    if (flags & BSTAT_FILE)
        endSkip();
    // HandleStopButton() also sets complete, so a status text that arrives after a Stop press
    // cannot bring Skip back.
    if ((flags & BSTAT_STATUS) && skipOffered() && !complete && !skipping && skipButton)
        skipButton->sensitive();
}

// endSkip() calls this after it has cleared skipping, so that state needs no test here.
void DActivityWindow::updateSkip()
{
    if (skipButton && !complete && skipOffered())
        skipButton->sensitive();
}

DActivityLow *DActivityLow::ciCreateActivityLow(MotifComponent *, MotifComponent *)
{
    // Both parameters are ignored: dShowProgress() makes the application the parent and restores
    // the position remembered under the key.
    return dShowProgress<DActivityLow>(LOW, "ActivityLow");
}

DActivityHigh *DActivityHigh::ciCreateActivityHigh(MotifComponent *, MotifComponent *)
{
    return dShowProgress<DActivityHigh>(HIGH, "ActivityHigh");
}
