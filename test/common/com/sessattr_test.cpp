// Session attributes by number: typed accessors, texts and their twins, maps and event vector, password.
#include "sess_fixture.h"

namespace {

struct NumberCase {
    uint8 id;
    uint32 value;
};

TEST_F(SessTest, NumbersThatCanBeSetReadBack)
{
    const NumberCase u8s[] = {{SATTR_CODESET, 22}, {SATTR_AUTHENTICATION, 1}, {SATTR_SERVERID, 7},
                              {SATTR_SESSIONTYPE, 5}, {SATTR_SIGNONKIND, 1}, {SATTR_AUTHENTICATED, 1},
                              {SATTR_ERRORFLAG, 1}, {SATTR_SPARESETTING, 200}};
    for (const NumberCase &c : u8s) {
        sess->sessSetUint8(sess, c.id, (uint8)c.value);
        EXPECT_EQ(c.value, sess->sessGetUint8(sess, c.id)) << "u8 attribute " << (int)c.id;
    }
    const NumberCase u16s[] = {{SATTR_COMMMETHOD, 1}, {SATTR_ADMINVALUE, 0xBEEF}};
    for (const NumberCase &c : u16s) {
        sess->sessSetUint16(sess, c.id, (uint16)c.value);
        EXPECT_EQ(c.value, sess->sessGetUint16(sess, c.id)) << "u16 attribute " << (int)c.id;
    }
    sess->sessSetUint32(sess, SATTR_REOPENCOUNT, 70000);
    EXPECT_EQ(70000u, sess->sessGetUint32(sess, SATTR_REOPENCOUNT));
    const uint8 bools[] = {SATTR_STOREDPSWD, SATTR_TRANSFER, SATTR_SPAREFLAG, SATTR_LARGEBUFFERS,
                           SATTR_NQRFLAG, SATTR_RESULT19, SATTR_NOTIMESTAMPS};
    for (uint8 id : bools) {
        sess->sessSetBool(sess, id, 1);
        EXPECT_EQ(1u, sess->sessGetBool(sess, id)) << "boolean attribute " << (int)id;
        sess->sessSetBool(sess, id, 0);
        EXPECT_EQ(0u, sess->sessGetBool(sess, id)) << "boolean attribute " << (int)id;
    }
}

// The sign-on answers arrive through the fill routines and are read by number.
TEST_F(SessTest, FillRoutinesFeedTheGetOnlyAttributes)
{
    sess->sessFillSCBsignon(sess, 1, 2, 3, 4, 5, 6, 7, 512);
    const NumberCase settings[] = {{SATTR_REGISTRATION, 1}, {SATTR_COMPRESSION, 2}, {SATTR_SIGNON_B11, 3},
                                   {SATTR_ARCHDELETE, 4}, {SATTR_BACKDELETE, 5}, {SATTR_SIGNON_B14, 6},
                                   {SATTR_AUTHENTICATION, 7}};
    for (const NumberCase &c : settings)
        EXPECT_EQ(c.value, sess->sessGetUint8(sess, c.id)) << "attribute " << (int)c.id;
    EXPECT_EQ(512, sess->sessGetUint16(sess, SATTR_ITEMLIMIT));

    sess->sessFillSCBadmin(sess, '*', '?', 1);
    EXPECT_EQ('*', sess->sessGetChar(sess, SATTR_MATCHALL));
    EXPECT_EQ('?', sess->sessGetChar(sess, SATTR_MATCHONE));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ADMINSETTING));

    sess->sessFillSCBsignonE(sess, 300);
    EXPECT_EQ(300u, sess->sessGetUint32(sess, SATTR_DATACONFIRM));

    sess->sessFillSCBstartUp(sess, "srv.example", 1500, "NODEA", 1, 1, "en_US");
    EXPECT_STREQ("srv.example", sess->sessGetString(sess, SATTR_SERVERADDRESS));
    EXPECT_EQ(1500u, sess->sessGetServerPort(sess));
    EXPECT_STREQ("NODEA", sess->sessGetString(sess, SATTR_NODENAME));
    EXPECT_STREQ("NODEA", sess->sessGetString(sess, SATTR_ACCESSNODE));
    EXPECT_EQ(1u, sess->sessGetBool(sess, SATTR_LARGEBUFFERS));
    EXPECT_STREQ("en_US", sess->sessGetString(sess, SATTR_LANGUAGE));
}

