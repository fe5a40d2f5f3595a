// The incremental driver and its walk over a scripted server that keeps what it is sent: a first backup, then one change to the tree (changed, unchanged, attributes only, deleted, new, rebound, a directory gone) and what the second incremental sends, in both inventory modes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include "common/ba/baobj.h"
#include "common/com/sessattr.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/opt/optvalid.h"
#include "common/ut/vequtil.h"
#include "server/framing.h"
#include "server/objverbs.h"
#include "server/pattern.h"
#include "server/verbs.h"
#include "test/common/fio/fio_testutil.h"
#include "test/common/pol/polset.h"

namespace {

// The server's side: its active backup objects, changed only by a committed transaction, and
// every object verb it was sent, as text ("ins /d/f", "upd ...", "del ...", "rebind ... to 3").
struct InvServer {
    struct Object {
        srv::ObjectAnswerFields answer;
        std::string data;          // the payloads of its data verbs, as they came
    };
    using Key = std::tuple<uint32_t, uint8_t, std::string, std::string>;
    std::map<Key, Object> objects;
    std::vector<std::function<void()>> pending;
    std::vector<std::string> sent;
    std::string *dataOf = nullptr; // the object whose data verbs are coming
    std::string why;               // the first verb it could not read
    uint32_t nextId = 1;
    bool reverse = false;          // query answers in the reverse of the store's order
    int cutAfter = -1;             // the connection is lost after this many query answers
    int answers = 0;
};
InvServer gInv;

std::string nameOf(const srv::ObjectNameFields &n) { return n.hl + n.ll; }
InvServer::Key keyOf(const srv::ObjectNameFields &n) { return {n.fsId, n.type, n.hl, n.ll}; }

bool nameMatches(const std::string &pattern, const std::string &s)
{
    return pattern.empty() ? s.empty() : srv::wildMatch(pattern, s);
}

// One object answer to the client, unless the connection is lost before it.
void answer(const srv::Bytes &verb)
{
    if (gInv.cutAfter >= 0 && gInv.answers >= gInv.cutAfter) {
        gPlayer.sendRc = RC_COMM_FAILED;
        return;
    }
    gInv.answers++;
    gPlayer.toClient.push_back(verb);
}

// The objects of the store in answer order.
std::vector<InvServer::Object *> inAnswerOrder()
{
    std::vector<InvServer::Object *> out;
    for (auto &[key, o] : gInv.objects)
        out.push_back(&o);
    if (gInv.reverse)
        std::reverse(out.begin(), out.end());
    return out;
}

void answerEnd(unsigned count)
{
    if (gPlayer.sendRc != 0)
        return;
    gPlayer.toClient.push_back(srv::buildEndTxn(count ? 1 : 2, count ? 0 : VB_REASON_NO_MATCH));
}

void serve(const srv::Verb &v)
{
    InvServer &s = gInv;
    std::string why;
    switch (v.code) {
    case srv::vBeginTxn:
        s.pending.clear();
        s.dataOf = nullptr;
        break;
    case srv::vData:
    case srv::vExtendedData:
        if (s.dataOf != nullptr) {
            srv::Bytes p = srv::dataPayload(v);
            s.dataOf->append(p.begin(), p.end());
        }
        break;
    case srv::vBackIns: {
        srv::BackInsVerb b;
        if (!srv::decodeBackIns(v, b, why))
            break;
        s.sent.push_back(std::string(b.name.type == CU_OBJ_DIR ? "ins dir " : "ins ") + nameOf(b.name));
        auto obj = std::make_shared<InvServer::Object>();
        obj->answer.fsId = b.name.fsId;
        obj->answer.type = b.name.type;
        obj->answer.hl = b.name.hl;
        obj->answer.ll = b.name.ll;
        obj->answer.copyGroup = b.copyGroup;
        obj->answer.classId = b.classId;
        obj->answer.owner = b.owner;
        obj->answer.size = b.size;
        obj->answer.attr = b.attr;
        obj->answer.inserted = srv::dateNow();
        obj->answer.second = srv::dateMinusInfinity();
        s.dataOf = &obj->data;
        s.pending.push_back([obj, key = keyOf(b.name)] {
            obj->answer.idWords[4] = gInv.nextId++;
            gInv.objects[key] = *obj;
        });
        break;
    }
    case srv::vBackUpd: {
        srv::BackUpdVerb u;
        if (!srv::decodeBackUpd(v, u, why))
            break;
        s.sent.push_back("upd " + nameOf(u.name));
        s.pending.push_back([u] {
            auto it = gInv.objects.find(keyOf(u.name));
            if (it != gInv.objects.end() && u.hasAttr)
                it->second.answer.attr = u.attr;
        });
        break;
    }
    case srv::vBackDel: {
        srv::BackDelVerb d;
        if (!srv::decodeBackDel(v, d, why))
            break;
        s.sent.push_back("del " + nameOf(d.name));
        s.pending.push_back([d] { gInv.objects.erase(keyOf(d.name)); });
        break;
    }
    case srv::vBackRebind: {
        srv::BackRebindVerb r;
        if (!srv::decodeBackRebind(v, r, why))
            break;
        s.sent.push_back("rebind " + nameOf(r.name) + " to " + std::to_string(r.newClass));
        s.pending.push_back([r] {
            auto it = gInv.objects.find(keyOf(r.name));
            if (it != gInv.objects.end())
                it->second.answer.classId = r.newClass;
        });
        break;
    }
    case srv::vEndTxn: {
        uint8_t vote = v.image.size() > 4 ? v.image[4] : 0;
        if (vote == 1)
            for (auto &apply : s.pending)
                apply();
        s.pending.clear();
        s.dataOf = nullptr;
        gPlayer.toClient.push_back(srv::buildEndTxn(vote == 1 ? 1 : 2, vote == 1 ? 0 : v.image[5]));
        break;
    }
    case srv::vBackActiveQry: {
        srv::BackActiveQryVerb q;
        if (!srv::decodeBackActiveQry(v, q, why))
            break;
        unsigned n = 0;
        for (InvServer::Object *o : inAnswerOrder())
            if (o->answer.fsId == q.fsId && o->answer.type == q.type) {
                answer(srv::buildBackActiveQryResp(o->answer));
                n++;
            }
        answerEnd(n);
        break;
    }
    case srv::vBackQry: {
        srv::BackQryVerb q;
        if (!srv::decodeBackQry(v, q, why))
            break;
        unsigned n = 0;
        for (InvServer::Object *o : inAnswerOrder())
            if (o->answer.fsId == q.q.fsId && (q.q.type == 255 || o->answer.type == q.q.type) &&
                nameMatches(q.q.hl, o->answer.hl) && nameMatches(q.q.ll, o->answer.ll)) {
                answer(srv::buildBackQryResp(o->answer, true));
                n++;
            }
        answerEnd(n);
        break;
    }
    case srv::vConfirm:
        gPlayer.toClient.push_back(srv::buildConfirmResp(1));
        break;
    default:
        why = std::string("no answer for ") + srv::verbName(v.code);
        break;
    }
    if (!why.empty() && s.why.empty())
        s.why = why;
}

RetCode invSend(Sess_o *sess, uint8 *verb)
{
    RetCode rc = playSend(sess, verb);
    if (rc != 0)
        return rc;
    const Bytes &wire = gPlayer.fromClient.back();
    srv::StreamFramer framer(wire.data(), wire.size(), srv::kLargeVerbLimit);
    srv::Verb v;
    srv::FrameError error;
    if (framer.next(v, error) != 1) {
        gInv.why = "a verb the server cannot frame";
        return RC_COMM_FAILED;
    }
    serve(v);
    return 0;
}
RetCode invFlush(Sess_o *) { return 0; }

// Every failure the engine reports for an object.
std::vector<std::string> gFailed;
int incrNotify(int id, void *data, void *)
{
    if (id == TXN_NOTIFY_FAILED) {
        const TxnBlock *b = static_cast<const TxnBlock *>(data);
        gFailed.push_back(std::string(b->fileSpec != nullptr ? fmGetFullName(b->fileSpec) : "?") +
                          " rc " + std::to_string(b->rc));
    }
    return BA_NOTIFY_GO_ON;
}

using Strings = std::vector<std::string>;

class Incremental : public PolicyTest {
public:
    // The policy set again, as at the next sign-on: class names of include statements are
    // looked up in the set as it arrives.
    void reloadPolicy()
    {
        sess->sessSendVerb = playSend;
        ASSERT_EQ(0u, load(standardSet()));
        sess->sessSendVerb = invSend;
    }
    // An options-file statement, as read from line 1 of the file.
    RetCode statement(const std::string &text)
    {
        std::string copy = text;
        char keyword[OPT_KEYWORD_BUF_SIZE];
        char *cursor = copy.data();
        if (GetToken(&cursor, keyword, sizeof keyword) != RC_OK)
            return RC_OPT_ERROR;
        return optValidateOption(opt, cursor, keyword, 1, 1, OPT_SRC_FILE);
    }
    FioTempDir tmp;
    BackupObj *ba = nullptr;

