// Status texts, the load-progress callback with the busy cursor, the empty-selection message, the transfer estimate and its history, and the date-time value.
#include <gtest/gtest.h>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/backup/dcgestim.h"
#include "client/comgui/tree/dcgstatus.h"
#include "client/comgui/shared/dcursor.h"
#include "common/com/sessobj.h"
#include "common/opt/optobj.h"
#include "test/client/comgui/comguifix.h"
#include "test/client/comgui/treefix.h"

namespace {
class TreeLogicTest : public GuiLogicTest {
protected:
    DCursor cursor;
    void SetUp() override
    {
        GuiLogicTest::SetUp();
        gSoup.cursor = &cursor;
    }
    void TearDown() override
    {
        gSoup.cursor = nullptr;
        GuiLogicTest::TearDown();
    }
    // Builds the expected text from the message number through nlsprintf, so the tests do not
    // depend on the wording. The defaults choose the arguments: a count of -1 means none, while 0
    // is a real count and is inserted.
    static std::string text(unsigned msg, const char *insert = nullptr, int count = -1)
    {
        char buf[NL_MSGTEXT_SIZE];
        if (count >= 0)
            nlsprintf(buf, msg, insert, count);
        else if (insert)
            nlsprintf(buf, msg, insert);
        else
            nlsprintf(buf, msg);
        return buf;
    }
};
}  // namespace

TEST_F(TreeLogicTest, TextsAfterOpeningANode)
{
    ScriptTree t;
    void *m = t.machine("host");
    void *root = t.volume(m, "/");
    void *usr = t.dir(root, "/usr");
    void *home = t.volume(m, "/home");
    void *user = t.dir(home, "/user");
    struct Case {
        void *node;
        const char *shown;
    } cases[] = {{root, "/"}, {usr, "/usr"}, {home, "/home"}, {user, "/home/user"}, {m, "host"}};
    for (const Case &c : cases)
        EXPECT_EQ(text(15781, c.shown), DcgStatusBar::cgMessageAfterOpen(&t, c.node)) << c.shown;

    RecordingController ctl;
    // For MSG_AFTER_OPEN the second field carries the tree and the third the node; for the loading
    // kinds the same second field carries a writable path, and the last one can carry a count. The
    // kind passed to cgCustomMessage decides how the fields are read, so the two must agree.
    MessageSpec_t spec{0, &t, user, 0};
    EXPECT_EQ(text(15781, "/home/user"), DcgStatusBar::cgCustomMessage(&ctl, MSG_AFTER_OPEN, &spec));
    EXPECT_EQ((std::vector<std::string>{text(15781, "/home/user")}), ctl.texts);
    EXPECT_EQ((std::vector<int>{0}), ctl.filterButton);
    FakeWindow window("selection");
    DcgStatusBar::cgCustomMessage(&window, MSG_AFTER_OPEN, &spec);
    EXPECT_EQ((std::vector<unsigned short>{3610, 3603}), window.informs);
}

TEST_F(TreeLogicTest, LongPathsAreShortenedAndTheKindsSetTheCursor)
{
    RecordingController ctl;
    std::string longPath;
    while (longPath.size() < 200)
        longPath += "/dir" + std::to_string(longPath.size());
    // The buffer has to be writable and terminated because cgCustomMessage shortens the path in
    // place. The expected text is therefore built from buf after the call; built from longPath it
    // would not match.
    std::vector<char> buf(longPath.begin(), longPath.end());
    buf.push_back('\0');
    MessageSpec_t spec{0, buf.data(), nullptr, 7};
    std::string got = DcgStatusBar::cgCustomMessage(&ctl, MSG_LOADING, &spec);
    EXPECT_LE(std::strlen(buf.data()), 60u);
    EXPECT_NE(nullptr, std::strstr(buf.data(), "..."));
    EXPECT_EQ(0, std::strncmp(buf.data(), "/dir0/", 6));
    EXPECT_EQ(text(15782, buf.data(), 7), got);
    EXPECT_EQ(1, cursor.ciGetCursorState());
    EXPECT_EQ(text(15783), DcgStatusBar::cgCustomMessage(&ctl, MSG_READY, nullptr));
    EXPECT_EQ(0, cursor.ciGetCursorState());
    char p[] = "/a/b";
    MessageSpec_t loaded{0, p, nullptr, 0};
    EXPECT_EQ(text(15785, "/a/b"), DcgStatusBar::cgCustomMessage(&ctl, MSG_LOADED, &loaded));
    EXPECT_EQ(text(15784, "/a/b"), DcgStatusBar::cgCustomMessage(&ctl, MSG_READING, &loaded));
    // For a kind without a text of its own the first field supplies the message number. The last
    // three kinds leave the cursor alone: the counts below stay at one switch on, by MSG_LOADING,
    // and one off, by MSG_READY.
    MessageSpec_t other{15127, nullptr, nullptr, 0};
    EXPECT_EQ(text(15127), DcgStatusBar::cgCustomMessage(&ctl, 5, &other));
    EXPECT_EQ(5u, ctl.texts.size());
    EXPECT_EQ(app.cursorOn, 1);
    EXPECT_EQ(app.cursorOff, 1);
}

