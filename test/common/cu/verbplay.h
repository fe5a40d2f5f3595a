// Test fixture: a real session whose send and receive slots record the client's verbs and play the server's from a script.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

using Bytes = std::vector<uint8>;

// Big-endian pieces for building verbs and item streams in a test.
inline Bytes be16(uint32 v) { return {(uint8)(v >> 8), (uint8)v}; }
inline Bytes be32(uint32 v) { return {(uint8)(v >> 24), (uint8)(v >> 16), (uint8)(v >> 8), (uint8)v}; }
inline Bytes txt(const std::string &s) { return Bytes(s.begin(), s.end()); }
inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A short verb: header, then the body given (offsets in the body count from byte 4).
inline Bytes shortVerb(uint8 code, const Bytes &body)
{
    Bytes v = cat({be16((uint32)body.size() + 4), Bytes{code, 0xA5}, body});
    return v;
}
// A verb whose fixed part ends at dataStart, with one item whose pair sits at byte 4.
inline Bytes itemVerb(uint8 code, uint32 dataStart, const Bytes &item)
{
    Bytes fixed(dataStart - 4, 0);
    fixed[0] = 0;                       // offset 0 of the data area
    fixed[1] = 0;
    fixed[2] = (uint8)(item.size() >> 8);
    fixed[3] = (uint8)item.size();
    return shortVerb(code, cat({fixed, item}));
}
inline Bytes endTxn(uint8 vote, uint8 reason) { return shortVerb(19, {vote, reason}); }

// What the fake slots play and record.
struct VerbPlayer {
    std::deque<Bytes> toClient;        // verbs the "server" sends, in order
    std::vector<Bytes> fromClient;     // verbs the client sent
    RetCode recvRcWhenEmpty = RC_COMM_FAILED;
    RetCode sendRc = 0;
    uint32 receives = 0;
};
inline VerbPlayer gPlayer;

inline RetCode playSend(Sess_o *, uint8 *verb)
{
    if (gPlayer.sendRc != 0)
        return gPlayer.sendRc;
    uint32 len = verb[2] == 8 ? ((uint32)verb[8] << 24 | (uint32)verb[9] << 16 | (uint32)verb[10] << 8 | verb[11])
                              : ((uint32)verb[0] << 8 | verb[1]);
    gPlayer.fromClient.emplace_back(verb, verb + len);
    return 0;
}

inline RetCode playRecv(Sess_o *, uint8 *buffer, uint32 capacity)
{
    gPlayer.receives++;
    if (gPlayer.toClient.empty())
        return gPlayer.recvRcWhenEmpty;
    Bytes v = gPlayer.toClient.front();
    gPlayer.toClient.pop_front();
    if (v.size() > capacity)
        return RC_PROTOCOL_ERROR;
    memcpy(buffer, v.data(), v.size());
    return 0;
}

// A session over an option object of the test, with the two slots replaced.
class VerbPlayTest : public ::testing::Test {
protected:
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        gPlayer = VerbPlayer();
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        snprintf(opt->values->nodeName, sizeof(opt->values->nodeName), "%s", "NODE1");
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSendVerb = playSend;
        sess->sessRecvVerb = playRecv;
        sess->sessSetUint8(sess, SATTR_CODESET, 21);
    }

    void TearDown() override
    {
        delete_SessionObject(sess);
        delete_optionObject(opt);
        commGlobalTerminate();
        gPlayer = VerbPlayer();
        memset(Trace, 0, sizeof(Trace));
    }

    void serverSends(const Bytes &verb) { gPlayer.toClient.push_back(verb); }
    // Applies an options-file statement to the test's option object.
    RetCode option(const std::string &statement)
    {
        std::string copy = statement;
        return opt->optValidateOptionStr(opt, copy.data(), 1, OPT_SRC_FILE);
    }
};
