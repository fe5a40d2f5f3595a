// The GUI's archive runs against the stand-in server: the real archive controller, engine and statistics with fake windows and scripted prompts; descriptions, the class override and the deletion of the local files checked with hvkc's queries and retrieves.
#include "test/e2e/guirunfix.h"
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/backup/dcgarchctl.h"
#include "common/ut/hvlnklst.h"

using namespace guirun;

namespace {

// Helpers for one pass through the archive window: openArchive builds a controller, mark selects
// nodes in its tree, runArchive fills in the window's options and starts the run, and archived
// asks hvkc what the server now holds. The tests call openSession before openArchive, because the
// controller takes the session when it is built.
class GuiArchE2E : public GuiRunE2E {
protected:
    // STANDARD (the default) and BIGFILES keep archive copies, NOARCH only backups.
    void loadClasses(bool withArchiveGroups = true)
    {
        // The policy has to be in place before a test opens its session; both tests that load one
        // do so first.
        std::string p = "domain STANDARD\npolicy-set STANDARD\nactivated 2026-01-01 08:00:00\n"
                        "default-class STANDARD\ndefault-class-id 1\ngrace-class-id 9\n"
                        "grace-backup-retention 30\ngrace-archive-retention 365\n\n";
        struct Class {
            const char *name;
            int id;
            bool archive;
            // Retention is written only inside an archive group, so the 0 of NOARCH never reaches
            // the policy text.
            int retention;
        } const classes[] = {{"STANDARD", 2, true, 365}, {"BIGFILES", 3, true, 730}, {"NOARCH", 4, false, 0}};
        // Group ids derive from the class id so that they stay distinct: STANDARD with id 2 gets
        // 21 for backup and 22 for archive, BIGFILES gets 31 and 32, NOARCH only 41.
        for (const Class &c : classes) {
            p += std::string("class ") + c.name + "\n  id " + std::to_string(c.id) +
                 "\n  description d\n  space-management none\n"
                 "  backup-group STANDARD\n    id " + std::to_string(c.id * 10 + 1) +
                 "\n    frequency 0\n    versions 10\n    versions-deleted 10\n"
                 "    retain-extra 100\n    retain-only 100\n    serialization shared-static\n    mode modified\n"
                 "    destination BACKUPPOOL\n";
            // With withArchiveGroups false every class loses its archive group but keeps its
            // backup group, which leaves a valid policy with nothing to archive under.
            if (c.archive && withArchiveGroups)
                p += "  archive-group STANDARD\n    id " + std::to_string(c.id * 10 + 2) + "\n    frequency 0\n"
                     "    retention " + std::to_string(c.retention) +
                     "\n    serialization shared-static\n    mode modified\n    destination ARCHIVEPOOL\n";
            p += "\n";
        }
        spit(dir + "/policy", p);
        auto pol = server.ctl({"policy", "load", dir + "/policy"});
        // ASSERT leaves only this helper; the calling test carries on with the failure recorded.
        ASSERT_EQ(0, pol.status) << pol.out;
    }
    // Opens the archive function with a new controller; null when the window did not open.
    std::unique_ptr<DcgArchiveController> openArchive()
    {
        // Clears the window of an earlier controller. Without this, win() could return that old
        // window when the new one fails to open.
        windows->archive = nullptr;
        auto c = std::make_unique<DcgArchiveController>(&parent, &app, nullptr, sess);
        c->cgListenToInforms(ARCHIVE_OPEN, nullptr);
        return c;
    }
    FakeArchiveWindow *win() { return windows->archive; }
    // Selects one node by its path below the file space. An empty path selects the file space
    // itself. The node is looked up one component at a time, and a component that is not found
    // fails the test and leaves the selection alone.
    void mark(DcgArchiveController &c, const std::string &below)
    {
        DcgClientFileSystemTree *t = c.cgGetTree();
        void *n = fileSpaceNode(t);
        ASSERT_NE(nullptr, n);
        // Starts behind the leading slash. For an empty path 1 is already past the end, so the
        // loop does not run.
        size_t at = 1;
        while (at < below.size()) {
            size_t next = below.find('/', at);
            // Node names carry their leading slash. "/sub/three.txt" gives "/sub" from position 1,
            // then "/three.txt" from position 5, after which the position equals the length and
            // the loop ends.
            std::string part = "/" + below.substr(at, next == std::string::npos ? std::string::npos : next - at);
            // The qualified name is needed because the parameter below hides the inherited method.
            n = GuiRunE2E::below(t, n, part);
            ASSERT_NE(nullptr, n) << part;
            at = next == std::string::npos ? below.size() : next + 1;
        }
        t->cgSetSelectionState(n, SEL_ALL, 1);
    }
    // The window must be open, and the other options a test wants must be set beforehand, since
    // the run takes place inside this call and its results are checked right after it.
    void runArchive(DcgArchiveController &c, const char *description)
    {
        // A description longer than the option field is cut to fit, and percent signs in it are
        // plain text.
        snprintf(win()->options.description, sizeof win()->options.description, "%s", description);
        c.cgListenToInforms(ARCHIVE_RUN, nullptr);
    }
    // Copies a list's strings in list order; a null list gives an empty vector.
    static std::vector<std::string> texts(LinkedList_t *l)
    {
        std::vector<std::string> out;
        for (llNode_t *n = l ? l->llGetNextItem(l, nullptr) : nullptr; n; n = l->llGetNextItem(l, n))
            out.push_back(static_cast<const char *>(l->llGetData(l, n)));
        return out;
    }
    // Whether a listing line shows an expiry days from now (either side of midnight).
    static bool expiresIn(const std::string &listing, int days)
    {
        // The run and this check may fall on different dates, and steps of 86400 seconds can drift
        // by an hour over a clock change, so a neighbouring day counts as well.
        for (int slack : {0, -1, 1}) {
            time_t t = time(nullptr) + time_t(days + slack) * 86400;
            struct tm tmv;
            localtime_r(&t, &tmv);
            char date[16];
            // The blanks on both sides make the date match as a separate column, not as part of a
            // longer string.
            strftime(date, sizeof date, " %m/%d/%y ", &tmv);
            if (listing.find(date) != std::string::npos)
                return true;
        }
        return false;
    }
    // The archive listing of hvkc under one description.
    std::string archived(const std::string &description)
    {
        // The exit status is not looked at: callers search the text for file names, and a query
        // that finds nothing simply lacks them.
        std::string text;
        hvkc("query archive '" + vm + "/*' -subdir=yes -description='" + description + "'", &text);
        return text;
    }
};
}  // namespace