TEST_F(TreeLogicTest, LoadOfTwelveObjectsReportsAtFiveAndTenAndEndsWithTheCursorOff)
{
    ScriptTree t;
    RecordingController ctl;
    t.cgRegisterCallback(DcgStatusBar::cgLoadTreeCallback, &ctl);
    void *v = t.volume(nullptr, "/fs");
    std::vector<ScriptEntry> entries;
    for (int i = 0; i < 12; i++)
        entries.push_back({"/f" + std::to_string(i), i < 3});
    t.script["/fs"] = entries;
    ASSERT_EQ(0u, t.cgLoadNode(v, 0, 0));
    EXPECT_EQ((std::vector<std::string>{text(15782, "/fs", 5), text(15782, "/fs", 10)}), ctl.texts);
    EXPECT_EQ(0, cursor.ciGetCursorState());
    EXPECT_EQ(app.cursorOn, app.cursorOff);
    // The end of a load as the views announce it.
    char path[] = "/fs";
    DcgStatusBar::cgLoadTreeCallback(path, -1, &ctl);
    EXPECT_EQ(text(15783), ctl.texts.back());
}

TEST_F(TreeLogicTest, LoadedTextGoesToTheTreesController)
{
    ScriptTree t;
    RecordingController ctl;
    t.cgSetController(&ctl);
    void *m = t.machine("host");
    void *root = t.volume(m, "/");
    t.script["/"] = {{"/etc", true}};
    ASSERT_EQ(0u, t.cgLoadNode(root, 1, 0));
    void *etc = t.cgGetChild(root);
    ASSERT_EQ(0u, t.cgLoadNode(etc, 1, 0));
    EXPECT_EQ((std::vector<std::string>{text(15785, "/"), text(15785, "/etc")}), ctl.texts);
}

TEST_F(TreeLogicTest, EmptySelectionShowsMessage15124)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    void *f = t.file(v, "/f");
    t.loaded(v);
    EXPECT_EQ(1, t.cgIsSelMatching());   // no controller: nothing to say
    RecordingController ctl;
    t.cgSetController(&ctl);
    EXPECT_EQ(0, t.cgIsSelMatching());
    EXPECT_EQ((std::vector<int>{15124}), prompts.messages());
    EXPECT_EQ((std::vector<std::string>{text(15783)}), ctl.texts);
    t.cgSetSelectionState(f, SEL_ALL, 1);
    EXPECT_EQ(1, t.cgIsSelMatching());
    EXPECT_EQ(1u, prompts.messages().size());
}

namespace {
// An estimation fixture: a session whose server address names the history, a settings store.
class EstimationTest : public TreeLogicTest {
protected:
    DcgAppState state;
    DcgBaseDataServer store;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    void SetUp() override
    {
        TreeLogicTest::SetUp();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        snprintf(opt->values->tcpserveraddress, sizeof opt->values->tcpserveraddress, "%s", "srv.example");
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSetString(sess, SATTR_SERVERADDRESS, "srv.example");
        ASSERT_NE(nullptr, sess->sessGetString(sess, SATTR_SERVERADDRESS));
        state.cgSetCurrentSession(sess);
        gSoup.appState = &state;
        DcgEstimation::cgSetDataServer(&store);
    }
    void TearDown() override
    {
        // The pointers held outside the fixture are cleared first, then the session goes before
        // the options it was made from. Deleting first would leave globals pointing at freed
        // objects for a while.
        DcgEstimation::cgSetDataServer(nullptr);
        gSoup.appState = nullptr;
        delete_SessionObject(sess);
        delete_optionObject(opt);
        TreeLogicTest::TearDown();
    }
    std::string key(const char *suffix) { return std::string(sess->sessGetString(sess, SATTR_SERVERADDRESS)) + suffix; }
    int getInt(const char *suffix, int dflt = -12345)
    {
        int v = dflt;
        store.getInt(key(suffix).c_str(), &v);
        return v;
    }
    // Ten selected files of 1000 KB each in one directory.
    void tenFiles(ScriptTree &t)
    {
        void *v = t.volume(nullptr, "/fs");
        std::vector<ScriptEntry> files;
        for (int i = 0; i < 10; i++)
            files.push_back({"/f" + std::to_string(i), false, 1000 * 1024});
        t.script["/fs"] = files;
        // The load has to come first, because the file nodes exist only after it. Files hang on
        // the volume as pets, a chain apart from the child directories, so the loop starts with
        // cgGetPet.
        t.cgLoadNode(v, 0, 0);
        for (void *p = t.cgGetPet(v); p; p = t.cgGetSibling(p))
            t.cgSetSelectionState(p, SEL_ALL, 1);
    }
};
}  // namespace

