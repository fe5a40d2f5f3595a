// libApiHV's file spaces, access rules, object update and delete against a stand-in server of each test's own: what is registered, granted or changed reads back as given, and the limits and refusals of each call.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "api/hvkapi.h"
#include "test/e2e/apie2e.h"

using namespace apie2e;

namespace {

const char kPassword[] = "Osprey71";

ApiObjName objName(const char *fs, const char *hl, const char *ll)
{
    ApiObjName n;
    memset(&n, 0, sizeof(n));
    snprintf(n.fs, sizeof(n.fs), "%s", fs);
    snprintf(n.hl, sizeof(n.hl), "%s", hl);
    snprintf(n.ll, sizeof(n.ll), "%s", ll);
    n.objType = HVK_OBJ_FILE;
    return n;
}

std::string hexOf(const std::string &s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class ApiAdminE2E : public ::testing::Test {
protected:
    std::string dir;
    Server server;
    uint32_t handle = 0;

    void SetUp() override
    {
        dir = makeCaseDir("apiadm");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(server.start(dir)) << readFile(dir + "/server.log");
        std::ofstream(dir + "/hvk.sys") << "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT "
                                        << server.port
                                        << "\nNODENAME NODE1\nPASSWORDACCESS prompt\n";
        std::ofstream(dir + "/hvk.opt") << "SERVERNAME TEST\nTRACEFILE " << dir
                                         << "/trace.txt\nTRACEFLAGS API\n";
        useCaseDir(dir);
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", kPassword}).status);
    }

    void TearDown() override
    {
        if (handle != 0)
            hvkTerminate(handle);
        hvkCleanUp(0);
        server.stop();
        EXPECT_TRUE(endCaseDir(dir, HasFailure()));
    }

    int16_t init()
    {
        if (handle != 0)
            hvkTerminate(handle);
        handle = 0;
        return hvkInit(&handle, nullptr, nullptr, nullptr, kPassword, nullptr, nullptr, nullptr);
    }

    int16_t registerFS(const char *name, const char *type, const std::string &info)
    {
        ApiRegFSData reg;
        memset(&reg, 0, sizeof(reg));
        reg.version = 1;
        reg.fsName = const_cast<char *>(name);
        reg.fsType = const_cast<char *>(type);
        reg.occupancy = {1, 2};
        reg.capacity = {3, 4};
        reg.fsInfoLength = (uint16_t)info.size();
        memcpy(reg.fsInfo, info.data(), std::min(info.size(), sizeof(reg.fsInfo)));
        return hvkRegisterFS(handle, &reg);
    }

    int16_t updateFS(const char *name, const char *type, const std::string &info, uint32_t action)
    {
        ApiUpdFSData upd;
        memset(&upd, 0, sizeof(upd));
        upd.version = 1;
        upd.fsType = const_cast<char *>(type);
        upd.occupancy = {0, 77};
        upd.capacity = {0, 88};
        upd.fsInfoLength = (uint16_t)info.size();
        memcpy(upd.fsInfo, info.data(), std::min(info.size(), sizeof(upd.fsInfo)));
        return hvkUpdateFS(handle, const_cast<char *>(name), &upd, action);
    }

    // The file spaces a pattern lists, in records of that version.
    std::vector<ApiFSQryResp> queryFS(const char *pattern, uint16_t version, int16_t *last)
    {
        ApiFSQry q{1, const_cast<char *>(pattern)};
        std::vector<ApiFSQryResp> out;
        EXPECT_EQ(0, hvkBeginQuery(handle, HVK_QRY_FILESPACE, &q));
        for (;;) {
            ApiFSQryResp r;
            memset(&r, 0x5A, sizeof(r));
            r.version = version;
            DataBlk blk{};
            blk.version = 1;
            blk.bufferLen = sizeof(r);
            blk.bufferPtr = reinterpret_cast<char *>(&r);
            *last = hvkGetNextQObj(handle, &blk);
            if (*last != HVK_RC_MORE_DATA)
                break;
            EXPECT_EQ(version == 1 ? 1580u : 1596u, blk.numBytes);
            out.push_back(r);
        }
        EXPECT_EQ(0, hvkEndQuery(handle));
        return out;
    }

    ApiFSQryResp oneFS(const char *name, uint16_t version)
    {
        int16_t last = 0;
        std::vector<ApiFSQryResp> got = queryFS(name, version, &last);
        EXPECT_EQ(HVK_RC_FINISHED, last);
        EXPECT_EQ(1u, got.size()) << name;
        ApiFSQryResp empty{};
        return got.empty() ? empty : got[0];
    }

    void sendBackup(const char *fs, const char *hl, const char *ll, const char *info,
                    bool archive = false)
    {
        ApiObjName name = objName(fs, hl, ll);
        const uint8_t type = archive ? HVK_SEND_ARCHIVE : HVK_SEND_BACKUP;
        ApiMcBindKey key{};
        key.version = 1;
        ASSERT_EQ(0, hvkBindMC(handle, &name, type, &key));
        ASSERT_EQ(0, hvkBeginTxn(handle));
        ApiObjAttr attr{};
        attr.version = 1;
        attr.sizeEstimate = {0, 4};
        attr.objInfoLength = (uint16_t)strlen(info);
        attr.objInfo = const_cast<char *>(info);
        ApiSndArchiveData arch{HVK_ARCHDATA_VERSION, const_cast<char *>("d")};
        ASSERT_EQ(0, hvkSendObj(handle, type, &arch, &name, &attr, nullptr));
        DataBlk blk{};
        blk.version = 1;
        blk.bufferLen = 4;
        blk.bufferPtr = const_cast<char *>("data");
        ASSERT_EQ(0, hvkSendData(handle, &blk));
        ASSERT_EQ(0, hvkEndSendObj(handle));
        uint16_t reason = 0;
        ASSERT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    }

    std::vector<ApiAccessRule> rules(int16_t *rc, uint16_t *capacity = nullptr)
    {
        ApiAccessRule *list = nullptr;
        uint16_t count = 99;
        *rc = hvkQueryAccess(handle, &list, &count);
        std::vector<ApiAccessRule> out;
        if (*rc != 0)
            return out;
        EXPECT_NE(nullptr, list);
        if (list != nullptr && capacity != nullptr)
            memcpy(capacity, reinterpret_cast<char *>(list) - 4, sizeof(*capacity));
        for (uint16_t i = 0; i < count; i++)
            out.push_back(list[i]);
        return out;
    }
};

TEST_F(ApiAdminE2E, FileSpaceInformationAndTypeLimits)
{
    ASSERT_EQ(0, init());
    const std::string info480(480, 'r'), info500(500, 'u');
    EXPECT_EQ(0, registerFS("/fs480", "T", info480));
    EXPECT_EQ(2106, registerFS("/fs481", "T", std::string(481, 'r')));
    EXPECT_EQ(0, registerFS("/type27", std::string(27, 'Y').c_str(), "i"));
    EXPECT_EQ(2106, registerFS("/type28", std::string(28, 'Y').c_str(), "i"));
    EXPECT_EQ(2027, registerFS("", "T", ""));
    EXPECT_EQ(2016, registerFS("nofs", "T", ""));

    ApiFSQryResp r = oneFS("/fs480", 1);
    EXPECT_STREQ("/fs480", r.fsName);
    EXPECT_STREQ("T", r.fsType);
    EXPECT_EQ(std::string(info480), std::string(r.fsInfo, r.fsInfoLength));
    EXPECT_EQ(1u, r.occupancy.hi);
    EXPECT_EQ(2u, r.occupancy.lo);
    EXPECT_EQ(4u, r.capacity.lo);
    r = oneFS("/fs480", 2);
    EXPECT_STREQ("API:T", r.fsType);
    EXPECT_EQ(480, r.fsInfoLength);
    EXPECT_EQ(std::string(27, 'Y'), oneFS("/type27", 1).fsType);
    int16_t last = 0;
    EXPECT_TRUE(queryFS("/type28", 1, &last).empty());
    EXPECT_EQ(2, last);

    EXPECT_EQ(0, updateFS("/fs480", nullptr, info500, HVK_FSUPD_INFO | HVK_FSUPD_OCCUPANCY));
    r = oneFS("/fs480", 1);
    EXPECT_EQ(info500, std::string(r.fsInfo, r.fsInfoLength));
    EXPECT_STREQ("T", r.fsType);
    EXPECT_EQ(2106, updateFS("/fs480", nullptr, std::string(501, 'u'), HVK_FSUPD_INFO));
    // Without the information bit its length is not looked at.
    EXPECT_EQ(0, updateFS("/fs480", "CHANGED", std::string(501, 'u'), HVK_FSUPD_TYPE));
    // A type set by an update has no prefix: a version-1 answer gives it whole.
    r = oneFS("/fs480", 1);
    EXPECT_STREQ("CHANGED", r.fsType);
    EXPECT_EQ(info500, std::string(r.fsInfo, r.fsInfoLength));
    EXPECT_EQ(2012, updateFS("/fs480", nullptr, "", 0x01));
    EXPECT_EQ(2061, updateFS("/nosuch", nullptr, "", HVK_FSUPD_TYPE));
}

TEST_F(ApiAdminE2E, RegistrationsStayInStep)
{
    ASSERT_EQ(0, init());
    EXPECT_EQ(0, registerFS("/pab", "T", "b"));
    EXPECT_EQ(0, registerFS("/pac", "T", "c"));
    // The check query of a pattern name lists three file spaces: all are read.
    EXPECT_EQ(0, registerFS("/pa*", "T", "star"));
    int16_t last = 0;
    EXPECT_EQ(3u, queryFS("/pa*", 1, &last).size());
    EXPECT_EQ(HVK_RC_FINISHED, last);
    // Already registered: nothing is sent and the handle goes on as committed.
    EXPECT_EQ(2062, registerFS("/pab", "T", "again"));
    EXPECT_EQ(0, hvkBeginTxn(handle));
    uint16_t reason;
    EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    EXPECT_EQ("b", std::string(oneFS("/pab", 1).fsInfo, 1));

    const int16_t expectRepo = geteuid() == 0 ? 2015 : 2300;
    EXPECT_EQ(expectRepo, hvkDeleteFS(handle, const_cast<char *>("/pab"), 12));
    EXPECT_EQ(geteuid() == 0 ? 2060 : 2300, hvkDeleteFS(handle, const_cast<char *>("/none"), 1));
    if (geteuid() == 0) {
        EXPECT_EQ(0, hvkDeleteFS(handle, const_cast<char *>("/pac"), HVK_REPOS_ALL));
        EXPECT_EQ(2u, queryFS("/pa*", 1, &last).size());
    }
}

TEST_F(ApiAdminE2E, AccessRules)
{
    ASSERT_EQ(0, init());
    ASSERT_EQ(0, registerFS("/apifs", "T", ""));
    sendBackup("/apifs", "/dir", "/obj", "");
    int16_t rc;
    // No rule yet: an empty list, not a failure.
    EXPECT_TRUE(rules(&rc).empty());
    EXPECT_EQ(0, rc);

    ApiObjName whole = objName("*", "", "");
    char node[] = "OTHER", owner[] = "root", someone[] = "someone", empty[] = "";
    EXPECT_EQ(0, hvkSetAccess(handle, HVK_ACCESS_BACKUP, &whole, node, owner));
    EXPECT_STREQ("", owner);
    std::vector<ApiAccessRule> got = rules(&rc);
    ASSERT_EQ(0, rc);
    ASSERT_EQ(1u, got.size());
    EXPECT_STREQ("OTHER", got[0].node);
    EXPECT_STREQ("root", got[0].owner);
    EXPECT_STREQ("", got[0].objName.fs);
    EXPECT_STREQ("*", got[0].objName.hl);
    EXPECT_STREQ("", got[0].objName.ll);
    EXPECT_EQ(1, got[0].version);
    EXPECT_EQ(0, got[0].objName.objType);
    EXPECT_EQ((uint32_t)HVK_ACCESS_BACKUP, got[0].accessType);
    // The server holds an empty user for it.
    EXPECT_NE(std::string::npos, readFile(server.verbLog).find("name=AuthDef"));

    ApiObjName dir = objName("/apifs", "/dir", "/*");
    ApiObjName none = objName("/apifs", "/none", "/*");
    EXPECT_EQ(2110, hvkSetAccess(handle, 2, &dir, node, someone));
    EXPECT_EQ(2114, hvkSetAccess(handle, HVK_ACCESS_BACKUP, &dir, empty, someone));
    EXPECT_EQ(2112, hvkSetAccess(handle, HVK_ACCESS_BACKUP, &none, node, someone));
    EXPECT_EQ(2113, hvkSetAccess(handle, HVK_ACCESS_ARCHIVE, &dir, node, someone));
    ApiObjName unknown = objName("/nofs", "/dir", "/*");
    EXPECT_EQ(124, hvkSetAccess(handle, HVK_ACCESS_BACKUP, &unknown, node, someone));

    // Eleven rules: the array grows once, from 10 to 15.
    for (int i = 0; i < 10; i++) {
        char n[16];
        snprintf(n, sizeof(n), "NODE%02d", i);
        ASSERT_EQ(0, hvkSetAccess(handle, HVK_ACCESS_BACKUP, &dir, n, someone)) << i;
    }
    uint16_t capacity = 0;
    got = rules(&rc, &capacity);
    ASSERT_EQ(0, rc);
    ASSERT_EQ(11u, got.size());
    EXPECT_EQ(15, capacity);
    const ApiAccessRule &r = got.back();
    EXPECT_STREQ("/apifs", r.objName.fs);
    EXPECT_STREQ("/dir", r.objName.hl);
    EXPECT_STREQ("/*", r.objName.ll);
    EXPECT_STREQ("someone", r.owner);

    EXPECT_EQ(0, hvkDeleteAccess(handle, got[0].ruleNumber));
    got = rules(&rc);
    EXPECT_EQ(10u, got.size());
    for (const ApiAccessRule &rule : got)
        EXPECT_STRNE("OTHER", rule.node);
}

TEST_F(ApiAdminE2E, UpdateObject)
{
    ASSERT_EQ(0, init());
    ASSERT_EQ(0, registerFS("/apifs", "T", ""));
    sendBackup("/apifs", "/dir", "/obj", "old information");
    ApiObjName name = objName("/apifs", "/dir", "/obj");
    ApiObjAttr attr{};
    attr.version = 1;
    snprintf(attr.owner, sizeof(attr.owner), "newowner");
    const char info[] = "NEWINFO";
    attr.objInfoLength = sizeof(info) - 1;
    attr.objInfo = const_cast<char *>(info);
    EXPECT_EQ(2022, hvkUpdateObj(handle, HVK_SEND_ARCHIVE, nullptr, &name, &attr, HVK_UPD_INFO));
    const size_t queriesBefore = readFile(server.verbLog).find("name=BackQry");
    EXPECT_EQ(std::string::npos, queriesBefore);
    EXPECT_EQ(2012, hvkUpdateObj(handle, HVK_SEND_BACKUP, nullptr, &name, &attr, 4));
    // The action is looked at after the query.
    EXPECT_NE(std::string::npos, readFile(server.verbLog).find("name=BackQry"));
    EXPECT_EQ(0, hvkUpdateObj(handle, HVK_SEND_BACKUP, nullptr, &name, &attr,
                              HVK_UPD_OWNER | HVK_UPD_INFO));
    // The active version's size estimate came back into the caller's record.
    EXPECT_EQ(4u, attr.sizeEstimate.lo);
    const std::string dump = server.ctl({"dump"}).out;
    EXPECT_NE(std::string::npos, dump.find("owner=\"newowner\"")) << dump;
    EXPECT_NE(std::string::npos, dump.find(hexOf("NEWI"))) << dump;

    // No active version: the query finds nothing and the update still goes out.
    ApiObjName never = objName("/apifs", "/dir", "/never");
    const std::string before = readFile(server.verbLog);
    const int16_t rc = hvkUpdateObj(handle, HVK_SEND_BACKUP, nullptr, &never, &attr, HVK_UPD_INFO);
    const std::string after = readFile(server.verbLog).substr(before.size());
    EXPECT_NE(std::string::npos, after.find("name=BackUpd")) << rc;
    // The handle is idle again either way.
    EXPECT_EQ(0, hvkBeginTxn(handle));
    uint16_t reason;
    EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
}

TEST_F(ApiAdminE2E, DeleteObjects)
{
    ASSERT_EQ(0, server.ctl({"knob", "max-items", "3"}).status);
    ASSERT_EQ(0, init());
    ASSERT_EQ(0, registerFS("/apifs", "T", ""));
    sendBackup("/apifs", "/dir", "/back", "");
    sendBackup("/apifs", "/dir", "/arch", "", true);
    ApiObjName back = objName("/apifs", "/dir", "/back");
    ApiDelInfo del;
    memset(&del, 0, sizeof(del));
    del.backInfo.version = 1;
    del.backInfo.objNameP = &back;
    del.backInfo.copyGroup = 0;
    EXPECT_EQ(HVK_RC_OUT_OF_SEQUENCE, hvkDeleteObj(handle, HVK_DEL_BACKUP, del));

    // The copy group and the archive id come from the queries.
    ApiBackQry bq{};
    bq.version = 1;
    bq.objName = &back;
    bq.objState = HVK_STATE_ACTIVE;
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    ApiBackQryResp br{};
    br.version = 2;
    DataBlk blk{};
    blk.version = 1;
    blk.bufferLen = sizeof(br);
    blk.bufferPtr = reinterpret_cast<char *>(&br);
    ASSERT_EQ(HVK_RC_MORE_DATA, hvkGetNextQObj(handle, &blk));
    ASSERT_EQ(0, hvkEndQuery(handle));
    ApiObjName arch = objName("/apifs", "/dir", "/arch");
    ApiArchQry aq{};
    aq.version = 1;
    aq.objName = &arch;
    aq.insDateUpperBound.year = 65535;
    aq.expDateUpperBound.year = 65535;
    aq.descr = const_cast<char *>("*");
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_ARCHIVE, &aq));
    ApiArchQryResp ar{};
    ar.version = 2;
    blk.bufferLen = sizeof(ar);
    blk.bufferPtr = reinterpret_cast<char *>(&ar);
    ASSERT_EQ(HVK_RC_MORE_DATA, hvkGetNextQObj(handle, &blk));
    ASSERT_EQ(0, hvkEndQuery(handle));