TEST_F(GuiArchE2E, DescriptionsTypedEmptyAndChosen)
{
    openSession();
    auto c = openArchive();
    ASSERT_NE(nullptr, win());
    std::vector<std::string> offered = texts(win()->options.descriptions);
    // Nothing has been archived yet, so the default description stands alone.
    ASSERT_EQ(1u, offered.size());
    const std::string opening = offered[0];
    mark(*c, "/two.txt");
    runArchive(*c, "Trip photos   ");
    EXPECT_EQ((std::vector<int>{5021}), boxes());
    EXPECT_EQ(3, progress()->operation);
    std::string listed = archived("Trip photos");
    EXPECT_NE(std::string::npos, listed.find("two.txt")) << listed;
    // The trailing blanks were dropped before the description was stored, so asking with them
    // finds nothing.
    EXPECT_EQ(std::string::npos, archived("Trip photos   ").find("two.txt"));
    c->cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_EQ((std::vector<unsigned short>{APP_CLOSE_ARCHIVE}), parent.codes);

    // Empty: a fresh default description, the time of the run.
    sleep(1);
    // Forgets the first run's box, so that the comparison below sees only the second run's.
    prompts->shown.clear();
    auto d = openArchive();
    mark(*d, "/one.txt");
    runArchive(*d, "   ");
    EXPECT_EQ((std::vector<int>{5021}), boxes());
    d->cgListenToInforms(ACTIVITY_CLOSE, nullptr);

    // The next window offers the default first, then what the server holds.
    auto e = openArchive();
    offered = texts(win()->options.descriptions);
    // Three entries: the new window's default, "Trip photos", and the description the blank run
    // was given.
    ASSERT_EQ(3u, offered.size()) << testing::PrintToString(offered);
    EXPECT_NE(opening, offered[2]);
    EXPECT_TRUE(offered[1] == "Trip photos" || offered[2] == "Trip photos") << testing::PrintToString(offered);
    // The order of the server's two descriptions is not fixed here, so the fresh one is whichever
    // is not "Trip photos".
    std::string fresh = offered[1] == "Trip photos" ? offered[2] : offered[1];
    EXPECT_NE(std::string::npos, archived(fresh).find("one.txt")) << fresh;
    // A chosen one is reused: both files under it.
    mark(*e, "/sub/three.txt");
    runArchive(*e, "Trip photos");
    EXPECT_EQ(std::string::npos, archived("Trip photos").find("one.txt"));
    EXPECT_NE(std::string::npos, archived("Trip photos").find("three.txt"));
    EXPECT_NE(std::string::npos, archived("Trip photos").find("two.txt"));
}