TEST_F(EstimationTest, CountsDirectoriesAndFilesOfTheSelection)
{
    ScriptTree t;
    void *m = t.machine("host");
    void *v = t.volume(m, "/fs");
    t.loaded(m);
    t.script["/fs"] = {{"/d", true}};
    t.script["/fs/d"] = {{"/a", false, 2048}, {"/b", false, 2048}, {"/x", false, 4096, 0, 0, 0, true}};
    t.cgLoadNode(v, 0, 0);
    void *d = t.cgGetChild(v);
    // The directory is marked before it has been read, so the estimate must read it to see the
    // files. It counts 1 directory and 2 files, and 2 x 2048 = 4096 bytes; the excluded /x would
    // have added another 4096.
    t.cgSetSelectionState(d, SEL_ALL, 1);
    DcgEstimation e(&t);
    char out[ESTIMATE_TEXT_SIZE];
    store.setInt(key(".transferRate").c_str(), 100);
    ASSERT_EQ(0, e.cgCalcEstimatedTime(out, nullptr, nullptr));
    // The directory and its two files; the excluded file and the volume and machine are not counted.
    EXPECT_EQ(3u, e.cgGetCount());
    EXPECT_EQ(4096u + 0u, e.cgGetTotalBytes());
    // A progress answer stops the count and is returned.
    EXPECT_EQ(101, e.cgCalcEstimatedTime(out, [](unsigned int n, uint64_t, void *) { return n == 2 ? 101 : 0; }, nullptr));
    // The count starts afresh with each calculation, or the 3 from before would still be in it,
    // and it stays at the object where the callback stopped.
    EXPECT_EQ(2u, e.cgGetCount());
}

TEST_F(EstimationTest, EstimateFromTheHistory)
{
    ScriptTree t;
    tenFiles(t);
    DcgEstimation e(&t);
    char out[ESTIMATE_TEXT_SIZE] = "";
    // No transfer rate yet: no estimate.
    EXPECT_EQ(-1, e.cgCalcEstimatedTime(out, nullptr, nullptr));
    store.setInt(key(".transferRate").c_str(), 100);
    // With just the transfer rate stored, the read rate of 1024 KB/s and the 0.03 seconds per
    // object are defaults. Each term is cut to whole seconds before the sum: 100 + 9 + 0 = 109
    // seconds, or 1 minute 49.
    ASSERT_EQ(0, e.cgCalcEstimatedTime(out, nullptr, nullptr));
    // 10000 KB at 100 KB/s plus 10000 KB at 1024 KB/s plus floor(10 x 0.03).
    EXPECT_STREQ("00:01:49", out);
    store.setInt(key(".compressionRatio").c_str(), 50);
    opt->values->compression = 1;
    optionObjectP = opt;
    // A stored ratio of 50 leaves 5000 of the 10000 KB, and the saving counts for both terms: 50
    // seconds of transfer and 4 of reading make 54. The ratio takes effect while compression is on
    // in optionObjectP; the next run switches it off and gets the old time back with the ratio
    // still stored.
    ASSERT_EQ(0, e.cgCalcEstimatedTime(out, nullptr, nullptr));
    EXPECT_STREQ("00:00:54", out);
    opt->values->compression = 0;
    ASSERT_EQ(0, e.cgCalcEstimatedTime(out, nullptr, nullptr));
    EXPECT_STREQ("00:01:49", out);
    // Cleared here because TearDown deletes opt and the global would otherwise still point to it.
    optionObjectP = nullptr;
    // Stored nonsense never wraps into a huge time.
    store.setInt(key(".readWriteRate").c_str(), -5);
    store.setDouble(key(".dataBaseTime").c_str(), -3.0);
    store.setInt(key(".compressionRatio").c_str(), 250);
    // At -5 KB/s the 10000 KB come to -2000 seconds, far more than the 100 of the transfer can
    // balance. A sum below zero is shown as zero time.
    ASSERT_EQ(0, e.cgCalcEstimatedTime(out, nullptr, nullptr));
    EXPECT_STREQ("00:00:00", out);
    // An archive-delete tree and a missing store give no estimate.
    ScriptTree del(FUNC_ARCHIVE_DELETE);
    tenFiles(del);
    DcgEstimation ed(&del);
    EXPECT_EQ(-1, ed.cgCalcEstimatedTime(out, nullptr, nullptr));
    DcgEstimation::cgSetDataServer(nullptr);
    EXPECT_EQ(-1, e.cgCalcEstimatedTime(out, nullptr, nullptr));
}

