// The six pages of the preferences dialog and the transfer of the record into the widgets and back.
#include <Xm/Xm.h>
#include <cstring>
#include <string>
#include <initializer_list>
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/prefs/dprefs.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motbform.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motint.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motnote.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"

namespace {
// Builds the pages of the preferences dialog and moves values between their widgets and the
// options record that data points to. Each addPage method opens a notebook page, adds rows filled
// from the record, and arranges the forms from the innermost outwards. getValuesFromWidgets copies
// the widgets back into the record, and setValuesToWidgets refreshes the widgets from it. Both use
// widgets from all the pages, so every page must have been built before either runs with a record
// present. The map from method buttons to protocol rows is filled while building and used in both
// directions.
MotifIntField *intField(MotifLineForm *form, const char *name, int value, int minimum, int maximum)
{
    auto *f = new MotifIntField(form, name, 10, value, nullptr, nullptr);
    f->setMinimum(minimum);
    f->setMaximum(maximum);
    f->setRangeCheck(1);
    // The value given at construction is set again once both limits and the range check are in
    // place.
    f->setInt(value);
    *form += f;
    return f;
}
MotifArrowedInt *arrowed(MotifLineForm *form, const char *name, int columns, int value, int minimum, int maximum)
{
    auto *f = new MotifArrowedInt(form, name, columns, value, nullptr, nullptr);
    f->setMinimum(minimum);
    f->setMaximum(maximum);
    f->setRangeCheck(1);
    f->setInt(value);
    *form += f;
    return f;
}
MotifTextLine *textField(MotifLineForm *form, const char *name, const char *value)
{
    auto *t = new MotifTextLine(form, name, nullptr, nullptr);
    t->setText(value);
    *form += t;
    return t;
}
MotifToggleButton *check(MotifLineForm *form, const char *name, int msgno, int state)
{
    // state is reduced to 0 or 1 before the narrowing to char; a plain cast would turn a value
    // such as 256 into 0.
    auto *b = new MotifToggleButton(form, name, msgno, char(state ? 1 : 0), nullptr, nullptr, 'L');
    *form += b;
    return b;
}
MotifFileWithSelectionButton *fileField(MotifLineForm *form, const char *name, MotifApplication *app, const char *path,
                                       int caption, int button, int box)
{
    auto *f = new MotifFileWithSelectionButton(form, name, app, path, 0, caption, button, box, 15405, 15406, 15407, 15408,
                                               15409, 15410, 15411);
    *form += f;
    return f;
}
// A row of a label and the field the caller adds to it (arranged by done()).
MotifLineForm *labelled(MotifLineForm *form, const char *name, int msgno)
{
    // The row has a name of its own, so that the label and the field are the first two of theirs.
    MotifLineForm *row = dAddRow(form, (std::string(name) + "-row").c_str());
    // The label gets the plain name and the row gets the suffixed one: for "res24404" the row is
    // "res24404-row", while the label and the field added later are both "res24404".
    dAddLabel(row, name, msgno, 'L');
    return row;
}
// Must follow the adding of the field, so that the row is arranged with both its children.
void done(MotifLineForm *row) { row->Arrange(-2); }
// A labelled row holding one number field or one text field.
MotifIntField *labelledInt(MotifLineForm *form, const char *name, int msgno, int value, int minimum, int maximum)
{
    MotifLineForm *row = labelled(form, name, msgno);
    MotifIntField *f = intField(row, name, value, minimum, maximum);
    done(row);
    return f;
}
MotifTextLine *labelledText(MotifLineForm *form, const char *name, int msgno, const char *value)
{
    MotifLineForm *row = labelled(form, name, msgno);
    MotifTextLine *t = textField(row, name, value);
    done(row);
    return t;
}
// Page index of the notebook, its tab titled msgno: the column the page's rows go into. The
// column's last, empty child takes the height the tallest page leaves over.
MotifLineForm *openPage(MotifNoteBook *notebook, int index, int msgno, MotifLineForm *&outer)
{
    notebook->setPageButton(index, msgno);
    outer = notebook->getPageForm(index);
    MotifLineForm *page = nullptr;
    // The new column comes back through page, while outer stays the notebook's own form. The
    // caller needs both, because closePage arranges the two.
    outer->addColumnForm(page, "pageColumn");
    return page;
}
// Call this after the last row is added: the blank child has to be the column's last, and the
// column is arranged before the form that holds it.
void closePage(MotifLineForm *page, MotifLineForm *outer)
{
    page->addCharSpace(1);
    page->Arrange(-2);
    outer->Arrange(-2);
}
// A path field shows a blank for an empty path.
void readPath(MotifFileWithSelectionButton *f, char *to, int size)
{
    char path[MOT_PATH_SIZE];
    f->getFilename(path, sizeof path);
    // Only a single blank counts as empty and is stored as "". Other text, including two blanks,
    // is copied as it stands.
    const char *p = strcmp(path, " ") == 0 ? "" : path;
    DPreferencesDialog::stringNCopy(to, size, p);
}
}  // namespace

