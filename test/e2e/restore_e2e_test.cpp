// The restore writer and the symbolic-link restore against the stand-in server: objects backed up with their data streams (plain and LZW) and link targets come back as files and links.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/ba/restlink.h"
#include "common/ba/restobj.h"
#include "common/ba/restwrite.h"
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cufs.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/cu/cuattrib.h"
#include "common/fs/ctcorr.h"
#include "common/com/sessattr.h"
#include "common/opt/optobj.h"
#include "test/common/ba/rest_testutil.h"
#include "test/common/cu/objverbs.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

namespace {

const char *const kFs = "/data";

// Each test stores an object with backup(), looks it up by name with find() to get the server's id
// and attributes, and then brings it back below the temporary directory. All three steps share one
// session, so each has to read its replies to the end before the next can start.
class RestoreE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    uint32 fsID = 0;
    FioTempDir tmp;
    NotifyLog log;
    RestoreObj *obj = nullptr;
    restSpec_t spec{};

    void SetUp() override
    {
        tcli::installNoPromptHost();
        memset(Trace, 0, sizeof(Trace));
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", "secret"}).status);
        ASSERT_EQ(0, server.ctl({"knob", "large-buffers", "on"}).status);
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, server.port(), "NODE1", "secret");
        // Large buffers are turned on at both ends, the server's knob and this option, before
        // CheckSession signs on; backup() then sends extended verbs.
        v->largecommbuffers = bTrue;
        sess = new_SessionObject(v);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
        // The file space must exist on the server before any object is stored; the id returned
        // here goes into every specification.
        ASSERT_EQ(0u, tcli::addFileSpace(sess, kFs, &fsID));
        obj = new_RestoreObj(sess, RM_COPY_BACKUP, recordNotify, &log);
        ASSERT_NE(nullptr, obj);
        spec.replace = RM_REPLACE_YES;
        rcSetOverWrite(&spec);
    }

    void TearDown() override
    {
        // The restore object was made with the session and therefore goes first, followed by the
        // session and the options it was built from.
        delete_RestoreObj(obj);
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    // Backs the object up with its attributes and the given data bytes (already framed as the
    // engine sends them: flag byte and stream, or a link's target).
    void backup(const char *hl, const char *ll, const Attrib &a, const RBytes &data)
    {
        uint8 block[NET_ATTRIB_LEN];
        // The attributes are written in two parts into one block: the common part first, then the
        // platform part directly behind its NET_ATTRIB_HDR_LEN bytes.
        AttribToNet(block, &a);
        AttribDepToNetDep(block + NET_ATTRIB_HDR_LEN, &a.dep);
        SpecHolder s(kFs, hl, ll, fsID);
        ASSERT_EQ(0u, cuBeginTxn(sess));
        ASSERT_EQ(0u, cuBackIns(sess, s.spec, CU_OBJ_FILE, 2, 21, "", block, NET_ATTRIB_LEN,
                                data.size(), 0));
        uint8 *buf = sessGetBufferP(sess);
        const size_t chunk = 65536;
        // Cuts the stream into verbs of at most 65536 data bytes: 200000 bytes go out as three
        // full chunks and one of 3392. Empty data sends no verb at all.
        for (size_t at = 0; at < data.size(); at += chunk) {
            uint32 n = (uint32)std::min(chunk, data.size() - at);
            cuVerbWriter w;
            // The verb is built anew in the session's own buffer each time, overwriting the one
            // just sent. The 12 is the header size by which fetchInto recognizes an extended verb.
            cuWriterInit(&w, buf, sessGetBufferSize(sess), 12, bTrue);
            ASSERT_NE(nullptr, cuAppend(&w, data.data() + at, n));
            ASSERT_EQ(0u, cuWriterFinish(&w, VB_ExtendedData, nullptr));
            ASSERT_EQ(0u, sess->sessSendVerb(sess, buf));
        }
        uint8 vote = 1, reason = 0;
        ASSERT_EQ(0u, cuEndTxn(sess, &vote, &reason));
        // A zero return code alone is not enough: the vote is passed by address and must still be
        // 1 after the transaction has ended.
        ASSERT_EQ(1, vote);
    }

    // The stored object of that name: its attributes as the query returns them and its id.
    bool find(const std::string &name, Attrib *a, uint64 *id)
    {
        // Asks for everything in the file space and picks the name out on the client side.
        SpecHolder pat(kFs, "/*", "/*", fsID);
        EXPECT_EQ(0u, cuBeginTxn(sess));
        EXPECT_EQ(0u, cuBackQry(sess, "NODE1", pat.spec, CU_OBJ_ANY, 0, 0, nullptr, 1, 0, nullptr));
        bool found = false;
        // Reads on after a match until a nonzero code, because unread replies would be taken for
        // the answer to the next request.
        for (;;) {
            uint32 fs = 0;
            char path[1024], nm[256];
            Attrib got{};
            ServerAttrib sa{};
            RetCode rc = cuGetBackQryResp(sess, &fs, path, sizeof path, nm, sizeof nm, &got, &sa);
            if (rc != 0) {
                EXPECT_TRUE(rc == RC_FINISHED || rc == 2) << rc;
                break;
            }
            // Only the last name component is compared, and of several matches the last one wins.
            // The id is put together from two 32-bit words, word 3 being the high half: 1 and 5
            // give 0x100000005.
            if (name == nm) {
                *a = got;
                *id = (uint64)sa.objId.word[3] << 32 | sa.objId.word[4];
                found = true;
            }
        }
        return found;
    }

    // What the receive loop does for one object: ObjRtrv, its data verbs through the writer,
    // the drain and close at EndObjData.
    RetCode fetchInto(uint64 id, const Attrib &a, const char *ll)
    {
        // Starts zeroed, so no file is open and no error is pending; the destination specification
        // added below is freed here too.
        RestData_t *rd = static_cast<RestData_t *>(calloc(1, sizeof(RestData_t)));
        rcSetupRestData(obj, &spec, rd);
        rd->destSpec = fmNewFileSpec(tmp.dir.c_str(), "/out", ll);
        rd->attrib = a;
        EXPECT_EQ(0u, cuBeginTxn(sess));
        EXPECT_EQ(0u, cuObjRtrv(sess, &id, 1, 11, 1));
        RetCode result = 0;
        // An error from the writer does not end the loop. It is kept in result, later data is
        // ignored, and reading goes on to EndTxn so that the session stays usable; only a failed
        // receive breaks off.
        for (bool end = false; !end;) {
            GetTod(&rd->recvStart);
            RetCode rc = sess->sessRecvVerb(sess, rd->verbBuf, sessGetBufferSize(sess));
            GetTod(&rd->recvEnd);
            if (rc != 0) {
                result = rc;
                break;
            }
            cuVerbReader r;
            EXPECT_EQ(0u, cuReaderInit(&r, rd->verbBuf, sessGetBufferSize(sess)));
            // The writer works from these fields and not from the reader, so they have to be
            // refreshed for every verb received.
            rd->verbCode = r.code;
            rd->verbLen = r.length;
            rd->hdrLen = r.headerSize;
            rd->extended = r.headerSize == 12;
            switch (r.code) {
            case VB_BeginObjData:
                // Data is passed on only after this verb has marked an object as in progress.
                rd->firstDataPending = bTrue;
                rd->inProgress = bTrue;
                break;
            case VB_Data:
            case VB_ExtendedData:
                if (rd->inProgress && result == 0)
                    result = rcWriteFile(obj, &spec, rd);
                break;
            case VB_EndObjData:
                // The decompressor may still hold output when the last data verb has been handled,
                // so the writer is called once more with flush set. Without an open file there is
                // nothing to drain.
                if (result == 0 && rd->compressed && rd->handle != nullptr) {
                    rd->flush = 1;
                    result = rcWriteFile(obj, &spec, rd);
                }
                // The byte at offset 12 is the server's status for the object: 0 closes the file,
                // any other value becomes the result and the file is left to rcAbandonFile.
                if (result == 0)
                    result = cuGetU8(&r, 12) == 0 ? rcCloseFileHandle(rd) : cuGetU8(&r, 12);
                break;
            case VB_EndTxn:
                end = true;
                break;
            default:
                break;
            }
        }
        // Runs on every path, also after a good close, where the finished file has to stay because
        // the test reads it next.
        rcAbandonFile(rd);
        fmDeleteFileSpec(rd->destSpec);
        free(rd);
        return result;
    }
};

