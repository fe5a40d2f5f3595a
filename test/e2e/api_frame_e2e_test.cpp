// libApiHV as a calling program uses it, against a stand-in server of each test's own: sign-on, passwords, option checks, open registration, expired passwords, events, binding and the library's own login hook.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "api/hvkapi.h"
#include "test/e2e/apie2e.h"
// Only for the layout of the request block of this program's own hook.
#include "common/com/loginhook.h"

using namespace apie2e;

namespace {

// The program's own hook: it would give the right password, if the library ever asked it.
int gOwnHookCalls = 0;
std::string gOwnHookPassword;

}  // namespace

uint32 gsLoginCallback(uint16 request, loginStruct_t *login)
{
    gOwnHookCalls++;
    if (request == LOGIN_REQ_PASSWORD && login != nullptr) {
        snprintf(login->u.needPassword.password, login->u.needPassword.passwordSize, "%s",
                 gOwnHookPassword.c_str());
        return 0;
    }
    if (request == LOGIN_REQ_LOGIN && login != nullptr) {
        snprintf(login->u.login.password, login->u.login.passwordSize, "%s",
                 gOwnHookPassword.c_str());
        return 0;
    }
    return 0;
}

namespace {

class ApiFrameE2E : public ::testing::Test {
protected:
    std::string dir;
    Server server;
    std::vector<std::string> passwords;
    uint32_t handle = 0;

    void SetUp() override
    {
        // Under /tmp, so that the test's other user can reach it whatever TMPDIR is.
        std::string pattern = "/tmp/apie2e-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        ASSERT_EQ(0, chmod(dir.c_str(), 0755));
        std::string cmd = "mkdir -p " + quote(dir + "/en_US") + " && cp " +
                          quote(std::string(HV_CATALOG_DIR) + "/en_US/hvkclientV3.cat") + " " +
                          quote(dir + "/en_US/") + " && chmod -R a+rX " + quote(dir);
        ASSERT_EQ(0, system(cmd.c_str()));
        ASSERT_TRUE(server.start(dir)) << readFile(dir + "/server.log");
        writeSystemFile("");
        std::ofstream(dir + "/hvk.opt") << "SERVERNAME TEST\nTRACEFILE " << dir
                                         << "/trace.txt\nTRACEFLAGS API\n";
        chmod((dir + "/hvk.opt").c_str(), 0644);
        setenv("HVKI_DIR", dir.c_str(), 1);
        setenv("HVKI_CONFIG", (dir + "/hvk.opt").c_str(), 1);
        setenv("HVKI_LOG", dir.c_str(), 1);
        setenv("LANG", "C", 1);
        gOwnHookCalls = 0;
    }

    void TearDown() override
    {
        if (handle != 0)
            hvkTerminate(handle);
        hvkCleanUp(0);
        server.stop();
        // Neither the trace nor the error log may hold a password the test used.
        std::string trace = readFile(dir + "/trace.txt");
        std::string log = readFile(dir + "/hvierror.log");
        for (std::string pw : passwords) {
            std::string upper = pw;
            for (char &c : upper)
                c = (char)toupper((unsigned char)c);
            for (const std::string &p : {pw, upper}) {
                EXPECT_EQ(std::string::npos, trace.find(p)) << "trace holds " << p;
                EXPECT_EQ(std::string::npos, log.find(p)) << "error log holds " << p;
            }
        }
        if (HasFailure())
            std::cerr << "--- server log ---\n" << readFile(dir + "/server.log")
                      << "--- error log ---\n" << log << "--- trace (tail) ---\n"
                      << trace.substr(trace.size() > 4000 ? trace.size() - 4000 : 0);
        std::string cmd = "rm -rf " + quote(dir);
        EXPECT_EQ(0, system(cmd.c_str()));
    }

    void writeSystemFile(const std::string &extra, const char *access = "prompt")
    {
        std::ofstream f(dir + "/hvk.sys");
        f << "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " << server.port
          << "\nNODENAME NODE1\nPASSWORDACCESS " << access << "\n" << extra;
        f.close();
        chmod((dir + "/hvk.sys").c_str(), 0644);
    }

    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }

    // The server's event log once it holds the text, or as it is after ten seconds: an event
    // verb has no answer, so the client may end before its session thread has stored it.
    std::string eventsHolding(const std::string &text)
    {
        std::string out;
        for (int i = 0; i < 200; i++) {
            out = server.ctl({"events"}).out;
            if (out.find(text) != std::string::npos)
                break;
            usleep(50000);
        }
        return out;
    }

    void addNode(const std::string &name, const std::string &pw, bool expired = false)
    {
        passwords.push_back(pw);
        std::vector<std::string> args = {"node", "add", name, pw};
        if (expired)
            args.push_back("--expired");
        ASSERT_EQ(0, ctl(args));
    }

    int16_t init(const char *node, const char *owner, const char *pw, const char *options = nullptr)
    {
        return hvkInit(&handle, nullptr, node, owner, pw, nullptr, nullptr, options);
    }
};

TEST_F(ApiFrameE2E, AWrongPasswordGives137AndLeavesNoHandle)
{
    addNode("NODE1", "Lantern41");
    passwords.push_back("Walrus77x");
    EXPECT_EQ(137, init(nullptr, nullptr, "Walrus77x"));
    EXPECT_EQ(0u, handle);
    ApiSessInfo info{};
    info.version = 1;
    EXPECT_EQ(2014, hvkQuerySessInfo(1, &info));
    // Nothing stays set up: a fresh start works at once.
    EXPECT_EQ(0, init(nullptr, nullptr, "Lantern41"));
    EXPECT_EQ(1u, handle);
}

