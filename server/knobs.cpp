// The knob table, value checks and the readers the session uses at each event.
#include "server/knobs.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>

#include "server/srvlog.h"
#include "server/verbcodes.h"

// Defines the knobs that adjust the server or make it fail on purpose, checks their values and
// reads them back from the store. makeKnob turns a name, a value and an optional count into a
// KnobRecord, and the readers parse the stored text again, so both sides must agree on its form.
// Settings and the timed deadline are looked up with knob(), while one-shot knobs are used up
// through takeKnob(). Readers that depend on a crash point or verb code look first and take after
// a match, so an unrelated event does not use the knob up.
[[maybe_unused]] static const char trSrcFile[] = "knobs.cpp";

namespace srv {

const std::vector<KnobDef> &knobDefs()
{
    // The function-map-bit row must stay first, because findKnob returns element 0 for every
    // numbered bit name. A row's text is also what makeKnob quotes when it refuses a value, so it
    // has to follow the ranges checked there.
    static const std::vector<KnobDef> defs = {
        {"function-map-bit", KnobKind::setting, "on|off (bits 0-127; 3, 4, 5, 6 on by default)"},
        {"large-buffers", KnobKind::setting, "on|off (function-map bit 5)"},
        {"auth", KnobKind::setting, "on|off (SignOnResp byte 15)"},
        {"open-registration", KnobKind::setting, "on|off"},
        {"max-items", KnobKind::setting, "1-65535 (SignOnResp bytes 16-17, default 4096)"},
        {"delay-ms", KnobKind::setting, "0-60000 (pause before each answer)"},
        {"comm-timeout", KnobKind::setting, "seconds (SignOnEResp bytes 9-12, default 60)"},
        {"compression", KnobKind::setting, "0-255 (SignOnResp byte 10, default 3)"},
        {"archive-delete", KnobKind::setting, "0-255 (SignOnResp byte 12, default 1)"},
        {"backup-delete", KnobKind::setting, "0-255 (SignOnResp byte 13, default 1)"},
        {"plain-answers", KnobKind::setting, "on|off (object answers 14 and 13, not 89, 195)"},
        {"refuse-signon", KnobKind::oneShot, "0-255 (SignOnResp byte 8)"},
        {"auth-fail", KnobKind::oneShot, "on or a result byte other than 1"},
        {"txn-vote2", KnobKind::oneShot, "REASON [N] (abort the next N transactions)"},
        {"drop-after-verbs", KnobKind::oneShot, "N (close the next session after N verbs)"},
        {"obj-txn-vote2", KnobKind::oneShot,
         "REASON [N] (abort the next N commits of transactions with object verbs)"},
        {"drop-in-obj-txn", KnobKind::oneShot,
         "N (the next session closes at the EndTxn of its Nth object transaction, unapplied)"},
        {"drop-in-inventory", KnobKind::oneShot,
         "N (the next session closes right after its Nth backup query answer)"},
        {"confirm-answer", KnobKind::oneShot, "0-255 (ConfirmResp answer)"},
        {"event-vector-len", KnobKind::oneShot, "0-65535 (SignOnEResp event vector length)"},
        {"signonauth-len", KnobKind::oneShot, "0-65527 (server SignOnAuth data length)"},
        {"wrong-echo", KnobKind::oneShot, "on"},
        {"auth-byte", KnobKind::oneShot, "0-255 (SignOnResp byte 15)"},
        {"second-psqresp", KnobKind::oneShot, "on"},
        {"archdesc-confirm", KnobKind::oneShot, "on (Confirm before description answers)"},
        {"archdesc-flag", KnobKind::setting, "0-255 (byte 27 of every archive-description answer)"},
        {"bad-magic", KnobKind::oneShot, "any|CODE|NAME (next such verb sent)"},
        {"short-length", KnobKind::oneShot, "any|CODE|NAME (next such verb sent)"},
        {"huge-length", KnobKind::oneShot, "any|CODE|NAME (next such verb sent)"},
        {"refuse-connections", KnobKind::timed, "SECONDS (1-3600)"},
        {"refuse-startop", KnobKind::oneShot, "on (the next schedule start notice is refused)"},
        {"refuse-results", KnobKind::oneShot, "on (the next schedule result report is refused)"},
        {"adm-bad-cell", KnobKind::oneShot,
         "on (the next QUERY NODE answer has a cell of an unknown type in its first row)"},
        {"adm-split", KnobKind::setting,
         "1-32772 (stream bytes per administrator answer verb, so records split anywhere)"},
        {"rtrv-offline", KnobKind::setting,
         "TEXT|off (objects whose name holds TEXT need a mount: reason 9 unless the retrieve may wait)"},
        {"refuse-insert", KnobKind::setting,
         "TEXT REASON|off (a transaction holding an insert whose name holds TEXT aborts with REASON "
         "1-255 at its commit vote)"},
        {"rtrv-unavailable", KnobKind::setting,
         "TEXT|off (objects whose name holds TEXT end their retrieve with reason 14)"},
        {"rtrv-chunk", KnobKind::setting,
         "1-65536 (most payload bytes per data verb of a retrieve answer)"},
        {"rtrv-confirm", KnobKind::setting,
         "1-1000000 (a Confirm before every Nth data verb of a retrieve answer)"},
        {"rtrv-foreign-id", KnobKind::oneShot,
         "on (the next ObjRtrv answer begins with an object the client did not ask for)"},
        {"query-path", KnobKind::oneShot,
         "PATH [N] (the next N object query answers carry PATH as their high-level name)"},
        {"nqr-drop-after", KnobKind::oneShot,
         "N (the next restore stream is cut inside its object N+1, after its first data verb)"},
        {"restore-fail-after", KnobKind::oneShot,
         "N [COUNT] (the next restore stream or retrieve answer ends its session on an internal "
         "error after N objects)"},
        {"nqr-restart-lose", KnobKind::setting,
         "0-255 (a restarted restore stream leaves out that many objects at its restart point)"},
        {"crash-at", KnobKind::oneShot,
         "pack-synced|committed|compact-written|compact-switched (the server kills itself "
         "there: crash tests)"},
        {"nqr-mount", KnobKind::setting,
         "on|off (a MediaMount before each object of a restore stream that asks for prompts)"},
    };
    return defs;
}

namespace {

bool parseUnsigned(const std::string &s, uint64_t max, uint64_t &out)
{
    // Nineteen digits at most stay below 2^64, so stoull cannot overflow and throw. The digit
    // check also refuses signs and blanks, which stoull would accept. On failure `out` keeps its
    // old value.
    if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t v = std::stoull(s);
    if (v > max)
        return false;
    out = v;
    return true;
}

int64_t nowMs()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// The bit number of a function-map-bitN name, or -1.
int mapBitOf(const std::string &name)
{
    static const std::string prefix = "function-map-bit";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    uint64_t bit;
    // "function-map-bit5" gives 5, while "function-map-bit" with no digits and
    // "function-map-bit128" both give -1.
    if (!parseUnsigned(name.substr(prefix.size()), 127, bit))
        return -1;
    return static_cast<int>(bit);
}

// Decides whether a verb-targeted knob means this code. The value may be "any", a decimal code or
// a verb name in either case; a value made of digits is compared as a number and does not reach
// the name comparison.
bool verbMatches(const std::string &value, uint32_t code)
{
    if (value == "any")
        return true;
    uint64_t n;
    if (parseUnsigned(value, 0xFFFFFFFFu, n))
        return n == code;
    std::string a = value, b = verbName(code);
    for (char &c : a)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char &c : b)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a == b;
}

}  // namespace

