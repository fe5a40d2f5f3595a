// Test double of the settings store: key=value lines in memory, found by the first line that begins with the key.
#include <cstdio>
#include <cstdlib>
#include <map>
#include "test/gui/doubles/doubles.h"

namespace {
struct StoreState {
    std::vector<std::string> lines;
    bool changed = false;
};
// Reachable for the whole run; the stores themselves are objects without fields.
std::map<const DcgBaseDataServer *, StoreState> &stores()
{
    static auto *all = new std::map<const DcgBaseDataServer *, StoreState>;
    return *all;
}

int locate(const StoreState &s, const std::string &key)
{
    for (size_t i = 0; i < s.lines.size(); i++)
        if (s.lines[i].compare(0, key.size(), key) == 0)
            return int(i);
    return -1;
}
}  // namespace

std::vector<std::string> &hvDataStoreLines(const DcgBaseDataServer *store) { return stores()[store].lines; }
bool hvDataStoreChanged(const DcgBaseDataServer *store) { return stores()[store].changed; }
void hvDataStoreForget(const DcgBaseDataServer *store) { stores().erase(store); }

int DcgBaseDataServer::getInt(char *key, int *value)
{
    if (!key || !key[0] || !value)
        return 0;
    StoreState &s = stores()[this];
    int i = locate(s, key);
    if (i < 0)
        return 0;
    // After the key: blanks, then an optional '='.
    const char *p = s.lines[size_t(i)].c_str() + std::string(key).size();
    while (*p == ' ')
        p++;
    if (*p == '=')
        p++;
    *value = std::atoi(p);
    return 1;
}

int DcgBaseDataServer::setInt(char *key, int value)
{
    if (!key)
        return 0;
    char line[500];
    std::snprintf(line, sizeof line, "%s=%d", key, value);
    StoreState &s = stores()[this];
    int i = key[0] ? locate(s, key) : -1;
    if (i < 0) {
        s.lines.push_back(line);
        s.changed = true;
    } else if (s.lines[size_t(i)] != line) {
        s.lines[size_t(i)] = line;
        s.changed = true;
    }
    return 1;
}
