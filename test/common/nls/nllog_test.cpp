// Tests of the error log (entries, pruning by age with a save file) and the schedule log.
#include "test/common/nls/nls_fixture.h"
#include <sys/stat.h>
#include <set>
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"

namespace {

class LogTest : public NlsTest {
protected:
    std::string log;

    void SetUp() override
    {
        NlsTest::SetUp();
        setDateFmt(&nls, 1);        // %m/%d/%Y: the 10-character date the pruner reads
        setTimeFmt(&nls, 1);
        log = path("hvkerror.log");
        nlResetErrorLogName(log.c_str());
    }

    // "date time " of today plus days.
    static std::string stamp(int days)
    {
        nfDate d;
        dateLocal(&d);
        dateIncr(&d, days, &d);
        char dt[DATE_TEXT_SIZE], tm[DATE_TEXT_SIZE];
        dateFmt(&d, dt, tm);
        return std::string(dt) + " " + tm + " ";
    }

    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (auto &e : std::filesystem::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(LogTest, PruningKeepsRecentEntriesAndSavesTheOthers)
{
    std::string old = stamp(-8) + "VEQ0003W old entry\n" + "  old continuation\n";
    std::string junk = "junk before any date\n";
    std::string recent = stamp(-1) + "VEQ0003W yesterday\n" + "  yesterday continuation\n";
    std::string late = stamp(-9) + "VEQ0003W older, after a kept one\n";
    std::string after = "  continuation after it\n";
    std::string today = stamp(0) + "VEQ0003W today\n";
    spit(log, junk + old + recent + late + after + today);
    setOptions(0, 7, 'S');

    std::string entry = stamp(0) + "new entry\n";
    EXPECT_EQ(LogMsg("new entry"), (int)entry.size());
    std::string kept = slurp(log);
    EXPECT_EQ(kept.substr(0, kept.size() - entry.size()), recent + after + today);
    std::string tail = kept.substr(kept.size() - entry.size());
    EXPECT_EQ(tail.substr(0, 10), entry.substr(0, 10));
    EXPECT_EQ(tail.substr(20), "new entry\n");
    EXPECT_EQ(slurp(path(NL_PRUNE_SAVE_NAME)), junk + old + late);
    // The new log took the old one's place: no temporary file stays behind.
    EXPECT_EQ(files(), (std::set<std::string>{ "hvkerror.log", NL_PRUNE_SAVE_NAME }));
}

TEST_F(LogTest, PruningRunsOnlyAtTheFirstEntry)
{
    spit(log, stamp(-30) + "ancient\n" + stamp(0) + "fresh\n");
    setOptions(0, 7);
    LogMsg("first");
    EXPECT_EQ(slurp(log).find("ancient"), std::string::npos);
    std::string more = stamp(-30) + "ancient again\n";
    std::ofstream(log, std::ios::app) << more;
    LogMsg("second");
    EXPECT_NE(slurp(log).find("ancient again"), std::string::npos);
    EXPECT_EQ(state()->pruningDone, 1u);
}

TEST_F(LogTest, RetentionNoPruningKeepsEverything)
{
    std::string content = stamp(-400) + "very old\n" + "  undated\n";
    spit(log, content);
    setOptions(0, NL_NO_PRUNING, 'S');
    LogMsg("entry\n");
    std::string now = slurp(log);
    EXPECT_EQ(now.substr(0, content.size()), content);
    EXPECT_EQ(files(), (std::set<std::string>{ "hvkerror.log" }));
}

// A file in which nothing starts with a date may not be a log: it stays, entry appended.
TEST_F(LogTest, LogWithoutDatesIsLeftUnchanged)
{
    std::string content = "this is not\nan error log\n\n";
    spit(log, content);
    setOptions(0, 7, 'S');
    std::string entry = stamp(0) + "entry\n";
    EXPECT_EQ(LogMsg("entry"), (int)entry.size());
    std::string now = slurp(log);
    EXPECT_EQ(now.substr(0, content.size()), content);
    EXPECT_EQ(now.size(), content.size() + entry.size());
    EXPECT_EQ(files(), (std::set<std::string>{ "hvkerror.log" }));
}

TEST_F(LogTest, EmptySaveFileIsRemovedAndTheModeKept)
{
    spit(log, stamp(-1) + "recent\n");
    chmod(log.c_str(), 0640);
    setOptions(0, 7, 'S');
    LogMsg("entry");
    EXPECT_EQ(files(), (std::set<std::string>{ "hvkerror.log" }));
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(LogTest, NewLogIsCreatedWithMode0644)
{
    umask(022);
    setOptions();
    LogMsg("entry");
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(LogTest, ReturnCodes)
{
    EXPECT_EQ(LogMsg("no option values yet"), 0);
    setOptions();
    SetMsgLoggingMode(0);
    EXPECT_EQ(LogMsg("logging off"), 0);
    EXPECT_EQ(LogSchedMsg("logging off"), 0);
    SetMsgLoggingMode(1);
    nlterm();                                   // frees the log name
    EXPECT_EQ(LogMsg("no name"), (int)RC_ERRLOG_NO_NAME);
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(LogTest, MissingDirectoryFallsBackToTheCurrentDirectory)
{
    std::filesystem::current_path(dir);
    nlResetErrorLogName("/nonexistent-hv-dir/elsewhere.log");
    setOptions();
    EXPECT_GT(LogMsg("here instead"), 0);
    EXPECT_NE(slurp(path("elsewhere.log")).find("here instead\n"), std::string::npos);
}

TEST_F(LogTest, UnopenableLogIsReportedOnce)
{
    std::filesystem::current_path(dir);
    std::filesystem::create_directory(path("blocked.log"));     // the fallback cannot open it
    nlResetErrorLogName("/nonexistent-hv-dir/blocked.log");
    setOptions();
    EXPECT_EQ(LogMsg("one"), (int)RC_ERRLOG_OPEN);
    EXPECT_EQ(LogMsg("two"), (int)RC_ERRLOG_OPEN);
    EXPECT_EQ(nlsCaptured::text[NL_SEV_E],
              "\nVEQ0110E LogMsg: Unable to open error log file 'blocked.log' for output.\n");
}

TEST_F(LogTest, ScheduleLogContinuesLinesAndReportsEveryFailure)
{
    setOptions(0, NL_NO_PRUNING, 0, path("sched.log"));
    EXPECT_EQ(LogSchedMsg("part one, "), 0);
    EXPECT_EQ(LogSchedMsg("part two\n"), 0);
    EXPECT_EQ(LogSchedMsg("next line\n"), 0);
    std::string s = slurp(path("sched.log"));
    std::string p1 = s.substr(0, 20), p2 = s.substr(s.find('\n') + 1, 20);
    EXPECT_EQ(s, p1 + "part one, part two\n" + p2 + "next line\n");

    std::filesystem::create_directory(path("dir.log"));
    std::filesystem::current_path(dir);
    setOptions(0, NL_NO_PRUNING, 0, "/nonexistent-hv-dir/dir.log");
    EXPECT_EQ(LogSchedMsg("lost\n"), 1);
    EXPECT_EQ(LogSchedMsg("lost\n"), 1);
    std::string once = "VEQ0118E LogSchedMsg: Unable to open schedule log file 'dir.log' for output.\n";
    EXPECT_EQ(nlsCaptured::text[NL_SEV_E], once + once);
}

} // namespace
