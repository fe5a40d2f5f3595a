// The data path: the socket transport's queue and direct sends, stored payloads read in pieces
// into the caller's buffer, and a commit's syncs beside its catalogue work.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/commitsync.h"
#include "server/datafile.h"
#include "server/pack.h"
#include "server/store.h"
#include "server/transport.h"

namespace {

using srv::Bytes;

Bytes pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
    return b;
}

// Everything the peer end receives until it is closed.
Bytes drain(int fd)
{
    Bytes got;
    uint8_t buf[8192];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r <= 0)
            return got;
        got.insert(got.end(), buf, buf + r);
    }
}

TEST(SocketTransport, SmallPiecesQueueAndLargeOnesGoOutInOrderBehindThem)
{
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
    Bytes got;
    std::thread reader([&] { got = drain(sv[1]); });
    Bytes want;
    {
        srv::SocketTransport t(sv[0]);
        // Queued pieces, a large one behind them (sent at once), more small and large ones;
        // the large ones exceed the socket's buffer, so the sends are partial.
        for (auto [size, seed] : {std::pair<size_t, uint8_t>{10, 1}, {3000, 2}, {300000, 3},
                                  {5, 4}, {16384, 5}, {16383, 6}, {1 << 20, 7}, {1, 8}}) {
            Bytes p = pattern(size, seed);
            t.write(p.data(), p.size());
            want.insert(want.end(), p.begin(), p.end());
        }
        EXPECT_TRUE(t.flush());
        EXPECT_TRUE(t.flush());  // nothing queued: still fine
    }  // the transport closes its end
    reader.join();
    close(sv[1]);
    EXPECT_EQ(want.size(), got.size());
    EXPECT_TRUE(want == got);
}

TEST(SocketTransport, ReadsOfEverySizeGetTheStreamInOrder)
{
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
    // Small reads come from the input buffer, the rest of a large one straight from the
    // socket; the peer writes in pieces that fit neither.
    const size_t sizes[] = {10, 3000, 1 << 20, 5, 300000, 262144, 1, 700000};
    Bytes want;
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++) {
        Bytes p = pattern(sizes[i], static_cast<uint8_t>(i + 40));
        want.insert(want.end(), p.begin(), p.end());
    }
    std::thread writer([&] {
        for (size_t at = 0, piece = 1; at < want.size(); piece = piece * 3 % 200003 + 1) {
            size_t n = std::min(piece, want.size() - at);
            ssize_t w = write(sv[1], want.data() + at, n);
            if (w <= 0)
                break;
            at += static_cast<size_t>(w);
        }
        close(sv[1]);
    });
    Bytes got;
    {
        srv::SocketTransport t(sv[0]);
        for (size_t n : sizes) {
            Bytes b(n);
            if (!t.readFull(b.data(), b.size())) {
                ADD_FAILURE() << "read of " << n << " bytes failed";
                break;
            }
            got.insert(got.end(), b.begin(), b.end());
        }
        uint8_t more;
        EXPECT_FALSE(t.readFull(&more, 1));  // the peer closed
    }
    writer.join();
    EXPECT_TRUE(want == got);
}

// Counts the receives that would not wait (the awake poll).
class CountingTransport : public srv::SocketTransport {
public:
    using srv::SocketTransport::SocketTransport;
    int noWaitCalls = 0;

protected:
    ssize_t sysRecv(int fd, void *p, size_t n, int flags) override
    {
        if (flags & MSG_DONTWAIT)
            noWaitCalls++;
        return srv::SocketTransport::sysRecv(fd, p, n, flags);
    }
};

TEST(SocketTransport, TheWaitAfterAnAnswerPollsOnlyWhileTheWaitsAreShort)
{
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
    CountingTransport t(sv[0]);
    // After each answer the client's next verb is there already (a short wait) or comes 5 ms
    // later (a long one, far past the poll): after a long wait the next one blocks at once,
    // and a short one brings the poll back.
    struct Step {
        int delayMs;
        bool polls;
    } steps[] = {{0, true}, {5, true}, {5, false}, {0, false}, {0, true}, {0, true}};
    int i = 0;
    for (const Step &st : steps) {
        t.noWaitCalls = 0;
        uint8_t answer = 1, verb = 2;
        t.write(&answer, 1);
        std::thread client;
        if (st.delayMs == 0)
            ASSERT_EQ(1, write(sv[1], &verb, 1));
        else
            client = std::thread([&] {
                usleep(st.delayMs * 1000);
                EXPECT_EQ(1, write(sv[1], &verb, 1));
            });
        uint8_t got = 0;
        EXPECT_TRUE(t.readFull(&got, 1)) << "step " << i;
        if (client.joinable())
            client.join();
        EXPECT_EQ(st.polls, t.noWaitCalls > 0) << "step " << i;
        uint8_t back;
        EXPECT_EQ(1, read(sv[1], &back, 1));    // the answer went out before the wait
        i++;
    }
    close(sv[1]);
}

