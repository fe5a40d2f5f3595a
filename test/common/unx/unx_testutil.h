// Shared pieces of the platform tests: a private temporary directory and trace output captured in a file.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "common/ut/trace.h"

struct TempDir {
    std::string dir;
    TempDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvunx.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            dir = pattern;
    }
    ~TempDir()
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

inline std::string slurpFile(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spitFile(const std::string &file, const std::string &data)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
}

// The trace written to a file of a temporary directory while the object lives; flags as given.
struct TraceCapture {
    TempDir tmp;
    std::string file;
    explicit TraceCapture(std::initializer_list<int> flags)
    {
        EXPECT_EQ(0u, new_TraceObject());
        trReset();
        file = tmp.path("trace.out");
        EXPECT_EQ(0, trBegin(file.c_str()));
        memset(Trace, 0, sizeof(Trace));
        for (int f : flags)
            Trace[f] = 1;
    }
    ~TraceCapture()
    {
        memset(Trace, 0, sizeof(Trace));
        trClose();
        delete_TraceObject();
    }
    std::string text() const
    {
        fflush(trGet());
        return slurpFile(file);
    }
};
