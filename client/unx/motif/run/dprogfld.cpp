// The fields of a progress window: built from its table, filled from the kept record by the flags of an update, and what its family says by operation.
#include <Xm/Xm.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/run/dprogress.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motdraw.h"
#include "client/unx/motif/framework/motfixed.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motscroll.h"
#include "common/ut/dates.h"
#include "common/ut/numfmt.h"
#include "common/ut/strutils.h"

namespace {
// The longest path line shown.
const unsigned short PATH_WIDTH = 80;
// Indexed by the lamp state of dprogress.cpp: 0 idle, 1 receive, 2 send. The order must stay in
// step with that enum, which differs from the session's own codes, where 1 is sending and 2
// receiving.
const char *const LIGHTS[] = {"lightneu", "lightrcv", "lightsnd"};
const int MAX_PERCENT = 999;

// What the record holds at a place the table checked when it was compiled; copied, as the
// record's numbers need not be aligned for their type in every family.
template <class T> T fieldOf(const char *record, const DProgressAt &at)
{
    T value;
    memcpy(&value, record + at.offset, sizeof value);
    return value;
}

// Points into the kept record without copying. The text is terminated because dKeepText() ends
// each one it stores.
const char *textOf(const char *record, const DProgressAt &at) { return record + at.offset; }

// Blanks in front of the number are dropped so that it starts at the label's left edge; a null
// from the formatter gives an empty text.
std::string count(uint32_t value)
{
    char t[NUM_TEXT_SIZE];
    const char *s = numFormatUint32ToString(value, t, sizeof t, 0);
    while (s && *s == ' ')
        s++;
    return s ? s : "";
}

// The formatter takes the value as two 32-bit halves, high first: 5000000000 goes in as 1 and
// 705032704.
std::string megKB(uint64_t value)
{
    char t[NUM_TEXT_SIZE];
    const char *s = numFormatUint64ToMegKB(uint32_t(value >> 32), uint32_t(value), t, sizeof t, 8);
    return s ? s : "";
}

std::string rate(uint64_t bytes, double micros)
{
    char t[NUM_TEXT_SIZE];
    numCalcXferRate(uint32_t(bytes >> 32), uint32_t(bytes), micros, t, sizeof t);
    const char *s = t;
    while (*s == ' ')
        s++;
    return std::string(s) + " Kb/sec";
}

// dir and path as one line: "/" for nothing, long paths shortened in the middle.
std::string pathLine(const char *dir, const char *path)
{
    std::string line = std::string(dir) + path;
    if (line.empty())
        return "/";
    // Shortened in place: the text never grows.
    strCompressPathName(line.data(), PATH_WIDTH);
    // Shortening writes a new terminator into the buffer but leaves the string's size alone.
    // Returning through c_str() builds a string that ends at that terminator; returning line
    // itself would carry the old tail along.
    return line.c_str();
}

// Hands back the two column forms through its references and leaves everything unarranged, since
// build() must fill the columns first.
MotifLineForm *addColumns(MotifLineForm *form, const char *name, MotifLineForm *&captions, MotifLineForm *&values)
{
    MotifLineForm *row = dAddRow(form, name);
    row->addSpace(8);
    row->addColumnForm(captions, "captions");
    row->addCharSpace(1);
    row->addColumnForm(values, "values");
    row->addSpace(8);
    return row;
}
}  // namespace

void dKeepText(char *to, const char *from, size_t size)
{
    // At most size - 1 characters are taken, leaving room for the terminator: with size 8, a text
    // of ten characters keeps seven. Bytes of the target beyond the terminator keep their old
    // content, so compare these fields as strings and not as memory.
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = '\0';
}

void DProgressWindow::build(const DProgressLayout &layout)
{
    MotifLineForm *form = getForm();
    bool first = true;
    for (const DProgressBlock &block : layout.blocks) {
        // An empty block is passed over before first is touched, so it leaves neither a row nor a
        // stray separator.
        if (block.fields.empty())
            continue;
        if (!first && layout.separators)
            form->addSeparator('S');
        first = false;
        MotifLineForm *captions = nullptr, *values = nullptr;
        MotifLineForm *row = addColumns(form, block.name, captions, values);
        for (const DProgressField &f : block.fields)
            addField(f, captions, values);
        // Arranged from the inside out: the columns once they hold their fields, then the row
        // around them, and the whole form after the last block.
        captions->Arrange(-1);
        values->Arrange(-1);
        row->Arrange(values);
    }
    form->Arrange(-2);

    MotifDialogBoxActionArea *area = getActionArea();
    area->AddButton(layout.switchName, dUnxTextGet(layout.switchText), InformCb, this, 0);
    stopButton = area->AddButton(layout.stopName, dUnxTextGet(kind.stopLabel), StopCb, this, 0);
    if (layout.stopAtFirstObject)
        stopButton->insensitive();
    // Without this layout setting skipButton stays null, which is why its users test it. With it
    // the button starts insensitive, and showButtons() or updateSkip() enables it when a skip is
    // possible.
    if (layout.skip) {
        skipButton = area->AddButton("res20217", dUnxTextGet(kind.skipLabel), SkipCb, this, 0);
        skipButton->insensitive();
    }
    if (layout.help)
        dAddHelpButton(area, kind.helpName);
    area->Arrange();
    if (layout.fixedSize)
        setWMStyle(0, layout.wmMenu, layout.wmMaximize, layout.wmMinimize);
}

