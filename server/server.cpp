// The listening server: store start-up and recovery, the accept loop with its refusal
// knob, one thread per client, and a clean end on SIGTERM.
#include "server/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "server/knobs.h"
#include "server/schedules.h"
#include "server/session.h"
#include "server/srvlog.h"
#include "server/store.h"
#include "server/transport.h"

[[maybe_unused]] static const char trSrcFile[] = "server.cpp";

namespace srv {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    int saved = errno;
    char c = 1;
    ssize_t n = write(signalPipe[1], &c, 1);
    (void)n;
    errno = saved;
}

struct Client {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
};

// The sockets of the running sessions, so that the end of the server can wake them.
class ClientList {
public:
    Client *add(int fd)
    {
        std::lock_guard<std::mutex> g(mu_);
        clients_.push_back(std::make_unique<Client>());
        clients_.back()->fd = fd;
        return clients_.back().get();
    }
    // The session closes its own socket; it leaves the list first, so that shutdownAll
    // never touches a descriptor number that was already reused.
    void release(Client *c)
    {
        std::lock_guard<std::mutex> g(mu_);
        c->fd = -1;
    }
    void shutdownAll()
    {
        std::lock_guard<std::mutex> g(mu_);
        for (auto &c : clients_)
            if (c->fd >= 0)
                shutdown(c->fd, SHUT_RDWR);
    }
    size_t active()
    {
        std::lock_guard<std::mutex> g(mu_);
        return clients_.size();
    }
    void reap(bool all)
    {
        std::list<std::unique_ptr<Client>> finished;
        {
            std::lock_guard<std::mutex> g(mu_);
            for (auto it = clients_.begin(); it != clients_.end();) {
                if (all || (*it)->done) {
                    finished.push_back(std::move(*it));
                    it = clients_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto &c : finished)
            if (c->thread.joinable())
                c->thread.join();
    }

private:
    std::mutex mu_;
    std::list<std::unique_ptr<Client>> clients_;
};

// Each session is a thread with a catalogue connection; beyond this many, new
// connections are closed at once rather than exhausting the process.
constexpr size_t kMaxSessions = 128;

struct Options {
    std::string store;
    std::string address = "127.0.0.1";
    int port = 1500;
    std::string verbLog;
    std::string name = "HVKSERV";
};

// Expiry of versions and archive copies past their retention, at start-up and hourly.
constexpr int64_t kExpiryInterval = 3600;

void runExpiry(Store &store)
{
    try {
        int n = store.expire(store.policy(), static_cast<int64_t>(time(nullptr)));
        store.sweepDroppedDataFiles();
        if (n)
            srvLog("expiry: %d backup versions and archive copies deleted", n);
    } catch (const std::exception &e) {
        srvLog("expiry failed: %s", e.what());
    }
}

int usage()
{
    fprintf(stderr,
            "usage: hvkserv run --store DIR [--address ADDR] [--port N] [--verb-log FILE] "
            "[--name NAME]\n");
    return 2;
}

// The client's TCPPORT takes no port above 32767, and the kernel hands out its ephemeral ports
// above that, so "--port 0" picks among the ports a client can name.
constexpr int kPickLow = 1024;
constexpr int kPickHigh = 32767;
constexpr int kPickTries = 500;

int bindListener(const std::string &address, int port, int &boundPort)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    if (bind(fd, reinterpret_cast<struct sockaddr *>(&sa), sizeof sa) != 0 ||
        listen(fd, 64) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<struct sockaddr *>(&sa), &len);
    boundPort = ntohs(sa.sin_port);
    return fd;
}

int openListener(const std::string &address, int port, int &boundPort)
{
    if (port != 0)
        return bindListener(address, port, boundPort);
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> range(kPickLow, kPickHigh);
    for (int i = 0; i < kPickTries; i++) {
        int fd = bindListener(address, range(pick), boundPort);
        if (fd >= 0 || errno != EADDRINUSE)
            return fd;
    }
    errno = EADDRINUSE;
    return -1;
}

bool writePortFile(const std::string &dir, int port)
{
    std::string tmp = dir + "/port.tmp", path = dir + "/port";
    FILE *f = fopen(tmp.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "%d\n", port);
    bool ok = fflush(f) == 0 && fsync(fileno(f)) == 0;
    ok = fclose(f) == 0 && ok;
    return ok && rename(tmp.c_str(), path.c_str()) == 0;
}

// The catalogue's next session number; while the catalogue cannot count (a full disk) the one
// it would give, so that a full store still serves. Either way above every number this process
// handed out, so that two sessions never share one.
int64_t sessionNumber(Store &store)
{
    static std::atomic<int64_t> highest{0};
    int64_t n;
    try {
        n = store.newSessionNumber();
    } catch (const StoreError &e) {
        srvLog("session number not counted in the catalogue: %s", e.what());
        n = store.nextSessionNumber();
    }
    int64_t seen = highest.load();
    for (;;) {
        int64_t pick = n > seen ? n : seen + 1;
        if (highest.compare_exchange_weak(seen, pick))
            return pick;
    }
}

void serveClient(Client *c, ClientList *list, const Options *opt, VerbLog *log,
                 const ServerIdentity *id, std::string peer)
{
    SocketTransport t(c->fd);
    try {
        // Each session has a catalogue connection of its own.
        Store store(opt->store);
        int64_t number = sessionNumber(store);
        Session s(store, t, *id, log, number, peer);
        s.run();
    } catch (const std::exception &e) {
        srvLog("session from %s ended: %s", peer.c_str(), e.what());
    }
    list->release(c);
    t.close();
    c->done = true;
}

}  // namespace

