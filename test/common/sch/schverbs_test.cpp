// The schedule verbs' layouts: what the client builds, and what it takes from the server's answers and prompts.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/cu/cuverbs.h"
#include "common/sch/schlist.h"
#include "common/sch/schobj.h"
#include "common/sch/schverbs.h"
#include "common/ut/hvrc.h"

namespace {

using Bytes = std::vector<uint8>;

// Verb numbers are big-endian: the bytes 0x07 0xEA read as 0x07EA. There is no bounds check, so
// the verb must reach at least one byte past at.
uint16 u16at(const Bytes &b, size_t at) { return (uint16)(b[at] << 8 | b[at + 1]); }
// Two big-endian halves, the high one first. The left half is widened to 32 bits before the shift,
// so a top bit set in it survives.
uint32 u32at(const Bytes &b, size_t at) { return (uint32)u16at(b, at) << 16 | u16at(b, at + 2); }

// A server verb written by hand: a fixed part of the given size, items appended behind it.
struct HandVerb {
    Bytes b;
    size_t fixed;
    // The fixed part starts as zeros, so a field a test does not set reads as 0. It needs at least
    // four bytes, since the code and the 0xA5 byte go in at 2 and 3. Bytes 0 and 1 stay open until
    // done() knows the length.
    HandVerb(uint8 code, size_t fixedSize) : b(fixedSize, 0), fixed(fixedSize)
    {
        b[2] = code;
        b[3] = 0xA5;
    }
    void u16(size_t at, uint16 v) { b[at] = (uint8)(v >> 8); b[at + 1] = (uint8)v; }
    void u32(size_t at, uint32 v) { u16(at, (uint16)(v >> 16)); u16(at + 2, (uint16)v); }
    // Writes the pair at pairAt, offset then length, and appends the text. Offsets count from the
    // end of the fixed part, not from the start of the verb. The offset is taken before the
    // insert: after "NIGHTLY" at (0, 7), a text of 20 bytes gets (7, 20) and the next one starts
    // at 27.
    void item(size_t pairAt, const std::string &text)
    {
        u16(pairAt, (uint16)(b.size() - fixed));
        u16(pairAt + 2, (uint16)text.size());
        b.insert(b.end(), text.begin(), text.end());
    }
    // The total length can only be set once the items are in. The caller gets a copy, so the
    // HandVerb itself can still be altered and finished again.
    Bytes done()
    {
        u16(0, (uint16)b.size());
        return b;
    }
};

// A well-formed answer to the pending query. The tests vary only the texts and the action and bend
// single bytes of the result afterwards; the numbers below are the ones the decoding test expects
// back.
HandVerb pendResp(const std::string &name, uint32 action, const std::string &options,
                  const std::string &objects)
{
    HandVerb v(VB_CSQryPendResp, SCH_QRYPENDRESP_DATA);
    v.item(8, name);
    v.b[12] = 0x07; v.b[13] = 0xEA; v.b[14] = 12; v.b[15] = 28; v.b[16] = 9; v.b[17] = 30; v.b[18] = 0;
    v.u32(19, 15);
    v.u32(27, action);
    v.item(31, options);
    v.item(35, objects);
    v.u16(39, 2);
    // All bits set must come back as -1: the decoder has to treat this field as a signed 16-bit
    // number, not as 65535.
    v.u16(41, 0xFFFF);
    v.u16(43, 4);
    v.u32(45, 1);
    return v;
}

// The node goes out in upper case whichever way it was given. In polling mode the mode field and
// the address and port pairs remain zero, even though the call passes both texts.
TEST(SchedVerbs, QueryPendingCarriesAddressAndPortOnlyWhenPrompted)
{
    uint8 buffer[256];
    uint32 length = 0;
    ASSERT_EQ(0u, schBuildQryPending(buffer, sizeof(buffer), 21, "node1", SCH_MODE_POLLING, "1501",
                                     "10.0.0.1", &length));
    Bytes b(buffer, buffer + length);
    ASSERT_EQ(20u + 5u, length);
    EXPECT_EQ(VB_CSQryPending, b[2]);
    EXPECT_EQ(0xA5, b[3]);
    EXPECT_EQ(0u, u16at(b, 4));
    EXPECT_EQ(5u, u16at(b, 6));
    for (size_t i = 8; i < 20; i++)
        EXPECT_EQ(0, b[i]) << "byte " << i;
    EXPECT_EQ("NODE1", std::string(b.begin() + 20, b.end()));

    ASSERT_EQ(0u, schBuildQryPending(buffer, sizeof(buffer), 21, "NODE1", SCH_MODE_PROMPTED, "1501",
                                     "10.0.0.1", &length));
    b.assign(buffer, buffer + length);
    EXPECT_EQ(1u, u32at(b, 8));
    std::string data(b.begin() + 20, b.end());
    // The address stands before the port in the data, although the call takes them the other way
    // round. The pairs follow from it: the address at 5 with 8 bytes, the port at 5 + 8 = 13 with
    // 4.
    EXPECT_EQ("NODE110.0.0.11501", data);
    EXPECT_EQ(5u, u16at(b, 12));
    EXPECT_EQ(8u, u16at(b, 14));
    EXPECT_EQ(13u, u16at(b, 16));
    EXPECT_EQ(4u, u16at(b, 18));
    // A buffer too small for the verb is refused, not overrun.
    EXPECT_NE(0u, schBuildQryPending(buffer, 22, 21, "NODE1", SCH_MODE_POLLING, "", "", &length));
}

// One builder makes both verbs: bFalse gives the start notice, bTrue the result. In the fixed part
// the node's pair comes before the schedule's, while in the data the schedule name comes first, so
// the node's offset is the length of the name.
TEST(SchedVerbs, StartNoticeAndResultPutTheScheduleNameFirst)
{
    schedCmd_t cmd;
    memset(&cmd, 0, sizeof(cmd));
    strcpy(cmd.name, "NIGHTLY");
    cmd.start = {{0x07, 0xEA}, 12, 28, 9, 30, 0};
    uint8 buffer[256];
    uint32 length = 0;
    ASSERT_EQ(0u, schBuildStartOp(buffer, sizeof(buffer), 21, "node1", &cmd, bFalse, 0, &length));
    Bytes b(buffer, buffer + length);
    EXPECT_EQ(VB_CSStartOp, b[2]);
    EXPECT_EQ(7u, u16at(b, 4));     // node after the name
    EXPECT_EQ(5u, u16at(b, 6));
    EXPECT_EQ(0u, u16at(b, 8));
    EXPECT_EQ(7u, u16at(b, 10));
    // The start time travels as the record holds it, seven bytes in the same order. Padding or
    // reordering in its type would change the verb.
    EXPECT_EQ(0, memcmp(&b[12], &cmd.start, 7));
    EXPECT_EQ("NIGHTLYNODE1", std::string(b.begin() + SCH_STARTOP_DATA, b.end()));

    struct Case {
        int32 result;
        uint16 successFlag;
    } cases[] = {{0, 1}, {3, 0}, {4, 0}, {-1, 0}};
    // Only a result of 0 sets the success flag; a positive or a negative one clears it. The result
    // itself travels unchanged, -1 as 0xFFFFFFFF.
    for (const Case &c : cases) {
        ASSERT_EQ(0u, schBuildStartOp(buffer, sizeof(buffer), 21, "NODE1", &cmd, bTrue, c.result,
                                      &length));
        b.assign(buffer, buffer + length);
        EXPECT_EQ(VB_CSResults, b[2]);
        EXPECT_EQ(c.successFlag, u16at(b, 19)) << c.result;
        EXPECT_EQ((uint32)c.result, u32at(b, 21));
        EXPECT_EQ("NIGHTLYNODE1", std::string(b.begin() + SCH_RESULTS_DATA, b.end()));
    }
}

TEST(SchedVerbs, PendingAnswerFillsTheRecordAndRefusesWhatDoesNotFit)
{
    schedCmd_t cmd;
    Bytes v = pendResp("NIGHTLY", 6, "-PRESCHEDULECMD=date", "touch /tmp/x").done();
    ASSERT_EQ(0u, schDecodePendResp(v.data(), (uint32)v.size(), 21, &cmd));
    EXPECT_STREQ("NIGHTLY", cmd.name);
    EXPECT_EQ(7, cmd.nameLen);
    EXPECT_STREQ("Command", cmd.action);
    EXPECT_STREQ("-PRESCHEDULECMD=date", cmd.options);
    EXPECT_STREQ("touch /tmp/x", cmd.objects);
    EXPECT_EQ(15u, cmd.startDelay);
    EXPECT_EQ(28, cmd.start.day);
    EXPECT_EQ(2, cmd.retryCount);
    EXPECT_EQ(-1, cmd.retryPeriod);
    EXPECT_EQ(4, cmd.queryPeriod);
    EXPECT_EQ(1u, cmd.serverMode);

    // Nothing pending: the overrides and mode still count, the rest stays empty.
    v = pendResp("", 6, "-x", "y").done();
    // cmd still holds the schedule decoded above, so the empty fields show that the decoder clears
    // the record itself. The objects text "y" is in the verb and is dropped because the name is
    // empty.
    ASSERT_EQ(0u, schDecodePendResp(v.data(), (uint32)v.size(), 21, &cmd));
    EXPECT_EQ(0, cmd.nameLen);
    EXPECT_STREQ("", cmd.objects);
    EXPECT_EQ(2, cmd.retryCount);
    EXPECT_EQ(1u, cmd.serverMode);

    v = pendResp("NIGHTLY", 7, "", "x").done();
    EXPECT_EQ((RetCode)RC_SCH_BAD_ACTION, schDecodePendResp(v.data(), (uint32)v.size(), 21, &cmd));

    // Texts longer than the record keeps are refused whole: a cut command would run something
    // the server never named.
    struct Over {
        // Each row breaks one limit by a single byte: 31 against 30 for the name, 512 against 511
        // for the options (the dash counts) and for the objects.
        std::string name, options, objects;
    } overs[] = {
        {std::string(31, 'N'), "", "x"},
        {"N", "-" + std::string(511, 'o'), "x"},
        {"N", "", std::string(512, 'c')},
    };
    for (const Over &o : overs) {
        v = pendResp(o.name, 6, o.options, o.objects).done();
        EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, schDecodePendResp(v.data(), (uint32)v.size(), 21, &cmd));
        // The name "N" of the second and third rows would have fitted. A refusal still leaves no
        // name behind, so the record never looks like a schedule that could be run.
        EXPECT_EQ(0, cmd.nameLen);
        EXPECT_STREQ("", cmd.objects);
    }
    // All three texts at their longest in one verb: the limits themselves are accepted.
    v = pendResp(std::string(30, 'N'), 6, "-" + std::string(510, 'o'), std::string(511, 'c')).done();
    EXPECT_EQ(0u, schDecodePendResp(v.data(), (uint32)v.size(), 21, &cmd));
    EXPECT_EQ(30, cmd.nameLen);

