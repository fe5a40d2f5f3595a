// api_get_bench: restores every active backup version of a file space through libApiHV, as an application would: one query, then hvkBeginGetData over lists of 4080 ids with a 1 MiB buffer, each object written to a file under OUTDIR. Prints bytes, objects and seconds.
// usage: api_get_bench PWFILE FS OUTDIR
#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "api/hvkapi.h"

namespace {

// Both the allocation in main and bufferLen in getList use this size, so the two must change
// together.
const uint32_t kBuffer = 1u << 20;

// Only 0 passes; any other code is printed with its message text. Callers that accept a non-zero
// code, such as HVK_RC_FINISHED, must test for it before coming here.
bool check(const char *call, int16_t rc)
{
    if (rc == 0)
        return true;
    char msg[HVK_RC_MSG_SIZE];
    hvkRCMsg(0, rc, msg);
    fprintf(stderr, "api_get_bench: %s: %s\n", call, msg);
    return false;
}

struct Obj {
    hvkUint64 id;
    std::string hl, ll;
};

bool queryAll(uint32_t handle, const char *fs, std::vector<Obj> &out)
{
    ApiObjName pattern;
    memset(&pattern, 0, sizeof(pattern));
    snprintf(pattern.fs, sizeof(pattern.fs), "%s", fs);
    snprintf(pattern.hl, sizeof(pattern.hl), "/*");
    snprintf(pattern.ll, sizeof(pattern.ll), "/*");
    pattern.objType = HVK_OBJ_FILE;
    ApiBackQry q{};
    q.version = 1;
    q.objName = &pattern;
    q.objState = HVK_STATE_ACTIVE;
    if (!check("hvkBeginQuery", hvkBeginQuery(handle, HVK_QRY_BACKUP, &q)))
        return false;
    ApiBackQryResp r;
    // The block points at r, so each hvkGetNextQObj call reuses the same response. The id and
    // names are therefore copied into out before the next round.
    DataBlk blk{};
    blk.version = HVK_DATABLK_VERSION;
    blk.bufferLen = sizeof(r);
    blk.bufferPtr = reinterpret_cast<char *>(&r);
    int16_t rc;
    for (;;) {
        r.version = 1;
        rc = hvkGetNextQObj(handle, &blk);
        if (rc != HVK_RC_MORE_DATA)
            break;
        out.push_back(Obj{r.objId, r.objName.hl, r.objName.ll});
    }
    hvkEndQuery(handle);
    // HVK_RC_FINISHED is the normal end of the answers, including when nothing matched; other
    // codes go through check.
    return rc == HVK_RC_FINISHED || check("hvkGetNextQObj", rc);
}

// One list of ids: each object into its file.
bool getList(uint32_t handle, std::vector<Obj>::iterator from, std::vector<Obj>::iterator to,
             const std::string &outDir, std::vector<char> &buf, uint64_t &bytes,
             std::string &lastDir)
{
    // Keeps the array behind list.objId alive until the function returns, past hvkEndGetData.
    std::vector<hvkUint64> ids;
    for (auto it = from; it != to; ++it)
        ids.push_back(it->id);
    hvkGetList list{};
    list.version = 2;
    list.numObjId = (uint32_t)ids.size();
    list.objId = ids.data();
    if (!check("hvkBeginGetData", hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list)))
        return false;
    bool ok = true;
    for (auto it = from; ok && it != to; ++it) {
        const std::string dir = outDir + it->hl;
        // lastDir lives in main and carries over between lists, so a run of objects in one
        // directory calls mkdir once, even across a list boundary.
        if (dir != lastDir) {
            mkdir(dir.c_str(), 0755);
            lastDir = dir;
        }
        FILE *f = fopen((dir + it->ll).c_str(), "wb");
        if (f == nullptr) {
            fprintf(stderr, "api_get_bench: cannot write %s%s\n", dir.c_str(), it->ll.c_str());
            ok = false;
            // Leaving here comes before hvkGetObj, so no hvkEndGetObj is due, but hvkEndGetData
            // below still closes the list.
            break;
        }
        DataBlk blk{};
        blk.version = HVK_DATABLK_VERSION;
        blk.bufferLen = kBuffer;
        blk.bufferPtr = buf.data();
        int16_t rc = hvkGetObj(handle, &it->id, &blk);
        // The first piece comes from hvkGetObj and later ones from hvkGetData, and both pass
        // through this body. Data is written before the HVK_RC_FINISHED test because the final
        // call can carry bytes too.
        for (;;) {
            if (rc != HVK_RC_MORE_DATA && rc != HVK_RC_FINISHED) {
                ok = check("hvkGetObj/hvkGetData", rc);
                break;
            }
            if (blk.numBytes > 0 && fwrite(buf.data(), 1, blk.numBytes, f) != blk.numBytes)
                ok = false;
            bytes += blk.numBytes;
            if (rc == HVK_RC_FINISHED)
                break;
            rc = hvkGetData(handle, &blk);
        }
        // The call stands left of && so that the file is closed even when ok is already false. The
        // two end calls below follow the same pattern.
        ok = fclose(f) == 0 && ok;
        ok = check("hvkEndGetObj", hvkEndGetObj(handle)) && ok;
    }
    return check("hvkEndGetData", hvkEndGetData(handle)) && ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: api_get_bench PWFILE FS OUTDIR\n");
        return 2;
    }
    std::string password;
    std::ifstream(argv[1]) >> password;
    uint32_t handle = 0;
    if (!check("hvkInit", hvkInit(&handle, nullptr, nullptr, nullptr, password.c_str(),
                                  "api_get_bench", nullptr, nullptr)))
        return 1;
    // The clock starts after hvkInit, so the session start is left out, while the query and the
    // file writes are counted.
    auto t0 = std::chrono::steady_clock::now();
    std::vector<Obj> objs;
    bool ok = queryAll(handle, argv[2], objs);
    const std::string outDir = argv[3];
    mkdir(outDir.c_str(), 0755);
    std::vector<char> buf(kBuffer);
    uint64_t bytes = 0;
    std::string lastDir;
    // Works through the objects in lists of at most HVK_GET_MAX_OBJ. With 10000 objects and a
    // limit of 4080, the ranges are 0 to 4080, 4080 to 8160 and 8160 to 10000, each end exclusive.
    // A failed list stops the loop.
    for (size_t at = 0; ok && at < objs.size(); at += HVK_GET_MAX_OBJ) {
        const size_t end = std::min(objs.size(), at + (size_t)HVK_GET_MAX_OBJ);
        ok = getList(handle, objs.begin() + (long)at, objs.begin() + (long)end, outDir, buf,
                     bytes, lastDir);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    hvkTerminate(handle);
    // The object count is what the query returned, even when a restore stopped early; bytes counts
    // data received.
    printf("bytes %llu objects %llu seconds %.3f\n", (unsigned long long)bytes,
           (unsigned long long)objs.size(), secs);
    return ok ? 0 : 1;
}