void DPreferencesDialog::addLogFrame(MotifLineForm *page, DPrefsLogWidgets &w, const char *frameName, int title,
                                     const char *nameName, int caption, int button, int box, const char *prunedName,
                                     const char *daysName, const char *saveName)
{
    // The first letter of the frame's name picks the record: "errorForm" selects errorLog, and
    // "res24410" selects schedLog. Renaming a frame can therefore switch the record, and the
    // widgets passed in w must belong to the same log.
    optLogFrame &f = frameName[0] == 'e' ? data->errorLog : data->schedLog;
    MotifLineForm *inner = nullptr;
    // The frame hands back its content form through inner. Rows go into inner, while the frame
    // itself is added to the page.
    auto *frame = new MotifBorderLineForm(page, frameName, 'C', title, inner);
    *page += frame;
    w.name = fileField(inner, nameName, application, f.pathFileName, caption, button, box);
    MotifLineForm *prunedRow = dAddRow(inner, "prunedRow");
    w.pruned = check(prunedRow, prunedName, 15422, f.pruned);
    prunedRow->Arrange(-2);
    w.daysRow = dAddRow(inner, daysName);
    w.daysRow->addCharSpace(2);
    dAddLabel(w.daysRow, daysName, 15423, 'L');
    // The limits come from the same log record as the value, so the two logs can have different
    // ranges.
    w.days = arrowed(w.daysRow, daysName, 5, f.retentionDays, f.min, f.max);
    dAddLabel(w.daysRow, daysName, 15424, 'L');
    w.daysRow->Arrange(-2);
    w.save = check(inner, saveName, 15425, f.save);
    // The content is arranged before the frame around it, the order used throughout these pages.
    inner->Arrange(-2);
    frame->Arrange(-2);
}

void DPreferencesDialog::addPageGeneral(int index)
{
    optCommonGuiData &d = *data;
    MotifLineForm *outer = nullptr;
    MotifLineForm *page = openPage(notebook, index, 15412, outer);
    MotifLineForm *row = dAddRow(page, "res24100");
    dAddLabel(row, "res24101", 15413, 'L');
    nodeName = textField(row, "res24101", d.nodeName);
    row->Arrange(-2);
    promptBeforeMount = check(page, "res24102", 15414, d.promptBeforeMount);
    bookReader = fileField(page, "res24103", application, d.bookReader, 15415, 15416, 15417);
    MotifLineForm *txn = dAddRow(page, "txnRow");
    dAddLabel(txn, "res24105", 15418, 'L');
    // The permitted range is carried in the record beside the value, so changing the limits needs
    // no change here.
    kBytesPerTrans = intField(txn, "res24105", d.kBytesPerTrans, d.kBytesPerTransMin, d.kBytesPerTransMax);
    txn->Arrange(-2);
    addLogFrame(page, errorLog, "errorForm", 15419, "res24106", 15420, 15416, 15421, "res24108", "res24109", "res24110");
    closePage(page, outer);
}

