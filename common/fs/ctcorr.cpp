// The server correlation table: loading it from the server's file-space query, registering file spaces, the node switch and the lookups.
#include "common/fs/ctcorr.h"
#include <algorithm>
#include <cstring>
#include "common/cu/cufs.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctstore.h"
#include "common/fs/fsreg.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/opt/optobj.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Mirrors the file spaces a server holds for one node as a list of corrSInfo_t entries in a memory
// pool. ctGetTable replaces the whole list from a server query, while ctCheckAddFileSpace
// registers one file space and adds or renews its entry; both go through addEntry. The lookups
// work on the list alone and do not ask the server. The session and node name in priv decide whose
// file spaces a load fetches, and ctTempSetFromNode switches them. Entry pointers become invalid
// when the table is reset.
static const char trSrcFile[] = "ctcorr.cpp";

// An answer's name is read whole (its wire length is 16 bits) and then cut to CT_FSNAME_MAX:
// reading it through a smaller buffer would fail the whole answer.
enum { CT_WIRE_NAME_SIZE = 65536 };
// The server's answer that no file space matched.
enum { CT_NO_MATCH = 2 };

// Passes the reset's result on, so that ctGetTable can stop before it sends a query.
static RetCode ctRemTable(CorrSTable *table)
{
    return ctStoreReset(table->priv->list, &table->priv->pool);
}

// A null node gives a null entry, which is how the end of the list becomes the null result of
// ctGetNextItem.
static corrSInfo_t *entryOf(ctSPrivate_t *p, llNode_t *n)
{
    return n != nullptr ? static_cast<corrSInfo_t *>(p->list->llGetData(p->list, n)) : nullptr;
}

// The fields of one file space, copied into the table's pool and appended: 0 or RC_NO_MEMORY.
typedef struct ctFields_t {
    const char *name;
    uint32 fsID;
    const char *type;
    uint8 rootChar;
    uint16 word;
    nfDate start, complete;
    const uint8 *info;             // FS_REC_INFO_SIZE bytes, or null for zeros
} ctFields_t;

static RetCode addEntry(CorrSTable *table, const ctFields_t *f)
{
    ctSPrivate_t *p = table->priv;
    // A negative pool number means there is no pool to allocate from; ctGetTable tests for the
    // same value and resets the table.
    if (p->pool < 0)
        return RC_NO_MEMORY;
    corrSInfo_t *e = static_cast<corrSInfo_t *>(mpAlloc(p->pool, (int32)sizeof(corrSInfo_t)));
    if (e == nullptr)
        return RC_NO_MEMORY;
    memset(e, 0, sizeof *e);
    // Names beyond CT_FSNAME_MAX bytes are cut, not refused. The extra byte allocated next holds
    // the NUL, which is written by hand because memcpy copies only len bytes.
    size_t len = strnlen(f->name, CT_FSNAME_MAX);
    e->name = static_cast<char *>(mpAlloc(p->pool, (int32)(len + 1)));
    e->fsType = mpStrDup(p->pool, f->type ? f->type : "");
    if (e->name == nullptr || e->fsType == nullptr)
        return RC_NO_MEMORY;
    memcpy(e->name, f->name, len);
    e->name[len] = '\0';
    // Shares the storage of name, so a change made through one pointer shows in the other.
    e->accessName = e->name;
    e->fsID = f->fsID;
    e->rootChar = (char)f->rootChar;
    e->word = f->word;
    e->backStartDate = f->start;
    e->backCompleteDate = f->complete;
    if (f->info != nullptr)
        memcpy(e->fsInfo, f->info, sizeof e->fsInfo);
    e->reserved = 0;
    e->node = p->list->llInsertAtBottom(p->list, e);
    return e->node != nullptr ? (RetCode)RC_OK : (RetCode)RC_NO_MEMORY;
}

