// The access rules model: the rule list and the removed list, the duplicate and server checks, reading the rules and writing the difference (revocations first).
#include <cstring>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/access/dcgauthacc.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuaccrule.h"
#include "common/filem/fmaccrule.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/opt/optdflt.h"
#include "common/ut/hvrc.h"

namespace {
const char *tableName(CorrSTable *t, uint32 fsID)
{
    corrSInfo_t *e = t ? t->ctFindItem(t, fsID, nullptr) : nullptr;
    return e ? t->ctGetFilespaceName(t, e) : nullptr;
}
RetCode tableLoad(CorrSTable *t) { return t ? t->ctGetTable(t) : 0; }

const DcgAuthorisationCalls engineCalls = {CheckSession,   tableLoad, tableName, cuAuthQry,        cuGetAuthQryResp,
                                           cuAuthDef,      cuAuthDel, buValidateAccess, parseRestOperand};
DcgAuthorisationCalls calls = engineCalls;

char *dup(const char *text)
{
    size_t n = strlen(text);
    char *p = new char[n + 1];
    memcpy(p, text, n + 1);
    return p;
}
void setText(char *&field, const char *text, bool anyForEmpty)
{
    char *next = text ? dup(text[0] || !anyForEmpty ? text : gStrOSAnyMatch) : nullptr;
    delete[] field;
    field = next;
}
bool sameText(const char *a, const char *b)
{
    if (!a || !b)
        return !a && !b;
    return strcmp(a, b) == 0;
}
GuiPrompts *prompts() { return guiPrompts(); }
void alert(unsigned short msgno)
{
    if (GuiPrompts *p = prompts())
        p->alertNLS(msgno, 1, nullptr);
}
const char *anyUserText()
{
    static std::string text;
    text = dUnxTextGet(15526);
    return text.c_str();
}

// While the rules of this node are checked, the session queries this node's own data, whoever's
// data the restore windows were set to.
class OwnNode {
public:
    explicit OwnNode(Sess_o *s) : sess(s)
    {
        if (!sess)
            return;
        const char *n = sess->sessGetString(sess, SATTR_ACCESSNODE);
        const char *o = sess->sessGetString(sess, SATTR_ACCESSOWNER);
        node = n ? n : "";
        owner = o ? o : "";
        const char *own = sess->sessGetString(sess, SATTR_NODENAME);
        const char *ownOwner = sess->sessGetString(sess, SATTR_OWNER);
        sess->sessSetString(sess, SATTR_ACCESSNODE, own ? own : "");
        sess->sessSetString(sess, SATTR_ACCESSOWNER, ownOwner ? ownOwner : "");
    }
    ~OwnNode()
    {
        if (!sess)
            return;
        sess->sessSetString(sess, SATTR_ACCESSNODE, node.c_str());
        sess->sessSetString(sess, SATTR_ACCESSOWNER, owner.c_str());
    }

private:
    Sess_o *sess = nullptr;
    std::string node, owner;
};

const char *ownNode(Sess_o *s)
{
    const char *n = s ? s->sessGetString(s, SATTR_NODENAME) : nullptr;
    return n ? n : "";
}
}  // namespace

void DcgAuthorisationAccess::cgSetCalls(const DcgAuthorisationCalls *c) { calls = c ? *c : engineCalls; }

DcgAuthorisationAccessEntry::~DcgAuthorisationAccessEntry()
{
    delete[] node;
    delete[] user;
    delete[] path;
    delete[] fileName;
    delete[] drive;
    delete[] label;
}

void DcgAuthorisationAccessEntry::cgSetNode(const char *t) { setText(node, t, false); }
void DcgAuthorisationAccessEntry::cgSetUser(const char *t) { setText(user, t, true); }
void DcgAuthorisationAccessEntry::cgSetPath(const char *t) { setText(path, t, true); }
void DcgAuthorisationAccessEntry::cgSetFileName(const char *t) { setText(fileName, t, true); }
void DcgAuthorisationAccessEntry::cgSetDrive(const char *t) { setText(drive, t, false); }
void DcgAuthorisationAccessEntry::cgSetLabel(const char *t) { setText(label, t, false); }

DcgAuthorisationAccess::DcgAuthorisationAccess()
{
    DcgAppState *state = guiAppState();
    session = state ? state->cgGetCurrentSession() : nullptr;
    if (session)
        table = new_CorrSTable(session, ownNode(session));
}

DcgAuthorisationAccess::~DcgAuthorisationAccess()
{
    if (table)
        delete_CorrSTable(table);
}