void DPreferencesDialog::addPageScheduler(int index)
{
    optCommonGuiData &d = *data;
    MotifLineForm *outer = nullptr;
    MotifLineForm *page = openPage(notebook, index, 15438, outer);
    MotifLineForm *inner = nullptr;
    auto *frame = new MotifBorderLineForm(page, "res24420", 'C', 15439, inner);
    *page += frame;
    // The two buttons share one name and are told apart by the order they are added in: index 0 is
    // mode 0 and index 1 is mode 1. getValuesFromWidgets relies on the same order.
    scheduleMode = new MotifRadioBox(inner, "res24420", schedule_radio_box_cb, this, 'R');
    scheduleMode->addRadioButton("res24420", 15440);
    scheduleMode->addRadioButton("res24420", 15441);
    // Any mode other than 1 selects the first button, so an unexpected value still leaves a choice
    // made.
    scheduleMode->setActiveButton(d.scheduleMode == 1 ? 1 : 0);
    *inner += scheduleMode;
    pollingRow = dAddRow(inner, "pollingRow");
    dAddLabel(pollingRow, "res24402", 15442, 'L');
    queryHours = arrowed(pollingRow, "res24402", 4, d.queryHours, d.queryHoursMin, d.queryHoursMax);
    dAddLabel(pollingRow, "res24402", 15443, 'L');
    pollingRow->Arrange(-2);
    // The new column is stored in the member promptedFrame, just as pollingRow is kept above, so
    // both parts remain reachable after the page is built.
    inner->addColumnForm(promptedFrame, "promptedFrame");
    tcpClientAddress = labelledText(promptedFrame, "res24404", 15444, d.tcpClientAddress);
    tcpClientPort =
        labelledInt(promptedFrame, "res24405", 15445, d.tcpClientPort, d.tcpClientPortMin, d.tcpClientPortMax);
    promptedFrame->Arrange(-2);
    inner->Arrange(-2);
    frame->Arrange(-2);
    retryPeriod = labelledInt(page, "res24406", 15446, d.retryPeriod, d.retryPeriodMin, d.retryPeriodMax);
    maxCmdRetries = labelledInt(page, "res24407", 15447, d.maxCmdRetries, d.maxCmdRetriesMin, d.maxCmdRetriesMax);
    postScheduleCmd = labelledText(page, "res24408", 15448, d.postScheduleCmd);
    preScheduleCmd = labelledText(page, "res24409", 15449, d.preScheduleCmd);
    addLogFrame(page, schedLog, "res24410", 15450, "res24411", 15451, 15452, 15453, "res24412", "res24413", "res24414");
    closePage(page, outer);
    // Run last, when the active button is set and both pollingRow and promptedFrame exist.
    scheduleRadioBox();
}

void DPreferencesDialog::addPageBackup(int index)
{
    optCommonGuiData &d = *data;
    MotifLineForm *outer = nullptr;
    MotifLineForm *page = openPage(notebook, index, 15426, outer);
    compress = check(page, "res24201", 15427, d.compress);
    MotifLineForm *indented = dAddRow(page, "compressAlwaysRow");
    indented->addCharSpace(2);
    continueCompress = check(indented, "res24202", 15428, d.continueCompress);
    indented->Arrange(-2);
    memoryEfficient = check(page, "res24203", 15429, d.memoryEfficient);
    MotifLineForm *row = dAddRow(page, "retryRow");
    dAddLabel(row, "res24204", 15430, 'L');
    retryFile = arrowed(row, "res24204", 4, d.retryFile, d.retryFileMin, d.retryFileMax);
    row->Arrange(-2);
    closePage(page, outer);
}

