// What the administrator commands read and change in the catalogue: nodes streamed in name order, node removal, seeding.
#include "server/admcat.h"
#include "server/text.h"

#include <cstdio>
#include <ctime>

#include "server/srvdes.h"

namespace srv {

// Reads, removes and registers client nodes for the administrator commands, partly with SQL of its
// own and partly through Store. forEachClientNode calls row while its statement is still open and
// fills in only the name, the two times and the platform of the record. cmdNodeSeed checks its
// words before it touches the catalogue, then seedNodes registers the numbered names in a single
// transaction and hands back a clashing name, which the command turns into a message and an exit
// code.
void forEachClientNode(Store &s, const std::function<void(const NodeRecord &, int64_t)> &row)
{
    Stmt st(s.db(),
            "SELECT n.name, n.registered, n.last_access, n.platform, "
            "(SELECT COUNT(*) FROM filespace f WHERE f.node = n.name) "
            "FROM node n WHERE n.admin = 0 ORDER BY n.name");
    while (st.step()) {
        NodeRecord n;
        n.name = st.text(0);
        n.registered = st.i64(1);
        n.lastAccess = st.i64(2);
        n.platform = st.text(3);
        row(n, st.i64(4));
    }
}

int64_t fileSpaceCount(Store &s, const std::string &node)
{
    Stmt st(s.db(), "SELECT COUNT(*) FROM filespace WHERE node = ?");
    st.bind(1, node);
    return st.step() ? st.i64(0) : 0;
}

void removeNode(Store &s, const std::string &node)
{
    // The name of an administrator matches no row here, so that node stays, and nothing reports it
    // to the caller.
    Stmt(s.db(), "DELETE FROM node WHERE name = ? AND admin = 0").bind(1, node).run();
    // Its file spaces went with it.
    s.forgetFileSpaces();
}

std::string seedNodes(Store &s, const std::string &prefix, int64_t count,
                      const std::string &password)
{
    Bytes key = passwordKey(password);
    // Checked before the transaction opens, so a password without a usable key changes nothing.
    if (key.size() != 8)
        throw StoreError("cannot derive the password key");
    Store::Txn t(s);
    int64_t when = static_cast<int64_t>(time(nullptr));
    for (int64_t i = 1; i <= count; i++) {
        char name[80];
        // Prefix SEED and i = 12 give SEED000012. The number is padded to six digits but may grow
        // to seven.
        snprintf(name, sizeof(name), "%s%06lld", prefix.c_str(), static_cast<long long>(i));
        // Leaving without t.commit() gives up the nodes added in earlier rounds too.
        if (s.node(name))
            return name;
        NodeRecord n;
        n.name = name;
        n.passwordKey = key;
        n.registered = when;
        s.addNode(n);
    }
    t.commit();
    return "";
}

int cmdNodeSeed(Store &s, const std::vector<std::string> &a)
{
    // node seed COUNT [--prefix NAME] [--password P]
    if (a.size() < 3 || a[2].empty() || a[2].find_first_not_of("0123456789") != std::string::npos ||
        a[2].size() > 7) {
        fprintf(stderr, "usage: node seed COUNT [--prefix NAME] [--password P]\n");
        return 2;
    }
    std::string prefix = "SEED", password = "SEED";
    // Options come in pairs of name and value, so a name at the end without its value is a usage
    // error.
    for (size_t i = 3; i < a.size(); i += 2) {
        if (i + 1 >= a.size()) {
            fprintf(stderr, "usage: node seed COUNT [--prefix NAME] [--password P]\n");
            return 2;
        }
        if (a[i] == "--prefix")
            prefix = a[i + 1];
        else if (a[i] == "--password")
            password = a[i + 1];
        else {
            fprintf(stderr, "usage: node seed COUNT [--prefix NAME] [--password P]\n");
            return 2;
        }
    }
    prefix = upper(prefix);
    // A prefix of 56 bytes and a number of seven digits make 63, which stays within a 64-byte node
    // name and the 80-byte buffer of seedNodes.
    if (prefix.empty() || prefix.size() > 56 || prefix.find_first_of(" \t") != std::string::npos ||
        password.empty() || password.size() > 64) {
        fprintf(stderr, "hvkserv: a prefix has 1-56 characters without blanks, a password 1-64\n");
        return 1;
    }
    // The words were checked to be one to seven digits, so std::stoll cannot fail here.
    std::string clash = seedNodes(s, prefix, std::stoll(a[2]), password);
    if (!clash.empty()) {
        fprintf(stderr, "hvkserv: node %s exists already; nothing was registered\n", clash.c_str());
        return 1;
    }
    return 0;
}

}  // namespace srv
