// Tests of the event logging of operation results: the message-to-event table and the local log line.
#include "test/client/comgui/comguifix.h"
#include "client/comgui/run/dcgrclog.h"

namespace {

class RcLogTest : public GuiLogicTest {};

TEST_F(RcLogTest, MessagesMapToTheirEventsAndForms)
{
    struct Case {
        unsigned msg;
        int flag;
        unsigned event;
        DcgRCLogForm form;
        int byte;
    } cases[] = {
        {1130, 0, 14003, RCLOG_SHORT, -1},   {5126, 3, 14003, RCLOG_SHORT, -1},   {1147, 0, 14008, RCLOG_FULL, -1},
        {1230, 0, 14010, RCLOG_FULL, -1},    {5055, 0, 14005, RCLOG_FULL, -1},    {5056, 0, 14006, RCLOG_FULL, -1},
        {5057, 0, 14007, RCLOG_FULL, -1},    {5163, 0, 14007, RCLOG_FULL, -1},    {5058, 0, 14011, RCLOG_FULL, -1},
        {5059, 0, 14012, RCLOG_FULL, -1},    {5061, 0, 14013, RCLOG_FULL, -1},    {5062, 0, 14009, RCLOG_FULL, -1},
        {5066, 0, 14016, RCLOG_FULL, -1},    {5068, 0, 14018, RCLOG_FULL, -1},    {5069, 0, 14019, RCLOG_FULL, -1},
        {5071, 0, 14020, RCLOG_FULL, -1},    {5075, 0, 14029, RCLOG_FULL, -1},    {5076, 0, 14030, RCLOG_FULL, -1},
        {5077, 0, 14031, RCLOG_FULL, -1},    {5078, 0, 14032, RCLOG_FULL, -1},    {5079, 0, 14033, RCLOG_FULL, -1},
        {5107, 0, 14024, RCLOG_FULL, -1},    {5108, 0, 14025, RCLOG_FULL, -1},    {5110, 0, 14023, RCLOG_FULL, -1},
        {5113, 0, 14004, RCLOG_FULL, -1},    {5115, 0, 14021, RCLOG_FULL, -1},    {5166, 0, 14036, RCLOG_FULL, -1},
        // The flag's low byte goes with the unexpected-error event; a zero byte gives the full form.
        {5064, 0, 14014, RCLOG_FULL, -1},    {5064, 1, 14014, RCLOG_FLAGBYTE, 1}, {5065, 0x1FF, 14014, RCLOG_FLAGBYTE, 255},
        {5065, 0x100, 14014, RCLOG_FULL, -1},
        // Unmapped: logged locally as itself.
        {5028, 0, 5028, RCLOG_LOCAL, -1},    {1, 0, 1, RCLOG_LOCAL, -1},
    };
    for (const Case &c : cases) {
        DcgRCLogPlan p = DcgRCLog::cgPlan(c.msg, c.flag, 0);
        EXPECT_EQ(p.event, c.event) << c.msg;
        EXPECT_EQ(p.form, c.form) << c.msg;
        EXPECT_EQ(p.byte, c.byte) << c.msg;
        EXPECT_EQ(p.flags, 13) << c.msg;
    }
    EXPECT_EQ(DcgRCLog::cgPlan(5055, 0, 1).flags, 29);
}

TEST_F(RcLogTest, EventsReachTheErrorLogWithTheirInserts)
{
    // Without a session nothing goes to a server; the error-log output bit still writes the line.
    DcgRCLog::cgLog(5055, nullptr, 104, "/home", "/user/", "gone.txt", 0);
    DcgRCLog::cgLog(5064, nullptr, 1, "/home", "/user/", "odd.txt", 0);
    std::string log = slurp(errorLog());
    EXPECT_NE(log.find("The file or directory /home/user/gone.txt was not found."), std::string::npos) << log;
    EXPECT_NE(log.find("An unexpected error occurred (code 1)."), std::string::npos) << log;
}
}  // namespace