static void traceEntry(const corrSInfo_t *e)
{
    if (!Trace[TR_FS])
        return;
    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    dateFmt(&e->backStartDate, dateText, timeText);
    // Drive byte 0 is traced as "-", while 3 gives 'A' + 3 - 1, shown as "C:".
    char drive[3] = {'-', '\0', '\0'};
    if (e->fsInfo[7] != 0) {
        drive[0] = (char)('A' + e->fsInfo[7] - 1);
        drive[1] = ':';
    }
    trNlsPrintf(trSrcFile, __LINE__, 20622, e->name, e->fsID, dateText, timeText, drive);
}

// Reads what is left of an answer stream, so that the session stays in step after a failure.
static void drainAnswers(Sess_o *sess)
{
    // Stops at the first non-zero code, whether that is the end or an error. It is meant for when
    // the last answer read was good and more may follow.
    RetCode rc;
    do
        rc = cuGetFSQryResp(sess, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
    while (rc == 0);
}

static RetCode ctGetTable(CorrSTable *table)
{
    ctSPrivate_t *p = table->priv;
    static const char pattern[] = "*";
    // A negative pool also leads to a reset, so a table left without a pool gets another chance to
    // obtain one.
    if (p->list->llGetNumItems(p->list) != 0 || p->pool < 0) {
        RetCode rc = ctRemTable(table);
        if (rc != RC_OK)
            return rc;
    }
    // Tested after the reset, so a table without a session ends up empty rather than keeping its
    // earlier entries.
    if (p->sess == nullptr)
        return RC_INVALID_PARM;
    RetCode rc = cuFSQry(p->sess, p->nodeName, pattern);
    if (rc != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 20617, (int)rc);
        return rc;
    }
    TRACE_NLS(TR_FS, 20619, p->nodeName);
    // The query is already under way here, so running out of memory must still drain the answers.
    // One buffer serves all answers because addEntry copies the name.
    char *name = static_cast<char *>(HV_MALLOC(CT_WIRE_NAME_SIZE));
    if (name == nullptr) {
        drainAnswers(p->sess);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 20618);
        return RC_NO_MEMORY;
    }
    for (;;) {
        ctFields_t f;
        memset(&f, 0, sizeof f);
        char type[FS_REC_TYPE_SIZE];
        uint8 info[FS_REC_INFO_SIZE];
        memset(info, 0, sizeof info);
        uint8 root = 0;
        rc = cuGetFSQryResp(p->sess, name, CT_WIRE_NAME_SIZE, &f.fsID, type, sizeof type, info,
                            sizeof info, nullptr, &root, &f.word, &f.start, &f.complete);
        if (rc != 0)
            break;
        // Only file spaces this kind of client can read: no drive-letter roots, no NetWare.
        if (!fsIsFSTypeSupported(root, type))
            continue;
        f.name = name;
        f.type = type;
        f.rootChar = root;
        f.info = info;
        // The unread answers are drained before returning, and the entries loaded so far are
        // dropped, so the caller never gets part of a list.
        if (addEntry(table, &f) != RC_OK) {
            drainAnswers(p->sess);
            HV_FREE(name);
            trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 20618);
            ctRemTable(table);
            return RC_NO_MEMORY;
        }
        // addEntry appends at the bottom, so the tail is the entry just made.
        traceEntry(entryOf(p, p->list->tail));
    }
    HV_FREE(name);
    // A node without file spaces is a success with an empty table. Any other code discards the
    // entries already read.
    if (rc == RC_FINISHED || rc == CT_NO_MATCH)
        return RC_OK;
    ctRemTable(table);
    trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 20623, (int)rc);
    return rc;
}

static uint32 ctGetNumEntries(CorrSTable *table)
{
    return table->priv->list->llGetNumItems(table->priv->list);
}

static corrSInfo_t *ctGetNextItem(CorrSTable *table, corrSInfo_t *previous)
{
    ctSPrivate_t *p = table->priv;
    // The walk resumes from the node of previous, so that entry must still be in the list;
    // ctCheckAddFileSpace can unlink one.
    return entryOf(p, p->list->llGetNextItem(p->list, previous ? previous->node : nullptr));
}

