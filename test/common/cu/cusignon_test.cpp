// Sign-on verbs byte by byte: SignOn, SignOnEnhanced, VerUpd and OpenReg as built, and the server's answers as stored or refused.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "common/com/sessattr.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuopenreg.h"
#include "common/cu/cusignon.h"
#include "common/cu/cuverbs.h"
#include "common/unx/psfield.h"
#include "common/unx/psproc.h"
#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "test/common/cu/verbplay.h"

namespace {

Bytes ebcdic(const std::string &s)
{
    Bytes out;
    for (unsigned char c : s)
        out.push_back(asciitoebcdic[c]);
    return out;
}

Bytes desCbc(const Bytes &key, Bytes data)
{
    CryptObj *c = new_CryptObj();
    c->desCipherData(c, DES_ENCIPHER, key.data(), desFixedIV, data.data(), (uint32)data.size());
    delete_CryptObj(c);
    return data;
}

// An IdentifyResp: name and type in the data area, levels 3.1.0.0, the given map bytes.
Bytes identifyResp(uint8 codeSet, const Bytes &name, const Bytes &type, const Bytes &map,
                   uint32 nameLenOnWire = 0xFFFF)
{
    uint32 nameLen = nameLenOnWire == 0xFFFF ? (uint32)name.size() : nameLenOnWire;
    Bytes body = cat({Bytes{1, codeSet}, be16(2024), Bytes{5, 6, 7, 8, 9},
                      be16(0), be16(nameLen), be16((uint32)name.size()), be16((uint32)type.size()),
                      be16(3), be16(1), be16(0), be16(0), map, name, type});
    return shortVerb(VB_IdentifyResp, body);
}

// A SignOnResp with a name, result and the seven settings bytes 9 to 15.
Bytes signOnResp(const std::string &name, uint8 result, const Bytes &settings, uint16 items)
{
    return shortVerb(VB_SignOnResp, cat({be16(0), be16((uint32)name.size()), Bytes{result},
                                         settings, be16(items), txt(name)}));
}

class SignOnVerbs : public VerbPlayTest {
protected:
    const Bytes &sent(size_t i) { return gPlayer.fromClient.at(i); }
};

TEST_F(SignOnVerbs, NodeSignOnByteForByteWithMapAdjustedToServerAndBuffers)
{
    ASSERT_EQ(0u, opt->optSetClientType(opt, ctCLAPI));
    sess->sessSetString(sess, SATTR_NODENAME, "node1");
    sess->sessSetString(sess, SATTR_OWNER, "alice");   // an API client with its own owner keeps it
    sess->sessSetString(sess, SATTR_LANGUAGE, "AMENG");

    // Server without map bit 4, large buffers off: bits 6 and 7 leave the client map.
    ASSERT_EQ(0u, cuSignOn(sess));
    Bytes expect = cat({Bytes{0x00, 0x47, VB_SignOn, 0xA5, 'f'}, be16(0), be16(14), Bytes{4, 2},
                        be16(14), be16(5), be16(19), be16(5), Bytes{0}, be16(24), be16(5),
                        Bytes{0, 0}, Bytes{0xDC, 0xC0}, Bytes(14, 0),
                        txt("OMBREL Tessaro"), txt("NODE1"), txt("alice"), txt("AMENG")});
    EXPECT_EQ(expect, sent(0));

    // With bit 4 at the server and large buffers on, the map goes as the client has it.
    uint8 map[16] = {0x08};                            // bit 4
    sess->sessCopyFuncMap(sess, map);
    sess->sessSetBool(sess, SATTR_LARGEBUFFERS, 1);
    ASSERT_EQ(0u, cuSignOn(sess));
    EXPECT_EQ(0xDF, sent(1)[26]);
    EXPECT_EQ(0xC0, sent(1)[27]);
}

TEST_F(SignOnVerbs, AdministratorSignOnCarriesKindWildcardsAndSetting)
{
    opt->values->virtualMachine = 1;                   // no owner for a node of the user's own
    sess->sessSetString(sess, SATTR_NODENAME, "admin");
    sess->sessSetUint8(sess, SATTR_SIGNONKIND, 1);
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, 7);
    sess->sessFillSCBadmin(sess, '*', '?', 1);
    ASSERT_EQ(0u, cuSignOn(sess));
    const Bytes &v = sent(0);
    ASSERT_EQ(42u + 14 + 5, v.size());
    EXPECT_EQ('g', v[4]);
    EXPECT_EQ(7, v[9]);
    EXPECT_EQ(1, v[10]);
    EXPECT_EQ(Bytes({0, 19, 0, 0}), Bytes(v.begin() + 15, v.begin() + 19));   // empty owner
    EXPECT_EQ(1, v[19]);
    EXPECT_EQ('*', v[24]);
    EXPECT_EQ('?', v[25]);
    EXPECT_EQ(std::string(""), sess->sessGetString(sess, SATTR_OWNER));
}

