// The restore and retrieve statistics sink fed with synthetic engine events: counts, flags and answers of every id, the percent threshold, skip, disk full, the file-exists and access-denied prompts (their local side from the destination) and the re-open texts.
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/run/dcgreststat.h"
#include "common/ba/restobj.h"
#include "common/fio/fioattr.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "test/client/comgui/comguifix.h"
#include "test/client/comgui/restfakes.h"

namespace {
// Feeds restore events to a DcgRestoreStats and checks what comes out on three sides: the answer
// returned to the engine, the counters and texts in its status, and the updates that reach a fake
// activity window. SetUp wires the sink to that window and fills one callback record, which send()
// passes along with an event id. Tests change fields of that record or of its attribute block
// between events, and a changed field stays for later events. Counters also run on within a test
// until cgInitRestoreStatus is called, so the order of events and table rows matters. Dialog
// answers are scripted in advance, and a 101 queued in the window's answers acts as the user's
// stop.
class RestoreStatsTest : public GuiLogicTest {
protected:
    RestWindows *factory = nullptr;
    RestPrompts *scripted = nullptr;
    // Both the controller and the sink are given its address, so it is a plain member: it outlives
    // the deletes in TearDown.
    InformSink parent;
    DcgActivityController *activity = nullptr;
    DcgRestoreStats *stats = nullptr;
    rCallBackData data{};
    Attrib attrib{};
    std::string destDir;

    void SetUp() override
    {
        GuiLogicTest::SetUp();
        // The fake factory must exist before the activity window is created, because the window is
        // later reached through lastRest.
        factory = new RestWindows;
        scripted = new RestPrompts;
        activity = new DcgActivityController(&parent);
        activity->cgCreateActivityWindow(ACTIVITY_RESTORE_KIND, nullptr);
        // If this fails, the test body is skipped but TearDown still runs; stats is then still
        // nullptr and deleting it does nothing.
        ASSERT_NE(nullptr, factory->lastRest);
        stats = new DcgRestoreStats(&parent, nullptr, RSTAT_OP_RESTORE, 1, nullptr);
        // The starting text is set before the view is attached, so the update sent by attaching
        // already carries it.
        stats->cgInitRestoreStatus(15183);
        stats->cgSetActivityView(activity);
        destDir = path("dest");
        mkdir(destDir.c_str(), 0700);
        // The server's names and the local destination differ, as in a restore elsewhere.
        data.fsID = 7;
        data.path = "/home/user";
        data.name = "/report.txt";
        // Only a pointer into the fixture's dir string is stored, so dir must not be changed while
        // events are sent.
        data.destFs = dir.c_str();
        data.destPath = "/dest";
        data.destName = "/report.txt";
        attrib.size = 100;
        // The record points to the member, so a test that sets attrib.size changes what the next
        // event reports.
        data.attrib = &attrib;
        data.replaceShown = RM_REPLACE_PROMPT;
    }
    void TearDown() override
    {
        // The sink goes before the controller it was attached to, and the base fixture is torn
        // down last.
        delete stats;
        delete activity;
        delete scripted;
        delete factory;
        GuiLogicTest::TearDown();
    }
    FakeRestActivityWindow *win() { return factory->lastRest; }
    int send(int id, int rc = 0, uint64 bytes = 0, double micros = 0, int kind = 0)
    {
        return stats->cgRestStatusCallbackRoutine(id, &data, rc, bytes, micros, kind);
    }
    // Calling back() needs at least one update; attaching in SetUp has already produced it.
    unsigned lastFlags() { return win()->updates.back().flags; }
    const DcgRestoreStatus &shown() { return win()->updates.back().record; }
    // Reads the sink directly, while shown() reads the record of the last update, so a change made
    // without an update is visible only here.
    const DcgRestoreStatus &now() { return stats->cgGetStatus(); }
    std::string text(unsigned msgno) { return nlmessage(msgno); }
    // A modification time as the prompt shows it.
    static std::string modified(time_t when)
    {
        Attrib a{};
        a.dep.mtime = when;
        nfDate d{};
        char t[DATE_STRING_SIZE];
        fioAttrToNfdate(&a, &d, 1);
        // The text becomes a std::string before the local buffer goes out of scope.
        return dateNfDateToString(&d, t);
    }
};
}  // namespace

TEST_F(RestoreStatsTest, AttachingShowsEveryFieldAndTheStartingText)
{
    ASSERT_EQ(1u, win()->updates.size());
    // 0x6fff is 0x4000, 0x2000 and the low twelve bits. Bit 0x1000, which the restoring event
    // sets, is not part of it.
    EXPECT_EQ(0x6fffu, lastFlags());
    EXPECT_EQ(text(15183), shown().statusText);
    EXPECT_EQ(RSTAT_OP_RESTORE, win()->operation);
}

