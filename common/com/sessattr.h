// Typed accessors of the numbered session attributes, the function maps and the event vector.
#pragma once
#include "common/com/sessobj.h"

// Bit n of a bitmap is mask 0x80 >> (n % 8) of byte n / 8 (bit 0 is the high bit of byte 0).
// A bit outside the map's bytes reads as clear and is never written.
inline hvBool_t sessBitTest(const uint8 *map, uint32 bytes, uint32 bit)
{
    return bit / 8 < bytes && (map[bit / 8] & (0x80u >> (bit % 8))) != 0;
}
inline void sessBitSet(uint8 *map, uint32 bytes, uint32 bit)
{
    if (bit / 8 < bytes)
        map[bit / 8] = (uint8)(map[bit / 8] | (0x80u >> (bit % 8)));
}
inline void sessBitClear(uint8 *map, uint32 bytes, uint32 bit)
{
    if (bit / 8 < bytes)
        map[bit / 8] = (uint8)(map[bit / 8] & ~(0x80u >> (bit % 8)));
}

// Events the vector carries.
enum { SESS_EVENT_FIRST = 14000, SESS_EVENT_LAST = 14999 };

// An attribute number an accessor does not take is a programming error: it asserts. Neutral
// values: '\0', null, 0, 255, 65535, 0xFFFFFFFF; the date and pointer getters answer a zero
// date or null without asserting.
char   sessGetChar(Sess_o *sess, uint8 id);
char  *sessGetCharP(Sess_o *sess, uint8 id);
// Pool copies (5, 6, 7, 9) are null while unset; 41 and 48 are the 16 map bytes, not text.
char  *sessGetString(Sess_o *sess, uint8 id);
// 5, 6, 7, 9: a pool copy (null: nothing); 33, 34, 35, 38, 39: into the fixed field, cut to
// fit (null: nothing); 8: into the owner field. 5 sets 38 and 8 sets 39 to the same text first.
void   sessSetString(Sess_o *sess, uint8 id, const char *value);
uint32 sessGetBool(Sess_o *sess, uint8 id);
void   sessSetBool(Sess_o *sess, uint8 id, uint32 value);
uint8  sessGetUint8(Sess_o *sess, uint8 id);
void   sessSetUint8(Sess_o *sess, uint8 id, uint8 value);
uint16 sessGetUint16(Sess_o *sess, uint8 id);
void   sessSetUint16(Sess_o *sess, uint8 id, uint16 value);
uint32 sessGetUint32(Sess_o *sess, uint8 id);
void   sessSetUint32(Sess_o *sess, uint8 id, uint32 value);
nfDate *sessGetDate(nfDate *out, Sess_o *sess, uint8 id);
void   sessSetDate(Sess_o *sess, uint8 id, nfDate value);
void  *sessGetVoid(Sess_o *sess, uint8 id);
void   sessSetVoid(Sess_o *sess, uint8 id, void *value);
void   sessGetServerLevel(Sess_o *sess, uint16 *version, uint16 *release, uint16 *level,
                          uint16 *sublevel);
void   sessSetServerLevel(Sess_o *sess, uint16 version, uint16 release, uint16 level,
                          uint16 sublevel);
uint8 *sessGetSessKey(Sess_o *sess);
void   sessSetSessKey(Sess_o *sess, const uint8 *key);
// The 65-byte password field.
char  *sessGetPasswordAddr(Sess_o *sess);
// At most 64 characters, upper-cased through the NLS string functions.
void   sessSetPassword(Sess_o *sess, const char *password);
// Zeroes the field and clears attribute 17.
void   sessClearPassword(Sess_o *sess);
// Zeroes the vector, then copies data only when size is exactly 125.
void   sessSetEventVector(Sess_o *sess, const uint8 *data, uint32 size);
hvBool_t sessTestEventVector(Sess_o *sess, uint16 event);
// The server's 16-byte map.
void   sessCopyFuncMap(Sess_o *sess, const uint8 *map);
hvBool_t sessTestFuncMap(Sess_o *sess, uint8 bit);
void   sessResetClientFuncMap(Sess_o *sess, uint8 bit);