// Names compare as the NLS comparison does; only a file-system type that ignores case (none
// on this platform) and a client other than the API compare without case.
static int nameCmp(const corrSInfo_t *e, const char *name)
{
    int32 clientType = 0;
    // If the client type cannot be read, the client counts as not being the API, and case is
    // ignored for such a file-system type.
    if (psIsFSCaseInsensitive(e->fsType) &&
        (optGetClientType(optGetThreadOptionObjectP(), &clientType) != RC_OK || clientType != 5))
        return nls.StriCmp(e->name, name);
    return nls.StrCmp(e->name, name);
}

static corrSInfo_t *ctFindItem(CorrSTable *table, uint32 fsID, const char *name)
{
    ctSPrivate_t *p = table->priv;
    if (p->list == nullptr) {
        trLogPrintf(trSrcFile, __LINE__, TR_FS, "Corr Table Handle is NULL\n");
        return nullptr;
    }
    if (fsID == 0 && name == nullptr) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_FS, 20630);
        return nullptr;
    }
    for (llNode_t *n = p->list->llGetNextItem(p->list, nullptr); n != nullptr;
         n = p->list->llGetNextItem(p->list, n)) {
        corrSInfo_t *e = entryOf(p, n);
        // A non-zero fsID decides alone: asking for 7 with the name "/home" gives null when no
        // entry has ID 7, even if "/home" is listed.
        if (fsID != 0 ? e->fsID == fsID : nameCmp(e, name) == 0)
            return e;
    }
    return nullptr;
}

static RetCode ctCheckAddFileSpace(CorrSTable *table, const char *name, void *, uint32 *fsID,
                                   fileSpec_t *spec)
{
    ctSPrivate_t *p = table->priv;
    if (spec == nullptr)
        return RC_INVALID_PARM;
    char type[FS_REC_TYPE_SIZE] = "";
    uint8 info[FS_REC_INFO_SIZE] = {0};
    fsRecord_t rec;
    memset(&rec, 0, sizeof rec);
    rec.name = name != nullptr ? name : spec->fs;
    // The record only points to these local buffers, so they must last until addEntry has copied
    // them below.
    rec.type = type;
    rec.info = info;
    rec.rootChar = (uint8)spec->dirDelimiter;
    RetCode rc = fsCheckAdd(p->sess, &rec, spec);
    if (rc == RC_OK) {
        // ID 0 is not looked up, since ctFindItem would log message 20630 for a call without a
        // key.
        corrSInfo_t *known = rec.fsID != 0 ? ctFindItem(table, rec.fsID, nullptr) : nullptr;
        // A file space just added on the server makes a listed entry with the same ID out of date.
        // If ID 4 is listed and comes back with added set, the old entry is unlinked and a new one
        // appended; without added, the listed entry stays as it is.
        if (rec.added && known != nullptr) {
            p->list->llDeleteItem(p->list, known->node);
            known = nullptr;
        }
        if (known == nullptr) {
            ctFields_t f;
            f.name = rec.name;
            f.fsID = rec.fsID;
            f.type = type;
            f.rootChar = rec.rootChar;
            f.word = rec.word;
            f.start = rec.backStartDate;
            f.complete = rec.backCompleteDate;
            f.info = info;
            rc = addEntry(table, &f);
            if (rc == RC_OK)
                traceEntry(entryOf(p, p->list->tail));
        }
    } else if (rc == CT_NO_MATCH) {
        rc = RC_FS_NOT_REGISTERED;
    }
    // Written on failure too, so callers must go by the return code.
    if (fsID != nullptr)
        *fsID = rec.fsID;
    return rc;
}

static uint32 ctGetfsID(CorrSTable *, corrSInfo_t *entry)
{
    return entry ? entry->fsID : 0;
}

static char *ctGetFilespaceType(CorrSTable *, corrSInfo_t *entry)
{
    return entry ? entry->fsType : nullptr;
}