const KnobDef *findKnob(const std::string &name)
{
    // All the numbered bits share one table row, so the KnobDef returned does not tell which bit
    // was asked for; the caller still needs the name.
    if (mapBitOf(name) >= 0)
        return &knobDefs()[0];
    // The bare "function-map-bit" is a table label without a bit number, so it must not pass as a
    // knob name.
    for (const KnobDef &d : knobDefs())
        if (name == d.name && std::string(d.name) != "function-map-bit")
            return &d;
    return nullptr;
}

bool makeKnob(const std::string &nameIn, const std::string &value,
              const std::optional<std::string> &count, KnobRecord &out, std::string &why)
{
    // Both spellings are stored under the bit's name, so large-buffers and function-map-bit5
    // cannot hold different values. Error texts still quote nameIn, the name that was typed.
    std::string name = nameIn == "large-buffers" ? "function-map-bit5" : nameIn;
    const KnobDef *d = findKnob(name);
    if (!d) {
        why = "unknown knob '" + nameIn + "' (see `knob list`)";
        return false;
    }
    out = KnobRecord{};
    auto bad = [&]() {
        why = "knob " + nameIn + " takes " + d->values;
        return false;
    };
    // Switching off a one-shot or timed knob succeeds with an empty out.name, which tells the
    // caller that there is no record to store. Settings do not come through here, since for them
    // "off" may be a value to keep.
    if (d->kind != KnobKind::setting && (value == "off" || value == "clear")) {
        out.name.clear();
        return true;
    }
    uint64_t n = 0;
    if (d->kind == KnobKind::setting && name == "refuse-insert") {
        // Kept as "REASON TEXT": the reason parses up to the first blank, the text may hold more.
        if (value == "off" && !count) {
            out.name = name;
            out.value = value;
            return true;
        }
        // For this knob the count argument carries the reason. Zero is refused because
        // refusedInsertReason returns 0 to say that nothing is refused.
        if (value.empty() || !count || !parseUnsigned(*count, 255, n) || n == 0)
            return bad();
        out.name = name;
        // The value "big file" with reason 7 is stored as "7 big file"; refusedInsertReason cuts
        // at the first blank and gets "big file" back whole.
        out.value = std::to_string(n) + " " + value;
        return true;
    }
    if (d->kind == KnobKind::setting) {
        // A setting holds until it is changed, so a number of uses has no meaning for it.
        if (count)
            return bad();
        if (mapBitOf(name) >= 0 || name == "auth" || name == "open-registration" ||
            name == "plain-answers" || name == "nqr-mount") {
            if (value != "on" && value != "off")
                return bad();
        } else if (name == "rtrv-offline" || name == "rtrv-unavailable") {
            // An empty text would be found in every object name by knobTextIn. The word "off"
            // passes and is stored as it is, and knobTextIn treats it as no match.
            if (value.empty())
                return bad();
        } else if (name == "rtrv-chunk") {
            if (!parseUnsigned(value, 65536, n) || n == 0)
                return bad();
        } else if (name == "rtrv-confirm") {
            if (!parseUnsigned(value, 1000000, n) || n == 0)
                return bad();
        } else if (name == "adm-split") {
            if (!parseUnsigned(value, 32772, n) || n == 0)
                return bad();
        } else if (name == "max-items") {
            if (!parseUnsigned(value, 65535, n) || n == 0)
                return bad();
        } else if (name == "delay-ms") {
            if (!parseUnsigned(value, 60000, n))
                return bad();
        } else if (name == "comm-timeout") {
            if (!parseUnsigned(value, 0xFFFFFFFFu, n))
                return bad();
        } else if (!parseUnsigned(value, 255, n)) {
            // Settings without a branch of their own, such as compression or archdesc-flag, are
            // held to 0-255. A new setting with another range needs its branch above.
            return bad();
        }
        out.name = name;
        out.value = value;
        return true;
    }
    if (d->kind == KnobKind::timed) {
        if (count || !parseUnsigned(value, 3600, n) || n == 0)
            return bad();
        out.name = name;
        // The end time is stored, not the duration: 30 seconds set at 1000000 ms becomes 1030000.
        // refusingConnections compares it with the same wall clock, so a change of the system time
        // moves the end.
        out.value = std::to_string(nowMs() + static_cast<int64_t>(n) * 1000);
        return true;
    }
    // One-shot knobs.
    const std::string v = name == "auth-fail" && value == "on" ? std::string("2") : value;
    if (name == "refuse-signon" || name == "confirm-answer" || name == "auth-byte") {
        if (!parseUnsigned(v, 255, n))
            return bad();
    } else if (name == "auth-fail") {
        // The word "on" has already become "2" in `v`, so a number is expected here in both cases.
        if (!parseUnsigned(v, 255, n) || n == 1)
            return bad();
    } else if (name == "txn-vote2" || name == "obj-txn-vote2") {
        if (!parseUnsigned(v, 255, n) || n == 0)
            return bad();
    } else if (name == "drop-in-obj-txn" || name == "drop-in-inventory") {
        if (!parseUnsigned(v, 1000000, n) || n == 0)
            return bad();
    } else if (name == "drop-after-verbs" || name == "nqr-drop-after" ||
               name == "restore-fail-after") {
        if (!parseUnsigned(v, 1000000, n))
            return bad();
    } else if (name == "query-path") {
        if (v.empty())
            return bad();
    } else if (name == "crash-at") {
        // crashArmed compares this text exactly, so a misspelled point would otherwise be stored
        // and not fire at the point meant.
        if (v != "pack-synced" && v != "committed" && v != "compact-written" &&
            v != "compact-switched")
            return bad();
    } else if (name == "event-vector-len") {
        if (!parseUnsigned(v, 65535, n))
            return bad();
    } else if (name == "signonauth-len") {
        if (!parseUnsigned(v, 65527, n))
            return bad();
    } else if (name == "wrong-echo" || name == "second-psqresp" ||
               name == "archdesc-confirm" || name == "refuse-startop" ||
               name == "rtrv-foreign-id" || name == "adm-bad-cell" ||
               name == "refuse-results") {
        if (v != "on")
            return bad();
    } else {
        // Verb-targeted malformed answers.
        if (v != "any" && !parseUnsigned(v, 0xFFFFFFFFu, n)) {
            // A value that is no number must name a verb with a code from 1 to 256; higher codes
            // can be given by number. The "(Unknown)" test is needed because verbMatches would
            // accept that placeholder text as if it were a name. A new one-shot knob without a
            // branch above would also be checked as a verb.
            bool known = false;
            for (uint32_t c = 1; c <= 256 && !known; c++)
                known = verbMatches(v, c) && std::string(verbName(c)) != "(Unknown)";
            if (!known)
                return bad();
        }
    }
    out.name = name;
    out.value = v;
    out.remaining = 1;
    // "txn-vote2" with value 5 and count 3 gives value "5" and remaining 3; without a count the
    // knob is good for one use. `out` is already filled when a bad count is refused, so it may be
    // used only if the result is true.
    if (count) {
        uint64_t c;
        if (!parseUnsigned(*count, 1000000, c) || c == 0) {
            why = "the count of knob " + nameIn + " must be 1-1000000";
            return false;
        }
        out.remaining = static_cast<int64_t>(c);
    }
    return true;
}

