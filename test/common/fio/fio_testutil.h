// Shared pieces of the file-access tests: a private temporary tree, file helpers, the option object of the process.
#pragma once
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "common/filem/fmspec.h"
#include "common/opt/optobj.h"

struct FioTempDir {
    std::string dir;
    FioTempDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvfio.XXXXXX";
        // The real path: the restore walk refuses links below the root file space.
        if (mkdtemp(pattern.data()) != nullptr) {
            char real[PATH_MAX];
            dir = realpath(pattern.c_str(), real) ? real : pattern;
        }
    }
    ~FioTempDir()
    {
        if (!dir.empty()) {
            std::error_code ec;
            // Tests chmod things read-only; give every directory its write bit back first.
            for (auto it = std::filesystem::recursive_directory_iterator(
                     dir, std::filesystem::directory_options::skip_permission_denied, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->is_directory(ec) && !it->is_symlink(ec))
                    chmod(it->path().c_str(), 0700);
            std::filesystem::remove_all(dir, ec);
        }
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

inline std::string fioSlurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void fioSpit(const std::string &file, const std::string &data)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
}

// Bytes with runs of zeros in them, so that sparse writing has something to skip.
inline std::string fioPatternedBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (size_t i = 0; i < n;) {
        size_t run = 1 + rng() % 5000;
        bool zeros = rng() % 3 == 0;
        for (size_t j = 0; j < run && i < n; j++, i++)
            s[i] = zeros ? '\0' : (char)(rng() & 0xFF);
    }
    return s;
}

// A specification of an absolute path: the root file space, the directories, the name.
inline fileSpec_t *fioSpecFor(const std::string &full)
{
    size_t slash = full.rfind('/');
    std::string hl = full.substr(0, slash);
    std::string ll = full.substr(slash);
    return fmNewFileSpec("/", hl.c_str(), ll.c_str());
}

// The process's option object for the test's life (client type as given), put back afterwards.
struct FioOptions {
    optionObject *obj = nullptr;
    optionObject *saved = nullptr;
    explicit FioOptions(int32 clientType = 0)
    {
        saved = optionObjectP;
        obj = new_optionObject(clientType, nullptr);
        optionObjectP = obj;
    }
    ~FioOptions()
    {
        optionObjectP = saved;
        if (obj != nullptr)
            delete_optionObject(obj);
    }
    clientOptions *values() const { return obj->values; }
};

inline bool fioIsRoot()
{
    return geteuid() == 0;
}
