// The communication object: generic vector, method table, option block and the method end routines.
#pragma once
#include <cstdint>
#include "common/ut/hvtypes.h"

struct Sess_o;
struct clientOptions;
struct commObj;

// Communication method numbers (COMMMETHOD).
enum {
    COMM_TCPIP = 1, COMM_CPIC = 6, COMM_IPXSPX = 7, COMM_NETBIOS = 8, COMM_NAMEDPIPE = 9,
    COMM_SHM = 11, COMM_TCPIP_ALT = 12, COMM_TCPIP_SSL = 13
};
#define COMM_TERM_ENTRIES 15           // end routines by method number; 1 to 14 used
#define COMM_PRIV_SIZE 1024            // method-private area
#define COMM_INFO_SIZE 164
#define COMM_VALUE_SIZE 65             // room a get-value output must have

// Option blocks of the methods, one shape per method over the same 164 bytes. Texts are
// NUL-padded fields of their width.
struct commTcpInfo_t {
    uint32 serverPort;                 // TCPPORT
    uint32 clientPort;                 // TCPCLIENTPORT
    char   clientAddress[65];          // TCPCLIENTADDRESS
    char   name[8];                    // ICSSNAME
    char   serverAddress[65];          // TCPSERVERADDRESS
    uint32 windowSize;                 // TCPWINDOWSIZE
    uint32 buffSize;                   // TCPBUFFSIZE
    uint32 debug;                      // TCPDEBUG
    uint32 noDelay;                    // TCPNODELAY
};
struct commCpicInfo_t {
    char   symbolicDestination[9];
    char   partnerLuName[18];
    char   tpName[65];
    char   modeName[9];
    uint32 buffSize;
};
struct commIpxInfo_t {
    char   socketText[4];
    char   serverAddress[20];
    uint8  network[4];
    uint8  node[6];
    uint8  socket1;
    uint8  socket2;
    uint32 buffSize;
};
struct commNbInfo_t {
    char   name[17];
    char   serverName[17];
    uint32 buffSize;
    uint32 timeout;
    uint32 lanAdapter;
};
struct commNpInfo_t {
    char   pipeName[64];
};
struct commShmInfo_t {
    char   queueName[32];
    uint32 port;
};
union commInfo {
    commTcpInfo_t  tcp;
    commCpicInfo_t cpic;
    commIpxInfo_t  ipx;
    commNbInfo_t   nb;
    commNpInfo_t   np;
    commShmInfo_t  shm;
    uint8          bytes[COMM_INFO_SIZE];
};
static_assert(sizeof(commTcpInfo_t) == COMM_INFO_SIZE, "the TCP/IP block fills the option block");
static_assert(sizeof(commInfo) == COMM_INFO_SIZE, "option block is 164 bytes");

// The routines a method installs (commLoad). Results are the method's: 0 success, the
// connection failures -50, -53, -58 travel as negative values in the unsigned code.
struct commMethods_t {
    RetCode (*init)(commObj *obj);
    RetCode (*open)(commObj *obj);
    RetCode (*read)(commObj *obj, uint8 *buffer, uint32 length);     // exactly length bytes
    // What the connection has, up to length: the count (0 or less on failure); a flush failure
    // goes to *rc.
    int32   (*readAvailable)(commObj *obj, uint8 *buffer, uint32 length, RetCode *rc);
    RetCode (*write)(commObj *obj, const uint8 *buffer, uint32 length);
    RetCode (*flush)(commObj *obj);
    RetCode (*close)(commObj *obj);
    void    (*abort)(commObj *obj);
    RetCode (*end)(commObj *obj);                                     // process end; obj unused
    RetCode (*initInbound)(commObj *obj);
    RetCode (*acceptInbound)(commObj *listenObj, commObj *newObj, int nonBlocking);
    RetCode (*terminateInbound)(commObj *obj);
    // A connection value as text into out (COMM_VALUE_SIZE bytes): 1, or 0 for an unknown one.
    int     (*getValue)(commObj *obj, uint8 selector, char *out);
    void    (*loadCommObjOptions)(commObj *obj, const commInfo *block);
    // One option-block field by index: 1, or 0 for an index out of range. Numbers are uint32
    // words; texts are copied at most their field's width.
    int     (*setCommObjOption)(commObj *obj, uint8 index, const void *value);
    int     (*getCommObjOption)(commObj *obj, uint8 index, void *out);
    int32   (*getLastError)(commObj *obj);
    // Bytes already received and not yet read, which a read takes without waiting: their count,
    // the first length of them copied to copy (nothing consumed). 0 when nothing is held. The
    // socket is asked, without waiting, only for what the copy still lacks.
    int32   (*held)(commObj *obj, uint8 *copy, uint32 length);
    // Bytes the system has received for the connection beyond those held, which a read also
    // takes without waiting. 0 when there are none or the method cannot tell.
    int32   (*queued)(commObj *obj);
};

