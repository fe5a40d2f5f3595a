// DES for the sign-on: the password key as the client derives it, and CBC in place.
#pragma once
#include <string>

#include "server/wire.h"

namespace srv {

// The 8-byte key the sign-on uses for a password: upper-cased, in ASCII (the code set the
// server announces), through the shared password-to-key rule. Empty on failure.
Bytes passwordKey(const std::string &password);
// DES-CBC from the shared initialisation vector, in place; lengths need not be a multiple
// of 8 (the tail rule keeps them). The key must have 8 bytes.
bool desEncipher(const Bytes &key, Bytes &data);
bool desDecipher(const Bytes &key, Bytes &data);
// Unpredictable bytes from the kernel.
bool randomBytes(uint8_t *p, size_t n);
// Compares without an early exit, so timing tells nothing about a key.
bool sameKey(const Bytes &a, const Bytes &b);

}  // namespace srv