TEST_F(GuiArchE2E, ClassMenuAndOverrideHoldForOneRunOnly)
{
    loadClasses();
    // With this option closing the activity window leads back to the selection window; in the
    // first test, without it, the close ends the archive function.
    extraOptions = {"GUITREEVIEWAFTERBACKUP yes"};
    openSession();
    auto c = openArchive();
    ASSERT_NE(nullptr, win());
    std::vector<std::string> menu = texts(win()->options.mcMenu);
    ASSERT_EQ(3u, menu.size()) << testing::PrintToString(menu);
    // The default entry shows 365 days because the policy's default class is STANDARD. NOARCH has
    // no archive group and must not be offered.
    EXPECT_EQ(0u, menu[0].find("DEFAULT")) << menu[0];
    EXPECT_NE(std::string::npos, menu[0].find("365"));
    EXPECT_NE(std::string::npos, menu[1].find("BIGFILES")) << menu[1];
    EXPECT_NE(std::string::npos, menu[1].find("730"));
    for (const std::string &m : menu)
        EXPECT_EQ(std::string::npos, m.find("NOARCH")) << m;
    EXPECT_STREQ("DEFAULT", c->cgClassOfEntry(0));
    EXPECT_STREQ("BIGFILES", c->cgClassOfEntry(1));
    mark(*c, "/two.txt");
    win()->options.mcOverride = 1;
    // Entry 1 is BIGFILES, so the copy should expire after 730 days instead of the default 365.
    win()->options.mcIndex = 1;
    runArchive(*c, "with override");
    EXPECT_EQ((std::vector<int>{5021}), boxes());
    // The listing shows the class by the expiry of its retention.
    EXPECT_TRUE(expiresIn(archived("with override"), 730)) << archived("with override");
    // The selection window returns: the same controller, override off, and the objects go to
    // their own class again.
    c->cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    ASSERT_TRUE(parent.codes.empty());
    mark(*c, "/two.txt");
    win()->options.mcOverride = 0;
    // The index deliberately stays on BIGFILES: only the flag may decide. Were the index still
    // followed, the expiry would be 730 days and not 365.
    win()->options.mcIndex = 1;
    runArchive(*c, "without override");
    std::string text = archived("without override");
    EXPECT_NE(std::string::npos, text.find("two.txt")) << text;
    EXPECT_TRUE(expiresIn(text, 365)) << text;
}