TEST_F(RestoreStatsTest, CountsFlagsAndAnswersOfEachEvent)
{
    struct Case {
        int id;
        int rc;
        // The low bits follow the counters: 0x1 processed, 0x2 last error, 0x4 restored, 0x8
        // failed. RN_RESTORED gives 0x1 + 0x4 = 0x5 and RN_FAILED 0x1 + 0x2 + 0x8 = 0xb.
        // RN_DATA_UNAVAILABLE gives 0xa, without 0x1, because processed stays at 2 while failed
        // rises.
        unsigned flags;     // of the last update; 0: no update
        int answer;
        // Running totals after the row, not changes made by it; inserting or moving a row shifts
        // the numbers below it.
        uint32_t processed, restored, failed;
    } const cases[] = {
        {RN_START, 0, 0x4000, 140, 0, 0, 0},
        {RN_RESTORING, 0, 0x53e0, 140, 0, 0, 0},    // the first object: the restoring text
        {RN_RESTORING, 0, 0x13e0, 140, 0, 0, 0},    // already restoring: no new text
        {RN_RESTORED, 0, 0x5, 140, 1, 1, 0},
        {RN_FAILED, 8, 0xb, 140, 2, 1, 1},
        {RN_DATA_UNAVAILABLE, RC_DATA_UNAVAILABLE, 0xa, 140, 2, 1, 2},
        {RN_FILE_READONLY, 106, 0xb, 142, 3, 1, 3},
        {RN_SIZE_EXCEEDED, 166, 0xb, 140, 4, 1, 4},
        {RN_WAIT_FOR_FILES, 0, 0x4000, 140, 4, 1, 4},
        {RN_FINISHED, 0, 0, 140, 4, 1, 4},
        {RN_DIR_REST, 0, 0, 140, 4, 1, 4},
        {RN_FILES_PROCESSED, 0, 0, 140, 4, 1, 4},
        {RN_NULL_SYMLINK, 0, 0, 140, 4, 1, 4},
        {99, 0, 0, 140, 4, 1, 4},
        {RN_WAIT_MSG, 0, 0, 140, 4, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id);
        size_t before = win()->updates.size();
        EXPECT_EQ(c.answer, send(c.id, c.rc));
        if (c.flags) {
            ASSERT_EQ(before + 1, win()->updates.size());
            EXPECT_EQ(c.flags, lastFlags());
        } else {
            EXPECT_EQ(before, win()->updates.size());
        }
        EXPECT_EQ(c.processed, now().processed);
        EXPECT_EQ(c.restored, now().restored);
        EXPECT_EQ(c.failed, now().failed);
    }
    // RN_WAIT_FOR_FILES is the last row whose update carries the status bit 0x4000; the ignored
    // events after it leave the text alone.
    EXPECT_EQ(text(15184), std::string(now().statusText));
    // The names shown are the local destination's.
    EXPECT_EQ(dir, std::string(now().dirText));
    EXPECT_EQ("/dest", std::string(now().pathText));
    EXPECT_EQ("/report.txt", std::string(now().fileText));
    // Every failure is listed under the local name.
    std::vector<std::string> log;
    FakeFailedList view(&log);
    view.ciInitListView(stats->cgGetFailedList());
    // One row for each of the four failures, although they all name the same object: repeated
    // names are not merged.
    ASSERT_EQ(4u, view.rows.size());
    for (const std::string &row : view.rows)
        EXPECT_EQ(dir + "/dest/report.txt", row);
    EXPECT_STRNE("", now().lastError);
}

TEST_F(RestoreStatsTest, AWaitMessageShowsTheAfterWaitTextUntilTheNextOtherEvent)
{
    send(RN_RESTORING);
    send(RN_WAIT_MSG);
    send(RN_RESTORING);
    EXPECT_EQ(text(15181), std::string(now().statusText));
    EXPECT_EQ(RSTAT_PHASE_AFTER_WAIT, stats->cgGetPhase());
    // The next event is expected to send two updates. Remembering the index lets the first be
    // checked, since lastFlags() sees only the second.
    size_t before = win()->updates.size();
    send(RN_RESTORED);
    // The status goes back first, then the event's own update.
    ASSERT_EQ(before + 2, win()->updates.size());
    EXPECT_EQ(0x4000u, win()->updates[before].flags);
    EXPECT_EQ(text(15180), std::string(now().statusText));
}

