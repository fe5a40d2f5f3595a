// The GUI's tree models over a large tree: the client tree's full load (with and without the subdirectory probe), the server backup tree's full load and the whole-file-space archive build; prints seconds, nodes per second, queries and bytes per node as "key value" lines for bench/guitree_bench.py.
//
//   guitree_bench client DIR STYLE        the local tree of DIR (a virtual mount point); STYLE 2: no probe
//   guitree_bench server PORT DIR         the backup versions of DIR on the server at PORT (node BENCH)
//   guitree_bench archive PORT DIR DESCR  the archive copies of DIR under DESCR, built at once
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/tree/dcgrtrvtree.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/ut/trace.h"

namespace {
// The password is in the options: the login hook has nothing to ask.
class QuietPrompts : public GuiPrompts {
public:
    // These overrides answer at once with fixed values and leave the caller's buffers untouched,
    // so a load never stops to wait for a user.
    int alertString(const char *, int, const char *) override { return 1; }
    int alertNLS(unsigned short, int, const char *) override { return 1; }
    int doLoginDialog(char *, uint16, char *, uint16, hvBool_t) override { return 101; }
    int doPassword(const char *, char *, uint16) override { return 101; }
    int doChangePassword(const char *, char *, char *, uint16, hvBool_t) override { return 101; }
    int doOpenRegistration(const char *, char *, uint16, char *, uint16) override { return 101; }
    int doConnectionInfo(loginStruct_t *) override { return 0; }
    void doPreferencesError(const char *, const char *, const char *, const char *, const char *) override {}
    void doAboutBox(GuiWindow *) override {}
    int selectPath(char *, const char *) override { return 101; }
};

// The monotonic clock is not moved by changes to the system time. Its origin is arbitrary, so only
// differences between two calls mean something.
double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Resident kilobytes now; nothing the loads allocate is freed before the second reading.
long peakKB()
{
    // statm counts in pages, and its second field is the resident set. With 4096-byte pages, 2500
    // pages become 10000 KB. A file that cannot be opened or parsed gives 0.
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// dirs takes in every node that is not a DCG_NODE_FILE, and nameBytes includes the terminating
// zero of each name: "a.txt" adds 6.
struct Counts {
    long nodes = 0, files = 0, dirs = 0, nameBytes = 0;
};

// Counts n, the siblings after it and all that hangs below them. Siblings are walked in a loop and
// only pets and children recurse, so the stack grows with the depth of the tree and not with the
// length of a directory. A null n counts nothing.
void count(DcgBaseTree &t, void *n, Counts &c)
{
    for (; n; n = t.cgGetSibling(n)) {
        c.nodes++;
        c.nameBytes += long(std::strlen(t.cgGetNodeName(n))) + 1;
        if (t.cgGetNodeType(n) == DCG_NODE_FILE)
            c.files++;
        else
            c.dirs++;
        count(t, t.cgGetPet(n), c);
        count(t, t.cgGetChild(n), c);
    }
}

// Looks only at children that are already linked in and loads nothing itself, so the parent must
// have been loaded before. The match is exact, and null means no such child.
void *childNamed(DcgBaseTree &t, void *parent, const char *name)
{
    for (void *c = t.cgGetChild(parent); c; c = t.cgGetSibling(c))
        if (std::strcmp(t.cgGetNodeName(c), name) == 0)
            return c;
    return nullptr;
}

void pools(DcgFileSystemTree &t, const Counts &c)
{
    int64 treeChunks = 0, treeUsed = 0, linkChunks = 0, linkUsed = 0;
    mpUsage(t.cgGetPool(), &treeChunks, &treeUsed);
    mpUsage(t.cgGetLinksPool(), &linkChunks, &linkUsed);
    const double chunks = double(treeChunks + linkChunks), used = double(treeUsed + linkUsed);
    std::printf("pool_bytes %.0f\npool_used %.0f\n", chunks, used);
    // Takes the names out, since their length depends on the test data: 1000000 pool bytes with
    // 200000 bytes of names over 10000 nodes give 80.0.
    std::printf("pool_bytes_per_node_beyond_names %.1f\n", (chunks - double(c.nameBytes)) / double(c.nodes));
    // The share of the chunks not handed out: 950000 used of 1000000 is 5.00. Empty pools print 0
    // instead of dividing by zero.
    std::printf("pool_waste_percent %.2f\n", chunks > 0 ? 100.0 * (chunks - used) / chunks : 0.0);
}

// Returns a session that CheckSession has accepted, or null. The caller deletes it with
// delete_SessionObject.
Sess_o *openSession(int port)
{
    initGlobalTerminateTable();
    optionObject *opt = new_optionObject(ctCLBackup, nullptr);
    if (!opt)
        return nullptr;
    // The global pointer and the values below are set before the session object is created from
    // them.
    optionObjectP = opt;
    clientOptions *v = opt->values;
    std::snprintf(v->tcpserveraddress, sizeof v->tcpserveraddress, "127.0.0.1");
    v->commmethod = COMM_TCPIP;
    v->passwordaccess = SESS_PASSWORD_PROMPT;
    v->tcpport = port;
    std::snprintf(v->nodeName, sizeof v->nodeName, "BENCH");
    std::snprintf(v->curVerifier, sizeof v->curVerifier, "secret");
    v->largecommbuffers = bTrue;
    Sess_o *sess = new_SessionObject(v);
    if (!sess || CheckSession(sess, 1) != 0) {
        std::fprintf(stderr, "no session with the server on port %d\n", port);
        return nullptr;
    }
    return sess;
}
}  // namespace

int main(int argc, char **argv)
{
    memset(Trace, 0, sizeof(Trace));
    QuietPrompts prompts;
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    DcgAppState state;
    // The state lives on main's stack, and the global points to it for the whole run.
    gSoup.appState = &state;
    if (mode == "client" && argc == 4) {
        optionObject *opt = new_optionObject(ctCLBackup, nullptr);
        optionObjectP = opt;
        // As a virtual mount point the directory becomes a child of the local node under its full
        // path, which is why childNamed is later given argv[2] unchanged. The statement has to be
        // accepted before the tree is loaded.
        std::string statement = std::string("VIRTUALMOUNTPOINT ") + argv[2];
        if (opt->optValidateOptionStr(opt, statement.data(), 1, OPT_SRC_FILE) != 0)
            return 1;
        DcgClientFileSystemTree t(FUNC_BACKUP);
        t.cgSetStyleFlags(unsigned(std::atoi(argv[3])));
        void *m = t.cgInsSibling(nullptr, t.cgCreateMachineNode(const_cast<char *>("host"), SEL_NONE));
        t.cgLoadNode(m, 0, 0);
        void *local = nullptr;
        for (void *g = t.cgGetChild(m); g; g = t.cgGetSibling(g))
            if (t.cgGetNodeType(g) == DCG_NODE_LOCAL)
                local = g;
        t.cgLoadNode(local, 0, 0);
        void *v = childNamed(t, local, argv[2]);
        if (!v)
            return 1;
        // Both readings start only after the levels above v are loaded, so time and memory cover
        // just what lies below it.
        const long before = peakKB();
        const double t0 = now();
        unsigned rc = t.cgLoadNodesRecursiv(v, 0);
        const double secs = now() - t0;
        Counts c;
        // count follows siblings, so it is started on v's first child and first pet. Starting on v
        // would also take in the directories beside it.
        count(t, t.cgGetChild(v), c);
        count(t, t.cgGetPet(v), c);
        std::printf("rc %u\nseconds %.3f\nnodes %ld\nfiles %ld\ndirs %ld\nnodes_per_second %.0f\n", rc, secs, c.nodes,
                    c.files, c.dirs, double(c.nodes) / secs);
        // Growth is turned into bytes before the names come off: 2000 KB less 48000 bytes of names
        // over 10000 nodes is 200.0.
        std::printf("rss_growth_kb %ld\nrss_bytes_per_node_beyond_names %.1f\n", peakKB() - before,
                    (double(peakKB() - before) * 1024.0 - double(c.nameBytes)) / double(c.nodes));
        pools(t, c);
        return rc ? 1 : 0;
    }
    if ((mode == "server" && argc == 4) || (mode == "archive" && argc == 5)) {
        Sess_o *sess = openSession(std::atoi(argv[2]));
        if (!sess)
            return 1;
        state.cgSetCurrentSession(sess);
        const bool archive = mode == "archive";
        // Both kinds are driven through the base class, so the steps below serve backup and
        // archive alike.
        DcgServerFileSystemTree *tree = archive ? new DcgServerRtrvFileSystemTree(sess, FUNC_RETRIEVE)
                                                : new DcgServerFileSystemTree(sess, FUNC_RESTORE);
        DcgServerFileSystemTree &t = *tree;
        void *m = t.cgInsSibling(nullptr, t.cgCreateMachineNode(const_cast<char *>("BENCH"), SEL_NONE));
        t.cgLoadNode(m, 0, 0);
        void *parent = m;
        if (archive) {
            // Archive copies sit one level deeper, under the node of their description, which must
            // be loaded before the directory can be found.
            parent = childNamed(t, m, argv[4]);
            if (!parent)
                return 1;
            t.cgLoadNode(parent, 0, 0);
        }
        void *v = childNamed(t, parent, argv[3]);
        if (!v)
            return 1;
        // The counter runs on over the life of the tree, so the queries of the measured load are
        // the difference of two readings.
        const unsigned queriesBefore = t.cgGetQueryCount();
        const long before = peakKB();
        const double t0 = now();
        // For the archive a single cgLoadNode builds everything below v; the backup tree is loaded
        // by descending through its directories.
        unsigned rc = archive ? t.cgLoadNode(v, 0, 0) : t.cgLoadNodesRecursiv(v, 0);
        const double secs = now() - t0;
        Counts c;
        count(t, t.cgGetChild(v), c);
        count(t, t.cgGetPet(v), c);
        std::printf("rc %u\nseconds %.3f\nnodes %ld\nfiles %ld\ndirs %ld\nnodes_per_second %.0f\nqueries %u\n", rc, secs,
                    c.nodes, c.files, c.dirs, double(c.nodes) / secs, t.cgGetQueryCount() - queriesBefore);
        std::printf("rss_growth_kb %ld\nrss_bytes_per_node_beyond_names %.1f\n", peakKB() - before,
                    (double(peakKB() - before) * 1024.0 - double(c.nameBytes)) / double(c.nodes));
        if (archive) {
            // The cast holds because archive is also what chose this class when the tree was
            // created.
            auto &rt = static_cast<DcgServerRtrvFileSystemTree &>(t);
            std::printf("records %u\nbuild_bytes_per_record %.1f\n", rt.cgGetBuildRecords(),
                        rt.cgGetBuildRecords() ? double(rt.cgGetBuildBytes()) / rt.cgGetBuildRecords() : 0.0);
        }
        pools(t, c);
        // The tree was created with the session, so it goes first; the state then lets go of the
        // session before that is deleted.
        delete tree;
        state.cgSetCurrentSession(nullptr);
        delete_SessionObject(sess);
        return rc ? 1 : 0;
    }
    std::fprintf(stderr, "usage: guitree_bench client DIR STYLE | server PORT DIR | archive PORT DIR DESCR\n");
    return 2;
}