TEST_F(SessTest, StatesSetByNumberDriveTheStateTests)
{
    sess->sessSetUint8(sess, SATTR_STATE, sSignedOn);
    EXPECT_EQ(sSignedOn, sess->sessGetUint8(sess, SATTR_STATE));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
    EXPECT_FALSE(sess->sessIsOpened(sess));
    sess->sessSetOpenState(sess);
    EXPECT_TRUE(sess->sessIsOpened(sess));
}

TEST_F(SessTest, PoolCopiesAndFixedFieldsOfTexts)
{
    char address[] = "server.one";
    sess->sessSetString(sess, SATTR_SERVERADDRESS, address);
    char *copy = sess->sessGetString(sess, SATTR_SERVERADDRESS);
    EXPECT_NE(address, copy);
    EXPECT_STREQ("server.one", copy);
    address[0] = 'X';
    EXPECT_STREQ("server.one", copy);
    sess->sessSetString(sess, SATTR_SERVERADDRESS, nullptr);
    EXPECT_STREQ("server.one", sess->sessGetString(sess, SATTR_SERVERADDRESS));

    // Node and owner set their access twins; the twins then change alone.
    sess->sessSetString(sess, SATTR_NODENAME, "ALPHA");
    EXPECT_STREQ("ALPHA", sess->sessGetString(sess, SATTR_ACCESSNODE));
    sess->sessSetString(sess, SATTR_ACCESSNODE, "BETA");
    EXPECT_STREQ("ALPHA", sess->sessGetString(sess, SATTR_NODENAME));
    EXPECT_STREQ("BETA", sess->sessGetString(sess, SATTR_ACCESSNODE));
    sess->sessSetString(sess, SATTR_OWNER, "alice");
    EXPECT_STREQ("alice", sess->sessGetString(sess, SATTR_ACCESSOWNER));
    sess->sessSetString(sess, SATTR_OWNER, "");
    EXPECT_STREQ("", sess->sessGetString(sess, SATTR_OWNER));

    // Fixed fields keep what fits: 32, 64 and 16 characters.
    std::string longText(100, 'n');
    sess->sessSetString(sess, SATTR_SERVERTYPE, longText.c_str());
    sess->sessSetString(sess, SATTR_SERVERNAME, longText.c_str());
    sess->sessSetString(sess, SATTR_SIGNONNAME, longText.c_str());
    EXPECT_EQ(32u, strlen(sess->sessGetString(sess, SATTR_SERVERTYPE)));
    EXPECT_EQ(64u, strlen(sess->sessGetString(sess, SATTR_SERVERNAME)));
    EXPECT_EQ(16u, strlen(sess->sessGetString(sess, SATTR_SIGNONNAME)));

    strcpy(sess->sessGetCharP(sess, SATTR_TEXT), "free text");
    EXPECT_STREQ("free text", sess->scb->text3);
}

TEST_F(SessTest, DatesPointersAndLevels)
{
    nfDate d = {{0x07, 0xE6}, 12, 31, 23, 59, 58};
    sess->sessSetDate(sess, SATTR_SERVERDATE, d);
    nfDate out;
    EXPECT_EQ(0, memcmp(&d, sess->sessGetDate(&out, sess, SATTR_SERVERDATE), sizeof(d)));
    memset(&out, 0xFF, sizeof(out));
    sess->sessGetDate(&out, sess, 99);
    const nfDate zero = {};
    EXPECT_EQ(0, memcmp(&zero, &out, sizeof(out)));

    int marker;
    sess->sessSetVoid(sess, SATTR_SCHEDULERP, &marker);
    EXPECT_EQ(&marker, sess->sessGetVoid(sess, SATTR_SCHEDULERP));
    EXPECT_EQ(nullptr, sess->sessGetVoid(sess, 3));

    uint16 v, r, l, s;
    sess->sessSetServerLevel(sess, 3, 1, 0, 6);
    sess->sessGetServerLevel(sess, &v, &r, &l, &s);
    EXPECT_EQ(3, v);
    EXPECT_EQ(1, r);
    EXPECT_EQ(0, l);
    EXPECT_EQ(6, s);

    const uint8 key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sess->sessSetSessKey(sess, key);
    EXPECT_EQ(0, memcmp(key, sess->sessGetSessKey(sess), 8));
}