TEST_F(SignOnVerbs, EbcdicServerGetsEveryStringConverted)
{
    opt->values->virtualMachine = 1;
    sess->sessSetString(sess, SATTR_NODENAME, "node1");
    sess->sessSetUint8(sess, SATTR_CODESET, CS_EBCDIC);
    sess->sessSetUint8(sess, SATTR_SIGNONKIND, 1);
    sess->sessFillSCBadmin(sess, '*', '?', 1);
    ASSERT_EQ(0u, cuSignOn(sess));
    const Bytes &v = sent(0);
    EXPECT_EQ(cat({ebcdic("OMBREL Tessaro"), ebcdic("NODE1")}), Bytes(v.begin() + 42, v.end()));
    EXPECT_EQ(asciitoebcdic['*'], v[24]);
    EXPECT_EQ(asciitoebcdic['?'], v[25]);
}

TEST_F(SignOnVerbs, SignOnEnhancedCarriesLevelOsStringKindAndZeroReservedBytes)
{
    ASSERT_EQ(0u, opt->optSetClientType(opt, ctCLAPI));
    // Whatever lay in the buffer before must not reach the peer.
    memset(sess->sessGetBufferP(sess), 0xEE, 64);
    ASSERT_EQ(0u, cuSignOnEnhanced(sess));
    std::string os = hvGetSystemInfo()->osLevel;
    ASSERT_EQ(0u, os.rfind("OM-B ", 0));
    Bytes expect = cat({be16(33 + (uint32)os.size()), Bytes{VB_SignOnEnhanced, 0xA5}, be16(3),
                        be16(1), be16(0), be16(6), be16(0), be16((uint32)os.size()), Bytes{3},
                        Bytes(16, 0), txt(os)});
    EXPECT_EQ(expect, sent(0));
}

