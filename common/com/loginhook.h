// The login hook gsLoginCallback: its request codes, status sub-codes and the request block loginStruct_t.
#pragma once
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"
#include "common/ut/hvrc.h"

// Request codes of the hook.
enum {
    LOGIN_REQ_LOGIN = 1,               // node name and, with PASSWORDACCESS prompt, the password
    LOGIN_REQ_EXPIRED = 2,             // the password has expired: a new one
    LOGIN_REQ_PASSWORD = 3,            // a password is needed
    LOGIN_REQ_CHANGE = 4,              // change the password
    LOGIN_REQ_REGISTER = 5,            // open registration (or an administrator's retry)
    LOGIN_REQ_STATUS = 6,              // status report with a sub-code
    LOGIN_REQ_SUCCESS = 7,             // login successful
    LOGIN_REQ_CONNINFO = 8             // connection information
};

// Sub-codes of the status report (request 6).
enum {
    LOGIN_SC_NO_REGISTER = 1,          // this process may not register nodes
    LOGIN_SC_REGISTER_FAILED = 2,
    LOGIN_SC_NOT_CHANGED = 4,
    LOGIN_SC_CHANGED = 5,
    LOGIN_SC_CHANGED_NO_AUTH = 6,      // changed while authentication is off
    LOGIN_SC_CONNECTING = 7,
    LOGIN_SC_REFUSED = 10,             // the server refused the password
    LOGIN_SC_NOT_ALLOWED = 13,         // this user may not change this node's password
    LOGIN_SC_FILE_WRITE = 14           // the stored-password file could not be written (insert: its name)
};

// Hook answers besides 0 (done, buffers filled).
enum { LOGIN_CANCELLED = (int)RC_USER_QUIT };

// Buffer sizes the session hands to the hook.
enum { LOGIN_NAME_SIZE = 65, LOGIN_PASSWORD_SIZE = 65, LOGIN_CONTACT_SIZE = 256 };

// The request block, zeroed before use; the request code selects the member. Pointers are the
// caller's buffers, which the hook fills in place and must leave terminated within their size.
struct loginStruct_t {
    union {
        struct {                       // 1
            char *nodeName;
            uint16 nodeNameSize;
            void *unusedP;
            uint16 unused1;
            uint16 unused2;
            char *password;
            uint16 passwordSize;
            uint32 askPassword;        // 1 with PASSWORDACCESS prompt, 0 with generate
            void *clientUseP;
        } login;
        struct {                       // 2
            char *nodeName;
            char *currentPassword;     // the session's password field
            char *newPassword;
            uint16 newPasswordSize;
        } expired;
        struct {                       // 3
            char *nodeName;
            char *password;            // the session's password field
            uint16 passwordSize;
            void *clientUseP;
        } needPassword;
        struct {                       // 4
            char *nodeName;
            char *currentPassword;
            char *newPassword;         // pre-filled with the caller's new password, if any
            uint16 newPasswordSize;
        } change;
        struct {                       // 5
            char *nodeName;
            char *password;
            uint16 passwordSize;
            char *contact;
            uint16 contactSize;
        } registration;
        struct {                       // 6
            const char *nodeName;      // or null
            void *ignoredP;
            uint16 subCode;
            uint32 ignoredWord;
            const char *insert;        // sub-code 14: the file name
        } status;
        struct {                       // 7
            uint32 one;
            const char *serverName;
            const char *serverType;
            uint16 version;
            uint16 release;
            uint16 level;
            uint16 sublevel;
            uint8 compression;         // attribute 20
            nfDate serverDate;
            nfDate lastAccess;
        } success;
        struct {                       // 8
            const char *serverName;
            const char *serverType;
            const char *serverVersion;
            const char *lastAccess;
            const char *backupDelete;
            const char *archiveDelete;
            const char *nodeName;
            const char *owner;
            const char *accessNode;
            const char *accessOwner;
        } connInfo;
    } u;
};

// Calls the registered host's loginCallback (common/ut/hvhost.h). Without one it answers as a
// program with nobody to ask: requests 2, 4 and 5 are cancelled (101), request 3 has no password
// (137), every other request is done (0).
uint32 gsLoginCallback(uint16 request, loginStruct_t *login);

// Status report (request 6) with an optional node name and insert; the hook's answer is not used.
void loginReportStatus(uint16 subCode, const char *nodeName, const char *insert);

// With PASSWORDACCESS GENERATE the password given with -password is not the session's: it is
// asked for only when no password is stored yet, and then taken (once: a refused one must not
// be tried again) as the answer a prompt would give, to be stored once the server accepts it.
// True when it filled password.
bool loginTakeGivenPassword(char *password, uint16 size);
