// The server's framing limits, its decoders' bounds checks and the layouts it builds.
#include <gtest/gtest.h>

#include <random>

#include "server/framing.h"
#include "server/verbcodes.h"
#include "server/verbs.h"
#include "server/wire.h"

using namespace srv;

namespace {

// Checks the server's wire format in both directions. handVerb() writes a verb byte by byte,
// verbOf() passes it through the framer, and the decoders must accept it whole and refuse it when
// damaged; the answer builders are compared with bytes and offsets spelled out here. Expected
// values do not come from the code under test, so a layout change must be made in both places. The
// tests share no state.
Verb verbOf(const Bytes &wire)
{
    StreamFramer f(wire.data(), wire.size(), kLargeVerbLimit);
    Verb v;
    FrameError e;
    EXPECT_EQ(f.next(v, e), 1) << frameErrorText(e);
    return v;
}

// A verb written out by hand: fixed part, then items in layout order.
Bytes handVerb(uint8_t code, size_t fixed, std::vector<std::pair<size_t, std::string>> items,
               std::vector<std::pair<size_t, uint8_t>> bytes = {})
{
    Bytes b(fixed, 0);
    std::string data;
    // Each item is the position of its four-byte pair and its text. The pair holds offset and
    // length, high byte first, with the offset counted from the end of the fixed part. For {5,
    // "P"} and {11, "NODE"}, bytes 11 to 14 become 0, 1, 0, 4, as "P" fills offset 0.
    for (auto &[at, s] : items) {
        b[at] = static_cast<uint8_t>(data.size() >> 8);
        b[at + 1] = static_cast<uint8_t>(data.size());
        b[at + 2] = static_cast<uint8_t>(s.size() >> 8);
        b[at + 3] = static_cast<uint8_t>(s.size());
        data += s;
    }
    for (auto &[at, v] : bytes)
        b[at] = v;
    b.insert(b.end(), data.begin(), data.end());
    // The header comes last because its length covers the appended data. SignOnAuth has 8 fixed
    // and 16 data bytes, so it starts 00 18 16 A5. The total must fit in 16 bits, since only the
    // short header is written.
    b[0] = static_cast<uint8_t>(b.size() >> 8);
    b[1] = static_cast<uint8_t>(b.size());
    b[2] = code;
    b[3] = 0xA5;
    return b;
}

}  // namespace

TEST(ServerFraming, HeadersAgainstLimits)
{
    struct Case {
        Bytes header;
        size_t limit;
        FrameError error;
        uint32_t code;
        size_t length;
    };
    // The rows sit on the edges of each limit: 0x8008 (32776) passes the small one and 0x8009 does
    // not, while 0x00100008 (1048584) passes the large one and one byte more does not. Code 8 in
    // the third byte announces the extended form, with the real code at byte 4 and the length at
    // byte 8. Code and length are compared only in rows without an error.
    const Case cases[] = {
        {{0x00, 0x04, 0x1D, 0xA5}, kSmallVerbLimit, FrameError::none, 29, 4},
        {{0x00, 0x03, 0x1D, 0xA5}, kSmallVerbLimit, FrameError::tooShort, 0, 0},
        {{0x00, 0x00, 0x18, 0xA5}, kSmallVerbLimit, FrameError::tooShort, 0, 0},
        {{0x00, 0x04, 0x1D, 0x5A}, kSmallVerbLimit, FrameError::badMagic, 0, 0},
        {{0x80, 0x08, 0x07, 0xA5}, kSmallVerbLimit, FrameError::none, 7, 32776},
        {{0x80, 0x09, 0x07, 0xA5}, kSmallVerbLimit, FrameError::tooLong, 0, 0},
        {{0xFF, 0xFF, 0x07, 0xA5}, kLargeVerbLimit, FrameError::none, 7, 65535},
        {{0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 12}, kSmallVerbLimit, FrameError::none, 256, 12},
        {{0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0, 0, 11}, kLargeVerbLimit, FrameError::tooShort, 0, 0},
        {{0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0x10, 0, 0x08}, kLargeVerbLimit, FrameError::none, 256,
         1048584},
        {{0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0x10, 0, 0x08}, kSmallVerbLimit, FrameError::tooLong, 0,
         0},
        {{0, 0, 8, 0xA5, 0, 0, 1, 0, 0, 0x10, 0, 0x09}, kLargeVerbLimit, FrameError::tooLong, 0,
         0},
        {{0, 0, 8, 0xA5, 0, 0, 0, 0x1D, 0x7F, 0xFF, 0xFF, 0xF0}, kLargeVerbLimit,
         FrameError::tooLong, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.header));
        FrameHeader h;
        bool more = false;
        FrameError e = parseShortHeader(c.header.data(), c.limit, h, more);
        // The extended fields are parsed only when the first four bytes were accepted and asked
        // for more. The size is asserted first because the extended header reaches to byte 11.
        if (e == FrameError::none && more) {
            ASSERT_EQ(c.header.size(), 12u);
            e = parseExtended(c.header.data(), c.limit, h);
        }
        EXPECT_EQ(e, c.error);
        if (c.error == FrameError::none) {
            EXPECT_EQ(h.code, c.code);
            EXPECT_EQ(h.length, c.length);
        }
    }
}

