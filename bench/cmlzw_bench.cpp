// Prints LZW compress and expand throughput (MB/s, one core) and ratios, beside ncompress's.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"

// Measures LZW speed and ratio over three corpora: system headers, skewed random words and random
// bytes. For each, bench first runs the library's coder in memory, then writes the corpus to a
// file and times whole programs on it through fork and exec. A program's row shows figures only
// when its expanded output equals the corpus byte for byte; the in-process row checks the expanded
// length. The files live in a temporary directory made by main, and bench unlinks them before it
// returns, since the final rmdir needs the directory empty.
static const char trSrcFile[] = "cmlzw_bench.cpp";

namespace {

using Bytes = std::vector<uint8>;
// Both the size of one input portion and the size of the output buffer in the in-process runs.
const size_t chunk = 64 * 1024;
const int reps = 5;          // in-process runs; the best counts
const int toolReps = 3;      // runs of a program over a file

Bytes wordCorpus(size_t n)
{
    static const char *const words[] = {
        "the ", "backup ", "of ", "file ", "server ", "and ", "restore ", "to ", "a ",
        "policy ", "node ", "space ", "in ", "is ", "management ", "class ", "for ",
        "archive ", "data ", "client ", "with ", "option ", "\n", "/usr/local/", "2024-05-17 ",
        "error ", "object ", "session ", "transaction ", "include ", "exclude ", "12345 "};
    std::mt19937 rng(1);
    Bytes b;
    // The last word may run past n before the cut below. The longest word has 12 characters, so 32
    // spare bytes avoid a reallocation.
    b.reserve(n + 32);
    while (b.size() < n) {
        // Skewed choice, as in real text: a few words are far more frequent.
        unsigned r = rng() % 1024;
        // Half of the draws pick among the first six words, the rest among all 32. "the " is hit
        // by 86 + 16 of the 1024 values, about 10%, and "error " by 16, about 1.6%.
        unsigned i = r < 512 ? r % 6 : r % (sizeof words / sizeof *words);
        b.insert(b.end(), words[i], words[i] + strlen(words[i]));
    }
    b.resize(n);
    return b;
}

// Real text: the system's C headers in name order, up to n bytes (fewer on a bare system).
Bytes headerCorpus(size_t n)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms do not throw. A missing directory leaves the list empty, and a failed
    // step ends the walk with the files found so far.
    for (fs::recursive_directory_iterator it("/usr/include", fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".h")
            files.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting makes the corpus the same on each run over
    // the same headers.
    std::sort(files.begin(), files.end());
    Bytes b;
    b.reserve(n);
    for (const auto &p : files) {
        FILE *f = fopen(p.c_str(), "rb");
        if (f == nullptr)
            continue;
        uint8 buf[65536];
        size_t got;
        // The request is capped at what is still wanted, so b never exceeds n: with 100,000 bytes
        // wanted, full reads ask for 65,536 and then 34,464.
        while (b.size() < n && (got = fread(buf, 1, std::min(sizeof buf, n - b.size()), f)) > 0)
            b.insert(b.end(), buf, buf + got);
        fclose(f);
        if (b.size() >= n)
            break;
    }
    return b;
}

// Takes the low byte of each draw. Such data has almost no repeats to exploit, so it shows the
// coder's worst case for size.
Bytes randomData(size_t n)
{
    std::mt19937 rng(2);
    Bytes b(n);
    for (auto &x : b) x = (uint8)rng();
    return b;
}

// Feeds the input in chunks and lets the returned status steer the loop. After an output status
// the buffer is saved and the same chunk is offered again; otherwise the next chunk is loaded. A
// null pointer with length 0 tells the coder that the input has ended.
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
            // 100,000 bytes go in as 65,536, then 34,464, then 0. pos never passes the input size,
            // so the subtraction cannot wrap.
            il = (uint32)std::min(chunk, in.size() - pos);
            ip = in.data() + pos;
            pos += il;
        }
    }
    return out;
}