static void ctGetDriveLetter(CorrSTable *, corrSInfo_t *entry, char *out)
{
    uint8 drive = entry->fsInfo[7];
    // Only 1 to 26 name a drive; anything else (0 on this platform) has no letter to show.
    if (drive >= 1 && drive <= 26) {
        // Drive 3 gives "C:", while 0 or 27 gives an empty string. The entry must not be null
        // here, unlike in ctGetFilespaceType.
        out[0] = (char)('A' + drive - 1);
        out[1] = ':';
        out[2] = '\0';
    } else {
        out[0] = '\0';
    }
}

static nfDate ctGetBackStartDate(CorrSTable *, corrSInfo_t *entry)
{
    return entry->backStartDate;
}

static nfDate ctGetBackCompleteDate(CorrSTable *, corrSInfo_t *entry)
{
    return entry->backCompleteDate;
}

// Returns a name-sorted view and leaves the list order alone. The caller owns the array, but the
// entries still belong to the table. Null means either an empty table or no memory.
static corrSInfo_t **ctMakeIndexArray(CorrSTable *table)
{
    ctSPrivate_t *p = table->priv;
    uint32 n = p->list->llGetNumItems(p->list);
    if (n == 0)
        return nullptr;
    // One slot more than the entries, for the null that ends the array: 3 entries take 4 pointers.
    corrSInfo_t **index =
        static_cast<corrSInfo_t **>(HV_MALLOC((int32)((n + 1) * sizeof(corrSInfo_t *))));
    if (index == nullptr)
        return nullptr;
    uint32 i = 0;
    for (llNode_t *node = p->list->llGetNextItem(p->list, nullptr); node != nullptr && i < n;
         node = p->list->llGetNextItem(p->list, node))
        index[i++] = entryOf(p, node);
    index[i] = nullptr;
    // The stable sort keeps entries with equal names in list order.
    std::stable_sort(index, index + i, [](const corrSInfo_t *a, const corrSInfo_t *b) {
        return nls.StrCmp(a->name, b->name) < 0;
    });
    return index;
}

// Filled by position, so a method added to CorrSTable needs its place here too; the final null is
// priv.
static const CorrSTable serverMethods = {
    ctGetTable, ctRemTable, ctCheckAddFileSpace, ctGetNumEntries, ctGetNextItem, ctFindItem,
    ctGetfsID, ctEntryName<CorrSTable, corrSInfo_t>, ctEntryAccessName<CorrSTable, corrSInfo_t>,
    ctGetFilespaceType, ctGetDriveLetter, ctGetBackStartDate, ctGetBackCompleteDate,
    ctMakeIndexArray, nullptr};

CorrSTable *new_CorrSTable(Sess_o *sess, const char *nodeName)
{
    // The node name is copied outside the pool, so a table reset does not lose it.
    char *node = nls.StrDup(nodeName ? nodeName : "");
    CorrSTable *table = node != nullptr ? ctNewTable<CorrSTable, ctSPrivate_t>(serverMethods) : nullptr;
    if (table == nullptr) {
        if (node)
            HV_FREE(node);
        return nullptr;
    }
    table->priv->sess = sess;
    table->priv->nodeName = node;
    return table;
}

void delete_CorrSTable(CorrSTable *table)
{
    // Must come before ctFreeTable, while priv can still be reached. The session is not freed, as
    // the table only borrows it.
    if (table != nullptr && table->priv != nullptr && table->priv->nodeName != nullptr)
        HV_FREE(table->priv->nodeName);
    ctFreeTable(table);
}

RetCode ctTempSetFromNode(CorrSTable *table, Sess_o *sess, const char *nodeName)
{
    // Copied before the old name is freed, so a failure leaves the table unchanged and nodeName
    // may even be the table's current name. Entries already loaded stay those of the earlier node
    // until ctGetTable runs again.
    char *node = nls.StrDup(nodeName ? nodeName : "");
    if (node == nullptr)
        return RC_NO_MEMORY;
    ctSPrivate_t *p = table->priv;
    if (p->nodeName)
        HV_FREE(p->nodeName);
    p->nodeName = node;
    p->sess = sess;
    return RC_OK;
}
