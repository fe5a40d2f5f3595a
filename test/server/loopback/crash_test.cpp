// Crashes of the server (kill -9, or the crash-at knob at points no outside kill can hit
// reliably): after a restart on the same store every committed object restores byte for
// byte, nothing uncommitted is served, and no byte of it is left in the data directory.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

class Crash : public ObjLive {
public:
    using Payloads = std::map<std::string, Bytes>;

    // Appends one whole object (insert and data verbs) to `out`.
    void object(Bytes &out, uint32_t fs, const std::string &ll, const Bytes &payload)
    {
        Bytes ins = backIns({fs, 1, "/ann/", ll}, kClass, kBackupGroup, "ann",
                            attribBlock(payload.size(), 1, 1), payload.size());
        out.insert(out.end(), ins.begin(), ins.end());
        for (size_t at = 0; at < payload.size(); at += 32764) {
            Bytes d = dataVerb(Bytes(payload.begin() + static_cast<long>(at),
                                     payload.begin() + static_cast<long>(
                                                           std::min(payload.size(), at + 32764))));
            out.insert(out.end(), d.begin(), d.end());
        }
    }

    // A transaction's worth of data past the point where the server starts the disk writing
    // before the commit: a large object of its own file and pack objects of 9 MiB together.
    void bulk(Bytes &out, uint32_t fs)
    {
        object(out, fs, "bulk.bin", randomBytes(9u << 20, 21));
        for (unsigned i = 0; i < 10; i++)
            object(out, fs, "bulk" + std::to_string(i) + ".txt", randomBytes(900000, 30 + i));
    }

    // One committed transaction of small objects (they share a pack) and a large one (a
    // file of its own).
    Payloads commitBaseline(Client &c, uint32_t fs)
    {
        Payloads p = {{"a.txt", randomBytes(5000, 1)},
                      {"b.txt", randomBytes(70000, 2)},
                      {"big.bin", randomBytes(1300000, 3)}};
        Bytes out = beginTxn();
        for (const auto &[name, payload] : p)
            object(out, fs, name, payload);
        Bytes e = endTxn(1, 0);
        out.insert(out.end(), e.begin(), e.end());
        Verb v;
        EXPECT_TRUE(c.send(out) && c.recv(v, 20000));
        EXPECT_EQ(std::make_pair(v.u8(4), v.u8(5)), kCommitted);
        return p;
    }

    // The active versions of /ann/ by name.
    std::map<std::string, uint64_t> listed(Client &c, uint32_t fs)
    {
        Answers got;
        queryObjects(c, backQry("", fs, 1, "/ann/", "*", "", 1), got);
        std::map<std::string, uint64_t> ids;
        for (const ObjectAnswer &a : got)
            ids[a.ll] = a.id();
        return ids;
    }

    // Everything in `want` restores byte for byte, and nothing else is there.
    void expectExactly(Client &c, uint32_t fs, const Payloads &want)
    {
        std::map<std::string, uint64_t> ids = listed(c, fs);
        std::set<std::string> names, wanted;
        for (const auto &[n, id] : ids)
            names.insert(n);
        for (const auto &[n, p] : want)
            wanted.insert(n);
        EXPECT_EQ(names, wanted);
        for (const auto &[name, payload] : want) {
            if (!ids.count(name))
                continue;
            std::vector<Retrieved> r;
            QueryEnd end = retrieve(c, {ids[name]}, 11, r);
            EXPECT_TRUE(end.ok) << name;
            EXPECT_EQ(end.vote, 1) << name;
            ASSERT_EQ(r.size(), 1u) << name;
            EXPECT_EQ(r[0].status, 0) << name;
            EXPECT_TRUE(r[0].data == payload) << name << ": " << r[0].data.size() << " bytes";
        }
    }

    // Every file in the data directory is one the catalogue names.
    void expectNoStrayFiles()
    {
        std::string dump = ctlOut({"dump"});
        for (auto &e : std::filesystem::directory_iterator(server.storeDir() + "/data")) {
            std::string n = e.path().filename().string();
            EXPECT_NE(dump.find("data=" + n), std::string::npos) << "stray file " << n;
        }
    }

    std::vector<std::string> packs()
    {
        std::vector<std::string> out;
        for (auto &e : std::filesystem::directory_iterator(server.storeDir() + "/data"))
            if (e.path().extension() == ".pack")
                out.push_back(e.path().filename().string());
        return out;
    }
};

}  // namespace