    ASSERT_EQ(0, hvkBeginTxn(handle));
    EXPECT_EQ(2081, hvkDeleteObj(handle, HVK_DEL_BACKUP, del));
    EXPECT_EQ(2023, hvkDeleteObj(handle, 7, del));
    del.backInfo.copyGroup = br.copyGroup;
    EXPECT_EQ(0, hvkDeleteObj(handle, HVK_DEL_BACKUP, del));
    ApiDelInfo adel;
    memset(&adel, 0, sizeof(adel));
    adel.archInfo.version = 1;
    adel.archInfo.objId = ar.objId;
    EXPECT_EQ(0, hvkDeleteObj(handle, HVK_DEL_ARCHIVE, adel));
    // Two deletes count as two of the transaction's three items: one object still fits.
    ApiObjName more = objName("/apifs", "/dir", "/more");
    ApiMcBindKey key{};
    key.version = 1;
    ASSERT_EQ(0, hvkBindMC(handle, &more, HVK_SEND_BACKUP, &key));
    ApiObjAttr attr{};
    attr.version = 1;
    EXPECT_EQ(0, hvkSendObj(handle, HVK_SEND_BACKUP, nullptr, &more, &attr, nullptr));
    EXPECT_EQ(0, hvkEndSendObj(handle));
    ApiObjName last = objName("/apifs", "/dir", "/last");
    ASSERT_EQ(0, hvkBindMC(handle, &last, HVK_SEND_BACKUP, &key));
    EXPECT_EQ(2070, hvkSendObj(handle, HVK_SEND_BACKUP, nullptr, &last, &attr, nullptr));
    uint16_t reason = 0;
    EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    const std::string dump = server.ctl({"dump"}).out;
    EXPECT_EQ(std::string::npos, dump.find("/dir/ arch")) << dump;
    EXPECT_NE(std::string::npos, dump.find("/dir/ more")) << dump;
}

