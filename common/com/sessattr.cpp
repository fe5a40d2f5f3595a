// Session attributes by number: typed getters and setters, function maps, event vector, password, key.
#include "common/com/sessattr.h"
#include <cassert>
#include <cstring>
#include "common/nls/nlsinfo.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

// Reads and writes the session control block at sess->scb for callers that name a value by
// attribute number, switching on that number to reach one field. Strings come in two kinds: fixed
// arrays inside the block, written in place, and pool copies kept as offsets that sessAddrOf turns
// back into pointers. The getters for strings, maps, key and password hand out addresses inside
// the session, so these end with the session pool, and the text of a fixed field changes under its
// holder when it is set again. Bitmaps go through the bounds-checked bit helpers of the header.
static const char trSrcFile[] = "sessattr.cpp";

// The literal is joined on so that the assertion message shows it; a literal's address is never
// null, so it does not affect the test.
#define SESS_ASSERT(sess) assert((sess) != nullptr && "sessP != NULL")
// An attribute number the accessor does not take.
#define SESS_UNKNOWN_ID() assert(bFalse)

// Copies value into a fixed field of size bytes, cut to size - 1 characters.
static void sessCopyField(char *field, size_t size, const char *value)
{
    // size must be at least 1, since size - 1 would wrap at zero. With size 65 and a 70-character
    // value, len is 64 and the memset below writes the one byte left, the terminator.
    size_t len = strnlen(value, size - 1);
    memcpy(field, value, len);
    // Clearing the whole tail instead of one byte leaves nothing of a longer earlier value behind,
    // which matters for the password field.
    memset(field + len, 0, size - len);
}

// A pool copy for an offset field; the old copy stays in the pool until the pool goes.
static void sessSetPoolString(Sess_o *sess, intptr_t *field, const char *value)
{
    // Null keeps the present value, so a pool string cannot be unset this way; an empty string
    // does replace it.
    if (value == nullptr)
        return;
    // The offset changes only once the copy exists, so a full pool leaves the old value readable.
    // The caller gets no error; new_SessionObject detects a failed platform copy by testing the
    // offset for 0.
    char *copy = sessPoolStrDup(sess, value);
    if (copy == nullptr) {
        TRACE(TR_SESSION, "sessSetString: no room in the session pool for '%s'.\n", value);
        return;
    }
    *field = sessOffsetOf(sess, copy);
}

char sessGetChar(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    switch (id) {
    case SATTR_MATCHALL: return (char)sess->scb->matchAll;
    case SATTR_MATCHONE: return (char)sess->scb->matchOne;
    default: SESS_UNKNOWN_ID(); return '\0';
    }
}

char *sessGetCharP(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    if (id == SATTR_TEXT)
        return sess->scb->text3;
    SESS_UNKNOWN_ID();
    return nullptr;
}

char *sessGetString(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    sessCB_t *scb = sess->scb;
    switch (id) {
    case SATTR_NODENAME: return static_cast<char *>(sessAddrOf(sess, scb->nodeName));
    case SATTR_LANGUAGE: return static_cast<char *>(sessAddrOf(sess, scb->language));
    case SATTR_PLATFORM: return static_cast<char *>(sessAddrOf(sess, scb->platform));
    case SATTR_OWNER: return scb->owner;
    case SATTR_SERVERADDRESS: return static_cast<char *>(sessAddrOf(sess, scb->serverAddress));
    case SATTR_SERVERTYPE: return scb->serverType;
    case SATTR_SERVERNAME: return scb->serverName;
    case SATTR_SIGNONNAME: return scb->signOnName;
    case SATTR_ACCESSNODE: return scb->accessNode;
    case SATTR_ACCESSOWNER: return scb->accessOwner;
    // Zero bytes are ordinary content of the maps, so their length has to come from
    // SESS_FUNCMAP_SIZE, not from strlen.
    case SATTR_CLIENTMAP: return reinterpret_cast<char *>(scb->clientFuncMap);
    case SATTR_SERVERMAP: return reinterpret_cast<char *>(scb->serverFuncMap);
    default: SESS_UNKNOWN_ID(); return nullptr;
    }
}

