// txndriver: signs on, registers a file space, queues files as backup or archive items in the transaction list and flushes, printing every notify event.
//
//   txndriver --port N --fs DIR [--node NODE1] [--password secret] [--archive]
//             [--description TEXT] [--compress] [--no-compress-always] [--sparse] [--large]
//             [--tapeprompt] [--media-answer A] [--quiet] [--byte-limit-kb K]
//             [--restart-minutes M] [--summary-only] [--sleep-ms-per-verb MS]
//             [--test-flags "NAME:VALUE ..."] [--tcp-window-kb K]
//             PATH...
//
// Each PATH lies below DIR (absolute, or relative to DIR); a directory is walked and every file,
// link and directory below it is queued (directories first). The last line is
// "result rc=R committed=C failed=F"; the exit status is 0 when the flush ended with 0.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "common/ba/txnflush.h"
#include "common/ba/txnlist.h"
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/fs/fsreg.h"
#include "common/opt/optobj.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/tools/srvclient/clientopts.h"

// Drives one backup or archive transaction from the command line. main turns the arguments into
// client options, signs on, makes sure the file space exists and creates the transaction; collect
// then expands each path into objects and queue hands them to the list one at a time. Results come
// back through notify, which prints events and keeps the totals in a DriverState that main reads
// for the last line. Order matters: the file space ID must be known before anything is queued, and
// tlEnd runs only when every add returned 0.
[[maybe_unused]] static const char trSrcFile[] = "txndriver.cpp";

namespace fs = std::filesystem;