// Tells whether the knob is set for this point and takes it if so. A knob set for another point is
// left alone, so passing earlier points does not use it up.
bool crashArmed(Store &s, const char *point)
{
    std::optional<std::string> v = s.knob("crash-at");
    if (!v || *v != point)
        return false;
    // Taken before returning, since nothing can be updated once crashNow has killed the process.
    s.takeKnob("crash-at");
    return true;
}

void crashNow(const char *point)
{
    // Logged first, because SIGKILL cannot be caught and ends the process with no chance to write
    // anything later.
    srvLog("crash at %s (knob)", point);
    // As a power cut or kill -9 would: no destructor, no flush, no rollback.
    kill(getpid(), SIGKILL);
}

// Joins the check and the kill for places with nothing to do in between; crashArmed and crashNow
// can also be called apart.
void crashPoint(Store &s, const char *point)
{
    if (crashArmed(s, point))
        crashNow(point);
}

bool knobOn(Store &s, const std::string &name, bool dflt)
{
    std::optional<std::string> v = s.knob(name);
    if (!v)
        return dflt;
    // The default covers a knob that is not set; a stored value other than "on" counts as off even
    // when the default is true.
    return *v == "on";
}

uint64_t knobNumber(Store &s, const std::string &name, uint64_t dflt)
{
    std::optional<std::string> v = s.knob(name);
    uint64_t n;
    // Text that is no plain number also gives the default. The knob is looked up without being
    // taken, so repeated calls can read the same setting.
    if (!v || !parseUnsigned(*v, UINT64_MAX, n))
        return dflt;
    return n;
}

