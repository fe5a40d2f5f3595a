// Option display: QUERY OPTIONS in its two line forms, QUERY INCLEXCL, and the diagnostic dumps.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "common/opt/optdisp.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "optguards.h"

// Feeds statements to an option object and compares the text that the displays leave behind. The
// displays write through the trace, so the fixture opens a trace file, stops tracing and notes the
// file's length; written() then returns only what was added since the last look. For optDisplay,
// the trace state on entry picks the plain or the extended form and is the same again afterwards.
// The dumps take a FILE pointer instead and are read back once it is closed.
static const char trSrcFile[] = "optdisp_test.cpp";

namespace {

std::string slurp(const std::string &file)
{
    // A file that cannot be opened gives an empty string and no error of its own.
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An option object and a trace file the displays write to.
class OptDisplayTest : public ::testing::Test {
protected:
    std::string dir, file;
    size_t mark = 0;
    optionObject *obj = nullptr;

    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable string. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvoptdisp.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        file = dir + "/out.trc";
        ASSERT_EQ(0u, new_TraceObject());
        trReset();
        memset(Trace, 0, sizeof(Trace));
        ASSERT_EQ(0, trBegin(file.c_str()));
        trStopTracing();
        // Whatever opening the trace has already put into the file lies before this mark and stays
        // out of the first written().
        mark = slurp(file).size();
        obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, obj);
    }

    void TearDown() override
    {
        delete_optionObject(obj);
        trClose();
        delete_TraceObject();
        memset(Trace, 0, sizeof(Trace));
        std::filesystem::remove_all(dir);
    }

    std::string written()
    {
        // Text still in the stdio buffer would be missing from the file, so flush before reading.
        // Moving the mark to the new end means each call returns its text once.
        fflush(trGet());
        std::string all = slurp(file);
        std::string fresh = all.substr(mark);
        mark = all.size();
        return fresh;
    }

    void set(const std::string &statement) { ASSERT_EQ(0u, optTestValidate(obj, statement)) << statement; }
};

bool has(const std::string &text, const std::string &line)
{
    return text.find(line) != std::string::npos;
}

TEST_F(OptDisplayTest, PlainFormWhenTheTraceWasOff)
{
    set("COMPRESSION yes");
    set("TCPSERVERADDRESS backup.example");
    set("PASSWORD s3cretpw");
    set("GROUPS staff wheel");
    obj->values->replace = 0;
    obj->values->schedmode = 0;
    obj->values->revokeremoteaccess = 0;
    ASSERT_EQ(0u, optDisplay(obj));
    std::string out = written();
    EXPECT_FALSE(trGetTraceState()) << "the display must switch the trace off again";

    const char *headings[] = {"##### COMMUNICATIONS OPTIONS #####\n", "\n##### SCHEDULE OPTIONS #####\n",
                              "\n##### GENERAL OPTIONS #####\n", "\n##### DOMAIN OPTIONS #####\n",
                              "\n##### HSM OPTIONS #####\n", "\n##### CAD/DIAGENT OPTIONS #####\n",
                              "\n##### PRIVILEGE CLASSES ALLOWED REMOTE CLIENT ACCESS #####\n   NONE\n\n"};
    // Each search starts at the heading found before it, so a heading that is present but out of
    // order fails as well.
    size_t at = 0;
    for (const char *h : headings) {
        size_t next = out.find(h, at);
        ASSERT_NE(std::string::npos, next) << h << "\n" << out;
        at = next;
    }
    EXPECT_EQ(0u, out.find("##### COMMUNICATIONS OPTIONS #####\n          commmethod TCP/IP\n"));
    // Names are right-aligned in 20 columns: compression has 11 letters and gets 9 blanks,
    // tcpserveraddress has 16 and gets 4.
    for (const char *line : {"    tcpserveraddress BACKUP.EXAMPLE\n", "         compression Yes\n",
                             "             replace Unknown\n", "           schedmode ???\n",
                             "              groups  staff wheel \n", "               users None\n",
                             "               dirmc DEFAULT\n", "              archmc \n",
                             "             verbose Verbose\n", "\n              hv_dir \n",
                             "            allLocal No\n", "          tcpnodelay No\n"})
        EXPECT_TRUE(has(out, line)) << line << "\n" << out;
    EXPECT_FALSE(has(out, "S3CRETPW"));
    EXPECT_FALSE(has(out, "FILE SPACE OPTIONS"));
    EXPECT_FALSE(has(out, "SrvCanOvrRde"));
}