TEST_F(Crash, CommittedObjectsSurviveAKillAtEachMoment)
{
    enum Fate { kAbsent, kPresent, kAllOrNothing };
    struct Moment {
        const char *what;
        const char *crashAt;  // knob, or null for a kill -9 from here
        // Sends the second transaction (objects d.txt, e.txt, maybe cut short); true when
        // the test should wait for the server to have read what was sent.
        std::function<bool(Crash &, Client &, uint32_t, const Payloads &)> drive;
        Fate fate;
    };
    const Payloads second = {{"d.txt", randomBytes(3000, 4)}, {"e.txt", randomBytes(40000, 5)}};
    // Both objects of the second transaction, whole.
    auto both = [](Crash &t, Bytes &out, uint32_t fs, const Payloads &p) {
        for (const auto &[n, payload] : p)
            t.object(out, fs, n, payload);
    };
    const Moment moments[] = {
        {"mid-object",
         nullptr,
         [](Crash &t, Client &c, uint32_t fs, const Payloads &p) {
             Bytes out = beginTxn();
             t.object(out, fs, "d.txt", p.at("d.txt"));
             Bytes e = p.at("e.txt");
             Bytes ins = backIns({fs, 1, "/ann/", "e.txt"}, kClass, kBackupGroup, "ann",
                                 attribBlock(e.size(), 1, 1), e.size());
             Bytes d = dataVerb(Bytes(e.begin(), e.begin() + 1000));
             out.insert(out.end(), ins.begin(), ins.end());
             out.insert(out.end(), d.begin(), d.end());
             return c.send(out);
         },
         kAbsent},
        {"mid-object, a large one",
         nullptr,
         [](Crash &, Client &c, uint32_t fs, const Payloads &) {
             Bytes out = beginTxn();
             Bytes ins = backIns({fs, 1, "/ann/", "d.txt"}, kClass, kBackupGroup, "ann",
                                 attribBlock(5000000, 1, 1), 5000000);
             Bytes d = dataVerb(randomBytes(32764, 9));
             out.insert(out.end(), ins.begin(), ins.end());
             out.insert(out.end(), d.begin(), d.end());
             return c.send(out);
         },
         kAbsent},
        {"between objects of an open transaction",
         nullptr,
         [both](Crash &t, Client &c, uint32_t fs, const Payloads &p) {
             Bytes out = beginTxn();
             both(t, out, fs, p);
             return c.send(out);
         },
         kAbsent},
        {"right after the client's commit vote",
         nullptr,
         [both](Crash &t, Client &c, uint32_t fs, const Payloads &p) {
             Bytes out = beginTxn();
             both(t, out, fs, p);
             Bytes e = endTxn(1, 0);
             out.insert(out.end(), e.begin(), e.end());
             c.send(out);
             return false;  // no waiting: the kill races the commit
         },
         kAllOrNothing},
        {"data synced, catalogue not yet committed",
         "pack-synced",
         [both](Crash &t, Client &c, uint32_t fs, const Payloads &p) {
             Bytes out = beginTxn();
             both(t, out, fs, p);
             Bytes e = endTxn(1, 0);
             out.insert(out.end(), e.begin(), e.end());
             c.send(out);
             return false;
         },
         kAbsent},
        {"large data on its way to the disk, no commit vote yet",
         nullptr,
         [](Crash &t, Client &c, uint32_t fs, const Payloads &) {
             Bytes out = beginTxn();
             t.bulk(out, fs);
             return c.send(out);
         },
         kAbsent},
        {"large data synced beside the catalogue rows, not yet committed",
         "pack-synced",
         [](Crash &t, Client &c, uint32_t fs, const Payloads &) {
             Bytes out = beginTxn();
             t.bulk(out, fs);
             Bytes e = endTxn(1, 0);
             out.insert(out.end(), e.begin(), e.end());
             c.send(out);
             return false;
         },
         kAbsent},
        {"catalogue committed, answer not sent",
         "committed",
         [both](Crash &t, Client &c, uint32_t fs, const Payloads &p) {
             Bytes out = beginTxn();
             both(t, out, fs, p);
             Bytes e = endTxn(1, 0);
             out.insert(out.end(), e.begin(), e.end());
             c.send(out);
             return false;
         },
         kPresent},
        {"during the restore stream",
         nullptr,
         [](Crash &t, Client &c, uint32_t fs, const Payloads &) {
             std::vector<uint64_t> ids;
             for (const auto &[n, id] : t.listed(c, fs))
                 ids.push_back(id);
             // Read the beginning of the answer, then the server goes.
             Verb v;
             return c.send(objRtrv(ids, 11)) && c.recv(v) && c.recv(v);
         },
         kAbsent},
    };
    for (const Moment &m : moments) {
        SCOPED_TRACE(m.what);
        Client c;
        signOn(c);
        uint32_t fs = addFs(c, "/ann" + std::to_string(&m - moments));
        Payloads base = commitBaseline(c, fs);
        if (m.crashAt) {
            ASSERT_EQ(ctl({"knob", "crash-at", m.crashAt}), 0);
        }
        bool wait = m.drive(*this, c, fs, second);
        if (wait) {
            // The confirmation comes after everything before it was handled; unlike a ping it
            // does not end an object whose data is still coming.
            Verb v;
            ASSERT_TRUE(c.send(confirm()));
            while (c.recv(v) && v.code != 10) {
            }
            ASSERT_EQ(v.code, 10u);
        }
        if (m.crashAt) {
            // The server kills itself at that point: the connection ends without an answer.
            Verb v;
            while (c.recv(v, 20000)) {
            }
        }
        server.kill9();
        c.close();
        ASSERT_TRUE(server.start()) << server.serverLogText();
        Client again;
        signOn(again);
        Payloads want = base;
        bool present = m.fate == kPresent;
        if (m.fate == kAllOrNothing) {
            std::map<std::string, uint64_t> ids = listed(again, fs);
            present = ids.count("d.txt") > 0;
            EXPECT_EQ(ids.count("d.txt"), ids.count("e.txt")) << "half a transaction";
        }
        if (present)
            want.insert(second.begin(), second.end());
        expectExactly(again, fs, want);
        expectNoStrayFiles();
    }
}