TEST_F(ApiAdminE2E, ManagementClasses)
{
    ASSERT_EQ(0, init());
    auto next = [&](ApiMCQryRespDetail &rec, uint32_t size, uint32_t *numBytes) {
        memset(&rec, 0x5A, sizeof(rec));
        rec.version = 1;
        DataBlk blk{};
        blk.version = 1;
        blk.bufferLen = size;
        blk.bufferPtr = reinterpret_cast<char *>(&rec);
        int16_t rc = hvkGetNextQObj(handle, &blk);
        *numBytes = blk.numBytes;
        return rc;
    };
    // Every class, in name order, with details.
    char all[1] = "";
    ApiMCQry q{1, all, 1};
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_MGMTCLASS, &q));
    ApiMCQryRespDetail rec;
    uint32_t n = 0;
    std::vector<std::string> names;
    int16_t rc;
    while ((rc = next(rec, sizeof(rec), &n)) == HVK_RC_MORE_DATA) {
        EXPECT_EQ(436u, n);
        names.push_back(rec.className);
        if (names.back() == "ARCHONLY") {
            // No backup copy group: its part stays zero.
            const ApiBackCGDetail zero{};
            EXPECT_EQ(0, memcmp(&zero, &rec.backDet, sizeof(zero)));
            EXPECT_STREQ("STANDARD", rec.archDet.cgName);
            EXPECT_STREQ("ARCHIVEPOOL", rec.archDet.destination);
        }
        if (names.back() == "STANDARD") {
            EXPECT_STREQ("BACKUPPOOL", rec.backDet.destination);
            EXPECT_EQ(2, rec.backDet.verDataExst);
            EXPECT_EQ(2, rec.backDet.serialization);
            EXPECT_EQ(1, rec.backDet.mode);
        }
    }
    EXPECT_EQ(HVK_RC_FINISHED, rc);
    EXPECT_EQ((std::vector<std::string>{"ARCHONLY", "BIGFILES", "STANDARD"}), names);
    EXPECT_EQ(HVK_RC_FINISHED, next(rec, sizeof(rec), &n));
    EXPECT_EQ(0, hvkEndQuery(handle));

    // One class by a lower-case name: upper-cased in the caller's text, once; detail 2 is basic.
    char one[] = "bigFiles";
    ApiMCQry q1{1, one, 2};
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_MGMTCLASS, &q1));
    EXPECT_STREQ("BIGFILES", one);
    EXPECT_EQ(2210, next(rec, 289, &n));
    EXPECT_EQ(HVK_RC_MORE_DATA, next(rec, 290, &n));
    EXPECT_EQ(290u, n);
    EXPECT_STREQ("BIGFILES", rec.className);
    EXPECT_EQ(0x5A, reinterpret_cast<unsigned char *>(&rec)[290]);
    EXPECT_EQ(HVK_RC_FINISHED, next(rec, 290, &n));
    EXPECT_EQ(0, hvkEndQuery(handle));

    char unknown[] = "nosuch";
    ApiMCQry q2{1, unknown, 1};
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_MGMTCLASS, &q2));
    EXPECT_EQ(2025, next(rec, sizeof(rec), &n));
    EXPECT_EQ(0, hvkEndQuery(handle));

    // The sample lists the same classes.
    hvkTerminate(handle);
    handle = 0;
    std::ofstream(dir + "/pw") << kPassword << "\n";
    std::string cmd = quote(API_MCQUERY_BIN) + " -detail -pwfile=" + quote(dir + "/pw") + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, got);
    EXPECT_EQ(0, pclose(p)) << out;
    const size_t a = out.find("ARCHONLY "), b = out.find("BIGFILES "), c = out.find("STANDARD ");
    EXPECT_TRUE(a != std::string::npos && a < b && b < c && c != std::string::npos) << out;
    EXPECT_NE(std::string::npos, out.find("archive copy group STANDARD, destination BIGARCHPOOL"))
        << out;
}

// The sample of the whole round trip, against this test's server.
TEST_F(ApiAdminE2E, RoundTripSample)
{
    std::ofstream(dir + "/hvk.sys", std::ios::app) << "COMPRESSION yes\nLARGECOMMBUFFERS yes\n";
    // No trace: two million one-byte reads would each write a line.
    std::ofstream(dir + "/hvk.opt") << "SERVERNAME TEST\n";
    std::ofstream(dir + "/pw") << kPassword << "\n";
    std::string cmd = quote(API_ROUNDTRIP_BIN) + " -pwfile=" + quote(dir + "/pw") + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, got);
    EXPECT_EQ(0, pclose(p)) << out;
    for (int step = 1; step <= 7; step++)
        EXPECT_NE(std::string::npos, out.find("step " + std::to_string(step) + ":")) << out;
    EXPECT_EQ(std::string::npos, out.find("FAILED")) << out;
    // Compressed and over extended verbs, as the system file says.
    const std::string log = readFile(server.verbLog);
    EXPECT_NE(std::string::npos, log.find("name=ExtendedData"));
}

}  // namespace