TEST_F(SignOnVerbs, IdentifyRespStoresServerFactsAndChecksItsStrings)
{
    Bytes map(16, 0);
    map[0] = 0x0E;                                     // bits 4, 5, 6
    serverSends(identifyResp(21, txt("HVKSERV"), txt("HVKSERV-LINUX"), map));
    trTestVec[TF_BUMPDAYS].set = 1;
    trTestVec[TF_BUMPDAYS].value = 2;
    ASSERT_EQ(0u, cuIdentifyResp(sess));
    trTestVec[TF_BUMPDAYS] = trTestFlag_t();
    EXPECT_EQ(std::string("HVKSERV"), sess->sessGetString(sess, SATTR_SERVERNAME));
    EXPECT_EQ(std::string("HVKSERV-LINUX"), sess->sessGetString(sess, SATTR_SERVERTYPE));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_SERVERID));
    nfDate d;
    sess->sessGetDate(&d, sess, SATTR_SERVERDATE);
    EXPECT_EQ(8, d.day);                               // 6 May plus the two BUMPDAYS
    uint16 v, r, l, s;
    sess->sessGetServerLevel(sess, &v, &r, &l, &s);
    EXPECT_EQ(3, v);
    EXPECT_EQ(1, r);
    EXPECT_TRUE(sess->sessTestFuncMap(sess, 6));
    EXPECT_FALSE(sess->sessTestFuncMap(sess, 7));

    // EBCDIC names come back readable; names longer than their fields are cut.
    serverSends(identifyResp(22, ebcdic(std::string(100, 'N')), ebcdic("T"), map));
    ASSERT_EQ(0u, cuIdentifyResp(sess));
    EXPECT_EQ(CS_EBCDIC, sess->sessGetUint8(sess, SATTR_CODESET));
    EXPECT_EQ(std::string(64, 'N'), sess->sessGetString(sess, SATTR_SERVERNAME));
    EXPECT_EQ(std::string("T"), sess->sessGetString(sess, SATTR_SERVERTYPE));

    // A name that claims more bytes than the verb has, a short fixed part, another verb.
    serverSends(identifyResp(21, txt("AB"), txt(""), map, 40));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuIdentifyResp(sess));
    serverSends(shortVerb(VB_IdentifyResp, Bytes(20, 0)));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuIdentifyResp(sess));
    serverSends(shortVerb(VB_Ping, {}));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuIdentifyResp(sess));
    // A failed receive comes back as it is.
    EXPECT_EQ(RC_COMM_FAILED, cuIdentifyResp(sess));
}

TEST_F(SignOnVerbs, SignOnRespResultsAndSettings)
{
    struct Case {
        uint8 result;
        RetCode rc;
        uint32 notice;
    } cases[] = {{0, 0, 0}, {19, 0, 1}, {2, 52, 0}, {3, 53, 0}};
    for (const Case &c : cases) {
        serverSends(signOnResp("HVKSERV", c.result, {1, 3, 3, 1, 0, 2, 1}, 256));
        EXPECT_EQ(c.rc, cuSignOnResp(sess)) << "result " << (int)c.result;
        EXPECT_EQ(c.notice, sess->sessGetBool(sess, SATTR_RESULT19)) << "result " << (int)c.result;
    }
    EXPECT_EQ(std::string("HVKSERV"), sess->sessGetString(sess, SATTR_SIGNONNAME));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_REGISTRATION));
    EXPECT_EQ(3, sess->sessGetUint8(sess, SATTR_COMPRESSION));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ARCHDELETE));
    EXPECT_EQ(0, sess->sessGetUint8(sess, SATTR_BACKDELETE));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_AUTHENTICATION));
    EXPECT_EQ(256, sess->sessGetUint16(sess, SATTR_ITEMLIMIT));

    // The name is kept to its 16 characters; a name outside the verb is refused.
    serverSends(signOnResp(std::string(40, 'X'), 0, {2, 3, 3, 1, 1, 2, 0}, 10));
    ASSERT_EQ(0u, cuSignOnResp(sess));
    EXPECT_EQ(std::string(16, 'X'), sess->sessGetString(sess, SATTR_SIGNONNAME));
    serverSends(shortVerb(VB_SignOnResp, cat({be16(0), be16(50), Bytes(10, 0)})));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuSignOnResp(sess));
}

TEST_F(SignOnVerbs, SignOnERespTakesOnlyAWholeEventVector)
{
    auto eresp = [](uint8 result, const Bytes &vector, uint32 confirm) {
        return shortVerb(VB_SignOnEResp, cat({Bytes{result}, be16(0), be16((uint32)vector.size()),
                                              be32(confirm), Bytes(16, 0), vector}));
    };
    serverSends(eresp(0, Bytes(125, 0xFF), 60));
    ASSERT_EQ(0u, cuSignOnEResp(sess));
    EXPECT_TRUE(sess->sessTestEventVector(sess, 14000));
    EXPECT_TRUE(sess->sessTestEventVector(sess, 14999));
    EXPECT_EQ(60u, sess->sessGetUint32(sess, SATTR_DATACONFIRM));

    serverSends(eresp(0, Bytes(124, 0xFF), 45));
    ASSERT_EQ(0u, cuSignOnEResp(sess));
    EXPECT_FALSE(sess->sessTestEventVector(sess, 14000));
    EXPECT_EQ(45u, sess->sessGetUint32(sess, SATTR_DATACONFIRM));

    serverSends(eresp(2, Bytes(125, 0), 0));
    EXPECT_EQ(52u, cuSignOnEResp(sess));
    serverSends(shortVerb(VB_SignOnEResp, cat({Bytes{0}, be16(0), be16(125), Bytes(20, 0)})));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuSignOnEResp(sess));
}

