// The server codec's object verbs: decoders against truncation, answers byte by byte.
#include <gtest/gtest.h>

#include "server/framing.h"
#include "server/objverbs.h"
#include "server/verbcodes.h"
#include "server/verbs.h"
#include "server/wire.h"

using namespace srv;

namespace {

// A verb written out by hand: fixed part, items in the order given (their pairs point at
// them), then any raw bytes behind the items.
Bytes handVerb(uint8_t code, size_t fixed, std::vector<std::pair<size_t, std::string>> items,
               std::vector<std::pair<size_t, uint8_t>> bytes = {}, const std::string &tail = "")
{
    Bytes b(fixed, 0);
    std::string data;
    // Offsets count from the end of the fixed part. "/u/" at 9 and "a.txt" at 13 become the pairs
    // (0, 3) and (3, 5), and their texts are appended in that order.
    for (auto &[at, s] : items) {
        putU16(&b[at], static_cast<uint16_t>(data.size()));
        putU16(&b[at + 2], static_cast<uint16_t>(s.size()));
        data += s;
    }
    // Single bytes are set after the pairs and before the header, so they can overwrite a pair but
    // never the first four bytes of the verb.
    for (auto &[at, v] : bytes)
        b[at] = v;
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), tail.begin(), tail.end());
    // The length is written last because it covers fixed part, items and tail. It has 16 bits, so
    // a hand-made verb must stay below 65536 bytes.
    putU16(&b[0], static_cast<uint16_t>(b.size()));
    b[2] = code;
    b[3] = 0xA5;
    return b;
}

Verb verbOf(const Bytes &wire)
{
    // The bytes go through the real framer, so the header written by handVerb is checked too.
    StreamFramer f(wire.data(), wire.size(), kLargeVerbLimit);
    Verb v;
    FrameError e;
    // The function returns a value, and gtest's ASSERT macros need a void function, hence EXPECT.
    EXPECT_EQ(f.next(v, e), 1) << frameErrorText(e);
    return v;
}

std::string s(const Bytes &b, size_t from, size_t n)
{
    return std::string(b.begin() + static_cast<long>(from),
                       b.begin() + static_cast<long>(from + n));
}

}  // namespace