TEST(SocketTransport, ASendToAClosedPeerFailsEveryFlushAfterIt)
{
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
    close(sv[1]);
    srv::SocketTransport t(sv[0]);
    Bytes big = pattern(100000, 9);
    t.write(big.data(), big.size());  // direct: fails at once
    EXPECT_FALSE(t.flush());
    uint8_t small[4] = {1, 2, 3, 4};
    t.write(small, sizeof small);
    EXPECT_FALSE(t.flush());
    uint8_t in[4];
    EXPECT_FALSE(t.readFull(in, sizeof in));
}

struct DataDir {
    std::string path;
    DataDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvdataio.XXXXXX";
        if (mkdtemp(p.data()) != nullptr)
            path = p;
    }
    ~DataDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The pieces readStoredChunks hands over, joined, and how many there were.
bool readChunks(const std::string &dir, const srv::StoredData &d, size_t chunk, Bytes &out,
                size_t &pieces, std::string &why, srv::PackReader *packs)
{
    Bytes buf(chunk);
    out.clear();
    pieces = 0;
    return srv::readStoredChunks(
        dir, d, buf.data(), chunk,
        [&](size_t n) {
            EXPECT_LE(n, chunk);
            out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(n));
            pieces++;
            return true;
        },
        why, packs);
}

TEST(StoredChunks, PackObjectsAndOwnFilesArriveWholeInPiecesOfTheChunk)
{
    DataDir d;
    ASSERT_FALSE(d.path.empty());
    const size_t chunk = 65536;
    Bytes small = pattern(4096, 11), exact = pattern(chunk, 12), large = pattern(200001, 13);
    srv::PackWriter w(d.path);
    std::vector<std::pair<uint64_t, const Bytes *>> objs;
    for (const Bytes *b : {&small, &exact, &large}) {
        uint64_t at = w.begin();
        w.append(b->data(), b->size());
        w.end();
        objs.push_back({at, b});
    }
    uint64_t empty = w.begin();
    w.end();
    w.sync();
    srv::PackReader packs(d.path);
    struct Case {
        size_t obj;
        size_t pieces;
    } cases[] = {{0, 1}, {1, 1}, {2, 4}};
    for (srv::PackReader *r : {&packs, static_cast<srv::PackReader *>(nullptr)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.obj);
            srv::StoredData sd{"", true, w.name(), objs[c.obj].first, objs[c.obj].second->size()};
            Bytes got;
            size_t pieces = 0;
            std::string why;
            ASSERT_TRUE(readChunks(d.path, sd, chunk, got, pieces, why, r)) << why;
            EXPECT_TRUE(got == *objs[c.obj].second);
            EXPECT_EQ(c.pieces, pieces);
        }
        // An object of no bytes hands over nothing.
        srv::StoredData none{"", true, w.name(), empty, 0};
        Bytes got;
        size_t pieces = 9;
        std::string why;
        EXPECT_TRUE(readChunks(d.path, none, chunk, got, pieces, why, r)) << why;
        EXPECT_EQ(0u, pieces);
    }

    // A file of its own, read straight into the buffer.
    srv::DataFileWriter f(d.path);
    f.append(large.data(), large.size());
    f.finish();
    srv::StoredData own{f.name(), false, "", 0, large.size()};
    Bytes got;
    size_t pieces = 0;
    std::string why;
    ASSERT_TRUE(readChunks(d.path, own, chunk, got, pieces, why, nullptr)) << why;
    EXPECT_TRUE(got == large);
    EXPECT_EQ(4u, pieces);
    // The catalogue's size must be the file's.
    own.size--;
    EXPECT_FALSE(readChunks(d.path, own, chunk, got, pieces, why, nullptr));
    EXPECT_EQ(0u, pieces);
}

