// Tests of the restore without query: the options record and block, destinations by preserve-path value, the bounds of the insert and mount verbs, the failure classes, restart skipping, and the end of objects without data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <cstring>
#include <ctime>
#include "common/ba/nqr.h"
#include "common/ba/restrun.h"
#include "common/com/sessobj.h"
#include "common/cu/cuverbs.h"
#include "common/cu/cuattrib.h"
#include "test/common/ba/rest_testutil.h"

namespace {

// A verb with a short header: fixed part of fixedSize bytes, pairs (offset from the data area,
// length) written where asked and their items appended in order.
struct VerbMaker {
    std::vector<uint8> v;
    size_t fixed;
    VerbMaker(uint8 code, size_t fixedSize) : v(fixedSize, 0), fixed(fixedSize)
    {
        v[2] = code;
        v[3] = 0xA5;
    }
    void pair(size_t at, size_t off, size_t len)
    {
        v[at] = (uint8)(off >> 8);
        v[at + 1] = (uint8)off;
        v[at + 2] = (uint8)(len >> 8);
        v[at + 3] = (uint8)len;
    }
    void item(size_t at, const std::string &s)
    {
        pair(at, v.size() - fixed, s.size());
        v.insert(v.end(), s.begin(), s.end());
    }
    void item(size_t at, const RBytes &b)
    {
        pair(at, v.size() - fixed, b.size());
        v.insert(v.end(), b.begin(), b.end());
    }
    std::vector<uint8> done()
    {
        v[0] = (uint8)(v.size() >> 8);
        v[1] = (uint8)v.size();
        return v;
    }
};

RBytes netBlock(const Attrib &a)
{
    RBytes b(NET_ATTRIB_LEN, 0);
    AttribToNet(b.data(), &a);
    AttribDepToNetDep(b.data() + NET_ATTRIB_HDR_LEN, &a.dep);
    return b;
}

std::vector<uint8> insNorm(const std::string &hl, const std::string &ll, const Attrib &a)
{
    VerbMaker m(VB_BackInsNorm, 66);
    m.item(22, hl);
    m.item(26, ll);
    m.item(34, std::string("STANDARD"));
    m.item(42, netBlock(a));
    return m.done();
}

std::vector<uint8> endObjData(uint8 status)
{
    std::vector<uint8> v(13, 0);
    v[1] = 13;
    v[2] = VB_EndObjData;
    v[3] = 0xA5;
    v[12] = status;
    return v;
}

struct Nqr : RestFixture {
    fileSpec_t *source = nullptr;
    fileSpec_t *dest = nullptr;
    void SetUp() override
    {
        RestFixture::SetUp();
        source = fmNewFileSpec("/home", "/a/b", "/*");
        spec.source = source;
        spec.preservePath = RM_PRESERVE_SUBTREE;
    }
    void TearDown() override
    {
        fmDeleteFileSpec(rd->parentSpec);
        rd->parentSpec = nullptr;
        RestFixture::TearDown();
        fmDeleteFileSpec(source);
        fmDeleteFileSpec(dest);
    }
    void load(const std::vector<uint8> &bytes)
    {
        memcpy(verb.data(), bytes.data(), bytes.size());
        rd->verbLen = (uint32)bytes.size();
        rd->hdrLen = 4;
        rd->extended = bFalse;
        rd->verbCode = bytes[2];
    }
    void destUnderTmp(const std::string &hl)
    {
        dest = fmNewFileSpec(tmp.dir.c_str(), hl.c_str(), "");
        spec.dest = dest;
    }
};

uint32 be32(const uint8 *p) { return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | p[3]; }

// The options record: each field at its byte, the "all" selector sent as 5, the fields that
// cuNoQryRestore takes from it.
TEST_F(Nqr, OptionsInfoLayout)
{
    struct Case {
        uint32 objType;
        uint32 display;
        bool pit;
        uint8 selector;
        uint8 mountWait;
    } cases[] = {
        {RM_TYPE_FILES, RM_DISPLAY_VERBOSE, false, 1, 1},
        {RM_TYPE_DIRS, RM_DISPLAY_QUIET, true, 2, 2},
        {RM_TYPE_ANY, RM_DISPLAY_QUIET, true, 5, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objType);
        obj->objType = c.objType;
        spec.displayLevel = c.display;
        spec.pitDateGiven = c.pit ? 1 : 0;
        const uint8 date[7] = {0x07, 0xE8, 3, 14, 15, 9, 26};
        memcpy(&spec.pitDate, date, 7);
        uint8 info[NQR_OPTIONS_INFO_SIZE];
        memset(info, 0xEE, sizeof info);
        ASSERT_EQ(0u, InitOptionsInfo(obj, &spec, info));
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(0xEE, info[i]) << "byte " << i << " is not the options record's";
        EXPECT_EQ(0, memcmp(info + 7, c.pit ? date : (const uint8 *)"\0\0\0\0\0\0\0", 7));
        EXPECT_EQ(c.selector, info[14]);
        EXPECT_EQ(c.mountWait, info[15]);
        EXPECT_EQ(2, info[16]);
        EXPECT_EQ(0, info[17]);
        EXPECT_EQ(0, info[18]);
        EXPECT_EQ(0, info[19]);
        EXPECT_EQ(0u, be32(info + 20));    // no session: no option values
        EXPECT_EQ(0u, be32(info + 24));
        info[17] = 1;
        info[20] = 0x12;
        info[27] = 0x34;
        nqrOptions_t o;
        nqrOptionsFromInfo(info, &o);
        EXPECT_EQ(c.selector, o.objType);
        EXPECT_EQ(c.mountWait, o.opt1);
        EXPECT_EQ(2, o.opt2);
        EXPECT_EQ(1, o.opt3);
        EXPECT_EQ(0x12000000u, o.txnByteLimit);
        EXPECT_EQ(0x34u, o.confirmFileSize);
    }
}

// The options block: three bytes, the source's full name, the destination's (a directory
// with its delimiter appended), every length with its NUL.
TEST_F(Nqr, OptionsBlockLayout)
{
    struct Case {
        const char *destFs, *destHl, *destLl;  // null: no destination
        uint32 preserve;
        uint8 replace;
        uint32 subdir;
        const char *destName;
    } cases[] = {
        {nullptr, nullptr, nullptr, RM_PRESERVE_NONE, RM_REPLACE_NO, 0, nullptr},
        {"/tmp", "/out", "", RM_PRESERVE_SUBTREE, RM_REPLACE_PROMPT, 1, "/tmp/out/"},
        {"/tmp", "/out", "/f", RM_PRESERVE_COMPLETE, RM_REPLACE_ALL, 0, "/tmp/out/f"},
        {"/tmp", "/out/", "", RM_PRESERVE_NOBASE, RM_REPLACE_YES, 1, "/tmp/out/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preserve);
        fileSpec_t *d = c.destFs != nullptr ? fmNewFileSpec(c.destFs, c.destHl, c.destLl) : nullptr;
        spec.dest = d;
        spec.preservePath = c.preserve;
        spec.replace = c.replace;
        spec.subdir = c.subdir;
        std::vector<uint8> block(NQR_OPTIONS_BLOCK_MAX, 0xEE);
        uint16 len = 0;
        ASSERT_EQ(0u, buildOptionsInfo(obj, &spec, block.data(), &len));
        const std::string src = "/home/a/b/*";
        EXPECT_EQ(c.preserve, block[0]);
        EXPECT_EQ(c.replace, block[1]);
        EXPECT_EQ(c.subdir, block[2]);
        size_t n = ((size_t)block[3] << 8) | block[4];
        ASSERT_EQ(src.size() + 1, n);
        EXPECT_EQ(src, std::string((const char *)block.data() + 5));
        size_t m = ((size_t)block[5 + n] << 8) | block[6 + n];
        if (c.destName == nullptr) {
            EXPECT_EQ(0u, m);
            EXPECT_EQ(7 + n, len);
        } else {
            ASSERT_EQ(strlen(c.destName) + 1, m);
            EXPECT_EQ(std::string(c.destName), std::string((const char *)block.data() + 7 + n));
            EXPECT_EQ(7 + n + m, len);
        }
        fmDeleteFileSpec(d);
        spec.dest = nullptr;
    }
}

// Where an object lands for each preserve-path value, below a destination and without one.
TEST_F(Nqr, DestinationPreservePathCuts)
{
    dest = fmNewFileSpec("/dst", "/x", "");
    struct Case {
        uint32 preserve;
        const char *path, *name;
        const char *hl;
    } cases[] = {
        {RM_PRESERVE_COMPLETE, "/a/b/c", "/f", "/x/a/b/c"},
        {RM_PRESERVE_SUBTREE, "/a/b/c", "/f", "/x/b/c"},
        {RM_PRESERVE_SUBTREE, "/a/b", "/f", "/x/b"},
        {RM_PRESERVE_SUBTREE, "/a", "/b", "/x"},
        {RM_PRESERVE_NOBASE, "/a/b/c/d", "/f", "/x/c/d"},
        {RM_PRESERVE_NOBASE, "/a/b", "/f", "/x"},
        {RM_PRESERVE_NONE, "/a/b/c", "/f", "/x"},
        // A server path shorter than the cut: nothing of it is kept, never a read past it.
        {RM_PRESERVE_NOBASE, "/a", "/b", "/x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " preserve " + std::to_string(c.preserve));
        spec.dest = dest;
        spec.preservePath = c.preserve;
        fileSpec_t *out = SetDestination(&spec, c.path, c.name);
        ASSERT_NE(nullptr, out);
        EXPECT_STREQ("/dst", out->fs);
        EXPECT_STREQ(c.hl, out->hl);
        EXPECT_STREQ(c.name, out->ll);
        EXPECT_EQ(1u, out->destFlag);
        fmDeleteFileSpec(out);
    }
    // A destination written with its trailing delimiter gives the same names.
    fileSpec_t *slash = fmNewFileSpec("/dst", "/x/", "");
    spec.dest = slash;
    spec.preservePath = RM_PRESERVE_SUBTREE;
    fileSpec_t *out = SetDestination(&spec, "/a/b/c", "/f");
    ASSERT_NE(nullptr, out);
    EXPECT_STREQ("/x/b/c", out->hl);
    fmDeleteFileSpec(out);
    fmDeleteFileSpec(slash);
    // Without a destination the object goes back where it came from.
    spec.dest = nullptr;
    source->fsID = 7;
    out = SetDestination(&spec, "/a/b/c", "/f");
    ASSERT_NE(nullptr, out);
    EXPECT_STREQ("/home", out->fs);
    EXPECT_STREQ("/a/b/c", out->hl);
    EXPECT_STREQ("/f", out->ll);
    EXPECT_EQ(7u, out->fsID);
    EXPECT_EQ(0u, out->destFlag);
    fmDeleteFileSpec(out);
}

// Names of the insert verb: the delimiter moves from the path to the name; a pair outside the
// verb, a text that does not fit its field, a missing delimiter or a NUL inside is refused.
TEST_F(Nqr, InsertVerbNameBounds)
{
    Attrib a = fileAttrib(0644, 1500000000, 3);
    std::vector<uint8> good = insNorm("/a/b/", "f.c", a);
    load(good);
    ASSERT_EQ(0u, nqrTakeObjectNames(rd, 22, 26, 66));
    EXPECT_STREQ("/a/b", rd->path);
    EXPECT_STREQ("/f.c", rd->name);
    EXPECT_STREQ("/a/b/f.c", rd->fullName);

    load(insNorm("/", "", a));
    ASSERT_EQ(0u, nqrTakeObjectNames(rd, 22, 26, 66));
    EXPECT_STREQ("", rd->path);
    EXPECT_STREQ("/", rd->name);

    struct Case {
        const char *what;
        std::vector<uint8> v;
    };
    std::vector<Case> cases;
    auto withPair = [&](size_t at, size_t off, size_t len) {
        std::vector<uint8> v = good;
        v[at] = (uint8)(off >> 8);
        v[at + 1] = (uint8)off;
        v[at + 2] = (uint8)(len >> 8);
        v[at + 3] = (uint8)len;
        return v;
    };
    cases.push_back({"path past the verb", withPair(22, 0, 5000)});
    cases.push_back({"name past the verb", withPair(26, 4, 60000)});
    cases.push_back({"empty path (no delimiter to move)", withPair(22, 0, 0)});
    cases.push_back({"name at the data area's start", withPair(26, 0, 3)});
    cases.push_back({"name offset beyond the verb", withPair(26, 0xFFFF, 1)});
    std::vector<uint8> shortVerb(good.begin(), good.begin() + 40);
    shortVerb[0] = 0;
    shortVerb[1] = 40;
    cases.push_back({"verb shorter than its fixed part", shortVerb});
    cases.push_back({"path of 1024 bytes", insNorm("/" + std::string(1023, 'p') + "/", "f", a)});
    cases.push_back({"name of 256 bytes", insNorm("/a/", std::string(256, 'n'), a)});
    cases.push_back({"NUL inside the name", insNorm("/a/", std::string("x\0y", 3), a)});
    cases.push_back({"NUL inside the path", insNorm(std::string("/a\0b/", 5), "f", a)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(c.v);
        EXPECT_EQ((RetCode)RC_PROTOCOL_ERROR, nqrTakeObjectNames(rd, 22, 26, 66));
    }
    // The longest texts that fit are taken.
    load(insNorm("/" + std::string(1022, 'p') + "/", std::string(255, 'n'), a));
    EXPECT_EQ(0u, nqrTakeObjectNames(rd, 22, 26, 66));
    EXPECT_EQ(1023u, strlen(rd->path));
    EXPECT_EQ(256u, strlen(rd->name));
}

// A malformed insert verb refuses its object (reported, the stream goes on) and makes nothing;
// a name that climbs out of the destination is refused the same way.
TEST_F(Nqr, RefusedInsertVerbsMakeNothing)
{
    destUnderTmp("/out");
    Attrib a = fileAttrib(0644, 1500000000, 3);
    std::vector<uint8> bad = insNorm("/a/b/", "f", a);
    bad[24] = 0x7F;   // path length far past the verb
    load(bad);
    EXPECT_EQ((RetCode)RC_UNUSABLE_SERVER_NAME, ProcessInsNormVerb(obj, &spec, rd));
    EXPECT_FALSE(rd->inProgress);
    EXPECT_EQ(1, log.count(RN_FAILED, RC_UNUSABLE_SERVER_NAME));
    EXPECT_EQ(0u, HandleMapRestoreRC(obj, rd, RC_UNUSABLE_SERVER_NAME));
    // A NUL in the name: refused for what it is, and named with the NUL made visible.
    load(insNorm("/a/", std::string("x\0y", 3), a));
    EXPECT_EQ((RetCode)RC_UNUSABLE_SERVER_NAME, ProcessInsNormVerb(obj, &spec, rd));
    EXPECT_EQ(2, log.count(RN_FAILED, RC_UNUSABLE_SERVER_NAME));
    EXPECT_STREQ("/a/x\\x00y", obj->cbData->destName);
    EXPECT_STREQ("", obj->cbData->destPath);

    load(insNorm("/a/b/../../../", "evil", a));
    EXPECT_EQ((RetCode)RC_REST_UNSAFE_NAME, ProcessInsNormVerb(obj, &spec, rd));
    EXPECT_FALSE(rd->inProgress);
    spec.preservePath = RM_PRESERVE_COMPLETE;
    load(insNorm("/a/", "..", a));
    EXPECT_EQ((RetCode)RC_REST_UNSAFE_NAME, ProcessInsNormVerb(obj, &spec, rd));
    EXPECT_EQ(2, log.count(RN_FAILED, RC_REST_UNSAFE_NAME));
    EXPECT_EQ(0u, HandleMapRestoreRC(obj, rd, RC_REST_UNSAFE_NAME));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.dir));
}

// A session that wants no mount prompts: the client then sends no answer to a mount request.
uint32 noPrompts(Sess_o *, uint8) { return 0; }
void ignoreBool(Sess_o *, uint8, uint32) {}

std::vector<uint8> mediaMount(const std::string &volume, const std::string &device,
                              const std::string &hl, const std::string &ll)
{
    VerbMaker m(VB_MediaMount, 36);
    m.item(4, volume);
    m.item(8, device);
    m.item(12, hl);
    m.item(16, ll);
    return m.done();
}

// Mount requests: volume and device texts longer than the restore object keeps, and pairs
// outside the verb, refuse the request (the object is skipped) and nothing is shown; texts that
// fit are shown to the front end.
TEST_F(Nqr, MountRequestBounds)
{
    Sess_o fake{};
    fake.sessGetBool = noPrompts;
    fake.sessSetBool = ignoreBool;
    obj->sess = &fake;
    destUnderTmp("/out");
    struct Case {
        const char *what;
        std::vector<uint8> v;
    };
    std::vector<uint8> good = mediaMount(std::string(100, 'v'), std::string(106, 'd'), "/a/", "f");
    std::vector<uint8> farPair = good;
    farPair[6] = 0x7F;
    std::vector<Case> bad = {
        {"volume of 101 bytes", mediaMount(std::string(101, 'v'), "TAPE", "/a/", "f")},
        {"device of 107 bytes", mediaMount("VOL1", std::string(107, 'd'), "/a/", "f")},
        {"volume past the verb", farPair},
        {"path of 1024 bytes", mediaMount("VOL1", "TAPE", "/" + std::string(1023, 'p') + "/", "f")},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.what);
        log.calls.clear();
        load(c.v);
        EXPECT_EQ(0u, nqrHandleMediaWaitCallBack(obj, &spec, rd));
        EXPECT_TRUE(log.calls.empty());
    }
    log.calls.clear();
    load(good);
    obj->mountWaitMode = MOUNT_WAIT;
    EXPECT_EQ(0u, nqrHandleMediaWaitCallBack(obj, &spec, rd));
    EXPECT_EQ(1, log.count(RN_WAIT_MSG));
    EXPECT_STREQ("/a/f", rd->lastObjName);
    EXPECT_EQ(nullptr, obj->cbData->volume);
    obj->sess = nullptr;
}

// What a failed verb does to the rest of the restore.
TEST_F(Nqr, FailureClasses)
{
    for (RetCode c : {(RetCode)-250, 104u, 106u, 108u, 122u, 128u, 130u, 150u, 165u, 167u}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(0u, HandleMapRestoreRC(obj, rd, c));
    }
    for (RetCode c : {131u, 136u, 101u, 111u, 37u}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(c, HandleMapRestoreRC(obj, rd, c));
    }
    trTestVec[TF_CONTINUERESTORE].set = 1;
    EXPECT_EQ(0u, HandleMapRestoreRC(obj, rd, 131));
    trTestVec[TF_CONTINUERESTORE].set = 0;

    // A give-up in the middle of an object: its partial file goes and it is reported.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        namedTemps(named);
        beginObject("", "/partial", fileAttrib(0644, 1500000000, 100000));
        auto pieces = dataPayloads(std::string(100000, 'z'), false, 1000);
        ASSERT_EQ(0u, feed(pieces[0]));
        ASSERT_EQ(openTemps(named), tempFiles(tmp.dir));
        EXPECT_FALSE(std::filesystem::exists(tmp.path("partial")));
        EXPECT_EQ(0u, HandleMapRestoreRC(obj, rd, RR_ABANDON));
        EXPECT_FALSE(rd->inProgress);
        EXPECT_EQ(0, tempFiles(tmp.dir));
        EXPECT_FALSE(std::filesystem::exists(tmp.path("partial")));
        EXPECT_EQ(named ? 2 : 1, log.count(RN_FAILED, RR_ABANDON));
    }
    namedTemps(false);
}