// Same loop as runCompress, but each call overwrites sink and only the lengths are added up. The
// time therefore has no cost for a growing result, and the caller can check the total but not the
// bytes.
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

// A program run with standard input and output on files: the best wall time of toolReps
// runs, or a negative value when it failed. Exit status 2 is ncompress's "output not
// smaller", which still wrote the stream.
double timeProgram(const std::vector<std::string> &argv, const std::string &in, const std::string &out)
{
    // Larger than a real run, so the first run replaces it.
    double best = 1e9;
    for (int r = 0; r < toolReps; r++) {
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid < 0)
            return -1;
        // The child leaves only through execv or _exit; exit would flush the parent's buffered
        // output a second time.
        if (pid == 0) {
            int i = open(in.c_str(), O_RDONLY);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (i < 0 || o < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0)
                _exit(127);
            std::vector<char *> args;
            for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
            // execv needs a null-ended array and returns only on failure, which the exit status
            // 127 below reports to the parent.
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        int st = 0;
        // One failed run discards the whole measurement, even when earlier runs succeeded.
        if (waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || (WEXITSTATUS(st) != 0 && WEXITSTATUS(st) != 2))
            return -1;
        best = std::min(best, seconds(t0));
    }
    return best;
}

// The full path of an executable on PATH, or "".
std::string onPath(const char *name)
{
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last element count. "/a:" tries /a and then the current directory,
    // because an empty PATH element stands for ".".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string cand = (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + name;
        if (access(cand.c_str(), X_OK) == 0)
            return cand;
        start = end + 1;
    }
    return "";
}

size_t fileSize(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? (size_t)st.st_size : 0;
}

bool sameFile(const std::string &a, const Bytes &want)
{
    FILE *f = fopen(a.c_str(), "rb");
    if (f == nullptr)
        return false;
    // One byte more than expected, so a file that is too long reads as size + 1 and fails the
    // length test.
    Bytes got(want.size() + 1);
    size_t n = fread(got.data(), 1, got.size(), f);
    fclose(f);
    return n == want.size() && std::equal(want.begin(), want.end(), got.begin());
}

void writeFile(const std::string &p, const Bytes &b)
{
    FILE *f = fopen(p.c_str(), "wb");
    // fclose is checked too, because buffered bytes may be written, and fail, only there.
    if (f == nullptr || fwrite(b.data(), 1, b.size(), f) != b.size() || fclose(f) != 0) {
        fprintf(stderr, "cmlzw_bench: cannot write %s\n", p.c_str());
        exit(1);
    }
}

struct Figures {
    double cMBs = 0, eMBs = 0, ratio = 0;
    bool ok = false;
};

void printRow(const char *who, const Figures &f)
{
    if (!f.ok) {
        printf("  %-22s failed\n", who);
        return;
    }
    printf("  %-22s compress %7.1f MB/s  expand %7.1f MB/s  ratio %.4f\n", who, f.cMBs, f.eMBs, f.ratio);
}

// Compress and expand of one file by a program: {compress args} and {expand args}.
Figures programFigures(const std::vector<std::string> &cArgs, const std::vector<std::string> &eArgs,
                       const std::string &dir, const char *tag, const Bytes &data)
{
    const std::string in = dir + "/" + tag, z = in + ".z", back = in + ".back";
    Figures f;
    const double mb = (double)data.size() / 1e6;
    double tc = timeProgram(cArgs, in, z);
    // Expanding is skipped when compressing failed, as there is no valid stream to read.
    double te = tc < 0 ? -1 : timeProgram(eArgs, z, back);
    if (tc > 0 && te > 0 && sameFile(back, data)) {
        f.cMBs = mb / tc;
        f.eMBs = mb / te;
        f.ratio = (double)fileSize(z) / (double)data.size();
        f.ok = true;
    }
    // Runs after failures as well; a file that was not created just makes unlink return an error,
    // which is ignored.
    unlink(z.c_str());
    unlink(back.c_str());
    return f;
}