TEST_F(RestoreE2E, FilesComeBackFromTheirStreams)
{
    struct Case {
        const char *name;
        // 300000 bytes uncompressed need at least five verbs, since four carry only 262144. The
        // 3-byte case is so short that its output may appear only at the final flush.
        size_t size;
        bool compressed;
    } cases[] = {{"/plain", 300000, false}, {"/lzw", 500000, true}, {"/tiny", 3, true}};
    unsigned seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string content = fioPatternedBytes(c.size, seed++);
        Attrib a = fileAttrib(0640, 1550000000, c.size);
        RBytes data;
        // The piece limit lies far above every size used; the pieces are joined and backup() cuts
        // them into verbs itself.
        for (const RBytes &p : dataPayloads(content, c.compressed, 1 << 30))
            data.insert(data.end(), p.begin(), p.end());
        // An ASSERT inside the helper leaves only the helper, so the macro is needed to stop the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(backup("/src", c.name, a, data));
        Attrib got{};
        uint64 id = 0;
        ASSERT_TRUE(find(c.name, &got, &id));
        ASSERT_EQ(0u, fetchInto(id, got, c.name));
        std::string file = tmp.dir + "/out" + c.name;
        struct stat st{};
        ASSERT_EQ(0, lstat(file.c_str(), &st));
        // The mask removes the file type bits and leaves the permissions.
        EXPECT_EQ(0640u, st.st_mode & 07777);
        EXPECT_EQ(1550000000, st.st_mtime);
        EXPECT_EQ(content, fioSlurp(file));
    }
    EXPECT_EQ(0, log.count(RN_FAILED));
}

