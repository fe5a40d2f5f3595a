// Decoders of the client's verbs and builders of the server's answers.
#include "server/verbs.h"

#include "server/objverbs.h"
#include "server/verbcodes.h"

// Turns verb images into plain structs and answer fields back into images. The field decoders
// first check the length of the fixed part, then pick fields by byte offset from the start of the
// image, header included, so the first field sits at 4. Those that use a WireReader check it once
// at the end through finishRead. decodeAny runs the decoder that fits a verb's code and keeps only
// the verdict. A builder names its code and fixed size to VerbBuilder, fills the fields by the
// same kind of offset and returns finish().
[[maybe_unused]] static const char trSrcFile[] = "verbs.cpp";

namespace srv {

// Bits count from the high end of each byte: bit 0 is 0x80 of byte 0, and bit 10 is 0x20 of byte 1
// (10 / 8 = 1, 0x80 >> 2).
bool mapBit(const FuncMap &m, unsigned bit)
{
    // The range test must stand first: it keeps a bit of 128 or more from indexing past the map,
    // and such a bit reads as off.
    return bit < 128 && (m[bit / 8] & (0x80 >> (bit % 8))) != 0;
}

// Uses the numbering of mapBit, so a bit set here reads back there; a bit outside the map is
// dropped without notice.
void setMapBit(FuncMap &m, unsigned bit, bool on)
{
    if (bit >= 128)
        return;
    // For bit 3 the mask is 0x10: setting ORs it in, clearing ANDs with 0xEF, and the other seven
    // bits of the byte stay as they were.
    uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
    if (on)
        m[bit / 8] |= mask;
    else
        m[bit / 8] &= static_cast<uint8_t>(~mask);
}

namespace {

// The fixed part must be there; anything behind it is the data area.
bool haveFixed(const Verb &v, size_t fixed, std::string &why)
{
    // An image of exactly the fixed size passes, with an empty data area. Decoders rely on this
    // test before they touch any fixed offset.
    if (v.image.size() < fixed) {
        why = "verb shorter than its fixed part (" + std::to_string(v.image.size()) + " < " +
              std::to_string(fixed) + ")";
        return false;
    }
    return true;
}

// Called after the last field, so one test covers all reads before it. On false the output struct
// may already be partly filled, and the caller must not use it.
bool finishRead(const WireReader &r, std::string &why)
{
    if (!r.ok()) {
        why = "an offset/length pair points outside the verb";
        return false;
    }
    return true;
}

}  // namespace

// The size must match exactly, unlike haveFixed, which lets more bytes follow: a verb without
// fields has no data area either.
bool decodeHeaderOnly(const Verb &v, std::string &why)
{
    if (v.image.size() != kShortHeader) {
        why = "header-only verb with a body of " + std::to_string(v.bodyLength()) + " bytes";
        return false;
    }
    return true;
}

bool decodeSignOn(const Verb &v, SignOnVerb &out, std::string &why)
{
    // The fixed part ends behind the 16-byte map at 26: 26 + 16 = 42. Item reads get this value as
    // the start of the data area.
    constexpr size_t data = 42;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.kindChar = r.u8(4);
    out.platform = r.itemText(5, data);
    out.sessionType = r.u8(9);
    out.signOnKind = r.u8(10);
    out.node = r.itemText(11, data);
    out.owner = r.itemText(15, data);
    out.adminSetting = r.u8(19);
    out.language = r.itemText(20, data);
    out.matchAll = r.u8(24);
    out.matchOne = r.u8(25);
    Bytes m = r.bytes(26, 16);
    // The map is copied whole or not at all; with a short read clientMap keeps its earlier
    // content.
    if (m.size() == 16)
        std::copy(m.begin(), m.end(), out.clientMap.begin());
    return finishRead(r, why);
}

bool decodeSignOnEnhanced(const Verb &v, SignOnEnhancedVerb &out, std::string &why)
{
    constexpr size_t data = 33;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    // Four 16-bit numbers at 4, 6, 8 and 10, which puts the next field at 12.
    for (int i = 0; i < 4; i++)
        out.level[i] = r.u16(4 + 2 * i);
    out.osLevel = r.itemText(12, data);
    out.clientKind = r.u8(16);
    return finishRead(r, why);
}

bool decodeSignOnAuth(const Verb &v, Bytes &data, std::string &why)
{
    // One four-byte offset/length pair at 4, so the data area starts at 8. The item is handed on
    // as raw bytes, not as text.
    if (!haveFixed(v, 8, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    data = r.item(4, 8);
    return finishRead(r, why);
}

bool decodeSignOnAsAdmin(const Verb &v, SignOnAsAdminVerb &out, std::string &why)
{
    constexpr size_t data = 20;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.name = r.itemText(4, data);
    // Taken with item, as raw bytes, while the name goes through itemText.
    out.password = r.item(8, data);
    return finishRead(r, why);
}

bool decodeVerUpd(const Verb &v, VerUpdVerb &out, std::string &why)
{
    // Two four-byte pairs behind the four-byte header: 4 + 2 * 4 = 12.
    constexpr size_t data = 12;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.current = r.item(4, data);
    out.next = r.item(8, data);
    return finishRead(r, why);
}

bool decodeOpenReg(const Verb &v, OpenRegVerb &out, std::string &why)
{
    constexpr size_t data = 12;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.password = r.itemText(4, data);
    out.contact = r.itemText(8, data);
    return finishRead(r, why);
}

bool decodeBeginTxnEnhanced(const Verb &v, uint64_t &value, std::string &why)
{
    // The value fills bytes 4 to 11; the rest up to 20 must be present but is not read.
    if (!haveFixed(v, 20, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    value = r.u64(4);
    return finishRead(r, why);
}

bool decodeEndTxn(const Verb &v, EndTxnVerb &out, std::string &why)
{
    if (!haveFixed(v, 6, why))
        return false;
    // Indexes the image directly, without a reader: the length test above guarantees bytes 4 and
    // 5, and there is no pair left to check.
    out.vote = v.image[4];
    out.reason = v.image[5];
    return true;
}

// Only the length is checked; no field is handed to the caller.
bool decodeOptQry(const Verb &v, std::string &why) { return haveFixed(v, 16, why); }

bool decodePSQry(const Verb &v, std::string &name, std::string &why)
{
    constexpr size_t data = 8;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    name = r.itemText(4, data);
    return finishRead(r, why);
}

bool decodeEventLog(const Verb &v, EventLogVerb &out, std::string &why)
{
    constexpr size_t data = 30;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.msgNum = r.u16(4);
    out.severity = r.u8(6);
    // Fields are packed without padding, so this 16-bit count lies at the odd offset 7 and the
    // next field at 9. Offsets must be added up from field widths, not taken from a struct's
    // layout.
    out.insertCount = r.u16(7);
    out.codeSet = r.u8(9);
    out.inserts = r.item(10, data);
    out.text = r.item(14, data);
    return finishRead(r, why);
}

bool decodeFSAdd(const Verb &v, FSAddVerb &out, std::string &why)
{
    // The last field is the eight-byte capacity at 27, and 27 + 8 = 35.
    constexpr size_t data = 35;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.name = r.itemText(4, data);
    out.type = r.itemText(8, data);
    out.info = r.item(12, data);
    out.delimiter = r.u8(16);
    out.value = r.u16(17);
    out.occupancy = r.u64(19);
    out.capacity = r.u64(27);
    return finishRead(r, why);
}

bool decodeFSUpd(const Verb &v, FSUpdVerb &out, std::string &why)
{
    // Not the layout of decodeFSAdd: the id and action come first and move the name from 4 to 10.
    // The action is passed on unchecked, for the caller to interpret.
    constexpr size_t data = 39;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.fsId = r.u32(4);
    out.action = r.u16(8);
    out.name = r.itemText(10, data);
    out.type = r.itemText(14, data);
    out.info = r.item(18, data);
    out.delimiter = r.u8(22);
    out.occupancy = r.u64(23);
    out.capacity = r.u64(31);
    return finishRead(r, why);
}

bool decodeFSDel(const Verb &v, FSDelVerb &out, std::string &why)
{
    // Four bytes of id at 4 and one of kind at 8 make 9; no item is read.
    if (!haveFixed(v, 9, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.fsId = r.u32(4);
    out.kind = r.u8(8);
    return finishRead(r, why);
}

bool decodeFSQry(const Verb &v, FSQryVerb &out, std::string &why)
{
    constexpr size_t data = 12;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.node = r.itemText(4, data);
    out.pattern = r.itemText(8, data);
    return finishRead(r, why);
}

// Tells whether a verb is well formed: the decoded fields land in locals that are dropped on
// return. A verb given its own decoder needs a case here too, or it falls to the default.
bool decodeAny(const Verb &v, std::string &why)
{
    switch (v.code) {
    case vIdentify:
    case vPing:
    case vBeginTxn:
    case vConfirm:
    case vSignOff:
        return decodeHeaderOnly(v, why);
    case vSignOn: {
        SignOnVerb s;
        return decodeSignOn(v, s, why);
    }
    case vSignOnEnhanced: {
        SignOnEnhancedVerb s;
        return decodeSignOnEnhanced(v, s, why);
    }
    case vSignOnAuth: {
        Bytes d;
        return decodeSignOnAuth(v, d, why);
    }
    case vSignOnAsAdmin: {
        SignOnAsAdminVerb s;
        return decodeSignOnAsAdmin(v, s, why);
    }
    case vVerUpd: {
        VerUpdVerb s;
        return decodeVerUpd(v, s, why);
    }
    case vOpenReg: {
        OpenRegVerb s;
        return decodeOpenReg(v, s, why);
    }
    case vBeginTxnEnhanced: {
        uint64_t x;
        return decodeBeginTxnEnhanced(v, x, why);
    }
    case vEndTxn: {
        EndTxnVerb s;
        return decodeEndTxn(v, s, why);
    }
    case vOptQry:
        return decodeOptQry(v, why);
    case vPSQry: {
        std::string n;
        return decodePSQry(v, n, why);
    }
    case vEventLog: {
        EventLogVerb s;
        return decodeEventLog(v, s, why);
    }
    case vFSAdd: {
        FSAddVerb s;
        return decodeFSAdd(v, s, why);
    }
    case vFSUpd: {
        FSUpdVerb s;
        return decodeFSUpd(v, s, why);
    }
    case vFSDel: {
        FSDelVerb s;
        return decodeFSDel(v, s, why);
    }
    case vFSQry: {
        FSQryVerb s;
        return decodeFSQry(v, s, why);
    }
    // Every code not listed above ends here, unknown ones included, so decodeObjectVerb gives the
    // verdict on them.
    default:
        return decodeObjectVerb(v, why);
    }
}

// ---- builders ----

Bytes buildIdentifyResp(const IdentifyRespFields &f)
{
    // The fixed size is the end of the last field: the map at 29 plus its 16 bytes gives 45. A
    // date takes seven bytes, hence the step from 6 to 13.
    VerbBuilder b(vIdentifyResp, 45);
    b.u8(4, f.serverId);
    b.u8(5, f.codeSet);
    b.date(6, f.now);
    b.item(13, f.name);
    b.item(17, f.type);
    for (int i = 0; i < 4; i++)
        b.u16(21 + 2 * i, f.level[i]);
    b.raw(29, f.map.data(), f.map.size());
    return b.finish();
}

Bytes buildSignOnResp(const SignOnRespFields &f)
{
    VerbBuilder b(vSignOnResp, 18);
    // At most 16 bytes of the name go out: a name of 20 loses its last four, a shorter or empty
    // one is sent as it is.
    b.item(4, f.name.substr(0, 16));
    b.u8(8, f.result);
    b.u8(9, f.registration);
    b.u8(10, f.compression);
    b.u8(11, f.setting11);
    b.u8(12, f.archiveDelete);
    b.u8(13, f.backupDelete);
    b.u8(14, f.setting14);
    b.u8(15, f.authentication);
    b.u16(16, f.maxItems);
    return b.finish();
}

Bytes buildSignOnEResp(uint8_t result, const Bytes &eventVector, uint32_t confirmSetting)
{
    VerbBuilder b(vSignOnEResp, 29);
    b.u8(4, result);
    b.item(5, eventVector);
    b.u32(9, confirmSetting);
    return b.finish();
}

Bytes buildSignOnAuth(const Bytes &data)
{
    // Same layout as decodeSignOnAuth reads, since this verb travels both ways; change the two
    // together.
    VerbBuilder b(vSignOnAuth, 8);
    b.item(4, data);
    return b.finish();
}

Bytes buildAuthResult(const WireDate &lastAccess, uint8_t result)
{
    // The seven-byte date covers 4 to 10, so the result at 11 is the last of the 12 bytes.
    VerbBuilder b(vAuthResult, 12);
    b.date(4, lastAccess);
    b.u8(11, result);
    return b.finish();
}

Bytes buildSignOnAsAdminResp(uint16_t value, uint8_t authentication, uint8_t result)
{
    VerbBuilder b(vSignOnAsAdminResp, 8);
    b.u16(4, value);
    b.u8(6, authentication);
    b.u8(7, result);
    return b.finish();
}

Bytes buildEndTxn(uint8_t vote, uint8_t reason)
{
    // Vote at 4 and reason at 5 mirror decodeEndTxn.
    VerbBuilder b(vEndTxn, 6);
    b.u8(4, vote);
    b.u8(5, reason);
    return b.finish();
}

Bytes buildConfirmResp(uint8_t answer)
{
    VerbBuilder b(vConfirmResp, 5);
    b.u8(4, answer);
    return b.finish();
}

// The size of 4 is the header alone: in the other builders the first field starts at offset 4.
Bytes buildHeaderOnly(uint32_t code) { return VerbBuilder(code, 4).finish(); }

Bytes buildOptQryResp(const Bytes &item)
{
    VerbBuilder b(vOptQryResp, 20);
    b.item(4, item);
    return b.finish();
}

Bytes buildPSQryResp(const Bytes &stream)
{
    VerbBuilder b(vPSQryResp, 8);
    b.item(4, stream);
    return b.finish();
}

Bytes buildEndNoQueryRestore(uint8_t status)
{
    VerbBuilder b(vEndNoQueryRestore, 5);
    b.u8(4, status);
    return b.finish();
}

Bytes buildFSQryResp(const FSQryRespFields &f)
{
    // Two seven-byte dates at 23 and 30 lead to the 64-bit numbers at 37 and 45, and 45 + 8 = 53.
    // The id stands between name and type, so the offsets of decodeFSAdd do not carry over.
    VerbBuilder b(vFSQryResp, 53);
    b.item(4, f.name);
    b.u32(8, f.fsId);
    b.item(12, f.type);
    b.item(16, f.info);
    b.u8(20, f.delimiter);
    b.u16(21, f.value);
    b.date(23, f.backupStart);
    b.date(30, f.backupEnd);
    b.u64(37, f.occupancy);
    b.u64(45, f.capacity);
    return b.finish();
}

}  // namespace srv
