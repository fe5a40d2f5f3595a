// The SSL kit's entry-point table and the platform hooks that fill and end it.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Set-up block the kit's initialise entry is given.
struct sslGlobalParms_t {
    const char *cipherTypes;           // "ALL"
    char *keyringPath;
    const char *keyringPassword;       // never traced or logged
    int32 v2Timeout;                   // seconds
    int32 v3Timeout;
};

typedef long (*sslMoveBytes_t)(int socket, void *buffer, size_t length, int flags);
typedef long (*sslSendBytes_t)(int socket, const void *buffer, size_t length, int flags);

// Block the kit's open entry is given for one connected socket.
struct sslSocketParms_t {
    int32 socket;
    int32 one;                         // always 1
    const char *keyLabel;              // nothing sets one
    int32 zero;
    const char *v2Ciphers;             // "24"
    const char *v3Ciphers;             // "030609"
    sslMoveBytes_t recvCallback;
    sslSendBytes_t sendCallback;
    void *unset1;
    void *unset2;
    int32 error;                       // the kit's error number, cleared before the call
    void *unset3;
    sslGlobalParms_t *globalParms;
};

// The kit's five entry points and its set-up block.
struct sslKitTable_t {
    int   (*init)(sslGlobalParms_t *parms);         // 0 or a kit error number
    void *(*open)(sslSocketParms_t *parms);         // a handle; an error goes to parms->error
    long  (*read)(void *handle, void *buffer, size_t length);
    long  (*write)(void *handle, const void *buffer, size_t length);
    int   (*close)(void *handle);
    sslGlobalParms_t *globalParms;
};

// Fills the kit table. This platform has no kit: the entries stay empty and the result is -1.
int psSkitInit(sslKitTable_t *kit);
// Ends the kit: 0.
int psSkitTerm();

// The hooks psSkitInit and psSkitTerm run; a test puts a kit of its own in place. Null puts
// the platform's back. The table is copied.
struct psSkitHooks_t {
    int (*init)(sslKitTable_t *kit);
    int (*term)();
};
void psSetSkitHooks(const psSkitHooks_t *hooks);
