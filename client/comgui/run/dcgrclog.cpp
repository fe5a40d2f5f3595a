// The GUI message to client event table and the event call.
#include <cstdio>
#include <iterator>
#include <string>
#include "client/comgui/run/dcgrclog.h"
#include "common/cu/cuevent.h"
#include "common/ut/trace.h"

// Turns the outcome message of one object into a client event. cgPlan picks the event number, the
// form of its text and the output bits without logging anything; cgLog then carries the plan out
// with a single cuLogEvent call. Nothing is kept between calls, so their order does not matter.
static const char trSrcFile[] = "dcgrclog.cpp";

namespace {
struct EventRow {
    unsigned msg = 0;
    unsigned event = 0;
    DcgRCLogForm form = RCLOG_LOCAL;
};

// Searched from the top for an equal message number, so the rows need no order, but of two rows
// for one message only the first would take effect. Messages may share an event, as 5064 and 5065
// do.
const EventRow eventTable[] = {
    {1130, 14003, RCLOG_SHORT}, {1147, 14008, RCLOG_FULL},     {1230, 14010, RCLOG_FULL},
    {5055, 14005, RCLOG_FULL},  {5056, 14006, RCLOG_FULL},     {5057, 14007, RCLOG_FULL},
    {5058, 14011, RCLOG_FULL},  {5059, 14012, RCLOG_FULL},     {5061, 14013, RCLOG_FULL},
    {5062, 14009, RCLOG_FULL},  {5064, 14014, RCLOG_FLAGBYTE}, {5065, 14014, RCLOG_FLAGBYTE},
    {5066, 14016, RCLOG_FULL},  {5068, 14018, RCLOG_FULL},     {5069, 14019, RCLOG_FULL},
    {5071, 14020, RCLOG_FULL},  {5075, 14029, RCLOG_FULL},     {5076, 14030, RCLOG_FULL},
    {5077, 14031, RCLOG_FULL},  {5078, 14032, RCLOG_FULL},     {5079, 14033, RCLOG_FULL},
    {5107, 14024, RCLOG_FULL},  {5108, 14025, RCLOG_FULL},     {5110, 14023, RCLOG_FULL},
    {5113, 14004, RCLOG_FULL},  {5115, 14021, RCLOG_FULL},     {5126, 14003, RCLOG_SHORT},
    {5163, 14007, RCLOG_FULL},  {5166, 14036, RCLOG_FULL},
};

// The unexpected-error event: its text takes the code, not the object.
enum { EVENT_UNEXPECTED = 14014 };
}  // namespace

DcgRCLogPlan DcgRCLog::cgPlan(unsigned int msg, int flag, hvBool_t cache)
{
    DcgRCLogPlan plan{msg, RCLOG_LOCAL, uint8(cache ? 29 : 13), -1};
    for (const EventRow &row : eventTable) {
        if (row.msg != msg)
            continue;
        plan.event = row.event;
        plan.form = row.form;
        // Only the low byte counts: message 5064 with flag 104 gives event 14014 and byte 104,
        // while flag 0 or 256 has a low byte of 0 and falls back to the full form, with byte still
        // -1.
        if (row.form == RCLOG_FLAGBYTE) {
            if (flag & 0xFF)
                plan.byte = flag & 0xFF;
            else
                plan.form = RCLOG_FULL;
        }
        return plan;
    }
    return plan;
}

void DcgRCLog::cgLog(unsigned int msg, Sess_o *session, int flag, const char *text1, const char *text2,
                     const char *text3, hvBool_t cache)
{
    if (Trace[TR_ENTER])
        trPrintf(trSrcFile, __LINE__, "Enter DcgRCMap::cgLog, msg=%d\n", int(msg));
    DcgRCLogPlan plan = cgPlan(msg, flag, cache);
    // The object's name as its file space, path and name joined; the catalogue's event texts name
    // the object once.
    std::string object = std::string(text1 ? text1 : "") + (text2 ? text2 : "") + (text3 ? text3 : "");
    uint16 event = uint16(plan.event);
    switch (plan.form) {
    case RCLOG_SHORT:
        cuLogEvent(plan.flags, session, event, text1 ? text1 : "");
        break;
    case RCLOG_FULL:
        // Reached when the flag's low byte was 0: the event still takes a number, so 0 is passed
        // as the code instead of the object's name.
        if (event == EVENT_UNEXPECTED)
            cuLogEvent(plan.flags, session, event, 0);
        else
            cuLogEvent(plan.flags, session, event, object.c_str());
        break;
    case RCLOG_FLAGBYTE:
        cuLogEvent(plan.flags, session, event, plan.byte);
        break;
    case RCLOG_LOCAL:
        cuLogEvent(plan.flags, nullptr, event);
        break;
    }
}
