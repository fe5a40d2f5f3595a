// Shared pieces of the restore tests: a notify recorder with scripted answers, object data streams (plain and LZW) cut into data verbs, and a restore object over a private temporary tree.
#pragma once
#include <gtest/gtest.h>
#include <deque>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "common/ba/restdtime.h"
#include "common/ba/restobj.h"
#include "common/ba/restwrite.h"
#include "common/cu/cuverbs.h"
#include "common/unx/psfield.h"
#include "common/unx/psfile.h"
#include "common/unx/psrestlnk.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/fio/fio_testutil.h"

using RBytes = std::vector<uint8>;

// Every notification seen, and the answers to give: per message id a queue, else RR_CONTINUE.
struct NotifyLog {
    struct Call {
        int id;
        int value;
        std::string dest;
    };
    std::vector<Call> calls;
    std::map<int, std::deque<int>> answers;
    int count(int id, int value = -1) const
    {
        int n = 0;
        for (const Call &c : calls)
            if (c.id == id && (value == -1 || c.value == value))
                n++;
        return n;
    }
};

inline int recordNotify(int id, rCallBackData *data, void *user, int value, uint64, double, int)
{
    NotifyLog *log = static_cast<NotifyLog *>(user);
    std::string dest;
    if (data != nullptr && data->destSpec != nullptr) {
        const char *n = fmGetFullName(data->destSpec);
        dest = n != nullptr ? n : "";
    }
    log->calls.push_back({id, value, dest});
    auto it = log->answers.find(id);
    if (it != log->answers.end() && !it->second.empty()) {
        int a = it->second.front();
        it->second.pop_front();
        return a;
    }
    return RR_CONTINUE;
}

// The object data stream of one file: version 4, one main-data block, its bytes.
inline RBytes dataStream(const std::string &content)
{
    RBytes s = {4, 2};
    uint64 n = content.size();
    for (int i = 7; i >= 0; i--)
        s.push_back((uint8)(n >> (8 * i)));
    s.insert(s.end(), content.begin(), content.end());
    return s;
}

inline RBytes lzwCompress(const RBytes &in)
{
    Compression *c = cmNewCompression();
    EXPECT_NE(nullptr, c);
    EXPECT_EQ(0u, c->cmInitCompress(c, 12));
    RBytes out;
    std::vector<uint8> buf(4096);
    bool ended = false;
    for (int guard = 0; guard < 1000000; guard++) {
        uint32 produced = 0;
        int status = 0;
        RetCode rc = c->cmCompressData(c, ended ? nullptr : in.data(), ended ? 0 : (uint32)in.size(),
                                       buf.data(), (uint32)buf.size(), &produced, &status);
        if (rc == RC_FINISHED || status == CM_STATUS_DONE)
            break;
        EXPECT_EQ(0u, rc);
        if (rc != 0)
            break;
        if (status == CM_STATUS_OUTPUT)
            out.insert(out.end(), buf.begin(), buf.begin() + produced);
        else if (status == CM_STATUS_NEED_INPUT)
            ended = true;
    }
    cmDeleteCompression(c);
    return out;
}

// The payloads of the object's data verbs: the compression flag in front, then the stream (LZW
// compressed as a whole when asked), cut into pieces of at most piece bytes.
inline std::vector<RBytes> dataPayloads(const std::string &content, bool compressed, size_t piece)
{
    RBytes stream = dataStream(content);
    if (compressed)
        stream = lzwCompress(stream);
    RBytes all = {(uint8)(compressed ? 1 : 0)};
    all.insert(all.end(), stream.begin(), stream.end());
    std::vector<RBytes> out;
    for (size_t at = 0; at < all.size(); at += piece)
        out.emplace_back(all.begin() + at, all.begin() + std::min(all.size(), at + piece));
    return out;
}

// Attributes of a plain file as the server would hand them back.
inline Attrib fileAttrib(uint32 perms, int32 mtime, uint64 size)
{
    Attrib a{};
    a.attrFormat = ATTR_FORMAT_OWN;
    a.attrOrigin = ATTR_ORIGIN_LOCAL;
    a.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN | OBJ_MARK_STD;
    a.size = size;
    a.dep.version = ATTR_DEP_VERSION;
    a.dep.mode = PS_IFREG | perms;
    a.dep.uid = geteuid();
    a.dep.gid = getegid();
    a.dep.mtime = mtime;
    a.dep.atime = mtime + 10;
    return a;
}

