// The file-access operations that read, compare and apply an object's attributes (the record itself is in common/unx/psattrib.h).
#pragma once
#include "common/unx/psattrib.h"

struct fileSpec_t;
struct psStat_t;

// Results of fioCmpAttribs.
enum { ATTRIBS_EQUAL = 0, ATTRIBS_BACKUP = 1, ATTRIBS_UPDATE = -1 };

// Reads the attributes of the object spec names (follow 1: through symbolic links). 0,
// RC_ACCESS_DENIED when the platform refuses the object, or the mapped status error; objType is
// OBJ_TYPE_UNREADABLE on every failure. Inode numbers keep their low 32 bits; times are clamped
// to the fields' range (fioTimeToField).
RetCode fioGetAttrib(fileSpec_t *spec, Attrib *attrib, int follow);
// The same for name, an object in spec's file space (spec gives the mount list and the kind).
RetCode fioGetAttribByName(const fileSpec_t *spec, const char *name, Attrib *attrib, int follow);
// The same for entry, a name read from the open directory dir, whose full name is name: the
// status is taken relative to dir, so the directory's path is not walked again for each entry.
RetCode fioGetAttribInDir(const fileSpec_t *spec, struct psDir_t *dir, const char *entry,
                          const char *name, Attrib *attrib, int follow);
// The same for the object open on descriptor fd under name (a status of what was read, whatever
// became of the name). RC_FILE_NOT_FOUND when the object has no name left (it was removed).
RetCode fioGetAttribOfFd(const fileSpec_t *spec, const char *name, int fd, Attrib *attrib);
// Sets ATTR_FLAG_TIME_CLAMPED when a time had to be clamped, clears it otherwise.
void    CopyStatToAttrib(Attrib *attrib, const psStat_t *st, uint16 objType);
// A local time as the 32-bit attribute and wire fields hold it: seconds since 1970 as an
// unsigned count (1970 to 2106), read back without sign extension. A time outside that range
// becomes the nearest representable second and sets *clamped (when given) to 1.
uint32  fioTimeToField(int64 seconds, int *clamped);
// Kind of a mode's format bits; OBJ_SUB_LINK for a symbolic link.
uint16  GetFileType(uint32 mode);
// Stored record oldA (from the server) against the local record newA: ATTRIBS_*.
int     fioCmpAttribs(const Attrib *oldA, const Attrib *newA, void *extra);
// Without date: 1 when the records differ; with date: 1 when newA was modified after date.
int     fioCmpRoot(const Attrib *oldA, const Attrib *newA, const nfDate *date);
// 1 when b was modified or changed earlier than a.
int     fioCmpforNewer(const Attrib *a, const Attrib *b);
// kind 1 mtime, 3 atime (local time), 2 minus infinity; other kinds leave date. Returns 0.
RetCode fioAttrToNfdate(const Attrib *attrib, nfDate *date, int kind);
// What the object adds to a transaction: its size and the stream headers; 0 for directories.
uint64  fioApproxSize(const Attrib *attrib);
// Files of 2 GiB and more are neither backed up nor restored.
hvBool_t fioIsFilesizeSupported(const Attrib *attrib);
// Applies owner, mode and times after a restore, never through a symbolic link below the file
// space; set-id bits only after the owner change succeeded. Always 0.
RetCode FIOChgAttrib(fileSpec_t *spec, const Attrib *attrib);
// Mode 0600 on the object: 0 or the mapped error.
RetCode fioResetAttrib(fileSpec_t *spec);
// access(2) with mode (PS_*_OK): 0, RC_FILE_NOT_FOUND, RC_ACCESS_DENIED, or RC_ROOT_READ_ONLY
// for a root writer of a file without the owner-write bit.
RetCode fioCheckFileAccess(fileSpec_t *spec, int mode);
// Expands a cell-relative file-space name ("/.:" or "/:/") into out (outSize bytes); other
// names, and an expansion that does not fit, leave out untouched. 0.
RetCode fioFileSpaceExpand(const char *name, char *out, size_t outSize);
// 1 when name is one of the VIRTUALMOUNTPOINT directories.
int     IsVirtual(const char *name);
// The host name into buffer (65 bytes).
void    fioStartKey(char *buffer);
// Bytes of the file-space part at the head of a full name: where the walk below it starts.
size_t  fioFileSpacePartLen(const fileSpec_t *spec, const char *fullName);