namespace {

// Shared between main and notify through the callback's cbData pointer. main fills in the first
// three fields before the transaction exists; notify only adds to the counters, and main prints
// them once the transaction has ended.
struct DriverState {
    bool summaryOnly = false;
    int sleepMsPerVerb = 0;    // a slow link: each data verb takes this long
    int mediaAnswer = 0;       // 0: go on (140)
    unsigned committed = 0;
    unsigned failed = 0;
    unsigned long long bytesSent = 0;
};

// Gives the hl part for which 0 and the ll part for any other value. A missing block, spec or part
// becomes an empty string, so the result can always go to a %s.
const char *specText(const TxnBlock *b, int which)
{
    if (b == nullptr || b->fileSpec == nullptr)
        return "";
    const char *s = which == 0 ? b->fileSpec->hl : b->fileSpec->ll;
    return s != nullptr ? s : "";
}

// The type behind data depends on id: a timer report for TXN_NOTIFY_TIMER, an array of uint32 for
// TXN_NOTIFY_ADDFAILED, and a TxnBlock in the other cases that read it. b is therefore only a cast
// at the top and must not be dereferenced in those two cases. RC_MORE_DATA is the normal return
// value; only a media wait can return something else.
int notify(int id, void *data, void *cbData)
{
    DriverState *st = (DriverState *)cbData;
    const TxnBlock *b = (const TxnBlock *)data;
    switch (id) {
    case TXN_NOTIFY_COMMITTED:
        // Counting comes before the summaryOnly test, so the totals are the same whether or not
        // the lines are printed. Failures are printed in either mode.
        st->committed++;
        st->bytesSent += b->bytesSent;
        if (!st->summaryOnly)
            printf("committed kind=%d %s%s bytes=%llu\n", b->kind, specText(b, 0), specText(b, 1),
                   (unsigned long long)b->bytesSent);
        break;
    case TXN_NOTIFY_FAILED:
        st->failed++;
        printf("failed kind=%d rc=%d %s%s\n", b->kind, b->rc, specText(b, 0), specText(b, 1));
        break;
    case TXN_NOTIFY_SENT:
        if (!st->summaryOnly)
            printf("sent rc=%d %s%s\n", b->rc, specText(b, 0), specText(b, 1));
        break;
    case TXN_NOTIFY_START:
        if (!st->summaryOnly)
            printf("start %s%s mountWait=%d bigEstimate=%d\n", specText(b, 0), specText(b, 1),
                   b->mountWait, b->bigEstimate);
        break;
    case TXN_NOTIFY_TIMER: {
        const txnTimerReport_t *r = (const txnTimerReport_t *)data;
        // Sleeping inside the callback holds up whoever called it, which is how the slow link is
        // imitated. The option is in milliseconds and usleep takes microseconds, so 50 becomes
        // 50000.
        if (r->kind == TXN_REPORT_DATAVERB && st->sleepMsPerVerb > 0)
            usleep((useconds_t)st->sleepMsPerVerb * 1000);
        if (r->kind == TXN_REPORT_TXNEND && !st->summaryOnly)
            printf("txn-end bytes=%llu\n", (unsigned long long)r->bytes);
        break;
    }
    case TXN_NOTIFY_MEDIAWAIT:
        printf("media-wait rc=%d %s%s\n", b->rc, specText(b, 0), specText(b, 1));
        // The configured answer replaces RC_MORE_DATA only when the block's rc is 0. With another
        // rc, or with an answer of 0, the event is just printed and the normal value is returned.
        if (b->rc == 0 && st->mediaAnswer != 0)
            return st->mediaAnswer;
        break;
    case TXN_NOTIFY_SPARSEDIR:
        if (!st->summaryOnly)
            printf("sparse-dir %s%s\n", specText(b, 0), specText(b, 1));
        break;
    case TXN_NOTIFY_ADDFAILED: {
        const uint32 *info = (const uint32 *)data;
        printf("add-failed rc=%u\n", info[2]);
        break;
    }
    // The wait event is left out of the output; the other four print only their id, and data is
    // not read for any of them.
    case TXN_NOTIFY_REOPEN_START: case TXN_NOTIFY_REOPEN_WAIT: case TXN_NOTIFY_REOPEN_NOTICE:
    case TXN_NOTIFY_REOPEN_DONE: case TXN_NOTIFY_REOPEN_GAVEUP:
        if (id != TXN_NOTIFY_REOPEN_WAIT)
            printf("reopen id=%d\n", id);
        break;
    default:
        break;
    }
    // Output to a pipe or file is block buffered, so without this flush a reader would not see the
    // events as they happen.
    fflush(stdout);
    return RC_MORE_DATA;
}

struct Args {
    int port = 0;
    std::string node = "NODE1", password = "secret", fsDir, description = "txndriver";
    bool archive = false, compress = false, large = false, tapeprompt = false, quiet = false;
    bool summaryOnly = false, compressAlways = true, sparse = false;
    int mediaAnswer = 0;
    int sleepMsPerVerb = 0;
    std::string testFlags;
    unsigned byteLimitKB = 0;
    unsigned restartMinutes = 0;
    unsigned tcpWindowKB = 0;  // TCPWINDOWSIZE; 0 keeps the default
    std::vector<std::string> paths;
};

// Returns false for an unknown option, an empty argument or a missing required value. Numbers go
// through atoi, so text that is not a number counts as 0; for --port that fails the final check.
bool parseArgs(int argc, char **argv, Args &a)
{
    for (int i = 1; i < argc; i++) {
        std::string s = argv[i];
        // Takes the following argument as the value, even if it starts with a dash. When there is
        // none it returns false without moving i, so an option such as a trailing --node matches
        // no later branch and ends in the final return false.
        auto next = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (s == "--port" && next(v)) a.port = atoi(v.c_str());
        else if (s == "--node" && next(v)) a.node = v;
        else if (s == "--password" && next(v)) a.password = v;
        else if (s == "--fs" && next(v)) a.fsDir = v;
        else if (s == "--description" && next(v)) a.description = v;
        else if (s == "--media-answer" && next(v)) a.mediaAnswer = atoi(v.c_str());
        else if (s == "--sleep-ms-per-verb" && next(v)) a.sleepMsPerVerb = atoi(v.c_str());
        else if (s == "--test-flags" && next(v)) a.testFlags = v;
        else if (s == "--byte-limit-kb" && next(v)) a.byteLimitKB = (unsigned)atoi(v.c_str());
        else if (s == "--restart-minutes" && next(v)) a.restartMinutes = (unsigned)atoi(v.c_str());
        else if (s == "--tcp-window-kb" && next(v)) a.tcpWindowKB = (unsigned)atoi(v.c_str());
        else if (s == "--archive") a.archive = true;
        else if (s == "--compress") a.compress = true;
        else if (s == "--no-compress-always") a.compressAlways = false;
        else if (s == "--sparse") a.sparse = true;
        else if (s == "--large") a.large = true;
        else if (s == "--tapeprompt") a.tapeprompt = true;
        else if (s == "--quiet") a.quiet = true;
        else if (s == "--summary-only") a.summaryOnly = true;
        else if (!s.empty() && s[0] != '-') a.paths.push_back(s);
        else return false;
    }
    return a.port > 0 && !a.fsDir.empty() && !a.paths.empty();
}

// The objects below a path, directories before what they hold.
void collect(const fs::path &p, std::vector<fs::path> &out)
{
    std::error_code ec;
    out.push_back(p);
    // symlink_status does not follow links, so a link to a directory is listed but not entered.
    // This keeps the walk inside the tree and free of link loops. A path that does not exist is
    // still listed, and queue reports it as unreadable.
    if (fs::is_directory(fs::symlink_status(p, ec))) {
        std::vector<fs::path> children;
        for (const fs::directory_entry &e : fs::directory_iterator(p, ec))
            children.push_back(e.path());
        // Directory iteration has no defined order; sorting makes the queue order repeatable from
        // run to run.
        std::sort(children.begin(), children.end());
        for (const fs::path &c : children)
            collect(c, out);
    }
}

// Queues one object of the file space: 0 or the add's code.
RetCode queue(Transaction *txn, Sess_o *sess, const Args &a, uint32 fsID, const fs::path &p)
{
    // Cuts off the file space by length alone, so p has to start with fsDir. The caller prepares
    // this by dropping trailing slashes from fsDir and normalizing the path.
    std::string rel = p.string().substr(a.fsDir.size());
    if (rel.empty())
        return 0;  // the file space itself is not an object here
    // The slash stays with the last part. With fsDir /data, the path /data/a/b.txt gives rel
    // /a/b.txt, cut 2, hl /a and ll /b.txt; /data/x gives an empty hl and ll /x.
    size_t cut = rel.find_last_of('/');
    std::string hl = rel.substr(0, cut), ll = rel.substr(cut);
    fileSpec_t *spec = fmNewFileSpec(a.fsDir.c_str(), hl.c_str(), ll.c_str());
    fmSetfsID(spec, fsID);
    Attrib attr;
    memset(&attr, 0, sizeof attr);
    RetCode rc = fioGetAttrib(spec, &attr, 0);
    if (rc != 0) {
        // An unreadable object is reported and skipped with 0, so it neither stops the run nor
        // counts in the failed total.
        printf("unreadable rc=%u %s\n", rc, rel.c_str());
        fmDeleteFileSpec(spec);
        return 0;
    }
    // Binding works on the same attr that is handed to the add below, so it has to come first.
    PolicyObject *policy = sess->sessGetPolicy(sess);
    int kind;
    if (OBJ_KIND(attr.objType) == OBJ_KIND_DIR) {
        pbDirBind(policy, &attr, a.archive ? PB_OP_ARCHIVE : PB_OP_SELDIRS);
        kind = a.archive ? TXN_KIND_ARCHDIR : TXN_KIND_DIR;
    } else {
        pbFileBind(policy, fmGetFullName(spec), &attr, a.archive ? PB_OP_ARCHIVE : PB_OP_BACKUP);
        // Links get a kind of their own only in a backup; in an archive everything that is not a
        // directory goes in as TXN_KIND_ARCHFILE.
        kind = a.archive ? TXN_KIND_ARCHFILE
                         : OBJ_SUBKIND(attr.objType) == OBJ_SUB_LINK ? TXN_KIND_SYMLINK
                                                                    : TXN_KIND_FILE;
    }
    rc = a.archive ? tlArchFile(txn, kind, spec, &attr, a.description.c_str())
                   : tlBackObj(txn, kind, spec, &attr);
    fmDeleteFileSpec(spec);
    return rc;
}

}  // namespace

