// api_send_bench: backs up every file under a directory through libApiHV, as an application would: bind, send, data in 1 MiB pieces, one transaction per item limit. Prints bytes, objects and seconds.
// usage: api_send_bench PWFILE FS ROOT   (the objects are FS + the path under ROOT)
#include <dirent.h>
#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "api/hvkapi.h"

namespace {

const uint32_t kPiece = 1u << 20;

// State shared by the whole directory walk. inTxn counts objects in the current transaction and
// matters only while open is true; buf is reused for every file, so files are sent one at a time.
struct Run {
    uint32_t handle = 0;
    uint16_t perTxn = 0;
    uint16_t inTxn = 0;
    bool open = false;
    uint64_t bytes = 0, objects = 0;
    std::vector<char> buf = std::vector<char>(kPiece);
};

bool check(const char *call, int16_t rc)
{
    if (rc == 0)
        return true;
    char msg[HVK_RC_MSG_SIZE];
    hvkRCMsg(0, rc, msg);
    fprintf(stderr, "api_send_bench: %s: %s\n", call, msg);
    return false;
}

// Does nothing when no transaction is open, so callers need not check first. The state is reset
// before the commit, so a failed commit is not tried again by a later call.
bool endTxn(Run &r)
{
    if (!r.open)
        return true;
    uint16_t reason = 0;
    r.open = false;
    r.inTxn = 0;
    return check("hvkEndTxn", hvkEndTxn(r.handle, HVK_VOTE_COMMIT, &reason));
}

bool sendFile(Run &r, const std::string &fs, const std::string &dir, const std::string &name,
              const std::string &path)
{
    FILE *in = fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    struct stat st;
    fstat(fileno(in), &st);
    ApiObjName on;
    memset(&on, 0, sizeof(on));
    snprintf(on.fs, sizeof(on.fs), "%s", fs.c_str());
    snprintf(on.hl, sizeof(on.hl), "%s", dir.c_str());
    snprintf(on.ll, sizeof(on.ll), "/%s", name.c_str());
    on.objType = HVK_OBJ_FILE;
    ApiMcBindKey key{};
    key.version = 1;
    ApiObjAttr attr{};
    attr.version = 1;
    // Splits the 64-bit size into two 32-bit halves: 5 GiB, or 5368709120 bytes, gives hi 1 and lo
    // 1073741824.
    attr.sizeEstimate.hi = (uint32_t)((uint64_t)st.st_size >> 32);
    attr.sizeEstimate.lo = (uint32_t)st.st_size;
    bool ok = check("hvkBindMC", hvkBindMC(r.handle, &on, HVK_SEND_BACKUP, &key));
    // The second round is reached only through the continue below; every other path leaves the
    // loop in the first.
    for (int attempt = 0; ok && attempt < 2; attempt++) {
        // Opens a transaction for the first object and replaces one that has reached perTxn.
        // endTxn is harmless when nothing is open.
        if (!r.open || r.inTxn >= r.perTxn) {
            ok = endTxn(r) && check("hvkBeginTxn", hvkBeginTxn(r.handle));
            r.open = ok;
        }
        if (!ok)
            break;
        int16_t rc = hvkSendObj(r.handle, HVK_SEND_BACKUP, nullptr, &on, &attr, nullptr);
        // Nothing has been read from the file yet, so the retry still sends it from the first
        // byte. The same code on the second attempt is reported as an error.
        if (rc == 2070 && attempt == 0) {
            // A full transaction or another destination: a new transaction takes the object.
            ok = endTxn(r);
            continue;
        }
        ok = check("hvkSendObj", rc);
        size_t n;
        // An empty file skips this loop and becomes an object without data, still closed by
        // hvkEndSendObj.
        while (ok && (n = fread(r.buf.data(), 1, kPiece, in)) > 0) {
            DataBlk blk{};
            blk.version = HVK_DATABLK_VERSION;
            blk.bufferLen = (uint32_t)n;
            blk.bufferPtr = r.buf.data();
            ok = check("hvkSendData", hvkSendData(r.handle, &blk));
            r.bytes += n;
        }
        ok = check("hvkEndSendObj", hvkEndSendObj(r.handle)) && ok;
        r.inTxn++;
        r.objects++;
        break;
    }
    fclose(in);
    return ok;
}

// rel is empty at the top and starts with a slash below it, so it serves both as path suffix and
// as object directory. With root /data and rel /a/b, file c is read from /data/a/b/c and sent as
// hl /a/b, ll /c. The first failure ends the whole walk.
bool walk(Run &r, const std::string &fs, const std::string &root, const std::string &rel)
{
    DIR *d = opendir((root + rel).c_str());
    if (d == nullptr)
        return false;
    // Names are gathered first so the directory is closed before recursing; deep trees then hold
    // no chain of open directory handles.
    std::vector<std::string> dirs, files;
    while (dirent *e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st;
        std::string p = root + rel + "/" + e->d_name;
        // lstat does not follow symbolic links, so links are neither sent nor entered and cannot
        // cause a loop. An entry that cannot be examined is passed over.
        if (lstat(p.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            dirs.push_back(e->d_name);
        else if (S_ISREG(st.st_mode))
            files.push_back(e->d_name);
    }
    closedir(d);
    for (const std::string &f : files)
        if (!sendFile(r, fs, rel, f, root + rel + "/" + f))
            return false;
    for (const std::string &s : dirs)
        if (!walk(r, fs, root, rel + "/" + s))
            return false;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: api_send_bench PWFILE FS ROOT\n");
        return 2;
    }
    std::string password;
    std::ifstream(argv[1]) >> password;
    Run r;
    if (!check("hvkInit", hvkInit(&r.handle, nullptr, nullptr, nullptr, password.c_str(),
                                  "api_send_bench", nullptr, nullptr)))
        return 1;
    ApiSessInfo info{};
    info.version = 1;
    if (!check("hvkQuerySessInfo", hvkQuerySessInfo(r.handle, &info)))
        return 1;
    // A reported limit of 0 is taken as 1, which gives each object its own transaction.
    r.perTxn = info.maxObjPerTxn != 0 ? info.maxObjPerTxn : 1;
    auto t0 = std::chrono::steady_clock::now();
    // endTxn commits the last, partly filled transaction within the measured time: ten files with
    // a limit of 4 go as 4, 4 and 2, and this call commits the 2. It is skipped when the walk
    // fails.
    bool ok = walk(r, argv[2], argv[3], "") && endTxn(r);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    hvkTerminate(r.handle);
    printf("bytes %llu objects %llu seconds %.3f\n", (unsigned long long)r.bytes,
           (unsigned long long)r.objects, secs);
    return ok ? 0 : 1;
}
