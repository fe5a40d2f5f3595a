// Tests of the return-code table and the map generated from it: one name per number, every code
// its message, the quiet 114 and the logged unknown codes.
#include "test/client/comgui/comguifix.h"
#include <algorithm>
#include <set>
#include <string>
#include "client/comgui/shared/dcgrcmap.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvrcreg.h"

namespace {

class RcMapTest : public GuiLogicTest {};

// The table the header and the map are generated from gives a number one name and a name one
// number, and every named code (each one the engine can return) a message or an explicit
// fallback to the unknown-error message.
TEST(RcRegistryTest, OneNamePerNumberAndOneNumberPerName)
{
    std::set<int> numbers;
    std::set<std::string> names;
    size_t named = 0;
    for (const HvRcEntry &e : hvRcRegistry) {
        EXPECT_TRUE(numbers.insert(e.rc).second) << "number " << e.rc << " given twice";
        if (e.name) {
            named++;
            EXPECT_TRUE(names.insert(e.name).second) << e.name << " names two numbers";
        }
        EXPECT_TRUE(e.msg > 0 || e.msg == HV_RC_MSG_UNKNOWN || e.msg == HV_RC_MSG_QUIET) << e.rc;
        EXPECT_EQ(e.cls == HV_RC_CLASS_comm, e.rc < 0) << e.rc;
    }
    EXPECT_EQ(names.size(), named);
    // Spot checks that the header is the table's.
    EXPECT_EQ(0u, (unsigned)RC_OK);
    EXPECT_EQ(113u, (unsigned)RC_BAD_PSWD_LENGTH);
    EXPECT_EQ(131u, (unsigned)RC_UNKNOWN_ERROR);
    EXPECT_EQ((unsigned)-50, (unsigned)RC_COMM_FAILED);
}

TEST_F(RcMapTest, EveryCodeOfTheTableMapsToItsMessage)
{
    int pairs = 0;
    for (const HvRcEntry &e : hvRcRegistry) {
        if (e.msg == HV_RC_MSG_UNKNOWN)
            continue;  // checked with the logged codes below
        int want = e.msg == HV_RC_MSG_QUIET ? int(RCMAP_UNKNOWN_MSG) : e.msg;
        EXPECT_EQ(DpsRCMap::ciMap(e.rc), want) << "rc " << e.rc;
        if (e.msg > 0)
            pairs++;
    }
    // Known codes, the quiet ones among them, leave no log line.
    EXPECT_EQ(slurp(errorLog()), "");
    // The map holds the table's pairs and nothing else.
    ASSERT_EQ(DcgRCMap::cgPairCount(), pairs);
    for (int i = 0; i < pairs; i++) {
        int rc = 0, msg = 0;
        DcgRCMap::cgPair(i, &rc, &msg);
        const HvRcEntry *e = std::find_if(std::begin(hvRcRegistry), std::end(hvRcRegistry),
                                          [rc](const HvRcEntry &x) { return x.rc == rc; });
        ASSERT_NE(e, std::end(hvRcRegistry)) << rc;
        EXPECT_EQ(e->msg, msg) << rc;
    }
    // 114 is known without a message of its own.
    EXPECT_EQ(DpsRCMap::ciMap(114), 5064);
    EXPECT_EQ(slurp(errorLog()), "");
}

TEST_F(RcMapTest, NamedCodesWithoutAMessageGive5064AndLogTheCode)
{
    int logged = 0;
    for (const HvRcEntry &e : hvRcRegistry) {
        if (e.msg != HV_RC_MSG_UNKNOWN)
            continue;
        EXPECT_EQ(DpsRCMap::ciMap(e.rc), 5064) << e.rc;
        logged++;
    }
    std::string log = slurp(errorLog());
    size_t entries = 0;
    for (size_t at = log.find("has no message of its own"); at != std::string::npos;
         at = log.find("has no message of its own", at + 1))
        entries++;
    EXPECT_EQ(entries, size_t(logged));
}

TEST_F(RcMapTest, UnknownCodesGive5064AndLogTheCode)
{
    EXPECT_EQ(DpsRCMap::ciMap(19), 5064);
    EXPECT_EQ(DpsRCMap::ciMap(-9999), 5064);
    std::string log = slurp(errorLog());
    // One line per unknown code, the text of message 5027 with the code as its insert.
    char text19[NL_MSGTEXT_SIZE];
    nlsprintf(text19, 5027, 19);
    ASSERT_NE(std::string(text19), "");
    std::string t19 = text19;
    while (!t19.empty() && t19.back() == '\n')
        t19.pop_back();
    EXPECT_NE(log.find(t19), std::string::npos) << log;
    EXPECT_NE(log.find("-9999"), std::string::npos) << log;
    size_t entries = 0;
    for (size_t at = log.find("has no message of its own"); at != std::string::npos;
         at = log.find("has no message of its own", at + 1))
        entries++;
    EXPECT_EQ(entries, 2u);
}
}  // namespace