TEST(ServerFraming, SplitsAnyConcatenationOfVerbsByDeclaredLengths)
{
    // The fixed seed gives the same verbs and cuts on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; round++) {
        std::vector<Bytes> sent;
        Bytes stream;
        int n = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; i++) {
            // About a third of the verbs get no body at all, which puts headers directly one after
            // another in the stream.
            size_t body = rng() % 3 == 0 ? 0 : rng() % 300;
            Bytes v(body, static_cast<uint8_t>(rng()));
            if (rng() % 4 == 0) {
                Bytes h(12, 0);
                h[2] = 8;
                h[3] = 0xA5;
                putU32(&h[4], 256);
                putU32(&h[8], static_cast<uint32_t>(12 + body));
                v.insert(v.begin(), h.begin(), h.end());
            } else {
                // Codes run from 1 to 200, but 8 would announce an extended header, so it is
                // replaced by 9.
                Bytes h = {0, 0, static_cast<uint8_t>(1 + rng() % 200), 0xA5};
                if (h[2] == 8)
                    h[2] = 9;
                putU16(&h[0], static_cast<uint16_t>(4 + body));
                v.insert(v.begin(), h.begin(), h.end());
            }
            sent.push_back(v);
            stream.insert(stream.end(), v.begin(), v.end());
        }
        // Whole stream: every verb comes back; any cut keeps only the verbs before it.
        size_t cut = rng() % (stream.size() + 1);
        for (size_t len : {stream.size(), cut}) {
            StreamFramer f(stream.data(), len, kSmallVerbLimit);
            Verb v;
            FrameError e;
            size_t got = 0, used = 0;
            while (f.next(v, e) == 1) {
                ASSERT_LT(got, sent.size());
                const Bytes &want = sent[got];
                // The image has a four-byte header in both forms, while wireLength counts the
                // bytes on the wire. An extended verb with a 10-byte body has wireLength 22 and an
                // image of 14 bytes, so the bodies start at different places.
                size_t hdr = want[2] == 8 ? 12 : 4;
                EXPECT_EQ(v.wireLength, want.size());
                EXPECT_EQ(Bytes(v.image.begin() + 4, v.image.end()),
                          Bytes(want.begin() + static_cast<long>(hdr), want.end()));
                used += want.size();
                got++;
            }
            // A verb cut short is not an error: the framer just has no further verb to give.
            EXPECT_EQ(e, FrameError::none);
            EXPECT_LE(used, len);
            // The whole stream must give back every verb. After a cut, the bytes left over must be
            // fewer than the next verb needs, which shows that no complete verb was held back;
            // when no verb remains, "less than 1" means nothing is left over.
            if (len == stream.size())
                EXPECT_EQ(got, sent.size());
            else
                EXPECT_LT(len - used, got < sent.size() ? sent[got].size() : 1u);
        }
    }
}

TEST(ServerCodec, ReaderNeverReadsPastTheVerb)
{
    Bytes b = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    WireReader r(b.data(), b.size());
    // Bytes 7 to 10 are 0, 1, 2, 3, the last four of eleven. Starting at 8 would need byte 11, so
    // the reader returns 0 and ok() turns false.
    EXPECT_EQ(r.u32(7), 0x00010203u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u32(8), 0u);
    EXPECT_FALSE(r.ok());
    // A new reader is needed because the first has already failed; the failure seen below is then
    // its own.
    WireReader r2(b.data(), b.size());
    // Pair at 4: offset 0xFFFF from a data area at 8 cannot be addressed.
    b[4] = 0xFF;
    b[5] = 0xFF;
    b[6] = 0;
    b[7] = 1;
    EXPECT_TRUE(r2.item(4, 8).empty());
    EXPECT_FALSE(r2.ok());
}

