// Shared pieces of the trace tests: a fresh trace object per test, a private temporary directory.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "common/ut/trace.h"

class TraceTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        ASSERT_EQ(new_TraceObject(), 0u);
        trReset();
        // A fresh state: no flag at all, output possible on stderr.
        memset(Trace, 0, sizeof(Trace));
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvtrace.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        trClose();
        trInstallConsoleCallback(nullptr, nullptr);
        trSetFileAccess(nullptr);
        delete_TraceObject();
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }

    static std::string slurp(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static void spit(const std::string &file, const std::string &data)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << data;
    }
};