    // A pair that reaches past the verb, a verb cut inside its fixed part, another code.
    HandVerb bad = pendResp("NIGHTLY", 6, "", "touch");
    // Only the length in the objects' pair changes. It now claims 200 bytes from offset 7, while 7
    // + 5 = 12 bytes of data follow the fixed part.
    bad.u16(37, 200);
    v = bad.done();
    EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, schDecodePendResp(v.data(), (uint32)v.size(), 21, &cmd));
    v = pendResp("NIGHTLY", 6, "", "touch").done();
    Bytes cut(v.begin(), v.begin() + 40);
    // The declared length is set to the 40 bytes that are left, so it agrees with the buffer and
    // the refusal has to come from the fixed part being incomplete.
    cut[0] = 0;
    cut[1] = 40;
    EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, schDecodePendResp(cut.data(), (uint32)cut.size(), 21, &cmd));
    EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, schDecodePendResp(v.data(), 30, 21, &cmd))
        << "a declared length above the buffer";
    v[2] = VB_CSQrySchedResp;
    EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, schDecodePendResp(v.data(), (uint32)v.size(), 21, &cmd));
}

// Unlike a pending answer, a listing cuts long texts instead of refusing them: 40 bytes of name
// become 29 and 600 bytes of objects become 511.
TEST(SchedVerbs, ListedSchedulesKeepTheStartOfLongTexts)
{
    HandVerb v(VB_CSQrySchedResp, SCH_QRYSCHEDRESP_DATA);
    v.item(8, std::string(40, 'L'));
    v.item(12, "nightly backup");
    v.u32(16, 61);
    v.u32(20, 0);
    v.item(24, "-subdir=yes");
    v.item(28, std::string(600, 'o'));
    v.u16(32, 5);
    // period1Unit must read 3, the value at 38. Its neighbours hold 1 and 2, so a read four bytes
    // off to either side shows.
    v.u32(34, 1); v.u32(38, 3); v.u32(42, 2); v.u32(46, 1);
    v.u32(50, 99);
    Bytes b = v.done();
    schedInfo_t info;
    ASSERT_EQ(0u, schDecodeSchedResp(b.data(), (uint32)b.size(), 21, &info));
    EXPECT_EQ(std::string(29, 'L'), info.name);
    EXPECT_STREQ("nightly backup", info.description);
    EXPECT_EQ(std::string(511, 'o'), info.objects);
    EXPECT_EQ(61u, info.nextRun);
    EXPECT_EQ(5u, info.priority);
    EXPECT_EQ(3u, info.period1Unit);
    EXPECT_EQ(99u, info.dayOfWeek);
    // The low byte of the big-endian field at 20, which was 0 and accepted. With 7 in it the whole
    // answer is refused.
    b[23] = 7;
    EXPECT_EQ((RetCode)-1, schDecodeSchedResp(b.data(), (uint32)b.size(), 21, &info));
}

