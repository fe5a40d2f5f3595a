// The query-answer readers over crafted verbs: the fields they deliver, the delimiter move, the attribute forms, and every length or offset that leaves the verb or its target refused.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "api/apisend.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cuverbs.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

namespace {

using Bytes = std::vector<uint8>;

Bytes gVerb;

RetCode scriptedRecv(Sess_o *, uint8 *buffer, uint32 capacity)
{
    if (gVerb.empty() || gVerb.size() > capacity)
        return RC_COMM_FAILED;
    memcpy(buffer, gVerb.data(), gVerb.size());
    return 0;
}

// The fields of one answer verb; the data area holds path, name, owner, description and the
// attribute block in that order.
struct Answer {
    uint8 code = VB_BackQryResp;
    std::string hl = "/dir/", ll = "file", owner = "ann", descr = "";
    Bytes attr = {5, 5, 20, 0, 3, 12, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0, 'x', 'y', 'z'};
};

struct Layout {
    uint32 dataStart, hl, ll, owner, restore, words, state, ins, descr, attr;
};
Layout layoutOf(uint8 code)
{
    switch (code) {
    case VB_ArchQryResp: return {69, 9, 13, 25, 37, 2, 0, 46, 60, 65};
    case VB_ArchQryRespEnhanced2: return {97, 9, 13, 25, 37, 5, 0, 58, 72, 77};
    case VB_BackQryRespEnhanced2: return {94, 9, 13, 25, 37, 5, 58, 59, 0, 74};
    case VB_BackActiveQryResp: return {36, 4, 8, 20, 0, 0, 0, 24, 0, 32};
    default: return {66, 9, 13, 25, 37, 2, 46, 47, 0, 62};
    }
}

Bytes build(const Answer &a)
{
    const Layout l = layoutOf(a.code);
    Bytes v(l.dataStart, 0);
    auto item = [&](uint32 pairAt, const std::string &s) {
        SetTwo(&v[pairAt], (uint16)(v.size() - l.dataStart));
        SetTwo(&v[pairAt + 2], (uint16)s.size());
        v.insert(v.end(), s.begin(), s.end());
    };
    if (a.code != VB_BackActiveQryResp) {
        SetFour(&v[4], 7);       // file-space id
        v[8] = 1;                // object type
    }
    item(l.hl, a.hl);
    item(l.ll, a.ll);
    item(l.owner, a.owner);
    if (l.descr != 0)
        item(l.descr, a.descr);
    for (uint32 w = 0; w < l.words; w++)
        SetFour(&v[l.restore + 4 * w], 100 + w);
    if (l.state != 0)
        v[l.state] = 2;
    v[l.ins] = 0x07;
    v[l.ins + 1] = 0xEA;         // 2026
    v[l.ins + 2] = 12;
    v[l.ins + 3] = 29;
    SetTwo(&v[l.attr], (uint16)(v.size() - l.dataStart));
    v.insert(v.end(), a.attr.begin(), a.attr.end());
    SetTwo(&v[0], (uint16)v.size());
    v[2] = a.code;
    v[3] = VB_MAGIC;
    return v;
}

class ApiReaders : public ::testing::Test {
protected:
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    uint32 fsID = 0;
    char path[HVK_HL_SIZE], name[HVK_LL_SIZE], descr[256];
    uint8 info[256];
    ApiQryObjInfo objInfo{};
    ApiQryObjRec objRec{};
    ApiQryServerAttr attr{};
    hvBool_t ended = bFalse;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        opt = new_optionObject(ctCLAPI, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessRecvVerb = scriptedRecv;
    }
    void TearDown() override
    {
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        gVerb.clear();
    }