TEST(StoredChunks, ADamagedOrShortPackIsRefusedBeforeAnyPiece)
{
    DataDir d;
    ASSERT_FALSE(d.path.empty());
    Bytes small = pattern(5000, 21);
    srv::PackWriter w(d.path);
    uint64_t at = w.begin();
    w.append(small.data(), small.size());
    w.end();
    w.sync();
    const std::string pack = d.path + "/" + w.name();
    struct Case {
        const char *what;
        uint64_t offset, size;
        off_t flip;  // a byte of the pack changed, -1: none
        const char *why;
    } cases[] = {
        {"payload byte", at, small.size(), static_cast<off_t>(at + srv::kPackHeader + 4000),
         "checksum mismatch"},
        {"length", at, small.size() - 1, -1, "the object header does not match the catalogue"},
        {"past the end", at, small.size() + 10, -1, "the pack ends early"},
        {"header magic", at, small.size(), static_cast<off_t>(at), "the object header"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int fd = open(pack.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        uint8_t b = 0;
        if (c.flip >= 0) {
            ASSERT_EQ(1, pread(fd, &b, 1, c.flip));
            uint8_t x = static_cast<uint8_t>(b ^ 0x40);
            ASSERT_EQ(1, pwrite(fd, &x, 1, c.flip));
        }
        srv::PackReader packs(d.path);
        srv::StoredData sd{"", true, w.name(), c.offset, c.size};
        Bytes got;
        size_t pieces = 0;
        std::string why;
        EXPECT_FALSE(readChunks(d.path, sd, 65536, got, pieces, why, &packs));
        EXPECT_EQ(0u, pieces);
        EXPECT_NE(std::string::npos, why.find(c.why)) << why;
        if (c.flip >= 0) {
            ASSERT_EQ(1, pwrite(fd, &b, 1, c.flip));
        }
        close(fd);
    }
}

// A commit's syncs run beside the catalogue work: after wait() the pack and the files of their
// own are closed and readable, and a sync that failed is thrown there, not lost on its thread.
TEST(CommitSync, DataIsSyncedAtTheWaitAndAFailureIsThrownThere)
{
    DataDir d;
    ASSERT_FALSE(d.path.empty());
    Bytes small = pattern(3000, 31), large = pattern(1500000, 32);
    srv::PackWriter w(d.path);
    uint64_t at = w.begin();
    w.append(small.data(), small.size());
    w.end();
    std::vector<std::unique_ptr<srv::DataFileWriter>> files;
    files.push_back(std::make_unique<srv::DataFileWriter>(d.path));
    files[0]->append(large.data(), large.size());
    srv::SyncWorker worker;
    {
        srv::CommitSync sync(files, &w, d.path, worker);
        sync.wait();
    }
    // Finished: a file of its own takes nothing more once it is synced.
    EXPECT_THROW(files[0]->append(small.data(), 1), srv::StoreError);
    Bytes got;
    std::string why;
    ASSERT_TRUE(srv::readPackObject(d.path, w.name(), at, small.size(), got, why)) << why;
    EXPECT_TRUE(got == small);
    std::ifstream in(d.path + "/" + files[0]->name(), std::ios::binary);
    Bytes back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(back == large);

    // The directory of the new file is gone: its entry cannot be made durable.
    std::string sub = d.path + "/gone";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::vector<std::unique_ptr<srv::DataFileWriter>> lost;
    lost.push_back(std::make_unique<srv::DataFileWriter>(sub));
    lost[0]->append(small.data(), small.size());
    ASSERT_EQ(unlink((sub + "/" + lost[0]->name()).c_str()), 0);
    ASSERT_EQ(rmdir(sub.c_str()), 0);
    srv::CommitSync failing(lost, nullptr, sub, worker);
    EXPECT_THROW(failing.wait(), srv::StoreError);
    // Waited for once, the failure is not thrown again.
    EXPECT_NO_THROW(failing.wait());
}

// A session's commits share one sync thread: every job runs on it, not on the caller's, one
// at a time and each finished when wait() returns.
TEST(CommitSync, OneWorkerThreadRunsEveryCommit)
{
    srv::SyncWorker worker;
    std::vector<std::thread::id> ran;
    int running = 0, overlapped = 0, seenByLast = 0;
    for (int i = 0; i < 200; i++) {
        ASSERT_TRUE(worker.start([&] {
            // Per thread: a thread started for each job would count 1 every time (a thread
            // id alone may be handed out again after a join).
            static thread_local int jobsHere = 0;
            if (++running > 1)
                overlapped++;
            ran.push_back(std::this_thread::get_id());
            seenByLast = ++jobsHere;
            --running;
        }));
        worker.wait();
        ASSERT_EQ(size_t(i + 1), ran.size()) << "wait() returned before the job ended";
    }
    EXPECT_EQ(0, overlapped);
    EXPECT_EQ(200, seenByLast);
    EXPECT_NE(std::this_thread::get_id(), ran[0]);
    for (const std::thread::id &id : ran)
        EXPECT_EQ(ran[0], id);
}

} // namespace