// Restart skipping: objects in front of the restart item are left, the item and what follows
// are restored; without an item the first object is the start.
TEST_F(Nqr, RestartItem)
{
    snprintf(rd->lastObjName, sizeof rd->lastObjName, "/a/c");
    rd->restartSkipping = 1;
    for (const char *n : {"/a/a", "/a/b"}) {
        snprintf(rd->fullName, sizeof rd->fullName, "%s", n);
        EXPECT_EQ(0, IsThisTheRestartItem(obj, rd)) << n;
        EXPECT_EQ(1u, rd->restartSkipping);
    }
    snprintf(rd->fullName, sizeof rd->fullName, "/a/c");
    EXPECT_EQ(1, IsThisTheRestartItem(obj, rd));
    EXPECT_EQ(0u, rd->restartSkipping);
    EXPECT_EQ(1u, rd->restartItemFound);

    rd->lastObjName[0] = '\0';
    rd->restartSkipping = 1;
    snprintf(rd->fullName, sizeof rd->fullName, "/z");
    EXPECT_EQ(1, IsThisTheRestartItem(obj, rd));
    EXPECT_EQ(0u, rd->restartSkipping);
    EXPECT_STREQ("/z", rd->lastObjName);
}

// The end of an object that got no data: an empty file is made, but one with a size is
// reported failed (never restored) and nothing is left in its place.
TEST_F(Nqr, EndWithoutData)
{
    destUnderTmp("");
    struct Case {
        uint8 status;
        uint64 size;
        bool made;
    } cases[] = {{0, 0, true}, {5, 0, true}, {5, 4096, false}, {0, 4096, false}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        std::string name = "/e" + std::to_string(n++);
        log.calls.clear();
        Attrib a = fileAttrib(0640, 1500000000, c.size);
        load(insNorm("/", name.substr(1), a));
        ASSERT_EQ(0u, ProcessInsNormVerb(obj, &spec, rd));
        ASSERT_TRUE(rd->inProgress);
        load(endObjData(c.status));
        EXPECT_EQ(0u, HandleMapRestoreRC(obj, rd, ProcessEndObjDataVerb(obj, &spec, rd)));
        EXPECT_EQ(c.made, std::filesystem::exists(tmp.dir + name));
        EXPECT_EQ(c.made ? 1 : 0, log.count(RN_RESTORED));
        EXPECT_EQ(c.made ? 0 : 1, log.count(RN_FAILED));
        EXPECT_EQ(0, tempFiles(tmp.dir));
        EXPECT_EQ(nullptr, rd->destSpec);
    }
}