    int16 read(const Bytes &verb, bool archive)
    {
        gVerb = verb;
        memset(path, 0x5A, sizeof(path));
        memset(name, 0x5A, sizeof(name));
        memset(descr, 0x5A, sizeof(descr));
        objInfo = {0, info, 0};
        objRec = {};
        attr = {};
        ended = bFalse;
        return archive ? apicuGetArchQryResp(sess, &fsID, path, name, &objInfo, &objRec, descr,
                                             &attr, &ended)
                       : apicuGetBackQryResp(sess, &fsID, path, name, &objInfo, &objRec, &attr,
                                             &ended);
    }
};

TEST_F(ApiReaders, EveryAnswerCodeDeliversItsFields)
{
    for (uint8 code : {VB_BackQryResp, VB_BackQryRespEnhanced2, VB_ArchQryResp,
                       VB_ArchQryRespEnhanced2, VB_BackActiveQryResp}) {
        SCOPED_TRACE((int)code);
        const bool archive = code == VB_ArchQryResp || code == VB_ArchQryRespEnhanced2;
        Answer a;
        a.code = code;
        a.descr = archive ? "kept" : "";
        ASSERT_EQ(0, read(build(a), archive));
        EXPECT_FALSE(ended);
        EXPECT_STREQ("/dir", path);
        EXPECT_STREQ("/file", name);
        EXPECT_STREQ("ann", attr.owner);
        EXPECT_EQ(3, objInfo.length);
        EXPECT_EQ(0, memcmp(info, "xyz", 3));
        EXPECT_EQ(0x100000002ull, objInfo.sizeEstimate);
        EXPECT_EQ(0x100000002ull, attr.sizeEstimate);
        EXPECT_EQ(2026, GetTwo(attr.date.year));
        if (code == VB_BackActiveQryResp)
            continue;
        EXPECT_EQ(7u, fsID);
        EXPECT_EQ(1, objRec.objType);
        EXPECT_EQ(archive ? HVK_STATE_ACTIVE : HVK_STATE_INACTIVE, objRec.objState);
        const Layout l = layoutOf(code);
        if (l.words == 5) {
            for (int w = 0; w < 5; w++)
                EXPECT_EQ(100u + (uint32)w, objRec.restoreOrder[w]);
            EXPECT_EQ((103ull << 32) | 104, objRec.objId);
        } else {
            EXPECT_EQ(0u, objRec.restoreOrder[0] | objRec.restoreOrder[1] | objRec.restoreOrder[2]);
            EXPECT_EQ(100u, objRec.restoreOrder[3]);
            EXPECT_EQ(101u, objRec.restoreOrder[4]);
            EXPECT_EQ((100ull << 32) | 101, objRec.objId);
        }
        if (archive) {
            EXPECT_STREQ("kept", descr);
        }
    }
}

// Fields that do not fit their targets or leave the verb give 136; nothing is written past a
// target.
TEST_F(ApiReaders, OversizedAndOutsideFieldsAreRefused)
{
    struct Case {
        const char *what;
        bool archive;
        std::function<void(Answer &)> change;
        std::function<void(Bytes &)> patch;
        int16 rc;
    };
    const Layout bl = layoutOf(VB_BackQryResp), al = layoutOf(VB_ArchQryResp);
    const std::vector<Case> cases = {
        {"path of 1024 after the move", false,
         [](Answer &a) { a.hl = std::string(1024, 'p') + "/"; }, nullptr, 0},
        {"path of 1025 after the move", false,
         [](Answer &a) { a.hl = std::string(1025, 'p') + "/"; }, nullptr, 136},
        {"path of 1025 without a delimiter", false,
         [](Answer &a) { a.hl = std::string(1025, 'p'); }, nullptr, 136},
        {"name of 255 after the move", false, [](Answer &a) { a.ll = std::string(255, 'n'); },
         nullptr, 0},
        {"name of 256 after the move", false, [](Answer &a) { a.ll = std::string(256, 'n'); },
         nullptr, 136},
        {"owner of 64", false, [](Answer &a) { a.owner = std::string(64, 'o'); }, nullptr, 0},
        {"owner of 65", false, [](Answer &a) { a.owner = std::string(65, 'o'); }, nullptr, 136},
        {"description of 255", true, [](Answer &a) { a.descr = std::string(255, 'd'); }, nullptr, 0},
        {"description of 256", true, [](Answer &a) { a.descr = std::string(256, 'd'); }, nullptr, 136},
        {"information of 256", false,
         [](Answer &a) {
             a.attr.resize(20);
             a.attr[3] = 1;
             a.attr[4] = 0;
             a.attr.insert(a.attr.end(), 256, 'i');
         },
         nullptr, 0},
        {"information of 257", false,
         [](Answer &a) {
             a.attr.resize(20);
             a.attr[3] = 1;
             a.attr[4] = 1;
             a.attr.insert(a.attr.end(), 257, 'i');
         },
         nullptr, 136},
        {"information longer than its block", false, [](Answer &a) { a.attr[4] = 4; }, nullptr, 136},
        {"path offset outside the verb", false, nullptr,
         [&](Bytes &v) { SetTwo(&v[bl.hl], 0xFFF0); }, 136},
        {"owner length outside the verb", false, nullptr,
         [&](Bytes &v) { SetTwo(&v[bl.owner + 2], 0x7000); }, 136},
        {"description offset outside the verb", true, nullptr,
         [&](Bytes &v) { SetTwo(&v[al.descr], 0x7000); }, 136},
        {"attribute block outside the verb", false, nullptr,
         [&](Bytes &v) { SetTwo(&v[bl.attr], 0x7000); }, 136},
        {"verb shorter than its fixed part", false, nullptr,
         [&](Bytes &v) {
             v.resize(40);
             SetTwo(&v[0], 40);
         },
         136},
        {"form 6 block", false, [](Answer &a) { a.attr[0] = 6; a.attr[1] = 6; }, nullptr, 122},
        {"form 5 of kind 1", false, [](Answer &a) { a.attr[7] = 1; }, nullptr, 122},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer a;
        a.code = c.archive ? VB_ArchQryResp : VB_BackQryResp;
        if (c.change)
            c.change(a);
        Bytes v = build(a);
        if (c.patch)
            c.patch(v);
        EXPECT_EQ(c.rc, read(v, c.archive));
        EXPECT_FALSE(ended);
    }
}

// The delimiter moves only when the path ends with it and the name follows it.
TEST_F(ApiReaders, DelimiterMove)
{
    struct Case {
        const char *hl, *ll;
        const char *path, *nameOut;
    };
    const Case cases[] = {
        {"/dir/", "file", "/dir", "/file"},
        {"", "/file", "", "/file"},           // an empty path: both as sent
        {"/dir", "/file", "/dir", "/file"},   // no delimiter at the end
        {"/", "x", "", "/x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.hl) + "|" + c.ll);
        Answer a;
        a.hl = c.hl;
        a.ll = c.ll;
        ASSERT_EQ(0, read(build(a), false));
        EXPECT_STREQ(c.path, path);
        EXPECT_STREQ(c.nameOut, name);
    }
    // A name at offset 0 before the path: taken as sent, nothing read in front of the data.
    Answer a;
    Bytes v = build(a);
    const Layout l = layoutOf(VB_BackQryResp);
    SetTwo(&v[l.ll], 0);
    SetTwo(&v[l.ll + 2], 4);
    SetTwo(&v[l.hl], 5);
    SetTwo(&v[l.hl + 2], 1);
    ASSERT_EQ(0, read(v, false));
    EXPECT_STREQ("f", path);   // byte 5 of "/dir/file"
    EXPECT_STREQ("/dir", name);
    // The direct form, with targets one byte too small.
    char p[4], n[4];
    const uint8 hl[] = {'/', 'a', 'b', '/'};
    const uint8 ll[] = {'c', 'd', 'e'};
    EXPECT_EQ(0, apiSlashHack(hl, 0, 4, hl + 4, 4, 0, p, sizeof p, n, sizeof n));
    EXPECT_STREQ("/ab", p);
    EXPECT_STREQ("/", n);
    EXPECT_EQ(136, apiSlashHack(hl, 0, 4, ll, 4, 3, p, sizeof p, n, sizeof n));
    EXPECT_EQ(136, apiSlashHack(ll, 0, 3, hl, 9, 4, p, 3, n, sizeof n));
}

TEST_F(ApiReaders, EndOfAnswerAndStrangeVerbs)
{
    struct Case {
        Bytes verb;
        int16 rc;
        bool ended;
    };
    const std::vector<Case> cases = {
        {{0, 6, (uint8)VB_EndTxn, (uint8)VB_MAGIC, 1, 0}, 121, true},
        {{0, 6, (uint8)VB_EndTxn, (uint8)VB_MAGIC, 2, 7}, 7, true},
        {{0, 6, (uint8)VB_EndTxn, (uint8)VB_MAGIC, 2, 2}, 2, true},
        {{0, 5, (uint8)VB_EndTxn, (uint8)VB_MAGIC, 2}, 136, false},
        {{0, 6, (uint8)VB_Confirm, (uint8)VB_MAGIC, 0, 0}, 136, false},
        {{}, (int16)RC_COMM_FAILED, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rc);
        EXPECT_EQ(c.rc, read(c.verb, false));
        EXPECT_EQ(c.ended ? bTrue : bFalse, ended);
    }
}

TEST(ApiAttrib, FormsOfTheAttributeBlock)
{
    uint8 buf[256];
    ApiQryObjInfo oi{0, buf, 99};
    const uint8 form3[] = {3, 0, 0, 2, 'h', 'i'};
    EXPECT_EQ(0, ApiNetToAttrib(&oi, form3, sizeof form3));
    EXPECT_EQ(2, oi.length);
    EXPECT_EQ(0u, oi.sizeEstimate);
    EXPECT_EQ(136, ApiNetToAttrib(&oi, form3, 5));
    EXPECT_EQ(136, ApiNetToAttrib(&oi, form3, 3));
    uint8 block[20 + 255];
    uint16 len = 0;
    ApiAttribToNet(block, 255, 1, 2, &len);
    EXPECT_EQ(20, len);
    const uint8 head[] = {5, 5, 20, 0, 255, 12, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0};
    EXPECT_EQ(0, memcmp(head, block, 20));
    memset(block + 20, 'q', 255);
    EXPECT_EQ(0, ApiNetToAttrib(&oi, block, sizeof block));
    EXPECT_EQ(255, oi.length);
    EXPECT_EQ(0x100000002ull, oi.sizeEstimate);
    EXPECT_EQ(136, ApiNetToAttrib(&oi, block, sizeof block - 1));
    EXPECT_EQ(136, ApiNetToAttrib(&oi, block, 19));
    block[7] = 1;
    EXPECT_EQ(122, ApiNetToAttrib(&oi, block, sizeof block));
    block[0] = 6;
    EXPECT_EQ(122, ApiNetToAttrib(&oi, block, sizeof block));
    EXPECT_EQ(122, ApiNetToAttrib(&oi, block, 0));
}

// The stream header goes in front of the first bytes; nothing is produced without room for it.
TEST(ApiObjReadTest, HeaderThenData)
{
    uint8 out[32];
    uint32 produced = 9, consumed = 9;
    const uint8 src[] = {'a', 'b', 'c'};
    EXPECT_EQ(0, ApiObjRead(src, 3, out, 9, &produced, &consumed, bFalse));
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(0u, consumed);
    EXPECT_EQ(0, ApiObjRead(src, 3, out, 12, &produced, &consumed, bFalse));
    EXPECT_EQ(12u, produced);
    EXPECT_EQ(2u, consumed);
    const uint8 want[] = {2, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    EXPECT_EQ(0, memcmp(want, out, 12));
    EXPECT_EQ(121, ApiObjRead(src, 0, out, 12, &produced, &consumed, bTrue));
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(0, ApiObjRead(src, 3, out, 32, &produced, &consumed, bTrue));
    EXPECT_EQ(3u, produced);
}

}  // namespace
