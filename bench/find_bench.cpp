// The find dialog's search over the server backup tree of a large file space: a search from the file-space root with a counting progress callback, then the results' collection and sort as the results window does them; prints "key value" lines for bench/find_bench.py.
//
//   find_bench PORT DIR    the backup versions of DIR on the server at PORT (node BENCH)
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/find/dcgmatches.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/hub/guiseams.h"
#include "client/unx/motif/tree/lists/dsortkey.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/ut/trace.h"

namespace {
// Runs a find over a server's backup tree without any windows and prints its time, counts and
// memory growth, with fixed answers defined for each kind of prompt. main signs on through
// openSession, looks for the requested file space below the machine node, times the search from
// there, and then times collecting and sorting the matches. The tree is the state these steps
// share: the search must run first, as the count and the collection walk the nodes from the same
// start. A failed sign-on or an unknown file space ends the run with status 1.
class QuietPrompts : public GuiPrompts {
public:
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

double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The peak resident set (VmHWM) in kilobytes.
long hwmKB()
{
    // Stays 0 when the file cannot be opened or has no such line. A peak never falls, so the
    // difference of two readings is the growth of the peak, and it is 0 when the later work fits
    // in memory already touched.
    long kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

// Fills in the options before the session object is made from them, since that object is given the
// same values. Returns null on failure; only a failed session prints a message.
Sess_o *openSession(int port)
{
    initGlobalTerminateTable();
    optionObject *opt = new_optionObject(ctCLBackup, nullptr);
    if (!opt)
        return nullptr;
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

struct Progress {
    unsigned calls = 0;
};

// data is the Progress handed over with the callback in main.
hvBool_t counting(char *, unsigned int, unsigned int, void *data)
{
    static_cast<Progress *>(data)->calls++;
    return 1;
}

// Adds to the caller's totals, which must start at 0. Siblings are handled by the loop and
// children by recursion, so the stack depth follows the depth of the tree, not its width. A lone
// directory with two files and one subdirectory holding one file gives dirs 2 and files 3.
void objects(DcgBaseTree &t, void *n, long &dirs, long &files)
{
    for (; n; n = t.cgGetSibling(n)) {
        dirs++;
        for (void *p = t.cgGetPet(n); p; p = t.cgGetSibling(p))
            files++;
        objects(t, t.cgGetChild(n), dirs, files);
    }
}
}  // namespace

int main(int argc, char **argv)
{
    memset(Trace, 0, sizeof(Trace));
    QuietPrompts prompts;
    if (argc != 3)
        return 2;
    DcgAppState state;
    gSoup.appState = &state;
    Sess_o *sess = openSession(std::atoi(argv[1]));
    if (!sess)
        return 1;
    state.cgSetCurrentSession(sess);
    DcgServerFileSystemTree t(sess, FUNC_RESTORE);
    void *m = t.cgInsSibling(nullptr, t.cgCreateMachineNode(const_cast<char *>("BENCH"), SEL_NONE));
    // Loaded before the loop below, which looks for the file space among this node's children.
    t.cgLoadNode(m, 0, 0);
    void *v = nullptr;
    for (void *c = t.cgGetChild(m); c; c = t.cgGetSibling(c))
        if (std::strcmp(t.cgGetNodeName(c), argv[2]) == 0)
            v = c;
    if (!v)
        return 1;
    DcgFilterEngine search(&t);
    search.cgSetStartNode(v);
    search.cgSetFileMask("*", NAME_MODE_WILDCARD);
    Progress progress;
    search.cgActivityCallback(counting, &progress);
    // Read after the machine node is loaded, so the printed difference leaves that load out.
    const unsigned queriesBefore = t.cgGetQueryCount();
    // The first memory reading comes after sign-on and set-up; the growth thus covers the search,
    // the count and the results' fill.
    const long before = hwmKB();
    const double t0 = now();
    int found = search.cgDoSearch();
    const double secs = now() - t0;
    long dirs = 0, files = 0;
    // Counted between the two timed spans, so the walk adds to neither.
    objects(t, v, dirs, files);

    // The results window's fill without its drawing: the matches collected and sorted by name.
    const double f0 = now();
    std::vector<void *> matches;
    dcgCollectMatches(&t, v, matches);
    dsortLinks(&t, SortBaseMode{0, SORT_NAME}, matches);
    // Visits each collected entry once, so the fill time includes one pass over the sorted result.
    long rows = 0;
    for (void *n : matches)
        rows += n != nullptr;
    const double fill = now() - f0;
    const long after = hwmKB();
    std::printf("found %d\nseconds %.3f\ndirs %ld\nfiles %ld\nexamined %u\nmatched %u\nqueries %u\ncallbacks %u\n",
                found, secs, dirs, files, search.cgGetExamined(), search.cgGetMatched(),
                t.cgGetQueryCount() - queriesBefore, progress.calls);
    // Growth is in kilobytes, hence the factor 1024: 50,000 KB over 100,000 objects prints 512.0.
    // With no objects it prints 0.0 instead of dividing by zero.
    std::printf("fill_seconds %.3f\nrows %ld\nhwm_growth_kb %ld\nbytes_per_object %.1f\n", fill, rows, after - before,
                (dirs + files) ? double(after - before) * 1024.0 / double(dirs + files) : 0.0);
    return 0;
}