TEST_F(EstimationTest, LearningFromRuns)
{
    // 200 KB/s after a stored 100 stores 150.
    store.setInt(key(".transferRate").c_str(), 100);
    // The two times are microseconds, the whole run and then its network part: 2000 KB in 10
    // seconds is 200 KB/s, averaged with the stored 100. The other 10 seconds feed the read rate
    // and the time per object. The value -999 means that there is no compression figure.
    DcgEstimation::StoreTransferRate(10, 10, 2000 * 1024, 20e6, 10e6, -999);
    EXPECT_EQ(150, getInt(".transferRate"));
    EXPECT_GT(getInt(".readWriteRate"), 0);
    double db = 0;
    EXPECT_TRUE(store.getDouble(key(".dataBaseTime").c_str(), &db));
    EXPECT_GT(db, 0);
    // A restore (no compression figure) leaves the ratio alone; a backup's is averaged in.
    EXPECT_EQ(-12345, getInt(".compressionRatio"));
    DcgEstimation::StoreTransferRate(10, 10, 2048 * 1024, 20e6, 10e6, 40);
    EXPECT_EQ(40, getInt(".compressionRatio"));
    DcgEstimation::StoreTransferRate(10, 10, 2048 * 1024, 20e6, 10e6, -999);
    EXPECT_EQ(40, getInt(".compressionRatio"));
    DcgEstimation::StoreTransferRate(10, 10, 2048 * 1024, 20e6, 10e6, 20);
    EXPECT_EQ(30, getInt(".compressionRatio"));

    // A run that moved nothing changes nothing.
    int rate = getInt(".transferRate");
    DcgEstimation::StoreTransferRate(0, 5, 0, 1e6, 1e6, 10);
    EXPECT_EQ(rate, getInt(".transferRate"));
    EXPECT_EQ(30, getInt(".compressionRatio"));

    // Network time longer than the whole run: nothing negative is learned.
    DcgEstimation::cgReset();
    EXPECT_EQ(-12345, getInt(".transferRate"));
    // 1024 KB in 5 seconds are 204.8 KB/s, rounded to 205 and stored without averaging because the
    // history was just cleared. The rest of the run would be 1 - 5 = -4 seconds, so neither the
    // read rate nor the database time is stored.
    DcgEstimation::StoreTransferRate(10, 10, 1024 * 1024, 1e6, 5e6, -999);
    EXPECT_EQ(205, getInt(".transferRate"));
    EXPECT_EQ(-12345, getInt(".readWriteRate"));
    EXPECT_FALSE(store.getDouble(key(".dataBaseTime").c_str(), &db));
    ScriptTree t;
    tenFiles(t);
    DcgEstimation e(&t);
    char out[ESTIMATE_TEXT_SIZE];
    // 10000 / 205 = 48.78 and 10000 / 1024 = 9.77 seconds. Cut one by one they give 48 + 9 = 57;
    // cutting the sum instead would give 58.
    ASSERT_EQ(0, e.cgCalcEstimatedTime(out, nullptr, nullptr));
    EXPECT_STREQ("00:00:57", out);
}

TEST(DateTime, TextBuiltOncePerSet)
{
    DcgDateTime none;
    EXPECT_EQ(nullptr, none.cgGetDateTimeString());
    hvDate_t d{2024, 3, 9, 14, 5, 6};
    DcgDateTime v(d);
    ASSERT_NE(nullptr, v.cgGetDateTimeString());
    // The text is copied because the object gives a new one after the next set, and the earlier
    // pointer need not stay good until the comparison.
    std::string first = v.cgGetDateTimeString();
    EXPECT_LE(first.size(), 35u);
    EXPECT_NE(std::string::npos, first.find(' '));
    EXPECT_EQ(2024, v.cgGetDateTime().year);
    hvDate_t e{2025, 12, 31, 23, 59, 58};
    v.cgSetDateTime(e);
    EXPECT_NE(first, v.cgGetDateTimeString());
    EXPECT_EQ(31, v.cgGetDateTime().day);
    none.cgSetDateTime(d);
    EXPECT_EQ(first, none.cgGetDateTimeString());
}
