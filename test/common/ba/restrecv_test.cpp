// The restore receive loop over a scripted server: objects answered in or out of the order asked, a stream cut or committed mid-object, answers for objects not open or not asked, damaged and missing copies, confirmations; what ends up on disk and what is reported.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "common/ba/restrecv.h"
#include "test/common/ba/rest_testutil.h"
#include "test/common/cu/verbplay.h"

namespace {

Bytes be64(uint64 v) { return cat({be32((uint32)(v >> 32)), be32((uint32)v)}); }

// The server's side of one retrieve, verb by verb.
Bytes beginObj(uint64 id) { return shortVerb(VB_BeginObjData, be64(id)); }
Bytes endObj(uint64 id, uint8 status = 0) { return shortVerb(VB_EndObjData, cat({be64(id), {status}})); }
Bytes dataVerb(const RBytes &payload) { return shortVerb(VB_Data, payload); }
Bytes confirm() { return shortVerb(VB_Confirm, {}); }

struct Obj {
    uint64 id;
    std::string name;              // below the temporary tree, "/a"
    std::string content;
};

// Three files asked for in one request, a, b, c.
const Obj kObjs[] = {{11, "/a", "alpha\n"}, {12, "/b", std::string(3000, 'b')}, {13, "/c", "gamma gamma\n"}};
enum { A, B, C, NOBJ };

// One piece of a script: an object's whole answer, its first data verb only, or a single verb.
struct Step {
    enum Kind { Whole, Head, Verb } kind;
    int obj;
    Bytes verb;
};
Step whole(int o) { return {Step::Whole, o, {}}; }
Step head(int o) { return {Step::Head, o, {}}; }
Step verb(const Bytes &v) { return {Step::Verb, -1, v}; }

class RestoreReceive : public VerbPlayTest {
protected:
    FioTempDir tmp;
    NotifyLog log;
    RestoreObj *obj = nullptr;
    restSpec_t spec{};
    RestData_t *rd = nullptr;
    std::vector<restEntry_t> entries = std::vector<restEntry_t>(NOBJ);
    std::vector<restEntry_t *> batch;
    std::vector<std::string> names;

    void SetUp() override
    {
        VerbPlayTest::SetUp();
        optionObjectP = opt;
        ASSERT_FALSE(tmp.dir.empty());
        obj = new_RestoreObj(sess, RM_COPY_BACKUP, recordNotify, &log);
        ASSERT_NE(nullptr, obj);
        spec.replace = RM_REPLACE_PROMPT;
        spec.replaceMode = RM_OVERWRITE_NO;
        rd = static_cast<RestData_t *>(calloc(1, sizeof(RestData_t)));
        rcSetupRestData(obj, &spec, rd);
        names.reserve(2 * NOBJ);
        for (int i = 0; i < NOBJ; i++) {
            restEntry_t &e = entries[i];
            memset(&e, 0, sizeof e);
            e.versId = kObjs[i].id;
            e.attrib = fileAttrib(0640, 1700000000 + i, kObjs[i].content.size());
            e.fsID = 1;
            names.push_back(kObjs[i].name);
            e.path = "";
            e.name = names.back().data();
            e.destFs = tmp.dir.c_str();
            e.destPath = "";
            e.destName = names.back().data();
            batch.push_back(&e);
        }
    }
    void TearDown() override
    {
        rcForgetDirTimes();
        free(rd);
        delete_RestoreObj(obj);
        optionObjectP = nullptr;
        VerbPlayTest::TearDown();
    }

