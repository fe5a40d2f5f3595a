// The transaction flush through txndriver against the stand-in server: commits, every kind of server abort, the media-wait question and a connection dropped in the middle of a flush.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "test/tools/srvclient/srvclient.h"

namespace {

struct DriverRun {
    int status = -1;
    std::string out;
    bool has(const std::string &s) const { return out.find(s) != std::string::npos; }
    size_t count(const std::string &s) const
    {
        size_t n = 0;
        for (size_t p = out.find(s); p != std::string::npos; p = out.find(s, p + 1))
            n++;
        return n;
    }
};

std::string randomData(size_t n, uint32_t seed)
{
    std::string s(n, '\0');
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        s[i] = (char)(x >> 24);
    }
    return s;
}

std::string textData(size_t n)
{
    std::string s;
    for (size_t i = 0; s.size() < n; i++)
        s += "entry " + std::to_string(i % 89) + " of the ledger, page " + std::to_string(i % 7) + "\n";
    s.resize(n);
    return s;
}

// The whole LZW stream expanded; false when the expander refuses it.
bool lzwExpand(const std::string &in, std::string *out)
{
    Expansion *e = cmNewExpansion();
    if (e == nullptr || e->cmInitExpand(e, 16) != 0) {
        cmDeleteExpansion(e);
        return false;
    }
    std::vector<uint8> buf(65536);
    bool drained = false, ok = false;
    for (int guard = 0; guard < 1000000; guard++) {
        uint32 produced = 0;
        int status = 0;
        RetCode rc = e->cmExpandData(e, drained ? nullptr : (const uint8 *)in.data(),
                                     drained ? 0 : (uint32)in.size(), buf.data(),
                                     (uint32)buf.size(), &produced, &status);
        if (rc != 0 && rc != RC_FINISHED)
            break;
        if (status == CM_STATUS_OUTPUT || rc == RC_FINISHED)
            out->append((const char *)buf.data(), produced);
        if (rc == RC_FINISHED || status == CM_STATUS_DONE) {
            ok = true;
            break;
        }
        if (status == CM_STATUS_NEED_INPUT) {
            if (drained)
                break;
            drained = true;
        }
    }
    cmDeleteExpansion(e);
    return ok;
}

class TxnFlushE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    std::string fsDir;
    std::map<std::string, std::string> files;  // name below fsDir/d -> contents

    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", "secret"}));
        fsDir = server.tempDir() + "/fs";
        ASSERT_EQ(0, mkdir(fsDir.c_str(), 0700));
        ASSERT_EQ(0, mkdir((fsDir + "/d").c_str(), 0700));
        // The file space is registered before any knob is set, so that only the flush
        // under test meets them.
        addFile("seed", "x");
        DriverRun r = drive("", {"d/seed"});
        ASSERT_EQ(0, r.status) << r.out;
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }

    void addFile(const std::string &name, const std::string &data)
    {
        std::ofstream out(fsDir + "/d/" + name, std::ios::binary | std::ios::trunc);
        out.write(data.data(), (std::streamsize)data.size());
        files[name] = data;
    }

    DriverRun drive(const std::string &options, const std::vector<std::string> &paths)
    {
        std::string cmd = std::string(TXNDRIVER_PATH) + " --port " + std::to_string(server.port()) +
                          " --fs " + fsDir + " " + options;
        for (const std::string &p : paths)
            cmd += " " + p;
        DriverRun r;
        FILE *f = popen((cmd + " 2>&1").c_str(), "r");
        if (f == nullptr)
            return r;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            r.out.append(buf, n);
        int st = pclose(f);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    // The stored payload of d/name taken apart (indicator, LZW, data stream) and compared
    // with the file's bytes; the indicator found goes to *indicator.
    ::testing::AssertionResult storedIs(const std::string &name, const std::string &want,
                                        int *indicator = nullptr)
    {
        tcli::ServerProcess::CtlResult r = server.ctl({"object", "NODE1", "1", "/d/", name});
        if (r.status != 0 || r.out.empty())
            return ::testing::AssertionFailure() << name << ": not stored";
        std::string p = r.out.substr(1);
        if (indicator != nullptr)
            *indicator = (uint8_t)r.out[0];
        if (r.out[0] == 2) {
            std::string expanded;
            if (!lzwExpand(p, &expanded))
                return ::testing::AssertionFailure() << name << ": LZW stream does not expand";
            p = expanded;
        } else if (r.out[0] != 0) {
            return ::testing::AssertionFailure() << name << ": indicator " << (int)r.out[0];
        }
        if (p.size() < 10 || p[0] != 4 || p[1] != 2)
            return ::testing::AssertionFailure() << name << ": not a data stream";
        uint64_t len = 0;
        for (int i = 2; i < 10; i++)
            len = len << 8 | (uint8_t)p[i];
        if (len != p.size() - 10 || p.compare(10, std::string::npos, want) != 0)
            return ::testing::AssertionFailure() << name << ": contents differ";
        return ::testing::AssertionSuccess();
    }

    // Backup versions ("version") or archive copies ("copy") the server holds of d/name.
    int versions(const std::string &name, const std::string &kind = "version")
    {
        std::istringstream in(server.ctl({"dump"}).out);
        std::string line, tail = " /d/ " + name;
        bool inObject = false;
        int n = 0;
        while (std::getline(in, line)) {
            if (line.rfind("NODE1 ", 0) == 0)
                inObject = line.size() >= tail.size() &&
                           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
            else if (inObject && line.rfind("  " + kind + " id=", 0) == 0)
                n++;
        }
        return n;
    }

    // Verbs of this code the server received from clients.
    size_t clientVerbs(const std::string &code)
    {
        std::istringstream in(server.verbLogText());
        std::string line;
        size_t n = 0;
        while (std::getline(in, line))
            n += line.find("recv code=" + code + " ") != std::string::npos;
        return n;
    }
};

