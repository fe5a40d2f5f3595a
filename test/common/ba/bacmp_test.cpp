// The incremental comparison of one local name with the server's: what it queues (backup, attribute update, rebind, expiry) by frequency, copy-group mode, attributes, class, pattern and name case.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/ba/bacmp.h"
#include "common/ba/baobj.h"
#include "common/ba/txnlist.h"
#include "common/com/commobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

namespace {

// Nothing here may reach the server: a comparison only queues. A send fails the test.
RetCode refuseSend(Sess_o *, uint8 *)
{
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets an
    // error code to end on.
    ADD_FAILURE() << "the comparison sent a verb";
    return RC_COMM_FAILED;
}

// Items the transaction list refused (a refusal would hide a queueing the table expects).
std::vector<int> gRefused;
int recordRefused(int id, void *data, void *)
{
    // The data pointer is read as a TxnBlock only under this id. Other notifications are let
    // through unread, and the answer is to go on in either case.
    if (id == TXN_NOTIFY_FAILED)
        gRefused.push_back(((const TxnBlock *)data)->rc);
    return BA_NOTIFY_GO_ON;
}

// What the local side looks like against the server's record.
enum Local { SAME, RESIZED, NEW_OWNER, UNREADABLE, NO_BACKUP_CG };

// One row of the table: the two sides as given to CompareIncr, then the advance and the queue
// expected back. Both names may be set even when only one side is to be consumed, as in the rows
// where one name sorts first.
struct Case {
    const char *what;
    const char *lName;             // null: the object exists only on the server
    const char *sName;             // null: the object exists only locally
    Local local;
    uint32 localClass, serverClass;
    // Works together with daysSinceBackup: with frequency 3, a changed file backed up 1 day ago is
    // not sent, while one backed up 3 days ago is. Frequency 0 is due even on the same day.
    uint16 frequency;              // of the local class's backup copy group, days
    uint8 mode;                    // 1 modified, 2 absolute
    int daysSinceBackup;           // server date minus the server record's insertion date
    // With 1 the pattern does not count: the row for a.c expects a backup although the test's
    // pattern is keep*.
    int fullIncr;                  // 0: the pattern decides what takes part
    int caseFlag;                  // 1 case-sensitive names
    uint32 nameSpace;
    int kind;                      // CMP_KIND_FILE or CMP_KIND_DIR
    int advance;
    // Compared as a sequence, so the order of queueing is part of the expectation: the update
    // comes before the rebind.
    std::vector<std::string> queued;   // kinds queued, "rebind to N" for rebinds
};

// Turns a queued item into the text used in the table. The target class is spelled out for a
// rebind, so that a rebind to the wrong class fails too; an unlisted kind shows up by its number.
std::string describe(const TxnBlock &b)
{
    switch (b.kind) {
    case TXN_KIND_FILE: return "file";
    case TXN_KIND_DIR: return "dir";
    case TXN_KIND_UPDATTR: return "update";
    case TXN_KIND_EXPIRE: return "expire";
    case TXN_KIND_REBIND: return "rebind to " + std::to_string(b.newMgmtClass);
    default: return "kind " + std::to_string(b.kind);
    }
}

// Holds the chain of objects a comparison needs, each built on the one before: options, session,
// backup object with its transaction list. The file spec stands beside them and is reused by all
// rows of the table.
class CompareIncrTable : public ::testing::Test {
protected:
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    BackupObj *ba = nullptr;
    fileSpec_t *spec = nullptr;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        // The global has to point at this test's options while the objects live; TearDown sets it
        // back to null once they are deleted.
        optionObjectP = opt;
        opt->values->txnbytelimit = 1 << 20;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSendVerb = refuseSend;
        sessSetString(sess, SATTR_OWNER, "");   // as for root: every object is the user's
        ba = baNewBackupObj(sess, recordRefused, nullptr);
        ASSERT_NE(nullptr, ba);
        // Room for every item of a case, so that nothing flushes to the server.
        ASSERT_NE(nullptr, tlInitialzeEx(ba->txn, 1u << 20, 64, 0));
        tlSetTxnType(ba->txn, TXN_TYPE_INCR);
        spec = fmNewFileSpec("/fs", "/dir/", "");
        ASSERT_NE(nullptr, spec);
        spec->fsID = 5;
    }
    // Takes things down in the reverse order of SetUp, since the backup object was built on the
    // session and the session on the option values.
    void TearDown() override
    {
        fmDeleteFileSpec(spec);
        baDeleteBackupObj(ba);
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
    }
};

// Noon on the given day counted from 1 January 2024: tm_year counts from 1900, so 124 is 2024, and
// day 10 gives 11 January. Days 0 to 30 stay within that month.
nfDate dateOfDay(int day)
{
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = 124;
    t.tm_mon = 0;
    t.tm_mday = 1 + day;
    t.tm_hour = 12;
    nfDate d;
    dateConvert(&t, &d);
    return d;
}

