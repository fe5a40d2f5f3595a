// The network attribute block: the wire form of an attribute record that the server keeps with every object.
#pragma once
#include "common/unx/psattrib.h"

// This client's block: a 20-byte portable header, then the 77-byte dependent part.
#define NET_ATTRIB_HDR_LEN 20
#define NET_ATTRIB_LEN (NET_ATTRIB_HDR_LEN + 77)
#define NET_ATTRIB_VERSION 6
// Header of the old layout (block versions 1 and 2), read only.
#define NET_ATTRIB_OLD_HDR_LEN 10

// Writes the 20-byte portable header of attrib.
void AttribToNet(uint8 *header, const Attrib *attrib);
// Writes the 77-byte dependent part from the record's platform-dependent fields; returns 77.
uint32 AttribDepToNetDep(uint8 *part, const AttribDep *dependent);
// Reads the block of blockLen bytes (as the carrying verb delimits it) into attrib: 0;
// RC_BAD_ATTRIB_BLOCK for a version or origin this client does not read, or a header or
// dependent part that does not lie inside the block (the record is then left as it was); or the
// failure of the option object's client-type query.
RetCode NetToAttrib(Attrib *attrib, const uint8 *block, uint32 blockLen);
// Reads the dependent part (partLength bytes at part) of block into attrib.
void NetDepToAttribDep(const uint8 *block, Attrib *attrib, const uint8 *part, uint32 partLength);
