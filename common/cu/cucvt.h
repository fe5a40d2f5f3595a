// Text conversions of verb bodies: server code set (ASCII/EBCDIC), object names, wildcard bytes.
#pragma once
#include "common/ut/hvtypes.h"

// Server code sets (attribute 10).
enum { CS_ASCII = 21, CS_EBCDIC = 22 };
// Wildcards as they travel in patterns.
enum { PAT_MATCH_ANY = 0x18, PAT_MATCH_ONE = 0x19 };

// Client byte to server byte for an EBCDIC server, and its exact inverse.
extern const uint8 asciitoebcdic[256];
extern const uint8 ebcdictoascii[256];

// Moves the delimiter between the two halves of object names on the wire; 1 in every program.
extern uint32 slashHack;

// In place, to the server's code set: with 22 every byte but 0x18 and 0x19 through
// asciitoebcdic; any other code set leaves the text. Returns length.
uint32 Cvt2ServerCS(uint8 codeSet, uint8 *text, uint32 length);
// The inverse, through ebcdictoascii.
uint32 Cvt2ClientCS(uint8 codeSet, uint8 *text, uint32 length);
// Object names do not follow the session's code set: 21 (no change) unless the test flag
// EBCDICOBJNAMES is set without ASCIIOBJNAMES. Return the code set used.
uint8 CvtObjName2ServerCS(uint8 *name, uint32 length);
uint8 CvtObjName2ClientCS(uint8 *name, uint32 length);
// Each single-byte '*' becomes 0x18 and '?' 0x19; bytes of multibyte characters stay.
void EncodePattern(uint8 *pattern, int32 length);
// The way back: 0x18 to '*', 0x19 to '?', by character.
void DecodePattern(uint8 *pattern, int32 length);
// Only a final '*' of "*" or of a pattern ending in "/*" becomes 0x18; returns the end.
uint8 *SelectiveEncodePattern(uint8 *pattern, int32 length);
// Nothing to convert on this platform.
void Cvt2NfUcs(uint8 *buffer, uint32 bytes);
