// The server-forced options read into a dialog's lock mask: the bits of what the server forces, and the one error line of failed queries, traced with the errors.
#include "test/client/comgui/comguifix.h"
#include <cstring>
#include <string>
#include "client/comgui/shared/dcgforced.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

namespace {
// Gives the tests an option object in which options can be forced and a trace file that can be
// read back.
class ForcedOptionsTest : public GuiLogicTest {
protected:
    optionObject *opt = nullptr;
    std::string trace;

    void SetUp() override
    {
        GuiLogicTest::SetUp();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        // dcgReadForcedOptions is not passed an option object, so the one under test has to be
        // installed in the global pointer.
        optionObjectP = opt;
        ASSERT_EQ(0u, new_TraceObject());
        trace = path("trace.out");
        ASSERT_EQ(0, trBegin(trace.c_str()));
    }
    // Undoes SetUp in reverse: the trace is closed before its object goes, and the global pointer
    // is cleared before the option object it points to is deleted.
    void TearDown() override
    {
        trClose();
        delete_TraceObject();
        optionObjectP = nullptr;
        delete_optionObject(opt);
        GuiLogicTest::TearDown();
    }
    // The value is copied into a string because the option call takes a writable buffer.
    RetCode force(uint16 id, const char *value)
    {
        std::string copy = value;
        return opt->optApplyServerOption(opt, id, copy.data(), 1);
    }
};

TEST_F(ForcedOptionsTest, ForcedOptionsSetTheirBitsAndFailedQueriesAreLoggedOnce)
{
    ASSERT_EQ(0u, force(OPT_COMPRESSION, "yes"));
    // An id past the option table: its query fails, the others still count.
    const uint16 unknown = OPT_LASTENTRY;
    // mask holds the bits expected from the table, sum the added return codes: two failing queries
    // give twice RC_OPT_ERROR, while an option that is merely not forced adds neither a bit nor an
    // error.
    struct Case {
        std::vector<DcgForcedOption> table;
        uint32_t mask;
        long sum;
    } cases[] = {
        {{}, 0, 0},
        {{{OPT_COMPRESSION, 0x4}, {OPT_COMPRESSALWAYS, 0x8}}, 0x4, 0},
        {{{OPT_COMPRESSALWAYS, 0x8}}, 0, 0},
        {{{unknown, 0x1}, {OPT_COMPRESSION, 0x4}}, 0x4, long(RC_OPT_ERROR)},
        {{{unknown, 0x1}, {unknown, 0x2}}, 0, 2 * long(RC_OPT_ERROR)},
    };
    for (const Case &k : cases) {
        // The log is removed each round, so the search for the error line cannot match one from an
        // earlier case.
        std::remove(errorLog().c_str());
        // A bit that no table uses, set beforehand to show that the call adds bits to the mask and
        // does not replace it.
        uint32_t mask = 0x100;
        EXPECT_EQ(k.sum, dcgReadForcedOptions(k.table.data(), k.table.size(), mask, "restcont")) << k.table.size();
        // Bits already set stay: the caller may have locked others.
        EXPECT_EQ(k.mask | 0x100, mask) << k.table.size();
        std::string log = slurp(errorLog());
        std::string line = "Error " + std::to_string(k.sum) + " obtaining server force setting for options.";
        if (k.sum == 0) {
            EXPECT_EQ(std::string::npos, log.find("obtaining server force setting")) << log;
        } else {
            EXPECT_NE(std::string::npos, log.find(line)) << log;
            // First and last occurrence coincide only if the text appears once, even where two
            // queries failed.
            EXPECT_EQ(log.find("obtaining server force"), log.rfind("obtaining server force")) << log;
        }
    }
}

TEST_F(ForcedOptionsTest, TheFailureIsTracedWithTheErrorsNotWithTheGeneralLines)
{
    // One unknown id is enough to make the call fail and report, so only the enabled trace flag
    // differs between the rounds.
    const DcgForcedOption table[] = {{OPT_LASTENTRY, 0x1}};
    uint32_t mask = 0;
    struct Case {
        const char *flags;
        bool traced;
    } cases[] = {{"general", false}, {"error", true}};
    for (const Case &k : cases) {
        trReset();
        ASSERT_EQ(0, trBegin(trace.c_str()));
        ASSERT_EQ(0, trEnable(k.flags));
        // The array form, which needs no separate count; the test above passes a pointer and a
        // size.
        dcgReadForcedOptions(table, mask, "restcont");
        trClose();
        std::string t = slurp(trace);
        EXPECT_EQ(k.traced, t.find("obtaining server force setting") != std::string::npos) << k.flags << "\n" << t;
        // Removed so that the second round reads only its own lines.
        std::remove(trace.c_str());
    }
}
}  // namespace
