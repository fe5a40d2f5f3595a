// Sign-on verbs: Identify, Ping, SignOn and SignOnEnhanced with their answers, SignOnAuth, AuthResult, SignOnAsAdmin, VerUpd.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Fixed parts (the data areas start here) and other sizes of the sign-on verbs.
enum {
    CU_IDENTIFY_LEN = 4,
    CU_IDENTIFYRESP_DATA = 45,
    CU_PING_LEN = 4,
    CU_SIGNON_DATA = 42,
    CU_SIGNONE_DATA = 33,
    CU_SIGNONRESP_DATA = 18,
    CU_SIGNONERESP_DATA = 29,
    CU_SIGNONADMIN_DATA = 20,
    CU_SIGNONADMINRESP_LEN = 8,
    CU_SIGNONAUTH_DATA = 8,
    CU_SIGNONAUTH_MAX = 64,            // challenge data a SignOnAuth may carry
    CU_AUTHRESULT_LEN = 12,
    CU_VERUPD_DATA = 12,
    CU_PASSWORD_MAX = 64               // characters of a password on the wire
};
// The client's own level, sent in SignOnEnhanced.
enum { CU_CLIENT_VERSION = 3, CU_CLIENT_RELEASE = 1, CU_CLIENT_LEVEL = 0, CU_CLIENT_SUBLEVEL = 6 };
// A refused sign-on with result r comes back as CU_SIGNON_REFUSED_BASE + r; 19 is accepted.
enum { CU_SIGNON_REFUSED_BASE = 50, CU_SIGNON_NOTICE = 19 };

// Every builder sends with the session's send method and returns its result; every reader
// receives one verb, returns the receive's failure as it is (the session is closed then), 136
// for another verb or one whose fields or items leave it, and stores what it carries in the
// session's attributes.
RetCode cuIdentify(Sess_o *sess);
// Server identification, code set, date (BUMPDAYS applied), name (cut to 64), type (cut to 32),
// level and function map.
RetCode cuIdentifyResp(Sess_o *sess);
// Ping and its echo: 0, or 136 for any other answer.
RetCode cuPing(Sess_o *sess);
RetCode cuSignOn(Sess_o *sess);
RetCode cuSignOnEnhanced(Sess_o *sess);
// 0 (also for result 19, which sets attribute 45), or 50 + r for a refusal.
RetCode cuSignOnResp(Sess_o *sess);
// 0, or 50 + r. An event vector of another length than 125 leaves every event off.
RetCode cuSignOnEResp(Sess_o *sess);
// The password (length bytes) is converted and, when not empty, enciphered in place under the
// session key. 102 without a cipher object.
RetCode cuSignOnAsAdmin(Sess_o *sess, const char *admin, char *password, uint16 length);
RetCode cuSignOnAsAdminResp(Sess_o *sess);
// length bytes of challenge data (at most 64, else 109).
RetCode cuSignOnAuth(Sess_o *sess, const uint8 *data, uint16 length);
// The data of the server's SignOnAuth into out, which holds CU_SIGNONAUTH_MAX bytes; 136 when
// the server sends more.
RetCode cuGetSignOnAuth(Sess_o *sess, uint8 *out, uint16 *length);
// 0 when the server accepted (attribute 30 set), 137 when it did not.
RetCode cuGetAuthResult(Sess_o *sess);
// VerUpd in a transaction, the session password as the current one: 0, 113 for a password of
// 0 or more than 64 characters (nothing sent), the server's reason for an abort vote, or the
// failing step's code. Both passwords are upper-cased in place.
RetCode cuUpdVerifier(Sess_o *sess, char *newPassword);
// VerUpd in a transaction with both values as given (no case change, conversion or cipher).
RetCode cuSendVerUpdVerb(Sess_o *sess, const uint8 *current, uint16 currentLength,
                         const uint8 *newPassword, uint16 newLength);
