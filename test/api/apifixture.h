// A directory of the library's own for each test: the system options file, the catalogue and the error log, found through HVKI_DIR.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "api/apiint.h"

namespace apitest {

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ApiDir : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/apitest-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        std::string cmd = "mkdir -p '" + dir + "/en_US' && cp '" HV_TEST_CATALOG_DIR
                          "/en_US/hvkclientV3.cat' '" + dir + "/en_US/'";
        ASSERT_EQ(0, system(cmd.c_str()));
        writeSystemFile("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT 1500\n"
                        "NODENAME NODE1\nPASSWORDACCESS prompt\n");
        setenv("HVKI_DIR", dir.c_str(), 1);
        setenv("HVKI_LOG", dir.c_str(), 1);
        unsetenv("HVKI_CONFIG");
        setenv("LANG", "C", 1);
    }

    void TearDown() override
    {
        // Whatever a failing test left behind.
        uint32 h = 1;
        if (globalAnchor != nullptr)
            ApiCleanUp(&h, 0);
        globalSetup = 0;
        ApiCleanUp(nullptr, 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(0, system(cmd.c_str()));
    }

    void writeSystemFile(const std::string &text)
    {
        std::ofstream(dir + "/hvk.sys") << text;
    }
    std::string errorLog() { return readFile(dir + "/hvierror.log"); }
};

}  // namespace apitest
