// libApiHV's transactions and sending against a stand-in server of each test's own: the stored payload of plain and compressed objects, the Data verbs' sizes, the checks of hvkSendObj and the transaction's end.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "api/hvkapi.h"
#include "test/e2e/apie2e.h"

using namespace apie2e;

namespace {

// Used to register the node, to sign on and in the sample's password file; TearDown also searches
// the trace for it, so the text must not turn up there for some other reason.
const char kPassword[] = "Seagull57";
// Ten bytes that stand between the compression byte and the object's data. In an uncompressed
// payload they are readable at offset 1, in a compressed one they are part of the LZW stream.
const std::string kHeader = std::string("\x02\x02", 2) + std::string(8, '\xFF');

// Repetitive text that LZW can shrink: runs of seven equal letters, with the case flipped at each
// multiple of 13. With seed 1, index 0 gives 'B', 1 to 6 give 'b', 7 to 12 give 'c' and 13 gives
// 'C'.
std::string pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++)
        s[i] = (char)("abcdefgh"[(i / 7 + seed) % 8] ^ (i % 13 == 0 ? 0x20 : 0));
    return s;
}

// Bytes without repetition, so that compression makes them larger. The generator's sequence is
// fixed by the standard, so a seed gives the same bytes on every run.
std::string noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = (char)(rng() & 0xFF);
    return s;
}

// Both hl and ll start with the delimiter, as in "/dir" and "/obj0"; stored() counts on that when
// it moves the delimiter. Names too long for their field are cut by snprintf, not reported.
ApiObjName objName(const char *fs, const char *hl, const char *ll, uint8_t type = HVK_OBJ_FILE)
{
    ApiObjName n;
    memset(&n, 0, sizeof(n));
    snprintf(n.fs, sizeof(n.fs), "%s", fs);
    snprintf(n.hl, sizeof(n.hl), "%s", hl);
    snprintf(n.ll, sizeof(n.ll), "%s", ll);
    n.objType = type;
    return n;
}

// Gives each test a running server with node NODE1 and file space /apifs, plus the two option
// files the API reads. A test calls init(), sends through sendOne() or direct API calls, and then
// asks the server itself through stored() or the verb log, so results do not rest on return codes
// alone.
class ApiSendE2E : public ::testing::Test {
protected:
    std::string dir;
    Server server;
    // 0 means no open session. A test that calls hvkTerminate itself sets this back to 0,
    // otherwise TearDown would end the same session a second time.
    uint32_t handle = 0;
    std::string fsid;

    void SetUp() override
    {
        dir = makeCaseDir("apisend");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(server.start(dir)) << readFile(dir + "/server.log");
        // The file contains server.port, so it is written once the server has started.
        writeSystemFile("");
        // The unnamed stream is closed at the end of this statement, so the options are on disk
        // before anything reads them. The trace switched on here is the one TearDown searches for
        // the password.
        std::ofstream(dir + "/hvk.opt") << "SERVERNAME " << serverName() << "\nTRACEFILE " << dir
                                         << "/trace.txt\nTRACEFLAGS API\n";
        useCaseDir(dir);
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", kPassword}));
        Server::Result fs = server.ctl({"filespace", "add", "NODE1", "/apifs", "API:T"});
        ASSERT_EQ(0, fs.status) << fs.out;
        ASSERT_EQ(0u, fs.out.rfind("fsid ", 0)) << fs.out;
        // Cuts the number out of the first line: for "fsid 12\n" the newline is at 7, and 7 - 5 =
        // 2 characters from offset 5 give "12". It stays text because stored() passes it on as an
        // argument.
        fsid = fs.out.substr(5, fs.out.find('\n') - 5);
    }

    // The session ends while the server still runs. The trace is read after that, so it covers the
    // sign-off too, and before endCaseDir gets the directory. HasFailure() is asked last, so a
    // password found in the trace counts as a failure of the test.
    void TearDown() override
    {
        if (handle != 0)
            hvkTerminate(handle);
        hvkCleanUp(0);
        server.stop();
        EXPECT_EQ(std::string::npos, readFile(dir + "/trace.txt").find(kPassword));
        EXPECT_TRUE(endCaseDir(dir, HasFailure()));
    }

