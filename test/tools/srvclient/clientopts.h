// The client option values that point a session at a stand-in server on loopback, and the file
// space a test registers there.
#pragma once
#include <cstdio>
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/cu/cufs.h"
#include "common/opt/optobj.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"

namespace tcli {

// The login hook of a test program whose password comes from the options: a password prompt
// finds none, every other request is done and nothing is asked.
inline uint32 noPromptLogin(uint16 request, loginStruct_t *)
{
    return request == LOGIN_REQ_PASSWORD ? (uint32)RC_AUTH_FAILURE : 0u;
}

// Registers that hook as the test program's host record.
inline void installNoPromptHost()
{
    static const hvHost_t host = {nullptr, noPromptLogin, nullptr, nullptr, nullptr};
    hvSetHost(&host);
}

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

// Registers file space fs (EXT4, 16 GiB, 1 GiB used) and reads its id back, the whole answer
// read so the session stays in step: 0 or the first failing verb's code.
inline RetCode addFileSpace(Sess_o *sess, const char *fs, uint32 *fsID)
{
    char type[] = "EXT4";
    const uint8 info[8] = {0};
    RetCode rc = cuFSAdd(sess, fs, type, info, sizeof(info), '/', 0, 1ull << 34, 1ull << 30);
    if (rc == 0)
        rc = cuFSQry(sess, nullptr, fs);
    char name[1025];
    if (rc == 0)
        rc = cuGetFSQryResp(sess, name, sizeof(name), fsID, nullptr, 0, nullptr, 0, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
    while (rc == 0 && cuGetFSQryResp(sess, name, sizeof(name), nullptr, nullptr, 0, nullptr, 0,
                                     nullptr, nullptr, nullptr, nullptr, nullptr) == 0) {
    }
    return rc;
}

}  // namespace tcli
