// Schedule log pruning (retention, save or discard, a log behind a symbolic link, failures that leave the old log) and the external timer file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "common/nls/nlsinfo.h"
#include "common/sch/schprune.h"
#include "common/sch/schtimer.h"
#include "common/unx/pslogfile.h"
#include "common/ut/dates.h"

namespace fs = std::filesystem;

namespace {

class SchFiles : public ::testing::Test {
public:
    std::string dir;
    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvsch.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        setDateFmt(&nls, 1);        // MM/DD/YYYY: the 10-character date the pruner reads
        setTimeFmt(&nls, 1);
    }
    void TearDown() override
    {
        psSetLogFileFuncs(nullptr);
        fs::remove_all(dir);
    }
    std::string path(const std::string &n) const { return dir + "/" + n; }
    static std::string slurp(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void spit(const std::string &p, const std::string &t)
    {
        std::ofstream(p, std::ios::binary) << t;
    }
    std::set<std::string> files(const std::string &d) const
    {
        std::set<std::string> names;
        for (auto &e : fs::directory_iterator(d))
            names.insert(e.path().filename().string());
        return names;
    }
    // "date time " of today plus days, as the schedule log writes it.
    static std::string stamp(int days)
    {
        nfDate d;
        dateLocal(&d);
        dateIncr(&d, days, &d);
        char dt[DATE_TEXT_SIZE], tm[DATE_TEXT_SIZE];
        dateFmt(&d, dt, tm);
        return std::string(dt) + " " + tm + " ";
    }
};

const std::string JUNK = "text before any dated line\n";

TEST_F(SchFiles, RetentionKeepsRecentLinesAndTheirContinuations)
{
    std::string old = stamp(-30) + "old schedule\n" + "  old continuation\n";
    std::string week = stamp(-7) + "a week ago\n";
    std::string recent = stamp(-1) + "yesterday\n" + "  yesterday continuation\n";
    std::string later = stamp(-9) + "old, after a kept line\n" + "  continuation after it\n";
    std::string today = stamp(0) + "today\n";
    std::string log = JUNK + old + week + recent + later + today;
    struct Case {
        unsigned days;
        std::string kept;
    } cases[] = {
        {7, recent + later.substr(later.find('\n') + 1) + today},
        {8, week + recent + later.substr(later.find('\n') + 1) + today},
        {31, old + week + recent + later + today},
        // Retention 0: every dated line goes, and the undated ones with them.
        {0, ""},
        {SCH_RETENTION_NO_LIMIT, log},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        spit(path("hvksched.log"), log);
        EXPECT_EQ(0, PruneScheduleLog(path("hvksched.log").c_str(), c.days, 'D'));
        EXPECT_EQ(c.kept, slurp(path("hvksched.log")));
        // Nothing else stays behind: no temporary, no save file in discard mode.
        EXPECT_EQ((std::set<std::string>{"hvksched.log"}), files(dir));
    }
}

TEST_F(SchFiles, SaveModeAppendsPrunedLines)
{
    std::string old = stamp(-20) + "old\n";
    std::string fresh = stamp(0) + "fresh\n";
    spit(path("hvksched.log"), JUNK + old + fresh);
    EXPECT_EQ(0, PruneScheduleLog(path("hvksched.log").c_str(), 7, 'S'));
    EXPECT_EQ(fresh, slurp(path("hvksched.log")));
    EXPECT_EQ(JUNK + old, slurp(path(SCH_PRUNE_SAVE_NAME)));
    struct stat st;
    ASSERT_EQ(0, stat(path(SCH_PRUNE_SAVE_NAME).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // The next prune appends.
    std::string older = stamp(-40) + "older\n";
    spit(path("hvksched.log"), older + fresh);
    EXPECT_EQ(0, PruneScheduleLog(path("hvksched.log").c_str(), 7, 'S'));
    EXPECT_EQ(JUNK + old + older, slurp(path(SCH_PRUNE_SAVE_NAME)));

    // Nothing pruned and no save file before: none remains.
    fs::remove(path(SCH_PRUNE_SAVE_NAME));
    EXPECT_EQ(0, PruneScheduleLog(path("hvksched.log").c_str(), 7, 'S'));
    EXPECT_EQ((std::set<std::string>{"hvksched.log"}), files(dir));
}

TEST_F(SchFiles, SymlinkedLogStaysALink)
{
    fs::create_directory(path("real"));
    std::string target = path("real/sched.log");
    // Each stamp once: a second may pass between two calls.
    const std::string old = stamp(-20) + "old\n", fresh = stamp(0) + "new\n";
    spit(target, old + fresh);
    chmod(target.c_str(), 0640);
    fs::create_symlink(target, path("hvksched.log"));
    EXPECT_EQ(0, PruneScheduleLog(path("hvksched.log").c_str(), 7, 'S'));
    EXPECT_TRUE(fs::is_symlink(path("hvksched.log")));
    EXPECT_EQ(target, fs::read_symlink(path("hvksched.log")).string());
    EXPECT_EQ(fresh, slurp(target));
    struct stat st;
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
    // The new file was made beside the target; the save file beside the name.
    EXPECT_EQ((std::set<std::string>{"sched.log"}), files(path("real")));
    EXPECT_EQ(old, slurp(path(SCH_PRUNE_SAVE_NAME)));
}

int failRename(const char *, const char *)
{
    errno = EIO;
    return -1;
}
int failSync(int)
{
    errno = EIO;
    return -1;
}

TEST_F(SchFiles, FailureLeavesTheOldLog)
{
    std::string log = JUNK + stamp(-20) + "old\n" + stamp(0) + "new\n";
    struct Case {
        const char *what;
        void (*arrange)(SchFiles &);
    } cases[] = {
        {"rename fails", [](SchFiles &) {
             psLogFileFuncs_t f = {fsync, failRename};
             psSetLogFileFuncs(&f);
         }},
        {"flush fails", [](SchFiles &) {
             psLogFileFuncs_t f = {failSync, rename};
             psSetLogFileFuncs(&f);
         }},
        {"save file cannot be opened", [](SchFiles &t) { fs::create_directory(t.path(SCH_PRUNE_SAVE_NAME)); }},
        {"save file is a planted link", [](SchFiles &t) {
             t.spit(t.path("victim"), "victim\n");
             fs::create_symlink(t.path("victim"), t.path(SCH_PRUNE_SAVE_NAME));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        spit(path("hvksched.log"), log);
        c.arrange(*this);
        EXPECT_EQ(-1, PruneScheduleLog(path("hvksched.log").c_str(), 7, 'S'));
        psSetLogFileFuncs(nullptr);
        EXPECT_EQ(log, slurp(path("hvksched.log")));
        for (const std::string &n : files(dir))
            EXPECT_NE(0u, n.find(SCH_PRUNE_TEMP_NAME)) << n;
        if (fs::exists(path("victim"))) {
            EXPECT_EQ("victim\n", slurp(path("victim")));
        }
    }
    // A missing log fails; a directory in its place is left alone.
    fs::remove(path("hvksched.log"));
    EXPECT_EQ(-1, PruneScheduleLog(path("hvksched.log").c_str(), 7, 'D'));
    fs::create_directory(path("hvksched.log"));
    EXPECT_EQ(0, PruneScheduleLog(path("hvksched.log").c_str(), 7, 'D'));
}

TEST_F(SchFiles, TimerFileRoundTrip)
{
    nfDate when;
    dateLocal(&when);
    char dt[DATE_TEXT_SIZE], tm[DATE_TEXT_SIZE];
    dateFmt(&when, dt, tm);
    std::string file = path("hvk.timer");
    for (hvBool_t execute : {bTrue, bFalse}) {
        schTimerInfo_t info = {125, execute, "NIGHTLY", "INCREMENTAL", "/home /data", "-subdir=yes",
                               &when};
        ASSERT_EQ(0, schWriteExternalTimer(file.c_str(), &info));
        std::string expect = std::string(execute ? "125 EXECUTE\n" : "125\n") +
                             "NIGHTLY\nINCREMENTAL\n/home /data\n-subdir=yes\n" + tm + " " + dt + "\n";
        EXPECT_EQ(expect, slurp(file));
        hvBool_t flag = 2;
        unsigned long minutes = 0;
        EXPECT_EQ(0, schReadExternalTimer(file.c_str(), &flag, &minutes));
        EXPECT_EQ(execute, flag);
        EXPECT_EQ(125ul, minutes);
    }
    // Nothing pending: the query period alone, empty lines, the empty date.
    schTimerInfo_t none = {720, bFalse, nullptr, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(0, schWriteExternalTimer(file.c_str(), &none));
    nfDate zero = {};
    dateFmt(&zero, dt, tm);
    EXPECT_EQ(std::string("720\n\n\n\n\n") + tm + " " + dt + "\n", slurp(file));
    // A value with a line end does not shift the lines after it.
    schTimerInfo_t odd = {5, bFalse, "A\nB", "INCR", "", "", nullptr};
    ASSERT_EQ(0, schWriteExternalTimer(file.c_str(), &odd));
    EXPECT_EQ(0u, slurp(file).find("5\nA B\nINCR\n"));
    EXPECT_EQ((std::set<std::string>{"hvk.timer"}), files(dir));
}

TEST_F(SchFiles, TimerFileFirstLine)
{
    struct Case {
        const char *line1;
        hvBool_t execute;
        unsigned long minutes;
    } cases[] = {
        {"30 EXECUTE", bTrue, 30},
        {"30 execute", bTrue, 30},
        {"  30   Execute  ", bTrue, 30},
        {"EXECUTE", bTrue, 0},
        {"execute", bTrue, 0},
        {"30", bFalse, 30},
        {"30 EXECUTED", bFalse, 30},
        {"30EXECUTE", bFalse, 0},
        {"", bFalse, 0},
        {"sleep 30 EXECUTE", bFalse, 0},
    };
    std::string file = path("hvk.timer");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line1);
        spit(file, std::string(c.line1) + "\nNAME\nINCREMENTAL\n\n\n00:00:00 01/01/2027\n");
        hvBool_t flag = 2;
        unsigned long minutes = 99;
        EXPECT_EQ(0, schReadExternalTimer(file.c_str(), &flag, &minutes));
        EXPECT_EQ(c.execute, flag);
        EXPECT_EQ(c.minutes, minutes);
    }
    hvBool_t flag = bTrue;
    EXPECT_EQ(1, schReadExternalTimer(path("missing").c_str(), &flag, nullptr));
    EXPECT_EQ(bFalse, flag);
}

TEST_F(SchFiles, TimerFileReplacesAPlantedLink)
{
    spit(path("victim"), "keep me\n");
    fs::create_symlink(path("victim"), path("hvk.timer"));
    schTimerInfo_t info = {10, bFalse, "S", "INCREMENTAL", "", "", nullptr};
    ASSERT_EQ(0, schWriteExternalTimer(path("hvk.timer").c_str(), &info));
    EXPECT_EQ("keep me\n", slurp(path("victim")));
    EXPECT_FALSE(fs::is_symlink(path("hvk.timer")));
    EXPECT_EQ(0u, slurp(path("hvk.timer")).find("10\nS\n"));
}

} // namespace
