// Many sessions at once against one server: rounds of concurrent sign-ons, backups and
// restores side by side, and connections beyond the session limit.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

// A loaded machine (and the sanitizer build) may answer slowly; slowness is not the fault
// looked for here.
constexpr int kPatientMs = 120000;

std::string nodeName(int i)
{
    char b[16];
    snprintf(b, sizeof b, "NODE%02d", i);
    return b;
}

// The first failure of any thread, and how many there were.
class Failures {
public:
    void add(const std::string &what)
    {
        std::lock_guard<std::mutex> g(mu_);
        if (count_++ == 0)
            first_ = what;
    }
    int count()
    {
        std::lock_guard<std::mutex> g(mu_);
        return count_;
    }
    std::string first()
    {
        std::lock_guard<std::mutex> g(mu_);
        return first_;
    }

private:
    std::mutex mu_;
    int count_ = 0;
    std::string first_;
};

// Runs body(i) on n threads that start together.
template <class F> void together(int n, F body)
{
    std::latch start(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; i++)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            body(i);
        });
    for (std::thread &t : threads)
        t.join();
}

class Stress : public ObjLive {
protected:
    void addNodes(int n)
    {
        for (int i = 0; i < n; i++)
            addNode(nodeName(i), "pw" + std::to_string(i));
    }

    // A session of node i, signed on with authentication; false with the reason in why.
    bool open(Client &c, int i, std::string &why)
    {
        c.setTimeout(kPatientMs);
        if (!c.connect(server.port())) {
            why = "connect failed";
            return false;
        }
        SignOnOutcome o = signOnNode(c, nodeName(i), "pw" + std::to_string(i));
        if (!o.ok || !o.echoOk) {
            why = nodeName(i) + ": " + o.failure;
            return false;
        }
        return true;
    }

    static bool pingAnswered(Client &c)
    {
        Verb p;
        return c.send(ping()) && c.recv(p) && p.code == 24u;
    }

    // What the server must never write, whatever the load: a sanitizer report or a failed
    // assertion (each of them ends every session).
    void expectCleanServer()
    {
        std::string log = server.serverLogText();
        for (const char *bad :
             {"Sanitizer", "runtime error", "Assertion", "corrupted", "double free"})
            EXPECT_EQ(log.find(bad), std::string::npos) << bad;
        EXPECT_EQ(server.stop(), 0);
    }
};

TEST_F(Stress, RoundsOfConcurrentSignOns)
{
    constexpr int kSessions = 64, kRounds = 200;
    addNodes(kSessions);
    Failures failed;
    for (int round = 0; round < kRounds && failed.count() == 0; round++) {
        together(kSessions, [&](int i) {
            Client c;
            std::string why;
            if (!open(c, i, why)) {
                failed.add("round " + std::to_string(round) + ": " + why);
                return;
            }
            if (!pingAnswered(c) || !c.send(signOff()) || !c.closedByServer())
                failed.add("round " + std::to_string(round) + ": " + nodeName(i) +
                           " not served to its sign-off");
        });
    }
    EXPECT_EQ(failed.count(), 0) << failed.first();
    expectCleanServer();
}

TEST_F(Stress, ConcurrentBackupsAndRestoresKeepEachNodesData)
{
    constexpr int kSessions = 16, kRounds = 4, kObjects = 6;
    addNodes(kSessions);
    Failures failed;
    together(kSessions, [&](int i) {
        Client c;
        std::string why;
        if (!open(c, i, why)) {
            failed.add(why);
            return;
        }
        const std::string node = nodeName(i), fsName = "/fs" + std::to_string(i);
        if (singleUpdate(c, fsAdd(fsName, "EXT4", {}, '/', 0, 0)) != kCommitted) {
            failed.add(node + ": file space not added");
            return;
        }
        std::vector<FileSpaceAnswer> spaces;
        queryFileSpaces(c, "", fsName, spaces);
        if (spaces.size() != 1) {
            failed.add(node + ": file space not listed");
            return;
        }
        const uint32_t fs = spaces[0].fsId;
        for (int round = 0; round < kRounds; round++) {
            // Each round backs up a new version of every object, then restores them all.
            std::map<std::string, Bytes> sent;
            for (int k = 0; k < kObjects; k++) {
                ObjName n{fs, 1, fsName + "/", "f" + std::to_string(k)};
                Bytes data = randomBytes(1000 + 37000 * k + 13 * round,
                                         static_cast<unsigned>(i * 1000 + round * 10 + k));
                if (backup(c, n, data, static_cast<uint32_t>(round + 1)) != kCommitted) {
                    failed.add(node + ": backup of " + n.ll + " not committed");
                    return;
                }
                sent[n.ll] = data;
            }
            Answers got;
            QueryEnd q = queryObjects(c, backQry("", fs, 1, fsName + "/", "*", "", 1), got);
            if (!q.ok || got.size() != sent.size()) {
                failed.add(node + ": query listed " + std::to_string(got.size()) + " objects");
                return;
            }
            std::vector<uint64_t> ids;
            for (const ObjectAnswer &a : got)
                ids.push_back(a.id());
            std::vector<Retrieved> back;
            QueryEnd r = retrieve(c, ids, 11, back);
            if (!r.ok || r.vote != 1 || back.size() != got.size()) {
                failed.add(node + ": retrieve did not complete");
                return;
            }
            for (size_t k = 0; k < got.size(); k++)
                if (back[k].status != 0 || back[k].data != sent[got[k].ll])
                    failed.add(node + ": " + got[k].ll + " came back different");
        }
        if (!c.send(signOff()) || !c.closedByServer())
            failed.add(node + ": not served to its sign-off");
    });
    EXPECT_EQ(failed.count(), 0) << failed.first();
    expectCleanServer();
}

TEST_F(Stress, ConnectionsBeyondTheLimitAreClosedAndTheOthersServed)
{
    constexpr int kLimit = 128;
    addNodes(kLimit);
    std::vector<std::unique_ptr<Client>> held(kLimit);
    Failures failed;
    together(kLimit, [&](int i) {
        held[i] = std::make_unique<Client>();
        std::string why;
        if (!open(*held[i], i, why))
            failed.add(why);
    });
    ASSERT_EQ(failed.count(), 0) << failed.first();

    // More connections while all of them are held: each is closed at once, before any verb
    // is answered, and the server goes on.
    for (int extra = 0; extra < 3; extra++) {
        Client c;
        c.setTimeout(kPatientMs);
        ASSERT_TRUE(c.connect(server.port()));
        if (extra == 1)
            c.send(identify());
        EXPECT_TRUE(c.closedByServer()) << extra;
    }
    together(kLimit, [&](int i) {
        if (!pingAnswered(*held[i]))
            failed.add(nodeName(i) + " lost its session");
    });
    EXPECT_EQ(failed.count(), 0) << failed.first();
    EXPECT_NE(server.serverLogText().find("sessions running: connection closed"),
              std::string::npos);

    // Once one session ends, a new one is taken again (as soon as the server has seen the
    // end of the old one).
    ASSERT_TRUE(held[0]->send(signOff()));
    EXPECT_TRUE(held[0]->closedByServer());
    bool accepted = false;
    for (int attempt = 0; attempt < 600 && !accepted; attempt++) {
        Client c;
        std::string why;
        accepted = open(c, 0, why) && pingAnswered(c);
        if (!accepted)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(accepted);
    held.clear();
    expectCleanServer();
}

}  // namespace