void sessSetString(Sess_o *sess, uint8 id, const char *value)
{
    SESS_ASSERT(sess);
    sessCB_t *scb = sess->scb;
    switch (id) {
    case SATTR_NODENAME:
        // A node name also resets the access node, so a caller that wants a different access node
        // has to set it afterwards. The access node is cut to its field, while the pool copy keeps
        // the full length.
        sessSetString(sess, SATTR_ACCESSNODE, value);
        sessSetPoolString(sess, &scb->nodeName, value);
        break;
    case SATTR_LANGUAGE: sessSetPoolString(sess, &scb->language, value); break;
    case SATTR_PLATFORM: sessSetPoolString(sess, &scb->platform, value); break;
    case SATTR_SERVERADDRESS: sessSetPoolString(sess, &scb->serverAddress, value); break;
    case SATTR_OWNER:
        // Null is not accepted here, unlike for the other strings: the nested call would ignore
        // it, but sessCopyField reads the value.
        assert(value != nullptr);
        sessSetString(sess, SATTR_ACCESSOWNER, value);
        sessCopyField(scb->owner, sizeof(scb->owner), value);
        break;
    case SATTR_SERVERTYPE:
    case SATTR_SERVERNAME:
    case SATTR_SIGNONNAME:
    case SATTR_ACCESSNODE:
    case SATTR_ACCESSOWNER: {
        if (value == nullptr)
            break;
        // The getter serves as the map from number to field address. The size chain below must
        // cover the same numbers as the case labels: one added without its own size would fall
        // through to that of accessOwner.
        char *field = sessGetString(sess, id);
        size_t size = id == SATTR_SERVERTYPE ? sizeof(scb->serverType)
                    : id == SATTR_SIGNONNAME ? sizeof(scb->signOnName)
                    : id == SATTR_SERVERNAME ? sizeof(scb->serverName)
                    : id == SATTR_ACCESSNODE ? sizeof(scb->accessNode)
                    : sizeof(scb->accessOwner);
        sessCopyField(field, size, value);
        break;
    }
    default: SESS_UNKNOWN_ID(); break;
    }
}

uint32 sessGetBool(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    sessCB_t *scb = sess->scb;
    switch (id) {
    case SATTR_STOREDPSWD: return scb->storedPassword;
    // Has no case in sessSetBool; sessNewpswdFI writes the field directly from the password
    // record.
    case SATTR_AGENTNEEDED: return scb->agentNeeded;
    case SATTR_TRANSFER: return scb->transferActive;
    case SATTR_SPAREFLAG: return scb->spareFlag;
    case SATTR_LARGEBUFFERS: return scb->largeBuffers;
    case SATTR_NQRFLAG: return scb->nqrFlag;
    case SATTR_RESULT19: return scb->result19;
    case SATTR_NOTIMESTAMPS: return scb->noTimeStamps;
    default: SESS_UNKNOWN_ID(); return bFalse;
    }
}

void sessSetBool(Sess_o *sess, uint8 id, uint32 value)
{
    SESS_ASSERT(sess);
    sessCB_t *scb = sess->scb;
    switch (id) {
    case SATTR_STOREDPSWD: scb->storedPassword = value; break;
    case SATTR_TRANSFER: scb->transferActive = value; break;
    case SATTR_SPAREFLAG: scb->spareFlag = value; break;
    case SATTR_LARGEBUFFERS: scb->largeBuffers = value; break;
    case SATTR_NQRFLAG: scb->nqrFlag = value; break;
    case SATTR_RESULT19: scb->result19 = value; break;
    case SATTR_NOTIMESTAMPS: scb->noTimeStamps = value; break;
    default: SESS_UNKNOWN_ID(); break;
    }
}

// Attributes 21, 20, 11, 13, 14, 15, 16 in the sign-on settings, by number.
static int sessSignOnIndex(uint8 id)
{
    // These slots must match the order in which sessFillSCBsignon writes signOnSettings; the
    // result -1 sends sessGetUint8 on to its own switch.
    switch (id) {
    case SATTR_REGISTRATION: return 0;
    case SATTR_COMPRESSION: return 1;
    case SATTR_SIGNON_B11: return 2;
    case SATTR_ARCHDELETE: return 3;
    case SATTR_BACKDELETE: return 4;
    case SATTR_SIGNON_B14: return 5;
    case SATTR_AUTHENTICATION: return 6;
    default: return -1;
    }
}