TEST_F(RestoreStatsTest, PercentOnlyForObjectsOfAtLeast32767Bytes)
{
    struct Case {
        uint64 size;
        bool percent;
        // The percent is cut off, not rounded: 32767 / 2 = 16383 bytes, and 16383 * 100 / 32767 =
        // 49.998 gives 49. The 0 in the following row also shows that the percent of the previous
        // object is not carried over.
        int shownPercent;
    } const cases[] = {{32767, true, 49}, {32766, false, 0}, {0, false, 0}, {1 << 22, true, 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        attrib.size = c.size;
        send(RN_RESTORING);
        send(RN_WAKEUP, 0, c.size / 2, 1000, 1);
        EXPECT_EQ(c.percent, (lastFlags() & RSTAT_PERCENT) != 0);
        EXPECT_EQ(c.shownPercent, shown().percent);
        EXPECT_TRUE(lastFlags() & RSTAT_BYTES);
    }
    // Expanded bytes move the percent, not the transfer figures.
    attrib.size = 1 << 20;
    send(RN_RESTORING);
    // Taken after the new object starts, so the check does not depend on what the loop above left
    // in the byte count.
    uint64_t bytes = now().bytes;
    send(RN_WAKEUP, 0, 1 << 19, 0, 2);
    EXPECT_EQ(bytes, now().bytes);
    EXPECT_EQ(50, now().percent);
    EXPECT_EQ(unsigned(RSTAT_ELAPSED | RSTAT_PERCENT), lastFlags());
}

TEST_F(RestoreStatsTest, SkipIsAskedOnlyWhileDataArriveAndAnsweredWithTheNextData)
{
    char name[] = "report.txt";
    attrib.size = 1 << 20;
    send(RN_RESTORING);
    // No data have arrived for this object yet, so the button returns 0 without opening a
    // question.
    EXPECT_EQ(0, stats->cgHandleSkipButton(name, 1));
    EXPECT_TRUE(scripted->shown.empty());
    send(RN_WAKEUP, 0, 4096, 100, 1);
    scripted->push(0);
    EXPECT_EQ(0, stats->cgHandleSkipButton(name, 1));
    ASSERT_EQ(1u, scripted->shown.size());
    EXPECT_EQ(4, scripted->shown[0].kind);
    EXPECT_NE(std::string::npos, scripted->shown[0].text.find("report.txt"));
    // The title is the skip text upper-cased.
    std::string title = text(15153);
    for (char &ch : title)
        ch = char(toupper((unsigned char)ch));
    EXPECT_EQ(title, scripted->shown[0].title);
    EXPECT_EQ(140, send(RN_WAKEUP, 0, 4096, 100, 1));
    scripted->push(1);
    EXPECT_EQ(159, stats->cgHandleSkipButton(name, 1));
    // The accepted skip is handed to the engine once; the following data event is answered with
    // 140 again.
    EXPECT_EQ(159, send(RN_WAKEUP, 0, 4096, 100, 1));
    EXPECT_EQ(140, send(RN_WAKEUP, 0, 4096, 100, 1));
}

TEST_F(RestoreStatsTest, TheSkipQuestionSaysWhatASkipLeaves)
{
    char name[] = "x";
    struct Case {
        hvBool_t prompt;
        bool promptShown;
        unsigned msgno;
    } const cases[] = {{1, false, 15192}, {1, true, 15193}, {0, false, 15198}, {0, true, 15198}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msgno);
        // Clears what the previous row left, such as the file-exists event of the second row,
        // which would change the wording expected in a later one.
        stats->cgInitRestoreStatus(15183);
        send(RN_START);
        if (c.promptShown) {
            // With this mode the event is answered without a dialog, so it is the event itself
            // that moves the wording from 15192 to 15193.
            data.replaceShown = RM_REPLACE_NO;
            send(RN_FILE_EXISTS);
        }
        // One byte is enough: without arriving data the skip question would not be asked.
        send(RN_WAKEUP, 0, 1, 1, 1);
        scripted->shown.clear();
        scripted->push(0);
        stats->cgHandleSkipButton(name, c.prompt);
        ASSERT_EQ(1u, scripted->shown.size());
        char expected[NL_MSGTEXT_SIZE];
        nlsprintf(expected, c.msgno, "x");
        EXPECT_EQ(expected, scripted->shown[0].text);
    }
}

