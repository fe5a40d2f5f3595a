// The backup and archive statistics sink fed with synthetic engine events: the fields and flags of every id, the path refreshes, the percent scale, the failed list, skip, wait and the ids it ignores.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/run/dcgbackstat.h"
#include "common/ba/baobj.h"
#include "common/ba/txnlist.h"
#include "common/cu/cuspec.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "client/comgui/tree/dcgrecords.h"
#include "common/ut/hvlnklst.h"
#include "test/client/comgui/comguifix.h"
#include "test/client/comgui/runfakes.h"

namespace {
// Drives the statistics sink the way the engine would, by calling its callback with an id and a
// record, and checks what comes out at three places: the callback's answer, the update the fake
// window received and the sink's own counts. An answer of 140 lets the engine go on, and other
// values carry a stop, a skip or a mount reply. The sink keeps its phase, totals and failed list
// from one event to the next, so the order of events within a test matters. Setup already attaches
// the window, which causes a first update.
class BackupStatsTest : public GuiLogicTest {
protected:
    RunWindows *factory = nullptr;
    ScriptedPrompts *scripted = nullptr;
    InformSink parent;
    DcgActivityController *activity = nullptr;
    DcgBackupStats *stats = nullptr;
    fileSpec_t *spec = nullptr;
    // Shared by the events of a test: fields set for one send stay set for the next.
    TxnBlock block{};

    void SetUp() override
    {
        GuiLogicTest::SetUp();
        factory = new RunWindows;
        scripted = new ScriptedPrompts;
        activity = new DcgActivityController(&parent);
        activity->cgCreateActivityWindow(ACTIVITY_BACKUP_KIND, nullptr);
        // win() uses this pointer unchecked, so setup stops here if no window was made.
        ASSERT_NE(nullptr, factory->last);
        stats = new DcgBackupStats(&parent, nullptr, STAT_OP_BACKUP, 1);
        // Before the view is attached, because attaching sends the record to the window at once.
        stats->cgInitBackupStatus();
        stats->cgSetActivityView(activity);
        spec = fmNewFileSpec("/data", "/dir", "/file.txt");
        // The block only borrows the file specification; the fixture frees it in TearDown.
        block.fileSpec = spec;
        block.kind = TXN_KIND_FILE;
    }
    void TearDown() override
    {
        // Users go before what they use: the sink holds the activity view, and the activity's
        // window reports to the factory.
        delete stats;
        delete activity;
        fmDeleteFileSpec(spec);
        delete scripted;
        delete factory;
        GuiLogicTest::TearDown();
    }
    FakeActivityWindow *win() { return factory->last; }
    // Without a record the fixture's block is sent. Timer reports and preparation statuses have
    // record types of their own and must be passed explicitly.
    int send(int id, void *record = nullptr) { return stats->cgBackStatusCallbackRoutine(uint16(id), record ? record : &block); }
    // back() needs at least one update, which the attaching in SetUp provides.
    unsigned lastFlags() { return win()->updates.back().flags; }
    const DcgBackupStatus &shown() { return win()->updates.back().record; }
    std::string text(unsigned msgno) { return nlmessage(msgno); }
};
}  // namespace

TEST_F(BackupStatsTest, AttachingShowsEveryFieldAndTheFirstStatus)
{
    ASSERT_EQ(1u, win()->updates.size());
    EXPECT_EQ(BSTAT_ALL, lastFlags());
    // The low twenty bits without 0x1000. That bit does occur in the update of a started object.
    EXPECT_EQ(0xfefffu, unsigned(BSTAT_ALL));
    EXPECT_EQ(text(15183), shown().statusText);
    EXPECT_EQ(STAT_OP_BACKUP, win()->operation);
}