bool DcgAuthorisationAccess::isDuplicate(const DcgAuthorisationAccessEntry *e) const
{
    for (const std::unique_ptr<DcgAuthorisationAccessEntry> &r : rules) {
        if (r->type == e->type && sameText(r->node, e->node) && sameText(r->user, e->user) && sameText(r->path, e->path) &&
            sameText(r->fileName, e->fileName) && sameText(r->drive, e->drive) && sameText(r->label, e->label))
            return true;
    }
    return false;
}

int DcgAuthorisationAccess::cgAddEntry(DcgAuthorisationAccessEntry *entry, hvBool_t check)
{
    std::unique_ptr<DcgAuthorisationAccessEntry> owned(entry);
    if (!owned)
        return 0;
    if (isDuplicate(entry)) {
        alert(15790);
        return 0;
    }
    if (check && CheckEntry(entry) != 0)
        return 0;
    rules.push_back(std::move(owned));
    return 1;
}

int DcgAuthorisationAccess::cgAddToDeleted(DcgAuthorisationAccessEntry *entry)
{
    removed.emplace_back(entry);
    return 1;
}

int DcgAuthorisationAccess::cgChangeEntry(int i, DcgAuthorisationAccessEntry *entry)
{
    std::unique_ptr<DcgAuthorisationAccessEntry> owned(entry);
    if (!owned)
        return 0;
    if (i < 0 || i >= cgGetEntryCount() || CheckEntry(entry) != 0)
        return 0;
    std::unique_ptr<DcgAuthorisationAccessEntry> &slot = rules[size_t(i)];
    // A rule the server holds is revoked at the next write; one never written just goes.
    if (slot->stored)
        removed.push_back(std::move(slot));
    owned->stored = 0;
    slot = std::move(owned);
    return 1;
}

int DcgAuthorisationAccess::cgDeleteEntry(int i)
{
    if (i < 0 || i >= cgGetEntryCount())
        return 0;
    std::unique_ptr<DcgAuthorisationAccessEntry> old = std::move(rules[size_t(i)]);
    rules.erase(rules.begin() + i);
    if (old->stored)
        removed.push_back(std::move(old));
    return 0;
}

void DcgAuthorisationAccess::MakeFileString(const DcgAuthorisationAccessEntry *e, char *out, size_t size)
{
    std::string s = e->path && e->path[0] ? e->path : gStrOSAnyMatch;
    bool anyPath = s == gStrOSAnyMatch;
    const std::string delim = gStrDirDelimiter;
    // A path read back from the server ends with the delimiter already.
    bool endsWithDelim = s.size() >= delim.size() && s.compare(s.size() - delim.size(), delim.size(), delim) == 0;
    if (!e->fileName || !e->fileName[0]) {
        if (!anyPath)
            s += (endsWithDelim ? "" : delim) + gStrOSAnyMatch;
    } else if (!(anyPath && strcmp(e->fileName, gStrOSAnyMatch) == 0)) {
        if (strncmp(e->fileName, gStrDirDelimiter, delim.size()) != 0 && !endsWithDelim)
            s += delim;
        s += e->fileName;
    }
    snprintf(out, size, "%s", s.c_str());
}

int DcgAuthorisationAccess::CheckEntry(DcgAuthorisationAccessEntry *e)
{
    if (!e->node || !e->node[0]) {
        alert(15796);
        return -1;
    }
    char pattern[FM_PATH_SIZE * 2];
    MakeFileString(e, pattern, sizeof pattern);
    int kind = e->type == 0 ? LIST_KIND_BACKUP : LIST_KIND_ARCHIVE;
    fileSpec_t *spec = nullptr;
    int rc;
    {
        OwnNode own(session);
        rc = calls.validateAccess(session, kind, &spec, table, pattern);
    }
    if (spec)
        fmDeleteFileSpec(spec);
    switch (rc) {
    case LIST_ACCESS_VALID: return 0;
    case LIST_ACCESS_NO_FS: alert(e->type == 0 ? 15791 : 15792); break;
    case LIST_ACCESS_NOTHING: alert(e->type == 0 ? 15794 : 15795); break;
    case LIST_ACCESS_QRY_FAILED: alert(15793); break;
    case LIST_ACCESS_BAD_OPERAND: alert(5082); break;
    default: break;
    }
    return -1;
}

