// Layouts of the object verbs the server reads and the answers it sends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "server/framing.h"
#include "server/wire.h"

namespace srv {

// ---- verbs from the client ----

// An object's names as they travel: the high-level name ends with the delimiter that the
// client keeps at the front of the low-level name.
struct ObjectNameFields {
    uint32_t fsId = 0;
    uint8_t type = 0;
    std::string hl;
    std::string ll;
};

struct BackInsVerb {
    ObjectNameFields name;
    uint32_t copyGroup = 0;
    uint32_t classId = 0;
    std::string owner;
    Bytes attr;
    uint64_t size = 0;  // the client's estimate
    uint8_t flag = 0;
};

struct ArchInsVerb {
    ObjectNameFields name;
    uint32_t copyGroup = 0;
    uint32_t classId = 0;
    std::string owner;
    std::string description;
    Bytes attr;
    uint64_t size = 0;
    uint8_t flag = 0;
};

struct BackDelVerb {
    ObjectNameFields name;
    uint32_t copyGroup = 0;
};

struct BackUpdVerb {
    ObjectNameFields name;
    uint32_t copyGroup = 0;
    uint16_t action = 0;
    bool hasOwner = false;  // a pair of non-zero length
    std::string owner;
    bool hasAttr = false;
    Bytes attr;
};

struct BackRebindVerb {
    ObjectNameFields name;
    uint32_t copyGroup = 0;
    uint32_t newClass = 0;
};

// BackQry and ArchQry share their first fields; patterns carry 0x18 / 0x19.
struct ObjectQueryFields {
    std::string node;  // upper-cased by the client; empty: the signed-on node
    uint32_t fsId = 0;
    uint8_t type = 0;
    std::string hl;
    std::string ll;
    uint32_t selector2 = 0;
    uint32_t selector1 = 0;
    std::string owner;
};

struct BackQryVerb {
    ObjectQueryFields q;
    uint8_t state = 0;  // 1 active, 2 inactive, anything else any
    uint8_t flag = 0;
    WireDate pointInTime;  // minus infinity: none
};

struct BackActiveQryVerb {
    uint32_t fsId = 0;
    uint8_t type = 0;
};

struct ArchQryVerb {
    ObjectQueryFields q;
    uint8_t flag = 0;
    WireDate insLow, insHigh, secondLow, secondHigh;
    std::string description;
};

struct ArchDescQryVerb {
    std::string node;
    std::string description;
    std::string owner;
    WireDate insLow, insHigh;
};

struct ObjRtrvVerb {
    uint8_t copyType = 0;  // 11 backup, 10 archive, 12 any match, 1 all, 13
    uint8_t flag = 0;
    std::vector<uint64_t> ids;
};

// One range of ObjRtrvPartial: the offset counts from 1; 0 with length 0 is the whole object.
struct RtrvRange {
    uint64_t id = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};
struct ObjRtrvPartialVerb {
    uint8_t copyType = 0;
    uint8_t flag = 0;
    std::vector<RtrvRange> ranges;
};

struct AuthDefVerb {
    uint8_t kind = 0;  // 11 backup, 10 archive
    std::string node;
    std::string user;
    uint32_t fsId = 0;
    std::string hl;
    std::string ll;
};

struct NoQueryRestoreVerb {
    std::string node;
    uint32_t fsId = 0;
    uint8_t type = 0;
    std::string owner;
    WireDate pointInTime;
    uint8_t opt1 = 0, opt2 = 0, opt3 = 0, opt4 = 0, opt5 = 0;
    uint16_t entries = 0;
    std::string hl;  // the one name-pattern entry
    std::string ll;
    uint8_t restart = 0;
    uint32_t txnByteLimit = 0;
    uint32_t confirmFileSize = 0;
    Bytes restoreInfo;
};

struct VBRestoreQryVerb {
    std::string node;
    std::string owner;
};

struct CancelRestoreVerb {
    uint32_t restartId = 0;
    WireDate identifying;
};

bool decodeBackIns(const Verb &v, BackInsVerb &out, std::string &why);
bool decodeArchIns(const Verb &v, ArchInsVerb &out, std::string &why);
bool decodeBackDel(const Verb &v, BackDelVerb &out, std::string &why);
bool decodeBackUpd(const Verb &v, BackUpdVerb &out, std::string &why);
bool decodeBackRebind(const Verb &v, BackRebindVerb &out, std::string &why);
bool decodeArchDel(const Verb &v, uint64_t &objectId, std::string &why);
bool decodeBackQry(const Verb &v, BackQryVerb &out, std::string &why);
bool decodeBackActiveQry(const Verb &v, BackActiveQryVerb &out, std::string &why);
bool decodeArchQry(const Verb &v, ArchQryVerb &out, std::string &why);
bool decodeArchDescQry(const Verb &v, ArchDescQryVerb &out, std::string &why);
bool decodeObjRtrv(const Verb &v, ObjRtrvVerb &out, std::string &why);
bool decodeObjRtrvPartial(const Verb &v, ObjRtrvPartialVerb &out, std::string &why);
bool decodeAuthDef(const Verb &v, AuthDefVerb &out, std::string &why);
bool decodeAuthDel(const Verb &v, uint32_t &ruleId, std::string &why);
bool decodeNoQueryRestore(const Verb &v, NoQueryRestoreVerb &out, std::string &why);
bool decodeVBRestoreQry(const Verb &v, VBRestoreQryVerb &out, std::string &why);
bool decodeCancelRestore(const Verb &v, CancelRestoreVerb &out, std::string &why);
// Data and ExtendedData: the payload behind the header, whichever form it came in.
Bytes dataPayload(const Verb &v);
// Runs the object-verb decoder of the verb's code; true for codes without one.
bool decodeObjectVerb(const Verb &v, std::string &why);

// ---- verbs to the client ----

// One stored object as the query answers carry it. The object id travels as five words:
// (volume, position high, position low, id high, id low), so that the key sorts in
// storage order and its two low words are the 64-bit id of ObjRtrv and ArchDel.
struct ObjectAnswerFields {
    uint32_t fsId = 0;
    uint8_t type = 0;
    std::string hl;
    std::string ll;
    uint32_t copyGroup = 0;
    uint32_t classId = 0;
    std::string owner;
    uint64_t size = 0;
    uint32_t idWords[5] = {0, 0, 0, 0, 0};
    uint8_t mediaClass = 0x10;  // "fixed"
    uint8_t state = 1;          // backup answers: 1 active, 2 inactive
    WireDate inserted;
    WireDate second;  // deactivation (backup) or expiration (archive)
    uint8_t flag = 0;
    Bytes attr;
    std::string description;  // archive answers
};
// The answers' fixed parts: enough room behind them is the caller's to check.
inline constexpr size_t kBackQryRespData = 66;
inline constexpr size_t kBackQryRespEnhancedData = 94;
inline constexpr size_t kArchQryRespData = 69;
inline constexpr size_t kArchQryRespEnhancedData = 97;
inline constexpr size_t kBackActiveQryRespData = 36;

Bytes buildBackQryResp(const ObjectAnswerFields &f, bool enhanced);
Bytes buildBackActiveQryResp(const ObjectAnswerFields &f);
Bytes buildArchQryResp(const ObjectAnswerFields &f, bool enhanced);

struct ArchDescAnswerFields {
    std::string description;
    std::string text2;
    uint32_t value = 0;
    std::string text3;
    WireDate date;
    uint8_t flag = 0;
};
Bytes buildArchDescQryResp(const ArchDescAnswerFields &f);

struct AuthAnswerFields {
    uint32_t ruleId = 0;
    uint8_t kind = 0;
    std::string node;
    std::string user;
    uint32_t fsId = 0;
    std::string hl;
    std::string ll;
};
Bytes buildAuthQryResp(const AuthAnswerFields &f);

Bytes buildBeginObjData(uint64_t objectId);
Bytes buildEndObjData(uint64_t objectId, uint8_t status);
// Data (short header, at most 32,764 payload bytes) or ExtendedData.
Bytes buildData(const uint8_t *p, size_t n, bool extended);
// Plain object bytes of a range (at most kDataPayloadMax).
Bytes buildPartialObjData(const uint8_t *p, size_t n);
// The header of a Data or ExtendedData verb, written before an n-byte payload that is already
// in place at verb + dataHeaderSize(extended); returns the verb's whole length.
inline constexpr size_t dataHeaderSize(bool extended)
{
    return extended ? kExtendedHeader : kShortHeader;
}
size_t putDataHeader(uint8_t *verb, size_t n, bool extended);
inline constexpr size_t kDataPayloadMax = 32764;
inline constexpr size_t kExtendedDataPayloadMax = 65536;

}  // namespace srv