TEST_F(CompareIncrTable, QueuesByFrequencyModeAttributesClassAndPattern)
{
    const int F = CMP_KIND_FILE, D = CMP_KIND_DIR;
    const int BOTH = CMP_ADV_BOTH, LOCAL = CMP_ADV_LOCAL, SERVER = CMP_ADV_SERVER;
    const std::vector<Case> cases = {
        {"unchanged: nothing", "keep.c", "keep.c", SAME, 1, 1, 0, 1, 0, 1, 1, 0, F, BOTH, {}},
        {"changed and due: backed up", "keep.c", "keep.c", RESIZED, 1, 1, 0, 1, 0, 1, 1, 0, F, BOTH,
         {"file"}},
        {"changed, backed up a day ago, every 3 days: not yet", "keep.c", "keep.c", RESIZED, 1, 1, 3,
         1, 1, 1, 1, 0, F, BOTH, {}},
        {"changed, backed up 3 days ago, every 3 days: due", "keep.c", "keep.c", RESIZED, 1, 1, 3,
         1, 3, 1, 1, 0, F, BOTH, {"file"}},
        {"absolute mode: unchanged objects go too", "keep.c", "keep.c", SAME, 1, 1, 0, 2, 0, 1, 1,
         0, F, BOTH, {"file"}},
        {"absolute mode, not yet due: nothing", "keep.c", "keep.c", SAME, 1, 1, 5, 2, 2, 1, 1, 0, F,
         BOTH, {}},
        {"owner changed: attributes only", "keep.c", "keep.c", NEW_OWNER, 1, 1, 0, 1, 0, 1, 1, 0, F,
         BOTH, {"update"}},
        {"owner and class changed: update, then rebind", "keep.c", "keep.c", NEW_OWNER, 2, 1, 0, 1,
         0, 1, 1, 0, F, BOTH, {"update", "rebind to 2"}},
        {"class changed: rebind to the local class", "keep.c", "keep.c", SAME, 2, 1, 0, 1, 0, 1, 1,
         0, F, BOTH, {"rebind to 2"}},
        {"changed but not due, class changed: rebound, not sent", "keep.c", "keep.c", RESIZED, 2, 1,
         3, 1, 1, 1, 1, 0, F, BOTH, {"rebind to 2"}},
        {"changed, due, class changed: the backup carries the class", "keep.c", "keep.c", RESIZED, 2,
         1, 0, 1, 0, 1, 1, 0, F, BOTH, {"file"}},
        {"local class without backup copy group: rebind to the default", "keep.c", "keep.c",
         NO_BACKUP_CG, 2, 1, 0, 1, 0, 1, 1, 0, F, BOTH, {"rebind to 0"}},
        {"no backup copy group, server record without class: nothing", "keep.c", "keep.c",
         NO_BACKUP_CG, 2, 0, 0, 1, 0, 1, 1, 0, F, BOTH, {}},
        {"local entry unreadable: nothing", "keep.c", "keep.c", UNREADABLE, 1, 1, 0, 1, 0, 1, 1, 0,
         F, BOTH, {}},
        {"not matching the pattern: neither sent nor rebound", "other.c", "other.c", RESIZED, 2, 1,
         0, 1, 0, 0, 1, 0, F, BOTH, {}},
        {"matching the pattern: sent", "keep.c", "keep.c", RESIZED, 1, 1, 0, 1, 0, 0, 1, 0, F, BOTH,
         {"file"}},
        {"names differ in case only: sent again", "KEEP.C", "keep.c", SAME, 1, 1, 0, 1, 0, 1, 0, 0,
         F, BOTH, {"file"}},
        {"directory-service names: attributes never compare", "keep.c", "keep.c", SAME, 1, 1, 0, 1,
         0, 1, 1, FM_NAMESPACE_NDS, F, BOTH, {"file"}},
        {"new local object: backed up", "keep.c", nullptr, SAME, 1, 0, 0, 1, 0, 1, 1, 0, F, LOCAL,
         {"file"}},
        {"new local directory: backed up as a directory", "keep", nullptr, SAME, 1, 0, 0, 1, 0, 1,
         1, 0, D, LOCAL, {"dir"}},
        {"new local object, unreadable: nothing", "keep.c", nullptr, UNREADABLE, 1, 0, 0, 1, 0, 1, 1,
         0, F, LOCAL, {}},
        {"new local object outside the pattern: nothing", "other.c", nullptr, SAME, 1, 0, 0, 1, 0, 0,
         1, 0, F, LOCAL, {}},
        {"gone locally: expired", nullptr, "keep.c", SAME, 1, 1, 0, 1, 0, 1, 1, 0, F, SERVER,
         {"expire"}},
        {"gone locally, kept forever without class: nothing", nullptr, "keep.c", SAME, 1, 0, 0, 1, 0,
         1, 1, 0, F, SERVER, {}},
        {"gone locally, outside the pattern: nothing", nullptr, "other.c", SAME, 1, 1, 0, 1, 0, 0, 1,
         0, F, SERVER, {}},
        {"directory gone locally: expired", nullptr, "keep", SAME, 1, 1, 0, 1, 0, 1, 1, 0, D, SERVER,
         {"expire"}},
        {"local name sorts first: only the local one is looked at", "a.c", "b.c", SAME, 1, 1, 0, 1,
         0, 1, 1, 0, F, LOCAL, {"file"}},
        {"server name sorts first: only the server one is looked at", "b.c", "a.c", SAME, 1, 1, 0, 1,
         0, 1, 1, 0, F, SERVER, {"expire"}},
    };
    // Day 10 leaves room to count back: the rows go back at most 3 days, to day 7, which is 8
    // January.
    const nfDate today = dateOfDay(10);
    sessSetDate(sess, SATTR_SERVERDATE, today);
    for (const Case &c : cases) {
        // All rows fail at the same source lines, so the row's text is needed to tell which one it
        // was.
        SCOPED_TRACE(c.what);
        gRefused.clear();
        // The queue is read from index 0 below, so each row has to start with an empty list.
        ASSERT_EQ(0u, tlInit(ba->txn));
        ASSERT_EQ(0u, baSetPattern(ba, "keep*"));
        bcgEntry_t bcg{};
        // A marker value: the check at the end of the loop looks for it in the queued items.
        bcg.cgId = 77;
        bcg.frequency = c.frequency;
        bcg.mode = c.mode;
        bcg.serialization = 1;
        // The array, the copy group and both class entries live until the end of the iteration, so
        // pointers to them stay valid through the comparison and the checks.
        char dest[] = "DISK";
        bcg.destination = dest;
        mcEntry_t localMc{};
        localMc.mcId = c.localClass;
        localMc.bcg = c.local == NO_BACKUP_CG ? nullptr : &bcg;
        mcEntry_t serverMc{};
        serverMc.mcId = c.serverClass;
        serverMc.bcg = &bcg;

        const bool dir = c.kind == CMP_KIND_DIR;
        Attrib sAttr{};
        sAttr.objType = (dir ? OBJ_KIND_DIR : OBJ_KIND_FILE) | OBJ_SUB_PLAIN | OBJ_MARK_STD;
        sAttr.size = 100;
        sAttr.dep.mtime = 1000;
        sAttr.dep.uid = 10;
        sAttr.dep.mode = dir ? 040755 : 0100644;
        sAttr.mcId = c.serverClass;
        // Class 0 stands for a server record without a class, so it gets no class entry either.
        sAttr.mcEntry = c.serverClass != 0 ? &serverMc : nullptr;
        sAttr.date = dateOfDay(10 - c.daysSinceBackup);
        // The local side starts as a copy of the server's, so a row differs only in what is
        // changed below: its class, and for some rows the size (100 to 200) or the owner (10 to
        // 11).
        Attrib lAttr = sAttr;
        lAttr.mcId = c.localClass;
        lAttr.mcEntry = &localMc;
        // Left at 0 so that the 77 expected later can only have come from the class's copy group.
        lAttr.cgId = 0;
        if (c.local == RESIZED)
            lAttr.size = 200;
        if (c.local == NEW_OWNER)
            lAttr.dep.uid = 11;
        backupSpec_t bspec{};
        baInitDefaultSpec(&bspec, spec, BA_FUNC_INCR);
        // Set after baInitDefaultSpec, which would otherwise be free to overwrite the row's
        // choice.
        bspec.fullIncr = c.fullIncr;
        bspec.invMode = BA_INV_FILESPACE;
        // The spec is shared between rows, so name space and file name are set anew each time;
        // otherwise the directory-service name space would carry over into the row after it.
        spec->nameSpace = c.nameSpace;
        ASSERT_EQ(0u, fmSetFileName(spec, c.lName != nullptr ? c.lName : ""));

        char lName[32] = "", sName[32] = "";
        if (c.lName != nullptr)
            snprintf(lName, sizeof lName, "%s", c.lName);
        if (c.sName != nullptr)
            snprintf(sName, sizeof sName, "%s", c.sName);
        int advance = -1;
        // A missing side is passed as a null name, not as an empty one. An unreadable local entry
        // keeps its name and lacks only the attributes. The server attributes are passed even when
        // there is no server name.
        int rc = CompareIncr(ba, &bspec, c.lName != nullptr ? lName : nullptr,
                             c.local == UNREADABLE ? nullptr : &lAttr,
                             c.sName != nullptr ? sName : nullptr, &sAttr, c.caseFlag, c.kind,
                             &advance);
        EXPECT_EQ(0, rc);
        EXPECT_EQ(c.advance, advance);
        std::vector<std::string> queued;
        for (uint16 i = 0; i < ba->txn->itemCount; i++)
            queued.push_back(describe(ba->txn->items[i]));
        EXPECT_EQ(c.queued, queued);
        EXPECT_EQ(std::vector<int>{}, gRefused) << "codes of refused items";
        // An object on both sides is queued with the local class's copy group.
        for (uint16 i = 0; i < ba->txn->itemCount; i++) {
            const TxnBlock &b = ba->txn->items[i];
            // Rebinds and expiries are left out, as are objects found on one side only.
            if (c.advance == CMP_ADV_BOTH &&
                (b.kind == TXN_KIND_FILE || b.kind == TXN_KIND_UPDATTR)) {
                EXPECT_EQ(77u, b.attrib.cgId) << describe(b);
            }
        }
        tlAbort(ba->txn);
    }
}

} // namespace
