// Decoders and builders of the object, access-rule and restore verbs.
#include "server/objverbs.h"

#include <cstring>
#include <stdexcept>

#include "server/verbcodes.h"

// Turns the client's request verbs into plain structs and packs the server's answers into wire
// images. A decoder first checks the length of the fixed part, then reads fields at byte offsets
// through a WireReader, and asks at the end whether the reads stayed inside the verb. Builders go
// the other way: a VerbBuilder takes numbers at fixed offsets, with the variable bytes behind
// them, and finish yields the image. Bulk data has its own path through putDataHeader, which can
// also serve a payload that is already in place. No state is kept between calls.
[[maybe_unused]] static const char trSrcFile[] = "objverbs.cpp";

namespace srv {

namespace {

// Has to pass before any field is read, since it guarantees that the fixed offsets a decoder uses
// exist. A verb of exactly the fixed length is accepted, as its variable part may be empty; a
// BackIns of 42 bytes is refused with "42 < 43" in the reason.
bool haveFixed(const Verb &v, size_t fixed, std::string &why)
{
    if (v.image.size() < fixed) {
        why = "verb shorter than its fixed part (" + std::to_string(v.image.size()) + " < " +
              std::to_string(fixed) + ")";
        return false;
    }
    return true;
}

// The reader remembers a failed read, so decoders read straight through and ask once here. By then
// out has already been written to, so a caller must not rely on it after a false return.
bool finishRead(const WireReader &r, std::string &why)
{
    if (!r.ok()) {
        why = "an offset/length pair points outside the verb";
        return false;
    }
    return true;
}

// Fields 4-16 of the insert, delete, update and rebind verbs.
void readName(WireReader &r, size_t data, ObjectNameFields &n)
{
    // The text pairs at 9 and 13 are resolved against data, the length of the calling verb's fixed
    // part. That length differs from verb to verb, so the value cannot be shared between decoders.
    n.fsId = r.u32(4);
    n.type = r.u8(8);
    n.hl = r.itemText(9, data);
    n.ll = r.itemText(13, data);
}

// Fields 4-32 of BackQry and ArchQry.
void readQuery(WireReader &r, size_t data, ObjectQueryFields &q)
{
    // Each offset/length pair fills four bytes, which puts the field after the pair at 13 at 17.
    // The last pair ends at byte 32, so the callers' own fields begin at 33.
    q.node = r.itemText(4, data);
    q.fsId = r.u32(8);
    q.type = r.u8(12);
    q.hl = r.itemText(13, data);
    q.ll = r.itemText(17, data);
    q.selector2 = r.u32(21);
    q.selector1 = r.u32(25);
    q.owner = r.itemText(29, data);
}

}  // namespace

bool decodeBackIns(const Verb &v, BackInsVerb &out, std::string &why)
{
    // The flag at byte 42 is the last fixed field, hence 43. The size takes bytes 33 to 40, and
    // byte 41 is passed over.
    constexpr size_t data = 43;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    readName(r, data, out.name);
    out.copyGroup = r.u32(17);
    out.classId = r.u32(21);
    out.owner = r.itemText(25, data);
    out.attr = r.item(29, data);
    out.size = r.u64(33);
    out.flag = r.u8(42);
    return finishRead(r, why);
}

bool decodeArchIns(const Verb &v, ArchInsVerb &out, std::string &why)
{
    // Four more than for BackIns: the description pair at 29 pushes attr, size and flag back by
    // four bytes, the flag from 42 to 46.
    constexpr size_t data = 47;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    readName(r, data, out.name);
    out.copyGroup = r.u32(17);
    out.classId = r.u32(21);
    out.owner = r.itemText(25, data);
    out.description = r.itemText(29, data);
    out.attr = r.item(33, data);
    out.size = r.u64(37);
    out.flag = r.u8(46);
    return finishRead(r, why);
}

bool decodeBackDel(const Verb &v, BackDelVerb &out, std::string &why)
{
    constexpr size_t data = 21;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    readName(r, data, out.name);
    out.copyGroup = r.u32(17);
    return finishRead(r, why);
}

bool decodeBackUpd(const Verb &v, BackUpdVerb &out, std::string &why)
{
    constexpr size_t data = 31;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    readName(r, data, out.name);
    out.copyGroup = r.u32(17);
    out.action = r.u16(21);
    // A pair is a 16-bit offset followed by a 16-bit length, so the length of the owner pair at 23
    // sits at 25, and that of the attr pair at 27 sits at 29. Length 0 means that the field was
    // not sent, so an update to an empty owner cannot be told from no update.
    out.hasOwner = r.u16(25) != 0;
    out.owner = r.itemText(23, data);
    out.hasAttr = r.u16(29) != 0;
    out.attr = r.item(27, data);
    return finishRead(r, why);
}

bool decodeBackRebind(const Verb &v, BackRebindVerb &out, std::string &why)
{
    constexpr size_t data = 25;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    readName(r, data, out.name);
    out.copyGroup = r.u32(17);
    out.newClass = r.u32(21);
    return finishRead(r, why);
}

bool decodeArchDel(const Verb &v, uint64_t &objectId, std::string &why)
{
    if (!haveFixed(v, 12, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    objectId = r.u64(4);
    return finishRead(r, why);
}

bool decodeBackQry(const Verb &v, BackQryVerb &out, std::string &why)
{
    constexpr size_t data = 43;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    readQuery(r, data, out.q);
    // The state is passed on as it came, without a range check here. Byte 34 is not read, and the
    // seven-byte date fills 36 to 42, up to the end of the fixed part.
    out.state = r.u8(33);
    out.flag = r.u8(35);
    out.pointInTime = r.date(36);
    return finishRead(r, why);
}

bool decodeBackActiveQry(const Verb &v, BackActiveQryVerb &out, std::string &why)
{
    if (!haveFixed(v, 9, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.fsId = r.u32(4);
    out.type = r.u8(8);
    return finishRead(r, why);
}

bool decodeArchQry(const Verb &v, ArchQryVerb &out, std::string &why)
{
    constexpr size_t data = 67;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    readQuery(r, data, out.q);
    out.flag = r.u8(33);
    // A date takes seven bytes, which gives the steps 34, 41, 48 and 55 and puts the description
    // pair at 62.
    out.insLow = r.date(34);
    out.insHigh = r.date(41);
    out.secondLow = r.date(48);
    out.secondHigh = r.date(55);
    out.description = r.itemText(62, data);
    return finishRead(r, why);
}

bool decodeArchDescQry(const Verb &v, ArchDescQryVerb &out, std::string &why)
{
    // The second date ends at byte 29, but the fixed part runs on to 45. Those further bytes are
    // required though not read, and the three text pairs only resolve correctly against 46.
    constexpr size_t data = 46;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.node = r.itemText(4, data);
    out.description = r.itemText(8, data);
    out.owner = r.itemText(12, data);
    out.insLow = r.date(16);
    out.insHigh = r.date(23);
    return finishRead(r, why);
}

bool decodeObjRtrv(const Verb &v, ObjRtrvVerb &out, std::string &why)
{
    constexpr size_t data = 10;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.copyType = r.u8(4);
    out.flag = r.u8(5);
    Bytes ids = r.item(6, data);
    // Asked before the item is looked at, so that a bad pair is reported as such and not as a
    // wrong item size.
    if (!finishRead(r, why))
        return false;
    // An id takes eight bytes: 16 bytes give two ids, 20 are refused. The check also keeps the
    // read at at + 4 inside the item.
    if (ids.empty() || ids.size() % 8 != 0) {
        why = "object-id item of " + std::to_string(ids.size()) + " bytes";
        return false;
    }
    // Cleared only after the checks, so a reused struct ends up with the ids of this verb alone.
    out.ids.clear();
    // High word first: the words 1 and 5 give 0x100000005. The cast has to come before the shift,
    // because a 32-bit value cannot be shifted by 32.
    for (size_t at = 0; at < ids.size(); at += 8)
        out.ids.push_back(static_cast<uint64_t>(getU32(&ids[at])) << 32 | getU32(&ids[at + 4]));
    return true;
}

bool decodeObjRtrvPartial(const Verb &v, ObjRtrvPartialVerb &out, std::string &why)
{
    constexpr size_t data = 10;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.copyType = r.u8(4);
    out.flag = r.u8(5);
    Bytes list = r.item(6, data);
    if (!finishRead(r, why))
        return false;
    // Three 64-bit numbers make a range, so 48 bytes give two ranges, while 40 are refused
    // although they divide by eight.
    if (list.empty() || list.size() % 24 != 0) {
        why = "range item of " + std::to_string(list.size()) + " bytes";
        return false;
    }
    out.ranges.clear();
    // Does no bounds check of its own; it relies on the size being a multiple of 24.
    auto u64At = [&](size_t at) {
        return static_cast<uint64_t>(getU32(&list[at])) << 32 | getU32(&list[at + 4]);
    };
    for (size_t at = 0; at < list.size(); at += 24)
        out.ranges.push_back(RtrvRange{u64At(at), u64At(at + 8), u64At(at + 16)});
    return true;
}

bool decodeAuthDef(const Verb &v, AuthDefVerb &out, std::string &why)
{
    constexpr size_t data = 25;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.kind = r.u8(4);
    out.node = r.itemText(5, data);
    out.user = r.itemText(9, data);
    out.fsId = r.u32(13);
    out.hl = r.itemText(17, data);
    out.ll = r.itemText(21, data);
    return finishRead(r, why);
}

bool decodeAuthDel(const Verb &v, uint32_t &ruleId, std::string &why)
{
    if (!haveFixed(v, 8, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    ruleId = r.u32(4);
    return finishRead(r, why);
}

bool decodeNoQueryRestore(const Verb &v, NoQueryRestoreVerb &out, std::string &why)
{
    constexpr size_t data = 58;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.node = r.itemText(4, data);
    out.fsId = r.u32(8);
    out.type = r.u8(12);
    out.owner = r.itemText(13, data);
    out.pointInTime = r.date(17);
    out.opt4 = r.u8(24);
    out.opt3 = r.u8(25);
    out.opt5 = r.u8(26);
    out.opt1 = r.u8(27);
    out.entries = r.u16(28);
    // A bare offset without a length: the entry carries its own lengths, which are walked below
    // once the fixed fields have passed.
    size_t list = data + r.u16(30);
    out.opt2 = r.u8(32);
    out.restart = r.u8(33);
    out.txnByteLimit = r.u32(34);
    out.confirmFileSize = r.u32(38);
    out.restoreInfo = r.item(42, data);
    if (!finishRead(r, why))
        return false;
    // A count above one is accepted too, but only the first entry is decoded; out.entries keeps
    // the count for the caller.
    if (out.entries < 1) {
        why = "no name-pattern entry";
        return false;
    }
    // The first entry: u16 length, high-level pattern, u16 length, low-level pattern.
    size_t hlLen = r.u16(list);
    // With the list at 58 and a high-level length of 3, the pattern fills 60 to 62, the second
    // length sits at 63 and the low-level pattern starts at 65.
    Bytes hl = r.bytes(list + 2, hlLen);
    size_t llAt = list + 2 + hlLen;
    size_t llLen = r.u16(llAt);
    Bytes ll = r.bytes(llAt + 2, llLen);
    // A second check is needed because finishRead ran before the list was touched. Both patterns
    // are stored only after it.
    if (!r.ok()) {
        why = "the name-pattern list lies outside the verb";
        return false;
    }
    out.hl.assign(hl.begin(), hl.end());
    out.ll.assign(ll.begin(), ll.end());
    return true;
}

bool decodeVBRestoreQry(const Verb &v, VBRestoreQryVerb &out, std::string &why)
{
    // Only bytes up to 11 are read, yet all 20 must be present, since the two pairs count from
    // there.
    constexpr size_t data = 20;
    if (!haveFixed(v, data, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.node = r.itemText(4, data);
    out.owner = r.itemText(8, data);
    return finishRead(r, why);
}

bool decodeCancelRestore(const Verb &v, CancelRestoreVerb &out, std::string &why)
{
    if (!haveFixed(v, 26, why))
        return false;
    WireReader r(v.image.data(), v.image.size());
    out.restartId = r.u32(4);
    out.identifying = r.date(8);
    return finishRead(r, why);
}

// Skips kShortHeader bytes for either form, so it relies on the image holding at least that many
// and on an extended payload sitting behind a header of that same size.
Bytes dataPayload(const Verb &v) { return Bytes(v.image.begin() + kShortHeader, v.image.end()); }

// The decoded structs are thrown away; only the verdict and why remain, which makes this a pure
// layout check. A new decoder needs its own case here, or its verb passes unexamined through the
// default.
bool decodeObjectVerb(const Verb &v, std::string &why)
{
    switch (v.code) {
    case vBackIns: {
        BackInsVerb s;
        return decodeBackIns(v, s, why);
    }
    case vArchIns: {
        ArchInsVerb s;
        return decodeArchIns(v, s, why);
    }
    case vBackDel: {
        BackDelVerb s;
        return decodeBackDel(v, s, why);
    }
    case vBackUpd: {
        BackUpdVerb s;
        return decodeBackUpd(v, s, why);
    }
    case vBackRebind: {
        BackRebindVerb s;
        return decodeBackRebind(v, s, why);
    }
    case vArchDel: {
        uint64_t id;
        return decodeArchDel(v, id, why);
    }
    case vBackQry: {
        BackQryVerb s;
        return decodeBackQry(v, s, why);
    }
    case vBackActiveQry: {
        BackActiveQryVerb s;
        return decodeBackActiveQry(v, s, why);
    }
    case vArchQry: {
        ArchQryVerb s;
        return decodeArchQry(v, s, why);
    }
    case vArchDescQry: {
        ArchDescQryVerb s;
        return decodeArchDescQry(v, s, why);
    }
    case vObjRtrv: {
        ObjRtrvVerb s;
        return decodeObjRtrv(v, s, why);
    }
    case vObjRtrvPartial: {
        ObjRtrvPartialVerb s;
        return decodeObjRtrvPartial(v, s, why);
    }
    case vAuthDef: {
        AuthDefVerb s;
        return decodeAuthDef(v, s, why);
    }
    case vAuthDel: {
        uint32_t id;
        return decodeAuthDel(v, id, why);
    }
    case vNoQueryRestore: {
        NoQueryRestoreVerb s;
        return decodeNoQueryRestore(v, s, why);
    }
    case vVBRestoreQry: {
        VBRestoreQryVerb s;
        return decodeVBRestoreQry(v, s, why);
    }
    case vCancelRestore: {
        CancelRestoreVerb s;
        return decodeCancelRestore(v, s, why);
    }
    default:
        return true;
    }
}

// ---- builders ----

namespace {

// The attribute block travels last and is addressed by its offset alone: the client reads
// its length from the block's own header.
void appendAttr(VerbBuilder &b, size_t offsetAt, const Bytes &attr)
{
    // Taken before the append, so it is the place where the block will start: with 12 bytes of
    // variable data already there, the offset is 12. An empty block still gets an offset.
    size_t off = b.dataLength();
    if (off > 0xFFFF)
        throw std::length_error("attribute block beyond a 16-bit offset");
    b.u16(offsetAt, static_cast<uint16_t>(off));
    b.append(attr.data(), attr.size());
}

// Fields 4-36, common to the four object answers.
void putObjectHead(VerbBuilder &b, const ObjectAnswerFields &f)
{
    // The head stops at byte 36 because the layouts part there: the enhanced form has five id
    // words from 37, the short form two.
    b.u32(4, f.fsId);
    b.u8(8, f.type);
    // hl and ll stay adjacent: the client takes the delimiter from the end of the one to
    // the front of the other.
    b.item(9, f.hl);
    b.item(13, f.ll);
    b.u32(17, f.copyGroup);
    b.u32(21, f.classId);
    b.item(25, f.owner);
    b.u64(29, f.size);
}

}  // namespace

Bytes buildBackQryResp(const ObjectAnswerFields &f, bool enhanced)
{
    // Verb code and fixed length must follow the same flag as the branch below, since the offsets
    // written there belong to that layout.
    VerbBuilder b(enhanced ? vBackQryRespEnhanced2 : vBackQryResp,
                  enhanced ? kBackQryRespEnhancedData : kBackQryRespData);
    putObjectHead(b, f);
    if (enhanced) {
        for (int i = 0; i < 5; i++)
            b.u32(37 + 4 * static_cast<size_t>(i), f.idWords[i]);
        b.u8(57, f.mediaClass);
        b.u8(58, f.state);
        b.date(59, f.inserted);
        b.date(66, f.second);
        b.u8(73, f.flag);
        appendAttr(b, 74, f.attr);
    } else {
        // The short form carries just the 64-bit id, high word first, and drops volume and
        // position. Those three words make up the twelve bytes by which later fields differ, such
        // as the media class at 45 here and 57 above.
        b.u32(37, f.idWords[3]);
        b.u32(41, f.idWords[4]);
        b.u8(45, f.mediaClass);
        b.u8(46, f.state);
        b.date(47, f.inserted);
        b.date(54, f.second);
        b.u8(61, f.flag);
        appendAttr(b, 62, f.attr);
    }
    return b.finish();
}

Bytes buildBackActiveQryResp(const ObjectAnswerFields &f)
{
    // Has no file space or type, which the client named in its query, and no size or object id
    // either.
    VerbBuilder b(vBackActiveQryResp, kBackActiveQryRespData);
    b.item(4, f.hl);
    b.item(8, f.ll);
    b.u32(12, f.copyGroup);
    b.u32(16, f.classId);
    b.item(20, f.owner);
    b.date(24, f.inserted);
    b.u8(31, f.flag);
    appendAttr(b, 32, f.attr);
    return b.finish();
}

Bytes buildArchQryResp(const ObjectAnswerFields &f, bool enhanced)
{
    VerbBuilder b(enhanced ? vArchQryRespEnhanced2 : vArchQryResp,
                  enhanced ? kArchQryRespEnhancedData : kArchQryRespData);
    putObjectHead(b, f);
    if (enhanced) {
        for (int i = 0; i < 5; i++)
            b.u32(37 + 4 * static_cast<size_t>(i), f.idWords[i]);
        b.u8(57, f.mediaClass);
        b.date(58, f.inserted);
        b.date(65, f.second);
        b.item(72, f.description);
        b.u8(76, f.flag);
        appendAttr(b, 77, f.attr);
    } else {
        // Same two id words as in the short backup answer, but without a state byte after the
        // media class, so the dates start at 46 and not at 47.
        b.u32(37, f.idWords[3]);
        b.u32(41, f.idWords[4]);
        b.u8(45, f.mediaClass);
        b.date(46, f.inserted);
        b.date(53, f.second);
        b.item(60, f.description);
        b.u8(64, f.flag);
        appendAttr(b, 65, f.attr);
    }
    return b.finish();
}

Bytes buildArchDescQryResp(const ArchDescAnswerFields &f)
{
    // The flag at 27 is the last field set, but the variable part starts at 44, so the length
    // cannot be cut down to the fields in use.
    VerbBuilder b(vArchDescQryResp, 44);
    b.item(4, f.description);
    b.item(8, f.text2);
    b.u32(12, f.value);
    b.item(16, f.text3);
    b.date(20, f.date);
    b.u8(27, f.flag);
    return b.finish();
}

Bytes buildAuthQryResp(const AuthAnswerFields &f)
{
    // From the kind on, the fields follow the order of AuthDef, moved back by the four bytes of
    // the rule id.
    VerbBuilder b(vAuthQryResp, 29);
    b.u32(4, f.ruleId);
    b.u8(8, f.kind);
    b.item(9, f.node);
    b.item(13, f.user);
    b.u32(17, f.fsId);
    b.item(21, f.hl);
    b.item(25, f.ll);
    return b.finish();
}

Bytes buildBeginObjData(uint64_t objectId)
{
    VerbBuilder b(vBeginObjData, 12);
    b.u64(4, objectId);
    return b.finish();
}

Bytes buildEndObjData(uint64_t objectId, uint8_t status)
{
    VerbBuilder b(vEndObjData, 13);
    b.u64(4, objectId);
    b.u8(12, status);
    return b.finish();
}

size_t putDataHeader(uint8_t *verb, size_t n, bool extended)
{
    // Checked before a byte is written, so a refused call leaves the buffer as it was.
    if (n > (extended ? kExtendedDataPayloadMax : kDataPayloadMax))
        throw std::length_error("data payload above the verb's limit");
    if (!extended) {
        // The length counts the header too: the largest payload, 32764, gives 32768, which still
        // fits 16 bits.
        putU16(verb, static_cast<uint16_t>(kShortHeader + n));
        verb[2] = vData;
        verb[3] = kVerbMagic;
        return kShortHeader + n;
    }
    // A zero short length and the mark in the code byte announce the long form; the real code and
    // a 32-bit total length follow at 4 and 8. A payload of 65536 bytes could not be stated in 16
    // bits.
    verb[0] = verb[1] = 0;
    verb[2] = vExtendedMark;
    verb[3] = kVerbMagic;
    putU32(verb + 4, vExtendedData);
    putU32(verb + 8, static_cast<uint32_t>(kExtendedHeader + n));
    return kExtendedHeader + n;
}

Bytes buildData(const uint8_t *p, size_t n, bool extended)
{
    size_t head = dataHeaderSize(extended);
    Bytes out(head + n);
    putDataHeader(out.data(), n, extended);
    // An empty payload may come with a null pointer, which memcpy must not be given.
    if (n)
        memcpy(out.data() + head, p, n);
    return out;
}

Bytes buildPartialObjData(const uint8_t *p, size_t n)
{
    // There is no extended form of this verb here, so the short limit holds whatever the session
    // uses for Data.
    if (n > kDataPayloadMax)
        throw std::length_error("data payload above the verb's limit");
    VerbBuilder b(vPartialObjData, 4);
    b.append(p, n);
    return b.finish();
}

}  // namespace srv