// The limit is 64 bytes of name without the NUL, so the caller's buffer needs room for 65. An
// empty name is accepted and gives an empty string.
TEST(SchedVerbs, PromptNamesANodeOfAtMost64Bytes)
{
    char node[SCH_PING_NODE_SIZE];
    struct Case {
        std::string name;
        RetCode rc;
    } cases[] = {{"NODE1", 0}, {std::string(64, 'N'), 0}, {std::string(65, 'N'), RC_PROTOCOL_ERROR},
                 {"", 0}};
    for (const Case &c : cases) {
        HandVerb v(VB_SchedPing, SCH_PING_DATA);
        v.item(4, c.name);
        Bytes b = v.done();
        EXPECT_EQ(c.rc, schDecodePing(b.data(), (uint32)b.size(), 21, node)) << c.name.size();
        if (c.rc == 0) {
            EXPECT_EQ(c.name, node);
        }
    }
    // Same layout and a valid name, so only the verb code can cause the refusal.
    HandVerb other(VB_Ping, SCH_PING_DATA);
    other.item(4, "NODE1");
    Bytes b = other.done();
    EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, schDecodePing(b.data(), (uint32)b.size(), 21, node));
}

// Leading blanks of options and objects are dropped, but both separators stay even when a part is
// empty, hence the two spaces after "Selective" and the trailing one after the Command line.
// Options that do not start with a dash give 1, an empty line and the offending text in bad; a
// lone newline passes and is kept.
TEST(SchedCommandLine, ActionOptionsObjectsAndTheirChecks)
{
    struct Case {
        const char *action, *options, *objects;
        int rc;
        const char *line;
    } cases[] = {
        {"Incremental", "  -subdir=yes", "  /home /usr", 0, "Incremental -subdir=yes /home /usr"},
        {"Selective", "", "/etc/hosts", 0, "Selective  /etc/hosts"},
        // The Command action's objects are the command itself, not operands.
        {"Command", "-PRESCHEDULECMD=date", "touch /tmp/x", 0, "Command -PRESCHEDULECMD=date "},
        {"Archive", "subdir=yes", "/home", 1, ""},
        {"Archive", "\n", "/home", 0, "Archive \n /home"},
    };
    for (const Case &c : cases) {
        schedCmd_t cmd;
        memset(&cmd, 0, sizeof(cmd));
        strcpy(cmd.action, c.action);
        strcpy(cmd.options, c.options);
        strcpy(cmd.objects, c.objects);
        char line[SCH_CMDLINE_SIZE];
        const char *bad = nullptr;
        EXPECT_EQ(c.rc, schBuildCmdLine(&cmd, line, &bad)) << c.options;
        EXPECT_STREQ(c.line, line);
        if (c.rc == 1) {
            EXPECT_STREQ(c.options, bad);
        }
    }
}

// The period is in hours and the answer in minutes, 12 giving 720. Zero and negative periods count
// as one hour, so a caller never gets a wait of 0.
TEST(SchedCommandLine, QueryPeriodOfZeroStillSleeps)
{
    EXPECT_EQ(60u, schQueryMinutes(0));
    EXPECT_EQ(60u, schQueryMinutes(-1));
    EXPECT_EQ(60u, schQueryMinutes(1));
    EXPECT_EQ(720u, schQueryMinutes(12));
}

}  // namespace