void DPreferencesDialog::addPageCommunication(int index)
{
    optCommonGuiData &d = *data;
    MotifLineForm *outer = nullptr;
    MotifLineForm *page = openPage(notebook, index, 15380, outer);
    // Clears every entry, so that slots beyond the buttons actually added do not name a protocol
    // row.
    for (int &m : methodMap)
        m = PREFS_NO_METHOD;
    methodButtons = 0;
    MotifLineForm *inner = nullptr;
    auto *frame = new MotifBorderLineForm(page, "res24501", 'C', 15381, inner);
    *page += frame;
    method = new MotifRadioBox(inner, "res24501", communication_radio_box_cb, this, 'R');
    // Row 1 is served by TCP/IP on this platform.
    struct Button {
        int row = 0;
        const char *name = nullptr;
        int label = 0;
    } buttons[] = {{0, "commMethodTCPIP", 15382}, {1, "commMethodRow1", 15763}, {3, "commMethodSNA", 15385},
                   {8, "commMethodSHMEM", 15390}};
    // Only available methods get a button, so button numbers and protocol rows differ. If rows 0
    // and 8 alone are available, methodMap begins 0, 8 and methodButtons is 2; a protocol of 8
    // then selects button 1. The table order decides the button order.
    for (const Button &b : buttons)
        if (d.methodAvailable[b.row]) {
            method->addRadioButton(b.name, b.label);
            methodMap[methodButtons++] = b.row;
        }
    *inner += method;
    inner->Arrange(-2);
    frame->Arrange(-2);
    if (methodButtons > 0) {
        // The first button is the fallback for a protocol that has no button; the loop below
        // replaces it when there is a match.
        method->setActiveButton(0);
        for (int i = 0; i < methodButtons; i++)
            if (methodMap[i] == d.protocol)
                method->setActiveButton(i);
    }
    MotifLineForm *rInner = nullptr;
    auto *restart = new MotifBorderLineForm(page, "", 'C', 15391, rInner);
    *page += restart;
    restartDuration =
        labelledInt(rInner, "res24502", 15392, d.restartDuration, d.restartDurationMin, d.restartDurationMax);
    restartInterval =
        labelledInt(rInner, "res24506", 15393, d.restartInterval, d.restartIntervalMin, d.restartIntervalMax);
    useLargeBuffers = check(rInner, "res24507", 15394, d.useLargeBuffers);
    rInner->Arrange(-2);
    restart->Arrange(-2);
    // The TCP/IP widgets are made only under this condition. Both transfer methods test the same
    // flag before touching them, so it must not change from 0 to 1 after the page is built.
    if (d.methodAvailable[0]) {
        MotifLineForm *tInner = nullptr;
        auto *tcp = new MotifBorderLineForm(page, "res24600", 'C', 15454, tInner);
        *page += tcp;
        tcpBufferSize = labelledInt(tInner, "res24601", 15456, d.tcpBufferSize, d.tcpBufferSizeMin, d.tcpBufferSizeMax);
        tcpPort = labelledInt(tInner, "res24602", 15455, d.tcpPort, d.tcpPortMin, d.tcpPortMax);
        tcpServerAddress = labelledText(tInner, "res24603", 15457, d.tcpServerAddress);
        tcpWindowSize = labelledInt(tInner, "res24604", 15458, d.tcpWindowSize, d.tcpWindowSizeMin, d.tcpWindowSizeMax);
        tcpNoDelay = check(tInner, "res24605", 15459, d.tcpNoDelay);
        tInner->Arrange(-2);
        tcp->Arrange(-2);
        // Only TCP/IP's own row: the other method of this platform has no settings here, and
        // a frame shared by two rows would be greyed by whichever of them is not chosen.
        methodFrames[0] = tcp;
    }
    closePage(page, outer);
    // Needs the finished method map and the frame stored in methodFrames above, so it closes the
    // building of the page.
    communicationRadioBox();
}

void DPreferencesDialog::addPageRestore(int index)
{
    optCommonGuiData &d = *data;
    MotifLineForm *outer = nullptr;
    MotifLineForm *page = openPage(notebook, index, 15432, outer);
    MotifLineForm *inner = nullptr;
    auto *frame = new MotifBorderLineForm(page, "res24320", 'C', 15433, inner);
    *page += frame;
    replace = new MotifRadioBox(inner, "replaceBox", restore_exist_radio_box_cb, this, 'C');
    replace->addRadioButton("res24320", 15434);
    replace->addRadioButton("res24320", 15435);
    replace->addRadioButton("res24320", 15436);
    // The stored value is the button's index. Anything outside 0 to 2 falls back to the first
    // button, so 7 selects button 0.
    replace->setActiveButton(d.replaceRadio >= 0 && d.replaceRadio <= 2 ? d.replaceRadio : 0);
    *inner += replace;
    MotifLineForm *row = dAddRow(inner, "readOnlyRow");
    row->addCharSpace(1);
    replaceReadOnly = check(row, "res24304", 15437, d.replaceReadOnly);
    row->Arrange(-2);
    inner->Arrange(-2);
    frame->Arrange(-2);
    closePage(page, outer);
    restoreRadioBox();
}