TEST_F(OptDisplayTest, ExtendedFormWhenTheTraceWasOn)
{
    set("COMPRESSION yes");
    // Sources add up as bits. The statement above recorded 0x01 for the file and this call adds
    // 0x04, so the line shows 0x05 and the label Multi.
    optRecordSource(obj, OPT_COMPRESSION, OPT_SRC_SERVER_FORCE);
    // Two bits are set in 0x5, and two class names, ACCESS and POLICY, are expected below.
    obj->values->revokeremoteaccess = 0x5;
    trStartTracing();
    ASSERT_EQ(0u, optDisplay(obj));
    std::string out = written();
    EXPECT_TRUE(trGetTraceState());
    EXPECT_TRUE(has(out, "SrvCanOvrRde(Y) Src(0x05=Multi  )          compression Yes\n")) << out;
    // An option that no statement set shows source 0x00. The number carries a thousands separator
    // here, while the dump in the last test prints 1500.
    EXPECT_TRUE(has(out, "SrvCanOvrRde(N) Src(0x00=Default)              tcpport 1,500\n")) << out;
    EXPECT_TRUE(has(out, "#####\n   ACCESS\n   POLICY\n\n")) << out;
    // No blank lines between sections in this form.
    EXPECT_TRUE(has(out, "\n##### SCHEDULE OPTIONS #####\n"));
    EXPECT_FALSE(has(out, "\n\n##### SCHEDULE OPTIONS #####\n"));
}