// Every kind adds one entry to the caption column and one to the value column, which keeps the two
// columns in step.
void DProgressWindow::addField(const DProgressField &f, MotifLineForm *captions, MotifLineForm *values)
{
    Shown s;
    s.field = &f;
    switch (f.kind) {
    case DFIELD_LIGHTS:
        dAddText(captions, f.captionName, " ", 'L');
        lights = new MotifMultiIcon(values, "modemlightsdrawingarea", LIGHTS, 3, getApplication());
        *values += lights;
        // Returns instead of breaking, so the lights never enter the fields list: draw() sets them
        // from the session state, not from record flags.
        return;
    case DFIELD_SHARE:
        // The figure stands in the caption column, sized for the longest it shows.
        shareFigure = dAddText(captions, f.captionName, f.initial, 'L');
        shareFigure->setLabel(" ");
        bar = new MotifScale(values, f.name, 'R', 0, 1);
        *values += bar;
        break;
    case DFIELD_TIME:
        dAddLabel(captions, f.captionName, f.caption, 'L');
        s.time = new MotifTimeDisplay(values, f.name, 0, 'L');
        *values += s.time;
        break;
    case DFIELD_PERCENT:
        dAddLabel(captions, f.captionName, f.caption, 'L');
        s.fixed = new MotifFixedLabel(values, f.name, "^0^0^0 %", f.initial, 'L');
        *values += s.fixed;
        break;
    // The count and its button share one cell of the value column. InformCb() recognises the
    // button by the widget name "res20211", so a rename here must be made there too. It stays
    // insensitive until showFailed() sees a count other than zero.
    case DFIELD_FAILED: {
        dAddLabel(captions, f.captionName, f.caption, 'L');
        MotifLineForm *row = dAddRow(values, "failedRow");
        s.label = dAddText(row, f.name, f.initial, 'L');
        row->addCharSpace(2);
        viewFailed = new MotifPushButton(row->getWidget(), "res20211", dUnxTextGet(f.button), InformCb, this);
        *row += viewFailed;
        viewFailed->insensitive();
        row->Arrange(-2);
        break;
    }
    case DFIELD_OP_COUNT:
        // Remembered because adjust() rewords this caption for the operation.
        countCaption = dAddLabel(captions, f.captionName, f.caption, 'L');
        s.label = dAddText(values, f.name, f.initial, 'L');
        break;
    default:
        dAddLabel(captions, f.captionName, f.caption, 'L');
        s.label = dAddText(values, f.name, f.initial, 'L');
        break;
    }
    fields.push_back(s);
}

// The flags may have gathered over several updates while the record is the newest one. If one
// update names the count and the next the status, a single draw shows both with their latest
// values.
void DProgressWindow::showFields(unsigned int flags)
{
    const char *record = static_cast<const char *>(keptRecord());
    for (const Shown &s : fields)
        show(s, record, flags);
    showButtons(flags);
}

