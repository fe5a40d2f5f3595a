// Layouts of the verbs the server reads (decoders) and sends (builders).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "server/framing.h"
#include "server/wire.h"

namespace srv {

using FuncMap = std::array<uint8_t, 16>;
bool mapBit(const FuncMap &m, unsigned bit);
void setMapBit(FuncMap &m, unsigned bit, bool on);

// ---- verbs from the client ----

struct SignOnVerb {
    uint8_t kindChar = 0;      // 'f' node, 'g' administrator
    std::string platform;
    uint8_t sessionType = 0;
    uint8_t signOnKind = 0;    // 2 node, 1 administrator
    std::string node;
    std::string owner;
    uint8_t adminSetting = 0;
    std::string language;
    uint8_t matchAll = 0, matchOne = 0;
    FuncMap clientMap{};
};

struct SignOnEnhancedVerb {
    uint16_t level[4] = {0, 0, 0, 0};
    std::string osLevel;
    uint8_t clientKind = 0;
};

struct SignOnAsAdminVerb {
    std::string name;
    Bytes password;  // enciphered under the session key
};

struct VerUpdVerb {
    Bytes current;
    Bytes next;
};

struct OpenRegVerb {
    std::string password;
    std::string contact;
};

struct EndTxnVerb {
    uint8_t vote = 0;
    uint8_t reason = 0;
};

struct EventLogVerb {
    uint16_t msgNum = 0;
    uint8_t severity = 0;
    uint16_t insertCount = 0;
    uint8_t codeSet = 0;
    Bytes inserts;
    Bytes text;
};

struct FSAddVerb {
    std::string name;
    std::string type;
    Bytes info;
    uint8_t delimiter = 0;
    uint16_t value = 0;
    uint64_t occupancy = 0;
    uint64_t capacity = 0;
};

struct FSUpdVerb {
    uint32_t fsId = 0;
    uint16_t action = 0;
    std::string name;
    std::string type;
    Bytes info;
    uint8_t delimiter = 0;
    uint64_t occupancy = 0;
    uint64_t capacity = 0;
};

struct FSDelVerb {
    uint32_t fsId = 0;
    uint8_t kind = 0;
};

struct FSQryVerb {
    std::string node;     // may be empty: the signed-on node
    std::string pattern;  // 0x18 / 0x19 wildcards
};

// Each decoder checks the fixed part and every pair against the verb and fills `why`
// when the verb is malformed.
bool decodeSignOn(const Verb &v, SignOnVerb &out, std::string &why);
bool decodeSignOnEnhanced(const Verb &v, SignOnEnhancedVerb &out, std::string &why);
bool decodeSignOnAuth(const Verb &v, Bytes &data, std::string &why);
bool decodeSignOnAsAdmin(const Verb &v, SignOnAsAdminVerb &out, std::string &why);
bool decodeVerUpd(const Verb &v, VerUpdVerb &out, std::string &why);
bool decodeOpenReg(const Verb &v, OpenRegVerb &out, std::string &why);
bool decodeBeginTxnEnhanced(const Verb &v, uint64_t &value, std::string &why);
bool decodeEndTxn(const Verb &v, EndTxnVerb &out, std::string &why);
bool decodeOptQry(const Verb &v, std::string &why);
bool decodePSQry(const Verb &v, std::string &name, std::string &why);
bool decodeEventLog(const Verb &v, EventLogVerb &out, std::string &why);
bool decodeFSAdd(const Verb &v, FSAddVerb &out, std::string &why);
bool decodeFSUpd(const Verb &v, FSUpdVerb &out, std::string &why);
bool decodeFSDel(const Verb &v, FSDelVerb &out, std::string &why);
bool decodeFSQry(const Verb &v, FSQryVerb &out, std::string &why);
// A header-only verb (Identify, Ping, BeginTxn, Confirm, SignOff): any body is refused.
bool decodeHeaderOnly(const Verb &v, std::string &why);
// Runs the decoder that belongs to the verb's code; true for codes without one.
bool decodeAny(const Verb &v, std::string &why);

// ---- verbs to the client ----

struct IdentifyRespFields {
    uint8_t serverId = 1;
    uint8_t codeSet = 21;
    WireDate now;
    std::string name;  // at most 64 kept by the client
    std::string type;  // at most 32
    uint16_t level[4] = {0, 0, 0, 0};
    FuncMap map{};
};
Bytes buildIdentifyResp(const IdentifyRespFields &f);

struct SignOnRespFields {
    std::string name;  // at most 16 kept
    uint8_t result = 0;
    uint8_t registration = 2;
    uint8_t compression = 3;
    uint8_t setting11 = 3;
    uint8_t archiveDelete = 1;
    uint8_t backupDelete = 1;
    uint8_t setting14 = 2;
    uint8_t authentication = 1;
    uint16_t maxItems = 256;
};
Bytes buildSignOnResp(const SignOnRespFields &f);
Bytes buildSignOnEResp(uint8_t result, const Bytes &eventVector, uint32_t confirmSetting);
Bytes buildSignOnAuth(const Bytes &data);
Bytes buildAuthResult(const WireDate &lastAccess, uint8_t result);
Bytes buildSignOnAsAdminResp(uint16_t value, uint8_t authentication, uint8_t result);
Bytes buildEndTxn(uint8_t vote, uint8_t reason);
Bytes buildConfirmResp(uint8_t answer);
Bytes buildHeaderOnly(uint32_t code);
Bytes buildOptQryResp(const Bytes &item);
Bytes buildPSQryResp(const Bytes &stream);
Bytes buildEndNoQueryRestore(uint8_t status);

struct FSQryRespFields {
    std::string name;
    uint32_t fsId = 0;
    std::string type;
    Bytes info;
    uint8_t delimiter = 0;
    uint16_t value = 0;
    WireDate backupStart;
    WireDate backupEnd;
    uint64_t occupancy = 0;
    uint64_t capacity = 0;
};
Bytes buildFSQryResp(const FSQryRespFields &f);

}  // namespace srv
