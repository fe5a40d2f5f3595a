// SSL objects around the SSL kit: the process-wide object and one object per secure socket.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"
#include "common/unx/psskit.h"

// The process-wide object; its state is the kit table and the kit's set-up block.
struct SslGlobalObj {
    uint32 word;
};

struct SslSocketObj;
struct sslSocketPriv_t {
    sslSocketParms_t *parms;
    void *handle;                      // the kit's
};

struct SslSocketObj {
    // The kit's read or write on the handle: its result, or -50 when that is negative.
    long (*sslSocketRecv)(SslSocketObj *obj, void *buffer, size_t length, int flags);
    long (*sslSocketSend)(SslSocketObj *obj, const void *buffer, size_t length, int flags);
    sslSocketPriv_t *priv;             // inside the same allocation
};

// Sets the kit up: the object, or null (always here: this platform has no kit).
SslGlobalObj *new_SslGlobalObj();
// Ends the kit and frees its set-up block.
void delete_SslGlobalObj();
// Opens the kit's secure socket over a connected socket: the object, or null.
SslSocketObj *new_SslSocketObj(int socket, sslMoveBytes_t recvCallback, sslSendBytes_t sendCallback);
// Closes the kit handle and frees the object; nothing for null.
void delete_SslSocketObj(SslSocketObj *obj);
long sslSocketRecv(SslSocketObj *obj, void *buffer, size_t length, int flags);
long sslSocketSend(SslSocketObj *obj, const void *buffer, size_t length, int flags);

// The keyring file in the installation directory (HVK_DIR; "" for none): a heap copy the
// caller frees, or null.
char *sslKeyringPath(const char *directory);