int runServer(const std::vector<std::string> &args)
{
    Options opt;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &a = args[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--store") {
            if (!value(opt.store))
                return usage();
        } else if (a == "--address") {
            if (!value(opt.address))
                return usage();
        } else if (a == "--port") {
            if (!value(v) || v.empty() || v.size() > 5 ||
                v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) > 65535)
                return usage();
            opt.port = std::stoi(v);
        } else if (a == "--verb-log") {
            if (!value(opt.verbLog))
                return usage();
        } else if (a == "--name") {
            if (!value(opt.name) || opt.name.empty() || opt.name.size() > 64)
                return usage();
        } else {
            return usage();
        }
    }
    if (opt.store.empty())
        return usage();

    std::unique_ptr<Store> store;
    try {
        store = std::make_unique<Store>(opt.store);
    } catch (const std::exception &e) {
        fprintf(stderr, "hvkserv: %s\n", e.what());
        return 1;
    }
    // One server per store: the catalogue is shared, the data directory is not.
    std::string lockPath = opt.store + "/lock";
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0 || flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        fprintf(stderr, "hvkserv: another server runs on the store %s\n", opt.store.c_str());
        return 1;
    }
    // What an earlier run left unfinished: pack tails and files no commit named, then
    // packs that are mostly free space.
    try {
        store->recoverPacks();
        int removed = store->removeUnreferencedDataFiles();
        if (removed)
            srvLog("removed %d unreferenced data files left by an earlier run", removed);
        runExpiry(*store);
        Store &s = *store;
        store->compactPacks(false, [&s](const char *point) { crashPoint(s, point); });
        store->sweepDroppedDataFiles();
    } catch (const std::exception &e) {
        fprintf(stderr, "hvkserv: cannot recover the store %s: %s\n", opt.store.c_str(),
                e.what());
        return 1;
    }

    std::unique_ptr<VerbLog> verbLog;
    if (!opt.verbLog.empty()) {
        verbLog = std::make_unique<VerbLog>(opt.verbLog);
        if (!verbLog->ok()) {
            fprintf(stderr, "hvkserv: cannot open the verb log %s: %s\n", opt.verbLog.c_str(),
                    strerror(errno));
            return 1;
        }
    }

    int port = 0;
    int listenFd = openListener(opt.address, opt.port, port);
    if (listenFd < 0) {
        fprintf(stderr, "hvkserv: cannot listen on %s:%d: %s\n", opt.address.c_str(), opt.port,
                strerror(errno));
        return 1;
    }
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        fprintf(stderr, "hvkserv: pipe: %s\n", strerror(errno));
        return 1;
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    printf("port %d\n", port);
    fflush(stdout);
    if (!writePortFile(opt.store, port))
        srvLog("cannot write %s/port: %s", opt.store.c_str(), strerror(errno));
    srvLog("serving store %s on %s:%d", opt.store.c_str(), opt.address.c_str(), port);

    ServerIdentity id;
    id.name = opt.name;
    ClientList clients;
    bool stop = false;
    int64_t lastExpiry = static_cast<int64_t>(time(nullptr));
    int64_t lastPromptTick = 0;
    while (!stop) {
        if (static_cast<int64_t>(time(nullptr)) - lastExpiry >= kExpiryInterval) {
            lastExpiry = static_cast<int64_t>(time(nullptr));
            runExpiry(*store);
        }
        // Prompted scheduling: wake the clients whose schedule windows have opened.
        if (static_cast<int64_t>(time(nullptr)) != lastPromptTick) {
            lastPromptTick = static_cast<int64_t>(time(nullptr));
            try {
                schedulePromptTick(*store);
            } catch (const std::exception &e) {
                srvLog("schedule prompts failed: %s", e.what());
            }
        }
        // While the refusal knob holds, the port is closed: connecting fails at once.
        bool refuse = false;
        try {
            store->noticeChanges();
            refuse = refusingConnections(*store);
        } catch (const std::exception &e) {
            srvLog("knob check failed: %s", e.what());
        }
        if (refuse && listenFd >= 0) {
            close(listenFd);
            listenFd = -1;
            srvLog("refusing connections (knob)");
        } else if (!refuse && listenFd < 0) {
            int again = 0;
            listenFd = openListener(opt.address, port, again);
            if (listenFd >= 0)
                srvLog("accepting connections again");
        }
        struct pollfd p[2];
        p[0].fd = signalPipe[0];
        p[0].events = POLLIN;
        p[1].fd = listenFd;
        p[1].events = POLLIN;
        int n = poll(p, listenFd >= 0 ? 2 : 1, 200);
        clients.reap(false);
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        if (p[0].revents & POLLIN) {
            stop = true;
            break;
        }
        if (listenFd >= 0 && (p[1].revents & POLLIN)) {
            struct sockaddr_in peer;
            socklen_t plen = sizeof peer;
            int fd = accept4(listenFd, reinterpret_cast<struct sockaddr *>(&peer), &plen,
                             SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            if (clients.active() >= kMaxSessions) {
                srvLog("%zu sessions running: connection closed", clients.active());
                close(fd);
                continue;
            }
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char addr[INET_ADDRSTRLEN] = "?";
            inet_ntop(AF_INET, &peer.sin_addr, addr, sizeof addr);
            std::string peerText = std::string(addr) + ":" + std::to_string(ntohs(peer.sin_port));
            Client *c = clients.add(fd);
            try {
                c->thread = std::thread(serveClient, c, &clients, &opt, verbLog.get(), &id,
                                        peerText);
            } catch (const std::system_error &e) {
                // No thread for it: the connection is closed like one over the limit.
                srvLog("connection from %s closed: %s", peerText.c_str(), e.what());
                clients.release(c);
                close(fd);
                c->done = true;
            }
        }
    }
    srvLog("stopping: open transactions are rolled back");
    if (listenFd >= 0)
        close(listenFd);
    clients.shutdownAll();
    clients.reap(true);
    unlink((opt.store + "/port").c_str());
    store.reset();
    close(lockFd);
    srvLog("stopped");
    return 0;
}

}  // namespace srv
