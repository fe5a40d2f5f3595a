// Shared pieces of the message tests: a fresh NLS global object, captured output, own catalogues.
#pragma once
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"

extern char **environ;

// What the output routines were given, by severity.
struct nlsCaptured {
    // Static because an output routine receives only the text and no context pointer, so it needs
    // one fixed place to write to.
    static std::string text[NL_SEVERITIES];
    static void clear()
    {
        for (auto &t : text)
            t.clear();
    }
    // Joins the texts by severity index, not in the order they were printed; a test that cares
    // about order must look at a single severity.
    static std::string all()
    {
        std::string s;
        for (auto &t : text)
            s += t;
        return s;
    }
};
inline std::string nlsCaptured::text[NL_SEVERITIES];

// One instantiation per severity, since the severity is not among the routine's arguments. Texts
// are appended, so several messages of one severity run together until clear().
template <int S> void nlsCapture(const char *t) { nlsCaptured::text[S] += t; }

class NlsTest : public ::testing::Test {
protected:
    std::string dir;
    std::string savedCwd;
    char repo[NL_REPOSITORY_NAME_SIZE];

    void SetUp() override
    {
        // LC_ALL outranks the other locale variables, so the host's settings cannot choose the
        // catalogue; NLSPATH goes for the same reason.
        setenv("LC_ALL", "C", 1);
        unsetenv("NLSPATH");
        const char *tmp = getenv("TMPDIR");
        // mkdtemp replaces the X characters in place, so the pattern must be writable. An empty
        // TMPDIR counts as unset.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvnls.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        savedCwd = std::filesystem::current_path();
        // The position in the table is the severity, so each template argument must equal its
        // index.
        static const nlOutputRoutine_t routines[NL_SEVERITIES] = {
            nlsCapture<0>, nlsCapture<1>, nlsCapture<2>, nlsCapture<3>, nlsCapture<4>,
            nlsCapture<5>, nlsCapture<6>, nlsCapture<7>, nlsCapture<8> };
        ASSERT_NE(newNlsGlobalObject(routines), nullptr);
        // The captured text is static and outlives the fixture object, so each test starts by
        // emptying it.
        nlsCaptured::clear();
        memset(repo, 0, sizeof repo);
    }

    void TearDown() override
    {
        nlterm();
        destroyNlsGlobalObject();
        nlSetOptionValues(nullptr);
        // Comes before the removal: a process left inside the deleted directory would make
        // current_path() fail in the next SetUp.
        std::filesystem::current_path(savedCwd);
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }

    // Builds <dir>/<locale>/hvkclientV3.cat from message lines ("NUMBER TEXT", gencat escapes).
    void makeCatalogue(const std::string &base, const std::string &locale, const std::string &lines)
    {
        std::string catDir = base + "/" + locale;
        std::filesystem::create_directories(catDir);
        std::string src = catDir + "/test.msg";
        spit(src, "$set 1\n" + lines);
        std::string cat = catDir + "/" NL_CATALOGUE_NAME;
        const char *argv[] = { HV_GENCAT, cat.c_str(), src.c_str(), nullptr };
        pid_t pid;
        // No shell is involved, so paths need no quoting. posix_spawn returns the error number
        // itself, hence the comparison with 0. A failed assertion here leaves only this helper;
        // the caller carries on.
        ASSERT_EQ(posix_spawn(&pid, HV_GENCAT, nullptr, nullptr, const_cast<char **>(argv), environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "gencat failed for " << src;
        std::filesystem::remove(src);
    }

    // Options as the option layer would set them.
    static void setOptions(uint32 clientType = 0, uint16 retention = NL_NO_PRUNING, char save = 0,
                           const std::string &schedLog = "")
    {
        nlOptionValues_t v = {};
        v.clientType = clientType;
        v.errorLogRetention = retention;
        v.errorLogSaveMode = save;
        snprintf(v.schedLogName, sizeof v.schedLogName, "%s", schedLog.c_str());
        v.dateFormat = 1;
        v.timeFormat = 1;
        nlSetOptionValues(&v);
    }

    // A file that cannot be opened reads as an empty string, so checks that a text is absent also
    // pass when there is no file.
    static std::string slurp(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static void spit(const std::string &file, const std::string &data)
    {
        // The stream is closed when the function returns, so gencat finds the complete source.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << data;
    }

    static nlsInstanceData_t *state() { return getNlsGlobalObjectHandle()->instData; }
};