uint8 sessGetUint8(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    sessCB_t *scb = sess->scb;
    int settings = sessSignOnIndex(id);
    if (settings >= 0)
        return scb->signOnSettings[settings];
    switch (id) {
    case SATTR_CODESET: return scb->codeSet;
    case SATTR_ADMINSETTING: return scb->adminSetting;
    case SATTR_SERVERID: return scb->serverId;
    case SATTR_SESSIONTYPE: return scb->sessionType;
    case SATTR_SIGNONKIND: return scb->signOnKind;
    case SATTR_AUTHENTICATED: return scb->authenticated;
    case SATTR_ERRORFLAG: return scb->errorFlag;
    case SATTR_STATE: return (uint8)(scb->state & 0xFF);
    case SATTR_SPARESETTING: return scb->spareSetting;
    default: SESS_UNKNOWN_ID(); return 255;
    }
}

void sessSetUint8(Sess_o *sess, uint8 id, uint8 value)
{
    SESS_ASSERT(sess);
    sessCB_t *scb = sess->scb;
    switch (id) {
    case SATTR_CODESET: scb->codeSet = value; break;
    // Slot 6 is the one sessSignOnIndex gives for this number. The other six settings have no
    // single setter here and are filled together by sessFillSCBsignon.
    case SATTR_AUTHENTICATION: scb->signOnSettings[6] = value; break;
    case SATTR_SERVERID: scb->serverId = value; break;
    case SATTR_SESSIONTYPE: scb->sessionType = value; break;
    case SATTR_SIGNONKIND: scb->signOnKind = value; break;
    case SATTR_AUTHENTICATED: scb->authenticated = value; break;
    case SATTR_ERRORFLAG: scb->errorFlag = value; break;
    case SATTR_STATE: scb->state = value; break;
    case SATTR_SPARESETTING: scb->spareSetting = value; break;
    default: SESS_UNKNOWN_ID(); break;
    }
}

uint16 sessGetUint16(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    switch (id) {
    case SATTR_ITEMLIMIT: return sess->scb->itemLimit;
    case SATTR_COMMMETHOD: return sess->scb->commMethod;
    case SATTR_ADMINVALUE: return sess->scb->adminValue;
    default: SESS_UNKNOWN_ID(); return 65535;
    }
}

void sessSetUint16(Sess_o *sess, uint8 id, uint16 value)
{
    SESS_ASSERT(sess);
    switch (id) {
    case SATTR_COMMMETHOD: sess->scb->commMethod = value; break;
    case SATTR_ADMINVALUE: sess->scb->adminValue = value; break;
    default: SESS_UNKNOWN_ID(); break;
    }
}

uint32 sessGetUint32(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    switch (id) {
    // The same number read through sessGetBool gives the transfer flag; here it gives the start
    // time, cut to 32 bits.
    case SATTR_TRANSFER: return (uint32)sess->scb->transferStart.sec;
    case SATTR_DATACONFIRM: return sess->scb->dataConfirm;
    case SATTR_REOPENCOUNT: return sess->scb->reopenCount;
    default: SESS_UNKNOWN_ID(); return 0xFFFFFFFFu;
    }
}

void sessSetUint32(Sess_o *sess, uint8 id, uint32 value)
{
    SESS_ASSERT(sess);
    if (id == SATTR_REOPENCOUNT)
        sess->scb->reopenCount = value;
    else
        SESS_UNKNOWN_ID();
}

nfDate *sessGetDate(nfDate *out, Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    if (id == SATTR_SERVERDATE)
        *out = sess->scb->serverDate;
    else if (id == SATTR_LASTACCESS)
        *out = sess->scb->lastAccess;
    else
        memset(out, 0, sizeof(*out));
    return out;
}

void sessSetDate(Sess_o *sess, uint8 id, nfDate value)
{
    SESS_ASSERT(sess);
    if (id == SATTR_SERVERDATE)
        sess->scb->serverDate = value;
    else if (id == SATTR_LASTACCESS)
        sess->scb->lastAccess = value;
    else
        SESS_UNKNOWN_ID();
}

void *sessGetVoid(Sess_o *sess, uint8 id)
{
    SESS_ASSERT(sess);
    return id == SATTR_SCHEDULERP ? sess->scb->schedulerP : nullptr;
}

void sessSetVoid(Sess_o *sess, uint8 id, void *value)
{
    SESS_ASSERT(sess);
    if (id == SATTR_SCHEDULERP)
        sess->scb->schedulerP = value;
    else
        SESS_UNKNOWN_ID();
}

