// The administrator command verb: its layout, the command enciphered at its own length under a session key, and the answer verbs it accepts.
#include <string>
#include "common/com/sessattr.h"
#include "common/cu/cuadmcmd.h"
#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "verbplay.h"

namespace {

class AdmCmdTest : public VerbPlayTest {
protected:
    void SetUp() override
    {
        VerbPlayTest::SetUp();
        // A flush of the fake session has nothing to push out.
        sess->sessFlushVerb = [](Sess_o *) -> RetCode { return 0; };
    }
};

TEST_F(AdmCmdTest, LayoutWithFlagsAndPlainText)
{
    const std::string cmd = "query node X*";
    for (auto [commit, confirm] : {std::pair<uint8, uint8>{1, 0}, {0, 1}}) {
        gPlayer.fromClient.clear();
        ASSERT_EQ(0u, cuAdmCmd(sess, cmd.c_str(), commit, confirm));
        ASSERT_EQ(1u, gPlayer.fromClient.size());
        EXPECT_EQ(cat({be16(10 + (uint32)cmd.size()), Bytes{240, 0xA5}, be16(0),
                       be16((uint32)cmd.size()), Bytes{commit, confirm}, txt(cmd)}),
                  gPlayer.fromClient[0]);
    }
}

TEST_F(AdmCmdTest, EncipheredInPlaceAtItsLengthUnderASessionKey)
{
    const uint8 key[8] = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};
    sess->sessSetSessKey(sess, key);
    sess->sessSetUint8(sess, SATTR_AUTHENTICATED, 1);
    // Lengths below, at and across the cipher's block.
    for (const std::string cmd : {"q", "register", "register node N1 secretpw"}) {
        gPlayer.fromClient.clear();
        ASSERT_EQ(0u, cuAdmCmd(sess, cmd.c_str(), 1, 0));
        ASSERT_EQ(1u, gPlayer.fromClient.size());
        Bytes v = gPlayer.fromClient[0];
        ASSERT_EQ(10 + cmd.size(), v.size()) << cmd;
        Bytes text(v.begin() + 10, v.end());
        EXPECT_NE(txt(cmd), text) << cmd;
        CryptObj *c = new_CryptObj();
        ASSERT_NE(nullptr, c);
        c->desCipherData(c, DES_DECIPHER, key, desFixedIV, text.data(), (uint32)text.size());
        delete_CryptObj(c);
        EXPECT_EQ(txt(cmd), text) << cmd;
    }
}

TEST_F(AdmCmdTest, AnswerVerbs)
{
    serverSends(shortVerb(241, {0xFF, 0, 0, 0, 0, 0, 0}));
    serverSends(shortVerb(241, {}));
    serverSends(shortVerb(19, {2, 136}));
    uint8 *data = nullptr;
    uint32 length = 99;
    ASSERT_EQ(0u, cuGetAdmCmdResp(sess, &data, &length));
    ASSERT_EQ(7u, length);
    EXPECT_EQ(0xFF, data[0]);
    // An empty answer verb carries no bytes; the reader asks for the next.
    ASSERT_EQ(0u, cuGetAdmCmdResp(sess, &data, &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, cuGetAdmCmdResp(sess, &data, &length));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0u, length);
    // Nothing more to receive: the receive's own code.
    EXPECT_EQ((RetCode)RC_COMM_FAILED, cuGetAdmCmdResp(sess, &data, &length));
}

}  // namespace
