// Tests of hvk's command-line parser on argument vectors: rejected arguments, NOTRACE, the blanked password, OPTFILE and long arguments.
#include "test/client/comgui/comguifix.h"
#include <unistd.h>
#include <vector>
#include "client/comgui/hub/dcgappinit.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/ut/trace.h"

namespace {

// Runs the parser on a real option object and a real trace object, so tests can check what ended
// up in the options, in the trace file and on standard error.
class CommandLineTest : public GuiLogicTest {
protected:
    std::vector<std::string> storage;
    std::vector<char *> argv;
    std::string trace;

    void SetUp() override
    {
        GuiLogicTest::SetUp();
        optionObjectP = new_optionObject(ctGUIBackup, nullptr);
        ASSERT_NE(optionObjectP, nullptr);
        ASSERT_EQ(new_TraceObject(), 0u);
        trace = path("trace.out");
        // The option file path is kept by the class itself, so a value from an earlier test would
        // still be there.
        DcgAppInitAndCleanup::cgForgetOptFile();
    }

    void TearDown() override
    {
        // The trace is closed while its object still exists.
        trClose();
        delete_TraceObject();
        delete_optionObject(optionObjectP);
        optionObjectP = nullptr;
        GuiLogicTest::TearDown();
    }

    // Builds an argument vector as main would get it, with "hvk" as argument 0, so the first
    // argument of a test is argv[1].
    uint32 parse(std::initializer_list<std::string> args)
    {
        storage.assign(args);
        storage.insert(storage.begin(), "hvk");
        argv.clear();
        // Pointers are taken only once storage is complete, because inserting moves the strings.
        // They point into the strings themselves, so changes the parser makes show up in storage
        // too.
        for (std::string &s : storage)
            argv.push_back(s.data());
        // The closing null is not counted: one argument gives a count of 2 and three entries.
        argv.push_back(nullptr);
        return DcgAppInitAndCleanup::cgParseCommandLine(int(storage.size()), argv.data());
    }

    // What the parser wrote to standard error.
    std::string stderrOf(std::function<void()> f)
    {
        // Flushed before the switch so that older output does not land in the file, and again
        // before switching back so that none of the new output is missed.
        fflush(stderr);
        // The descriptor itself is redirected, not just the stream, and this copy is what brings
        // the old target back.
        int saved = dup(2);
        std::string file = path("stderr.out");
        FILE *out = fopen(file.c_str(), "w");
        dup2(fileno(out), 2);
        f();
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        fclose(out);
        return slurp(file);
    }
};

TEST_F(CommandLineTest, ArgumentWithoutDashIsRejected)
{
    uint32 rc = 0;
    std::string err = stderrOf([&] { rc = parse({"-nodename=NODE2", "oops"}); });
    EXPECT_EQ(rc, 400u);
    EXPECT_NE(err.find("oops"), std::string::npos) << err;
    EXPECT_NE(err.find("1314E The argument 'oops' is not valid"), std::string::npos) << err;
    clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
    // Arguments are applied from left to right, so the one before the bad one has already taken
    // effect.
    EXPECT_STREQ(o->nodeName, "NODE2");
}

TEST_F(CommandLineTest, PasswordIsBlankedInTheArgumentsAndMaskedInTheTrace)
{
    std::string list = "-traceflags=general", file = "-tracefile=" + trace;
    ASSERT_EQ(parse({"-pass=Secret1", list, file}), 0u);
    // The value's bytes are NULs now; the keyword stays.
    EXPECT_EQ(std::string(argv[1], 6), "-pass=");
    // "-pass=" has six characters, so index 6 is the first of the value. The string's length is
    // still 13, because bytes are overwritten in place and not removed.
    for (size_t i = 6; i < storage[1].size(); i++)
        EXPECT_EQ(argv[1][i], '\0');
    // The file is read only after the trace is closed, so that it is complete.
    trClose();
    std::string t = slurp(trace);
    EXPECT_EQ(t.find("Secret1"), std::string::npos) << t;
    EXPECT_NE(t.find("Argument 1 is: '-PASS'   value: ****"), std::string::npos) << t;
    clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
    EXPECT_STRCASEEQ(o->curVerifier, "Secret1");
    // Two letters are no abbreviation of PASSWORD: validated as they stand, and refused.
    std::string err = stderrOf([&] { EXPECT_NE(parse({"-pa=Other"}), 0u); });
    EXPECT_NE(std::string(argv[1]), "");
}

TEST_F(CommandLineTest, RefusedPasswordIsMaskedInTheMessage)
{
    std::string secret(300, 'S');
    std::string err = stderrOf([&] { EXPECT_NE(parse({"-password=" + secret}), 0u); });
    EXPECT_NE(err.find("'-password=****'"), std::string::npos) << err;
    // Four letters in a row are enough to find even a part of the 300 in the message.
    EXPECT_EQ(err.find("SSSS"), std::string::npos) << err;
}

TEST_F(CommandLineTest, NotraceAbbreviationsAndOptfile)
{
    // Tracing is switched on first, so that the 0 below can only come from the argument.
    ASSERT_EQ(trEnable("general"), 0);
    ASSERT_EQ(parse({"-not"}), 0u);
    EXPECT_EQ(Trace[TR_GENERAL], 0);
    // "-no" is not NOTRACE: the option layer decides (and refuses it).
    ASSERT_EQ(trEnable("general"), 0);
    std::string err = stderrOf([&] { EXPECT_NE(parse({"-no"}), 0u); });
    EXPECT_EQ(Trace[TR_GENERAL], 1);
    EXPECT_NE(err.find("-no"), std::string::npos) << err;

    std::string opt = path("other.opt");
    ASSERT_EQ(parse({"-optfile=" + opt}), 0u);
    EXPECT_TRUE(DcgAppInitAndCleanup::cgOptFileSpecified());
    EXPECT_EQ(std::string(DcgAppInitAndCleanup::cgOptFilePath()), opt);
}

TEST_F(CommandLineTest, LongArgumentsAreReadWhole)
{
    // "-nodename=" takes 10 characters, so the whole argument is exactly 200 long.
    std::string node(200 - 10, 'N');
    uint32 rc = 0;
    std::string err = stderrOf([&] { rc = parse({"-nodename=" + node}); });
    // Read whole: the option layer judges the full value (a node name of 190 characters is too long).
    EXPECT_NE(rc, 0u);
    EXPECT_NE(err.find(node), std::string::npos) << err;
    // A valid one is taken whole.
    std::string books = std::string(200 - 7, 'b');
    EXPECT_EQ(parse({"-books=" + books}), 0u);
    EXPECT_EQ(std::string(optionObjectP->optGetOptionP(optionObjectP)->books), books);
}
}  // namespace