// Three files in one transaction and committed: one version each, payloads as sent.
TEST_F(TxnFlushE2E, FilesCommitOnceWithTheirContents)
{
    for (int i = 1; i <= 3; i++)
        addFile("f" + std::to_string(i), randomData(4000u * (uint32_t)i, (uint32_t)i));
    size_t ends = clientVerbs("19");
    DriverRun r = drive("", {"d/f1", "d/f2", "d/f3"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(r.has("result rc=0 committed=3 failed=0")) << r.out;
    EXPECT_EQ(1u, r.count("txn-end ")) << r.out;
    EXPECT_EQ(2u, clientVerbs("19") - ends);  // the file-space update and the flush
    for (int i = 1; i <= 3; i++) {
        std::string n = "f" + std::to_string(i);
        EXPECT_EQ(1, versions(n)) << n;
        EXPECT_TRUE(storedIs(n, files[n]));
    }
}

// With COMPRESSION off, on, and on without COMPRESSALWAYS: text goes compressed (above 1,024
// bytes of estimate); random data that LZW enlarges stays compressed only with COMPRESSALWAYS;
// every payload decodes to its file.
TEST_F(TxnFlushE2E, CompressionOnAndOff)
{
    struct Case { const char *name; std::string data; int ind[3]; };
    const std::vector<Case> cases = {
        {"text", textData(300000), {0, 2, 2}},
        {"random", randomData(50000, 5), {0, 2, 0}},
        {"small", textData(1014), {0, 0, 0}},      // estimate 1,024: never compressed
        {"small1", textData(1015), {0, 2, 2}},
    };
    const char *modes[3] = {"", "--compress", "--compress --no-compress-always"};
    for (int m = 0; m < 3; m++) {
        SCOPED_TRACE(modes[m]);
        std::vector<std::string> paths;
        for (const Case &c : cases) {
            addFile(c.name, c.data);
            paths.push_back(std::string("d/") + c.name);
        }
        DriverRun r = drive(modes[m], paths);
        ASSERT_EQ(0, r.status) << r.out;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            int ind = -1;
            EXPECT_TRUE(storedIs(c.name, c.data, &ind));
            EXPECT_EQ(c.ind[m], ind);
        }
    }
}

struct AbortCase {
    const char *what;
    const char *knobReason;
    const char *knobCount;
    int files;                 // sent together in the first transaction
    const char *options;
    int wantStatus;
    const char *wantResult;    // prefix of the result line
    std::vector<std::string> wantLines;
    std::vector<int> wantVersions;   // per file, after the run
    int wantTransactions;      // client EndTxn verbs of the flush
};

// Each abort reason the server may give after a commit vote, and what the flush makes of it.
TEST_F(TxnFlushE2E, ServerAbortsFollowTheirReason)
{
    const std::vector<AbortCase> cases = {
        // Object-related: each object again alone; the first, aborted alone too, fails.
        {"reason 2", "2", "2", 3, "", 0, "result rc=0 committed=2 failed=1",
         {"failed kind=1 rc=2 /d/reason2f1"}, {0, 1, 1}, 4},
        {"reason 8", "8", "2", 3, "", 0, "result rc=0 committed=2 failed=1",
         {"failed kind=1 rc=8 /d/reason8f1"}, {0, 1, 1}, 4},
        {"reason 10", "10", "2", 3, "", 0, "result rc=0 committed=2 failed=1",
         {"failed kind=1 rc=10 /d/reason10f1"}, {0, 1, 1}, 4},
        {"reason 4", "4", "1", 3, "", 0, "result rc=0 committed=3 failed=0", {}, {1, 1, 1}, 4},
        // Not object-related: the same transaction again.
        {"reason 15", "15", "1", 2, "", 0, "result rc=0 committed=2 failed=0", {}, {1, 1}, 2},
        // No space, several objects: each alone.
        {"reason 11 of three", "11", "1", 3, "", 0, "result rc=0 committed=3 failed=0", {},
         {1, 1, 1}, 4},
        // No space for one small object before three were committed: the operation ends.
        {"reason 11 alone", "11", "1", 1, "", 1, "result rc=11 committed=0", {}, {0}, 1},
        {"reason 12 alone", "12", "1", 1, "", 0, "result rc=0 committed=0 failed=1",
         {"failed kind=1 rc=12 /d/reason12alonef1"}, {0}, 1},
        // With QUIET the object fails and the operation goes on.
        {"reason 11 quiet", "11", "1", 1, "--quiet", 0, "result rc=0 committed=0 failed=1",
         {"failed kind=1 rc=11"}, {0}, 1},
        // Tape mounts: asked once with TAPEPROMPT, then told; sent again with mount wait 2.
        {"reason 9 tapeprompt", "9", "1", 1, "--tapeprompt --media-answer 908", 0,
         "result rc=0 committed=1 failed=0",
         {"media-wait rc=0 /d/reason9tapepromptf1", "media-wait rc=1 /d/reason9tapepromptf1",
          "start /d/reason9tapepromptf1 mountWait=2"}, {1}, 2},
        {"reason 9 skip", "9", "1", 1, "--tapeprompt --media-answer 912", 0,
         "result rc=0 committed=0 failed=1", {"failed kind=1 rc=159"}, {0}, 1},
        {"reason 9 no prompt", "9", "1", 1, "", 0, "result rc=0 committed=1 failed=0",
         {"media-wait rc=1 /d/reason9nopromptf1", "mountWait=2"}, {1}, 2},
        {"reason 9 stop", "9", "1", 1, "--tapeprompt --media-answer 101", 1, "result rc=101",
         {}, {0}, 1},
        // Fatal reasons end the operation with the reason; nothing of it is stored.
        {"reason 5", "5", "1", 2, "", 1, "result rc=5 committed=0", {}, {0, 0}, 1},
        {"reason 40", "40", "1", 2, "", 1, "result rc=40 committed=0", {}, {0, 0}, 1},
        {"reason 24", "24", "1", 1, "", 1, "result rc=24 committed=0", {}, {0}, 1},
    };
    for (const AbortCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string prefix;
        for (const char *p = c.what; *p; p++)
            if (isalnum((unsigned char)*p))
                prefix += *p;
        std::vector<std::string> paths, names;
        for (int i = 1; i <= c.files; i++) {
            names.push_back(prefix + "f" + std::to_string(i));
            addFile(names.back(), randomData(3000u + 100u * (uint32_t)i, (uint32_t)i));
            paths.push_back("d/" + names.back());
        }
        ASSERT_EQ(0, ctl({"knob", "obj-txn-vote2", c.knobReason, c.knobCount}));
        size_t ends = clientVerbs("19");
        DriverRun r = drive(c.options, paths);
        ctl({"knob", "clear"});
        EXPECT_EQ(c.wantStatus, r.status) << r.out;
        EXPECT_TRUE(r.has(c.wantResult)) << r.out;
        for (const std::string &l : c.wantLines)
            EXPECT_TRUE(r.has(l)) << l << "\n" << r.out;
        for (size_t i = 0; i < names.size() && i < c.wantVersions.size(); i++) {
            EXPECT_EQ(c.wantVersions[i], versions(names[i])) << names[i];
            if (c.wantVersions[i] == 1) {
                EXPECT_TRUE(storedIs(names[i], files[names[i]]));
            }
        }
        // The driver's file-space update is a transaction of its own.
        EXPECT_EQ((size_t)c.wantTransactions + 1, clientVerbs("19") - ends) << r.out;
    }
}

// Reason 13: the object is sent again announcing 102,400 bytes more.
TEST_F(TxnFlushE2E, OutgrownObjectIsSentWithALargerEstimate)
{
    addFile("grow", randomData(5000, 7));
    ASSERT_EQ(0, ctl({"knob", "obj-txn-vote2", "13", "1"}));
    DriverRun r = drive("", {"d/grow"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(r.has("start /d/grow mountWait=1 bigEstimate=0")) << r.out;
    EXPECT_TRUE(r.has("start /d/grow mountWait=1 bigEstimate=1")) << r.out;
    EXPECT_EQ(1, versions("grow"));
    EXPECT_TRUE(storedIs("grow", files["grow"]));
    // Announced: the estimate (size + 10) + 1 rounded up to 1,024, plus 102,400.
    std::string dump = server.ctl({"dump"}).out;
    EXPECT_NE(std::string::npos, dump.find("size=" + std::to_string(5120 + 102400) + " stored=5011"))
        << dump;
}

// A larger object meets the shortage before three commits: it fails, the rest goes on.
TEST_F(TxnFlushE2E, SpaceShortageBlamesALargeObject)
{
    addFile("big", randomData(400000, 3));
    addFile("after", randomData(1000, 4));
    ASSERT_EQ(0, ctl({"knob", "max-items", "1"}));
    ASSERT_EQ(0, ctl({"knob", "obj-txn-vote2", "11", "1"}));
    DriverRun r = drive("", {"d/big", "d/after"});
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(r.has("failed kind=1 rc=11 /d/big")) << r.out;
    EXPECT_EQ(0, versions("big"));
    EXPECT_EQ(1, versions("after"));
}

// The connection drops at the EndTxn of the third server transaction of one flush (after an
// abort split three objects into transactions of their own and the first committed): after
// the reconnection nothing committed is sent again and nothing is lost.
TEST_F(TxnFlushE2E, DroppedConnectionResumesWithoutDuplicates)
{
    for (int i = 1; i <= 3; i++)
        addFile("g" + std::to_string(i), randomData(2500, 10u + (uint32_t)i));
    ASSERT_EQ(0, ctl({"knob", "obj-txn-vote2", "2", "1"}));
    ASSERT_EQ(0, ctl({"knob", "drop-in-obj-txn", "3"}));
    DriverRun r = drive("--restart-minutes 1", {"d/g1", "d/g2", "d/g3"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(r.has("reopen id=72")) << r.out;
    EXPECT_TRUE(r.has("reopen id=81")) << r.out;
    EXPECT_TRUE(r.has("result rc=0 committed=3 failed=0")) << r.out;
    EXPECT_EQ(1u, r.count("committed kind=1 /d/g1")) << r.out;
    for (int i = 1; i <= 3; i++) {
        std::string n = "g" + std::to_string(i);
        EXPECT_EQ(1, versions(n)) << n << "\n" << server.ctl({"dump"}).out;
        EXPECT_TRUE(storedIs(n, files[n]));
    }
}

// The server answers a Confirm during a slow transfer with no: the client votes abort (the
// object was cut short) and sends it again; one whole version is stored.
TEST_F(TxnFlushE2E, RefusedConfirmAbortsAndResends)
{
    addFile("slow", randomData(2000000, 41));
    ASSERT_EQ(0, ctl({"knob", "confirm-answer", "2"}));
    size_t confirms = clientVerbs("9"), inserts = clientVerbs("141");
    DriverRun r = drive("--sleep-ms-per-verb 50 --test-flags CONFIRMINIT:1", {"d/slow"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(r.has("sent rc=157 /d/slow")) << r.out;
    EXPECT_TRUE(r.has("result rc=0 committed=1 failed=0")) << r.out;
    EXPECT_LE(1u, clientVerbs("9") - confirms);
    EXPECT_EQ(2u, clientVerbs("141") - inserts);
    EXPECT_NE(std::string::npos, server.verbLogText().find("recv code=19 name=EndTxn len=6 bytes=000613a50203"))
        << server.verbLogText().substr(0, 2000);
    EXPECT_EQ(1, versions("slow"));
    EXPECT_TRUE(storedIs("slow", files["slow"]));
}

// Without re-opening allowed, a lost connection ends the flush: nothing is reported
// committed that the server did not commit.
TEST_F(TxnFlushE2E, DroppedConnectionWithoutRestartReportsNothingCommitted)
{
    addFile("h1", randomData(2000, 21));
    ASSERT_EQ(0, ctl({"knob", "drop-in-obj-txn", "1"}));
    DriverRun r = drive("", {"d/h1"});
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_FALSE(r.has("committed kind=1 /d/h1")) << r.out;
    EXPECT_EQ(0, versions("h1"));
}

// Selective backup with the sparse fill: the missing parents are queued (and reported) before
// the first file, once; a later run finds them on the server and queues none.
TEST_F(TxnFlushE2E, SparseFillQueuesMissingParentsOnce)
{
    ASSERT_EQ(0, mkdir((fsDir + "/d/s1").c_str(), 0700));
    ASSERT_EQ(0, mkdir((fsDir + "/d/s1/s2").c_str(), 0700));
    addFile("s1/s2/f1", "one");
    addFile("s1/s2/f2", "two");
    addFile("s1/s2/f3", "three");
    DriverRun r = drive("--sparse", {"d/s1/s2/f1", "d/s1/s2/f2"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_EQ(3u, r.count("sparse-dir ")) << r.out;
    for (const char *dir : {"sparse-dir /d\n", "sparse-dir /d/s1\n", "sparse-dir /d/s1/s2\n"})
        EXPECT_TRUE(r.has(dir)) << dir << r.out;
    EXPECT_LT(r.out.find("committed kind=2 /d/s1/s2 "), r.out.find("committed kind=1 /d/s1/s2/f1"));
    EXPECT_TRUE(r.has("result rc=0 committed=5 failed=0")) << r.out;
    r = drive("--sparse", {"d/s1/s2/f3"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_EQ(0u, r.count("sparse-dir ")) << r.out;
    EXPECT_TRUE(r.has("result rc=0 committed=1 failed=0")) << r.out;
}

// Archive items go through the same flush: one copy each after an object-related abort.
TEST_F(TxnFlushE2E, ArchiveCopiesAfterAnAbortAreStoredOnce)
{
    addFile("a1", randomData(1500, 31));
    addFile("a2", randomData(1600, 32));
    ASSERT_EQ(0, ctl({"knob", "obj-txn-vote2", "2", "1"}));
    DriverRun r = drive("--archive --description e2e", {"d/a1", "d/a2"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(r.has("result rc=0 committed=2 failed=0")) << r.out;
    for (const char *n : {"a1", "a2"}) {
        tcli::ServerProcess::CtlResult o =
            server.ctl({"object", "NODE1", "1", "/d/", n, "--archive"});
        EXPECT_EQ(0, o.status) << n;
        EXPECT_EQ(files[n], o.out.size() > 11 ? o.out.substr(11) : "") << n;
    }
    for (const char *n : {"a1", "a2"})
        EXPECT_EQ(1, versions(n, "copy")) << n;
}

}  // namespace