// Bit n is mask 0x80 >> (n % 8) of byte n / 8, for every bit of the server map.
TEST_F(SessTest, FunctionMapBitsFollowTheWireNumbering)
{
    for (int n = 0; n < 128; n++) {
        uint8 map[16] = {};
        map[n / 8] = (uint8)(0x80 >> (n % 8));
        sess->sessCopyFuncMap(sess, map);
        for (int m = 0; m < 128; m++)
            ASSERT_EQ(m == n, sess->sessTestFuncMap(sess, (uint8)m) != 0) << "set " << n << " test " << m;
    }
    uint8 all[16];
    memset(all, 0xFF, sizeof(all));
    sess->sessCopyFuncMap(sess, all);
    EXPECT_FALSE(sess->sessTestFuncMap(sess, 128));
    EXPECT_FALSE(sess->sessTestFuncMap(sess, 255));

    // The client map loses bit 7 (large buffers) as the sign-on does; a bit past the map is ignored.
    sess->sessResetClientFuncMap(sess, 7);
    sess->sessResetClientFuncMap(sess, 200);
    const uint8 *client = reinterpret_cast<const uint8 *>(sess->sessGetString(sess, SATTR_CLIENTMAP));
    EXPECT_EQ(0xDE, client[0]);
    EXPECT_EQ(0xC0, client[1]);
}

TEST_F(SessTest, EventVectorCoversEvents14000To14999)
{
    uint8 ones[125];
    memset(ones, 0xFF, sizeof(ones));
    sess->sessSetEventVector(sess, ones, 125);
    EXPECT_TRUE(sess->sessTestEventVector(sess, 14000));
    EXPECT_TRUE(sess->sessTestEventVector(sess, 14999));
    EXPECT_FALSE(sess->sessTestEventVector(sess, 13999));
    EXPECT_FALSE(sess->sessTestEventVector(sess, 15000));

    uint8 ends[125] = {};
    ends[0] = 0x80;
    ends[124] = 0x01;
    sess->sessSetEventVector(sess, ends, 125);
    EXPECT_TRUE(sess->sessTestEventVector(sess, 14000));
    EXPECT_FALSE(sess->sessTestEventVector(sess, 14001));
    EXPECT_FALSE(sess->sessTestEventVector(sess, 14998));
    EXPECT_TRUE(sess->sessTestEventVector(sess, 14999));

    // A vector of the wrong size is not taken: all events off.
    sess->sessSetEventVector(sess, ones, 124);
    for (int e = 14000; e <= 14999; e++)
        ASSERT_FALSE(sess->sessTestEventVector(sess, (uint16)e)) << e;
}

TEST_F(SessTest, PasswordIsUpperCasedCutAndZeroed)
{
    sess->sessSetBool(sess, SATTR_STOREDPSWD, 1);
    sess->sessSetPassword(sess, "secret1");
    EXPECT_STREQ("SECRET1", sess->sessGetPasswordAddr(sess));
    std::string longPw(70, 'p');
    sess->sessSetPassword(sess, longPw.c_str());
    EXPECT_EQ(std::string(64, 'P'), sess->sessGetPasswordAddr(sess));

    sess->sessClearPassword(sess);
    const char zeros[SESS_PASSWORD_SIZE] = {};
    EXPECT_EQ(0, memcmp(zeros, sess->sessGetPasswordAddr(sess), SESS_PASSWORD_SIZE));
    EXPECT_EQ(0u, sess->sessGetBool(sess, SATTR_STOREDPSWD));
}

TEST_F(SessTest, AnUnknownAttributeNumberIsAProgrammingError)
{
    EXPECT_DEATH(sess->sessGetUint8(sess, 99), "");
    EXPECT_DEATH(sess->sessSetBool(sess, SATTR_AGENTNEEDED, 1), "");
}

} // namespace