TEST_F(RestoreStatsTest, ASecondDiskFullIsAnsweredWithoutCountingIt)
{
    EXPECT_EQ(111, send(RN_DISK_FULL, RC_NO_SPACE));
    EXPECT_EQ(1u, now().failed);
    EXPECT_EQ(1u, now().processed);
    size_t updates = win()->updates.size();
    EXPECT_EQ(111, send(RN_DISK_FULL, RC_NO_SPACE));
    EXPECT_EQ(1u, now().failed);
    EXPECT_EQ(1u, now().processed);
    EXPECT_EQ(updates, win()->updates.size());
    EXPECT_EQ(1u, stats->cgGetFailedList()->count);
    // After a stop the engine is told to stop.
    win()->answers.push_back(101);
    send(RN_RESTORED);
    EXPECT_TRUE(stats->cgStoppedByUser());
    EXPECT_EQ(101, send(RN_DISK_FULL, RC_NO_SPACE));
}

TEST_F(RestoreStatsTest, FileExistsByReplaceMode)
{
    struct Case {
        uint8 mode;
        int answer;
        // Answer 142 counts the object as processed at once, while 141 leaves the count alone. A
        // mode of 0 behaves like RM_REPLACE_NO.
        uint32_t processed;
        bool asked;
    } const cases[] = {
        {RM_REPLACE_YES, 141, 0, false}, {RM_REPLACE_ALL, 141, 0, false},
        {RM_REPLACE_NO, 142, 1, false},  {0, 142, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        stats->cgInitRestoreStatus(15183);
        scripted->dialogs.clear();
        data.replaceShown = c.mode;
        EXPECT_EQ(c.answer, send(RN_FILE_EXISTS, RC_FILE_EXISTS));
        EXPECT_EQ(c.processed, now().processed);
        EXPECT_EQ(c.asked, !scripted->dialogs.empty());
    }
}

TEST_F(RestoreStatsTest, FileExistsPromptShowsTheLocalFileThatExistsAndTheServersName)
{
    // The file that exists is the destination; the server's place does not exist here at all.
    spit(destDir + "/report.txt", std::string(5000, 'x'));
    // Two different modification times, so each side must show its own.
    const time_t localTime = 1700000000, serverTime = 1600000000;
    // utimensat takes the access time first and the modification time second; only the second is
    // shown in the prompt.
    struct timespec times[2] = {{localTime, 0}, {localTime, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, (destDir + "/report.txt").c_str(), times, 0));
    attrib.size = 123456;
    attrib.dep.mtime = serverTime;
    struct Case {
        int dialog;
        int answer;
        // Running total: 141 and 904 leave it at 0, then 142, 905 and 101 each add one, ending at
        // 3.
        uint32_t processed;
    } const cases[] = {{141, 141, 0}, {904, 904, 0}, {142, 142, 1}, {905, 905, 2}, {101, 101, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        RestAnswer a;
        a.rc = c.dialog;
        scripted->rest.push_back(a);
        EXPECT_EQ(c.answer, send(RN_FILE_EXISTS, RC_FILE_EXISTS));
        EXPECT_EQ(c.processed, now().processed);
    }
    // Five events bring five dialogs: even after 904 or 905 the sink asks again as long as
    // replaceShown stays at RM_REPLACE_PROMPT.
    ASSERT_EQ(5u, scripted->fileExists.size());
    const ShownFileExists &f = scripted->fileExists[0];
    EXPECT_EQ("report.txt", f.fileName);
    EXPECT_EQ(dir + "/dest", f.localDir);
    // 5000 / 1024 = 4.88, so the size is scaled by 1024; scaling by 1000 would give 5.
    EXPECT_NE(std::string::npos, f.localSize.find("4.88")) << f.localSize;
    EXPECT_EQ(modified(localTime), f.localDate);
    EXPECT_EQ("/home/user/report.txt", f.serverName);
    EXPECT_NE(f.localSize, f.serverSize);
    EXPECT_EQ(modified(serverTime), f.serverDate);
    EXPECT_FALSE(f.accessDenied);
    // A Stop pressed meanwhile wins over the dialog's answer.
    RestAnswer a;
    a.rc = 142;
    scripted->rest.push_back(a);
    win()->answers.push_back(101);
    EXPECT_EQ(101, send(RN_FILE_EXISTS, RC_FILE_EXISTS));
    // Without the local file both local texts say so.
    data.destName = "/missing";
    // The stop recorded above does not suppress the prompt; the dialog still opens and takes this
    // 142.
    scripted->rest.push_back(a);
    send(RN_FILE_EXISTS, RC_FILE_EXISTS);
    EXPECT_EQ(text(15662), scripted->fileExists.back().localSize);
    EXPECT_EQ(text(15662), scripted->fileExists.back().localDate);
}

TEST_F(RestoreStatsTest, AccessDeniedAsksWithTheProtectedWordingUnlessSuppressed)
{
    struct Case {
        uint32 suppressed;
        int dialog;
        // Differs from the file-exists prompt: a dialog result of 141 becomes 143 and 142 becomes
        // 144, while 904, 905 and 101 pass through unchanged.
        int answer;
        bool counted;
    } const cases[] = {
        {1, 0, 144, true}, {0, 141, 143, false}, {0, 142, 144, true},
        {0, 904, 904, false}, {0, 905, 905, true}, {0, 101, 101, true},
    };
    uint32_t failed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.suppressed << " " << c.dialog);
        data.skipAccessDenied = c.suppressed;
        size_t asked = scripted->fileExists.size();
        // An answer is queued only when a dialog is expected; a leftover one would be taken by the
        // next row.
        if (!c.suppressed) {
            RestAnswer a;
            a.rc = c.dialog;
            scripted->rest.push_back(a);
        }
        EXPECT_EQ(c.answer, send(RN_ACCESS_DENIED, RC_ACCESS_DENIED));
        EXPECT_EQ(asked + (c.suppressed ? 0 : 1), scripted->fileExists.size());
        if (!c.suppressed) {
            EXPECT_TRUE(scripted->fileExists.back().accessDenied);
        }
        failed += c.counted ? 1 : 0;
        EXPECT_EQ(failed, now().failed);
        // The same flags come with rows that count no failure, so 0x8 here does not prove that the
        // failed count moved.
        EXPECT_EQ(0xbu, lastFlags());
    }
}

