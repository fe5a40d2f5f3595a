// SSL objects around the SSL kit: set-up with the keyring, secure sockets, their reads and writes.
#include "common/com/commssl.h"
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"

// Wraps the SSL kit in one process-wide object and one object per secure socket. new_SslGlobalObj
// fills the kit's function table, builds the set-up block with the keyring path and runs the kit's
// init; new_SslSocketObj then opens a kit handle over a connected socket, and reads and writes go
// through that handle. All of them share the static sslKit, whose set-up block each socket's
// parameters point to, so secure sockets should be deleted before the global object is deleted or
// set up again.
static const char trSrcFile[] = "commssl.cpp";

#define SSL_KEYRING_FILE "certkey.kyr"
#define SSL_SESSION_TIMEOUT 100
#define SSL_COMM_FAILED (-50L)

// Handed out by address and never allocated, so callers must not free it.
static SslGlobalObj sslGlobal;
// Process-wide: cleared before each set-up; its set-up block is the only memory it points to.
static sslKitTable_t sslKit;

char *sslKeyringPath(const char *directory)
{
    if (directory == nullptr)
        directory = "";
    size_t dl = strlen(directory);
    // True when a separator has to be added: the directory is not empty and does not end in one.
    // An empty directory gives the bare file name, relative to the current directory.
    bool slash = dl > 0 && directory[dl - 1] != '/';
    // sizeof counts the ending NUL: "/opt/hv" needs 7 + 1 + 12 = 20 bytes, and "/opt/hv/" needs 8
    // + 0 + 12 = 20 as well.
    size_t size = dl + (slash ? 1 : 0) + sizeof(SSL_KEYRING_FILE);
    char *path = static_cast<char *>(HV_MALLOC((int32)size));
    if (path == nullptr)
        return nullptr;
    memcpy(path, directory, dl);
    size_t at = dl;
    if (slash)
        path[at++] = '/';
    memcpy(path + at, SSL_KEYRING_FILE, sizeof(SSL_KEYRING_FILE));
    return path;
}

// The log line of a kit set-up failure.
static void logKitInitError(int rc, const char *path)
{
    // Only the default case prints the code itself, so a result without a case of its own, such as
    // 7, can still be told from the log.
    switch (rc) {
    case 1:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "new_SslGlobalObj(): An I/O error occurred whilereading keyring file '%s'.\n", path);
        break;
    case 2:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Error opening keyring file '%s'.\n",
                    path);
        break;
    case 3:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "new_SslGlobalObj(): The format for keyring file '%s' is invalid.\n", path);
        break;
    case 4:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "new_SslGlobalObj(): The password for keyring file '%s' is in invalid.\n", path);
        break;
    case 5:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "new_SslGlobalObj(): Malloc was not nvalidfor skitInitData.\n");
        break;
    case 9:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "new_SslGlobalObj(): The certificate contained in keyring file '%s' has an invalid "
                    "distinguished name.\n",
                    path);
        break;
    case 100:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Error initializing cipher specs.\n");
        break;
    case 101:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Keyring file %s not found.\n", path);
        break;
    case 102:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Invalid handshake type.\n");
        break;
    case 103:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Invalid V2 timeout value.\n");
        break;
    case 104:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Invalid V3 timeout value.\n");
        break;
    case 105:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "new_SslGlobalObj(): The certificate contained in keyring file '%s' has expired.\n", path);
        break;
    default:
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "An error occurred while processing keyring file '%s'. RC = %d\n", path, rc);
        break;
    }
}

// Frees the path before the block that holds it, then clears the pointer, so a second call does
// nothing. The cipher text is a literal and is not freed.
static void freeGlobalParms()
{
    if (sslKit.globalParms != nullptr) {
        if (sslKit.globalParms->keyringPath != nullptr)
            HV_FREE(sslKit.globalParms->keyringPath);
        HV_FREE(sslKit.globalParms);
        sslKit.globalParms = nullptr;
    }
}