TEST_F(GuiArchE2E, DeleteFilesRemovesTheArchivedFilesAndRetrieveBringsThemBack)
{
    openSession();
    auto c = openArchive();
    mark(*c, "/sub");
    win()->options.deleteFiles = 1;
    // The contents are read before the run, which deletes both files.
    std::string four = apie2e::readFile(vm + "/sub/deeper/four.txt");
    std::string three = apie2e::readFile(vm + "/sub/three.txt");
    runArchive(*c, "cleanup");
    EXPECT_EQ((std::vector<int>{5021}), boxes());
    // Files go, directories stay.
    struct stat st;
    EXPECT_NE(0, stat((vm + "/sub/deeper/four.txt").c_str(), &st));
    EXPECT_NE(0, stat((vm + "/sub/three.txt").c_str(), &st));
    EXPECT_EQ(0, stat((vm + "/sub/deeper").c_str(), &st));
    EXPECT_EQ(0, stat((vm + "/two.txt").c_str(), &st));
    const DcgBackupStatus &last = progress()->updates.back().record;
    // The count covers three.txt and deeper/four.txt, but not the directories, which stay.
    EXPECT_EQ(2u, last.deleted);
    EXPECT_EQ(0u, last.failed);
    std::string text;
    EXPECT_EQ(0, hvkc("retrieve '" + vm + "/sub/*' -subdir=yes -description=cleanup", &text)) << text;
    EXPECT_EQ(four, apie2e::readFile(vm + "/sub/deeper/four.txt"));
    EXPECT_EQ(three, apie2e::readFile(vm + "/sub/three.txt"));
}

TEST_F(GuiArchE2E, ANodeWhoseNameDoesNotFitEndsTheRunBeforeAnythingIsDeleted)
{
    std::string deep = vm;
    std::vector<std::string> parts;
    // Each component is 201 characters with its slash, so the six add 1206 to the path of the file
    // space.
    for (int i = 0; i < 6; i++) {
        parts.push_back("/" + std::string(200, char('a' + i)));
        deep += parts.back();
    }
    ASSERT_EQ(0, std::system(("mkdir -p '" + deep + "'").c_str()));
    openSession();
    auto c = openArchive();
    DcgClientFileSystemTree *t = c->cgGetTree();
    void *n = fileSpaceNode(t);
    // Walks only the first five levels; the sixth is added by hand below.
    for (size_t i = 0; i + 1 < parts.size() && n; i++)
        n = below(t, n, parts[i]);
    ASSERT_NE(nullptr, n);
    std::string last = parts.back();
    // Puts the last directory into the tree directly, unselected, so that it can be marked after
    // two.txt.
    void *tooLong = t->cgInsChild(n, t->cgCreateDirNode(last.data(), nullptr, nullptr, 1, SEL_NONE));
    ASSERT_NE(nullptr, tooLong);
    mark(*c, "/two.txt");
    t->cgSetSelectionState(tooLong, SEL_ALL, 1);
    win()->options.deleteFiles = 1;
    runArchive(*c, "long");
    EXPECT_EQ((std::vector<int>{DpsRCMap::ciMap(128)}), boxes());
    // two.txt ran before it and went; nothing else was archived or deleted in the long one's place.
    struct stat st;
    EXPECT_NE(0, stat((vm + "/two.txt").c_str(), &st));
    // These files were never selected, so their loss would mean that the run had acted on a wrong
    // path.
    for (const char *f : {"/one.txt", "/big.bin", "/sub/three.txt"})
        EXPECT_EQ(0, stat((vm + f).c_str(), &st)) << f;
    EXPECT_EQ(std::string::npos, archived("long").find("one.txt"));
}