TEST_F(BackupStatsTest, FlagsAndCountsOfEachEvent)
{
    // The rows run in order on one sink and build on each other. The two starts differ by 0x10000,
    // the status bit, as only the first changes the phase. Commits share bit 0x1 and add one for
    // their kind, such as 0x2 for expire or 0x80000 for a deletion; the unknown kind 99 adds none.
    // Bit 0x4000 for compression is missing until bytes have been counted, then also comes with
    // the symlink that has none itself.
    struct Case {
        int id;
        int kind;
        uint64 read, sent;
        int rc;
        unsigned flags;
        int answer;
    } const cases[] = {
        {TXN_NOTIFY_SPARSEDIR, 0, 0, 0, 0, 0x1e1 | BSTAT_STATUS, 140},   // first inspected: refresh and status
        {TXN_NOTIFY_START, 0, 0, 0, 0, 0x113e0, 140},                    // first start: status
        {TXN_NOTIFY_START, 0, 0, 0, 0, 0x13e0, 140},                     // already sending
        {TXN_NOTIFY_COMMITTED, TXN_KIND_FILE, 0, 0, 0, 0x5, 140},        // no bytes: no compression
        {TXN_NOTIFY_COMMITTED, TXN_KIND_FILE, 1000, 400, 0, 0x4005, 140},
        {TXN_NOTIFY_COMMITTED, TXN_KIND_SYMLINK, 0, 0, 0, 0x4005, 140},
        {TXN_NOTIFY_COMMITTED, TXN_KIND_EXPIRE, 0, 0, 0, 0x3, 140},
        {TXN_NOTIFY_COMMITTED, TXN_KIND_ARCHDEL, 0, 0, 0, 0x80001, 140},
        {TXN_NOTIFY_COMMITTED, TXN_KIND_REBIND, 0, 0, 0, 0x40001, 140},
        {TXN_NOTIFY_COMMITTED, TXN_KIND_UPDATTR, 0, 0, 0, 0x20001, 140},
        {TXN_NOTIFY_COMMITTED, TXN_KIND_UPDATTR_VARIANT, 0, 0, 0, 0x20001, 140},
        {TXN_NOTIFY_COMMITTED, 99, 0, 0, 0, 0x1, 140},
        {TXN_NOTIFY_FAILED, 0, 0, 0, 8, 0x8009, 140},
        {TXN_NOTIFY_FAILED, 0, 0, 0, RC_EXCLUDED, 0x1, 140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " kind " << c.kind << " rc " << c.rc);
        block.kind = c.kind;
        block.bytesRead = c.read;
        block.bytesSent = c.sent;
        block.rc = c.rc;
        size_t before = win()->updates.size();
        EXPECT_EQ(c.answer, send(c.id));
        // Exactly one update for each event, so lastFlags() below belongs to this row.
        ASSERT_EQ(before + 1, win()->updates.size());
        EXPECT_EQ(c.flags, lastFlags());
    }
    const DcgBackupStatus &s = stats->cgGetStatus();
    EXPECT_EQ(1u, s.inspected);
    // Two files and the symlink; expire, rebind and attribute updates have their own counters.
    EXPECT_EQ(3u, s.backedUp);
    EXPECT_EQ(1u, s.expired);
    EXPECT_EQ(1u, s.deleted);
    EXPECT_EQ(1u, s.rebound);
    // Both attribute kinds go into the same counter.
    EXPECT_EQ(2u, s.updated);
    // 185 is neither counted nor listed, but it is the last error now.
    EXPECT_EQ(1u, s.failed);
    // 1000 bytes read and 400 sent: 600 of 1000 saved is 60 percent.
    EXPECT_EQ(60, s.compression);
    EXPECT_EQ(1000u, s.objectBytes);
    EXPECT_STRNE("", s.lastError);
    // Still the text from the first start: commits and failures leave the status alone.
    EXPECT_EQ(text(15180), s.statusText);
    EXPECT_EQ("/data", std::string(s.dirText));
    EXPECT_EQ("/dir", std::string(s.pathText));
    EXPECT_EQ("/file.txt", std::string(s.fileText));
}

TEST_F(BackupStatsTest, EachTransactionsInspectingAndSendingShowTheirStatusOnce)
{
    // A run of small files alternates the two phases with every transaction: each change is one
    // update with its status text, and the objects within a phase carry no status.
    for (int txn = 0; txn < 3; txn++) {
        SCOPED_TRACE(testing::Message() << "transaction " << txn);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(140, send(TXN_NOTIFY_SPARSEDIR));
            // Only the first object of a phase changes it. In the next transaction the phase was
            // sending, so its first inspection brings the status again.
            EXPECT_EQ(i == 0, (lastFlags() & BSTAT_STATUS) != 0);
            EXPECT_EQ(text(15182), shown().statusText);
        }
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(140, send(TXN_NOTIFY_START));
            EXPECT_EQ(i == 0, (lastFlags() & BSTAT_STATUS) != 0);
            EXPECT_EQ(text(15180), shown().statusText);
        }
    }
    // Three inspections in each of three transactions; the starts do not add to it.
    EXPECT_EQ(9u, stats->cgGetStatus().inspected);
}

