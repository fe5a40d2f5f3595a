// Sign-on and session control: what a command calls before it talks to the server, and the sign-on steps.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Opens a sign-on may take against a refused password before Logon gives up.
enum { SC_LOGON_TRIES = 3 };

// Makes sure the session is signed on (a Ping proves a session kept from before); with full 1
// also fetches the options the server forces and the policy set of the access node. 0, or the
// failure (the session is closed after a failed policy query).
RetCode CheckSession(Sess_o *sess, uint32 full);
// Login hook, initialisation and the opens, with the answers to a refused sign-on: password
// expired, node unknown, password refused (at most SC_LOGON_TRIES opens in all).
RetCode Logon(Sess_o *sess);
// Opens the connection and negotiates (slot 1, then slot 11).
RetCode OpenSess(Sess_o *sess);
// Session slot 11: identify, sign on and authenticate; 0 or the first failure.
RetCode NegotiateSession(Sess_o *sess);
RetCode scInitializeTheSession(Sess_o *sess);
RetCode scIdentifyTheSession(Sess_o *sess);
RetCode scSignOnTheSession(Sess_o *sess);
RetCode scAuthenticateTheSession(Sess_o *sess);
// The administrative client's SignOnAsAdmin and its answer.
RetCode scSignOnAsAdmin(Sess_o *sess, const char *admin, char *password, uint16 passwordLength);
// Closes the session (slot 5) / terminates it (slot 6).
void Logoff(Sess_o *sess);
void Disconnect(Sess_o *sess);
// 1 when the session is signed on and a Ping round trip succeeds.
uint32 IsConnected(Sess_o *sess);
// The connection facts through login request 8.
void ConnectionInfo(Sess_o *sess);