TEST_F(Crash, AbortsAfterTheDiskStartedWritingLeaveNothing)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    Payloads want = commitBaseline(c, fs);
    // The client's own abort, and the server's at the commit vote (its data is being synced
    // while the rows are written, then both are dropped).
    for (bool clientAborts : {true, false}) {
        SCOPED_TRACE(clientAborts ? "client abort" : "server abort");
        if (!clientAborts) {
            ASSERT_EQ(ctl({"knob", "obj-txn-vote2", "136"}), 0);
        }
        Bytes out = beginTxn();
        bulk(out, fs);
        Bytes e = clientAborts ? endTxn(2, 1) : endTxn(1, 0);
        out.insert(out.end(), e.begin(), e.end());
        Verb v;
        ASSERT_TRUE(c.send(out) && c.recv(v, 20000));
        EXPECT_EQ(v.u8(4), 2);
        expectExactly(c, fs, want);
        expectNoStrayFiles();
    }
    // The pack's tail was cut where its last commit ended: what follows lands behind it.
    Payloads more = {{"f.txt", randomBytes(20000, 7)}, {"g.txt", randomBytes(600000, 8)}};
    Bytes out = beginTxn();
    for (const auto &[name, payload] : more)
        object(out, fs, name, payload);
    Bytes e = endTxn(1, 0);
    out.insert(out.end(), e.begin(), e.end());
    Verb v;
    ASSERT_TRUE(c.send(out) && c.recv(v, 20000));
    EXPECT_EQ(std::make_pair(v.u8(4), v.u8(5)), kCommitted);
    want.insert(more.begin(), more.end());
    expectExactly(c, fs, want);
    server.kill9();
    c.close();
    ASSERT_TRUE(server.start()) << server.serverLogText();
    Client again;
    signOn(again);
    expectExactly(again, fs, want);
    expectNoStrayFiles();
}

TEST_F(Crash, CompactionKilledMidwayLosesNothing)
{
    for (const char *point : {"compact-written", "compact-switched"}) {
        SCOPED_TRACE(point);
        Client c;
        signOn(c);
        uint32_t fs = addFs(c, std::string("/ann-") + point);
        std::vector<std::string> earlier = packs();
        // Six versions of a.txt in one session's pack: two are kept, four are dead bytes.
        Payloads want;
        for (unsigned i = 0; i < 6; i++) {
            want["a.txt"] = randomBytes(20000 + i, 10 + i);
            ASSERT_EQ(backup(c, {fs, 1, "/ann/", "a.txt"}, want["a.txt"]), kCommitted);
        }
        want["b.txt"] = randomBytes(3000, 20);
        ASSERT_EQ(backup(c, {fs, 1, "/ann/", "b.txt"}, want["b.txt"]), kCommitted);
        c.close();
        std::vector<std::string> before = packs();
        std::erase_if(before, [&](const std::string &p) {
            return std::find(earlier.begin(), earlier.end(), p) != earlier.end();
        });
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(server.stop(), 0);
        ASSERT_EQ(ctl({"knob", "crash-at", point}), 0);
        // The start-up compaction runs into the crash; the next start finishes it.
        EXPECT_FALSE(server.start());
        server.kill9();
        EXPECT_NE(ctlOut({"knob", "list"}).find("no knob is set"), std::string::npos);
        ASSERT_TRUE(server.start()) << server.serverLogText();
        Client again;
        signOn(again);
        expectExactly(again, fs, want);
        expectNoStrayFiles();
        for (const std::string &p : packs())
            for (const std::string &old : before)
                EXPECT_NE(p, old) << "a pack more than half free was not rewritten";
    }
}