// A server error status at the end of an object whose data came: the partial copy goes and
// the old file stays as it was.
TEST_F(Nqr, ErrorStatusKeepsOldFile)
{
    destUnderTmp("");
    spec.replace = RM_REPLACE_YES;
    std::string old = tmp.dir + "/keep";
    FILE *f = fopen(old.c_str(), "w");
    fputs("old content", f);
    fclose(f);
    Attrib a = fileAttrib(0644, 1500000000, 5000);
    load(insNorm("/", "keep", a));
    ASSERT_EQ(0u, ProcessInsNormVerb(obj, &spec, rd));
    for (const RBytes &p : dataPayloads(std::string(5000, 'n'), false, 1000)) {
        ASSERT_EQ(0u, feed(p));
    }
    // 131: the server's copy is damaged. The object fails by that reason alone, and the
    // stream goes on with the next object.
    load(endObjData(131));
    EXPECT_EQ((RetCode)RC_SERVER_COPY_DAMAGED, ProcessEndObjDataVerb(obj, &spec, rd));
    EXPECT_EQ("old content", fioSlurp(old));
    EXPECT_EQ(0, tempFiles(tmp.dir));
    EXPECT_EQ(1, log.count(RN_FAILED, RC_SERVER_COPY_DAMAGED));
    EXPECT_EQ(0, log.count(RN_RESTORED));
    EXPECT_EQ(0u, HandleMapRestoreRC(obj, rd, RC_SERVER_COPY_DAMAGED));
}

