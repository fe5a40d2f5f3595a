// Client schedules of the stand-in server: definitions, windows, start notices, results, the
// client's contact for prompted scheduling, and the prompts the server sends.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace srv {

// Interval units as the client shows them.
enum ScheduleUnit : uint32_t {
    kUnitMinute = 0, kUnitHour = 1, kUnitDay = 2, kUnitWeek = 3, kUnitMonth = 4, kUnitYear = 5,
    kUnitQuarter = 6, kUnitOnce = 7, kUnitIndefinite = 8
};
// Action codes 0-6: Incremental, Selective, Archive, Restore, Retrieve, Macro, Command.
constexpr uint32_t kActionMax = 6;
// Scheduling modes: 0 either, 1 polling, 2 prompted, 3 neither.
constexpr uint32_t kModeMax = 3;
// What the client keeps of the texts (NUL excluded).
constexpr size_t kSchedNameMax = 30, kSchedTextMax = 511, kSchedDescMax = 257;

struct ScheduleDef {
    std::string node;
    std::string name;
    std::string description;
    uint32_t action = 0;
    std::string options;
    std::string objects;
    uint32_t priority = 5;
    int64_t start = 0;                    // epoch seconds of the first window
    uint32_t periodValue = 1, periodUnit = kUnitDay;
    uint32_t durationValue = 1, durationUnit = kUnitHour;
    uint32_t dayOfWeek = 99;              // shown only; 99 any
    uint32_t mode = 0;
    int32_t retries = -1, retryPeriod = -1, queryPeriod = -1;  // negative: no override
};

struct ScheduleResult {
    std::string node;
    std::string name;
    int64_t windowStart = 0;
    int64_t started = 0;                  // time of the last accepted start notice, 0 none
    uint32_t starts = 0;
    int64_t reported = 0;                 // time of the result, 0 none yet
    bool success = false;
    uint32_t result = 0;
};

struct ScheduleContact {
    std::string node;
    bool prompted = false;
    std::string address;
    std::string port;
};

// Where a schedule stands at a time: the window that applies and the minutes until it opens
// (0: open now). None when the schedule has no window left.
struct ScheduleWindow {
    int64_t start = 0;
    uint32_t minutesUntil = 0;
    bool open = false;
};

// Whole seconds of one unit (months, quarters and years in fixed days); 0 for the others.
int64_t unitSeconds(uint32_t unit);
// The window that is open at now and has no result yet, else the next one to open.
std::optional<ScheduleWindow> scheduleWindow(const ScheduleDef &d, int64_t now,
                                             bool (*done)(const ScheduleDef &, int64_t, void *),
                                             void *data);
// A window start of d at which a start notice may be taken at now.
bool windowOpenAt(const ScheduleDef &d, int64_t windowStart, int64_t now);

class ScheduleStore {
public:
    explicit ScheduleStore(Store &s);
    void add(const ScheduleDef &d);     // throws when the node has a schedule of that name
    bool remove(const std::string &node, const std::string &name);
    std::vector<ScheduleDef> list(const std::string &node);  // empty node: all
    std::optional<ScheduleDef> find(const std::string &node, const std::string &name);
    std::optional<ScheduleResult> result(const std::string &node, const std::string &name,
                                         int64_t windowStart);
    std::vector<ScheduleResult> results(const std::string &node);
    void recordStart(const std::string &node, const std::string &name, int64_t windowStart,
                     int64_t now);
    void recordResult(const std::string &node, const std::string &name, int64_t windowStart,
                      int64_t now, bool success, uint32_t result);
    void setContact(const ScheduleContact &c);
    std::optional<ScheduleContact> contact(const std::string &node);
    std::vector<ScheduleContact> contacts();
    // The window of d at now, windows with a reported result counting as done.
    std::optional<ScheduleWindow> window(const ScheduleDef &d, int64_t now);
    // The pending schedule of a node at now: the earliest window, then priority, then name.
    std::optional<std::pair<ScheduleDef, ScheduleWindow>> pending(const std::string &node,
                                                                  int64_t now);

private:
    Store &s_;
};

// At every tick of the server: prompts each prompted client whose schedule window has opened
// and has no result yet (at most once every few seconds per window).
void schedulePromptTick(Store &s);
// `hvkserv ctl schedule ...` (ctlsched.cpp); a holds the words from "schedule" on.
int cmdSchedule(Store &store, const std::vector<std::string> &a);

}  // namespace srv