TEST_F(RestoreStatsTest, MountPromptAndRestartQuestionAnswerTheEngine)
{
    scripted->mountAnswers.push_back(909);
    data.volume = "VOL1";
    data.devClass = "TAPE";
    EXPECT_EQ(909, send(RN_WAIT));
    EXPECT_EQ(std::vector<std::string>{"mount"}, scripted->dialogs);
    scripted->push(1);
    EXPECT_EQ(143, send(RN_RESTART_NOT_POSSIBLE, 37));
    scripted->push(0);
    EXPECT_EQ(101, send(RN_RESTART_NOT_POSSIBLE, 37));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{5145, 5145}), scripted->messages());
}

TEST_F(RestoreStatsTest, ReopenPhasesShowTheirTexts)
{
    char attempt[] = "00:30";
    data.reconnText = attempt;
    struct Case {
        int id;
        unsigned status;
        // Row order matters: the third row sets an error text, the fourth clears it and so reports
        // 0x4002, and the fifth finds it already empty and reports only 0x4000.
        int lastError;     // 0: empty, -1: unchanged
        unsigned flags;
    } const cases[] = {
        {RN_REOPEN_FIRST, 15187, 15188, 0x4002},
        {RN_REOPEN_FIRST + 1, 0, -1, 0x4020},
        {RN_REOPEN_FIRST + 2, 15190, 15191, 0x4002},
        {RN_REOPEN_FIRST + 3, 15190, 0, 0x4002},
        {RN_REOPEN_FIRST + 4, 15190, 0, 0x4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(140, send(c.id));
        EXPECT_EQ(c.flags, lastFlags());
        // A status of 0 marks the text built from reconnText, which cannot be compared with a bare
        // message; it is checked after the loop.
        if (c.status) {
            EXPECT_EQ(text(c.status), std::string(now().statusText));
        }
        if (c.lastError > 0) {
            EXPECT_EQ(text(unsigned(c.lastError)), std::string(now().lastError));
        } else if (c.lastError == 0) {
            EXPECT_STREQ("", now().lastError);
        }
    }
    EXPECT_EQ(RSTAT_PHASE_REOPEN, stats->cgGetPhase());
    send(RN_REOPEN_FIRST + 1);
    EXPECT_NE(std::string::npos, std::string(now().statusText).find("00:30"));
}

TEST_F(RestoreStatsTest, FinalStatsShowCompleteOrStopped)
{
    stats->cgFinalStats();
    // 0x41e1 is the status text 0x4000, the group 0x1e0 and the processed count 0x1.
    EXPECT_EQ(0x41e1u, lastFlags());
    EXPECT_EQ(text(15185), std::string(shown().statusText));
    win()->answers.push_back(101);
    send(RN_RESTORED);
    // The same call now ends with the other text, because the 101 received with the last event
    // marked the run as stopped.
    stats->cgFinalStats();
    EXPECT_EQ(text(15186), std::string(shown().statusText));
}