    void SetUp() override
    {
        PolicyTest::SetUp();
        optionObjectP = opt;
        opt->values->commrestartduration = 0;   // a lost connection is not waited for
        ASSERT_EQ(0u, load(standardSet()));
        gPlayer = VerbPlayer();
        gInv = InvServer();
        gFailed.clear();
        sess->sessSendVerb = invSend;
        sess->sessFlushVerb = invFlush;
        sessSetString(sess, SATTR_OWNER, "");
        // A few objects per transaction, so that one run spans several.
        sess->scb->itemLimit = 3;
        ba = baNewBackupObj(sess, incrNotify, nullptr);
        ASSERT_NE(nullptr, ba);
        ASSERT_FALSE(tmp.dir.empty());
    }
    void TearDown() override
    {
        baDeleteBackupObj(ba);
        gInv = InvServer();
        optionObjectP = nullptr;
        PolicyTest::TearDown();
    }

    std::string at(const std::string &rel) const { return tmp.dir + rel; }
    void write(const std::string &rel, const std::string &data)
    {
        std::ofstream out(at(rel), std::ios::binary | std::ios::trunc);
        out << data;
    }
    // A full incremental of the temporary tree as its own file space: what it sent, sorted.
    Strings incremental(uint8 invMode, RetCode *rc = nullptr)
    {
        gInv.sent.clear();
        fileSpec_t *fs = fmNewFileSpec(tmp.dir.c_str(), "", "");
        fmSetfsID(fs, 5);
        backupSpec_t spec;
        baInitDefaultSpec(&spec, fs, BA_FUNC_INCR);
        spec.invMode = invMode;
        spec.subdir = spec.fullIncr = spec.allInDir = spec.anyWild = 1;
        RetCode r = baIncremental(ba, &spec);
        fmDeleteFileSpec(fs);
        if (rc != nullptr)
            *rc = r;
        else
            EXPECT_EQ(0u, r);
        Strings out = gInv.sent;
        std::sort(out.begin(), out.end());
        return out;
    }
    // The data the server holds for the file, "(none)" when it holds no such file.
    static std::string stored(const std::string &name)
    {
        for (auto &[key, o] : gInv.objects)
            if (o.answer.type == CU_OBJ_FILE && o.answer.hl + o.answer.ll == name)
                return o.data;
        return "(none)";
    }
};

// The tree of every case: two files at the top, a directory with two more.
void makeTree(Incremental &t)
{
    t.write("/keep", "kept as it is\n");
    t.write("/edit", "first text\n");
    ASSERT_EQ(0, mkdir(t.at("/sub").c_str(), 0755));
    t.write("/sub/one", "one\n");
    t.write("/sub/two", "two\n");
}

// A fresh tree, backed up once to an empty server.
void firstBackup(Incremental &t, uint8 mode)
{
    std::filesystem::remove_all(t.at(""));
    ASSERT_TRUE(std::filesystem::create_directory(t.at("")));
    gInv = InvServer();
    ASSERT_NO_FATAL_FAILURE(makeTree(t));
    const Strings first = {"ins /edit", "ins /keep", "ins /sub/one", "ins /sub/two", "ins dir /sub"};
    ASSERT_EQ(first, t.incremental(mode));
    ASSERT_EQ("", gInv.why);
}

struct Case {
    const char *what;
    std::function<void(Incremental &)> change;
    Strings sent;                  // by the second incremental, sorted
    std::string file = "/edit";    // the server then holds this file with this text
    std::string text = "first text\n";
};

TEST_F(Incremental, SecondRunSendsOnlyTheChange)
{
    // Nothing binds the tree's files to a class of their own: they go under the default.
    polHdr_t *hdr = psqGetPolHdr(pol, PSQ_PRIMARY);
    ASSERT_NE(nullptr, hdr);
    const std::string defaultClass = std::to_string(hdr->defaultMCId);
    const std::vector<Case> cases = {
        {"unchanged: nothing", [](Incremental &) {}, {}},
        {"content changed: the file again",
         [](Incremental &t) { t.write("/edit", "second, longer text\n"); }, {"ins /edit"}, "/edit",
         "second, longer text\n"},
        {"same size, new modification time: the file again",
         [](Incremental &t) {
             t.write("/edit", "FIRST TEXT\n");
             struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(0, utimensat(AT_FDCWD, t.at("/edit").c_str(), times, 0));
         },
         {"ins /edit"}, "/edit", "FIRST TEXT\n"},
        {"permissions only: the attributes, not the data",
         [](Incremental &t) { ASSERT_EQ(0, chmod(t.at("/sub/one").c_str(), 0600)); },
         {"upd /sub/one"}, "/sub/one", "one\n"},
        {"a file deleted: expired on the server",
         [](Incremental &t) { ASSERT_EQ(0, unlink(t.at("/keep").c_str())); }, {"del /keep"}},
        {"a directory deleted: it and its files expired",
         [](Incremental &t) { std::filesystem::remove_all(t.at("/sub")); },
         {"del /sub", "del /sub/one", "del /sub/two"}},
        {"a new file: sent", [](Incremental &t) { t.write("/sub/three", "three\n"); },
         {"ins /sub/three"}, "/sub/three", "three\n"},
        {"the server holds a file under another class: rebound to the local one",
         [](Incremental &) {
             for (auto &[key, o] : gInv.objects)
                 if (o.answer.hl + o.answer.ll == "/keep")
                     o.answer.classId = 3;
         },
         {"rebind /keep to " + defaultClass}, "/keep", "kept as it is\n"},
        {"a directory's permissions: the directory again",
         [](Incremental &t) { ASSERT_EQ(0, chmod(t.at("/sub").c_str(), 0700)); }, {"ins dir /sub"}},
    };
    for (uint8 mode : {(uint8)BA_INV_FILESPACE, (uint8)BA_INV_PERDIR}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mode == BA_INV_FILESPACE ? ", whole file space"
                                                                         : ", per directory"));
            ASSERT_NO_FATAL_FAILURE(firstBackup(*this, mode));
            for (auto &[key, o] : gInv.objects)
                if (o.answer.type == CU_OBJ_FILE) {
                    EXPECT_EQ(hdr->defaultMCId, o.answer.classId) << o.answer.hl << o.answer.ll;
                }
            ASSERT_NO_FATAL_FAILURE(c.change(*this));
            EXPECT_EQ(c.sent, incremental(mode));
            EXPECT_EQ("", gInv.why);
            EXPECT_EQ(Strings{}, gFailed);
            // The file's data as it went (plain: the bytes themselves are in the stream).
            std::string held = stored(c.file);
            EXPECT_NE(std::string::npos, held.find(c.text)) << c.file << " holds '" << held << "'";
            // The run after that finds the server up to date.
            EXPECT_EQ(Strings{}, incremental(mode));
        }
    }
}

}  // namespace

