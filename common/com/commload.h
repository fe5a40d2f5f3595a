// The method loader and the process-wide set-up and clean-up of the TCP/IP layer.
#pragma once
#include "common/com/commobj.h"

struct SslGlobalObj;

struct tcpPrivGlobalData_t {
    uint32 reserved1;
    uint32 reserved2;
    SslGlobalObj *sslGlobal;           // only for SSL connections
};

struct tcpGlobalData_t {
    uint32 initResult;                 // cleared by TcpInit, then kept as the last socket error
    tcpPrivGlobalData_t *priv;
};

extern tcpGlobalData_t tcpGlobalData;

// Links the private data on the first call; method 13 also needs the SSL global object.
// 0, or -50 when that cannot be made.
RetCode psTcpInit(tcpGlobalData_t *global, uint32 method);
// Clears the second reserved word and deletes the SSL global object, if any: 0.
RetCode psTcpEnd(tcpGlobalData_t *global);

// commLoad (declared with the generic routines): method 1 gets the TCP/IP routines, registers
// its end routine and, on the method's first load in the process, runs its init; any other
// method leaves the table empty and gives 156.