    // Replaces the whole file, so options of an earlier call are gone unless given again. The
    // extra text is written as it is and needs a newline at the end of each line. Tests call this
    // before init(), so that the new session works with the new options.
    void writeSystemFile(const std::string &extra)
    {
        std::ofstream f(dir + "/hvk.sys");
        f << "SERVERNAME " << serverName() << "\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " << server.port
          << "\nNODENAME NODE1\nPASSWORDACCESS " << (agentDir() ? "generate" : "prompt") << "\n"
          << extra;
    }

    // Both option files take the name from here: SERVERNAME in hvk.opt has to match the entry in
    // hvk.sys.
    static std::string serverName()
    {
        return agentDir() != nullptr ? getenv("HV_E2E_AGENT_SERVER") : "TEST";
    }

    // The owner the session signs on for: the one given, or through the agent the real user.
    static std::string sessionOwner(const char *given)
    {
        if (agentDir() == nullptr)
            return given;
        struct passwd *pw = getpwuid(getuid());
        return pw != nullptr ? pw->pw_name : "";
    }

    // For commands of which only success matters; where the output is needed, tests call
    // server.ctl directly.
    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }

    // Leaves the new session in handle and returns the API's code. Through the agent the owner
    // argument is ignored, which is why expectations about the owner go through sessionOwner().
    int16_t init(const char *owner = nullptr, const char *options = nullptr)
    {
        // Through the agent the stored password signs on, for the real user.
        if (agentDir() != nullptr)
            return hvkInit(&handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, options);
        return hvkInit(&handle, nullptr, nullptr, owner, kPassword, nullptr, nullptr, options);
    }

    // The stored payload of an object, or "" with *found false. The server keeps the names as
    // they travel: the delimiter moved from the name to the end of the path.
    std::string stored(const char *hl, const char *ll, bool archive = false, bool *found = nullptr)
    {
        // With "/dir" and "/obj0" the server is asked for "/dir/" and "obj0"; ll + 1 drops the
        // leading delimiter.
        std::vector<std::string> args = {"object", "NODE1", fsid, std::string(hl) + "/", ll + 1};
        if (archive)
            args.push_back("--archive");
        Server::Result r = server.ctl(args);
        if (found != nullptr)
            *found = r.status == 0;
        // An object without a payload may give "" just as a missing one does, so a test that cares
        // about the difference has to pass found.
        return r.status == 0 ? r.out : "";
    }

    // What the LZW expander makes of bytes.
    std::string expand(const std::string &bytes)
    {
        // The stream is a temporary and closes here, so the expander started below sees the
        // complete input.
        std::ofstream(dir + "/z.in", std::ios::binary) << bytes;
        std::string cmd = quote(helperBin(HVKLZW_BIN)) + " -d < " + quote(dir + "/z.in") + " > " +
                          quote(dir + "/z.out");
        // The text returned on failure does not begin with the header bytes, so a broken stream
        // fails the caller's comparison instead of passing as empty data.
        if (system(cmd.c_str()) != 0)
            return "(not an LZW stream)";
        return readFile(dir + "/z.out");
    }

    // The lengths of the Data verbs the server received since the verb log had size `from`.
    std::vector<size_t> dataVerbLengths(size_t from)
    {
        // The log is read as a whole and the part before the offset skipped, so from must be a
        // size measured earlier on the same log.
        std::istringstream in(readFile(server.verbLog).substr(from));
        std::vector<size_t> lens;
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(" recv ") == std::string::npos && line.find("recv code") == std::string::npos)
                continue;
            // The space after the name keeps out verbs whose names merely begin with Data.
            if (line.find("name=Data ") == std::string::npos)
                continue;
            size_t at = line.find("len=");
            // Skips the four characters of "len="; stoul stops at the first character that is not
            // a digit.
            lens.push_back(std::stoul(line.substr(at + 4)));
        }
        return lens;
    }

    // One object in a transaction of its own: bind, begin, send, data pieces, end, commit.
    struct Sent {
        // Codes of calls that were not made stay 0: after a refused hvkSendObj, data and endObj
        // say nothing, so check sendObj first. taken has one numBytes for each block handed over,
        // including one that was refused.
        int16_t bind = 0, begin = 0, sendObj = 0, data = 0, endObj = 0, endTxn = 0;
        uint16_t reason = 0;
        std::vector<uint32_t> taken;
    };
    // Goes on after errors instead of asserting, so that hvkEndTxn is reached and a refused object
    // leaves no transaction open for the next call. name and attr are copies, so anything the API
    // writes into them does not reach the caller's own.
    Sent sendOne(ApiObjName name, const std::vector<std::string> &pieces, uint8_t sendType,
                 ApiObjAttr attr, const char *descr = "", uint8_t vote = HVK_VOTE_COMMIT,
                 bool firstWithObj = false)
    {
        Sent s;
        ApiMcBindKey key{};
        key.version = 1;
        s.bind = hvkBindMC(handle, &name, sendType, &key);
        s.begin = hvkBeginTxn(handle);
        ApiSndArchiveData arch{HVK_ARCHDATA_VERSION, const_cast<char *>(descr)};
        // The first piece may travel with hvkSendObj itself.
        DataBlk first{};
        first.version = HVK_DATABLK_VERSION;
        if (firstWithObj && !pieces.empty()) {
            first.bufferLen = (uint32_t)pieces[0].size();
            first.bufferPtr = const_cast<char *>(pieces[0].data());
        }
        s.sendObj = hvkSendObj(handle, sendType, &arch, &name, &attr,
                               firstWithObj ? &first : nullptr);
        // Recorded whatever hvkSendObj returned, so taken[0] belongs to pieces[0] in this mode as
        // well.
        if (firstWithObj)
            s.taken.push_back(first.numBytes);
        if (s.sendObj == 0) {
            // Starts at 1 when the first piece has already travelled with hvkSendObj, otherwise it
            // would be stored twice.
            for (size_t i = firstWithObj ? 1 : 0; i < pieces.size(); i++) {
                const std::string &p = pieces[i];
                DataBlk blk{};
                blk.version = HVK_DATABLK_VERSION;
                blk.bufferLen = (uint32_t)p.size();
                blk.bufferPtr = const_cast<char *>(p.data());
                int16_t rc = hvkSendData(handle, &blk);
                s.taken.push_back(blk.numBytes);
                // The first refused piece ends the sending, but the object is still closed below
                // before the vote.
                if (rc != 0) {
                    s.data = rc;
                    break;
                }
            }
            s.endObj = hvkEndSendObj(handle);
        }
        s.endTxn = hvkEndTxn(handle, vote, &s.reason);
        return s;
    }

    // Splits the size into two 32-bit halves: 100000 gives hi 0 and lo 100000, 1ull << 32 gives hi
    // 1 and lo 0. The structure only points to info, which must outlive it; the default is a
    // literal.
    static ApiObjAttr attrFor(uint64_t size, const char *info = "")
    {
        ApiObjAttr a;
        // Leaves the owner empty and the override class null, so the session's owner and the bound
        // class apply unless a test sets them.
        memset(&a, 0, sizeof(a));
        a.version = 1;
        a.sizeEstimate.hi = (uint32_t)(size >> 32);
        a.sizeEstimate.lo = (uint32_t)size;
        a.objInfoLength = (uint16_t)strlen(info);
        a.objInfo = const_cast<char *>(info);
        return a;
    }
};