void DPreferencesDialog::addPageNLS(int index)
{
    optCommonGuiData &d = *data;
    MotifLineForm *outer = nullptr;
    MotifLineForm *page = openPage(notebook, index, 15972, outer);
    // Builds one labelled menu row on this page. Each entry's id is its position in texts, and
    // that id is what the record stores, so inserting or reordering entries changes the meaning of
    // values already saved. New entries belong at the end.
    auto menu = [&](const char *labelName, int labelMsg, const char *name, std::initializer_list<int> texts, int value) {
        MotifLineForm *row = labelled(page, labelName, labelMsg);
        auto *m = new MotifOptionMenu(row, name, "");
        int id = 0;
        for (int t : texts)
            m->addOption(t, id++);
        m->setActualOption(value);
        *row += m;
        done(row);
        return m;
    };
    // The ids follow this list and not the message numbers: entry 7 is 15981, and entry 8 is
    // 15959.
    language = menu("NLS-label1", 15973, "res24951",
                    {15974, 15975, 15976, 15977, 15978, 15979, 15980, 15981, 15959, 15958, 15957}, d.language);
    numberFormat = menu("NLS-label2", 15993, "res24955", {15994, 15995, 15996, 15997, 15998}, d.numberFormat);
    dateFormat = menu("NLS-label3", 15982, "res24953", {15983, 15984, 15985, 15986, 15987}, d.dateFormat);
    timeFormat = menu("NLS-label4", 15988, "res24954", {15989, 15990, 15991, 15992}, d.timeFormat);
    closePage(page, outer);
}

namespace {
void readMenu(MotifOptionMenu *m, int32 &field)
{
    // The preset of -1 keeps the field unchanged if the menu reports no entry. With five entries,
    // ids 0 to 4 are stored; a 5 fails the test below and the old value stays.
    int id = -1;
    m->getActualOption(nullptr, 0, &id);
    // An entry outside the menu keeps the value (the sixth number format).
    if (id >= 0 && id < m->getOptionCount())
        field = id;
}
// The counterpart of showLog: a field added to one needs its line in the other, or edits to it are
// lost or never shown.
void readLog(const DPrefsLogWidgets &w, optLogFrame &f)
{
    readPath(w.name, f.pathFileName, 1280);
    f.pruned = w.pruned->getState() ? 1 : 0;
    f.retentionDays = w.days->getInt();
    f.save = w.save->getState() ? 1 : 0;
}
void showLog(const DPrefsLogWidgets &w, const optLogFrame &f)
{
    w.name->setFilename(f.pathFileName);
    w.pruned->setState(char(f.pruned ? 1 : 0));
    w.days->setInt(f.retentionDays);
    w.save->setState(char(f.save ? 1 : 0));
}
}  // namespace

// Overwrites the record in place and does nothing when there is none. The menus and the
// communication method are exceptions to the plain copying: they leave the old value alone when
// the widget gives no usable choice.
void DPreferencesDialog::getValuesFromWidgets()
{
    if (!data)
        return;
    optCommonGuiData &d = *data;
    // One scratch buffer serves all the text fields in turn, so it must stay larger than the
    // longest read, 1280. The size passed to stringNCopy must not exceed the record's own field;
    // these sizes are literals and have to be kept in step by hand.
    char text[1300];
    nodeName->getText(text, 65);
    stringNCopy(d.nodeName, 65, text);
    d.promptBeforeMount = promptBeforeMount->getState() ? 1 : 0;
    readPath(bookReader, d.bookReader, 1280);
    d.kBytesPerTrans = kBytesPerTrans->getInt();
    readLog(errorLog, d.errorLog);
    // Any answer other than button 1, including no active button, is stored as mode 0.
    d.scheduleMode = scheduleMode->getActiveButton() == 1 ? 1 : 0;
    d.queryHours = queryHours->getInt();
    tcpClientAddress->getText(text, 65);
    stringNCopy(d.tcpClientAddress, 65, text);
    d.tcpClientPort = tcpClientPort->getInt();
    d.retryPeriod = retryPeriod->getInt();
    d.maxCmdRetries = maxCmdRetries->getInt();
    postScheduleCmd->getText(text, 1280);
    stringNCopy(d.postScheduleCmd, 1280, text);
    preScheduleCmd->getText(text, 1280);
    stringNCopy(d.preScheduleCmd, 1280, text);
    readLog(schedLog, d.schedLog);
    d.compress = compress->getState() ? 1 : 0;
    d.continueCompress = continueCompress->getState() ? 1 : 0;
    d.memoryEfficient = memoryEfficient->getState() ? 1 : 0;
    d.retryFile = retryFile->getInt();
    // Translates the button number back to its protocol row. When no method was available,
    // methodButtons is 0, the test fails for every index, and the stored protocol survives.
    int active = method->getActiveButton();
    if (active >= 0 && active < methodButtons)
        d.protocol = methodMap[active];
    d.restartDuration = restartDuration->getInt();
    d.restartInterval = restartInterval->getInt();
    d.useLargeBuffers = useLargeBuffers->getState() ? 1 : 0;
    if (d.methodAvailable[0]) {
        d.tcpBufferSize = tcpBufferSize->getInt();
        d.tcpPort = tcpPort->getInt();
        tcpServerAddress->getText(text, 64);
        stringNCopy(d.tcpServerAddress, 64, text);
        d.tcpWindowSize = tcpWindowSize->getInt();
        d.tcpNoDelay = tcpNoDelay->getState() ? 1 : 0;
    }
    int r = replace->getActiveButton();
    // An index outside 0 to 2, such as -1 for no active button, is stored as 0.
    d.replaceRadio = r >= 0 && r <= 2 ? r : 0;
    d.replaceReadOnly = replaceReadOnly->getState() ? 1 : 0;
    readMenu(language, d.language);
    readMenu(numberFormat, d.numberFormat);
    readMenu(dateFormat, d.dateFormat);
    readMenu(timeFormat, d.timeFormat);
}

