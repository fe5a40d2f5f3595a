// The content of a stored API payload, for range retrieves: the compression byte off, LZW expanded, the object data stream's headers removed.
#pragma once
#include <string>

#include "server/wire.h"

namespace srv {

// The object bytes payload holds (the bytes of its data verbs, flag byte first). False with
// why for a payload that does not decode: an unknown flag, a damaged LZW stream, or a stream
// of another version or cut inside a block header.
bool decodeStoredPayload(const Bytes &payload, Bytes &content, std::string &why);

}  // namespace srv