TEST_F(GuiArchE2E, TheDescriptionQueryAsksBeforeReadingOnAndCanBeMissing)
{
    std::string text;
    // Archived with hvkc beforehand, so the server holds exactly one description when the window
    // asks.
    ASSERT_EQ(0, hvkc("archive '" + vm + "/two.txt' -description=earlier", &text)) << text;
    // First button: read on, and the server's descriptions come.
    ASSERT_EQ(0, server.ctl({"knob", "archdesc-confirm", "on"}).status);
    openSession();
    {
        auto c = openArchive();
        EXPECT_EQ((std::vector<int>{5148, 15126}), boxes());
        ASSERT_NE(nullptr, win());
        EXPECT_EQ(2u, texts(win()->options.descriptions).size());
        EXPECT_EQ("earlier", texts(win()->options.descriptions).back());
        EXPECT_EQ(1u, win()->options.descriptionQuery);
        EXPECT_TRUE(parent.codes.empty());
    }
    // Second button: the window closes again.
    prompts->shown.clear();
    ASSERT_EQ(0, server.ctl({"knob", "archdesc-confirm", "on"}).status);
    // Scripts the answer for the second button; the first case left the answer to the default.
    prompts->push(0);
    {
        auto c = openArchive();
        EXPECT_EQ((std::vector<int>{5148}), boxes());
        EXPECT_EQ(nullptr, c->cgGetWindow());
        EXPECT_EQ((std::vector<unsigned short>{APP_CLOSE_ARCHIVE}), parent.codes);
    }
    // Without the query the window offers the default description only.
    closeSession();
    prompts->shown.clear();
    // Switched while no session is open, so that the next one starts with the changed function
    // map.
    ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    openSession();
    auto c = openArchive();
    EXPECT_TRUE(boxes().empty());
    ASSERT_NE(nullptr, win());
    EXPECT_EQ(0u, win()->options.descriptionQuery);
    EXPECT_EQ(1u, texts(win()->options.descriptions).size());
}

TEST_F(GuiArchE2E, WithoutArchiveCopyGroupsTheFunctionCloses)
{
    loadClasses(false);
    openSession();
    auto c = openArchive();
    EXPECT_TRUE(texts(win()->options.mcMenu).empty());
    mark(*c, "/two.txt");
    runArchive(*c, "none");
    // The run is refused with a box, and the function closes without the test sending
    // ACTIVITY_CLOSE.
    EXPECT_EQ((std::vector<int>{5007}), boxes());
    EXPECT_EQ(nullptr, windows->last);
    EXPECT_EQ((std::vector<unsigned short>{APP_CLOSE_ARCHIVE}), parent.codes);
}

TEST_F(GuiArchE2E, AStopGivesItsBoxAndTheSelectionWindowReturns)
{
    openSession();
    auto c = openArchive();
    mark(*c, "");
    // The activity window is only made during the run, so its answers are queued through this
    // hook, which must be set before runArchive.
    windows->onMake = [](FakeActivityWindow *w) {
        for (int i = 0; i < 4; i++)
            w->answers.push_back(140);
        w->answers.push_back(101);
    };
    runArchive(*c, "stopped");
    EXPECT_EQ((std::vector<int>{5019}), boxes());
    // Drops the calls made so far, so that an "archive show" found below can only come from the
    // close.
    windows->calls.clear();
    c->cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "archive show"));
    EXPECT_TRUE(parent.codes.empty());
}

TEST_F(GuiArchE2E, AServerThatDecidesCompressionLocksItInBothOptionRecords)
{
    ASSERT_EQ(0, server.ctl({"knob", "compression", "1"}).status);
    openSession();
    auto a = openArchive();
    ASSERT_NE(nullptr, win());
    // Only the compression bit is tested, so other forced options do not disturb the result.
    EXPECT_EQ(unsigned(AROPT_FORCED_COMPRESSION), win()->options.forcedMask & AROPT_FORCED_COMPRESSION);
    // The backup controller shares the session but fills its own option record, with its own
    // constant for the bit.
    DcgBackupController b(&parent, &app, nullptr, sess);
    b.cgListenToInforms(BACKUP_OPEN, nullptr);
    ASSERT_NE(nullptr, windows->backup);
    EXPECT_EQ(unsigned(BAOPT_FORCED_COMPRESSION), windows->backup->options.forcedMask & BAOPT_FORCED_COMPRESSION);
    closeSession();
    ASSERT_EQ(0, server.ctl({"knob", "compression", "3"}).status);
    openSession();
    auto c = openArchive();
    EXPECT_EQ(0u, win()->options.forcedMask & AROPT_FORCED_COMPRESSION);
}
