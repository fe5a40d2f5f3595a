// Test helpers for the option tests: environment variables and platform answers put back after a test.
#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include "common/nls/nlsinfo.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"

// Unsets the option layer's variables for the test and restores every variable it touched.
class EnvGuard {
public:
    EnvGuard()
    {
        for (const char *n : {"HVK_DIR", "HVK_CONFIG", "HVK_LOG", "HVKI_DIR", "HVKI_CONFIG",
                              "HVKI_LOG"})
            unset(n);
    }
    ~EnvGuard()
    {
        for (auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void set(const char *name, const std::string &value)
    {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char *name)
    {
        remember(name);
        unsetenv(name);
    }

private:
    void remember(const char *name)
    {
        if (saved_.count(name))
            return;
        const char *v = getenv(name);
        saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// Plays a privileged process and a host of a known name; the real answers come back afterwards.
class PlatformGuard {
public:
    explicit PlatformGuard(bool privileged, const char *host = "testhost")
    {
        privileged_ = privileged;
        host_ = host;
        optPlatform_t p = {fakePrivileged, fakeHostName};
        optSetPlatform(&p);
    }
    ~PlatformGuard() { optSetPlatform(nullptr); }

private:
    static hvBool_t fakePrivileged() { return privileged_ ? bTrue : bFalse; }
    static int fakeHostName(char *buf, size_t size)
    {
        if (host_ == nullptr)
            return -1;
        snprintf(buf, size, "%s", host_);
        return 0;
    }
    static inline bool privileged_ = false;
    static inline const char *host_ = nullptr;
};

// The NLS information object is changed by the format options: put it back.
class NlsGuard {
public:
    NlsGuard() : saved_(nls) {}
    ~NlsGuard() { nls = saved_; }

private:
    NlsInfoObject_t saved_;
};

// Validates one statement as an options-file line would be (the text is copied: callbacks may
// rewrite it).
inline RetCode optTestValidate(optionObject *obj, const std::string &statement, int store = 1,
                               uint8 source = OPT_SRC_FILE)
{
    std::string copy = statement;
    return obj->optValidateOptionStr(obj, copy.data(), store, source);
}
