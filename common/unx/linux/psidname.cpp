// User and group names of ids: the system lookup, the single lookup and the id-name cache with its two LRU rings.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "psidname.cpp";

// Directory services may answer with large records: the buffer grows up to this.
enum { ID_LOOKUP_START = 1024, ID_LOOKUP_MAX = 1024 * 1024 };

static RetCode systemIdLookup(int kind, uint32 id, char **nameOut)
{
    long hint = sysconf(kind == PS_ID_USER ? _SC_GETPW_R_SIZE_MAX : _SC_GETGR_R_SIZE_MAX);
    size_t size = hint > ID_LOOKUP_START ? (size_t)hint : (size_t)ID_LOOKUP_START;
    for (;;) {
        char *buf = static_cast<char *>(HV_MALLOC((int32)size));
        if (buf == nullptr)
            return RC_NO_MEMORY;
        const char *name = nullptr;
        int rc;
        if (kind == PS_ID_USER) {
            struct passwd pw, *res = nullptr;
            rc = getpwuid_r((uid_t)id, &pw, buf, size, &res);
            if (rc == 0 && res != nullptr)
                name = res->pw_name;
        } else {
            struct group gr, *res = nullptr;
            rc = getgrgid_r((gid_t)id, &gr, buf, size, &res);
            if (rc == 0 && res != nullptr)
                name = res->gr_name;
        }
        if (rc == ERANGE && size < ID_LOOKUP_MAX) {
            HV_FREE(buf);
            size *= 2;
            continue;
        }
        RetCode result = RC_FILE_NOT_FOUND;
        if (name != nullptr) {
            *nameOut = HV_STRDUP(name);
            result = *nameOut != nullptr ? RC_OK : RC_NO_MEMORY;
        }
        HV_FREE(buf);
        return result;
    }
}

static psIdLookup_t idLookup = systemIdLookup;

void psSetIdLookup(psIdLookup_t lookup)
{
    idLookup = lookup ? lookup : systemIdLookup;
}

// The name of id as a heap text: the system's, or the id in decimal. Null without memory.
static char *lookUpName(int kind, uint32 id)
{
    char *name = nullptr;
    RetCode rc = idLookup(kind, id, &name);
    if (rc == RC_OK)
        return name;
    if (rc == RC_NO_MEMORY)
        return nullptr;
    char number[16];
    snprintf(number, sizeof number, "%u", id);
    return HV_STRDUP(number);
}

static RetCode copyName(const char *name, char *out, size_t outSize)
{
    size_t n = strlen(name);
    if (n >= outSize) {
        out[0] = '\0';
        return RC_NAME_TOO_LONG;
    }
    memcpy(out, name, n + 1);
    return RC_OK;
}

RetCode GetSingleIDName(uint32 id, char *out, size_t outSize, int kind)
{
    if (out == nullptr || outSize == 0 || (kind != PS_ID_USER && kind != PS_ID_GROUP))
        return RC_INVALID_PARM;
    char *name = lookUpName(kind, id);
    if (name == nullptr)
        return RC_NO_MEMORY;
    RetCode rc = copyName(name, out, outSize);
    HV_FREE(name);
    return rc;
}

// ---------------------------------------------------------------- the cache

// Puts e in front of the current head and makes it the head: the ring's order is that of use,
// so the entry before the head is always the one used longest ago.
static void makeHead(idEntry_t **head, idEntry_t *e)
{
    idEntry_t *h = *head;
    if (h == e)
        return;
    e->prev->next = e->next;
    e->next->prev = e->prev;
    e->next = h;
    e->prev = h->prev;
    h->prev->next = e;
    h->prev = e;
    *head = e;
}

static idEntry_t *findInRing(idEntry_t *head, uint32 id)
{
    if (head == nullptr)
        return nullptr;
    idEntry_t *e = head;
    do {
        if (e->name != nullptr && e->id == id)
            return e;
        e = e->next;
    } while (e != head);
    return nullptr;
}

// The entry that receives a new id: a new one while the ring has room, else the least recently
// used one, emptied. Either becomes the head. Null without memory.
static idEntry_t *claimEntry(idEntry_t **head, uint32 *count)
{
    if (*head != nullptr && *count >= ID_CACHE_MAX) {
        idEntry_t *lru = (*head)->prev;
        *head = lru;
        if (lru->name != nullptr) {
            HV_FREE(lru->name);
            lru->name = nullptr;
        }
        return lru;
    }
    idEntry_t *e = static_cast<idEntry_t *>(HV_CALLOC(1, (int32)sizeof(idEntry_t)));
    if (e == nullptr)
        return nullptr;
    if (*head == nullptr) {
        e->prev = e->next = e;
    } else {
        idEntry_t *h = *head;
        e->next = h;
        e->prev = h->prev;
        h->prev->next = e;
        h->prev = e;
    }
    *head = e;
    (*count)++;
    return e;
}

static RetCode idObjGetName(idObject *obj, uint32 id, char *out, size_t outSize, int kind)
{
    if (out == nullptr || outSize == 0 || (kind != PS_ID_USER && kind != PS_ID_GROUP))
        return RC_INVALID_PARM;
    idPrivate_t *p = obj->priv;
    idEntry_t **head = kind == PS_ID_USER ? &p->users : &p->groups;
    uint32 *count = kind == PS_ID_USER ? &p->numUsers : &p->numGroups;

    idEntry_t *e = findInRing(*head, id);
    if (e != nullptr) {
        makeHead(head, e);
        return copyName(e->name, out, outSize);
    }
    e = claimEntry(head, count);
    if (e == nullptr)
        return RC_NO_MEMORY;
    e->id = id;
    e->name = lookUpName(kind, id);
    if (e->name == nullptr)
        return RC_NO_MEMORY;
    return copyName(e->name, out, outSize);
}

idObject *new_idObject()
{
    idObject *obj = static_cast<idObject *>(HV_CALLOC(1, (int32)sizeof(idObject)));
    if (obj == nullptr)
        return nullptr;
    obj->priv = static_cast<idPrivate_t *>(HV_CALLOC(1, (int32)sizeof(idPrivate_t)));
    if (obj->priv == nullptr) {
        HV_FREE(obj);
        return nullptr;
    }
    obj->idObjGetName = idObjGetName;
    return obj;
}

static void freeRing(idEntry_t *head)
{
    if (head == nullptr)
        return;
    head->prev->next = nullptr;
    while (head != nullptr) {
        idEntry_t *next = head->next;
        if (head->name != nullptr)
            HV_FREE(head->name);
        HV_FREE(head);
        head = next;
    }
}

void delete_idObject(idObject *obj)
{
    if (obj == nullptr)
        return;
    freeRing(obj->priv->users);
    freeRing(obj->priv->groups);
    HV_FREE(obj->priv);
    HV_FREE(obj);
}
