// Fuzz target over the server's verb decoder: framing of a byte stream, every decoder on
// every verb, the policy-text parser with its round trip, and wildcard matching.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/framing.h"
#include "server/pattern.h"
#include "server/policy.h"
#include "server/verbcodes.h"
#include "server/verbs.h"

// The first input byte picks one of three checks and the bytes after it are that check's input.
// Each check builds its own state from those bytes and keeps nothing for the next input. A finding
// shows only as a crash or a failed assert, so a build with NDEBUG still runs the parsers but
// compares nothing.
[[maybe_unused]] static const char trSrcFile[] = "verbfuzz.cpp";

namespace {

// A code left out of this table is decoded only when the stream itself carries it.
const uint32_t decoded[] = {
    srv::vIdentify, srv::vPing, srv::vBeginTxn, srv::vConfirm, srv::vSignOff, srv::vSignOn,
    srv::vSignOnEnhanced, srv::vSignOnAuth, srv::vSignOnAsAdmin, srv::vVerUpd, srv::vOpenReg,
    srv::vBeginTxnEnhanced, srv::vEndTxn, srv::vOptQry, srv::vPSQry, srv::vEventLog,
    srv::vFSAdd, srv::vFSUpd, srv::vFSDel, srv::vFSQry, srv::vBackIns, srv::vArchIns,
    srv::vBackDel, srv::vBackUpd, srv::vBackRebind, srv::vArchDel, srv::vBackQry,
    srv::vBackActiveQry, srv::vArchQry, srv::vArchDescQry, srv::vObjRtrv, srv::vAuthDef,
    srv::vAuthDel, srv::vNoQueryRestore, srv::vVBRestoreQry, srv::vCancelRestore};

void verbStream(const uint8_t *data, size_t size, bool large)
{
    srv::StreamFramer framer(data, size, large ? srv::kLargeVerbLimit : srv::kSmallVerbLimit);
    srv::Verb v;
    srv::FrameError e;
    int verbs = 0;
    // Each verb is decoded 37 times, once as framed and once for each of the 36 codes above, so
    // the cap of 64 verbs bounds one input at 2368 decodes.
    while (framer.next(v, e) == 1 && verbs++ < 64) {
        assert(v.image.size() >= srv::kShortHeader);
        std::string why;
        srv::decodeAny(v, why);
        // Every decoder must hold against every body, whatever code it arrived with.
        for (uint32_t code : decoded) {
            // Only the code field changes; the image keeps the bytes it was framed from, header
            // included.
            srv::Verb w = v;
            w.code = code;
            srv::decodeAny(w, why);
        }
    }
}

void policyTextRoundTrip(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    srv::PolicySet p;
    std::string why;
    if (!srv::parsePolicyText(text, p, why))
        return;
    srv::Bytes stream = srv::encodePolicyStream(p);
    assert(stream.size() <= srv::kPolicyStreamLimit);
    srv::PolicySet again;
    bool ok = srv::parsePolicyText(srv::policyText(p), again, why);
    assert(ok);
    // The encoded streams are compared, not the texts, so policyText may lay a policy out
    // differently from the input.
    assert(srv::encodePolicyStream(again) == stream);
    (void)ok;
}

void wildcards(const uint8_t *data, size_t size)
{
    // An odd size gives the extra byte to the name: 5 bytes make a pattern of 2 and a name of 3.
    size_t half = size / 2;
    std::string_view pattern(reinterpret_cast<const char *>(data), half);
    std::string_view name(reinterpret_cast<const char *>(data) + half, size - half);
    srv::wildMatch(pattern, name);
    // A name always matches itself when it holds no wildcard byte.
    if (name.find(srv::kWildAny) == std::string_view::npos &&
        name.find(srv::kWildOne) == std::string_view::npos)
        assert(srv::wildMatch(name, name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t mode = data[0];
    data++;
    size--;
    // Modes 0x00 to 0xEF, 240 of the 256 values, go to the verb stream, where an odd mode selects
    // the large limit; the other two checks get 8 values each.
    if (mode < 0xF0)
        verbStream(data, size, mode & 1);
    else if (mode < 0xF8)
        policyTextRoundTrip(data, size);
    else
        wildcards(data, size);
    return 0;
}
