// tcaprobe: signs on through the trusted agent and probes the agent protocol from the client side.
//
//   tcaprobe --port N --node NODE --server NAME [--root-segment UID] [--mode OCTAL]
//            [--foreign-parent] [--no-new-privs] [--ids LIST] [--signals N] [--secret TEXT]
//            [--event-bytes N] [--hold SECONDS]
//
// Lines it prints: "signon rc=R result=A" (A: the area's result word), "id I rc=R",
// "ping rc=R", "signals alarms=A children=C kept=K", "secret found=F key-zero=Z",
// "event rc=R", "holding agent=PID", "end". Exit 0 when every step it was asked for ran.
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/hvcore.h"
#include "common/nls/veqnls.h"
#include "common/unx/psident.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/cu/cusignon.h"
#include "common/opt/optobj.h"
#include "common/tca/tcaclnt.h"
#include "common/tca/tcaproto.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Signs on through the agent with hand-built client options, then runs the requested probes on
// that one session and prints a line for each result. Control runs straight down main: parse fills
// Args, identity and privilege changes come before the session object exists, and the mode change
// falls between its creation and the sign-on. The probes run only after a sign-on that returned 0.
// signalRun reads counters that the two signal handlers raise, and secretScan searches the shared
// memory segment the session is attached to.
[[maybe_unused]] static const char trSrcFile[] = "tcaprobe.cpp";

namespace {

// For rootSegmentUid and mode, -1 means not asked for, because 0 is a valid user id and a valid
// mode. Elsewhere zero, false or empty skips the step.
struct Args {
    int port = 0;
    std::string node = "NODE1", server;
    long rootSegmentUid = -1;
    int mode = -1;
    bool foreignParent = false;
    bool noNewPrivs = false;       // the agent then starts without root and ends at once
    std::vector<unsigned> ids;
    int signals = 0;
    std::string secret;
    int eventBytes = 0;
    int hold = 0;
};

// Handlers may portably write only this type of object. Each counter is raised in its own handler
// alone, and a signal is blocked while its handler runs, so the read and the write cannot be split
// by the same signal.
volatile sig_atomic_t alarms = 0;
volatile sig_atomic_t children = 0;

void onAlarm(int)
{
    alarms = alarms + 1;
}

void onChild(int)
{
    children = children + 1;
}

// Fails on an unknown option, a missing value, a port that is not positive or an absent server
// name.
bool parse(int argc, char **argv, Args &a)
{
    for (int i = 1; i < argc; i++) {
        std::string k = argv[i];
        // Advances i past the value it returns, so with "--port 1500" at positions 1 and 2 the
        // loop goes on at 3. The options without a value must therefore be tested before it is
        // called.
        auto val = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (k == "--foreign-parent") { a.foreignParent = true; continue; }
        if (k == "--no-new-privs") { a.noNewPrivs = true; continue; }
        if ((v = val()) == nullptr)
            return false;
        // The mode is read in base 8: "600" becomes 384. Port text that is not a number gives 0,
        // which the final check rejects.
        if (k == "--port") a.port = atoi(v);
        else if (k == "--node") a.node = v;
        else if (k == "--server") a.server = v;
        else if (k == "--root-segment") a.rootSegmentUid = atol(v);
        else if (k == "--mode") a.mode = (int)strtol(v, nullptr, 8);
        else if (k == "--ids") {
            // "3,17" stores 3, steps past the comma, stores 17 and stops as no comma is left; "3,"
            // ends at the loop condition with one id.
            for (const char *p = v; *p != '\0';) {
                a.ids.push_back((unsigned)strtoul(p, nullptr, 10));
                p = strchr(p, ',');
                if (p == nullptr)
                    break;
                p++;
            }
        }
        else if (k == "--signals") a.signals = atoi(v);
        else if (k == "--secret") a.secret = v;
        else if (k == "--event-bytes") a.eventBytes = atoi(v);
        else if (k == "--hold") a.hold = atoi(v);
        else return false;
    }
    return a.port > 0 && !a.server.empty();
}

bool contains(const uint8 *p, size_t n, const std::string &needle)
{
    // An empty needle would match at the first byte, so it counts as not found. The search goes by
    // length, so zero bytes do not end it.
    if (needle.empty() || n < needle.size())
        return false;
    return std::search(p, p + n, needle.begin(), needle.end()) != p + n;
}

// Requests while a timer and a child send signals: each must come back with its own result.
int signalRun(Sess_o *sess, int count)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onAlarm;       // no SA_RESTART: the waits really are interrupted
    sigaction(SIGALRM, &sa, nullptr);
    struct itimerval it;
    memset(&it, 0, sizeof it);
    // The interval re-arms the timer every 150 ms, so alarms keep arriving for as long as the
    // pings take.
    it.it_interval.tv_usec = 150000;
    it.it_value.tv_usec = 150000;
    setitimer(ITIMER_REAL, &it, nullptr);
    pid_t child = fork();
    if (child == 0) {
        // Ends 250 ms later, so that its SIGCHLD can arrive among the pings. _exit skips the exit
        // handlers and stdio buffers inherited from the parent.
        usleep(250000);
        _exit(7);
    }
    int failures = 0;
    // A failed ping does not stop the loop: all the pings run and print, and the failures count at
    // the end.
    for (int i = 0; i < count; i++) {
        RetCode rc = cuPing(sess);
        printf("ping rc=%u\n", rc);
        if (rc != 0)
            failures++;
    }
    // A zero it_value disarms the timer. Left running, an alarm could interrupt the waitpid below,
    // which would then return -1 and make kept 0.
    memset(&it, 0, sizeof it);
    setitimer(ITIMER_REAL, &it, nullptr);
    int status = 0;
    // The child's status is this program's: the agent's handler must not have taken it.
    pid_t got = waitpid(child, &status, 0);
    int kept = got == child && WIFEXITED(status) && WEXITSTATUS(status) == 7;
    printf("signals alarms=%d children=%d kept=%d\n", (int)alarms, (int)children, kept);
    return failures == 0 && kept ? 0 : 1;
}

