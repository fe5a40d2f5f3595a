// Client schedules of the stand-in server: catalogue tables, windows, results, contacts and the
// prompts of prompted scheduling.
#include "server/schedules.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>

#include "server/srvlog.h"
#include "server/verbcodes.h"
#include "server/wire.h"

// Keeps schedules, their results per window and the client contacts in three tables, and works out
// from a schedule's start, period and duration which window counts at a given moment. A window is
// identified by its start in seconds, and that number ties a schedule to its result row. Once a
// result is reported for a window, the calculation moves on to the next one, which steers both
// what a node is offered as pending and whom the tick prompts. Constructing a ScheduleStore
// creates the tables, so it has to come before the other queries.
[[maybe_unused]] static const char trSrcFile[] = "schedules.cpp";

namespace srv {

namespace {

// The tables are created on first use; older stores simply lack them until then.
void ensureTables(Store &s)
{
    // A read first: the tick of every second and each verb then take no write lock.
    {
        Stmt have(s, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN"
                          " ('schedule', 'schedule_result', 'schedule_contact')");
        if (have.step() && have.i64(0) == 3)
            return;
    }
    // Each statement has IF NOT EXISTS, so a store that holds only some of the tables gains the
    // missing ones and keeps its rows.
    s.exec("CREATE TABLE IF NOT EXISTS schedule("
           " node TEXT NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL,"
           " action INTEGER NOT NULL, options TEXT NOT NULL, objects TEXT NOT NULL,"
           " priority INTEGER NOT NULL, start INTEGER NOT NULL,"
           " period_value INTEGER NOT NULL, period_unit INTEGER NOT NULL,"
           " duration_value INTEGER NOT NULL, duration_unit INTEGER NOT NULL,"
           " day_of_week INTEGER NOT NULL, mode INTEGER NOT NULL, retries INTEGER NOT NULL,"
           " retry_period INTEGER NOT NULL, query_period INTEGER NOT NULL,"
           " PRIMARY KEY(node, name));"
           "CREATE TABLE IF NOT EXISTS schedule_result("
           " node TEXT NOT NULL, name TEXT NOT NULL, window_start INTEGER NOT NULL,"
           " started INTEGER NOT NULL DEFAULT 0, starts INTEGER NOT NULL DEFAULT 0,"
           " reported INTEGER NOT NULL DEFAULT 0, success INTEGER NOT NULL DEFAULT 0,"
           " result INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(node, name, window_start));"
           "CREATE TABLE IF NOT EXISTS schedule_contact("
           " node TEXT PRIMARY KEY, prompted INTEGER NOT NULL, address TEXT NOT NULL,"
           " port TEXT NOT NULL);");
}

// The order is a contract: readDef picks columns by position, and the INSERT in add names no
// columns, so it relies on the same order in the table. A new column has to be added in all of
// these places.
const char *kScheduleColumns =
    "node, name, description, action, options, objects, priority, start, period_value,"
    " period_unit, duration_value, duration_unit, day_of_week, mode, retries, retry_period,"
    " query_period";

ScheduleDef readDef(Stmt &q)
{
    ScheduleDef d;
    d.node = q.text(0);
    d.name = q.text(1);
    d.description = q.text(2);
    d.action = static_cast<uint32_t>(q.i64(3));
    d.options = q.text(4);
    d.objects = q.text(5);
    d.priority = static_cast<uint32_t>(q.i64(6));
    d.start = q.i64(7);
    d.periodValue = static_cast<uint32_t>(q.i64(8));
    d.periodUnit = static_cast<uint32_t>(q.i64(9));
    d.durationValue = static_cast<uint32_t>(q.i64(10));
    d.durationUnit = static_cast<uint32_t>(q.i64(11));
    d.dayOfWeek = static_cast<uint32_t>(q.i64(12));
    d.mode = static_cast<uint32_t>(q.i64(13));
    d.retries = static_cast<int32_t>(q.i64(14));
    d.retryPeriod = static_cast<int32_t>(q.i64(15));
    d.queryPeriod = static_cast<int32_t>(q.i64(16));
    return d;
}

ScheduleResult readResult(Stmt &q)
{
    ScheduleResult r;
    r.node = q.text(0);
    r.name = q.text(1);
    r.windowStart = q.i64(2);
    r.started = q.i64(3);
    r.starts = static_cast<uint32_t>(q.i64(4));
    r.reported = q.i64(5);
    r.success = q.i64(6) != 0;
    r.result = static_cast<uint32_t>(q.i64(7));
    return r;
}

// Rounds up, so a client that waits this long does not arrive before the window: 60 seconds give 1
// minute, 61 give 2. A time already reached gives 0, and very long waits are capped at the 32-bit
// maximum.
uint32_t minutesUntil(int64_t from, int64_t to)
{
    if (to <= from)
        return 0;
    int64_t m = (to - from + 59) / 60;
    return m > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(m);
}

// Zero means the window does not repeat, and callers test for it before they divide. A unit that
// unitSeconds does not know also ends up as zero, while a period value of 0 counts as 1.
int64_t periodOf(const ScheduleDef &d)
{
    if (d.periodUnit == kUnitOnce || d.periodUnit == kUnitIndefinite)
        return 0;
    return static_cast<int64_t>(std::max<uint32_t>(d.periodValue, 1)) * unitSeconds(d.periodUnit);
}

int64_t durationOf(const ScheduleDef &d)
{
    if (d.durationUnit == kUnitIndefinite)
        return INT64_MAX / 4;
    int64_t u = unitSeconds(d.durationUnit);
    // Unlike a period, a duration may not be zero, or the window would never be open. An unknown
    // unit therefore counts as hours: a value of 2 gives 7200 seconds.
    if (u == 0)
        u = 3600;
    return static_cast<int64_t>(std::max<uint32_t>(d.durationValue, 1)) * u;
}

// Has the callback shape that scheduleWindow expects; data must point to a ScheduleStore. A
// reported failure closes the window just as a success does, while a start without a report leaves
// it open.
bool reportedDone(const ScheduleDef &d, int64_t windowStart, void *data)
{
    ScheduleStore *st = static_cast<ScheduleStore *>(data);
    std::optional<ScheduleResult> r = st->result(d.node, d.name, windowStart);
    return r && r->reported != 0;
}

}  // namespace

// Months, quarters and years have fixed lengths of 30, 91 and 365 days, so repeated windows are
// evenly spaced in seconds and do not follow calendar dates. Zero stands for a unit without a
// length.
int64_t unitSeconds(uint32_t unit)
{
    switch (unit) {
    case kUnitMinute: return 60;
    case kUnitHour: return 3600;
    case kUnitDay: return 86400;
    case kUnitWeek: return 7 * 86400;
    case kUnitMonth: return 30 * 86400;
    case kUnitYear: return 365 * 86400;
    case kUnitQuarter: return 91 * 86400;
    default: return 0;
    }
}

// Returns the open window, else the next one to come, or nothing when a schedule that does not
// repeat is over. With start 1000, a period of 3600, a duration of 600 and now 8300, the window
// began at 8200 and is open. At 9000 it has passed, so the answer is 11800, 47 minutes away.
// Without a done callback, only the clock decides.
std::optional<ScheduleWindow> scheduleWindow(const ScheduleDef &d, int64_t now,
                                             bool (*done)(const ScheduleDef &, int64_t, void *),
                                             void *data)
{
    if (now < d.start)
        return ScheduleWindow{d.start, minutesUntil(now, d.start), false};
    int64_t period = periodOf(d), duration = durationOf(d);
    // The integer division drops the unfinished period and so finds the latest window start not
    // after now. The early return above keeps the difference from being negative.
    int64_t w = period ? d.start + (now - d.start) / period * period : d.start;
    if (now < w + duration && !(done && done(d, w, data)))
        return ScheduleWindow{w, 0, true};
    if (!period)
        return std::nullopt;
    // Reached when the current window has run out or is already reported. In the second case the
    // next start is given even though the current window still has time left.
    int64_t next = w + period;
    return ScheduleWindow{next, minutesUntil(now, next), false};
}

// Checks a window start handed in from outside: it must lie on the schedule's grid and its
// duration must still be running. With start 1000 and period 3600, 8200 is on the grid and 8000 is
// not. Results are not consulted, so a reported window still passes. If the duration exceeds the
// period, an earlier window can pass too, although scheduleWindow looks only at the latest.
bool windowOpenAt(const ScheduleDef &d, int64_t windowStart, int64_t now)
{
    if (windowStart < d.start || now < windowStart || now >= windowStart + durationOf(d))
        return false;
    int64_t period = periodOf(d);
    return period ? (windowStart - d.start) % period == 0 : windowStart == d.start;
}

ScheduleStore::ScheduleStore(Store &s) : s_(s) { ensureTables(s_); }

void ScheduleStore::add(const ScheduleDef &d)
{
    // Looking first gives the caller a readable message in place of a primary key violation from
    // the database.
    if (find(d.node, d.name))
        throw StoreError("node " + d.node + " has a schedule " + d.name + " already");
    Stmt q(s_, "INSERT INTO schedule VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, d.node).bind(2, d.name).bind(3, d.description).bind(4, int64_t(d.action));
    q.bind(5, d.options).bind(6, d.objects).bind(7, int64_t(d.priority)).bind(8, d.start);
    q.bind(9, int64_t(d.periodValue)).bind(10, int64_t(d.periodUnit));
    q.bind(11, int64_t(d.durationValue)).bind(12, int64_t(d.durationUnit));
    q.bind(13, int64_t(d.dayOfWeek)).bind(14, int64_t(d.mode)).bind(15, int64_t(d.retries));
    q.bind(16, int64_t(d.retryPeriod)).bind(17, int64_t(d.queryPeriod));
    q.run();
}

bool ScheduleStore::remove(const std::string &node, const std::string &name)
{
    // The lookup is what tells the caller whether there was anything to delete. Rows in
    // schedule_result are left in place.
    if (!find(node, name))
        return false;
    Stmt(s_, "DELETE FROM schedule WHERE node = ? AND name = ?").bind(1, node).bind(2, name).run();
    return true;
}

// An empty node name selects the schedules of all nodes; the placeholder and its bind must
// therefore appear or be left out together.
std::vector<ScheduleDef> ScheduleStore::list(const std::string &node)
{
    std::string sql = std::string("SELECT ") + kScheduleColumns + " FROM schedule" +
                      (node.empty() ? "" : " WHERE node = ?") + " ORDER BY node, name";
    Stmt q(s_, sql.c_str());
    if (!node.empty())
        q.bind(1, node);
    std::vector<ScheduleDef> out;
    while (q.step())
        out.push_back(readDef(q));
    return out;
}

std::optional<ScheduleDef> ScheduleStore::find(const std::string &node, const std::string &name)
{
    std::string sql = std::string("SELECT ") + kScheduleColumns +
                      " FROM schedule WHERE node = ? AND name = ?";
    Stmt q(s_, sql.c_str());
    q.bind(1, node).bind(2, name);
    if (!q.step())
        return std::nullopt;
    return readDef(q);
}

std::optional<ScheduleResult> ScheduleStore::result(const std::string &node,
                                                    const std::string &name, int64_t windowStart)
{
    Stmt q(s_, "SELECT node, name, window_start, started, starts, reported, success, result"
                    " FROM schedule_result WHERE node = ? AND name = ? AND window_start = ?");
    q.bind(1, node).bind(2, name).bind(3, windowStart);
    if (!q.step())
        return std::nullopt;
    return readResult(q);
}

std::vector<ScheduleResult> ScheduleStore::results(const std::string &node)
{
    std::string sql = std::string("SELECT node, name, window_start, started, starts, reported,"
                                  " success, result FROM schedule_result") +
                      (node.empty() ? "" : " WHERE node = ?") + " ORDER BY node, name, window_start";
    Stmt q(s_, sql.c_str());
    if (!node.empty())
        q.bind(1, node);
    std::vector<ScheduleResult> out;
    while (q.step())
        out.push_back(readResult(q));
    return out;
}

// The first start of a window creates its row with a count of 1. Each later start overwrites the
// time and adds 1 to the stored count, leaving the reported fields alone, so a window already
// reported stays done.
void ScheduleStore::recordStart(const std::string &node, const std::string &name,
                                int64_t windowStart, int64_t now)
{
    Stmt(s_, "INSERT INTO schedule_result(node, name, window_start, started, starts)"
                  " VALUES(?,?,?,?,1) ON CONFLICT(node, name, window_start) DO UPDATE SET"
                  " started = excluded.started, starts = starts + 1")
        .bind(1, node).bind(2, name).bind(3, windowStart).bind(4, now).run();
}

// Works without an earlier recordStart: the new row then keeps the defaults of 0 for started and
// starts. A second report for the same window replaces the first, and the start fields are not
// touched.
void ScheduleStore::recordResult(const std::string &node, const std::string &name,
                                 int64_t windowStart, int64_t now, bool success, uint32_t result)
{
    Stmt(s_, "INSERT INTO schedule_result(node, name, window_start, reported, success, result)"
                  " VALUES(?,?,?,?,?,?) ON CONFLICT(node, name, window_start) DO UPDATE SET"
                  " reported = excluded.reported, success = excluded.success,"
                  " result = excluded.result")
        .bind(1, node).bind(2, name).bind(3, windowStart).bind(4, now)
        .bind(5, int64_t(success ? 1 : 0)).bind(6, int64_t(result)).run();
}

void ScheduleStore::setContact(const ScheduleContact &c)
{
    // The node is the primary key, so a new contact replaces the whole old row and a node has one
    // address at a time.
    Stmt(s_, "INSERT OR REPLACE INTO schedule_contact VALUES(?,?,?,?)")
        .bind(1, c.node).bind(2, int64_t(c.prompted ? 1 : 0)).bind(3, c.address)
        .bind(4, c.port).run();
}

std::optional<ScheduleContact> ScheduleStore::contact(const std::string &node)
{
    Stmt q(s_, "SELECT node, prompted, address, port FROM schedule_contact WHERE node = ?");
    q.bind(1, node);
    if (!q.step())
        return std::nullopt;
    return ScheduleContact{q.text(0), q.i64(1) != 0, q.text(2), q.text(3)};
}

std::vector<ScheduleContact> ScheduleStore::contacts()
{
    Stmt q(s_, "SELECT node, prompted, address, port FROM schedule_contact ORDER BY node");
    std::vector<ScheduleContact> out;
    while (q.step())
        out.push_back(ScheduleContact{q.text(0), q.i64(1) != 0, q.text(2), q.text(3)});
    return out;
}

std::optional<ScheduleWindow> ScheduleStore::window(const ScheduleDef &d, int64_t now)
{
    return scheduleWindow(d, now, reportedDone, this);
}

// Chooses one window among all schedules of the node, open or still to come, and returns nothing
// when none has a window left. The caller has to look at the window's open flag before it treats
// the schedule as due.
std::optional<std::pair<ScheduleDef, ScheduleWindow>> ScheduleStore::pending(
    const std::string &node, int64_t now)
{
    std::optional<std::pair<ScheduleDef, ScheduleWindow>> best;
    for (ScheduleDef &d : list(node)) {
        std::optional<ScheduleWindow> w = scheduleWindow(d, now, reportedDone, this);
        if (!w)
            continue;
        // The earlier start wins, and on equal starts the lower priority number. An open window
        // started in the past, so it comes before any future one: starts 8200 and 11800 give 8200
        // whatever their priorities. On a full tie the first by name stays.
        bool better = !best || w->start < best->second.start ||
                      (w->start == best->second.start && d.priority < best->first.priority);
        if (better)
            best = std::make_pair(d, *w);
    }
    return best;
}

namespace {

// One SchedPing to a client's listener: connect (at most 2 seconds), send, close.
bool sendPing(const ScheduleContact &c)
{
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    // At most five digits and nothing else, so stoi below can neither throw nor overflow.
    if (c.port.empty() || c.port.size() > 5 ||
        c.port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int port = std::stoi(c.port);
    // inet_pton takes dotted IPv4 addresses only; a host name makes the ping fail without a
    // lookup.
    if (port < 1 || port > 65535 || inet_pton(AF_INET, c.address.c_str(), &sa.sin_addr) != 1)
        return false;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool ok = false;
    // On a non-blocking socket, connect normally returns at once with EINPROGRESS, and the outcome
    // is collected below.
    if (connect(fd, reinterpret_cast<struct sockaddr *>(&sa), sizeof sa) == 0 ||
        errno == EINPROGRESS) {
        struct pollfd p = {fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        // A socket turns writable when the connection attempt ends, whether it worked or not;
        // SO_ERROR tells the two apart. The timeout of 2000 milliseconds bounds how long one
        // unreachable client holds up the caller.
        if (poll(&p, 1, 2000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
            err == 0) {
            VerbBuilder b(vSchedPing, 8);
            b.item(4, c.node);
            Bytes v = b.finish();
            // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
            // SIGPIPE that could end the process. A partial send counts as failure.
            ok = send(fd, v.data(), v.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(v.size());
        }
    }
    close(fd);
    return ok;
}

}  // namespace

// Goes through the contacts marked as prompted and pings each one for its open windows that have
// no report yet. Pings run one after another in this thread, so several unreachable clients add up
// their timeouts.
void schedulePromptTick(Store &s)
{
    // Main thread only: the last attempt per window, so a client that is busy is asked again
    // a few seconds later and one that was reached is not asked twice.
    static std::map<std::string, std::pair<int64_t, bool>> attempts;
    constexpr int64_t kRetrySeconds = 5;
    int64_t now = static_cast<int64_t>(time(nullptr));
    ScheduleStore st(s);
    for (const ScheduleContact &c : st.contacts()) {
        if (!c.prompted)
            continue;
        for (const ScheduleDef &d : st.list(c.node)) {
            if (d.mode == 1 || d.mode == 3)
                continue;
            std::optional<ScheduleWindow> w = scheduleWindow(d, now, reportedDone, &st);
            if (!w || !w->open)
                continue;
            // With the window start in the key, every new window begins without attempts. The map
            // lives in memory, so after a restart a window that is still open and unreported is
            // prompted again.
            std::string key = d.node + "/" + d.name + "/" + std::to_string(w->start);
            auto it = attempts.find(key);
            // A successful ping ends the prompting for this window. After a failure at second 100,
            // ticks up to 104 skip it and the one at 105 tries again.
            if (it != attempts.end() && (it->second.second || now - it->second.first < kRetrySeconds))
                continue;
            bool ok = sendPing(c);
            attempts[key] = {now, ok};
            srvLog("schedule %s of %s: prompt to %s:%s %s", d.name.c_str(), d.node.c_str(),
                   c.address.c_str(), c.port.c_str(), ok ? "sent" : "failed");
        }
    }
}

}  // namespace srv
