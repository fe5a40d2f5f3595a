// Prints LZW compress and expand throughput (MB/s, one core) and ratios on text and random data.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"

namespace {

using Bytes = std::vector<uint8>;
const size_t chunk = 64 * 1024;

Bytes textCorpus(size_t n)
{
    static const char *const words[] = {
        "the ", "backup ", "of ", "file ", "server ", "and ", "restore ", "to ", "a ",
        "policy ", "node ", "space ", "in ", "is ", "management ", "class ", "for ",
        "archive ", "data ", "client ", "with ", "option ", "\n", "/usr/local/", "2024-05-17 ",
        "error ", "object ", "session ", "transaction ", "include ", "exclude ", "12345 "};
    std::mt19937 rng(1);
    Bytes b;
    b.reserve(n + 32);
    while (b.size() < n) {
        // Skewed choice, as in real text: a few words are far more frequent.
        unsigned r = rng() % 1024;
        unsigned i = r < 512 ? r % 6 : r % (sizeof words / sizeof *words);
        b.insert(b.end(), words[i], words[i] + strlen(words[i]));
    }
    b.resize(n);
    return b;
}

Bytes randomData(size_t n)
{
    std::mt19937 rng(2);
    Bytes b(n);
    for (auto &x : b) x = (uint8)rng();
    return b;
}

Bytes runCompress(Compression *c, const Bytes &in)
{
    Bytes out;
    std::vector<uint8> buf(chunk);
    c->cmInitCompress(c, 12);
    size_t pos = 0;
    uint32 il = (uint32)std::min(chunk, in.size());
    const uint8 *ip = in.data();
    pos = il;
    for (;;) {
        uint32 produced;
        int status;
        RetCode rc = c->cmCompressData(c, il ? ip : nullptr, il, buf.data(), (uint32)buf.size(), &produced, &status);
        if (status == CM_STATUS_DONE || (rc != RC_OK && rc != RC_FINISHED))
            break;
        if (status == CM_STATUS_OUTPUT) {
            out.insert(out.end(), buf.begin(), buf.begin() + produced);
        } else {
            il = (uint32)std::min(chunk, in.size() - pos);
            ip = in.data() + pos;
            pos += il;
        }
    }
    return out;
}

size_t runExpand(Expansion *e, const Bytes &in, Bytes &sink)
{
    size_t total = 0;
    e->cmInitExpand(e, 16);
    size_t pos = 0;
    uint32 il = (uint32)std::min(chunk, in.size());
    const uint8 *ip = in.data();
    pos = il;
    for (;;) {
        uint32 produced;
        int status;
        RetCode rc = e->cmExpandData(e, il ? ip : nullptr, il, sink.data(), (uint32)sink.size(), &produced, &status);
        if (status == CM_STATUS_DONE || (rc != RC_OK && rc != RC_FINISHED))
            break;
        if (status == CM_STATUS_OUTPUT) {
            total += produced;
        } else {
            il = (uint32)std::min(chunk, in.size() - pos);
            ip = in.data() + pos;
            pos += il;
        }
    }
    return total;
}

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void bench(const char *name, const Bytes &data)
{
    Compression *c = cmNewCompression();
    Expansion *e = cmNewExpansion();
    Bytes sink(chunk);
    const int reps = 5;
    double bestC = 1e9, bestE = 1e9;
    Bytes z;
    for (int i = 0; i < reps; i++) {
        auto t0 = std::chrono::steady_clock::now();
        z = runCompress(c, data);
        bestC = std::min(bestC, seconds(t0));
    }
    size_t back = 0;
    for (int i = 0; i < reps; i++) {
        auto t0 = std::chrono::steady_clock::now();
        back = runExpand(e, z, sink);
        bestE = std::min(bestE, seconds(t0));
    }
    const double mb = (double)data.size() / 1e6;
    printf("%-8s %7.1f MB  compress %7.1f MB/s  expand %7.1f MB/s  ratio %.3f%s\n", name, mb,
           mb / bestC, mb / bestE, (double)z.size() / (double)data.size(),
           back == data.size() ? "" : "  (ROUND TRIP FAILED)");
    cmDeleteCompression(c);
    cmDeleteExpansion(e);
}

} // namespace

int main()
{
    bench("text", textCorpus(32u << 20));
    bench("random", randomData(16u << 20));
    return 0;
}
