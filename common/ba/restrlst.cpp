// The restartable-restore list: entries read from the server's restore-query answers, and turning a chosen entry back into a restore specification.
#include <cassert>
#include <cstring>
#include "common/ba/restobj.h"
#include "common/com/sessobj.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/ut/dates.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"
#include "common/ut/trace.h"

// Builds a list of restartable restores from the server's answers and later loads a chosen one
// into a restore specification. rmGetRestartList sends the query and feeds each answer to
// createRestartEntry, which checks the variable part with takeOperand before linking the entry.
// Entries live in a memory pool owned by the list, whose linked list holds pointers to them, so
// they last until delete_RestartList. rmInitRestartObjs reads such an entry and therefore has to
// run before that.
static const char trSrcFile[] = "restrlst.cpp";

// Why an answer could not become an entry.
enum { ENTRY_OK = 0, ENTRY_NO_MEMORY = 1, ENTRY_MALFORMED = 2 };


// One operand of the block at *pos: u16 length (the text's NUL included, or 0), then the text.
// The length comes from the server: it must lie inside the block and fit the field, and the
// text must hold no NUL before its end.
static bool takeOperand(const uint8 *block, uint32 blockLen, uint32 *pos, char *field,
                        size_t fieldSize)
{
    // The subtraction is unsigned, so *pos must not be beyond blockLen; createRestartEntry ensures
    // this by first checking the three leading bytes.
    if (blockLen - *pos < 2)
        return false;
    // High byte first. The bytes 00 05 followed by "/usr" and its NUL give len 5 and textLen 4,
    // and *pos moves on by 7 in all.
    uint32 len = ((uint32)block[*pos] << 8) | block[*pos + 1];
    *pos += 2;
    // Compared with what is left instead of adding len to *pos, so a large length cannot wrap
    // round the check.
    if (len > blockLen - *pos)
        return false;
    const char *text = reinterpret_cast<const char *>(block + *pos);
    // Without its NUL (which the client always sends, but need not arrive).
    uint32 textLen = len;
    if (textLen > 0 && text[textLen - 1] == '\0')
        textLen--;
    // A text as long as the field is refused too, since the closing NUL needs a place. Nothing is
    // shortened: a cut path would name something else.
    if (textLen >= fieldSize || memchr(text, '\0', textLen) != nullptr)
        return false;
    memcpy(field, text, textLen);
    field[textLen] = '\0';
    *pos += len;
    return true;
}

// Returns one of the ENTRY_ codes and sets *out once the entry is complete and in the list. An
// entry that fails midway is never linked; its memory stays in the pool and goes when the pool is
// destroyed.
static int createRestartEntry(RestartList_t *list, const nqrOptions_t *record,
                              const uint8 *block, uint32 blockLen, const char *node,
                              const char *owner, RestartEntry_t **out)
{
    *out = nullptr;
    restartPriv_t *priv = list->privData;
    RestartEntry_t *e =
        static_cast<RestartEntry_t *>(mpAlloc(priv->pool, (int32)sizeof(RestartEntry_t)));
    if (e == nullptr)
        return ENTRY_NO_MEMORY;
    memset(e, 0, sizeof *e);
    strCopyTrunc(e->node, sizeof e->node, node);
    strCopyTrunc(e->owner, sizeof e->owner, owner);
    e->pitDate = record->pitDate;
    e->startDate = record->identDate;
    e->bytes2[0] = record->objType;
    e->bytes2[1] = record->opt1;
    e->bytes4[0] = record->opt2;
    e->bytes4[1] = record->opt3;
    e->bytes4[2] = record->opt4;
    e->bytes4[3] = record->opt5;
    e->words2[0] = record->txnByteLimit;
    e->words2[1] = record->confirmFileSize;
    e->word = record->restartId;
    // The first three bytes are single options, read further down once the length is known to
    // cover them; the source operand begins at offset 3 and the destination follows it.
    uint32 pos = 3;
    if (block == nullptr || blockLen < pos ||
        !takeOperand(block, blockLen, &pos, e->source, sizeof e->source) ||
        !takeOperand(block, blockLen, &pos, e->dest, sizeof e->dest)) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22248, (unsigned)record->restartId,
                       (unsigned)blockLen);
        return ENTRY_MALFORMED;
    }
    e->preservePath = block[0];
    e->replace = block[1];
    e->subdir = block[2];
    // An empty destination is valid and means that none was given, but without a source there is
    // nothing to restart.
    if (e->source[0] == '\0') {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22248, (unsigned)record->restartId,
                       (unsigned)blockLen);
        return ENTRY_MALFORMED;
    }
    e->item = priv->list->llInsertAtBottom(priv->list, e);
    if (e->item == nullptr)
        return ENTRY_NO_MEMORY;
    *out = e;
    return ENTRY_OK;
}