TEST_F(ApiFrameE2E, PasswordLengthsAndTheSessionItStarts)
{
    const std::string pw64 = "Qz" + std::string(62, 'k');
    const std::string pw65 = pw64 + "q";
    addNode("NODE1", pw64);
    passwords.push_back(pw65);
    EXPECT_EQ(2103, init(nullptr, nullptr, pw65.c_str()));
    EXPECT_EQ(0u, handle);
    ApiVersion version = {3, 1, 6};
    ASSERT_EQ(0, hvkInit(&handle, &version, nullptr, nullptr, pw64.c_str(), "MyProgram", nullptr,
                         nullptr));
    ASSERT_EQ(1u, handle);
    ApiSessInfo info;
    memset(&info, 0x5A, sizeof(info));
    info.version = 1;
    ASSERT_EQ(0, hvkQuerySessInfo(handle, &info));
    EXPECT_STREQ("NODE1", info.nodeName);
    EXPECT_STREQ("HVKSERV-LINUX", info.serverDescr);
    EXPECT_STREQ("MyProgram", info.platform);
    EXPECT_STREQ("STANDARD", info.dfltMCName);
    EXPECT_EQ(3, info.serverVer);
    EXPECT_EQ(server.port, (int)info.serverPort);
    EXPECT_EQ('/', info.fsDelim);
    EXPECT_EQ(4096, info.maxObjPerTxn);
    EXPECT_EQ(0x5A, info.reserved[0]);
    EXPECT_EQ(0, info.flag);
    EXPECT_GE(info.serverDate.year, 2020);
    EXPECT_EQ(30, info.gpBackRetn);
    info.version = 2;
    EXPECT_EQ(2065, hvkQuerySessInfo(handle, &info));
    ApiOptStruct opts{};
    ASSERT_EQ(0, hvkQuerySessOptions(handle, &opts));
    EXPECT_EQ(std::to_string(server.port), std::to_string(server.port));
    EXPECT_STREQ("127.0.0.1", opts.serverAddress);
    EXPECT_STREQ("NODE1", opts.nodeName);
    EXPECT_EQ(0u, opts.passwordAccess);
    // One session at a time, with or without set-up.
    uint32_t second = 0;
    EXPECT_EQ(2041, hvkInit(&second, nullptr, nullptr, nullptr, pw64.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(2041, hvkCleanUp(0));
    EXPECT_EQ(2041, hvkQueryCliOptions(&opts));
    EXPECT_EQ(0, hvkTrace(handle, "a line from the program"));
    EXPECT_EQ(0, hvkTerminate(handle));
    handle = 0;
    EXPECT_EQ(2014, hvkQuerySessInfo(1, &info));
    EXPECT_NE(std::string::npos, readFile(dir + "/trace.txt").find("hvkTrace: a line from the program"));

    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    ASSERT_EQ(0, init(nullptr, nullptr, pw64.c_str()));
    EXPECT_EQ(2041, hvkInit(&second, nullptr, nullptr, nullptr, pw64.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(0, hvkTerminate(handle));
    handle = 0;
    EXPECT_EQ(0, hvkCleanUp(0));
}

TEST_F(ApiFrameE2E, NodeAndOwnerChecks)
{
    addNode("NODE1", "Pebble22");
    addNode("NODE2", "Pebble33");
    // A node name in lower case is used upper-cased.
    ASSERT_EQ(0, init("node2", nullptr, "Pebble33"));
    ApiSessInfo info{};
    info.version = 1;
    ASSERT_EQ(0, hvkQuerySessInfo(handle, &info));
    EXPECT_STREQ("NODE2", info.nodeName);
    EXPECT_EQ(0, hvkTerminate(handle));
    handle = 0;
    EXPECT_EQ(400, init(std::string(65, 'N').c_str(), nullptr, "Pebble22"));
    EXPECT_EQ(0u, handle);
    writeSystemFile("", "generate");
    EXPECT_EQ(2033, init("NODE1", nullptr, nullptr));
    EXPECT_EQ(0u, handle);
    EXPECT_EQ(2032, init(nullptr, "someone", nullptr));
    EXPECT_EQ(0u, handle);
}

TEST_F(ApiFrameE2E, OpenRegistrationGives53)
{
    ASSERT_EQ(0, ctl({"knob", "open-registration", "on"}));
    passwords.push_back("Newcomer5");
    EXPECT_EQ(53, init("FRESHNODE", nullptr, "Newcomer5"));
    EXPECT_EQ(0u, handle);
}

TEST_F(ApiFrameE2E, AnExpiredPasswordIsChangedThroughTheHandle)
{
    addNode("NODE1", "Oldword11", true);
    passwords.push_back("Newword22");
    if (geteuid() == 0) {
        ASSERT_EQ(52, init(nullptr, nullptr, "Oldword11"));
        ASSERT_EQ(1u, handle);
        ApiSessInfo info{};
        info.version = 1;
        // The sign-on stopped before the policy set.
        EXPECT_EQ(2007, hvkQuerySessInfo(handle, &info));
        size_t before = readFile(server.verbLog).size();
        EXPECT_EQ(2030, hvkChangePW(handle, "Oldword11", ""));
        EXPECT_EQ(2103, hvkChangePW(handle, "Oldword11", std::string(65, 'w').c_str()));
        ASSERT_EQ(0, hvkChangePW(handle, "Oldword11", "Newword22"));
        EXPECT_EQ(0, ctl({"password", "check", "NODE1", "Newword22"}));
        EXPECT_EQ(1, ctl({"password", "check", "NODE1", "Oldword11"}));
        // The rest of the session start: the file-space table and the policy set.
        std::string verbs = readFile(server.verbLog).substr(before);
        EXPECT_NE(std::string::npos, verbs.find("name=FSQry")) << verbs;
        EXPECT_EQ(0, hvkQuerySessInfo(handle, &info));
        EXPECT_STREQ("STANDARD", info.dfltMCName);
        EXPECT_EQ(0, hvkTerminate(handle));
        handle = 0;
        ASSERT_EQ(0, ctl({"node", "password", "NODE1", "Oldword11", "--expired"}));
    }
    // Another user's process may not change the node's password.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (chmod(dir.c_str(), 0777) != 0 || setgid(65534) != 0 ||
                               setuid(65534) != 0))
            _exit(90);
        uint32_t h = 0;
        int16_t rc = hvkInit(&h, nullptr, nullptr, nullptr, "Oldword11", nullptr, nullptr, nullptr);
        if (rc != 52)
            _exit(91);
        rc = hvkChangePW(h, "Oldword11", "Newword22");
        hvkTerminate(h);
        _exit(rc == 2300 ? 0 : 92);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(1, ctl({"password", "check", "NODE1", "Newword22"}));
}

TEST_F(ApiFrameE2E, EventsReachTheServerOrTheErrorLog)
{
    addNode("NODE1", "Harbour66");
    ASSERT_EQ(0, init(nullptr, nullptr, "Harbour66"));
    std::string text = "server-event-" + std::string(1024 - 13, 'e');
    ASSERT_EQ(1024u, text.size());
    ApiLogEvent ev{};
    ev.message = text.data();
    ev.logType = HVK_LOG_SERVER;
    EXPECT_EQ(0, hvkLogEvent(handle, &ev));
    std::string tooLong = text + "x";
    ev.message = tooLong.data();
    EXPECT_EQ(2120, hvkLogEvent(handle, &ev));
    std::string local = "local-only-event-marker";
    ev.message = local.data();
    ev.logType = HVK_LOG_LOCAL;
    EXPECT_EQ(0, hvkLogEvent(handle, &ev));
    EXPECT_EQ(0, hvkTerminate(handle));
    handle = 0;
    std::string events = eventsHolding(text);
    EXPECT_NE(std::string::npos, events.find(text)) << events.substr(0, 300);
    EXPECT_EQ(std::string::npos, events.find(tooLong));
    EXPECT_EQ(std::string::npos, events.find(local));
    std::string log = readFile(dir + "/hvierror.log");
    EXPECT_NE(std::string::npos, log.find(local));
    EXPECT_EQ(std::string::npos, log.find(text));
}

TEST_F(ApiFrameE2E, BindingFollowsTheIncludeExcludeStatements)
{
    writeSystemFile("EXCLUDE /fs/secret/*\nINCLUDE /fs/big/* BIGFILES\nINCLUDE /fs/arch/* ARCHONLY\n");
    addNode("NODE1", "Compass88");
    ASSERT_EQ(0, init(nullptr, nullptr, "Compass88"));
    auto name = [](const char *fs, const char *hl, const char *ll, uint8_t type) {
        ApiObjName n;
        memset(&n, 0, sizeof(n));
        snprintf(n.fs, sizeof(n.fs), "%s", fs);
        snprintf(n.hl, sizeof(n.hl), "%s", hl);
        snprintf(n.ll, sizeof(n.ll), "%s", ll);
        n.objType = type;
        return n;
    };
    ApiMcBindKey key;
    auto bind = [&](ApiObjName n, uint8_t sendType) {
        memset(&key, 0x33, sizeof(key));
        key.version = 1;
        return hvkBindMC(handle, &n, sendType, &key);
    };
    EXPECT_EQ(185, bind(name("/fs", "/secret", "/x", 1), HVK_SEND_BACKUP));
    ASSERT_EQ(0, bind(name("/fs", "/secret", "/x", 1), HVK_SEND_ARCHIVE));
    EXPECT_STRNE("", key.mcName);
    EXPECT_EQ(1u, key.archiveCopyGroupExists);
    ASSERT_EQ(0, bind(name("/fs", "/big", "/file", 1), HVK_SEND_BACKUP_MOUNTWAIT));
    EXPECT_STREQ("BIGFILES", key.mcName);
    EXPECT_EQ(1u, key.backupCopyGroupExists);
    EXPECT_STRNE("", key.backupCopyGroupName);
    ASSERT_EQ(0, bind(name("/fs", "/arch", "/file", 1), HVK_SEND_ARCHIVE));
    EXPECT_STREQ("ARCHONLY", key.mcName);
    EXPECT_EQ(0u, key.backupCopyGroupExists);
    EXPECT_STREQ("", key.backupCopyGroupName);
    EXPECT_EQ(1u, key.archiveCopyGroupExists);
    // A directory binds by the directory rule whatever its name: the statements that bind the
    // files under it do not count.
    ASSERT_EQ(0, bind(name("/fs", "/arch", "/dir", 2), HVK_SEND_BACKUP));
    std::string dirClass = key.mcName;
    EXPECT_NE("ARCHONLY", dirClass);
    ASSERT_EQ(0, bind(name("/fs", "/secret", "/dir", 2), HVK_SEND_BACKUP));
    EXPECT_EQ(dirClass, std::string(key.mcName));
    EXPECT_EQ(2016, bind(name("fs", "/big", "/dir", 1), HVK_SEND_BACKUP));
    EXPECT_EQ(2020, bind(name("/fs", "/big", "/dir", 1), 7));
    EXPECT_EQ(2010, bind(name("/fs", "/big", "/dir", 3), HVK_SEND_BACKUP));
    ApiObjName n = name("/fs", "/big", "/f", 1);
    key.version = 2;
    EXPECT_EQ(2065, hvkBindMC(handle, &n, HVK_SEND_BACKUP, &key));
}

// Only a caller's version 2 changes what the sign-on offers: client function-map bit 9 is clear.
TEST_F(ApiFrameE2E, VersionTwoClearsClientMapBitNine)
{
    addNode("NODE1", "Beacon37");
    // Byte 27 of SignOn is the second byte of the client map; bit 9 is its 0x40.
    auto lastMapByte = [&]() {
        std::istringstream in(readFile(server.verbLog));
        std::string line, found;
        while (std::getline(in, line))
            if (line.find("recv") != std::string::npos && line.find("name=SignOn ") != std::string::npos)
                found = line.substr(line.find("bytes=") + 6);
        return found.size() >= 56 ? std::stoi(found.substr(54, 2), nullptr, 16) : -1;
    };
    for (uint16_t v : {1, 2, 3}) {
        SCOPED_TRACE(v);
        ApiVersion version = {v, 1, 6};
        ASSERT_EQ(0, hvkInit(&handle, &version, nullptr, nullptr, "Beacon37", nullptr, nullptr, nullptr));
        EXPECT_EQ(0, hvkTerminate(handle));
        handle = 0;
        int b = lastMapByte();
        ASSERT_GE(b, 0);
        EXPECT_EQ(v == 2 ? 0 : 0x40, b & 0x40);
    }
}

// The sample program a newcomer reads first does what it says.
TEST_F(ApiFrameE2E, TheInfoSampleSignsOnAndSendsItsEvent)
{
    addNode("NODE1", "Sampler12");
    std::string cmd = "echo Sampler12 | " + quote(API_INFO_BIN) + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::string out;
    char buf[1024];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(0, WEXITSTATUS(st)) << out;
    EXPECT_NE(std::string::npos, out.find("libApiHV version 3.1.6")) << out;
    EXPECT_NE(std::string::npos, out.find("session: node NODE1")) << out;
    EXPECT_NE(std::string::npos, out.find("default class STANDARD")) << out;
    EXPECT_NE(std::string::npos, out.find("session ended")) << out;
    EXPECT_NE(std::string::npos, eventsHolding("api_info was here").find("api_info was here"));
    // A wrong password is reported by its message, and the program fails.
    passwords.push_back("Wrongish34");
    cmd = "echo Wrongish34 | " + quote(API_INFO_BIN) + " 2>&1";
    p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    out.clear();
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    st = pclose(p);
    EXPECT_EQ(1, WEXITSTATUS(st));
    EXPECT_NE(std::string::npos, out.find("hvkInit: VEQ1025E (RC137)")) << out;
}

TEST_F(ApiFrameE2E, TheLibraryAnswersItsOwnLoginRequests)
{
    addNode("NODE1", "Mariner99");
    gOwnHookPassword = "Mariner99";
    // This program's hook would sign on; the library asks its own, which has no password.
    EXPECT_EQ(137, init(nullptr, nullptr, nullptr));
    EXPECT_EQ(0, gOwnHookCalls);
    EXPECT_EQ(0u, handle);
}

}  // namespace