TEST_F(SignOnVerbs, PingAndAuthResultAndSignOnAuthBounds)
{
    serverSends(shortVerb(VB_Ping, {}));
    ASSERT_EQ(0u, cuPing(sess));
    EXPECT_EQ(Bytes({0, 4, VB_Ping, 0xA5}), sent(0));
    serverSends(shortVerb(VB_SignOff, {}));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuPing(sess));

    serverSends(shortVerb(VB_AuthResult, {0x07, 0xE7, 12, 31, 23, 59, 58, 1}));
    ASSERT_EQ(0u, cuGetAuthResult(sess));
    nfDate last;
    sess->sessGetDate(&last, sess, SATTR_LASTACCESS);
    EXPECT_EQ(2023, GetTwo(last.year));
    EXPECT_EQ(58, last.sec);
    serverSends(shortVerb(VB_AuthResult, {0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(RC_AUTH_FAILURE, cuGetAuthResult(sess));
    serverSends(shortVerb(VB_AuthResult, {0, 0, 0}));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuGetAuthResult(sess));

    uint8 data[CU_SIGNONAUTH_MAX];
    uint16 len = 0;
    serverSends(itemVerb(VB_SignOnAuth, 8, Bytes(64, 0x5A)));
    ASSERT_EQ(0u, cuGetSignOnAuth(sess, data, &len));
    EXPECT_EQ(64, len);
    serverSends(itemVerb(VB_SignOnAuth, 8, Bytes(65, 0x5A)));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuGetSignOnAuth(sess, data, &len));

    uint8 challenge[16] = {1, 2, 3};
    ASSERT_EQ(0u, cuSignOnAuth(sess, challenge, 16));
    EXPECT_EQ(cat({Bytes{0, 24, VB_SignOnAuth, 0xA5}, be16(0), be16(16), Bytes(challenge, challenge + 16)}),
              gPlayer.fromClient.back());
    uint8 big[65] = {0};
    EXPECT_EQ(RC_INVALID_PARM, cuSignOnAuth(sess, big, 65));
}

TEST_F(SignOnVerbs, VerUpdInClearWithoutAuthenticationAndEncipheredWithIt)
{
    sess->sessSetPassword(sess, "secret");
    char fresh[65] = "newpw";
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuUpdVerifier(sess, fresh));
    ASSERT_EQ(3u, gPlayer.fromClient.size());
    EXPECT_EQ(Bytes({0, 4, VB_BeginTxn, 0xA5}), sent(0));
    EXPECT_EQ(cat({Bytes{0, 23, VB_VerUpd, 0xA5}, be16(0), be16(6), be16(6), be16(5),
                   txt("SECRET"), txt("NEWPW")}),
              sent(1));
    EXPECT_EQ(Bytes({0, 6, VB_EndTxn, 0xA5, 1, 0}), sent(2));
    EXPECT_STREQ("NEWPW", fresh);
    // Nothing of the passwords stays in the verb buffer.
    EXPECT_EQ(nullptr, memmem(sess->sessGetBufferP(sess), 64, "SECRET", 6));

    const Bytes key = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    sess->sessSetSessKey(sess, key.data());
    sess->sessSetUint8(sess, SATTR_AUTHENTICATED, 1);
    gPlayer.fromClient.clear();
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuUpdVerifier(sess, fresh));
    EXPECT_EQ(cat({Bytes{0, 23, VB_VerUpd, 0xA5}, be16(0), be16(6), be16(6), be16(5),
                   desCbc(key, txt("SECRET")), desCbc(key, txt("NEWPW"))}),
              sent(1));
}