// Null stands for lack of memory as well as for a malformed answer. rmGetRestartList has to tell
// these apart and so calls createRestartEntry itself.
static RestartEntry_t *AddRestartItem(RestartList_t *list, const nqrOptions_t *record,
                                      const uint8 *block, uint32 blockLen, const char *node,
                                      const char *owner)
{
    RestartEntry_t *e = nullptr;
    createRestartEntry(list, record, block, blockLen, node, owner, &e);
    return e;
}

static uint16 GetNumEntries(RestartList_t *list)
{
    LinkedList_t *ll = list->privData->list;
    return (uint16)ll->llGetNumItems(ll);
}

static RestartEntry_t *GetItemAt(RestartList_t *list, uint32 index)
{
    LinkedList_t *ll = list->privData->list;
    llNode_t *node = ll->llGetItemAt(ll, index);
    return node != nullptr ? static_cast<RestartEntry_t *>(ll->llGetData(ll, node)) : nullptr;
}

// Returns a complete list or null. Both blocks are requested before the test, and each failure
// path gives back whatever had been obtained; -1 is the pool handle that means no pool.
RestartList_t *new_RestartList()
{
    RestartList_t *list = static_cast<RestartList_t *>(HV_CALLOC(1, (int32)sizeof(RestartList_t)));
    restartPriv_t *priv = static_cast<restartPriv_t *>(HV_CALLOC(1, (int32)sizeof(restartPriv_t)));
    if (list == nullptr || priv == nullptr) {
        HV_FREE(list);
        HV_FREE(priv);
        return nullptr;
    }
    priv->list = new_LinkedList(nullptr);
    priv->pool = mpCreate(1);
    if (priv->list == nullptr || priv->pool == -1) {
        delete_LinkedList(priv->list);
        if (priv->pool != -1)
            mpDestroy(priv->pool);
        HV_FREE(priv);
        HV_FREE(list);
        return nullptr;
    }
    list->GetNumEntries = GetNumEntries;
    list->GetItemAt = GetItemAt;
    list->AddRestartItem = AddRestartItem;
    list->privData = priv;
    return list;
}

// Empties the list but not the pool: the memory of the entries is held until delete_RestartList.
void RemTable(RestartList_t *list)
{
    LinkedList_t *ll = list->privData->list;
    ll->llDeleteAllItems(ll);
}

// Needs a list made by new_RestartList, not null. The linked list goes before the pool, because
// its nodes point into pool memory. Entries obtained through GetItemAt are invalid afterwards.
void delete_RestartList(RestartList_t *rListP)
{
    assert(rListP != NULL);
    restartPriv_t *privData = rListP->privData;
    assert(privData != NULL);
    RemTable(rListP);
    delete_LinkedList(privData->list);
    mpDestroy(privData->pool);
    HV_FREE(privData);
    HV_FREE(rListP);
}

// Adds to whatever the list already holds. A malformed answer is logged and left out while reading
// goes on, so if all answers are malformed the result is RC_NOTHING_FOUND.
RetCode rmGetRestartList(Sess_o *sess, const char *node, const char *owner, RestartList_t *list)
{
    cuBeginTxn(sess);
    RetCode rc = cuRestQry(sess, node, owner);
    if (rc != RC_OK)
        return rc;
    bool any = false;
    for (;;) {
        char ansNode[65];
        char ansOwner[65];
        nqrOptions_t record;
        const uint8 *info = nullptr;
        uint16 infoLen = 0;
        rc = cuGetRestQryResp(sess, ansNode, sizeof ansNode, ansOwner, sizeof ansOwner, &record,
                              &info, &infoLen);
        if (rc != RC_OK)
            break;
        RestartEntry_t *e = nullptr;
        // An answer that leaves node or owner empty gets the value the query was made with.
        int why = createRestartEntry(list, &record, info, infoLen,
                                     ansNode[0] != '\0' ? ansNode : node,
                                     ansOwner[0] != '\0' ? ansOwner : owner, &e);
        if (why == ENTRY_NO_MEMORY)
            return (RetCode)-1;
        if (why == ENTRY_OK)
            any = true;
    }
    TRACE(TR_GENERAL, "rmGetRestartList: answers ended with %u\n", (unsigned)rc);
    // Only the answers' own end (or "nothing matched") ends a list that was read whole: a broken
    // or refused stream must not pass for "no restartable restore".
    if (rc != RC_FINISHED && rc != RC_NOTHING_FOUND)
        return rc;
    return any ? (RetCode)RC_OK : (RetCode)RC_NOTHING_FOUND;
}