TEST_F(BackupStatsTest, IgnoredIdsAnswerGoOnWithoutAnUpdate)
{
    // Counted from here because attaching has already caused one update.
    size_t before = win()->updates.size();
    for (int id : {int(TXN_NOTIFY_SENT), int(TXN_NOTIFY_ADDFAILED), 74, 75, 76, 77, 78, 79, 63, 84})
        EXPECT_EQ(140, send(id)) << id;
    EXPECT_EQ(before, win()->updates.size());
    EXPECT_EQ(0u, stats->cgGetStatus().inspected);
}

TEST_F(BackupStatsTest, PathRefreshesOnTheFirstFiftyThenEveryFifty)
{
    std::vector<uint32_t> refreshedAt;
    for (int i = 1; i <= 120; i++) {
        send(TXN_NOTIFY_SPARSEDIR);
        // The count is taken from the update itself, so it is the number the window showed at that
        // refresh.
        if (lastFlags() & BSTAT_DIR_HIGH)
            refreshedAt.push_back(shown().inspected);
    }
    std::vector<uint32_t> expected;
    for (uint32_t i = 1; i <= 50; i++)
        expected.push_back(i);
    // After object 50 the path is refreshed at multiples of 50; 120 objects reach 100 but not 150.
    expected.push_back(100);
    EXPECT_EQ(expected, refreshedAt);
    EXPECT_EQ(120u, stats->cgGetStatus().inspected);
}

TEST_F(BackupStatsTest, PercentScaleFromThirtyTwoKilobytesMinusOneForFilesOnly)
{
    // 32767 is 32 * 1024 - 1, the smallest size that gets a scale, and 32766 just misses it. An
    // object of type 2 gets none even at 1 MiB. As the unscaled rows follow a scaled one, they
    // also show that the 100 percent before them does not linger.
    struct Case {
        uint64 size;
        uint16 objType;
        bool scaled;
    } const cases[] = {{32767, 1, true}, {32766, 1, false}, {1 << 20, 2, false}, {1 << 20, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " type " << c.objType);
        block.attrib.size = c.size;
        block.attrib.objType = c.objType;
        send(TXN_NOTIFY_START);
        txnTimerReport_t r{};
        r.kind = TXN_REPORT_DATAVERB;
        // The whole size in one report, so a scaled object jumps straight to 100 percent.
        r.bytes = c.size;
        r.flag = 1;
        send(TXN_NOTIFY_TIMER, &r);
        EXPECT_EQ(c.scaled, (lastFlags() & BSTAT_PERCENT) != 0);
        EXPECT_EQ(c.scaled ? 100 : 0, shown().percent);
        // Transferred bytes are shown with or without a scale.
        EXPECT_TRUE(lastFlags() & BSTAT_TRANSFERRED);
    }
}

TEST_F(BackupStatsTest, FailedObjectsAreListedAndReachAnOpenFailedWindow)
{
    block.rc = 8;
    send(TXN_NOTIFY_FAILED);
    LinkedList_t *list = stats->cgGetFailedList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1u, list->count);
    std::vector<std::string> log;
    FakeFailedList view(&log);
    // Objects that failed before the window was opened come from the list; later ones reach it
    // through the view set below.
    view.ciInitListView(list);
    ASSERT_EQ(1u, view.rows.size());
    EXPECT_EQ("/data/dir/file.txt", view.rows[0]);
    EXPECT_NE(std::string::npos, view.texts[0].find("reason 8"));
    stats->cgSetFailedListView(&view);
    // An excluded object adds no row and no failure, so the second row expected below is the one
    // with rc 12.
    block.rc = RC_EXCLUDED;
    send(TXN_NOTIFY_FAILED);
    block.rc = 12;
    send(TXN_NOTIFY_FAILED);
    EXPECT_EQ(2u, view.rows.size());
    EXPECT_EQ(2u, stats->cgGetStatus().failed);
    // The view is a local and the sink lives until TearDown, so it has to be detached before it
    // goes out of scope.
    stats->cgSetFailedListView(nullptr);
}

