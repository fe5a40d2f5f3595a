// The client option values that point a session at a stand-in server on loopback.
#pragma once
#include <cstdio>
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/opt/optobj.h"

namespace tcli {

// TCP/IP to 127.0.0.1:port as node, the password given as if typed at the prompt.
inline void pointAtServer(clientOptions *v, int port, const char *node, const char *password)
{
    snprintf(v->tcpserveraddress, sizeof(v->tcpserveraddress), "127.0.0.1");
    v->commmethod = COMM_TCPIP;
    v->passwordaccess = SESS_PASSWORD_PROMPT;
    v->tcpport = port;
    snprintf(v->nodeName, sizeof(v->nodeName), "%s", node);
    snprintf(v->curVerifier, sizeof(v->curVerifier), "%s", password);
}

}  // namespace tcli