int main(int argc, char **argv)
{
    tcli::installNoPromptHost();
    Args a;
    if (!parseArgs(argc, argv, a)) {
        fprintf(stderr, "usage: txndriver --port N --fs DIR [options] PATH...\n");
        return 2;
    }
    // With /data/ reduced to /data, what queue cuts off a path leaves a remainder that starts with
    // a slash. A lone / is kept, so the name never becomes empty.
    while (a.fsDir.size() > 1 && a.fsDir.back() == '/')
        a.fsDir.pop_back();
    memset(Trace, 0, sizeof(Trace));
    memset(trTestVec, 0, sizeof(trTestVec));
    if (!a.testFlags.empty() && trProcTestFlags(a.testFlags.c_str()) != 0) {
        fprintf(stderr, "txndriver: unknown test flag in '%s'\n", a.testFlags.c_str());
        return 2;
    }
    initGlobalTerminateTable();
    optionObject *opt = new_optionObject(ctCLBackup, nullptr);
    if (opt == nullptr)
        return 1;
    optionObjectP = opt;
    clientOptions *v = opt->values;
    snprintf(v->tcpserveraddress, sizeof(v->tcpserveraddress), "127.0.0.1");
    v->commmethod = COMM_TCPIP;
    v->largecommbuffers = a.large ? bTrue : bFalse;
    v->passwordaccess = SESS_PASSWORD_PROMPT;
    v->tcpport = a.port;
    v->compression = a.compress ? bTrue : bFalse;
    v->compressalways = a.compressAlways ? bTrue : bFalse;
    v->tapeprompt = a.tapeprompt ? bTrue : bFalse;
    v->commrestartduration = (uint16)a.restartMinutes;
    v->commrestartinterval = 0;
    // Only 1 to 2048 KB is accepted, for example 64 becomes 65536 bytes. Other values, including a
    // negative one that turned into a huge unsigned number, leave the option as it was.
    if (a.tcpWindowKB >= 1 && a.tcpWindowKB <= 2048)
        v->tcpwindowsize = (int32)(a.tcpWindowKB * 1024);
    snprintf(v->nodeName, sizeof(v->nodeName), "%s", a.node.c_str());
    snprintf(v->curVerifier, sizeof(v->curVerifier), "%s", a.password.c_str());

    // Stays 1 on each path that does not reach the result line, so a failed signon or file space
    // registration also ends with a nonzero exit status.
    int status = 1;
    Sess_o *sess = new_SessionObject(v);
    RetCode rc = sess != nullptr ? CheckSession(sess, 1) : RC_NO_MEMORY;
    if (rc != 0) {
        printf("signon rc=%u\n", rc);
    } else {
        fileSpec_t *root = fmNewFileSpec(a.fsDir.c_str(), "", "");
        char type[FS_REC_TYPE_SIZE] = "";
        uint8 info[FS_REC_INFO_SIZE] = {0};
        // rec only points at type, info and the name, so these must live as long as it is in use.
        // Its fsID is read after fsCheckAdd and goes into every spec that queue builds.
        fsRecord_t rec;
        memset(&rec, 0, sizeof rec);
        rec.name = a.fsDir.c_str();
        rec.type = type;
        rec.info = info;
        rec.rootChar = '/';
        rc = fsCheckAdd(sess, &rec, root);
        fmDeleteFileSpec(root);
        if (rc != 0) {
            printf("fsadd rc=%u\n", rc);
        } else {
            printf("filespace id=%u added=%u\n", rec.fsID, rec.added);
            DriverState st;
            st.summaryOnly = a.summaryOnly;
            st.mediaAnswer = a.mediaAnswer;
            st.sleepMsPerVerb = a.sleepMsPerVerb;
            Transaction *txn = tlNewTransaction(sess, notify, 0, &st);
            // The command line wins, then a positive txnbytelimit option, then 2048. All three are
            // in KB; the last gives 2048 * 1024 = 2097152 bytes.
            uint32 byteLimit = (a.byteLimitKB != 0 ? a.byteLimitKB
                                : v->txnbytelimit > 0 ? (uint32)v->txnbytelimit : 2048u) * 1024u;
            uint16 maxItems = sess->sessGetUint16(sess, SATTR_ITEMLIMIT);
            if (txn == nullptr || tlInitialzeEx(txn, byteLimit, maxItems, a.quiet ? 0 : 1) == nullptr) {
                rc = RC_NO_MEMORY;
            } else {
                tlSetTxnType(txn, a.archive ? TXN_TYPE_ARCHIVE : TXN_TYPE_SELECTIVE);
                rc = tlInit(txn);
                tlSetSparseTree(txn, a.sparse ? 1 : 0);
                // rc carries the first error through both loops: a failing tlInit means no path is
                // walked, and a failing add ends the inner loop, then the outer one.
                for (const std::string &p : a.paths) {
                    if (rc != 0)
                        break;
                    fs::path full = p[0] == '/' ? fs::path(p) : fs::path(a.fsDir) / p;
                    std::vector<fs::path> objs;
                    collect(full.lexically_normal(), objs);
                    for (const fs::path &o : objs) {
                        rc = queue(txn, sess, a, rec.fsID, o);
                        if (rc != 0)
                            break;
                    }
                }
                if (rc == 0)
                    rc = tlEnd(txn);
            }
            printf("result rc=%d committed=%u failed=%u bytes=%llu\n", (int)rc, st.committed,
                   st.failed, st.bytesSent);
            // Only rc decides the status; a nonzero failed count with rc 0 still exits with 0.
            status = rc == 0 ? 0 : 1;
            // Must happen while st is in scope, since the transaction was given its address, and
            // before the Logoff of the session it was created on.
            tlDeleteTransaction(txn);
        }
        Logoff(sess);
    }
    // The session was built from the option values, so it is deleted before them; the global
    // pointer is cleared afterwards so that it does not dangle.
    delete_SessionObject(sess);
    delete_optionObject(opt);
    optionObjectP = nullptr;
    commGlobalTerminate();
    return status;
}