TEST_F(BackupStatsTest, SkipIsAskedOnlyWhileALargeObjectsDataGo)
{
    char name[] = "/data/dir/big";
    send(TXN_NOTIFY_SPARSEDIR);
    // The object is only being inspected, no data are on their way, so the answer is 0 and no
    // question is shown.
    EXPECT_EQ(0, stats->cgHandleSkipButton(name));
    EXPECT_TRUE(scripted->shown.empty());
    // A size well above the percent limit; the start and a data report then put the sink in the
    // middle of sending a large object.
    block.attrib.size = 1 << 20;
    send(TXN_NOTIFY_START);
    txnTimerReport_t r{};
    r.kind = TXN_REPORT_DATAVERB;
    r.bytes = 4096;
    r.flag = 1;
    send(TXN_NOTIFY_TIMER, &r);
    // Declined: nothing changes.
    scripted->push(0);
    EXPECT_EQ(0, stats->cgHandleSkipButton(name));
    // The declined question leaves nothing behind for the engine to find.
    EXPECT_EQ(140, send(TXN_NOTIFY_TIMER, &r));
    scripted->push(1);
    // The button handler runs outside the engine's call, so it can only note the wish; the engine
    // learns of it from the answer to its next callback.
    EXPECT_EQ(TXN_RC_SKIPPED_BY_USER, stats->cgHandleSkipButton(name));
    ASSERT_EQ(2u, scripted->shown.size());
    EXPECT_NE(std::string::npos, scripted->shown[1].text.find(name));
    EXPECT_EQ(4, scripted->shown[1].kind);
    // The engine hears it at the next timer call, once.
    EXPECT_EQ(TXN_RC_SKIPPED_BY_USER, send(TXN_NOTIFY_TIMER, &r));
    // The request is used up by one answer; were it kept, the engine would be told to skip again.
    EXPECT_EQ(140, send(TXN_NOTIFY_TIMER, &r));
}

TEST_F(BackupStatsTest, AWaitThenAStartShowsTheStatusOfSendingAfterAWait)
{
    block.rc = 1;
    EXPECT_EQ(140, send(TXN_NOTIFY_MEDIAWAIT));
    send(TXN_NOTIFY_START);
    // 15181 in place of the 15180 of an ordinary start: the sink remembers the wait that came
    // before.
    EXPECT_EQ(text(15181), shown().statusText);
    EXPECT_EQ(BSTAT_PHASE_SENDING_AFTER_WAIT, stats->cgGetPhase());
    // The next other event ends the wait.
    txnTimerReport_t r{};
    r.kind = TXN_REPORT_READ;
    // A timer report is enough to bring the phase back to plain sending.
    send(TXN_NOTIFY_TIMER, &r);
    EXPECT_EQ(BSTAT_PHASE_SENDING, stats->cgGetPhase());
}

TEST_F(BackupStatsTest, MountPromptAnswersGoToTheEngineUnchanged)
{
    // Made after the fixture's prompts, this object receives the mount calls while it lives and
    // records what it was asked.
    class MountPrompts : public ScriptedPrompts {
    public:
        int doMountPrompt(const char *name, const char *, const char *, hvBool_t third, hvBool_t fourth,
                          GuiWindow *parent) override
        {
            names.push_back(name);
            // Both flags folded into one value: false means that neither was set.
            offered.push_back(third || fourth);
            parents.push_back(parent);
            return answer;
        }
        int answer = 908;
        std::vector<std::string> names;
        std::vector<bool> offered;
        std::vector<GuiWindow *> parents;
    } mount;
    // With rc 0 the event asks through the mount prompt; the wait test sends the same id with rc 1
    // and gets 140.
    block.rc = 0;
    EXPECT_EQ(908, send(TXN_NOTIFY_MEDIAWAIT));
    mount.answer = 101;
    EXPECT_EQ(101, send(TXN_NOTIFY_MEDIAWAIT));
    // 101 is passed on like 908, but also marks the run as stopped.
    EXPECT_TRUE(stats->cgStoppedByUser());
    ASSERT_EQ(2u, mount.names.size());
    EXPECT_EQ("/data/dir/file.txt", mount.names[0]);
    EXPECT_FALSE(mount.offered[0]);
    // The prompt belongs to the current activity window, not to the sink's parent.
    EXPECT_EQ(static_cast<GuiWindow *>(win()), mount.parents[0]);
}

