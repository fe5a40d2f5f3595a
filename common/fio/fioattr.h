// The attribute record of an object (local, or as the server returned it) and a stored object's server-side attributes.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"
#include "common/unx/pkint64.h"

struct mcEntry_t;

// This client's attribute format id.
#define ATTR_FORMAT_OWN 12
// attrFlags bit 4: built from an old-form block or from another kind of client's block.
#define ATTR_FLAG_FOREIGN 0x10

// The platform-dependent part; it travels as the 77-byte dependent block (transCliAttribDep).
typedef struct AttribDep {
    uint8  version;        // 2 for this client
    uint32 inode;
    uint32 mode;
    uint32 uid;
    uint32 gid;
    int32  mtime;
    int32  ctime;
    uint32 aclSize;
    uint32 reserved1;      // not sent
    int32  atime;
    uint64 allocKB;        // only the low word travels
    uint64 reserved8[3];   // with reserved4: 28 bytes carried unchanged
    uint32 reserved4;
    uint32 aclChecksum;
    uint32 devMajor;
    uint32 devMinor;
} AttribDep;
static_assert(sizeof(AttribDep) == 88, "the platform-dependent area is 88 bytes");

typedef struct Attrib {
    uint8  attrFormat;
    uint8  fsKind;
    uint8  attrOrigin;     // 1 read from the local file system
    uint64 size;
    uint16 objType;
    struct mcEntry_t *mcEntry;
    uint32 mcId;
    uint32 cgId;
    uint32 reserved1;
    nfDate date;
    uint32 attrFlags;
    uint32 attrFlags2;
    uint32 reserved2;
    AttribDep dep;
} Attrib;

typedef struct ServerAttrib {
    uint64 size;
    uint8  state;          // 1 active
    nfDate insDate;
    nfDate expDate;
    uint8  objType;
    hvUint160_t objId;
} ServerAttrib;