// The source is parsed before the old one is freed, so after RC_FS_NOT_KNOWN spec->source is
// unchanged; node and owner already hold the entry's values by then. A non-empty owner taken from
// the entry also keeps rrOwnerRule from choosing one.
RetCode rmInitRestartObjs(RestoreObj *obj, restSpec_t *spec, RestartEntry_t *entry,
                          CorrSTable *serverTable)
{
    strCopyTrunc(spec->node, sizeof spec->node, entry->node);
    strCopyTrunc(spec->owner, sizeof spec->owner, entry->owner);
    char fsFullName[FM_FSNAME_SIZE];
    fsFullName[0] = '\0';
    fileSpec_t *source = parseRestOperand(entry->source, entry->node, fsFullName, serverTable,
                                          obj->sess);
    // A source that parses but has file space id 0 is rejected as well, since its file space was
    // not identified.
    if (source == nullptr || source->fsID == 0) {
        fmDeleteFileSpec(source);
        return RC_FS_NOT_KNOWN;
    }
    fmDeleteFileSpec(spec->source);
    spec->source = source;
    // Without a destination in the entry, spec->dest keeps what it had.
    if (entry->dest[0] != '\0') {
        fmDeleteFileSpec(spec->dest);
        spec->dest = parseDestOperand(entry->dest);
    }
    strCopyTrunc(spec->fsFullName, sizeof spec->fsFullName, fsFullName);
    spec->pitDate = entry->pitDate;
    nfDate minus;
    dateSetMinusInfinite(&minus);
    // Minus infinity is the date that stands for no point in time, so any other value switches the
    // point-in-time selection on.
    spec->pitDateGiven = dateCmp(&entry->pitDate, &minus) != 0 ? 1 : 0;
    spec->preservePath = entry->preservePath;
    spec->subdir = entry->subdir == 1 ? 1 : 0;
    spec->displayLevel = entry->bytes2[1];
    spec->replace = entry->replace;
    // RM_REPLACE_YES overwrites, RM_REPLACE_ALL gives RM_OVERWRITE_READONLY, and any other stored
    // value leads to RM_OVERWRITE_NO, under which ProcessFile asks about existing files.
    spec->replaceMode = entry->replace == RM_REPLACE_YES   ? RM_OVERWRITE_YES
                        : entry->replace == RM_REPLACE_ALL ? RM_OVERWRITE_READONLY
                                                           : RM_OVERWRITE_NO;
    // Has to come before obj->objType is derived: with RM_PRESERVE_NONE, dirsOnly is cleared and
    // filesOnly set, so the type becomes RM_TYPE_FILES even if the specification asked for
    // directories.
    if (spec->preservePath == RM_PRESERVE_NONE) {
        spec->filesOnly = 1;
        spec->dirsOnly = 0;
    }
    obj->objType = spec->dirsOnly ? RM_TYPE_DIRS : (spec->filesOnly ? RM_TYPE_FILES : RM_TYPE_ANY);
    spec->restart = 1;
    // Decides how HandleMediaWaitCallBack starts: MOUNT_ASK puts the question to the user at the
    // first mount wait, while MOUNT_WAIT gives a message and waits without asking.
    if (spec->displayLevel == RM_DISPLAY_VERBOSE) {
        obj->sess->sessSetBool(obj->sess, SATTR_NQRFLAG, 1);
        obj->mountWaitMode = MOUNT_ASK;
    } else {
        obj->sess->sessSetBool(obj->sess, SATTR_NQRFLAG, 0);
        obj->mountWaitMode = MOUNT_WAIT;
    }
    return RC_OK;
}
