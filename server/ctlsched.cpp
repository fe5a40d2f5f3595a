// `hvkserv ctl schedule`: define, list and delete client schedules and show the results clients reported.
#include <cctype>
#include <cstdio>
#include <ctime>

#include "server/schedules.h"
#include "server/text.h"

[[maybe_unused]] static const char trSrcFile[] = "ctlsched.cpp";

namespace srv {

namespace {

const char *const kActions[kActionMax + 1] = {"incremental", "selective", "archive", "restore",
                                              "retrieve", "macro", "command"};
const char *const kUnits[] = {"minutes", "hours", "days", "weeks", "months", "years",
                              "quarters", "onetime", "indefinite"};

int usage()
{
    fprintf(stderr,
            "usage: hvkserv ctl --store DIR schedule add NODE NAME --action "
            "incremental|selective|archive|restore|retrieve|macro|command\n"
            "         --objects TEXT [--options TEXT] [--description TEXT]\n"
            "         [--start \"YYYY-MM-DD HH:MM:SS\"|now|+MINUTES|+SECONDSs]\n"
            "         [--period N --unit minutes|hours|days|weeks|months|years|quarters|onetime]\n"
            "         [--duration N --duration-unit minutes|hours|days|weeks|...|indefinite]\n"
            "         [--mode 0-3] [--priority N] [--day-of-week N]\n"
            "         [--retries N] [--retry-period N] [--query-period N]\n"
            "       schedule list [NODE] | schedule results [NODE] | schedule delete NODE NAME\n");
    return 2;
}

int fail(const std::string &msg)
{
    fprintf(stderr, "hvkserv ctl: %s\n", msg.c_str());
    return 1;
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool number(const std::string &s, int64_t max, int64_t &out)
{
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoll(s);
    return out <= max;
}

bool unitOf(const std::string &s, uint32_t &out)
{
    int64_t n;
    if (number(s, kUnitIndefinite, n)) {
        out = static_cast<uint32_t>(n);
        return true;
    }
    std::string l = lower(s);
    for (uint32_t u = 0; u <= kUnitIndefinite; u++) {
        std::string name = kUnits[u];
        if (l == name || (name.back() == 's' && l == name.substr(0, name.size() - 1))) {
            out = u;
            return true;
        }
    }
    return false;
}

// "now", "+MINUTES", "+SECONDSs" or "YYYY-MM-DD HH:MM:SS" in the server's local time.
bool startOf(const std::string &s, int64_t &out)
{
    int64_t now = static_cast<int64_t>(time(nullptr)), n;
    if (s == "now") {
        out = now;
        return true;
    }
    if (s.size() > 1 && s[0] == '+') {
        bool seconds = s.back() == 's';
        std::string digits = s.substr(1, s.size() - 1 - (seconds ? 1 : 0));
        if (!number(digits, 10000000, n))
            return false;
        out = now + (seconds ? n : n * 60);
        return true;
    }
    struct tm t = {};
    int consumed = 0;
    if (sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday,
               &t.tm_hour, &t.tm_min, &t.tm_sec, &consumed) != 6 ||
        consumed != static_cast<int>(s.size()))
        return false;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    time_t e = mktime(&t);
    if (e == static_cast<time_t>(-1))
        return false;
    out = static_cast<int64_t>(e);
    return true;
}

std::string quoted(const std::string &s)
{
    std::string out = "'";
    for (unsigned char c : s) {
        if (c < ' ' || c == 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

std::string when(int64_t t) { return t == 0 ? "never" : dateText(dateFromEpoch(t)); }

std::string interval(uint32_t value, uint32_t unit)
{
    if (unit == kUnitOnce || unit == kUnitIndefinite)
        return kUnits[unit];
    return std::to_string(value) + " " + (unit <= kUnitIndefinite ? kUnits[unit] : "?");
}

int cmdAdd(Store &store, const std::vector<std::string> &a)
{
    if (a.size() < 4)
        return usage();
    ScheduleDef d;
    d.node = upper(a[2]);
    d.name = upper(a[3]);
    d.start = static_cast<int64_t>(time(nullptr));
    bool haveAction = false, haveObjects = false;
    for (size_t i = 4; i < a.size(); i++) {
        const std::string &k = a[i];
        if (i + 1 >= a.size())
            return usage();
        const std::string &v = a[++i];
        int64_t n;
        if (k == "--action") {
            haveAction = false;
            for (uint32_t c = 0; c <= kActionMax; c++)
                if (lower(v) == kActions[c]) {
                    d.action = c;
                    haveAction = true;
                }
            if (!haveAction)
                return fail("unknown action '" + v + "'");
        } else if (k == "--objects") {
            d.objects = v;
            haveObjects = true;
        } else if (k == "--options") {
            d.options = v;
        } else if (k == "--description") {
            d.description = v;
        } else if (k == "--start") {
            if (!startOf(v, d.start))
                return fail("--start takes \"YYYY-MM-DD HH:MM:SS\", now, +MINUTES or +SECONDSs");
        } else if (k == "--period") {
            if (!number(v, 9999, n) || n == 0)
                return fail("--period takes 1-9999");
            d.periodValue = static_cast<uint32_t>(n);
        } else if (k == "--unit") {
            if (!unitOf(v, d.periodUnit) || d.periodUnit == kUnitIndefinite)
                return fail("--unit takes minutes, hours, days, weeks, months, years, quarters or onetime");
        } else if (k == "--duration") {
            if (!number(v, 9999, n) || n == 0)
                return fail("--duration takes 1-9999");
            d.durationValue = static_cast<uint32_t>(n);
        } else if (k == "--duration-unit") {
            if (!unitOf(v, d.durationUnit) || d.durationUnit == kUnitOnce)
                return fail("--duration-unit takes minutes, hours, days, weeks, months, years, quarters or indefinite");
        } else if (k == "--mode") {
            if (!number(v, kModeMax, n))
                return fail("--mode takes 0 (either), 1 (polling), 2 (prompted) or 3 (neither)");
            d.mode = static_cast<uint32_t>(n);
        } else if (k == "--priority") {
            if (!number(v, 65535, n))
                return fail("--priority takes 0-65535");
            d.priority = static_cast<uint32_t>(n);
        } else if (k == "--day-of-week") {
            if (!number(v, 0xFFFF, n))
                return fail("--day-of-week takes a number");
            d.dayOfWeek = static_cast<uint32_t>(n);
        } else if (k == "--retries" || k == "--retry-period" || k == "--query-period") {
            if (!number(v, 9999, n))
                return fail(k + " takes 0-9999");
            (k == "--retries" ? d.retries : k == "--retry-period" ? d.retryPeriod : d.queryPeriod) =
                static_cast<int32_t>(n);
        } else {
            return usage();
        }
    }
    if (!haveAction || !haveObjects)
        return fail("schedule add needs --action and --objects");
    // What the client takes: names without blanks it can send back, texts within its fields,
    // and options that start with "-" (it refuses others).
    if (d.name.empty() || d.name.size() > kSchedNameMax || !printable(d.name) ||
        d.name.find(' ') != std::string::npos)
        return fail("a schedule name has 1-30 printable characters without blanks");
    if (d.objects.size() > kSchedTextMax || d.options.size() > kSchedTextMax ||
        d.description.size() > kSchedDescMax)
        return fail("objects and options take at most 511 bytes, a description 257");
    if (!printable(d.objects) || !printable(d.options) || !printable(d.description))
        return fail("objects, options and description must be printable");
    if (!store.node(d.node))
        return fail("no node " + d.node);
    ScheduleStore st(store);
    st.add(d);
    printf("schedule %s of %s: first window %s\n", d.name.c_str(), d.node.c_str(),
           when(d.start).c_str());
    return 0;
}

int cmdList(Store &store, const std::string &node)
{
    ScheduleStore st(store);
    int64_t now = static_cast<int64_t>(time(nullptr));
    for (const ScheduleDef &d : st.list(node)) {
        std::optional<ScheduleWindow> w = st.window(d, now);
        printf("%s %s action=%s start=%s period=%s duration=%s mode=%u priority=%u "
               "retries=%d retry-period=%d query-period=%d next=%s objects=%s options=%s "
               "description=%s\n",
               d.node.c_str(), d.name.c_str(), kActions[d.action], when(d.start).c_str(),
               interval(d.periodValue, d.periodUnit).c_str(),
               interval(d.durationValue, d.durationUnit).c_str(), d.mode, d.priority, d.retries,
               d.retryPeriod, d.queryPeriod,
               w ? (w->open ? "open" : when(w->start).c_str()) : "none",
               quoted(d.objects).c_str(), quoted(d.options).c_str(),
               quoted(d.description).c_str());
    }
    for (const ScheduleContact &c : st.contacts())
        if (node.empty() || c.node == node)
            printf("contact %s %s %s %s\n", c.node.c_str(), c.prompted ? "prompted" : "polling",
                   c.address.empty() ? "-" : c.address.c_str(), c.port.empty() ? "-" : c.port.c_str());
    return 0;
}

int cmdResults(Store &store, const std::string &node)
{
    ScheduleStore st(store);
    for (const ScheduleResult &r : st.results(node))
        printf("%s %s window=%s starts=%u started=%s reported=%s success=%s result=%u\n",
               r.node.c_str(), r.name.c_str(), when(r.windowStart).c_str(), r.starts,
               when(r.started).c_str(), when(r.reported).c_str(),
               r.reported == 0 ? "-" : r.success ? "yes" : "no", r.result);
    return 0;
}

}  // namespace

int cmdSchedule(Store &store, const std::vector<std::string> &a)
{
    if (a.size() < 2)
        return usage();
    const std::string &sub = a[1];
    if (sub == "add")
        return cmdAdd(store, a);
    if ((sub == "list" || sub == "results") && a.size() <= 3) {
        std::string node = a.size() == 3 ? upper(a[2]) : "";
        return sub == "list" ? cmdList(store, node) : cmdResults(store, node);
    }
    if (sub == "delete" && a.size() == 4) {
        ScheduleStore st(store);
        if (!st.remove(upper(a[2]), upper(a[3])))
            return fail("no schedule " + upper(a[3]) + " of " + upper(a[2]));
        return 0;
    }
    return usage();
}

}  // namespace srv