TEST_F(BackupStatsTest, StopAnswerMarksTheRunStoppedAndTheFinalStatusSaysSo)
{
    // The stop comes as the window's answer to an update: the sink returns it to the engine and
    // remembers it for the final status.
    win()->answers.push_back(101);
    EXPECT_EQ(101, send(TXN_NOTIFY_SPARSEDIR));
    EXPECT_TRUE(stats->cgStoppedByUser());
    stats->cgFinalStats();
    EXPECT_EQ(text(15186), shown().statusText);
    EXPECT_EQ(0x109e1u, lastFlags());
}

TEST_F(BackupStatsTest, StatusCodesFourAndFiveShowTheirTexts)
{
    // The code is the third word: 4 shows text 5167, 5 shows 5168, and 6 is ignored without an
    // update.
    uint32 words[3] = {1, 0, 4};
    send(BA_NOTIFY_PREPSTATUS, words);
    EXPECT_EQ(text(5167), shown().statusText);
    words[2] = 5;
    send(BA_NOTIFY_PREPSTATUS, words);
    EXPECT_EQ(text(5168), shown().statusText);
    size_t before = win()->updates.size();
    words[2] = 6;
    EXPECT_EQ(140, send(BA_NOTIFY_PREPSTATUS, words));
    EXPECT_EQ(before, win()->updates.size());
}

TEST_F(BackupStatsTest, ArchivedFilesAreDeletedOnlyWhenCommittedAndUnchanged)
{
    // An array and not a literal pointer, because mkdtemp writes the final name over the X
    // characters.
    char tmpl[] = "/tmp/backstat-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string dir = tmpl;
    ASSERT_EQ(0, mkdir((dir + "/sub").c_str(), 0700));
    // failedMsg is 0 when no row is expected, a positive number for exactly that message, and
    // negative for a row with a message other than 11548; -1 and -2 are treated alike. The two
    // change flags act between reading the attributes and sending the event.
    struct Case {
        const char *what;
        int id;
        int kind;
        bool changeAfterRead, removeAfterRead;
        bool gone;          // the local file was deleted
        int failedMsg;      // the failed-list row, 0 for none
    } const cases[] = {
        {"committed unchanged", TXN_NOTIFY_COMMITTED, TXN_KIND_ARCHFILE2, false, false, true, 0},
        {"changed after it was read", TXN_NOTIFY_COMMITTED, TXN_KIND_ARCHFILE2, true, false, false, 11548},
        {"gone before the delete", TXN_NOTIFY_COMMITTED, TXN_KIND_ARCHFILE2, false, true, false, -1},
        {"archived without deletion", TXN_NOTIFY_COMMITTED, TXN_KIND_ARCHFILE, false, false, false, 0},
        {"not committed", TXN_NOTIFY_FAILED, TXN_KIND_ARCHFILE2, false, false, false, -2},
        {"a directory", TXN_NOTIFY_COMMITTED, TXN_KIND_ARCHDIR, false, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, since an earlier one may have deleted it.
        const std::string path = dir + "/sub/file.txt";
        {
            FILE *f = fopen(path.c_str(), "w");
            ASSERT_NE(nullptr, f);
            fputs("archived text", f);
            fclose(f);
        }
        fileSpec_t *file = c.kind == TXN_KIND_ARCHDIR ? fmNewFileSpec(dir.c_str(), "", "/sub")
                                                       : fmNewFileSpec(dir.c_str(), "/sub", "/file.txt");
        TxnBlock b{};
        b.fileSpec = file;
        b.kind = c.kind;
        b.rc = c.id == TXN_NOTIFY_FAILED ? 8 : 0;
        // This is the state at the time of archiving. The sink has to compare the file with it
        // before deleting, so it must be read before the changes below.
        ASSERT_EQ(0u, fioGetAttrib(file, &b.attrib, 0));
        if (c.changeAfterRead) {
            // One minute ahead, so the times differ even on a file system with coarse time stamps;
            // the contents stay the same.
            struct timespec later[2] = {{time(nullptr) + 60, 0}, {time(nullptr) + 60, 0}};
            ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), later, 0));
        }
        if (c.removeAfterRead) {
            ASSERT_EQ(0, unlink(path.c_str()));
        }
        // A copy, while after refers to the live record; with two references the comparisons below
        // would compare the counts with themselves.
        const DcgBackupStatus before = stats->cgGetStatus();
        send(c.id, &b);
        const DcgBackupStatus &after = stats->cgGetStatus();
        struct stat st;
        bool exists = stat(c.kind == TXN_KIND_ARCHDIR ? (dir + "/sub").c_str() : path.c_str(), &st) == 0;
        // The file is missing either because the sink deleted it or because the test did.
        EXPECT_EQ(c.gone || c.removeAfterRead, !exists);
        // Only a deletion by the sink counts. With "gone before the delete" the count stays and a
        // failure is added instead.
        EXPECT_EQ(before.deleted + (c.gone ? 1 : 0), after.deleted);
        EXPECT_EQ(before.failed + (c.failedMsg != 0 ? 1 : 0), after.failed);
        if (c.failedMsg != 0) {
            LinkedList_t *l = after.failedList;
            ASSERT_NE(nullptr, l);
            // The list grows over the cases, so this case's row is the last one, at the count
            // minus one.
            auto *row = static_cast<FailedObjInfo *>(l->llGetData(l, l->llGetItemAt(l, l->llGetNumItems(l) - 1)));
            EXPECT_NE(std::string::npos, std::string(row->objectName).find("file.txt"));
            if (c.failedMsg > 0) {
                EXPECT_EQ(unsigned(c.failedMsg), row->messageNumber);
            } else {
                EXPECT_NE(11548u, row->messageNumber);
            }
            EXPECT_STRNE("", after.lastError);
        }
        // A kept file is no deleted object in what the window shows.
        EXPECT_EQ(after.deleted, shown().deleted);
        fmDeleteFileSpec(file);
        // The result is ignored, as the file may already be gone. It must not stay, because rmdir
        // removes only empty directories.
        unlink(path.c_str());
    }
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
}

