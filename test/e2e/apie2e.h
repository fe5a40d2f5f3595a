// The stand-in server as the C++ end-to-end tests start it: on a port the TCPPORT option takes, over a store of its own, with its verb log; and small file helpers.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace apie2e {

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string quote(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// A program of the build, or its copy in HV_E2E_BIN_DIR: a driver that runs the tests as an
// ordinary user (through the trusted agent) copies them where that user can reach them.
inline std::string helperBin(const char *built)
{
    const char *dir = getenv("HV_E2E_BIN_DIR");
    if (dir == nullptr || dir[0] == '\0')
        return built;
    std::string b = built;
    return std::string(dir) + "/" + b.substr(b.rfind('/') + 1);
}

// Set when the driver runs the tests as an ordinary user through the trusted agent: the
// directory holding the set-uid agent and the SERVERNAME whose password root stored for it.
inline const char *agentDir()
{
    const char *dir = getenv("HV_E2E_AGENT_DIR");
    return dir != nullptr && dir[0] != '\0' && getenv("HV_E2E_AGENT_SERVER") != nullptr ? dir : nullptr;
}

// Through the agent the session goes to the server of the agent's own system options, whatever
// the test's options say: the driver names that server's port here, and each test's server
// takes it in turn.
inline int agentPort()
{
    const char *p = getenv("HV_E2E_AGENT_PORT");
    return agentDir() != nullptr && p != nullptr ? atoi(p) : 0;
}

// hvkserv on a port the TCPPORT option takes (1000 to 32767), over a store of its own.
class Server {
public:
    std::string store, verbLog;
    int port = 0;

    bool start(const std::string &dir)
    {
        store = dir + "/store";
        verbLog = dir + "/verbs.log";
        std::mt19937 rng((unsigned)getpid() ^ (unsigned)time(nullptr));
        const int fixed = agentPort();
        for (int attempt = 0; attempt < 40; attempt++) {
            int candidate = 20000 + (int)(rng() % 12768);
            if (fixed != 0) {
                // The last test's server may still be letting the port go.
                candidate = fixed;
                if (attempt > 0)
                    usleep(100000);
            }
            int out[2];
            if (pipe(out) != 0)
                return false;
            pid_t pid = fork();
            if (pid == 0) {
                dup2(out[1], 1);
                close(out[0]);
                close(out[1]);
                int log = open((dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (log >= 0)
                    dup2(log, 2);
                std::string p = std::to_string(candidate);
                std::string bin = helperBin(HVKSERV_BIN);
                execl(bin.c_str(), bin.c_str(), "run", "--store", store.c_str(), "--port",
                      p.c_str(), "--verb-log", verbLog.c_str(), (char *)nullptr);
                _exit(127);
            }
            close(out[1]);
            std::string line;
            char c;
            while (read(out[0], &c, 1) == 1 && c != '\n')
                line += c;
            close(out[0]);
            if (line.rfind("port ", 0) == 0) {
                pid_ = pid;
                port = candidate;
                return true;
            }
            int status;
            waitpid(pid, &status, 0);
        }
        return false;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    ~Server() { stop(); }

    struct Result {
        int status;
        std::string out;
    };
    Result ctl(const std::vector<std::string> &args) const
    {
        std::string cmd = helperBin(HVKSERV_BIN) + " ctl --store " + quote(store);
        for (const std::string &a : args)
            cmd += " " + quote(a);
        cmd += " 2>&1";
        Result r{-1, ""};
        FILE *p = popen(cmd.c_str(), "r");
        if (p == nullptr)
            return r;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
            r.out.append(buf, n);
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

private:
    pid_t pid_ = -1;
};

// A case's own directory under /tmp with the catalogue the library reads and, when the driver
// runs the tests through the trusted agent, hvktca beside it (the library looks in HVKI_DIR).
// Empty when it could not be made.
inline std::string makeCaseDir(const char *prefix)
{
    std::string dir = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr)
        return "";
    const char *bin = getenv("HV_E2E_BIN_DIR");
    std::string catalog = bin != nullptr && bin[0] != '\0' ? bin : HV_CATALOG_DIR;
    std::string cmd = "mkdir -p " + quote(dir + "/en_US") + " && cp " +
                      quote(catalog + "/en_US/hvkclientV3.cat") + " " + quote(dir + "/en_US/");
    if (system(cmd.c_str()) != 0)
        return "";
    if (agentDir() != nullptr &&
        symlink((std::string(agentDir()) + "/hvktca").c_str(), (dir + "/hvktca").c_str()) != 0)
        return "";
    return dir;
}

// The library's option files, error log and catalogue language for the case in dir.
inline void useCaseDir(const std::string &dir)
{
    setenv("HVKI_DIR", dir.c_str(), 1);
    setenv("HVKI_CONFIG", (dir + "/hvk.opt").c_str(), 1);
    setenv("HVKI_LOG", dir.c_str(), 1);
    setenv("LANG", "C", 1);
}

// After a case whose server has stopped: the server log and the trace's tail when it failed,
// then the directory goes. False when it could not be removed.
inline bool endCaseDir(const std::string &dir, bool failed)
{
    if (failed) {
        std::string trace = readFile(dir + "/trace.txt");
        fprintf(stderr, "--- server log ---\n%s--- trace (tail) ---\n%s\n",
                readFile(dir + "/server.log").c_str(),
                trace.substr(trace.size() > 6000 ? trace.size() - 6000 : 0).c_str());
    }
    std::string cmd = "rm -rf " + quote(dir);
    return system(cmd.c_str()) == 0;
}

}  // namespace apie2e