TEST_F(RestoreE2E, SymbolicLinkFromItsOwnRetrieve)
{
    // The size 14 is the length of "../lib/libx.so". A link's data is its target alone, without
    // the flag byte that file streams begin with.
    Attrib a = fileAttrib(0777, 1550000000, 14);
    a.objType = OBJ_KIND_FILE | OBJ_SUB_LINK | OBJ_MARK_STD;
    a.dep.mode = PS_IFLNK | 0777;
    const std::string target = "../lib/libx.so";
    ASSERT_NO_FATAL_FAILURE(backup("/src", "/link", a, RBytes(target.begin(), target.end())));
    Attrib got{};
    uint64 id = 0;
    ASSERT_TRUE(find("/link", &got, &id));
    restEntry_t e{};
    e.versId = id;
    e.attrib = got;
    fileSpec_t *dest = fmNewFileSpec(tmp.dir.c_str(), "/out", "/link");
    ASSERT_EQ(0u, RestoreSymLink(obj, &spec, &e, dest));
    fmDeleteFileSpec(dest);
    char buf[256];
    ssize_t n = readlink((tmp.dir + "/out/link").c_str(), buf, sizeof buf);
    ASSERT_GT(n, 0);
    // readlink adds no terminating null, so the string is made from the returned length.
    EXPECT_EQ(target, std::string(buf, (size_t)n));
    EXPECT_EQ(1, log.count(RN_RESTORED));
    // The session is usable afterwards: the stream was read to its end.
    EXPECT_TRUE(find("/link", &got, &id));
}

// A restartable restore's entry turned back into a specification: its operand parsed against
// the node's file spaces, its options taken over; display level 2 turns mount waits off.
TEST_F(RestoreE2E, RestartEntryBecomesSpecification)
{
    CorrSTable *table = new_CorrSTable(sess, "NODE1");
    ASSERT_NE(nullptr, table);
    restSpec_t rs{};
    RestartEntry_t e{};
    snprintf(e.node, sizeof e.node, "NODE1");
    snprintf(e.owner, sizeof e.owner, "ann");
    snprintf(e.source, sizeof e.source, "/data/src/*");
    snprintf(e.dest, sizeof e.dest, "%s/", tmp.dir.c_str());
    e.bytes2[1] = RM_DISPLAY_QUIET;
    e.preservePath = RM_PRESERVE_NONE;
    e.replace = RM_REPLACE_ALL;
    e.subdir = 1;
    // The year is stored high byte first: 0x07 and 0xEA make 0x07EA, which is 2026.
    e.pitDate.year[0] = 0x07;
    e.pitDate.year[1] = 0xEA;
    e.pitDate.mon = 2;
    e.pitDate.day = 3;
    // Set beforehand, so that the 0 expected further down shows that the call itself cleared it.
    sess->sessSetBool(sess, SATTR_NQRFLAG, 1);
    ASSERT_EQ(0u, rmInitRestartObjs(obj, &rs, &e, table));
    ASSERT_NE(nullptr, rs.source);
    EXPECT_EQ(fsID, rs.source->fsID);
    EXPECT_STREQ(kFs, rs.fsFullName);
    ASSERT_NE(nullptr, rs.dest);
    EXPECT_STREQ("ann", rs.owner);
    EXPECT_EQ(1u, rs.pitDateGiven);
    EXPECT_EQ(1u, rs.subdir);
    EXPECT_EQ(1u, rs.filesOnly);
    EXPECT_EQ((uint32)RM_TYPE_FILES, obj->objType);
    EXPECT_EQ((uint8)RM_OVERWRITE_READONLY, rs.replaceMode);
    EXPECT_EQ(1u, rs.restart);
    EXPECT_EQ(0u, sess->sessGetBool(sess, SATTR_NQRFLAG));
    EXPECT_EQ((uint32)MOUNT_WAIT, obj->mountWaitMode);
    // rs is filled again by the next call, so its contents are released first.
    rmDestroyRestSpec(&rs);

    // No registered file space begins this path, so the operand cannot be resolved. The
    // specification is destroyed after the failed call as well.
    snprintf(e.source, sizeof e.source, "/elsewhere/x");
    EXPECT_EQ((RetCode)RC_FS_NOT_KNOWN, rmInitRestartObjs(obj, &rs, &e, table));
    rmDestroyRestSpec(&rs);
    delete_CorrSTable(table);
}

} // namespace