TEST_F(BackupStatsTest, ReopenReportsShowTheirStatusAndLastError)
{
    std::string longText(5000, 'w');
    // For lastError, "-" expects the old text and "" expects it cleared: only the done report
    // clears it, while waiting and giving up leave it alone.
    struct Case {
        int id;
        const char *reopenText;
        unsigned flags;
        std::string status;     // empty: as before
        std::string lastError;  // "-": as before
    } const cases[] = {
        {TXN_NOTIFY_REOPEN_START, nullptr, BSTAT_STATUS | BSTAT_LASTERROR, text(15187), text(15188)},
        {TXN_NOTIFY_REOPEN_WAIT, "00:00:10", BSTAT_STATUS | BSTAT_ELAPSED, "", "-"},
        {TXN_NOTIFY_REOPEN_NOTICE, nullptr, BSTAT_STATUS | BSTAT_LASTERROR, text(15190), text(15191)},
        {TXN_NOTIFY_REOPEN_DONE, nullptr, BSTAT_STATUS | BSTAT_LASTERROR, "", ""},
        {TXN_NOTIFY_REOPEN_GAVEUP, nullptr, BSTAT_STATUS, "", "-"},
        // An outside text longer than the status field is cut, not written past it.
        {TXN_NOTIFY_REOPEN_WAIT, longText.c_str(), BSTAT_STATUS | BSTAT_ELAPSED, "", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        TxnBlock b{};
        b.reopenText = const_cast<char *>(c.reopenText);
        // Taken as a string before the event, since the sink writes into the same field.
        std::string errorBefore = stats->cgGetStatus().lastError;
        EXPECT_EQ(140, send(c.id, &b));
        EXPECT_EQ(c.flags, lastFlags());
        // Each of these ids, done and gave up included, leaves the sink in the reopen phase.
        EXPECT_EQ(BSTAT_PHASE_REOPEN, stats->cgGetPhase());
        const DcgBackupStatus &s = stats->cgGetStatus();
        if (!c.status.empty()) {
            EXPECT_EQ(c.status, s.statusText);
        }
        if (c.id == TXN_NOTIFY_REOPEN_WAIT) {
            // Strictly less, so that the terminating zero fits in the field as well.
            EXPECT_LT(strlen(s.statusText), size_t(BSTAT_STATUS_SIZE));
            // The short time must appear whole; of the long text, a piece is enough to show that
            // it was cut and not dropped.
            EXPECT_NE(nullptr, strstr(s.statusText, c.reopenText[0] == 'w' ? "wwww" : c.reopenText));
        }
        EXPECT_EQ(c.lastError == "-" ? errorBefore : c.lastError, std::string(s.lastError));
    }
    // Nothing is counted by a reopen.
    EXPECT_EQ(0u, stats->cgGetStatus().inspected);
    EXPECT_EQ(0u, stats->cgGetStatus().failed);
}
