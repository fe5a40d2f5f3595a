// Shared pieces of the stored-password tests: a session whose password file lies in a temporary directory.
#pragma once
#include <gtest/gtest.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "common/com/commobj.h"
#include "common/com/pswdfi.h"
#include "common/com/pswdfile.h"
#include "common/com/sessobj.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/unx/psproc.h"
#include "common/unx/pspswd.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Everything the message printers showed, in order.
inline std::string gPswdShown;
inline void pswdCapture(const char *text)
{
    gPswdShown += text;
}

inline std::string pswdSlurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void pswdSpill(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// A session with PASSWORDACCESS generate whose PASSWORDDIR is a fresh temporary directory, in a
// process whose privilege record is the test's (root's rules, allowed to handle the file).
class PswdTest : public ::testing::Test {
protected:
    std::unique_ptr<clientOptions> opts{new clientOptions()};
    Sess_o *sess = nullptr;
    std::string dir;
    bool haveCatalogue = false;
    psPrivRecord_t savedPriv{};
    mode_t savedMask = 0;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        gPswdShown.clear();
        nlOutputRoutine_t routines[NL_SEVERITIES];
        for (auto &r : routines)
            r = pswdCapture;
        ASSERT_NE(nullptr, newNlsGlobalObject(routines));
        char repo[NL_REPOSITORY_NAME_SIZE] = "";
        haveCatalogue = nlinit(repo, 10, nullptr, HV_TEST_CATALOG_DIR) == 0;
        gPswdShown.clear();
        initGlobalTerminateTable();

        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/pswdXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(nullptr, mkdtemp(buf.data()));
        dir = buf.data();

        psPrivRecord_t *priv = hvGetSystemInfo()->privRecord;
        ASSERT_NE(nullptr, priv);
        savedPriv = *priv;
        *priv = psPrivRecord_t{};
        priv->pswdAuthorised = 1;
        psSetPswdSysFuncs(nullptr);
        savedMask = umask(022);

        opts->passwordaccess = SESS_PASSWORD_GENERATE;
        snprintf(opts->hv_pw, sizeof(opts->hv_pw), "%s", dir.c_str());
        strcpy(opts->servername, "SRV1");
        sess = newSession();
        ASSERT_NE(nullptr, sess);
        ASSERT_NE(nullptr, record());
    }

    void TearDown() override
    {
        delete_SessionObject(sess);
        psSetPswdSysFuncs(nullptr);
        *hvGetSystemInfo()->privRecord = savedPriv;
        umask(savedMask);
        commGlobalTerminate();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        nlterm();
        destroyNlsGlobalObject();
        memset(Trace, 0, sizeof(Trace));
    }

    Sess_o *newSession() { return new_SessionObject(opts.get()); }
    pswdFI *record() { return sess->sessGetpswdFIp(sess); }
    std::string path() { return pswdFIgetPath(sess, record()); }
    std::string password() { return sess->sessGetPasswordAddr(sess); }

    // The names in the directory, sorted.
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        for (auto &e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