    void script(const std::vector<Step> &steps)
    {
        for (const Step &s : steps) {
            if (s.kind == Step::Verb) {
                serverSends(s.verb);
                continue;
            }
            const Obj &o = kObjs[s.obj];
            serverSends(beginObj(o.id));
            std::vector<RBytes> pieces = dataPayloads(o.content, false, 1000);
            for (const RBytes &p : pieces) {
                serverSends(dataVerb(p));
                if (s.kind == Step::Head)
                    break;
            }
            if (s.kind == Step::Whole)
                serverSends(endObj(o.id));
        }
    }
    RetCode receive(uint32 *current)
    {
        return ReceiveAndProcessVerbs(obj, &spec, rd, batch.data(), (uint32)batch.size(), current);
    }
    std::string path(int o) const { return tmp.dir + kObjs[o].name; }
    // The file's bytes, or "(none)" when there is no such file.
    std::string onDisk(int o) const
    {
        std::ifstream in(path(o), std::ios::binary);
        if (!in)
            return "(none)";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every name in the tree other than the three objects' (restore temporaries left behind).
    std::vector<std::string> strays() const
    {
        std::vector<std::string> out;
        for (auto &e : std::filesystem::directory_iterator(tmp.dir)) {
            std::string n = "/" + e.path().filename().string();
            if (std::none_of(std::begin(kObjs), std::end(kObjs), [&](const Obj &o) { return o.name == n; }))
                out.push_back(n);
        }
        return out;
    }
};

// What one script must leave: the loop's result, which objects are on disk whole (the others
// absent), which are done (not to be asked for again), the reports and the last object.
struct Case {
    const char *what;
    std::vector<Step> steps;
    RetCode rc;
    std::vector<int> restored;
    std::vector<int> done;
    int failedReports;
    int failedValue;               // of every RN_FAILED report
    uint32 current;                // index of the object whose data arrived last
};

TEST_F(RestoreReceive, WhatEachStreamLeaves)
{
    const RetCode BAD = RC_UNKNOWN_ERROR;
    const std::vector<Case> cases = {
        {"all three in the order asked", {whole(A), whole(B), whole(C), verb(endTxn(1, 0))}, 0,
         {A, B, C}, {A, B, C}, 0, 0, C},
        {"answered out of order: each object still finds its entry",
         {whole(C), whole(A), whole(B), verb(endTxn(1, 0))}, 0, {A, B, C}, {A, B, C}, 0, 0, B},
        {"a confirmation between objects is answered and the stream goes on",
         {whole(A), verb(confirm()), whole(B), whole(C), verb(endTxn(1, 0))}, 0, {A, B, C},
         {A, B, C}, 0, 0, C},
        {"the stream cut in the middle of an object: what was whole stays, the rest is not done",
         {whole(A), head(B)}, RC_COMM_FAILED, {A}, {A}, 0, 0, B},
        {"a commit while an object's data has not ended: that object is not made",
         {whole(A), head(B), verb(endTxn(1, 0))}, BAD, {A}, {A}, 0, 0, B},
        {"the end of another object than the open one", {head(A), verb(endObj(kObjs[B].id))}, BAD,
         {}, {}, 0, 0, A},
        {"a second object begins before the first ended", {head(A), whole(B)}, BAD, {}, {}, 0, 0, A},
        {"an object that was not asked for", {whole(A), verb(beginObj(99))}, BAD, {A}, {A}, 0, 0, A},
        {"an object answered twice", {whole(A), whole(A)}, BAD, {A}, {A}, 0, 0, A},
        {"an end of object with nothing open", {verb(endObj(kObjs[A].id))}, BAD, {}, {}, 0, 0, NOBJ},
        {"a damaged copy fails that object only; the abort that repeats it ends nothing",
         {whole(A), head(B), verb(endObj(kObjs[B].id, VB_ENDOBJ_DAMAGED)), whole(C),
          verb(endTxn(2, VB_ENDOBJ_DAMAGED))},
         0, {A, C}, {A, B, C}, 1, (int)RC_SERVER_COPY_DAMAGED, C},
        {"a file whose data never came is reported and not made",
         {verb(beginObj(kObjs[A].id)), verb(endObj(kObjs[A].id)), whole(B), verb(endTxn(1, 0))}, 0,
         {B}, {A, B}, 1, 5, B},
        {"the server's abort ends the loop with its reason", {whole(A), verb(endTxn(2, 40))}, 40,
         {A}, {A}, 0, 0, A},
        {"an unknown verb", {whole(A), verb(shortVerb(200, {}))}, BAD, {A}, {A}, 0, 0, A},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gPlayer = VerbPlayer();
        log = NotifyLog();
        for (restEntry_t &e : entries)
            e.done = 0;
        for (int o = 0; o < NOBJ; o++)
            std::filesystem::remove(path(o));
        script(c.steps);
        uint32 current = 77;
        EXPECT_EQ(c.rc, receive(&current));
        EXPECT_EQ(c.current, current);
        for (int o = 0; o < NOBJ; o++) {
            bool want = std::count(c.restored.begin(), c.restored.end(), o) > 0;
            EXPECT_EQ(want ? kObjs[o].content : "(none)", onDisk(o)) << kObjs[o].name;
            bool wantDone = std::count(c.done.begin(), c.done.end(), o) > 0;
            EXPECT_EQ(wantDone, entries[o].done != 0) << kObjs[o].name;
        }
        EXPECT_EQ((std::vector<std::string>{}), strays());
        EXPECT_EQ((int)c.restored.size(), log.count(RN_RESTORED));
        EXPECT_EQ(c.failedReports, log.count(RN_FAILED));
        if (c.failedReports > 0) {
            EXPECT_EQ(c.failedReports, log.count(RN_FAILED, c.failedValue));
        }
    }
}

// A confirmation is answered yes, once, before the next object's data is read.
TEST_F(RestoreReceive, ConfirmationIsAnsweredYes)
{
    script({whole(A), verb(confirm()), whole(B), whole(C), verb(endTxn(1, 0))});
    uint32 current = 0;
    ASSERT_EQ(0u, receive(&current));
    ASSERT_EQ(1u, gPlayer.fromClient.size());
    const Bytes &resp = gPlayer.fromClient[0];
    ASSERT_GE(resp.size(), 5u);
    EXPECT_EQ((uint8)VB_ConfirmResp, resp[2]);
    EXPECT_EQ((uint8)VB_ANSWER_YES, resp[4]);
}

// An object cut mid-stream leaves an older file of its name as it was.
TEST_F(RestoreReceive, CutObjectLeavesTheOldFile)
{
    {
        std::ofstream old(path(B), std::ios::binary);
        old << "old b";
    }
    spec.replace = RM_REPLACE_YES;
    rcSetOverWrite(&spec);
    for (bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed mid-object" : "session lost mid-object");
        gPlayer = VerbPlayer();
        entries[B].done = 0;
        script({head(B)});
        if (committed)
            serverSends(endTxn(1, 0));
        uint32 current = 0;
        EXPECT_NE(0u, receive(&current));
        EXPECT_EQ("old b", onDisk(B));
        EXPECT_EQ((std::vector<std::string>{}), strays());
        EXPECT_EQ(0u, entries[B].done);
    }
    // The same object whole replaces it.
    gPlayer = VerbPlayer();
    script({whole(B), verb(endTxn(1, 0))});
    uint32 current = 0;
    EXPECT_EQ(0u, receive(&current));
    EXPECT_EQ(kObjs[B].content, onDisk(B));
}

}  // namespace