void sessGetServerLevel(Sess_o *sess, uint16 *version, uint16 *release, uint16 *level,
                        uint16 *sublevel)
{
    SESS_ASSERT(sess);
    const uint16 *l = sess->scb->serverLevel;
    *version = l[0];
    *release = l[1];
    *level = l[2];
    *sublevel = l[3];
}

void sessSetServerLevel(Sess_o *sess, uint16 version, uint16 release, uint16 level,
                        uint16 sublevel)
{
    SESS_ASSERT(sess);
    uint16 *l = sess->scb->serverLevel;
    l[0] = version;
    l[1] = release;
    l[2] = level;
    l[3] = sublevel;
}

uint8 *sessGetSessKey(Sess_o *sess)
{
    SESS_ASSERT(sess);
    return sess->scb->sessKey;
}

void sessSetSessKey(Sess_o *sess, const uint8 *key)
{
    SESS_ASSERT(sess);
    // Copies the full key size whatever the content, so key must be non-null with
    // SESS_SESSKEY_SIZE readable bytes.
    memcpy(sess->scb->sessKey, key, SESS_SESSKEY_SIZE);
}

char *sessGetPasswordAddr(Sess_o *sess)
{
    SESS_ASSERT(sess);
    // The address is writable, and Logon lets the registration callback fill the field through it.
    // Text written that way skips the cutting and upper-casing of sessSetPassword, so the writer
    // has to terminate it.
    return sess->scb->password;
}

void sessSetPassword(Sess_o *sess, const char *password)
{
    SESS_ASSERT(sess);
    char *field = sess->scb->password;
    // Null empties the field just as "" does, but attribute 17 keeps its value; sessClearPassword
    // resets both.
    if (password == nullptr)
        password = "";
    sessCopyField(field, SESS_PASSWORD_SIZE, password);
    nls.StrUpper(field);
}

void sessClearPassword(Sess_o *sess)
{
    SESS_ASSERT(sess);
    hvWipe(sess->scb->password, SESS_PASSWORD_SIZE);
    sess->scb->storedPassword = 0;
}

void sessSetEventVector(Sess_o *sess, const uint8 *data, uint32 size)
{
    SESS_ASSERT(sess);
    // Clearing comes before the size check, so a rejected vector leaves every event off instead of
    // keeping the earlier settings.
    memset(sess->scb->eventVector, 0, SESS_EVENT_VECTOR_SIZE);
    if (size == SESS_EVENT_VECTOR_SIZE && data != nullptr) {
        memcpy(sess->scb->eventVector, data, SESS_EVENT_VECTOR_SIZE);
        return;
    }
    TRACE(TR_SESSION,
          "Unable to set event vector, vector size %d does not agree with passed size %d\n",
          (int)SESS_EVENT_VECTOR_SIZE, (int)size);
}

hvBool_t sessTestEventVector(Sess_o *sess, uint16 event)
{
    SESS_ASSERT(sess);
    if (event < SESS_EVENT_FIRST || event > SESS_EVENT_LAST)
        return bFalse;
    // Event 14010 is bit 10, which is mask 0x20 of byte 1. Event 14999 is bit 999, the lowest bit
    // of byte 124, so the range fills the 125 bytes exactly.
    return sessBitTest(sess->scb->eventVector, SESS_EVENT_VECTOR_SIZE, event - SESS_EVENT_FIRST);
}

void sessCopyFuncMap(Sess_o *sess, const uint8 *map)
{
    SESS_ASSERT(sess);
    memcpy(sess->scb->serverFuncMap, map, SESS_FUNCMAP_SIZE);
}

hvBool_t sessTestFuncMap(Sess_o *sess, uint8 bit)
{
    SESS_ASSERT(sess);
    // Looks at the server's map, while sessResetClientFuncMap changes the client's. Bit 6, for
    // example, is mask 0x02 of byte 0; 128 and above lie outside the 16 bytes and read as clear.
    return sessBitTest(sess->scb->serverFuncMap, SESS_FUNCMAP_SIZE, bit);
}

void sessResetClientFuncMap(Sess_o *sess, uint8 bit)
{
    SESS_ASSERT(sess);
    // Withdraws a capability that new_SessionObject set from its table; no accessor here sets it
    // again.
    sessBitClear(sess->scb->clientFuncMap, SESS_FUNCMAP_SIZE, bit);
}