// The reverse of getValuesFromWidgets, for a record that changed after the pages were built. It
// sets values only; the ranges given to the number fields at construction are not renewed.
void DPreferencesDialog::setValuesToWidgets()
{
    if (!data)
        return;
    const optCommonGuiData &d = *data;
    nodeName->setText(d.nodeName);
    promptBeforeMount->setState(char(d.promptBeforeMount ? 1 : 0));
    bookReader->setFilename(d.bookReader);
    kBytesPerTrans->setInt(d.kBytesPerTrans);
    showLog(errorLog, d.errorLog);
    scheduleMode->setActiveButton(d.scheduleMode == 1 ? 1 : 0);
    queryHours->setInt(d.queryHours);
    tcpClientAddress->setText(d.tcpClientAddress);
    tcpClientPort->setInt(d.tcpClientPort);
    retryPeriod->setInt(d.retryPeriod);
    maxCmdRetries->setInt(d.maxCmdRetries);
    postScheduleCmd->setText(d.postScheduleCmd);
    preScheduleCmd->setText(d.preScheduleCmd);
    showLog(schedLog, d.schedLog);
    compress->setState(char(d.compress ? 1 : 0));
    continueCompress->setState(char(d.continueCompress ? 1 : 0));
    memoryEfficient->setState(char(d.memoryEfficient ? 1 : 0));
    retryFile->setInt(d.retryFile);
    // If the protocol has no button, nothing is set and the button already active stays active. A
    // later getValuesFromWidgets would then store that button's row.
    for (int i = 0; i < methodButtons; i++)
        if (methodMap[i] == d.protocol)
            method->setActiveButton(i);
    restartDuration->setInt(d.restartDuration);
    restartInterval->setInt(d.restartInterval);
    useLargeBuffers->setState(char(d.useLargeBuffers ? 1 : 0));
    if (d.methodAvailable[0]) {
        tcpBufferSize->setInt(d.tcpBufferSize);
        tcpPort->setInt(d.tcpPort);
        tcpServerAddress->setText(d.tcpServerAddress);
        tcpWindowSize->setInt(d.tcpWindowSize);
        tcpNoDelay->setState(char(d.tcpNoDelay ? 1 : 0));
    }
    replace->setActiveButton(d.replaceRadio);
    replaceReadOnly->setState(char(d.replaceReadOnly ? 1 : 0));
    language->setActualOption(d.language);
    numberFormat->setActualOption(d.numberFormat);
    dateFormat->setActualOption(d.dateFormat);
    timeFormat->setActualOption(d.timeFormat);
    // These three run after all the radio buttons have been set, so they work from the new choices
    // and not from the previous ones.
    restoreRadioBox();
    scheduleRadioBox();
    communicationRadioBox();
}
