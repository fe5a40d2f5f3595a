// The attribute record of an object and a stored object's server-side attributes: the block the platform layer fills and translates, and the policy and verb layers read.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"
#include "common/unx/pkint64.h"

struct mcEntry_t;

// This client's attribute format id.
#define ATTR_FORMAT_OWN 12
// Version of the platform-dependent part this client writes.
#define ATTR_DEP_VERSION 2
// attrOrigin of attributes read from the local file system.
#define ATTR_ORIGIN_LOCAL 1

// attrFlags.
#define ATTR_FLAG_SPARSE   0x01   // the object may have holes: restore leaves them
#define ATTR_FLAG_SRV2     0x02   // carried to and from the server
#define ATTR_FLAG_SRV4     0x04   // received from the server only
// Local only: a time of the object lay outside the fields' range and was clamped.
#define ATTR_FLAG_TIME_CLAMPED 0x08
// Built from an old-form block or from another kind of client's block.
#define ATTR_FLAG_FOREIGN  0x10
// Bits 5-7 hold the management-class binding (common/pol/polbind.h).
// attrFlags2 bits that travel in the network block.
#define ATTR_FLAG2_BIT29   0x20000000u
#define ATTR_FLAG2_BIT30   0x40000000u
#define ATTR_FLAG2_BIT31   0x80000000u

// objType: the kind in bits 0-2, the sub-kind in bits 3-5, then marks.
#define OBJ_KIND_MASK      0x0007
#define OBJ_KIND_FILE      0x0001
#define OBJ_KIND_DIR       0x0002
#define OBJ_KIND_SPECIAL   0x0004   // device, FIFO or socket
#define OBJ_KIND_OTHER     0x0006
#define OBJ_SUB_MASK       0x0038
#define OBJ_SUB_PLAIN      0x0008
#define OBJ_SUB_LINK       0x0010
#define OBJ_SUB_MOUNT      0x0018
#define OBJ_SUB_AUTOMOUNT  0x0020
#define OBJ_SUB_LOOP       0x0030   // listed, but its links loop
#define OBJ_SUB_MOUNT_OBJ  0x0028   // a mount point backed up as an object, its target as data
#define OBJ_MARK_STD       0x0240   // kinds 1, 2 and 4
#define OBJ_MARK_OTHER     0x0080
#define OBJ_HARDLINKED     0x0100
#define OBJ_TYPE_UNREADABLE 0x0086

// fsKind values the engine tests: a local file system, and the two kinds whose mount points are
// objects of their own (OBJ_SUB_MOUNT_OBJ) and whose owners' names come from their own name
// service. This platform finds neither of the last two.
enum { ATTR_FSKIND_LOCAL = 0, ATTR_FSKIND_AFS = 4, ATTR_FSKIND_DFS = 7 };

#define OBJ_KIND(t)        ((t) & OBJ_KIND_MASK)
#define OBJ_SUBKIND(t)     ((t) & OBJ_SUB_MASK)

// The platform-dependent part; it travels as the 77-byte dependent block (transCliAttribDep).
typedef struct AttribDep {
    uint8  version;        // 2 for this client
    uint32 inode;
    uint32 mode;
    uint32 uid;
    uint32 gid;
    uint32 mtime;          // times: seconds since 1970, unsigned (fioTimeToField)
    uint32 ctime;
    uint32 aclSize;
    uint32 reserved1;      // not sent
    uint32 atime;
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