TEST_F(SignOnVerbs, VerUpdRefusalsAndBadLengths)
{
    sess->sessSetPassword(sess, "secret");
    char fresh[80] = "newpw";
    serverSends(endTxn(2, 137));
    EXPECT_EQ(RC_AUTH_FAILURE, cuUpdVerifier(sess, fresh));
    // An abort that names no reason is still a failure.
    serverSends(endTxn(2, 0));
    EXPECT_EQ(RC_PROTOCOL_ERROR, cuUpdVerifier(sess, fresh));

    gPlayer.fromClient.clear();
    char empty[1] = "";
    EXPECT_EQ(RC_BAD_PSWD_LENGTH, cuUpdVerifier(sess, empty));
    std::string s65(65, 'a');
    snprintf(fresh, sizeof(fresh), "%s", s65.c_str());
    EXPECT_EQ(RC_BAD_PSWD_LENGTH, cuUpdVerifier(sess, fresh));
    sess->sessClearPassword(sess);
    snprintf(fresh, sizeof(fresh), "ok");
    EXPECT_EQ(RC_BAD_PSWD_LENGTH, cuUpdVerifier(sess, fresh));
    EXPECT_TRUE(gPlayer.fromClient.empty());
}

TEST_F(SignOnVerbs, OpenRegByteForByteAndItsArgumentChecks)
{
    char pw[80] = "regpw";
    serverSends(endTxn(1, 0));
    ASSERT_EQ(0u, cuOpenReg(sess, pw, "me@host"));
    EXPECT_EQ(cat({Bytes{0, 24, VB_OpenReg, 0xA5}, be16(0), be16(5), be16(5), be16(7),
                   txt("REGPW"), txt("me@host")}),
              sent(1));
    serverSends(endTxn(2, 175));
    EXPECT_EQ(175u, cuOpenReg(sess, pw, ""));

    gPlayer.fromClient.clear();
    char empty[1] = "";
    EXPECT_EQ(RC_BAD_PSWD_LENGTH, cuOpenReg(sess, empty, ""));
    snprintf(pw, sizeof(pw), "%s", std::string(65, 'p').c_str());
    EXPECT_EQ(RC_BAD_PSWD_LENGTH, cuOpenReg(sess, pw, ""));
    snprintf(pw, sizeof(pw), "ok");
    EXPECT_EQ(RC_BAD_PSWD_LENGTH, cuOpenReg(sess, pw, std::string(256, 'c').c_str()));
    EXPECT_EQ(0u, gPlayer.fromClient.size());
}

TEST_F(SignOnVerbs, SignOnAsAdminEnciphersThePasswordUnderTheSessionKey)
{
    const Bytes key = {8, 7, 6, 5, 4, 3, 2, 1};
    sess->sessSetSessKey(sess, key.data());
    sess->sessSetUint8(sess, SATTR_AUTHENTICATED, 1);
    char pw[] = "ADMINPW";
    ASSERT_EQ(0u, cuSignOnAsAdmin(sess, "root", pw, 7));
    EXPECT_EQ(cat({Bytes{0, 31, VB_SignOnAsAdmin, 0xA5}, be16(0), be16(4), be16(4), be16(7),
                   Bytes(8, 0), txt("ROOT"), desCbc(key, txt("ADMINPW"))}),
              sent(0));

    serverSends(shortVerb(VB_SignOnAsAdminResp, {0, 5, 1, 0}));
    ASSERT_EQ(0u, cuSignOnAsAdminResp(sess));
    EXPECT_EQ(5, sess->sessGetUint16(sess, SATTR_ADMINVALUE));
    serverSends(shortVerb(VB_SignOnAsAdminResp, {0, 0, 1, 87}));
    EXPECT_EQ(137u, cuSignOnAsAdminResp(sess));
}

}  // namespace
