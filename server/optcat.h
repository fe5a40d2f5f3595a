// Option keywords and their ids as the client knows them, for the options a node is sent.
#pragma once
#include <cstdint>
#include <string>

namespace srv {

struct OptionKeyword {
    const char *keyword;
    uint16_t id;
    bool administered;  // the client accepts it from the server
};

// By keyword (case ignored) or by a decimal id; null when neither names an option.
const OptionKeyword *findOptionKeyword(const std::string &nameOrId);
const OptionKeyword *findOptionId(uint16_t id);
// Options the client takes from the server although they are not marked administered.
bool optionAlwaysForced(uint16_t id);

}  // namespace srv