TEST(ServerCodec, DecodersTakeTheLayoutsAndRefuseEveryTruncation)
{
    struct Case {
        const char *name;
        Bytes wire;
    };
    // The checks after the loop pick rows 0, 6, 7 and 9 by index, so a new row belongs at the end.
    // A new row must also end in a non-empty item, or the truncation loop would expect too much.
    const Case cases[] = {
        {"SignOn", handVerb(26, 42,
                            {{5, "OMBREL Tessaro"}, {11, "NODE1"}, {15, "root"}, {20, "AMENG"}},
                            {{4, 'f'}, {9, 4}, {10, 2}, {24, '*'}, {25, '?'}, {26, 0xDF}})},
        {"SignOnEnhanced", handVerb(27, 33, {{12, "OM-B 6.1"}}, {{5, 3}, {7, 1}, {11, 6}})},
        {"SignOnAuth", handVerb(22, 8, {{4, std::string(16, 'k')}})},
        {"VerUpd", handVerb(218, 12, {{4, "OLD"}, {8, "NEWPW"}})},
        {"OpenReg", handVerb(221, 12, {{4, "PW"}, {8, "me@example"}})},
        {"PSQry", handVerb(160, 8, {{4, "NODE1"}})},
        {"FSAdd", handVerb(176, 35, {{4, "/home"}, {8, "UFS"}, {12, std::string(8, '\1')}},
                           {{16, '/'}, {26, 7}, {34, 9}})},
        {"FSUpd", handVerb(177, 39, {{10, "/home2"}, {14, "T"}, {18, "i"}}, {{7, 5}, {9, 1}})},
        {"FSQry", handVerb(179, 12, {{4, "NODE1"}, {8, "/\x18"}})},
        {"EventLog", handVerb(224, 30, {{10, "ins"}, {14, "ANS1234I text"}}, {{5, 0x34}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Verb v = verbOf(c.wire);
        std::string why;
        ASSERT_TRUE(decodeAny(v, why)) << why;
        // Every verb here ends in a non-empty item: each shorter image loses part of it.
        for (size_t len = 4; len < v.image.size(); len++) {
            // Only the image shrinks; the copied wireLength keeps its old value. A decoder passes
            // only if it checks its reads against the image's real size. The loop starts at 4, the
            // header alone.
            Verb cut = v;
            cut.image.resize(len);
            std::string w;
            EXPECT_FALSE(decodeAny(cut, w)) << "length " << len;
            EXPECT_FALSE(w.empty());
        }
    }
    SignOnVerb s;
    std::string why;
    ASSERT_TRUE(decodeSignOn(verbOf(cases[0].wire), s, why));
    EXPECT_EQ(s.kindChar, 'f');
    EXPECT_EQ(s.platform, "OMBREL Tessaro");
    EXPECT_EQ(s.node, "NODE1");
    EXPECT_EQ(s.owner, "root");
    EXPECT_EQ(s.language, "AMENG");
    EXPECT_EQ(s.sessionType, 4);
    EXPECT_EQ(s.signOnKind, 2);
    EXPECT_EQ(s.matchAll, '*');
    // Bit 0 is the highest bit of the first byte. The map starts with 0xDF, binary 11011111, so
    // bit 2 is clear while bits 0 and 7 are set.
    EXPECT_TRUE(mapBit(s.clientMap, 0));
    EXPECT_FALSE(mapBit(s.clientMap, 2));
    EXPECT_TRUE(mapBit(s.clientMap, 7));

    FSAddVerb a;
    ASSERT_TRUE(decodeFSAdd(verbOf(cases[6].wire), a, why));
    EXPECT_EQ(a.name, "/home");
    EXPECT_EQ(a.type, "UFS");
    EXPECT_EQ(a.info.size(), 8u);
    EXPECT_EQ(a.delimiter, '/');
    EXPECT_EQ(a.occupancy, 7u);  // low half at 23-26
    EXPECT_EQ(a.capacity, 9u);   // low half at 31-34

    FSUpdVerb u;
    ASSERT_TRUE(decodeFSUpd(verbOf(cases[7].wire), u, why));
    EXPECT_EQ(u.fsId, 5u);
    EXPECT_EQ(u.action, 1u);
    EXPECT_EQ(u.name, "/home2");

    EventLogVerb e;
    ASSERT_TRUE(decodeEventLog(verbOf(cases[9].wire), e, why));
    EXPECT_EQ(e.msgNum, 0x34u);
    EXPECT_EQ(std::string(e.inserts.begin(), e.inserts.end()), "ins");
    EXPECT_EQ(std::string(e.text.begin(), e.text.end()), "ANS1234I text");
}

TEST(ServerCodec, PairsOutsideTheVerbAndBodiesOnHeaderOnlyVerbsAreRefused)
{
    std::string why;
    // The node pair of a SignOn (offset 1, length 4 of a 5-byte data area) made one byte
    // longer than the verb.
    Bytes s = handVerb(26, 42, {{5, "P"}, {11, "NODE"}});
    // Only the pair's length changes, not the verb's, so framing still succeeds and the refusal
    // comes from the decoder: offset 1 plus length 5 is 6, past the 5-byte data area.
    s[14] = 5;
    EXPECT_FALSE(decodeAny(verbOf(s), why));
    // A header-only verb with a body.
    Bytes ping = {0, 5, 24, 0xA5, 0};
    // The declared length matches the five bytes, so verbOf() accepts the frame and decodeAny()
    // has to refuse the extra byte.
    EXPECT_FALSE(decodeAny(verbOf(ping), why));
    // EndTxn without its reason byte.
    Bytes end = {0, 5, 19, 0xA5, 1};
    // This frame is consistent too, but a complete EndTxn has six bytes, as the first answer
    // checked in the next test shows.
    EXPECT_FALSE(decodeAny(verbOf(end), why));
}

TEST(ServerCodec, AnswersFollowTheLayouts)
{
    EXPECT_EQ(buildEndTxn(1, 0), (Bytes{0x00, 0x06, 0x13, 0xA5, 0x01, 0x00}));
    EXPECT_EQ(buildConfirmResp(2), (Bytes{0x00, 0x05, 0x0A, 0xA5, 0x02}));
    EXPECT_EQ(buildHeaderOnly(vPing), (Bytes{0x00, 0x04, 0x18, 0xA5}));

    IdentifyRespFields f;
    f.now = WireDate{2024, 2, 29, 23, 59, 58};
    f.name = "HVKSERV";
    f.type = "T";
    f.level[0] = 3;
    f.level[3] = 9;
    setMapBit(f.map, 4, true);
    setMapBit(f.map, 6, true);
    Bytes id = buildIdentifyResp(f);
    // The fixed part is 45 bytes; "HVKSERV" and "T" add 7 and 1.
    ASSERT_EQ(id.size(), 45u + 8);
    EXPECT_EQ(id[2], 30);
    EXPECT_EQ(id[5], 21);
    // The year takes two bytes, high byte first: 0x07E8 is 2024. The other date parts take one
    // byte each.
    EXPECT_EQ(Bytes(id.begin() + 6, id.begin() + 13), (Bytes{0x07, 0xE8, 2, 29, 23, 59, 58}));
    // Two pairs of offset and length: the name at 0 with length 7, then the type at 7 with length
    // 1.
    EXPECT_EQ(Bytes(id.begin() + 13, id.begin() + 21), (Bytes{0, 0, 0, 7, 0, 7, 0, 1}));
    // Levels are two bytes each from byte 21, so level[3] starts at 21 + 3 * 2 = 27. The + 1 picks
    // the low byte.
    EXPECT_EQ(id[21 + 1], 3);
    EXPECT_EQ(id[27 + 1], 9);
    EXPECT_EQ(id[29], 0x0A);  // bits 4 and 6
    EXPECT_EQ(std::string(id.begin() + 45, id.end()), "HVKSERVT");

    SignOnRespFields s;
    s.name = "A-NAME-LONGER-THAN-16";
    s.result = 19;
    s.maxItems = 0x1234;
    Bytes r = buildSignOnResp(s);
    // The name has 21 characters, of which 16 follow the 18 fixed bytes.
    ASSERT_EQ(r.size(), 18u + 16);
    EXPECT_EQ(r[7], 16);  // the client keeps 16 characters: the server sends no more
    EXPECT_EQ(r[8], 19);
    EXPECT_EQ(r[15], 1);
    EXPECT_EQ(r[16], 0x12);
    EXPECT_EQ(r[17], 0x34);

    FSQryRespFields q;
    q.name = "/home";
    q.fsId = 0x01020304;
    q.occupancy = 0x0000000100000002ull;
    q.capacity = 5;
    Bytes fs = buildFSQryResp(q);
    EXPECT_EQ(fs[2], 180);
    EXPECT_EQ(getU32(&fs[8]), 0x01020304u);
    // 64-bit sizes travel as two 32-bit halves, high half first. The occupancy has different
    // values in its halves, 1 and 2, so swapping them would show.
    EXPECT_EQ(getU32(&fs[37]), 1u);
    EXPECT_EQ(getU32(&fs[41]), 2u);
    EXPECT_EQ(getU32(&fs[49]), 5u);
    EXPECT_EQ(std::string(fs.begin() + 53, fs.end()), "/home");

    // Too long for the short header: the builder switches to the extended form.
    VerbBuilder big(vExtendedData, 4);
    // 70000 bytes exceed the 65535 that the short header's 16-bit length can express.
    Bytes payload(70000, 0x11);
    big.append(payload.data(), payload.size());
    Bytes ext = big.finish();
    // The 12-byte header replaces the 4-byte one rather than following it, so the declared length
    // is 12 + 70000 = 70012.
    ASSERT_EQ(ext.size(), 12u + 70000);
    EXPECT_EQ(ext[2], 8);
    EXPECT_EQ(getU32(&ext[4]), 256u);
    EXPECT_EQ(getU32(&ext[8]), 70012u);
}
