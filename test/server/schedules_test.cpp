// Schedule windows of the stand-in server, and the schedule tables of its store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/schedules.h"

namespace srv {
namespace {

// Checks the window arithmetic of scheduleWindow and windowOpenAt without a store, then drives the
// schedule tables of a Store kept in a temporary directory. Both tests build their definitions
// with def, which fixes node and name and leaves every field it doesn't set at its default. The
// window cases pass doneAt as the callback that says which window already has a result; in the
// second test the recorded results play that part. The steps of the second test build on each
// other: pending moves on only because a result was recorded before it.
ScheduleDef def(int64_t start, uint32_t period, uint32_t periodUnit, uint32_t duration,
                uint32_t durationUnit)
{
    ScheduleDef d;
    d.node = "NODE1";
    d.name = "S";
    d.start = start;
    d.periodValue = period;
    d.periodUnit = periodUnit;
    d.durationValue = duration;
    d.durationUnit = durationUnit;
    return d;
}

// Stands in for a lookup of recorded results: just the one start that data points to counts as
// reported. A done of -1 equals no window start used here, so nothing is reported then.
bool doneAt(const ScheduleDef &, int64_t windowStart, void *data)
{
    return windowStart == *static_cast<int64_t *>(data);
}

TEST(ScheduleWindows, OpenNextOrNone)
{
    const int64_t t0 = 1'800'000'000;
    struct Case {
        const char *what;
        ScheduleDef d;
        int64_t now;
        int64_t done;          // a window start with a result, or -1
        bool some, open;
        // Stays 0 where no window is expected; the loop goes on to the next case before comparing
        // it.
        int64_t start;
        // Whole minutes from now to start, rounded up, and 0 while open: 61 seconds give 2, and
        // 7200 + 60 against a start at 4 * 3600 leaves 7140 seconds, so 119.
        uint32_t minutes;
    } cases[] = {
        {"before the first window, minutes rounded up", def(t0, 1, kUnitDay, 1, kUnitHour),
         t0 - 61, -1, true, false, t0, 2},
        {"inside the first window", def(t0, 1, kUnitDay, 1, kUnitHour), t0 + 10, -1, true, true, t0, 0},
        {"one time, window over", def(t0, 1, kUnitOnce, 1, kUnitHour), t0 + 3600, -1, false, false, 0, 0},
        {"one time, result reported", def(t0, 1, kUnitOnce, 1, kUnitHour), t0 + 5, t0, false, false, 0, 0},
        {"third day, inside", def(t0, 1, kUnitDay, 2, kUnitHour), t0 + 2 * 86400 + 7199, -1, true,
         true, t0 + 2 * 86400, 0},
        {"third day, after its window", def(t0, 1, kUnitDay, 2, kUnitHour), t0 + 2 * 86400 + 7200,
         -1, true, false, t0 + 3 * 86400, 22 * 60},
        {"result reported: the next window", def(t0, 2, kUnitHour, 30, kUnitMinute), t0 + 7200 + 60,
         t0 + 7200, true, false, t0 + 4 * 3600, 119},
        {"indefinite duration stays open", def(t0, 1, kUnitOnce, 1, kUnitIndefinite),
         t0 + 400 * 86400, -1, true, true, t0, 0},
    };
    // Not const, since the address of done goes through a plain void pointer.
    for (Case &c : cases) {
        std::optional<ScheduleWindow> w = scheduleWindow(c.d, c.now, doneAt, &c.done);
        ASSERT_EQ(c.some, w.has_value()) << c.what;
        if (!w)
            continue;
        EXPECT_EQ(c.open, w->open) << c.what;
        EXPECT_EQ(c.start, w->start) << c.what;
        EXPECT_EQ(c.minutes, w->minutesUntil) << c.what;
        // The two functions must agree: a window reported as open is also accepted by windowOpenAt
        // at the same moment.
        if (w->open) {
            EXPECT_TRUE(windowOpenAt(c.d, w->start, c.now)) << c.what;
        }
    }
    ScheduleDef d = def(t0, 1, kUnitHour, 10, kUnitMinute);
    // Ten minutes are 600 seconds and the end is exclusive: second 599 is inside, second 600 is
    // not.
    EXPECT_TRUE(windowOpenAt(d, t0 + 3600, t0 + 3600 + 599));
    EXPECT_FALSE(windowOpenAt(d, t0 + 3600, t0 + 3600 + 600)) << "after the duration";
    EXPECT_FALSE(windowOpenAt(d, t0 + 1800, t0 + 1801)) << "not a window start";
    EXPECT_FALSE(windowOpenAt(d, t0 + 7200, t0 + 3600)) << "a window not yet begun";
}

TEST(ScheduleStoreTables, DefinitionsResultsAndContacts)
{
    // A writable array, because mkdtemp replaces the X's in place with the name it created.
    char tmpl[] = "/tmp/schstore-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    {
        // Lives in an inner scope so that the store is destroyed before its directory is removed.
        Store store(tmpl);
        ScheduleStore st(store);
        ScheduleDef d = def(1'800'000'000, 1, kUnitDay, 1, kUnitHour);
        d.objects = "touch /tmp/x";
        d.options = "-PRESCHEDULECMD='date'";
        d.action = 6;
        d.retries = 2;
        st.add(d);
        // The same node and name a second time is an error, not a replacement.
        EXPECT_THROW(st.add(d), StoreError);
        std::optional<ScheduleDef> back = st.find("NODE1", "S");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(d.objects, back->objects);
        EXPECT_EQ(d.options, back->options);
        EXPECT_EQ(2, back->retries);
        // d never sets a query period, and -1 is how that reads back.
        EXPECT_EQ(-1, back->queryPeriod);

        st.recordStart("NODE1", "S", d.start, d.start + 5);
        // A second start of the same window updates its record: starts becomes 2 and started takes
        // the later time.
        st.recordStart("NODE1", "S", d.start, d.start + 9);
        st.recordResult("NODE1", "S", d.start, d.start + 20, false, 3);
        std::optional<ScheduleResult> r = st.result("NODE1", "S", d.start);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(2u, r->starts);
        EXPECT_EQ(d.start + 9, r->started);
        EXPECT_FALSE(r->success);
        EXPECT_EQ(3u, r->result);
        // The reported window is done: the pending schedule is the next day's.
        auto p = st.pending("NODE1", d.start + 30);
        // At start + 30 the hour-long first window would still be open. Its result moves pending
        // on by one day, even though that result was a failure.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(d.start + 86400, p->second.start);

        st.setContact({"NODE1", true, "127.0.0.1", "1501"});
        // A second contact for the same node replaces the first, so one entry remains, with
        // prompted false.
        st.setContact({"NODE1", false, "", ""});
        ASSERT_EQ(1u, st.contacts().size());
        EXPECT_FALSE(st.contacts()[0].prompted);
        EXPECT_TRUE(st.remove("NODE1", "S"));
        EXPECT_FALSE(st.remove("NODE1", "S"));
        // Asked at the very start of a window, so the removal is the reason that nothing is
        // pending.
        EXPECT_FALSE(st.pending("NODE1", d.start).has_value());
    }
    std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace srv