std::optional<uint64_t> takeKnobNumber(Store &s, const std::string &name)
{
    // The knob is taken before its value is parsed, so a value that is no number is used up and
    // still gives no result.
    std::optional<std::string> v = s.takeKnob(name);
    uint64_t n;
    if (!v || !parseUnsigned(*v, UINT64_MAX, n))
        return std::nullopt;
    return n;
}

// What counts is that a knob was there to take; its value is not looked at.
bool takeKnobFlag(Store &s, const std::string &name) { return s.takeKnob(name).has_value(); }

// Returns the abort reason when one of the names holds the stored text, or 0 when the transaction
// may go on.
uint8_t refusedInsertReason(Store &s, const std::vector<std::string> &names)
{
    std::optional<std::string> v = s.knob("refuse-insert");
    if (!v || *v == "off")
        return 0;
    size_t blank = v->find(' ');
    uint64_t reason = 0;
    // The length limit and the 255 bound keep the reason within the uint8_t returned below. A
    // value without a blank does not have the form makeKnob writes and refuses nothing.
    if (blank == std::string::npos || !parseUnsigned(v->substr(0, blank), 255, reason))
        return 0;
    const std::string text = v->substr(blank + 1);
    // One matching name is enough, and case matters: the text "tmp" fits "/a/tmp1" but not
    // "/a/TMP1".
    for (const std::string &n : names)
        if (n.find(text) != std::string::npos)
            return static_cast<uint8_t>(reason);
    return 0;
}

// The stored value is the part searched for and `text` is what it is searched in. Nothing is
// taken, so the knob goes on matching for later objects.
bool knobTextIn(Store &s, const std::string &name, const std::string &text)
{
    std::optional<std::string> v = s.knob(name);
    return v && *v != "off" && text.find(*v) != std::string::npos;
}

bool takeKnobForVerb(Store &s, const std::string &name, uint32_t code)
{
    std::optional<std::string> v = s.knob(name);
    // Looking before taking keeps the knob for its target: with "19" stored, a verb of code 20
    // leaves it in place, while "any" fits whichever verb comes first.
    if (!v || !verbMatches(*v, code))
        return false;
    return s.takeKnob(name).has_value();
}

bool refusingConnections(Store &s)
{
    std::optional<std::string> v = s.knob("refuse-connections");
    uint64_t deadline;
    if (!v || !parseUnsigned(*v, UINT64_MAX, deadline))
        return false;
    // The stored value is the end time in milliseconds, so refusal lasts while it lies ahead of
    // the clock.
    if (static_cast<int64_t>(deadline) > nowMs())
        return true;
    // There is no timer behind this: an expired knob is removed by the first check made after its
    // end.
    s.clearKnob("refuse-connections");
    return false;
}

}  // namespace srv