int secretScan(Sess_o *sess, const std::string &secret)
{
    struct shmid_ds ds;
    // The segment's real size bounds the scan.
    if (shmctl(sess->scb->shmId, IPC_STAT, &ds) != 0)
        return 1;
    const uint8 *seg = sess->poolBase;
    size_t n = ds.shm_segsz;
    // The secret is looked for as typed and in upper case, so "Secret1" is also found as
    // "SECRET1".
    std::string upper = secret;
    for (char &c : upper)
        c = (char)toupper((unsigned char)c);
    bool found = contains(seg, n, secret) || contains(seg, n, upper);
    bool keyZero = true;
    for (uint8 b : sess->scb->sessKey)
        keyZero = keyZero && b == 0;
    bool pswdZero = sess->scb->password[0] == '\0';
    printf("secret found=%d key-zero=%d password-zero=%d\n", found ? 1 : 0, keyZero ? 1 : 0,
           pswdZero ? 1 : 0);
    return !found && keyZero && pswdZero ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    Args a;
    if (!parse(argc, argv, a)) {
        fprintf(stderr, "usage: tcaprobe --port N --node NODE --server NAME [options]\n");
        return 2;
    }
    // Line buffering holds even when stdout is a pipe, so a reader sees the "holding" line during
    // the sleep, and a forked child inherits no finished lines to print twice.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // The setting is inherited through fork and exec and cannot be undone, so it has to be made
    // before the agent is started.
    if (a.noNewPrivs && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        perror("prctl");
        return 2;
    }
    // Root makes the segment while the real user is another: the agent must refuse it.
    if (a.rootSegmentUid >= 0 && setresuid((uid_t)a.rootSegmentUid, 0, 0) != 0) {
        perror("setresuid");
        return 2;
    }
    memset(Trace, 0, sizeof(Trace));
    memset(trTestVec, 0, sizeof(trTestVec));
    if (hvCoreInit() != 0)
        return 1;
    psInitialization(argv);
    // Effective root is needed while the session object is made; the saved id of 0 set above
    // permits it.
    if (a.rootSegmentUid >= 0 && seteuid(0) != 0)
        return 2;
    optionObject *opt = new_optionObject(ctCLBackup, nullptr);
    if (opt == nullptr)
        return 1;
    optionObjectP = opt;
    clientOptions *v = opt->values;
    snprintf(v->tcpserveraddress, sizeof(v->tcpserveraddress), "127.0.0.1");
    v->commmethod = COMM_TCPIP;
    v->passwordaccess = SESS_PASSWORD_GENERATE;
    v->tcpport = a.port;
    snprintf(v->nodeName, sizeof(v->nodeName), "%s", a.node.c_str());
    snprintf(v->servername, sizeof(v->servername), "%s", a.server.c_str());
    if (a.signals > 0) {
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = onChild;
        sigaction(SIGCHLD, &sa, nullptr);
    }
    // The catalogue beside the program (the event text is a catalogue message).
    static char repository[NL_REPOSITORY_NAME_SIZE];
    char dir[4096] = "";
    psGetProgramDir(dir, sizeof(dir));
    nlinit(repository, 10, nullptr, dir);
    Sess_o *sess = new_SessionObject(v);
    if (a.rootSegmentUid >= 0 && seteuid((uid_t)a.rootSegmentUid) != 0)
        return 2;
    if (sess == nullptr || !sess->sessGetBool(sess, SATTR_AGENTNEEDED)) {
        printf("no agent needed\n");
        return 3;
    }
    // Done once the segment exists but before the sign-on. IPC_SET also writes the owner ids, so
    // they are read first and passed back unchanged.
    if (a.mode >= 0) {
        struct shmid_ds ds;
        if (shmctl(sess->scb->shmId, IPC_STAT, &ds) == 0) {
            ds.shm_perm.mode = (unsigned short)a.mode;
            shmctl(sess->scb->shmId, IPC_SET, &ds);
        }
    }
    TcaObj *area = tcaAreaOf(sess);
    int status = 0;
    if (a.foreignParent) {
        // The agent's parent is then this child, not the maker of the segment.
        pid_t child = fork();
        if (child == 0) {
            RetCode rc = sess->sessInit(sess);
            printf("signon rc=%u result=%u\n", rc, area->result);
            _exit(0);
        }
        waitpid(child, nullptr, 0);
        delete_SessionObject(sess);
        printf("end\n");
        // The exit status is 0 whatever the sign-on returned; the child's printed line carries the
        // result.
        return 0;
    }
    RetCode rc = CheckSession(sess, 0);
    printf("signon rc=%u result=%u\n", rc, area != nullptr ? area->result : 0u);
    if (rc != 0)
        status = 1;
    if (rc == 0) {
        // These return codes are only printed and leave the status alone; the ping after them
        // decides whether the agent still answers.
        for (unsigned id : a.ids)
            printf("id %u rc=%u\n", id, TcaSendRequest(sess, id));
        if (!a.ids.empty()) {
            RetCode p = cuPing(sess);
            printf("ping rc=%u\n", p);
            status |= p != 0;
        }
        if (a.signals > 0)
            status |= signalRun(sess, a.signals);
        if (!a.secret.empty())
            status |= secretScan(sess, a.secret);
        if (a.eventBytes > 0) {
            std::string text((size_t)a.eventBytes, 'E');
            RetCode e = cuLogEvent(CU_EV_SERVER, sess, 14990, text.c_str());
            // The flush runs only if logging succeeded, so the printed code is that of the first
            // step that failed.
            if (e == 0)
                e = sess->sessFlushVerb(sess);
            printf("event rc=%u\n", e);
            status |= e != 0;
        }
        if (a.hold > 0) {
            printf("holding agent=%d shm=%d sem=%d\n", area->agentPid, (int)sess->scb->shmId,
                   (int)area->semId);
            sleep((unsigned)a.hold);
        }
        Logoff(sess);
    }
    sess->sessTerminate(sess);
    delete_SessionObject(sess);
    // Freed after the session, which was built from this object's values.
    delete_optionObject(opt);
    optionObjectP = nullptr;
    commGlobalTerminate();
    printf("end\n");
    return status;
}
