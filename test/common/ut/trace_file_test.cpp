// The trace file: plain and wrapping, header, wrap-around, reopening, refusals and the close marker.
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include "test/common/ut/trace_testutil.h"

namespace {

const std::string kMarker = "\nend of data\n\n";
const std::string kClose = "end of data - close\n\n";

unsigned long headerOffset(const std::string &file)
{
    return strtoul(file.substr(12, 12).c_str(), nullptr, 10);
}

// Writes text with no prefix at all, so the file holds exactly what was given.
void put(const std::string &text)
{
    trPrint("%s", text.c_str());
}

}  // namespace

class TraceFile : public TraceTest {
protected:
    // Opens a wrapping trace file and leaves no prefix flag on.
    void openWrapping(const std::string &file, uint32 maxLen)
    {
        ASSERT_EQ(trMaxLen(maxLen), 0);
        ASSERT_EQ(trBegin(file.c_str()), 0);
        ASSERT_STREQ(trGetTraceFileName(), file.c_str());
        memset(Trace, 0, sizeof(Trace));
    }

    // A new process: a new object, the same file.
    void reopen(const std::string &file, uint32 maxLen)
    {
        trClose();
        delete_TraceObject();
        ASSERT_EQ(new_TraceObject(), 0u);
        trReset();
        openWrapping(file, maxLen);
    }
};

TEST_F(TraceFile, NewWrappingFileHeaderAndEndMarker)
{
    std::string f = path("t.trc");
    openWrapping(f, 20000);
    std::string data = slurp(f);
    ASSERT_GE(data.size(), 35u);
    EXPECT_EQ(data.substr(0, 12), "HOLV trace  ");
    EXPECT_EQ(data.substr(24, 11), "20000     \n");

    unsigned long start = headerOffset(data);
    put("first line\n");
    data = slurp(f);
    EXPECT_EQ(headerOffset(data), start + 11);
    EXPECT_EQ(data.substr(start, 11), "first line\n");
    EXPECT_EQ(data.substr(start + 11), kMarker);

    put("second\n");
    data = slurp(f);
    EXPECT_EQ(headerOffset(data), start + 18);
    EXPECT_EQ(data.substr(start, 18 + kMarker.size()), "first line\nsecond\n" + kMarker);

    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "a trace file is private to its user";
}

namespace {
int swallow(trConsoleMsg_t, char *, void *)
{
    return 0;
}
}  // namespace

TEST_F(TraceFile, NewFileHoldsExactlyTheHeader)
{
    // With the console taking all output, the file gets nothing but its header.
    trInstallConsoleCallback(swallow, nullptr);
    ASSERT_EQ(trBegin("console"), 0);
    std::string f = path("h.trc");
    spit(f, "");
    trMaxLen(20000);
    ASSERT_EQ(trBegin(f.c_str()), 0);
    EXPECT_EQ(slurp(f), "HOLV trace  35          20000     \n");
}

TEST_F(TraceFile, WrapsToOffset36AndNeverPassesTheMaximum)
{
    const uint32 maxLen = 20000;
    std::string f = path("w.trc");
    openWrapping(f, maxLen);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> len(1, 3000);
    int wraps = 0;
    for (int i = 0; i < 400; i++) {
        std::string before = slurp(f);
        unsigned long p = headerOffset(before);
        std::string text(len(rng) - 1, (char)('a' + i % 26));
        text += '\n';
        put(text);
        std::string after = slurp(f);
        SCOPED_TRACE(i);
        ASSERT_LE(after.size(), maxLen);
        unsigned long o = headerOffset(after);
        if (p + text.size() + 17 > maxLen) {
            wraps++;
            // The rest was blanked, the text went to 36, byte 35 kept its old value.
            ASSERT_EQ(o, 36 + text.size());
            ASSERT_EQ(after.size(), maxLen);
            ASSERT_EQ(after.substr(p, maxLen - p), std::string(maxLen - p, ' '));
            ASSERT_EQ(after[35], before[35]);
        } else {
            ASSERT_EQ(o, p + text.size());
        }
        ASSERT_EQ(after.substr(o - text.size(), text.size()), text);
        ASSERT_EQ(after.substr(o, kMarker.size()), kMarker);
        ASSERT_EQ(after.substr(24, 11), "20000     \n");
    }
    EXPECT_GT(wraps, 10);
}