SslGlobalObj *new_SslGlobalObj()
{
    memset(&sslGlobal, 0, sizeof(sslGlobal));
    // Must come before the memset below, which would wipe the only pointer to the block of an
    // earlier set-up.
    freeGlobalParms();
    memset(&sslKit, 0, sizeof(sslKit));
    // A table without an init function counts as no kit. Nothing has been allocated yet, so there
    // is nothing to free.
    if (psSkitInit(&sslKit) != 0 || sslKit.init == nullptr)
        return nullptr;

    sslGlobalParms_t *parms = static_cast<sslGlobalParms_t *>(HV_CALLOC(1, (int32)sizeof(sslGlobalParms_t)));
    if (parms == nullptr) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Unable to allocate %d bytes of memory.\n",
                    (int)sizeof(sslGlobalParms_t));
        return nullptr;
    }
    const clientOptions *opts = optGetThreadOptionP();
    const char *dir = opts ? opts->hv_dir : "";
    char *path = sslKeyringPath(dir);
    if (path == nullptr) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslGlobalObj(): Unable to allocate %d bytes of memory.\n",
                    (int)(strnlen(dir, sizeof(opts->hv_dir)) + sizeof(SSL_KEYRING_FILE) + 1));
        HV_FREE(parms);
        return nullptr;
    }
    TRACE(TR_COMM, "new_SslGlobalObj(): Using keyring file '%s'.\n", path);

    parms->cipherTypes = "ALL";
    parms->keyringPath = path;
    parms->keyringPassword = nullptr;   // an installation setting; the system has none built in
    parms->v2Timeout = SSL_SESSION_TIMEOUT;
    parms->v3Timeout = SSL_SESSION_TIMEOUT;
    // From here the table owns the block and the path: freeGlobalParms releases both, after a
    // failed init as well as at the end.
    sslKit.globalParms = parms;

    int rc = sslKit.init(parms);
    if (rc == 0)
        return &sslGlobal;
    // Logged before the block is freed, because path belongs to it and the message prints it.
    logKitInitError(rc, path);
    freeGlobalParms();
    return nullptr;
}

void delete_SslGlobalObj()
{
    // The kit is ended first, since init was given the block that is freed next.
    psSkitTerm();
    freeGlobalParms();
}

SslSocketObj *new_SslSocketObj(int socket, sslMoveBytes_t recvCallback, sslSendBytes_t sendCallback)
{
    // One allocation holds the object and, right behind it, its private part, so a single
    // HV_FREE(obj) releases both. The parameters are a separate block.
    SslSocketObj *obj =
        static_cast<SslSocketObj *>(HV_MALLOC((int32)(sizeof(SslSocketObj) + sizeof(sslSocketPriv_t))));
    if (obj == nullptr)
        return nullptr;
    obj->sslSocketRecv = sslSocketRecv;
    obj->sslSocketSend = sslSocketSend;
    obj->priv = reinterpret_cast<sslSocketPriv_t *>(obj + 1);
    obj->priv->handle = nullptr;

    sslSocketParms_t *parms = static_cast<sslSocketParms_t *>(HV_CALLOC(1, (int32)sizeof(sslSocketParms_t)));
    if (parms == nullptr) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslSocketObj(): Unable to allocate %d bytes of memory.\n",
                    (int)sizeof(sslSocketParms_t));
        HV_FREE(obj);
        return nullptr;
    }
    parms->socket = socket;
    parms->one = 1;
    parms->keyLabel = nullptr;
    parms->zero = 0;
    parms->v2Ciphers = "24";
    parms->v3Ciphers = "030609";
    parms->recvCallback = recvCallback;
    parms->sendCallback = sendCallback;
    // Borrowed from the kit table: deleting the socket object frees its parameters but not this
    // block. It is null when no set-up has succeeded.
    parms->globalParms = sslKit.globalParms;
    parms->error = 0;
    obj->priv->parms = parms;

    if (sslKit.open != nullptr)
        obj->priv->handle = sslKit.open(parms);
    else
        parms->error = -1;   // no kit was set up
    // The error field, set to 0 above, decides success rather than the handle. A failure frees
    // both allocations, so the caller gets null and has nothing to clean up.
    if (parms->error != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "new_SslSocketObj(): Error %d obtaining sslhandle.\n",
                    (int)parms->error);
        HV_FREE(parms);
        HV_FREE(obj);
        return nullptr;
    }
    return obj;
}

void delete_SslSocketObj(SslSocketObj *obj)
{
    if (obj == nullptr)
        return;
    // The handle is closed while the parameters it was opened with still exist. The connected
    // socket itself is not closed here by this code.
    if (obj->priv->handle != nullptr && sslKit.close != nullptr)
        sslKit.close(obj->priv->handle);
    HV_FREE(obj->priv->parms);
    HV_FREE(obj);
}

long sslSocketRecv(SslSocketObj *obj, void *buffer, size_t length, int flags)
{
    (void)flags;
    // A kit without a read function is treated like a read that gave -1. A result of 0 is passed
    // on unchanged; only negative ones become -50, and the kit's own code is then found in the log
    // alone.
    long n = sslKit.read ? sslKit.read(obj->priv->handle, buffer, length) : -1;
    if (n < 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "sslSocketRead(): Error %d reading data.\n", (int)n);
        return SSL_COMM_FAILED;
    }
    return n;
}

long sslSocketSend(SslSocketObj *obj, const void *buffer, size_t length, int flags)
{
    (void)flags;
    // May return fewer bytes than length if the kit does: nothing is repeated here, so the caller
    // has to check the count.
    long n = sslKit.write ? sslKit.write(obj->priv->handle, buffer, length) : -1;
    if (n < 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "sslSocketWrite(): Error %d writing data.\n", (int)n);
        return SSL_COMM_FAILED;
    }
    return n;
}