void DProgressWindow::show(const Shown &s, const char *r, unsigned int flags)
{
    const DProgressField &f = *s.field;
    // Handled ahead of the general flag test because this field's own flags are 0 in the backup
    // table and would never pass it.
    if (f.kind == DFIELD_OP_COUNT) {
        const DProgressOperation &o = current();
        if (flags & o.countFlag)
            s.label->setLabel(count(fieldOf<uint32_t>(r, o.count)).c_str());
        return;
    }
    // Two flags drive this field, so it too comes before the general test. The reset goes first:
    // when a draw carries both, the new object's percentage replaces the blank. Zero or less
    // counts as nothing to show and becomes -1.
    if (f.kind == DFIELD_SHARE) {
        if (flags & f.reset)
            showShare(-1);
        if (flags & f.flags) {
            int percent = fieldOf<int>(r, f.at);
            showShare(percent > 0 ? percent : -1);
        }
        return;
    }
    if (!(flags & f.flags))
        return;
    switch (f.kind) {
    case DFIELD_TEXT:
        s.label->setLabel(textOf(r, f.at));
        break;
    case DFIELD_ERROR: {
        const char *text = textOf(r, f.at);
        // An empty message shows the kind's blank text instead.
        s.label->setLabel(text[0] ? text : kind.blank);
        break;
    }
    case DFIELD_COUNT:
        s.label->setLabel(count(fieldOf<uint32_t>(r, f.at)).c_str());
        break;
    case DFIELD_BYTES:
        s.label->setLabel(megKB(fieldOf<uint64_t>(r, f.at)).c_str());
        break;
    case DFIELD_RATE:
        s.label->setLabel(rate(fieldOf<uint64_t>(r, f.at), fieldOf<double>(r, f.at2)).c_str());
        break;
    case DFIELD_DIR:
        s.label->setLabel(pathLine(textOf(r, f.at), "").c_str());
        break;
    case DFIELD_PATH:
        s.label->setLabel(pathLine(textOf(r, f.at), textOf(r, f.at2)).c_str());
        break;
    case DFIELD_FILE:
        showFile(s.label, textOf(r, f.at));
        break;
    case DFIELD_FAILED:
        showFailed(s.label, fieldOf<uint32_t>(r, f.at));
        break;
    case DFIELD_TIME: {
        nfDate elapsed = fieldOf<nfDate>(r, f.at);
        s.time->setTime(elapsed.hour, elapsed.min, elapsed.sec);
        break;
    }
    case DFIELD_PERCENT: {
        int percent = fieldOf<int>(r, f.at);
        char t[16];
        // The cap keeps the number within three digits, so values from 0 to 999 give a text of
        // constant length: 7 becomes "  7 %" and 1500 becomes "999 %".
        snprintf(t, sizeof t, "%3d %%", percent > MAX_PERCENT ? MAX_PERCENT : percent);
        s.fixed->setLabel(t);
        break;
    }
    // The first two have returned above and the lights are never in the list; they are named so
    // that the switch covers them.
    case DFIELD_OP_COUNT:
    case DFIELD_SHARE:
    case DFIELD_LIGHTS:
        break;
    }
}

void DProgressWindow::showShare(int percent)
{
    // A record drawn after the end (a redisplay) does not take the bar back.
    if (ended)
        percent = 100;
    if (bar)
        bar->setPosition(percent < 0 ? 0 : percent);
    if (!shareFigure)
        return;
    if (percent < 0) {
        shareFigure->setLabel(" ");
        return;
    }
    char t[16];
    snprintf(t, sizeof t, "%d %%", percent > 100 ? 100 : percent);
    shareFigure->setLabel(t);
}

void DProgressWindow::showFailed(MotifLabel *countLabel, uint32_t failed)
{
    // Follows the count both ways: a later record with zero failures disables the button again.
    dSetSensitive(viewFailed, failed != 0);
    if (countLabel)
        countLabel->setLabel(count(failed).c_str());
}

void DProgressWindow::showFile(MotifLabel *label, const char *fileText)
{
    // "//usr" is shown as "usr". A text of slashes alone, or none, shows the kind's blank text.
    const char *name = fileText;
    while (*name == '/')
        name++;
    label->setLabel(name[0] ? name : kind.blank);
    // Keeps the bare name even when the label shows the blank text. HandleSkipButton() passes a
    // copy of it to the controller, so it changes only when a file field is drawn.
    shownFile = name;
}

// Never fails: an unlisted operation gets the last row, so the table must have at least one. The
// reference points into the table, not into the window.
const DProgressOperation &DProgressWindow::current() const
{
    for (const DProgressOperation &o : kind.operations)
        if (o.operation == operation)
            return o;
    return kind.operations.back();
}

void DProgressWindow::adjust(int op)
{
    // Set first, as current() looks the row up by it.
    operation = op;
    const DProgressOperation &o = current();
    setTitel(o.title);
    // Help asked for under the family's name now leads to the page of this operation.
    if (DUnxHelp *help = static_cast<DUnxHelp *>(guiHelp()))
        help->RedirectHook(kind.helpName, o.help);
    if (countCaption)
        countCaption->setLabel(o.countCaption);
    // Only ever switches Skip off. An operation that allows skipping gets the button back through
    // showButtons() or updateSkip(), once the run's state permits it.
    if (!o.skips && skipButton)
        skipButton->insensitive();
}
