// Fault-injection knobs: their names, what values they take and how long they last.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace srv {

enum class KnobKind {
    setting,  // stays until changed
    oneShot,  // applies to the next matching event (or the next COUNT of them)
    timed,    // applies until a deadline
};

struct KnobDef {
    const char *name;  // "function-map-bit" stands for function-map-bit0 .. -bit127
    KnobKind kind;
    const char *values;  // for `knob list` and error messages
};

const std::vector<KnobDef> &knobDefs();
// The definition for a knob name, null when there is none.
const KnobDef *findKnob(const std::string &name);
// Turns `knob NAME VALUE [COUNT]` into the stored record; "off" (or "clear") for a
// one-shot or timed knob yields a record with an empty name: the caller removes it.
bool makeKnob(const std::string &name, const std::string &value,
              const std::optional<std::string> &count, KnobRecord &out, std::string &why);

// The reason of the setting refuse-insert when one of names (high plus low level) holds its text,
// else 0.
uint8_t refusedInsertReason(Store &s, const std::vector<std::string> &names);

// Readers for the session: settings with their defaults, and one-shot knobs used up.
bool knobOn(Store &s, const std::string &name, bool dflt);
uint64_t knobNumber(Store &s, const std::string &name, uint64_t dflt);
std::optional<uint64_t> takeKnobNumber(Store &s, const std::string &name);
bool takeKnobFlag(Store &s, const std::string &name);
// A text setting (rtrv-offline, rtrv-unavailable): true when it is set, not "off", and text
// holds it.
bool knobTextIn(Store &s, const std::string &name, const std::string &text);
// A verb-targeted one-shot knob (bad-magic, short-length, huge-length): used up when the
// verb about to be sent matches its value ("any", a code or a verb name).
bool takeKnobForVerb(Store &s, const std::string &name, uint32_t code);
// crash-at: the server dies at once (SIGKILL) when the knob names this point.
void crashPoint(Store &s, const char *point);
// The same in two steps, for a point inside a catalogue transaction (which the crash rolls
// back, so the knob is used up before it): true when the knob names the point, and taken.
bool crashArmed(Store &s, const char *point);
void crashNow(const char *point);
// refuse-connections: true while its deadline has not passed.
bool refusingConnections(Store &s);

}  // namespace srv