TEST_F(TraceFile, CloseMarkerStaysWithinTheMaximum)
{
    const uint32 maxLen = 20000;
    std::string f = path("c.trc");
    openWrapping(f, maxLen);
    // Fill so that the last text ends 18 bytes before the maximum: room for the end marker, not
    // for the close marker.
    for (;;) {
        unsigned long p = headerOffset(slurp(f));
        unsigned long want = maxLen - 18 - p;
        if (want <= 3000) {
            put(std::string(want - 1, 'z') + "\n");
            break;
        }
        put(std::string(2999, 'y') + "\n");
    }
    std::string full = slurp(f);
    ASSERT_EQ(headerOffset(full), maxLen - 18);
    trClose();
    std::string closed = slurp(f);
    EXPECT_EQ(closed.size(), maxLen);
    EXPECT_EQ(headerOffset(closed), 36u);
    EXPECT_EQ(closed.substr(36, kClose.size()), kClose);
    EXPECT_EQ(closed.substr(maxLen - 18), std::string(18, ' '));

    // The next run continues where the close marker stands, and keeps the older text after it.
    reopen(f, maxLen);
    put("again\n");
    std::string next = slurp(f);
    EXPECT_EQ(next.substr(0, 12), "HOLV trace  ");
    EXPECT_EQ(next.substr(24, 11), "20000     \n");
    unsigned long o = headerOffset(next);
    EXPECT_GE(o, 36u + 6);
    EXPECT_EQ(next.substr(o - 6, 6 + kMarker.size()), "again\n" + kMarker);
    EXPECT_EQ(next.size(), maxLen);
    EXPECT_EQ(next.substr(maxLen - 100), closed.substr(maxLen - 100));
}

TEST_F(TraceFile, CleanCloseOnAWrappingFile)
{
    std::string f = path("cc.trc");
    openWrapping(f, 20000);
    put("last words\n");
    unsigned long o = headerOffset(slurp(f));
    trClose();
    std::string data = slurp(f);
    EXPECT_EQ(data.substr(o - 11, 11 + kClose.size()), "last words\n" + kClose);
    EXPECT_EQ(headerOffset(data), o);
    EXPECT_EQ(trGet(), stderr);
    EXPECT_STREQ(trGetTraceFileName(), "");
}

TEST_F(TraceFile, ReopenContinuesOrStartsAnew)
{
    std::string f = path("r.trc");
    openWrapping(f, 20000);
    put("from the first run\n");
    std::string first = slurp(f);
    unsigned long o1 = headerOffset(first);

    // Same maximum: continues at the stored offset, nothing before it is lost.
    reopen(f, 20000);
    put("second run\n");
    std::string second = slurp(f);
    EXPECT_EQ(second.substr(35, o1 - 35), first.substr(35, o1 - 35));
    EXPECT_GE(headerOffset(second), o1 + 11);

    // A larger maximum continues too, and the header takes the new maximum.
    reopen(f, 30000);
    std::string third = slurp(f);
    EXPECT_EQ(third.substr(24, 11), "30000     \n");
    EXPECT_EQ(third.substr(35, o1 - 35), first.substr(35, o1 - 35));

    // A smaller maximum than the stored one starts the file anew.
    reopen(f, 25000);
    std::string fourth = slurp(f);
    EXPECT_EQ(fourth.substr(24, 11), "25000     \n");
    EXPECT_EQ(fourth.find("from the first run"), std::string::npos);

    // So does a stored maximum below 10240, even with the same maximum.
    reopen(f, 5000);
    put("small\n");
    reopen(f, 5000);
    std::string fifth = slurp(f);
    EXPECT_EQ(fifth.find("small"), std::string::npos);
    EXPECT_EQ(fifth.substr(24, 11), "5000      \n");
}

TEST_F(TraceFile, ForeignFileIsRefusedAndKept)
{
    std::string f = path("precious.txt");
    const std::string contents = "precious data that is not a trace\n";
    spit(f, contents);
    trStartTracing();
    ASSERT_EQ(trMaxLen(20000), 0);
    EXPECT_EQ(trBegin(f.c_str()), 0);
    EXPECT_EQ(slurp(f), contents);
    EXPECT_EQ(trGet(), stderr);
    EXPECT_STREQ(trGetTraceFileName(), "");

    // Without a maximum the file is only appended to.
    ASSERT_EQ(trBegin(f.c_str()), 0);
    trPrint("appended\n");
    trClose();
    std::string after = slurp(f);
    EXPECT_EQ(after.substr(0, contents.size()), contents);
    EXPECT_EQ(after.substr(after.size() - 9), "appended\n");
}