// A file and its second name restored one after the other while the run keeps the directory it
// checked: the link goes into that directory too, and so does the next file, even with a link
// to elsewhere swapped in for the directory's name between them (no step of the link walks the
// path again). The directory's times go back once, the modification time the link's.
TEST_F(Nqr, SecondNameGoesIntoTheKeptDirectory)
{
    struct Case {
        const char *what;
        bool swap;       // the directory moved aside and a link to elsewhere put in its place
    } cases[] = {{"directory in place", false}, {"link swapped in after the first name", true}};
    obj->runOps = &rpDefaultRunOps;
    spec.replace = RM_REPLACE_YES;
    rcSetOverWrite(&spec);
    uint32 inode = 4000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = tmp.path("sub"), moved = tmp.path("moved"),
                          outside = tmp.path("outside");
        std::filesystem::remove_all(sub);
        std::filesystem::remove_all(moved);
        std::filesystem::remove_all(outside);
        ASSERT_EQ(0, mkdir(sub.c_str(), 0755));
        ASSERT_EQ(0, mkdir(outside.c_str(), 0755));
        struct utimbuf old = {1000000, 2000000};
        ASSERT_EQ(0, utime(sub.c_str(), &old));
        fmDeleteFileSpec(dest);
        dest = nullptr;
        destUnderTmp("/sub");
        psKeepWalkedDir(1);
        log.calls.clear();

        Attrib a = fileAttrib(0644, 1500000000, 3);
        a.objType |= OBJ_HARDLINKED;
        a.dep.inode = ++inode;
        load(insNorm("/", "f", a));
        ASSERT_EQ(0u, ProcessInsNormVerb(obj, &spec, rd));
        ASSERT_TRUE(rd->inProgress);
        for (const RBytes &p : dataPayloads("abc", false, 100))
            ASSERT_EQ(0u, feed(p));
        load(endObjData(0));
        ASSERT_EQ(0u, ProcessEndObjDataVerb(obj, &spec, rd));
        const std::string home = c.swap ? moved : sub;
        if (c.swap) {
            ASSERT_EQ(0, rename(sub.c_str(), moved.c_str()));
            ASSERT_EQ(0, symlink(outside.c_str(), sub.c_str()));
        }
        const time_t beforeLink = time(nullptr);
        load(insNorm("/", "f.l", a));
        ASSERT_EQ(0u, ProcessInsNormVerb(obj, &spec, rd));
        EXPECT_FALSE(rd->inProgress) << "a further name of the file just written";
        load(endObjData(0));
        EXPECT_EQ(0u, ProcessEndObjDataVerb(obj, &spec, rd));

        Attrib b = fileAttrib(0644, 1500000000, 3);
        load(insNorm("/", "g", b));
        ASSERT_EQ(0u, ProcessInsNormVerb(obj, &spec, rd));
        for (const RBytes &p : dataPayloads("def", false, 100))
            ASSERT_EQ(0u, feed(p));
        load(endObjData(0));
        EXPECT_EQ(0u, ProcessEndObjDataVerb(obj, &spec, rd));
        EXPECT_EQ(0, log.count(RN_FAILED));
        EXPECT_EQ(3, log.count(RN_RESTORED));

        struct stat f{}, l{};
        ASSERT_EQ(0, lstat((home + "/f").c_str(), &f));
        ASSERT_EQ(0, lstat((home + "/f.l").c_str(), &l));
        EXPECT_EQ(f.st_ino, l.st_ino);
        EXPECT_EQ(2u, (unsigned)f.st_nlink);
        EXPECT_EQ("def", fioSlurp(home + "/g"));
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing went through the link";
        if (!c.swap) {
            rcFlushParentTimes();           // the run moves on
            struct stat d{};
            ASSERT_EQ(0, stat(sub.c_str(), &d));
            EXPECT_EQ(1000000, d.st_atime);
            EXPECT_GE(d.st_mtime, beforeLink) << "the link's time, as a link leaves it";
        }
        psKeepWalkedDir(0);
        fmDeleteFileSpec(rd->parentSpec);
        rd->parentSpec = nullptr;
    }
}

}  // namespace