TEST(ServerObjectCodec, DecodersTakeTheLayoutsAndRefuseEveryTruncation)
{
    // NoQueryRestore's name list sits behind node and owner: offset 1 + 1 = 2.
    std::string list = std::string("\0\x06/home/\0\x01\x18", 11);
    struct Case {
        const char *name;
        Bytes wire;
    };
    // Later checks pick verbs by position, such as cases[15] for NoQueryRestore, so new rows
    // belong at the end. A pair like {7, 9} sets the lowest byte of a big-endian field: bytes 4 to
    // 7 become the number 9.
    const Case cases[] = {
        {"BackIns", handVerb(141, 43, {{9, "/u/"}, {13, "a.txt"}, {25, "root"}, {29, "ATTR"}},
                             {{7, 9}, {8, 1}, {20, 21}, {24, 2}, {36, 1}, {40, 5}, {42, 2}})},
        {"ArchIns", handVerb(137, 47,
                             {{9, "/u/"}, {13, "a"}, {25, "o"}, {29, "desc"}, {33, "AT"}},
                             {{7, 9}, {8, 1}, {20, 22}, {24, 2}, {44, 7}})},
        {"BackDel", handVerb(140, 21, {{9, "/u/"}, {13, "a"}}, {{7, 9}, {20, 21}})},
        {"BackUpd", handVerb(145, 31, {{9, "/u/"}, {13, "a"}, {27, "NEWATTR"}},
                             {{7, 9}, {22, 2}})},
        {"BackRebind", handVerb(144, 25, {{9, "/u/"}, {13, "a"}}, {{7, 9}, {24, 3}})},
        {"ArchDel", handVerb(136, 12, {}, {{7, 1}, {11, 2}})},
        {"BackQry", handVerb(71, 43, {{4, "NODE1"}, {13, "/home/"}, {17, "\x18"}, {29, "\x18"}},
                             {{11, 3}, {12, 255}, {33, 1}, {35, 2}, {36, 0x07}, {37, 0xE8},
                              {38, 5}, {39, 6}})},
        {"BackActiveQry", handVerb(96, 9, {}, {{7, 3}, {8, 2}})},
        {"ArchQry", handVerb(70, 67,
                             {{4, "NODE1"}, {13, "/"}, {17, "\x18"}, {29, "\x18"}, {62, "m\x18"}},
                             {{11, 3}, {12, 1}, {33, 2}, {41, 0xFF}, {42, 0xFF}})},
        {"ArchDescQry", handVerb(69, 46, {{4, "N"}, {8, "d\x18"}, {12, "\x18"}})},
        {"ObjRtrv", handVerb(72, 10, {{6, std::string("\0\0\0\1\0\0\0\2\0\0\0\0\0\0\0\3", 16)}},
                             {{4, 11}, {5, 2}})},
        {"AuthDef", handVerb(193, 25, {{5, "NODE2"}, {9, "\x18"}, {17, "/home/"}, {21, "\x18"}},
                             {{4, 11}, {16, 4}})},
        {"AuthDel", handVerb(3, 8, {}, {{7, 9}})},
        {"VB_RestoreQry", handVerb(98, 20, {{4, "NODE1"}, {8, "\x18"}})},
        {"CancelRestore", handVerb(100, 26, {}, {{7, 4}, {8, 0x07}, {9, 0xE8}})},
        {"NoQueryRestore", handVerb(83, 58, {{4, "N"}, {13, "\x18"}, {42, ""}},
                                    {{11, 3}, {12, 5}, {29, 1}, {31, 2}}, list)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Verb v = verbOf(c.wire);
        std::string why;
        ASSERT_TRUE(decodeAny(v, why)) << why;
        // Every length from the bare 4-byte header up to one byte short must be refused. That
        // includes a cut inside the last item, so each decoder has to compare its pairs with the
        // real size of the image.
        for (size_t len = 4; len < v.image.size(); len++) {
            Verb cut = v;
            cut.image.resize(len);
            std::string w;
            EXPECT_FALSE(decodeAny(cut, w)) << "length " << len;
        }
    }
    std::string why;
    BackInsVerb b;
    ASSERT_TRUE(decodeBackIns(verbOf(cases[0].wire), b, why));
    EXPECT_EQ(b.name.fsId, 9u);
    EXPECT_EQ(b.name.type, 1);
    EXPECT_EQ(b.name.hl, "/u/");
    EXPECT_EQ(b.name.ll, "a.txt");
    EXPECT_EQ(b.copyGroup, 21u);
    EXPECT_EQ(b.classId, 2u);
    EXPECT_EQ(b.owner, "root");
    EXPECT_EQ(std::string(b.attr.begin(), b.attr.end()), "ATTR");
    // The size comes as two 32-bit words, high word first. Bytes 36 and 40 were set to 1 and 5,
    // which gives 1 times 2^32 plus 5.
    EXPECT_EQ(b.size, 0x0000000100000005ull);
    EXPECT_EQ(b.flag, 2);

    ArchInsVerb a;
    ASSERT_TRUE(decodeArchIns(verbOf(cases[1].wire), a, why));
    EXPECT_EQ(a.description, "desc");
    EXPECT_EQ(std::string(a.attr.begin(), a.attr.end()), "AT");
    EXPECT_EQ(a.size, 7u);

    BackUpdVerb u;
    ASSERT_TRUE(decodeBackUpd(verbOf(cases[3].wire), u, why));
    EXPECT_EQ(u.action, 2);
    // Only the attr pair at 27 was filled in. The decoder must tell an owner that was not sent
    // from an attr that was.
    EXPECT_FALSE(u.hasOwner);
    EXPECT_TRUE(u.hasAttr);

    uint64_t id = 0;
    ASSERT_TRUE(decodeArchDel(verbOf(cases[5].wire), id, why));
    EXPECT_EQ(id, 0x0000000100000002ull);

    BackQryVerb q;
    ASSERT_TRUE(decodeBackQry(verbOf(cases[6].wire), q, why));
    EXPECT_EQ(q.q.node, "NODE1");
    EXPECT_EQ(q.q.fsId, 3u);
    EXPECT_EQ(q.q.type, 255);
    EXPECT_EQ(q.q.hl, "/home/");
    EXPECT_EQ(q.q.ll, "\x18");
    EXPECT_EQ(q.state, 1);
    // Bytes 36 and 37 hold 0x07E8, the year 2024, followed by 5 and 6 for month and day. The time
    // of day was left at zero.
    EXPECT_EQ(q.pointInTime, (WireDate{2024, 5, 6, 0, 0, 0}));

    ArchQryVerb aq;
    ASSERT_TRUE(decodeArchQry(verbOf(cases[8].wire), aq, why));
    // A year of 0xFFFF must come through unchanged and not be refused as an impossible date.
    EXPECT_EQ(aq.insHigh.year, 65535);
    EXPECT_EQ(aq.description, "m\x18");

    ObjRtrvVerb r;
    ASSERT_TRUE(decodeObjRtrv(verbOf(cases[10].wire), r, why));
    EXPECT_EQ(r.copyType, 11);
    // The item is 16 bytes long, so it holds two ids of 8 bytes, each with its high word first.
    EXPECT_EQ(r.ids, (std::vector<uint64_t>{0x0000000100000002ull, 3}));

    NoQueryRestoreVerb n;
    ASSERT_TRUE(decodeNoQueryRestore(verbOf(cases[15].wire), n, why));
    EXPECT_EQ(n.fsId, 3u);
    EXPECT_EQ(n.type, 5);
    // Byte 29 gives one entry and byte 31 the list's offset, 2. The entry is two names, each
    // behind a 16-bit length: 2 + 6 bytes for "/home/" and 2 + 1 for 0x18, 11 in all. The string
    // is built with an explicit size because it contains zero bytes.
    EXPECT_EQ(n.hl, "/home/");
    EXPECT_EQ(n.ll, "\x18");
}

TEST(ServerObjectCodec, MalformedRequestsAreRefused)
{
    std::string why;
    // Object ids must come in whole 8-byte words, at least one.
    ObjRtrvVerb r;
    EXPECT_FALSE(decodeObjRtrv(verbOf(handVerb(72, 10, {{6, "1234567"}})), r, why));
    EXPECT_FALSE(decodeObjRtrv(verbOf(handVerb(72, 10, {{6, ""}})), r, why));
    // A name list whose entry runs past the verb, or no entry at all.
    NoQueryRestoreVerb n;
    // The entry claims 9 bytes, but only the 6 of "/home/" follow.
    std::string cutList = std::string("\0\x09/home/", 8);
    EXPECT_FALSE(decodeNoQueryRestore(
        verbOf(handVerb(83, 58, {{4, "N"}}, {{29, 1}, {31, 1}}, cutList)), n, why));
    // Byte 29 stays zero here, so the verb announces no entry although four bytes of list follow.
    EXPECT_FALSE(decodeNoQueryRestore(
        verbOf(handVerb(83, 58, {{4, "N"}}, {{31, 1}}, std::string("\0\0\0\0", 4))), n, why));
}

TEST(ServerObjectCodec, ObjectAnswersFollowTheLayouts)
{
    // The fields get mostly different values so that two swapped positions in an answer show up.
    // The two dates differ in every part for the same reason.
    ObjectAnswerFields f;
    f.fsId = 7;
    f.type = 1;
    f.hl = "/u/";
    f.ll = "a.txt";
    f.copyGroup = 21;
    f.classId = 2;
    f.owner = "root";
    f.size = 0x0000000200000003ull;
    // The five words form one long object id. The long answers carry all of them, the short ones
    // only the last two, 1 and 5.
    uint32_t words[5] = {1, 0, 0x44, 1, 5};
    std::copy(words, words + 5, f.idWords);
    f.state = 2;
    f.inserted = WireDate{2024, 1, 2, 3, 4, 5};
    f.second = WireDate{2024, 6, 7, 8, 9, 10};
    f.attr = Bytes(97, 0xAB);
    f.description = "desc";

    Bytes e = buildBackQryResp(f, true);
    // The long form has a fixed part of 94 bytes, then hl (3), ll (5), owner (4) and attr (97).
    // The first three make up the 12 used as the offset of attr below.
    ASSERT_EQ(e.size(), 94u + 3 + 5 + 4 + 97);
    EXPECT_EQ(e[2], 89);
    EXPECT_EQ(getU32(&e[4]), 7u);
    // hl and ll adjacent: the delimiter ends the one, the name follows directly.
    EXPECT_EQ(getU16(&e[9]), 0u);
    EXPECT_EQ(getU16(&e[11]), 3u);
    EXPECT_EQ(getU16(&e[13]), 3u);
    EXPECT_EQ(s(e, 94, 8), "/u/a.txt");
    EXPECT_EQ(getU32(&e[29]), 2u);
    EXPECT_EQ(getU32(&e[33]), 3u);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(getU32(&e[37 + 4 * i]), words[i]);
    EXPECT_EQ(e[57], 0x10);
    EXPECT_EQ(e[58], 2);
    EXPECT_EQ(s(e, 59, 7), std::string("\x07\xE8\x01\x02\x03\x04\x05", 7));
    EXPECT_EQ(s(e, 66, 7), std::string("\x07\xE8\x06\x07\x08\x09\x0A", 7));
    EXPECT_EQ(getU16(&e[74]), 12u);  // the block lies behind names and owner
    EXPECT_EQ(Bytes(e.begin() + 94 + 12, e.end()), f.attr);

    // With false the same fields go out in the short form: code 14 instead of 89 and a fixed part
    // of 66 bytes. The items behind it stay the same.
    Bytes p = buildBackQryResp(f, false);
    ASSERT_EQ(p.size(), 66u + 12 + 97);
    EXPECT_EQ(p[2], 14);
    EXPECT_EQ(getU32(&p[37]), 1u);  // the two low words of the id
    EXPECT_EQ(getU32(&p[41]), 5u);
    EXPECT_EQ(p[45], 0x10);
    EXPECT_EQ(p[46], 2);
    EXPECT_EQ(p[47 + 2], 1);  // insertion month
    EXPECT_EQ(p[54 + 2], 6);  // second date's month
    EXPECT_EQ(getU16(&p[62]), 12u);

    Bytes ae = buildArchQryResp(f, true);
    ASSERT_EQ(ae.size(), 97u + 12 + 4 + 97);
    EXPECT_EQ(ae[2], 195);
    EXPECT_EQ(getU32(&ae[53]), 5u);
    EXPECT_EQ(ae[58 + 2], 1);
    EXPECT_EQ(ae[65 + 2], 6);
    EXPECT_EQ(getU16(&ae[72]), 12u);
    // The description lies between owner and attr, with offset 12 and length 4. That moves the
    // offset of attr to 16, and both archive forms must account for it.
    EXPECT_EQ(getU16(&ae[74]), 4u);
    EXPECT_EQ(s(ae, 97 + 12, 4), "desc");
    EXPECT_EQ(getU16(&ae[77]), 16u);

    Bytes ap = buildArchQryResp(f, false);
    ASSERT_EQ(ap.size(), 69u + 12 + 4 + 97);
    EXPECT_EQ(ap[2], 13);
    EXPECT_EQ(getU32(&ap[41]), 5u);
    EXPECT_EQ(ap[46 + 2], 1);
    EXPECT_EQ(ap[53 + 2], 6);
    EXPECT_EQ(getU16(&ap[62]), 4u);
    EXPECT_EQ(getU16(&ap[65]), 16u);

    // This answer has a single form with a 36-byte fixed part; names, owner and attr follow in the
    // same order as above.
    Bytes act = buildBackActiveQryResp(f);
    ASSERT_EQ(act.size(), 36u + 12 + 97);
    EXPECT_EQ(act[2], 97);
    EXPECT_EQ(getU16(&act[6]), 3u);
    EXPECT_EQ(getU32(&act[12]), 21u);
    EXPECT_EQ(getU32(&act[16]), 2u);
    EXPECT_EQ(act[24 + 2], 1);
    EXPECT_EQ(getU16(&act[32]), 12u);

    AuthAnswerFields au;
    au.ruleId = 9;
    au.kind = 11;
    au.node = "NODE2";
    au.user = "\x18";
    au.fsId = 3;
    au.hl = "/home/";
    au.ll = "\x18";
    Bytes ar = buildAuthQryResp(au);
    EXPECT_EQ(ar.size(), 29u + 5 + 1 + 6 + 1);
    EXPECT_EQ(ar[2], 194);
    EXPECT_EQ(getU32(&ar[4]), 9u);
    EXPECT_EQ(ar[8], 11);
    EXPECT_EQ(getU32(&ar[17]), 3u);
    // hl starts behind node and user, at 5 + 1 = 6. The four texts follow one another without
    // separators, so only the pairs tell where each begins.
    EXPECT_EQ(getU16(&ar[21]), 6u);
    EXPECT_EQ(s(ar, 29, 13), "NODE2\x18/home/\x18");

    // The whole verb is spelled out: 16-bit length 12, code 0x50, 0xA5, then the id as two words.
    // The end verb has one more byte for its last argument, so its length is 13.
    EXPECT_EQ(buildBeginObjData(0x0000000100000002ull),
              (Bytes{0x00, 0x0C, 0x50, 0xA5, 0, 0, 0, 1, 0, 0, 0, 2}));
    EXPECT_EQ(buildEndObjData(0x0000000100000002ull, 5),
              (Bytes{0x00, 0x0D, 0x51, 0xA5, 0, 0, 0, 1, 0, 0, 0, 2, 5}));
}

TEST(ServerObjectCodec, DataVerbsStayWithinTheirLimits)
{
    Bytes payload(kExtendedDataPayloadMax, 0x5A);
    // The largest payload allowed in the short form fills the verb to exactly 32768 bytes, header
    // included.
    Bytes shortData = buildData(payload.data(), kDataPayloadMax, false);
    ASSERT_EQ(shortData.size(), 32768u);
    EXPECT_EQ(getU16(&shortData[0]), 32768u);
    EXPECT_EQ(shortData[2], 7);
    Bytes ext = buildData(payload.data(), payload.size(), true);
    // The extended header takes 12 bytes. Together with 65536 bytes of payload that makes 65548,
    // too much for a 16-bit length, so the total stands in the 32-bit field at 8.
    ASSERT_EQ(ext.size(), 12u + 65536);
    EXPECT_EQ(ext[2], 8);
    EXPECT_EQ(getU32(&ext[4]), 256u);
    EXPECT_EQ(getU32(&ext[8]), 65548u);
    // A small payload keeps the extended form when the session uses it.
    Bytes tiny = buildData(payload.data(), 3, true);
    EXPECT_EQ(tiny.size(), 15u);
    EXPECT_EQ(tiny[2], 8);
    // One byte over the limit must throw; the payload is neither cut short nor moved to the other
    // form.
    EXPECT_THROW(buildData(payload.data(), kDataPayloadMax + 1, false), std::length_error);
    // A larger buffer is needed here because payload is exactly as long as the extended limit.
    Bytes more(kExtendedDataPayloadMax + 1);
    EXPECT_THROW(buildData(more.data(), more.size(), true), std::length_error);
}