namespace {

// The server's answers need not come in name order: the merge still pairs each local name with
// the server's, so an unchanged tree sends nothing and a deleted file is the only expiry.
TEST_F(Incremental, AnswersOutOfNameOrder)
{
    for (uint8 mode : {(uint8)BA_INV_FILESPACE, (uint8)BA_INV_PERDIR}) {
        SCOPED_TRACE(mode == BA_INV_FILESPACE ? "whole file space" : "per directory");
        ASSERT_NO_FATAL_FAILURE(firstBackup(*this, mode));
        gInv.reverse = true;
        EXPECT_EQ(Strings{}, incremental(mode));
        ASSERT_EQ(0, unlink(at("/sub/one").c_str()));
        EXPECT_EQ(Strings{"del /sub/one"}, incremental(mode));
        EXPECT_EQ("", gInv.why);
    }
}

// The inventory's answer stream cut after some answers: the run ends with the failure, nothing
// is committed on the strength of a partial inventory, and the next run over a working
// connection brings the server up to date.
TEST_F(Incremental, InventoryCutOff)
{
    for (uint8 mode : {(uint8)BA_INV_FILESPACE, (uint8)BA_INV_PERDIR}) {
        for (int cut : {0, 1, 2, 4}) {
            SCOPED_TRACE(std::string(mode == BA_INV_FILESPACE ? "whole file space" : "per directory") +
                         ", cut after " + std::to_string(cut) + " answers");
            ASSERT_NO_FATAL_FAILURE(firstBackup(*this, mode));
            ASSERT_EQ(0, unlink(at("/keep").c_str()));
            write("/sub/two", "two, changed\n");
            auto before = gInv.objects.size();
            gInv.answers = 0;
            gInv.cutAfter = cut;
            RetCode rc = 0;
            incremental(mode, &rc);
            EXPECT_NE(0u, rc);
            EXPECT_EQ(before, gInv.objects.size());
            EXPECT_NE("(none)", stored("/keep"));
            EXPECT_EQ(std::string::npos, stored("/sub/two").find("changed"));
            gInv.cutAfter = -1;
            gPlayer = VerbPlayer();
            EXPECT_EQ((Strings{"del /keep", "ins /sub/two"}), incremental(mode));
            EXPECT_EQ("(none)", stored("/keep"));
            EXPECT_NE(std::string::npos, stored("/sub/two").find("two, changed\n"));
            EXPECT_EQ(Strings{}, incremental(mode));
        }
    }
}

}  // namespace

namespace {

// A new include statement binds a file already backed up to another class: the next run
// rebinds it and sends nothing else. (The statements stay for the rest of the test, so each
// mode takes another file.)
TEST_F(Incremental, IncludeStatementRebindsTheFile)
{
    const std::pair<uint8, const char *> runs[] = {{(uint8)BA_INV_FILESPACE, "/sub/one"},
                                                   {(uint8)BA_INV_PERDIR, "/edit"}};
    for (const auto &[mode, file] : runs) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(firstBackup(*this, mode));
        ASSERT_EQ(0u, statement(std::string("INCLUDE ") + at(file) + " BIGFILES"));
        ASSERT_NO_FATAL_FAILURE(reloadPolicy());
        EXPECT_EQ((Strings{std::string("rebind ") + file + " to 3"}), incremental(mode));
        EXPECT_EQ(Strings{}, gFailed);
        EXPECT_EQ(Strings{}, incremental(mode));
    }
}

}  // namespace