TEST_F(OptDisplayTest, OneLineForms)
{
    // Tracing is on for all the cases, yet those with extended 0 still expect the plain line:
    // optPrintToScreen takes the form from its argument, not from the trace state.
    trStartTracing();
    struct Case {
        uint16 id;
        const char *value;
        int extended;
        const char *line;
    } cases[] = {
        {998, "x", 0, "               bogus x\n"},
        {OPT_TCPPORT, nullptr, 0, "             tcpport \n"},
        {OPT_NODENAME, "N1", 0, "            nodename N1\n"},
        {OPT_VERBOSE, "Quiet", 1, "SrvCanOvrRde(Y) Src(0x00=Default)              verbose Quiet\n"},
        {998, "", 1, "SrvCanOvrRde(N) Src(0x00=Default)                bogus \n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(0u, optPrintToScreen(obj, c.id, c.value, c.extended));
        EXPECT_EQ(c.line, written());
    }
    // Each source gets a new object, because a second source on the same option would turn the
    // label into Multi. Labels are padded to seven characters, the length of "Default".
    for (auto [source, label] : {std::pair<uint8, const char *>{OPT_SRC_FILE, "0x01=File   "},
                                 {OPT_SRC_SERVER_DEF, "0x02=Server "}, {OPT_SRC_CMDLINE, "0x08=Appl   "}}) {
        optionObject *o = new_optionObject(ctCLBackup, nullptr);
        optRecordSource(o, OPT_DOMAIN, source);
        optPrintToScreen(o, OPT_DOMAIN, "/", 1);
        EXPECT_TRUE(has(written(), std::string("Src(") + label + ")"));
        delete_optionObject(o);
    }
}

TEST_F(OptDisplayTest, InclExclListsStatementsInBindingOrder)
{
    // An empty pattern asks for the list, just as the null pointer does further down.
    ASSERT_EQ(0u, optDispInclExclList(obj, ""));
    EXPECT_EQ("Mode Function  Pattern (match from top down)\n"
              "---- --------- -----------------------------\n"
              "No exclude directory statements defined.\n"
              "No include/exclude statements defined.\n",
              written());
    EXPECT_FALSE(trGetTraceState());

    set("EXCLUDE.DIR /tmp");
    set("INCLUDE /home/* MC1");
    set("EXCLUDE.BACKUP /home/*.o");
    set("EXCLUDE.FS /proc");
    set("EXCLUDE.SPACEMGMT /big/*");
    // Directory excludes come first, then the other statements from the newest to the oldest. The
    // EXCLUDE.FS statement does not appear, and neither does the class MC1.
    ASSERT_EQ(0u, optDispInclExclList(obj, nullptr));
    EXPECT_EQ("Mode Function  Pattern (match from top down)\n"
              "---- --------- -----------------------------\n"
              "Excl Directory /tmp\n"
              "Excl HSM       /big/*\n"
              "Excl Backup    /home/*.o\n"
              "Incl All       /home/*\n",
              written());
}

TEST_F(OptDisplayTest, APatternIsShownAsItCompilesWithItsCaseKept)
{
    ASSERT_EQ(0u, optDispInclExclList(obj, "/Home/*.C"));
    EXPECT_EQ("compiled pattern: /Home/*.C\n", written());
    // The bracket is never closed, so the pattern does not compile. The error goes into the
    // displayed text while the call itself still returns 0.
    ASSERT_EQ(0u, optDispInclExclList(obj, "/a/[b"));
    EXPECT_EQ("compiled pattern: error processing include/exclude statement\n", written());
}

TEST_F(OptDisplayTest, DumpsNeverShowThePassword)
{
    set("PASSWORD s3cretpw");
    set("INCLUDE /data/* MC2");
    std::string dump = dir + "/dump.txt";
    FILE *f = fopen(dump.c_str(), "w");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0u, optPrintOptions(obj, f));
    EXPECT_EQ(0u, optPrintPrivateData(obj, f));
    optPrintTableEntry(f, optGetRowById(obj, OPT_COMPRESSION));
    // Closing flushes the stream; slurp opens the file by name and would otherwise miss buffered
    // text.
    fclose(f);
    std::string out = slurp(dump);
    EXPECT_FALSE(has(out, "S3CRETPW")) << out;
    EXPECT_FALSE(has(out, "s3cretpw"));
    EXPECT_TRUE(has(out, "curVerifier        set\n"));
    EXPECT_TRUE(has(out, "compression        no\n"));
    EXPECT_TRUE(has(out, "tcpport            1500\n"));
    // The statement came in without a line number, so the entry carries 0.
    EXPECT_TRUE(has(out, "    lineNumber 0 mode 1 include func 1 all\n"));
    EXPECT_TRUE(has(out, ">/data/*< pattern[0]"));
    EXPECT_TRUE(has(out, "clitype = ctCLBackup clientType = CLIENT_BACKUP validMode = VALID_COMBINED\n"));
    EXPECT_TRUE(has(out, "environment = { ENV_UNIX ENV_QOR_MBCS ENV_OMBREL ENV_LARGEBUFFERS }\n"));
    EXPECT_TRUE(has(out, "Option Entry id = 149 "));
    EXPECT_TRUE(has(out, "type = hvBoolType\n"));

    // Clearing the first byte is enough for the dump to say "empty" instead of "set".
    obj->values->curVerifier[0] = '\0';
    // Mode "w" truncates the file, so the text checked below comes from this second dump alone.
    f = fopen(dump.c_str(), "w");
    ASSERT_NE(nullptr, f);
    optPrintOptions(obj, f);
    fclose(f);
    EXPECT_TRUE(has(slurp(dump), "curVerifier        empty\n"));
}

}  // namespace