TEST_F(Crash, CtlCompactRewritesPacksAndDeletedDataFreesSpace)
{
    Client c;
    signOn(c);
    uint32_t fs = addFs(c, "/ann");
    Payloads want;
    for (unsigned i = 0; i < 3; i++) {
        want["a.txt"] = randomBytes(50000, 30 + i);
        ASSERT_EQ(backup(c, {fs, 1, "/ann/", "a.txt"}, want["a.txt"]), kCommitted);
    }
    c.close();
    // A stopped server has sealed its sessions' packs; ctl works on the store without it.
    ASSERT_EQ(server.stop(), 0);
    EXPECT_EQ(ctlOut({"compact"}), "1 packs compacted\n");
    EXPECT_EQ(dataBytes(), 2 * (16 + 50000u));  // the two versions kept, nothing else
    EXPECT_EQ(ctlOut({"compact"}), "0 packs compacted\n");
    ASSERT_TRUE(server.start());
    Client again;
    signOn(again);
    expectExactly(again, fs, want);
    expectNoStrayFiles();
    // Deleting the file space leaves a pack with nothing live: it goes at once.
    EXPECT_EQ(singleUpdate(again, fsDel(fs, 1)), kCommitted);
    EXPECT_EQ(dataBytes(), 0u);
}

TEST_F(Crash, DamagedPackBytesAreAnErrorNeverData)
{
    enum Damage { kPayload, kLength, kCut };
    struct Case {
        const char *what;
        Damage damage;
    };
    const Case cases[] = {
        {"a payload byte flipped", kPayload},
        {"the header's length changed", kLength},
        {"the pack cut short", kCut},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Client c;
        signOn(c);
        uint32_t fs = addFs(c, "/ann" + std::to_string(&k - cases));
        std::vector<std::string> earlier = packs();
        Bytes small = randomBytes(9000, 40), big = randomBytes(1100000, 41);
        ASSERT_EQ(backup(c, {fs, 1, "/ann/", "small"}, small), kCommitted);
        ASSERT_EQ(storeObject(c,
                              backIns({fs, 1, "/ann/", "big"}, kClass, kBackupGroup, "ann",
                                      attribBlock(big.size(), 1, 1), big.size()),
                              big),
                  kCommitted);
        c.close();
        ASSERT_EQ(server.stop(), 0);
        std::vector<std::string> ps = packs();
        std::erase_if(ps, [&](const std::string &p) {
            return std::find(earlier.begin(), earlier.end(), p) != earlier.end();
        });
        ASSERT_EQ(ps.size(), 1u);
        std::string path = server.storeDir() + "/data/" + ps[0];
        if (k.damage == kCut) {
            std::filesystem::resize_file(path, 16 + 4000);
        } else {
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(k.damage == kPayload ? 16 + 4321 : 9);
            char b = 0;
            f.read(&b, 1);
            f.seekp(k.damage == kPayload ? 16 + 4321 : 9);
            b = static_cast<char>(b ^ 0x20);
            f.write(&b, 1);
        }
        ASSERT_TRUE(server.start());
        Client again;
        signOn(again);
        std::map<std::string, uint64_t> ids = listed(again, fs);
        std::vector<Retrieved> r;
        QueryEnd end = retrieve(again, {ids["small"], ids["big"]}, 11, r);
        ASSERT_TRUE(end.ok);
        EXPECT_EQ(std::make_pair(end.vote, end.reason), std::make_pair(uint8_t(2), uint8_t(131)));
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].status, 131);
        EXPECT_TRUE(r[0].data.empty()) << "damaged data was sent";
        EXPECT_EQ(r[1].status, 0);
        EXPECT_TRUE(r[1].data == big);
        std::string obj = ctl({"object", "NODE1", std::to_string(fs), "/ann/", "small"}) == 1
                              ? "refused"
                              : "served";
        EXPECT_EQ(obj, "refused");
    }
}
