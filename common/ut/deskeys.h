// The fixed DES key and initialisation vector that the client and the server share.
#pragma once
#include "common/ut/hvtypes.h"

// These are protocol constants, not secrets: desFixedKey turns a password into a
// DES key (a one-way fold that both ends compute alike), and every DES use of the
// sign-on exchange, the verbs and the stored-password file chains from desFixedIV.
// Changing either value invalidates every stored password and every server's keys.
inline constexpr uint8 desFixedKey[8] = {0x5E, 0x2B, 0xA7, 0x13, 0xC4, 0x8F, 0x61, 0xD9};
inline constexpr uint8 desFixedIV[8]  = {0x37, 0xE2, 0x0C, 0x9B, 0x74, 0xAD, 0x58, 0xF6};
