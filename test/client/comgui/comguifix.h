// The fixture of the GUI logic tests: the built catalogue, an error log in a temporary directory and the seams' fakes.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "client/comgui/hub/guiseams.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/ut/hvhost.h"
#include "test/client/comgui/guifakes.h"

// Gives each test a fresh temporary directory with its own error log, and the message catalogue
// loaded from the build. SetUp makes the directory before it names the log, whose path is built
// from it; a derived fixture calls this SetUp first and this TearDown last.
class GuiLogicTest : public ::testing::Test {
protected:
    std::string dir;
    ScriptedPrompts prompts;
    RecordingWindows windows;
    CountingApp app;

    void SetUp() override
    {
        // The session's requests answered through the scripted prompts, as in hvk.
        guiInstallHost(nullptr);
        // An empty TMPDIR counts as unset; otherwise the pattern would start at the file system's
        // root.
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvgui.XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // directory's name is known only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_NE(newNlsGlobalObject(nullptr), nullptr);
        char repository[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(nlinit(repository, 20, nullptr, HV_TEST_CATALOG_DIR), 0);
        nlResetErrorLogName(errorLog().c_str());
        nlOptionValues_t v = {};
        v.clientType = 2;
        v.errorLogRetention = NL_NO_PRUNING;
        v.dateFormat = 1;
        v.timeFormat = 1;
        nlSetOptionValues(&v);
    }

    void TearDown() override
    {
        hvSetHost(nullptr);
        nlterm();
        destroyNlsGlobalObject();
        nlSetOptionValues(nullptr);
        std::error_code ec;
        // A test may have taken rights away from the directory, so the owner gets them back before
        // the removal. The error code overloads keep a failed clean-up from throwing.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string errorLog() const { return path("hvkerror.log"); }

    static std::string slurp(const std::string &file)
    {
        // A file that cannot be opened yields an empty text and no failure.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void spit(const std::string &file, const std::string &text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
};
