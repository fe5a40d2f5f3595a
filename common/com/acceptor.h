// The acceptor: listens for the server's connections in prompted scheduling and accepts them.
#pragma once
#include "common/com/commobj.h"

struct AcceptorObj;

struct acceptorPriv_t {
    commObj *listenObj;                // without an owning session
    uint32 word1;                      // the caller's; not used
    uint32 word2;
    int pool;
    uint16 method;
    int nonBlocking;                   // passed to every accept
    const clientOptions *optP;
};

struct AcceptorObj {
    // Loads the method and opens the listening socket, from block when given, else from the
    // option values: 0 or the error.
    RetCode (*acceptorInit)(AcceptorObj *acceptor, const commInfo *block);
    // Waits for one server connection into connection (a loaded communication object): 0,
    // 101 the user quit, 102, -50.
    RetCode (*acceptOne)(AcceptorObj *acceptor, commObj *connection);
    RetCode (*acceptorTerm)(AcceptorObj *acceptor);
    // Selector 1 (client address) or 2 (listening port) as text into out (COMM_VALUE_SIZE
    // bytes): the communication object's answer; any other selector 0 and nothing written.
    int     (*acceptorGetValue)(AcceptorObj *acceptor, uint32 selector, char *out);
    acceptorPriv_t *priv;              // inside the same allocation
};

// The object with its pool and listening communication object, or null.
AcceptorObj *new_AcceptorObj(uint32 word1, uint32 word2, uint16 method, int nonBlocking,
                             const clientOptions *options);
// Destroys the pool and frees the object; nothing for null. The listening socket must have been
// closed (acceptorTerm) first.
void delete_AcceptorObj(AcceptorObj *acceptor);

RetCode acceptorInit(AcceptorObj *acceptor, const commInfo *block);
RetCode acceptOne(AcceptorObj *acceptor, commObj *connection);
RetCode acceptorTerm(AcceptorObj *acceptor);
int     acceptorGetValue(AcceptorObj *acceptor, uint32 selector, char *out);
