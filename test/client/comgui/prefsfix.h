// A temporary options directory for the option file editor and preferences model tests: HVK_CONFIG names the user file, HVK_DIR holds the system file.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "common/opt/optobj.h"

class OptionFilesDir {
public:
    OptionFilesDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvprefs.XXXXXX";
        if (mkdtemp(pattern.data()))
            dir = pattern;
        for (const char *n : {"HVK_DIR", "HVK_CONFIG", "HVKI_DIR", "HVKI_CONFIG"}) {
            const char *v = getenv(n);
            saved.push_back({n, v ? v : "", v != nullptr});
        }
        setenv("HVK_DIR", dir.c_str(), 1);
        setenv("HVK_CONFIG", (dir + "/hvk.opt").c_str(), 1);
        unsetenv("HVKI_DIR");
        unsetenv("HVKI_CONFIG");
    }
    ~OptionFilesDir()
    {
        for (auto &s : saved) {
            if (s.set)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string write(const std::string &name, const std::string &text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    std::string read(const std::string &name) const { return readPath(path(name)); }
    static std::string readPath(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the directory other than the given ones (temporary files left behind).
    int entries() const
    {
        int n = 0;
        for (auto &e : std::filesystem::directory_iterator(dir)) {
            (void)e;
            n++;
        }
        return n;
    }
    std::string dir;

private:
    struct Saved {
        std::string name, value;
        bool set;
    };
    std::vector<Saved> saved;
};

// An option object of any client type whose files are found through the environment.
inline optionObject *newAnyOptionObject()
{
    optionObject *o = new_optionObject(ctGUIBackup, nullptr);
    if (o) {
        o->optSetClientTypeAny(o);
        o->optEnvVarInit(o);
    }
    return o;
}