// A restore object over no session, a specification, and the writer's state for one object.
struct RestFixture : public ::testing::Test {
    FioTempDir tmp;
    FioOptions options;
    NotifyLog log;
    RestoreObj *obj = nullptr;
    restSpec_t spec{};
    RestData_t *rd = nullptr;
    std::vector<uint8> verb;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        ASSERT_FALSE(tmp.dir.empty());
        obj = new_RestoreObj(nullptr, RM_COPY_BACKUP, recordNotify, &log);
        ASSERT_NE(nullptr, obj);
        memset(&spec, 0, sizeof spec);
        spec.replace = RM_REPLACE_PROMPT;
        spec.replaceMode = RM_OVERWRITE_NO;
        rd = static_cast<RestData_t *>(calloc(1, sizeof(RestData_t)));
        rcSetupRestData(obj, &spec, rd);
        verb.assign(70000, 0);
        rd->verbBuf = verb.data();
    }
    void TearDown() override
    {
        rcAbandonFile(rd);
        rcForgetDirTimes();     // a directory's times still due go back inside the tree
        fmDeleteFileSpec(rd->destSpec);
        free(rd);
        delete_RestoreObj(obj);
    }

    // Takes up the object: its destination below the temporary tree and its attributes.
    void beginObject(const std::string &hl, const std::string &ll, const Attrib &a)
    {
        fmDeleteFileSpec(rd->destSpec);
        rd->destSpec = fmNewFileSpec(tmp.dir.c_str(), hl.c_str(), ll.c_str());
        rd->attrib = a;
        rd->firstDataPending = bTrue;
        rd->inProgress = bTrue;
        rd->skipped = bFalse;
        rd->flush = 0;
        snprintf(rd->fullName, sizeof rd->fullName, "%s%s", hl.c_str(), ll.c_str());
    }
    // One Data verb (ExtendedData when it does not fit a short header) through the writer.
    RetCode feed(const RBytes &payload)
    {
        bool ext = payload.size() + 4 > 65535;
        uint32 hdr = ext ? 12 : 4;
        uint32 total = hdr + (uint32)payload.size();
        memset(verb.data(), 0, hdr);
        if (ext) {
            verb[2] = 8;
            verb[3] = 0xA5;
            SetFour(verb.data() + 4, VB_ExtendedData);
            SetFour(verb.data() + 8, total);
        } else {
            verb[0] = (uint8)(total >> 8);
            verb[1] = (uint8)total;
            verb[2] = 7;
            verb[3] = 0xA5;
        }
        memcpy(verb.data() + hdr, payload.data(), payload.size());
        rd->verbLen = total;
        rd->hdrLen = hdr;
        rd->extended = ext ? bTrue : bFalse;
        return rcWriteFile(obj, &spec, rd);
    }
    // The end of the object as the receive loop does it: drain a compressed stream, close.
    RetCode finish()
    {
        if (rd->compressed && rd->handle != nullptr) {
            rd->flush = 1;
            RetCode rc = rcWriteFile(obj, &spec, rd);
            rd->flush = 0;
            if (rc != RC_OK)
                return rc;
        }
        return rcCloseFileHandle(rd);
    }
    RetCode restore(const std::string &hl, const std::string &ll, const std::string &content,
                    bool compressed, size_t piece, const Attrib &a)
    {
        beginObject(hl, ll, a);
        for (const RBytes &p : dataPayloads(content, compressed, piece)) {
            RetCode rc = feed(p);
            if (rc != RC_OK)
                return rc;
        }
        return finish();
    }
    // Restored files go unnamed until complete where the file system allows (named: false), or
    // under a temporary name as on file systems that make no unnamed files (named: true); what
    // an open output shows in its directory is then one temporary file or nothing at all.
    static void namedTemps(bool named) { psAllowUnnamedFiles(named ? 0 : 1); }
    static int openTemps(bool named) { return named ? 1 : 0; }
    // Names in a directory of the temporary tree that are restore temporaries.
    int tempFiles(const std::string &dir) const
    {
        int n = 0;
        std::error_code ec;
        for (auto &e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().filename().string().rfind(REST_TEMP_PREFIX, 0) == 0)
                n++;
        return n;
    }
};