// The generic vector the session calls; each forwards to the method table.
struct commFuncs_t {
    RetCode (*commLoad)(commObj *obj, uint32 method);
    RetCode (*commInit)(commObj *obj);
    RetCode (*commOpen)(commObj *obj);
    RetCode (*commRead)(commObj *obj, uint8 *buffer, uint32 length);
    int32   (*commReadAvailable)(commObj *obj, uint8 *buffer, uint32 length, RetCode *rc);
    RetCode (*commWrite)(commObj *obj, const uint8 *buffer, uint32 length);
    RetCode (*commFlush)(commObj *obj);
    RetCode (*commClose)(commObj *obj);
    void    (*commAbort)(commObj *obj);
    RetCode (*commTerminate)(commObj *obj);
    RetCode (*commInitInbound)(commObj *obj);
    RetCode (*commAcceptInbound)(commObj *listenObj, commObj *newObj, int nonBlocking);
    RetCode (*commTerminateInbound)(commObj *obj);
    int     (*commGetValue)(commObj *obj, uint32 selector, char *out);
    void    (*commLoadCommOptions)(commObj *obj, const commInfo *block);
    int     (*commSetCommOption)(commObj *obj, uint32 index, const void *value);
    int     (*commGetCommOption)(commObj *obj, uint32 index, void *out);
    int32   (*commGetLastError)(commObj *obj);
    int32   (*commHeld)(commObj *obj, uint8 *copy, uint32 length);
    int32   (*commQueued)(commObj *obj);
};

// One connection (or listener). Lives in a memory pool and goes with it. The vector and the
// method table hold this process's addresses: a process that maps the object from another
// refills them (commNewCommLoad, commLoad).
struct commObj {
    alignas(8) uint8 priv[COMM_PRIV_SIZE];    // the method's connection state (pools align to 8)
    Sess_o *sess;                             // owner, or null (the acceptor's listener)
    commFuncs_t func;
    commMethods_t meth;
    // The option block: its address when there is no owner; else its distance from this
    // object (0 = none), the same in every process that maps the owner's pool.
    intptr_t infoRef;
    uint32 method;
    uint32 poolHandle;
    int32 lastSockErr;
};

// Object and option block from pool, both cleared: the object, or null.
commObj *commNewCommMethod(int pool, Sess_o *session);
// Clears the method table and fills the generic vector.
void commNewCommLoad(commObj *obj);
// Nothing to free singly: 0.
RetCode commDestroyCommMethod();
// The method-private area and the option block of src into dst.
void commCopyComm(commObj *src, commObj *dst);
commInfo *commGetCommInfo(commObj *obj);
void commSetSessPtr(commObj *obj, Sess_o *session);
// The communication layer's lock: nothing to do, the system has no threads.
void commMutexInit();
void commMutexDestroy();

// The generic routines. Without a method routine: open, read, write and flush give 156 (never
// success for nothing done); init, close, terminate, the inbound routines and the last error
// give 0; read-available -1 (and -1 in *rc); get-value and the option routines 1; abort and
// load-options do nothing.
RetCode commLoad(commObj *obj, uint32 method);   // in commload.cpp
RetCode commInit(commObj *obj);
RetCode commOpen(commObj *obj);
RetCode commRead(commObj *obj, uint8 *buffer, uint32 length);
int32   commReadAvailable(commObj *obj, uint8 *buffer, uint32 length, RetCode *rc);
RetCode commWrite(commObj *obj, const uint8 *buffer, uint32 length);
RetCode commFlush(commObj *obj);
RetCode commClose(commObj *obj);
void    commAbort(commObj *obj);
RetCode commTerminate(commObj *obj);
RetCode commInitInbound(commObj *obj);
RetCode commAcceptInbound(commObj *listenObj, commObj *newObj, int nonBlocking);
RetCode commTerminateInbound(commObj *obj);
int     commGetValue(commObj *obj, uint32 selector, char *out);
void    commLoadCommOptions(commObj *obj, const commInfo *block);
int     commSetCommOption(commObj *obj, uint32 index, const void *value);
int     commGetCommOption(commObj *obj, uint32 index, void *out);
int32   commGetLastError(commObj *obj);
// 0 for a method that holds nothing it received.
int32   commHeld(commObj *obj, uint8 *copy, uint32 length);
int32   commQueued(commObj *obj);

// Process-wide end routines by method number.
typedef RetCode (*commEndRoutine_t)(commObj *obj);
extern commEndRoutine_t commTerminateFunctionTable[COMM_TERM_ENTRIES];
void initGlobalTerminateTable();
// 1 when the object's end routine became its method's entry (first load of the method in the
// process), else 0.
int  commInstallTermFunction(commObj *obj);
// Runs every stored end routine once and clears its entry.
void commGlobalTerminate();

// Option blocks.
uint32 sizeofCommInfo();
// The object's option block from the option values for method: 0, or 156 for a method without
// option loaders (the block is then left as it was).
RetCode setCommInfo(commObj *obj, const clientOptions *options, uint32 method);