// What goes in comes back from the store: the compression byte, the stream header, the data.
TEST_F(ApiSendE2E, StoredPayloadsAreTheHeaderAndTheData)
{
    const std::string big = pattern(100000, 1);
    const std::string rough = noise(50000, 2);
    struct Case {
        const char *what;
        const char *options;          // lines of the system options file
        uint8_t sendType;
        std::vector<std::string> pieces;
        uint64_t sizeEstimate;
        bool compressed;              // expected compression byte 2
        std::vector<size_t> verbs;    // expected Data verb lengths (empty: not checked)
        bool firstWithObj = false;    // the first piece goes with hvkSendObj
    };
    // The verb lengths of the first case follow from 1 compression byte + 10 header bytes + 100000
    // data bytes = 100011. With 4 bytes of each verb not payload, three full verbs carry 3 * 32764
    // = 98292, the last one the remaining 1719, and 1719 + 4 = 1723. The 4 GB case sends just
    // 100000 bytes: the estimate, whose low half is 0, decides about compression, not the data.
    const std::vector<Case> cases = {
        {"one call of 100000 bytes", nullptr, HVK_SEND_BACKUP, {big}, big.size(), false,
         {32768, 32768, 32768, 1723}},
        {"a 0-byte call before the data", nullptr, HVK_SEND_BACKUP,
         {std::string(), big.substr(0, 500), big.substr(500)}, big.size(), false, {}},
        {"many small pieces", nullptr, HVK_SEND_ARCHIVE,
         {big.substr(0, 1), big.substr(1, 9), big.substr(10, 70000), big.substr(70010)},
         big.size(), false, {}},
        {"compressed", "COMPRESSION yes\n", HVK_SEND_BACKUP,
         {big.substr(0, 33333), big.substr(33333)}, big.size(), true, {}},
        {"compressed archive", "COMPRESSION yes\n", HVK_SEND_ARCHIVE, {big}, big.size(), true, {}},
        {"incompressible, compression always", "COMPRESSION yes\n", HVK_SEND_BACKUP, {rough},
         rough.size(), true, {}},
        {"a small archive is never compressed", "COMPRESSION yes\n", HVK_SEND_ARCHIVE,
         {big.substr(0, 2000)}, 2000, false, {}},
        {"a backup of a multiple of 4 GB is never compressed", "COMPRESSION yes\n",
         HVK_SEND_BACKUP, {big}, 1ull << 32, false, {}},
        {"the first data with hvkSendObj", nullptr, HVK_SEND_BACKUP,
         {big.substr(0, 40000), big.substr(40000)}, big.size(), false, {}, true},
        {"the first data with hvkSendObj, compressed", "COMPRESSION yes\n", HVK_SEND_ARCHIVE,
         {big.substr(0, 40000), big.substr(40000)}, big.size(), true, {}, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeSystemFile(c.options != nullptr ? c.options : "");
        ASSERT_EQ(0, init());
        // A name of its own for each case, so that stored() cannot find the object of an earlier
        // one.
        std::string ll = "/obj" + std::to_string(n++);
        size_t before = readFile(server.verbLog).size();
        Sent s = sendOne(objName("/apifs", "/dir", ll.c_str()), c.pieces, c.sendType,
                         attrFor(c.sizeEstimate, "info text"), "", HVK_VOTE_COMMIT,
                         c.firstWithObj);
        EXPECT_EQ(0, s.bind);
        EXPECT_EQ(0, s.begin);
        EXPECT_EQ(0, s.sendObj);
        EXPECT_EQ(0, s.data);
        EXPECT_EQ(0, s.endObj);
        EXPECT_EQ(0, s.endTxn);
        // Fatal because the loop below indexes taken by piece. The 0-byte piece must have an entry
        // too, with 0 bytes taken.
        ASSERT_EQ(c.pieces.size(), s.taken.size());
        for (size_t i = 0; i < c.pieces.size(); i++)
            EXPECT_EQ(c.pieces[i].size(), s.taken[i]) << "piece " << i;
        if (!c.verbs.empty()) {
            EXPECT_EQ(c.verbs, dataVerbLengths(before));
        }
        // Each case ends its session, as the next one rewrites the system options and signs on
        // anew.
        EXPECT_EQ(0, hvkTerminate(handle));
        handle = 0;
        std::string data;
        for (const std::string &p : c.pieces)
            data += p;
        std::string payload = stored("/dir", ll.c_str(), c.sendType == HVK_SEND_ARCHIVE);
        ASSERT_GE(payload.size(), 1u);
        if (c.compressed) {
            EXPECT_EQ('\x02', payload[0]);
            // The compression byte stands outside the LZW stream and is cut off first; header and
            // data come out of it together. EXPECT_TRUE keeps a mismatch from printing 100000
            // bytes.
            EXPECT_TRUE(kHeader + data == expand(payload.substr(1)));
        } else {
            EXPECT_EQ('\0', payload[0]);
            EXPECT_EQ(kHeader, payload.substr(1, kHeader.size()));
            EXPECT_TRUE(data == payload.substr(1 + kHeader.size()));
        }
    }
}

// A size estimate of 0 sends only the insert: the data given with hvkSendObj is not taken.
TEST_F(ApiSendE2E, AnEmptyObjectSendsNoData)
{
    ASSERT_EQ(0, init());
    size_t before = readFile(server.verbLog).size();
    Sent s = sendOne(objName("/apifs", "/dir", "/empty"), {"not sent"}, HVK_SEND_BACKUP,
                     attrFor(0), "", HVK_VOTE_COMMIT, true);
    EXPECT_EQ(0, s.sendObj);
    EXPECT_EQ(0, s.endTxn);
    // The single entry comes from the block given to hvkSendObj: it offered 8 bytes and 0 were
    // taken, although the call itself succeeded.
    ASSERT_EQ(1u, s.taken.size());
    EXPECT_EQ(0u, s.taken[0]);
    EXPECT_TRUE(dataVerbLengths(before).empty());
    bool found = false;
    // The payload is "" for a missing object as well; found, which starts as false, shows that the
    // insert arrived.
    EXPECT_EQ("", stored("/dir", "/empty", false, &found));
    EXPECT_TRUE(found);
}

// The sample does the same from the command line.
TEST_F(ApiSendE2E, TheBackupSampleStoresStandardInput)
{
    const std::string data = pattern(70000, 3);
    std::ofstream(dir + "/in", std::ios::binary) << data;
    std::ofstream(dir + "/pw") << kPassword << "\n";
    for (const char *flags : {"", "-compress", "-archive -descr=kept"}) {
        SCOPED_TRACE(flags);
        // Compression is allowed in the system options just for the run with -compress, so the
        // other two must come out uncompressed.
        writeSystemFile(strcmp(flags, "-compress") == 0 ? "COMPRESSION yes\n" : "");
        const bool archive = strstr(flags, "-archive") != nullptr;
        // Each run stores under its own name: /plain, /packed and /arch. The name also tells below
        // which compression byte to expect.
        const char *ll = archive ? "/arch" : strlen(flags) ? "/packed" : "/plain";
        // Through the agent the stored password is used, so no password file is named.
        std::string pw = agentDir() != nullptr ? "" : " -pwfile=" + quote(dir + "/pw");
        std::string cmd = quote(helperBin(API_BACKUP_BIN)) + " " + flags + " -info=hello" + pw +
                          " /apifs /sample " + ll + " < " +
                          quote(dir + "/in") + " 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(nullptr, p);
        std::string out;
        char buf[512];
        size_t got;
        // Reads up to end of file before pclose, so the sample is neither blocked by a full pipe
        // nor cut off while writing. Its error output is in the same stream and shows up in the
        // failure message.
        while ((got = fread(buf, 1, sizeof(buf), p)) > 0)
            out.append(buf, got);
        int st = pclose(p);
        EXPECT_EQ(0, WEXITSTATUS(st)) << out;
        EXPECT_NE(std::string::npos, out.find("70000 bytes")) << out;
        std::string payload = stored("/sample", ll, archive);
        ASSERT_GE(payload.size(), 1u);
        // Unpacks by what the payload says of itself; the next check makes sure that this was the
        // expected form.
        std::string body = payload[0] == 2 ? expand(payload.substr(1)) : payload.substr(1);
        EXPECT_EQ(strcmp(ll, "/packed") == 0 ? '\x02' : '\0', payload[0]);
        EXPECT_TRUE(kHeader + data == body);
    }
}

// The checks of hvkSendObj, each against a fresh transaction that stays usable.
TEST_F(ApiSendE2E, SendObjRefusals)
{
    writeSystemFile("INCLUDE /apifs/big/* BIGFILES\n");
    ASSERT_EQ(0, init());
    const std::string d255(255, 'd'), d256(256, 'd');
    // Binding one name and sending another is what lets a case reach the check for the bound
    // object; where both are equal, another check has to refuse.
    struct Case {
        const char *what;
        ApiObjName name;          // sent
        ApiObjName bound;         // bound before
        uint8_t sendType;
        ApiObjAttr attr;
        const char *descr;
        int16_t rc;
        const char *options;      // set before, null: none
    };
    ApiObjAttr plain = attrFor(10);
    ApiObjAttr foreign = plain;
    snprintf(foreign.owner, sizeof(foreign.owner), "someoneelse");
    ApiObjAttr badVersion = plain;
    badVersion.version = 3;
    ApiObjAttr longInfo = attrFor(10);
    // The attributes only point to this string, as the cases below do to d255 and d256, so these
    // must live until the loop is done.
    std::string info256(256, 'i');
    longInfo.objInfoLength = 256;
    longInfo.objInfo = info256.data();
    ApiObjAttr unknownClass = plain;
    // The cases with an override class use version 2 of the attributes, whereas attrFor() gives
    // version 1.
    unknownClass.version = 2;
    unknownClass.mcNameP = const_cast<char *>("NOSUCHCLASS");
    ApiObjAttr archOnly = plain;
    archOnly.version = 2;
    archOnly.mcNameP = const_cast<char *>("archonly");
    const ApiObjName f = objName("/apifs", "/d", "/f");
    const std::vector<Case> cases = {
        {"archive description of 255", f, f, HVK_SEND_ARCHIVE, plain, d255.c_str(), 0, nullptr},
        {"archive description of 256", f, f, HVK_SEND_ARCHIVE, plain, d256.c_str(), 2100, nullptr},
        {"another object than the bound one", f, objName("/apifs", "/d", "/g"), HVK_SEND_BACKUP,
         plain, "", 2301, nullptr},
        {"same names, other type", f, objName("/apifs", "/d", "/f", HVK_OBJ_DIRECTORY),
         HVK_SEND_BACKUP, plain, "", 2301, nullptr},
        {"unknown file space", objName("/nofs", "/d", "/f"), objName("/nofs", "/d", "/f"),
         HVK_SEND_BACKUP, plain, "", 2061, nullptr},
        {"wildcard in the name", objName("/apifs", "/d", "/f*"), objName("/apifs", "/d", "/f"),
         HVK_SEND_BACKUP, plain, "", 2050, nullptr},
        {"wildcard in the file space", objName("/api*", "/d", "/f"), f, HVK_SEND_BACKUP, plain, "",
         2050, nullptr},
        {"wildcard in the path", objName("/apifs", "/d?", "/f"), f, HVK_SEND_BACKUP, plain, "",
         2050, nullptr},
        {"attributes of version 3", f, f, HVK_SEND_BACKUP, badVersion, "", 2065, nullptr},
        {"object information of 256", f, f, HVK_SEND_BACKUP, longInfo, "", 2101, nullptr},
        {"send type 4", f, f, 4, plain, "", 2022, nullptr},
        {"unknown override class", f, f, HVK_SEND_BACKUP, unknownClass, "", 2025, nullptr},
        {"override class without backup group", f, f, HVK_SEND_BACKUP, archOnly, "", 184, nullptr},
        {"owner other than the session's", f, f, HVK_SEND_BACKUP, foreign, "", 2019, "owner"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The text only marks the case; it is not passed as an option. The session is opened anew
        // for owner "me" and stays open after the loop, and the check of the filled-in owner
        // further down relies on that, so this case has to stay last.
        if (c.options != nullptr) {
            EXPECT_EQ(0, hvkTerminate(handle));
            handle = 0;
            ASSERT_EQ(0, init("me"));
        }
        ApiObjName bound = c.bound, name = c.name;
        ApiObjAttr attr = c.attr;
        ApiMcBindKey key{};
        key.version = 1;
        // Send type 4 is bound as type 0, so that the bind succeeds and hvkSendObj is the call
        // that refuses. The bind also accepts the unknown file space /nofs.
        ASSERT_EQ(0, hvkBindMC(handle, &bound, c.sendType > 3 ? 0 : c.sendType, &key));
        ASSERT_EQ(0, hvkBeginTxn(handle));
        ApiSndArchiveData arch{HVK_ARCHDATA_VERSION, const_cast<char *>(c.descr)};
        EXPECT_EQ(c.rc, hvkSendObj(handle, c.sendType, &arch, &name, &attr, nullptr));
        if (c.rc == 0) {
            EXPECT_EQ(0, hvkEndSendObj(handle));
        }
        // Starts at a value other than 0, so the check below proves that hvkEndTxn wrote the
        // reason. Committing with 0 after a refusal shows that the transaction survived it.
        uint16_t reason = 99;
        EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
        EXPECT_EQ(0, reason);
    }
    // An empty owner is filled with the session's.
    ApiObjName name = f;
    ApiObjAttr attr = plain;
    // The ten bytes match the estimate of attrFor(10) in plain.
    Sent s = sendOne(name, {"0123456789"}, HVK_SEND_BACKUP, attr);
    EXPECT_EQ(0, s.sendObj);
    EXPECT_EQ(0, s.endTxn);
    EXPECT_NE(std::string::npos, server.ctl({"dump"}).out.find(sessionOwner("me")))
        << server.ctl({"dump"}).out;
    // With ALLOWWILDCARDCH a path may hold wildcards.
    EXPECT_EQ(0, hvkTerminate(handle));
    handle = 0;
    ASSERT_EQ(0, init(nullptr, "-ALLOWWILDCARDCH=yes"));
    // The same path "/d?" was refused with 2050 in the table above.
    s = sendOne(objName("/apifs", "/d?", "/f"), {"x"}, HVK_SEND_BACKUP, attrFor(1));
    EXPECT_EQ(0, s.sendObj);
    EXPECT_EQ(0, s.endTxn);
}

// The limits of one transaction and the end of it.
TEST_F(ApiSendE2E, TransactionLimitsAndVotes)
{
    ASSERT_EQ(0, ctl({"knob", "max-items", "3"}));
    ASSERT_EQ(0, init());
    // Sends one 4-byte object into the transaction the caller has opened and returns the code of
    // hvkSendObj. After a refusal it makes no further calls, so the caller can go on with the same
    // transaction. A backup needs no archive data, hence the null.
    auto sendIn = [&](const char *ll, ApiObjAttr attr) {
        ApiObjName name = objName("/apifs", "/t", ll);
        ApiMcBindKey key{};
        key.version = 1;
        EXPECT_EQ(0, hvkBindMC(handle, &name, HVK_SEND_BACKUP, &key));
        int16_t rc = hvkSendObj(handle, HVK_SEND_BACKUP, nullptr, &name, &attr, nullptr);
        if (rc == 0) {
            DataBlk blk{};
            blk.version = 1;
            blk.bufferLen = 4;
            blk.bufferPtr = const_cast<char *>("abcd");
            EXPECT_EQ(0, hvkSendData(handle, &blk));
            EXPECT_EQ(0, hvkEndSendObj(handle));
        }
        return rc;
    };
    ASSERT_EQ(0, hvkBeginTxn(handle));
    EXPECT_EQ(0, sendIn("/a", attrFor(4)));
    EXPECT_EQ(0, sendIn("/b", attrFor(4)));
    EXPECT_EQ(0, sendIn("/c", attrFor(4)));
    // The limit is three objects, so the fourth is refused. The commit below still stores the
    // three before it, and /d must not be found.
    EXPECT_EQ(2070, sendIn("/d", attrFor(4)));
    uint16_t reason = 99;
    EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    bool found = false;
    stored("/t", "/c", false, &found);
    EXPECT_TRUE(found);
    stored("/t", "/d", false, &found);
    EXPECT_FALSE(found);

    // A file of another destination: the transaction's first file decides.
    ApiObjAttr big = attrFor(4);
    big.version = 2;
    big.mcNameP = const_cast<char *>("BIGFILES");
    ASSERT_EQ(0, hvkBeginTxn(handle));
    EXPECT_EQ(0, sendIn("/e", attrFor(4)));
    // /e went in with its default class, so /f with BIGFILES does not fit behind it; in a
    // transaction of its own the same object is accepted.
    EXPECT_EQ(2070, sendIn("/f", big));
    EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    ASSERT_EQ(0, hvkBeginTxn(handle));
    EXPECT_EQ(0, sendIn("/f", big));
    EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    stored("/t", "/f", false, &found);
    EXPECT_TRUE(found);

    // An abort vote stores nothing.
    ASSERT_EQ(0, hvkBeginTxn(handle));
    EXPECT_EQ(0, sendIn("/g", attrFor(4)));
    // A vote that is neither commit nor abort is refused with 2011 and leaves the transaction
    // open, so the abort after it still has something to end. An abort that works answers 2302,
    // not 0.
    EXPECT_EQ(2011, hvkEndTxn(handle, 3, &reason));
    EXPECT_EQ(2302, hvkEndTxn(handle, HVK_VOTE_ABORT, &reason));
    stored("/t", "/g", false, &found);
    EXPECT_FALSE(found);

    // A refused commit gives 2302 and the server's reason.
    ASSERT_EQ(0, ctl({"knob", "obj-txn-vote2", "17"}));
    ASSERT_EQ(0, hvkBeginTxn(handle));
    EXPECT_EQ(0, sendIn("/h", attrFor(4)));
    EXPECT_EQ(2302, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    EXPECT_EQ(17, reason);
    stored("/t", "/h", false, &found);
    EXPECT_FALSE(found);
    // The session goes on.
    ASSERT_EQ(0, hvkBeginTxn(handle));
    EXPECT_EQ(0, sendIn("/h", attrFor(4)));
    EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    stored("/t", "/h", false, &found);
    EXPECT_TRUE(found);
}

// The refusals of the data path: data that grows, a Confirm answered No, an archive class
// without an archive copy group.
TEST_F(ApiSendE2E, DataPathRefusals)
{
    // A policy set with a class that only keeps backups.
    std::string policy = server.ctl({"policy", "show"}).out;
    // Added to the text of the policy in force, so the existing classes stay. The new class has a
    // backup group and no archive group, which is what the archive sends to /apifs/b run into.
    policy += "\nclass BACKONLY\n  id 7\n  description Backups only\n  space-management none\n"
              "  backup-group STANDARD\n    id 71\n    frequency 0\n    versions 2\n"
              "    versions-deleted 1\n    retain-extra 30\n    retain-only 60\n"
              "    serialization shared-static\n    mode modified\n    destination BACKUPPOOL\n";
    std::ofstream(dir + "/policy.txt") << policy;
    Server::Result load = server.ctl({"policy", "load", dir + "/policy.txt"});
    ASSERT_EQ(0, load.status) << load.out;

    writeSystemFile("INCLUDE /apifs/b/* BACKONLY\nCOMPRESSION yes\n");
    // Appended, because the server name and trace settings that SetUp wrote must remain.
    std::ofstream(dir + "/hvk.opt", std::ios::app) << "COMPRESSALWAYS no\n";
    ASSERT_EQ(0, init());
    const std::string rough = noise(100000, 9);
    // Noise grows under LZW, and with COMPRESSALWAYS no the data call reports that as 155. The
    // object is closed and the transaction then aborted, which gives 2302.
    Sent s = sendOne(objName("/apifs", "/r", "/grows"), {rough}, HVK_SEND_BACKUP,
                     attrFor(rough.size()), "", HVK_VOTE_ABORT);
    EXPECT_EQ(0, s.sendObj);
    EXPECT_EQ(155, s.data);
    EXPECT_EQ(2302, s.endTxn);
    // Starts as true, so the false expected below must come from the lookup.
    bool found = true;
    stored("/r", "/grows", false, &found);
    EXPECT_FALSE(found);

    // The INCLUDE line gives this path the class BACKONLY. Binding for an archive still succeeds;
    // the missing archive group shows only in hvkSendObj.
    s = sendOne(objName("/apifs", "/b", "/file"), {"x"}, HVK_SEND_ARCHIVE, attrFor(1));
    EXPECT_EQ(0, s.bind);
    EXPECT_EQ(2082, s.sendObj);
    // A directory under the same class is accepted as an archive, so the refusal above concerns
    // the file.
    s = sendOne(objName("/apifs", "/b", "/dir", HVK_OBJ_DIRECTORY), {}, HVK_SEND_ARCHIVE,
                attrFor(0));
    EXPECT_EQ(0, s.sendObj);
    EXPECT_EQ(0, s.endTxn);
    EXPECT_EQ(0, hvkTerminate(handle));
    handle = 0;

    // The first Confirm comes once the transaction is ten seconds old.
    writeSystemFile("");
    ASSERT_EQ(0, init());
    // Makes the server answer the Confirm with No, which reaches the caller as 157 from
    // hvkSendData.
    ASSERT_EQ(0, ctl({"knob", "confirm-answer", "2"}));
    ApiObjName name = objName("/apifs", "/c", "/late");
    ApiMcBindKey key{};
    key.version = 1;
    ASSERT_EQ(0, hvkBindMC(handle, &name, HVK_SEND_BACKUP, &key));
    ASSERT_EQ(0, hvkBeginTxn(handle));
    ApiObjAttr attr = attrFor(8);
    ASSERT_EQ(0, hvkSendObj(handle, HVK_SEND_BACKUP, nullptr, &name, &attr, nullptr));
    // Longer than the ten seconds and placed inside the open object, so the data call that follows
    // is the one that meets the Confirm. A shorter wait would let the data pass.
    sleep(11);
    DataBlk blk{};
    blk.version = 1;
    blk.bufferLen = 8;
    blk.bufferPtr = const_cast<char *>("12345678");
    EXPECT_EQ(157, hvkSendData(handle, &blk));
    // The refused data does not close the object; it is ended normally before the abort.
    EXPECT_EQ(0, hvkEndSendObj(handle));
    uint16_t reason = 0;
    EXPECT_EQ(2302, hvkEndTxn(handle, HVK_VOTE_ABORT, &reason));
}

}  // namespace
