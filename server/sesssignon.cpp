// Sign-on: Identify, SignOn and SignOnEnhanced, the DES challenge exchange, AuthResult and
// the administrator's SignOnAsAdmin.
#include "server/session.h"

#include <cctype>
#include <ctime>

#include "server/knobs.h"
#include "server/text.h"
#include "server/srvdes.h"
#include "server/verbcodes.h"

// Takes a session from its first verbs to signed on or refused, as steps of state_. A node's
// SignOn waits in awaitEnhanced when map bit 6 is set; answerSignOn() then decides the result, and
// the DES exchange runs through awaitAuth1 and awaitAuth2 until finishSignOn() closes it. signOn_,
// node_, record_ and the keys are filled on the way and read by later steps, so the order of the
// verbs matters. onSignOnAsAdmin() checks a second name and password without changing state_.
[[maybe_unused]] static const char trSrcFile[] = "sesssignon.cpp";

namespace srv {

namespace {

// SignOnResp results: r is reported by the client as 50 + r.
constexpr uint8_t kSignOnExpired = 2;
constexpr uint8_t kSignOnUnknown = 3;
// Counts as accepted: answerSignOn() carries on for it as it does for 0.
constexpr uint8_t kSignOnNotice = 19;
// SignOnAsAdminResp result for a wrong administrator password: the client's 137.
constexpr uint8_t kAdminBadPassword = 87;

constexpr uint8_t kAuthAccepted = 1;
constexpr uint8_t kAuthRejected = 2;

// Items per transaction offered at sign-on. Every commit costs two syncs (the data, then the
// catalogue), so a backup of many small files goes faster in few large transactions; the
// server holds per item only its catalogue work until the commit.
constexpr uint64_t kDefaultMaxItems = 4096;

}  // namespace

bool Session::nodeSession() const { return signOn_.signOnKind == 2; }
bool Session::adminSession() const { return signOn_.signOnKind == 1; }

void Session::onIdentify(const Verb &v)
{
    std::string why;
    if (!decodeHeaderOnly(v, why))
        return protocolError(v, why);
    // Each bit has its own knob, function-map-bit0 to function-map-bit127; bits 3 to 6 are on
    // unless a knob says otherwise.
    if (!mapFixed_) {
        // The map is fixed for the session at its first Identify: the sign-on that follows
        // must see the same server.
        for (unsigned bit = 0; bit < 128; bit++)
            setMapBit(serverMap_, bit,
                      knobOn(store_, "function-map-bit" + std::to_string(bit),
                             bit == 3 || bit == 4 || bit == 5 || bit == 6));
        mapFixed_ = true;
    }
    IdentifyRespFields f;
    f.serverId = 1;
    f.codeSet = 21;
    f.now = dateNow();
    f.name = id_.name;
    f.type = id_.type;
    for (int i = 0; i < 4; i++)
        f.level[i] = id_.level[i];
    f.map = serverMap_;
    send(buildIdentifyResp(f));
}

void Session::onSignOn(const Verb &v)
{
    if (state_ != State::start)
        return protocolError(v, "second SignOn");
    std::string why;
    if (!decodeSignOn(v, signOn_, why))
        return protocolError(v, why);
    if (signOn_.platform.size() > 255 || signOn_.owner.size() > 64 ||
        signOn_.language.size() > 64 || !printable(signOn_.platform) ||
        !printable(signOn_.owner) || !printable(signOn_.language))
        return protocolError(v, "platform, owner or language out of range");
    if (signOn_.signOnKind != 1 && signOn_.signOnKind != 2)
        return protocolError(v, "sign-on kind " + std::to_string(signOn_.signOnKind));
    if (!mapFixed_) {
        // A client that skipped Identify gets the defaults.
        setMapBit(serverMap_, 4, true);
        setMapBit(serverMap_, 5, true);
        setMapBit(serverMap_, 6, true);
        mapFixed_ = true;
    }
    node_ = upper(signOn_.node);
    // Large buffers hold when this server offers them (bit 5) and the client asks (bit 7).
    largeBuffers_ = mapBit(serverMap_, 5) && mapBit(signOn_.clientMap, 7);
    // No reply yet: the client has to send SignOnEnhanced first, and that handler calls
    // answerSignOn(). Administrators are answered at once.
    if (nodeSession() && mapBit(serverMap_, 6)) {
        state_ = State::awaitEnhanced;
        return;
    }
    answerSignOn();
}

void Session::onSignOnEnhanced(const Verb &v)
{
    if (state_ != State::awaitEnhanced)
        return protocolError(v, "SignOnEnhanced without SignOn");
    std::string why;
    if (!decodeSignOnEnhanced(v, enhanced_, why))
        return protocolError(v, why);
    if (enhanced_.osLevel.size() > 255 || !printable(enhanced_.osLevel))
        return protocolError(v, "operating-system level out of range");
    answerSignOn();
}

// Decides the result by the first check that fails, replies, and only then moves state_. A refused
// client still gets the full response, with the code in its result field.
void Session::answerSignOn()
{
    bool enhanced = state_ == State::awaitEnhanced;
    uint8_t type = signOn_.sessionType;
    bool openReg = nodeSession() && type == 2;
    bool registrationOpen = knobOn(store_, "open-registration", false);
    bool nameOk = !node_.empty() && node_.size() <= 64 && printable(node_) &&
                  node_.find(' ') == std::string::npos;
    record_ = nameOk ? store_.node(node_) : std::nullopt;

    uint8_t result = 0;
    const char *why = "accepted";
    if (!nameOk) {
        result = kSignOnUnknown;
        why = "bad node name";
    } else if (openReg) {
        // Whether the node exists already is not tested here; the work that onOpenReg() hands to
        // addWork() answers that with kReasonExists.
        if (!registrationOpen) {
            result = kSignOnUnknown;
            why = "open registration is closed";
        }
    } else if (!record_ || record_->admin != adminSession()) {
        // An administrator's name used for a node sign-on, or the reverse, gets the same answer as
        // a name not in the store.
        result = kSignOnUnknown;
        why = "unknown node";
    } else if (nodeSession() ? (type < 3 || type > 5)
                             : (type != 6 && type != 7 && type != 8 && type != 10)) {
        result = kSignOnUnknown;
        why = "session type not for this kind of sign-on";
    } else if (record_->expired && type != 3 && type != 8) {
        // Types 3 and 8 get past an expired password. For a node, type 3 passes gate() for a
        // password change but not for ordinary node work.
        result = kSignOnExpired;
        why = "password expired";
    }
    // Knob 0 changes nothing; otherwise the value replaces the result, except for the notice rule
    // below: 2 over 3 gives 2, 19 over 0 gives 19, but 19 over 3 leaves 3.
    if (std::optional<uint64_t> r = takeKnobNumber(store_, "refuse-signon")) {
        // A notice (19) keeps a refusal that stands already: it means "accepted".
        if (*r != 0 && !(*r == kSignOnNotice && result != 0)) {
            result = static_cast<uint8_t>(*r);
            why = "result set by knob";
        }
    }

    authOn_ = !openReg && knobOn(store_, "auth", true);
    uint8_t authByte = authOn_ ? 1 : 0;
    // Changes only the byte the client is told, not authOn_. With authOn_ off and a byte of 1, a
    // session that is not for registration ends as refused below.
    if (std::optional<uint64_t> b = takeKnobNumber(store_, "auth-byte"))
        authByte = static_cast<uint8_t>(*b);

    if (enhanced) {
        Bytes events(125, 0xFF);
        if (std::optional<uint64_t> n = takeKnobNumber(store_, "event-vector-len"))
            events.assign(static_cast<size_t>(*n), 0xFF);
        send(buildSignOnEResp(0, events,
                              static_cast<uint32_t>(knobNumber(store_, "comm-timeout", 60))));
    }
    SignOnRespFields f;
    f.name = id_.name;
    f.result = result;
    f.registration = registrationOpen && nodeSession() ? 1 : 2;
    f.compression = static_cast<uint8_t>(knobNumber(store_, "compression", 3));
    f.archiveDelete = static_cast<uint8_t>(knobNumber(store_, "archive-delete", 1));
    f.backupDelete = static_cast<uint8_t>(knobNumber(store_, "backup-delete", 1));
    f.authentication = authByte;
    f.maxItems = static_cast<uint16_t>(knobNumber(store_, "max-items", kDefaultMaxItems));
    send(buildSignOnResp(f));

    srvLog("session %lld: sign-on of %s %s, session type %u: result %u (%s)",
           static_cast<long long>(number_), adminSession() ? "administrator" : "node",
           node_.c_str(), type, result, why);
    if (result != 0 && result != kSignOnNotice) {
        state_ = State::refused;
        return;
    }
    // Must come before finishSignOn(), which reads record_: a node about to register may have no
    // record yet.
    if (openReg) {
        // Registration sessions are not authenticated and get no AuthResult.
        state_ = State::signedOn;
        return;
    }
    if (authByte == 1 && authOn_) {
        state_ = State::awaitAuth1;
        return;
    }
    if (authByte != 0) {
        // A setting the client cannot take; it will give up.
        state_ = State::refused;
        return;
    }
    finishSignOn(true, "without authentication");
}

// Ends a sign-on that went past SignOnResp: sends one AuthResult whatever the outcome and leaves
// state_ at signedOn or refused. record_ must hold a record, because the success path reads it.
void Session::finishSignOn(bool ok, const char *how)
{
    if (ok) {
        if (std::optional<uint64_t> r = takeKnobNumber(store_, "auth-fail")) {
            send(buildAuthResult(dateMinusInfinity(), static_cast<uint8_t>(*r)));
            srvLog("session %lld: authentication of %s failed (knob)",
                   static_cast<long long>(number_), node_.c_str());
            state_ = State::refused;
            return;
        }
    }
    if (!ok) {
        send(buildAuthResult(dateMinusInfinity(), kAuthRejected));
        srvLog("session %lld: authentication of %s failed", static_cast<long long>(number_),
               node_.c_str());
        state_ = State::refused;
        return;
    }
    // Before its first session a node was last seen when it was registered.
    int64_t seen = record_->lastAccess ? record_->lastAccess : record_->registered;
    // The time before this sign-on, since recordSignOn() runs only further down. With neither time
    // set, minus infinity is sent.
    WireDate previous = seen ? dateFromEpoch(seen) : dateMinusInfinity();
    send(buildAuthResult(previous, kAuthAccepted));
    std::string level = enhanced_.level[0] || enhanced_.level[1]
                            ? std::to_string(enhanced_.level[0]) + "." +
                                  std::to_string(enhanced_.level[1]) + "." +
                                  std::to_string(enhanced_.level[2]) + "." +
                                  std::to_string(enhanced_.level[3])
                            : "";
    // Bookkeeping only: a store that cannot take it now (a full disk) must still let the node
    // sign on to query and restore.
    try {
        store_.recordSignOn(node_, static_cast<int64_t>(time(nullptr)), signOn_.platform, level,
                            enhanced_.osLevel);
    } catch (const StoreError &e) {
        srvLog("session %lld: the sign-on of %s not recorded: %s",
               static_cast<long long>(number_), node_.c_str(), e.what());
    }
    state_ = State::signedOn;
    srvLog("session %lld: %s signed on %s", static_cast<long long>(number_), node_.c_str(), how);
    adminStreams();
}

// Carries both client messages of the exchange, told apart by state_. The first brings a session
// key and a challenge under the password key; the server returns that challenge with one of its
// own under the session key; the second must bring the server's challenge back. A wrong password
// is not noticed in the first round: it yields a wrong session key, and the second round fails.
void Session::onSignOnAuth(const Verb &v)
{
    Bytes data;
    std::string why;
    if (!decodeSignOnAuth(v, data, why))
        return protocolError(v, why);
    if (state_ == State::awaitAuth1) {
        // Two 8-byte halves under an 8-byte key; other lengths fail the sign-on before anything is
        // deciphered.
        if (data.size() != 16 || record_->passwordKey.size() != 8) {
            srvLog("session %lld: first SignOnAuth carries %zu bytes, 16 expected",
                   static_cast<long long>(number_), data.size());
            return finishSignOn(false, "");
        }
        // E_pk(session key || client challenge).
        if (!desDecipher(record_->passwordKey, data))
            throw StoreError("DES not available");
        // desDecipher() has replaced data by the plain bytes: 0 to 7 are the key, 8 to 15 the
        // challenge.
        sessionKey_.assign(data.begin(), data.begin() + 8);
        Bytes clientChallenge(data.begin() + 8, data.end());
        serverChallenge_.assign(8, 0);
        if (!randomBytes(serverChallenge_.data(), serverChallenge_.size()))
            throw StoreError("no random bytes for the challenge");
        if (takeKnobFlag(store_, "wrong-echo"))
            clientChallenge[0] ^= 0x5A;
        // The client's challenge goes first; echoing it shows that the server could open the first
        // message.
        Bytes answer = clientChallenge;
        answer.insert(answer.end(), serverChallenge_.begin(), serverChallenge_.end());
        if (!desEncipher(sessionKey_, answer))
            throw StoreError("DES not available");
        // Applied after enciphering: with 24, the 16 bytes get 8 random ones added; with 8, the
        // second half is cut off. The exchange goes on either way.
        if (std::optional<uint64_t> n = takeKnobNumber(store_, "signonauth-len")) {
            size_t len = static_cast<size_t>(*n);
            if (len > answer.size()) {
                Bytes pad(len - answer.size());
                randomBytes(pad.data(), pad.size());
                answer.insert(answer.end(), pad.begin(), pad.end());
            } else {
                answer.resize(len);
            }
        }
        send(buildSignOnAuth(answer));
        state_ = State::awaitAuth2;
        return;
    }
    // The client's answer: E_sk(server challenge).
    bool ok = data.size() == 8 && desDecipher(sessionKey_, data) &&
              sameKey(data, serverChallenge_);
    // onVerUpd() relies on this flag to decide whether the passwords it receives must be
    // deciphered with sessionKey_.
    authenticated_ = ok;
    if (!ok)
        sessionKey_.assign(8, 0);
    finishSignOn(ok, "with authentication");
}

// An unknown name, or one that is not an administrator, gives kSignOnUnknown. Otherwise the
// password's length is checked, it is deciphered in the copy pw, and its derived key is compared;
// a failure at any step gives kAdminBadPassword.
void Session::onSignOnAsAdmin(const Verb &v)
{
    SignOnAsAdminVerb a;
    std::string why;
    if (!decodeSignOnAsAdmin(v, a, why))
        return protocolError(v, why);
    // The password is enciphered under the session key (all zero without authentication).
    Bytes pw = a.password;
    uint8_t result = 0;
    std::optional<NodeRecord> rec = store_.node(upper(a.name));
    if (!rec || !rec->admin) {
        result = kSignOnUnknown;
    } else if (pw.empty() || pw.size() > 64 || !desDecipher(sessionKey_, pw) ||
               !sameKey(passwordKey(std::string(pw.begin(), pw.end())), rec->passwordKey)) {
        result = kAdminBadPassword;
    }
    srvLog("session %lld: SignOnAsAdmin of %s: result %u", static_cast<long long>(number_),
           upper(a.name).c_str(), result);
    send(buildSignOnAsAdminResp(0, authenticated_ ? 1 : 0, result));
}

}  // namespace srv