void bench(const char *name, const Bytes &data, const std::string &dir, const std::string &compress)
{
    Compression *c = cmNewCompression();
    Expansion *e = cmNewExpansion();
    Bytes sink(chunk);
    double bestC = 1e9, bestE = 1e9;
    Bytes z;
    for (int i = 0; i < reps; i++) {
        auto t0 = std::chrono::steady_clock::now();
        // The stream of the last run is kept as the input for the expand runs. The coder objects
        // are reused and initialised again in each run.
        z = runCompress(c, data);
        bestC = std::min(bestC, seconds(t0));
    }
    size_t back = 0;
    for (int i = 0; i < reps; i++) {
        auto t0 = std::chrono::steady_clock::now();
        back = runExpand(e, z, sink);
        bestE = std::min(bestE, seconds(t0));
    }
    cmDeleteCompression(c);
    cmDeleteExpansion(e);
    const double mb = (double)data.size() / 1e6;
    printf("%s, %.1f MB\n", name, mb);
    Figures ours{mb / bestC, mb / bestE, (double)z.size() / (double)data.size(), back == data.size()};
    printRow("ours, in process", ours);

    const std::string file = dir + "/" + name;
    writeFile(file, data);
    Figures tool = programFigures({HVKLZW_PATH, "-c", "-b", "12"}, {HVKLZW_PATH, "-d"}, dir, name, data);
    printRow("hvklzw -b 12, file", tool);
    if (!compress.empty()) {
        Figures nc12 = programFigures({compress, "-c", "-f", "-b", "12"}, {compress, "-d", "-c"}, dir, name, data);
        Figures nc16 = programFigures({compress, "-c", "-f"}, {compress, "-d", "-c"}, dir, name, data);
        printRow("compress -b 12, file", nc12);
        printRow("compress -b 16, file", nc16);
        // Above 1.00x means hvklzw is faster. The size is relative: ratios of 0.41 and 0.40 print
        // +2.50%.
        if (nc12.ok && tool.ok)
            printf("  hvklzw / compress -b 12: compress %.2fx, expand %.2fx, size %+.2f%%\n",
                   tool.cMBs / nc12.cMBs, tool.eMBs / nc12.eMBs, (tool.ratio / nc12.ratio - 1) * 100);
    }
    unlink(file.c_str());
}

} // namespace

int main()
{
    // An empty TMPDIR counts as unset.
    const char *tmp = getenv("TMPDIR");
    std::string dirTemplate = std::string(tmp && *tmp ? tmp : "/tmp") + "/cmlzw_bench.XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-ended buffer.
    std::vector<char> dirBuf(dirTemplate.begin(), dirTemplate.end());
    dirBuf.push_back('\0');
    if (mkdtemp(dirBuf.data()) == nullptr) {
        perror("cmlzw_bench: mkdtemp");
        return 1;
    }
    const std::string dir = dirBuf.data();
    const std::string compress = onPath("compress");
    printf("LZW, one core; best of %d in process, best of %d per program run over a file\n", reps, toolReps);
    if (compress.empty())
        printf("compress (ncompress) is not installed: printing ours only\n");
    else
        printf("beside %s (ncompress)\n", compress.c_str());

    // 32 MiB is 33,554,432 bytes, which bench prints as 33.6 MB because it divides by a million.
    const Bytes headers = headerCorpus(32u << 20);
    if (headers.size() >= (1u << 20))
        bench("headers", headers, dir, compress);
    else
        printf("headers: fewer than 1 MB of C headers under /usr/include, skipped\n");
    bench("words", wordCorpus(32u << 20), dir, compress);
    bench("random", randomData(16u << 20), dir, compress);
    rmdir(dir.c_str());
    return 0;
}