void DcgAuthorisationAccess::addRead(uint32 ruleId, uint8 kind, const char *node, const char *user, fileSpec_t *spec)
{
    auto e = std::make_unique<DcgAuthorisationAccessEntry>();
    std::string fsName, hl = spec->hl ? spec->hl : "", ll = spec->ll ? spec->ll : "";
    const std::string any = gStrOSAnyMatch, delim = gStrDirDelimiter;
    if (spec->fsID == 0) {
        if (hl == any && ll == delim + any) {
            hl = any;
            ll.clear();
        } else {
            hl.clear();
        }
    } else {
        const char *name = calls.fileSpaceName(table, spec->fsID);
        fsName = name ? name : "";
        if (hl == any)
            hl.clear();
        else if (hl == delim)
            hl.clear();
    }
    std::string path = fsName;
    if (fsName == delim && hl.compare(0, delim.size(), delim) == 0)
        path.clear();
    path += hl;
    std::string name = ll.compare(0, delim.size(), delim) == 0 ? ll.substr(delim.size()) : ll;
    e->cgSetNode(node);
    e->cgSetUser(user[0] ? user : anyUserText());
    e->cgSetPath(path.c_str());
    e->cgSetFileName(name.c_str());
    e->type = kind == CU_RULE_ARCHIVE ? 1 : 0;
    e->ruleId = ruleId;
    e->stored = 1;
    cgAddEntry(e.release(), 0);
}

int DcgAuthorisationAccess::cgReadEntries()
{
    if (!session)
        return RC_INVALID_PARM;
    RetCode rc = calls.checkSession(session, 0);
    if (rc)
        return int(rc);
    calls.getTable(table);
    rc = calls.authQry(session);
    if (rc)
        return int(rc);
    fileSpec_t *spec = fmNewFileSpec("", "", "");
    if (!spec)
        return RC_NO_MEMORY;
    char node[68], user[68];
    uint32 ruleId = 0;
    uint8 kind = 0;
    while ((rc = calls.getAuthQryResp(session, &ruleId, &kind, node, sizeof node, user, sizeof user, spec)) == 0)
        addRead(ruleId, kind, node, user, spec);
    fmDeleteFileSpec(spec);
    // The end of the list, or no rules at all; anything else is a failed read.
    return rc == RC_FINISHED || rc == RC_NOTHING_FOUND ? 0 : int(rc);
}

void DcgAuthorisationAccess::show(int rc)
{
    if (GuiPrompts *p = prompts())
        p->alertNLS(uint16(DpsRCMap::ciMap(rc)), 1, nullptr);
}

int DcgAuthorisationAccess::deleteRemoved(int *firstFailure)
{
    size_t kept = 0;
    for (size_t i = 0; i < removed.size(); i++) {
        RetCode rc = calls.authDel(session, removed[i]->ruleId);
        if (rc == 0) {
            removed[i].reset();
            continue;
        }
        show(int(rc));
        if (!*firstFailure)
            *firstFailure = int(rc);
        if (kept != i)
            removed[kept] = std::move(removed[i]);
        kept++;
    }
    removed.resize(kept);
    return *firstFailure;
}

int DcgAuthorisationAccess::cgDeleteList()
{
    if (!session)
        return RC_INVALID_PARM;
    RetCode rc = calls.checkSession(session, 0);
    if (rc)
        return int(rc);
    int first = 0;
    return deleteRemoved(&first);
}

int DcgAuthorisationAccess::cgWriteEntries()
{
    if (!session)
        return RC_INVALID_PARM;
    RetCode rc = calls.checkSession(session, 0);
    if (rc) {
        show(int(rc));
        return int(rc);
    }
    calls.getTable(table);
    int first = 0;
    // Revocations first: a rule deleted and added again unchanged is then granted anew instead of
    // being removed with the old rule's id.
    deleteRemoved(&first);
    for (size_t i = 0; i < rules.size(); i++) {
        DcgAuthorisationAccessEntry *e = rules[i].get();
        if (e->stored)
            continue;
        char pattern[FM_PATH_SIZE * 2];
        MakeFileString(e, pattern, sizeof pattern);
        fileSpec_t *spec = nullptr;
        if (strcmp(pattern, gStrOSAnyMatch) == 0) {
            spec = fmNewFileSpec("", gStrOSAnyMatch, (std::string(gStrDirDelimiter) + gStrOSAnyMatch).c_str());
            if (spec)
                fmSetfsID(spec, 0);
        } else {
            spec = calls.parseRestOperand(pattern, ownNode(session), nullptr, table, session);
        }
        if (!spec) {
            alert(5082);
            if (!first)
                first = 5082;
            continue;
        }
        // The any-user text stands for an empty user, which the server takes as any user.
        if (e->user && strcmp(e->user, anyUserText()) == 0) {
            delete[] e->user;
            e->user = dup("");
        }
        rc = calls.authDef(session, e->type == 0 ? CU_RULE_BACKUP : CU_RULE_ARCHIVE, e->node, e->user ? e->user : "",
                           spec);
        fmDeleteFileSpec(spec);
        if (rc) {
            show(int(rc));
            if (!first)
                first = int(rc);
            continue;
        }
        e->stored = 1;
    }
    return first;
}
