// The server's policy set: management classes with their copy groups, its text form and
// the item stream that a policy-set answer carries.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/wire.h"

namespace srv {

struct CopyGroup {
    std::string name;
    uint32_t id = 0;
    uint16_t frequency = 0;
    uint16_t versions = 0;         // backup: versions kept while the file exists
    uint16_t versionsDeleted = 0;  // backup: versions kept after it was deleted
    uint16_t retainExtra = 0;      // backup: days an extra version is kept
    uint16_t retainOnly = 0;       // backup: days the last version of a deleted file is kept
    uint16_t retention = 0;        // archive: days a copy is kept
    uint8_t serialization = 2;     // 1 static, 2 shared static, 3 shared dynamic, 4 dynamic
    uint8_t mode = 1;              // 1 modified, 2 absolute
    std::string destination;
};

struct MgmtClass {
    std::string name;
    uint32_t id = 0;
    std::string description;
    uint8_t smTechnique = 3;  // 1 automatic, 2 selective, 3 none
    uint16_t smNumber = 0;
    bool smFlag = false;
    std::string smText;
    std::optional<CopyGroup> backup;
    std::optional<CopyGroup> archive;
};

struct PolicySet {
    std::string domain;
    std::string setName;
    WireDate activated;
    std::string defaultClass;
    uint32_t defaultClassId = 0;  // the id that stands for "whatever class is the default"
    uint32_t graceClassId = 0;
    uint16_t graceBackupRetention = 0;
    uint16_t graceArchiveRetention = 0;
    std::vector<MgmtClass> classes;

    const MgmtClass *findClass(const std::string &name) const;
    // Resolves a class id as a client sends it: the default-class id names the default.
    const MgmtClass *classById(uint32_t id) const;
};

// The set a new store starts with, activated at `activated`.
PolicySet builtinPolicy(const WireDate &activated);

// Checks what a client relies on: a default class among the classes, unique non-zero ids,
// value ranges, names without blanks, and an answer that fits one verb.
bool validatePolicy(const PolicySet &p, std::string &why);

// The item stream of the policy-set answer (domain, set, date, default name before the
// classes, since the client resolves the default while it reads them).
Bytes encodePolicyStream(const PolicySet &p);

// Text form: what `policy show` prints and `policy load` reads.
std::string policyText(const PolicySet &p);
bool parsePolicyText(const std::string &text, PolicySet &out, std::string &why);

// The largest item stream the server sends: one verb within the client's small buffer.
inline constexpr size_t kPolicyStreamLimit = 32000;

}  // namespace srv