TEST_F(TraceFile, MaximumAfterTheFileTurnsItsOwnFileIntoAWrappingOne)
{
    // TRACEFILE before TRACEMAX: the plain file this run created may become a wrapping one.
    std::string f = path("late.trc");
    trStartTracing();
    ASSERT_EQ(trBegin(f.c_str()), 0);
    trPrint("plain start\n");
    ASSERT_EQ(trMaxLen(20000), 0);
    EXPECT_STREQ(trGetTraceFileName(), f.c_str());
    memset(Trace, 0, sizeof(Trace));
    trPrint("wrapped\n");
    std::string data = slurp(f);
    EXPECT_EQ(data.substr(0, 12), "HOLV trace  ");
    unsigned long o = headerOffset(data);
    EXPECT_EQ(data.substr(o - 8, 8 + kMarker.size()), "wrapped\n" + kMarker);
    trClose();

    // A plain file that held someone's text before this run is not rewritten.
    delete_TraceObject();
    ASSERT_EQ(new_TraceObject(), 0u);
    trReset();
    std::string g = path("older.trc");
    spit(g, "older text\n");
    ASSERT_EQ(trBegin(g.c_str()), 0);
    ASSERT_EQ(trMaxLen(20000), 0);
    EXPECT_EQ(slurp(g).substr(0, 11), "older text\n");
    EXPECT_EQ(trGet(), stderr);
}

TEST_F(TraceFile, NamesThatCannotBeUsed)
{
    // Too long for the name field: refused, not cut to another file's name.
    std::string longName = path(std::string(90, 'n'));
    EXPECT_EQ(trBegin(longName.c_str()), 0);
    EXPECT_EQ(trGet(), stderr);
    EXPECT_NE(access(longName.c_str(), F_OK), 0);
    EXPECT_NE(access(longName.substr(0, 83).c_str(), F_OK), 0);

    // A destination text over 1023 characters changes nothing.
    std::string f = path("keep.trc");
    ASSERT_EQ(trBegin(f.c_str()), 0);
    std::string huge(1024, 'x');
    EXPECT_EQ(trBegin(huge.c_str()), -1);
    EXPECT_STREQ(trGetTraceFileName(), f.c_str());

    // A quoted name may hold blanks.
    std::string spaced = path("with blank.trc");
    std::string quoted = "\"" + spaced + "\" ignored";
    ASSERT_EQ(trBegin(quoted.c_str()), 0);
    EXPECT_STREQ(trGetTraceFileName(), spaced.c_str());
    EXPECT_EQ(access(spaced.c_str(), F_OK), 0);

    // STDOUT and the empty name are the screen destinations; the file before them is closed.
    ASSERT_EQ(trBegin("STDOUT"), 0);
    EXPECT_EQ(trGet(), stdout);
    ASSERT_EQ(trBegin(""), 0);
    EXPECT_EQ(trGet(), stderr);
}

namespace {
int privilegedOpens;
int lastFlags;
hvBool_t privileged()
{
    return bTrue;
}
int openAsUser(const char *name, int flags, unsigned mode)
{
    privilegedOpens++;
    lastFlags = flags;
    return open(name, flags, mode);
}
}  // namespace

TEST_F(TraceFile, PrivilegedProcessNeverFollowsALink)
{
    std::string target = path("target");
    std::string link = path("link.trc");
    spit(target, "root's file\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    trFileAccess_t access = {privileged, openAsUser};
    trSetFileAccess(&access);
    privilegedOpens = 0;
    EXPECT_EQ(trBegin(link.c_str()), 0);
    EXPECT_EQ(privilegedOpens, 1);
    EXPECT_TRUE(lastFlags & O_NOFOLLOW);
    EXPECT_EQ(trGet(), stderr);
    EXPECT_EQ(slurp(target), "root's file\n");

    // Privileged without a way to open as the real user: no trace file at all.
    trFileAccess_t noOpener = {privileged, nullptr};
    trSetFileAccess(&noOpener);
    std::string plain = path("plain.trc");
    EXPECT_EQ(trBegin(plain.c_str()), 0);
    EXPECT_NE(::access(plain.c_str(), F_OK), 0);

    // The default is not privileged: links are followed for ordinary users.
    trSetFileAccess(nullptr);
    ASSERT_EQ(trBegin(link.c_str()), 0);
    trStartTracing();
    trPrint("via link\n");
    trClose();
    std::string data = slurp(target);
    EXPECT_EQ(data.substr(0, 12), "root's file\n");
    EXPECT_EQ(data.substr(data.size() - 9), "via link\n");
}

TEST_F(TraceFile, FailedWriteFallsBackToStderr)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(trBegin("/dev/full"), 0);
    trStartTracing();
    testing::internal::CaptureStderr();
    trPrint("lost\n");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(trGet(), stderr);
    EXPECT_STREQ(trGetTraceFileName(), "");
}
