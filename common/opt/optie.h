// Include/exclude statements, directory and file-space excludes, and the name lists.
#pragma once
#include <cstddef>
#include "common/opt/optobj.h"

// Compiles and adds one statement (mode OPT_IE_INCLUDE or OPT_IE_EXCLUDE, func OPT_IE_FUNC_*).
// *added (when given) gets the record that was pushed, or null when the statement duplicated
// one already in the list (nothing changes then) or store is not 1. 0; 411, 412, 148, 149 or
// 176 for a pattern that does not compile; 102 without memory; 109 for an incomplete object.
RetCode optAddIncludeExcludeEntry(optionObject *obj, int store, const char *pattern, int32 mode,
                                  int32 func, OptInclExcl_t **added);
// The same on optionObjectP, storing.
RetCode AddIncludeExcludeEntry(const char *pattern, int32 mode, int32 func);
// Compile and push an EXCLUDE.DIR or EXCLUDE.FS entry: 0, 411, 412, 148, 149, 102 or 109.
RetCode optAddDirExcludeEntry(optionObject *obj, const char *pattern);
RetCode optAddFsExcludeEntry(optionObject *obj, const char *pattern);
// 0 when an EXCLUDE.FS pattern matches fsName, RC_NO_EXCLUDE_MATCH when none does (also
// without an object).
RetCode optCheckFsExclude(optionObject *obj, const char *fsName);
// Appends the local file systems (but /tmp and /vrm) to the domain list, first dropping the
// ones an earlier call appended: 0, 1 when an entry cannot be added, 109 without an object.
RetCode optGetLocalFS(optionObject *obj);
// Appends name at the tail unless it is there already: 1, or 0 when memory runs out.
int optAddDomainEntry(optionObject *obj, const char *name, FSnameEntry_t **head);
// The include/exclude rule of optGeneralCallBack (INCLUDE*, EXCLUDE*), with the row-callback
// contract: pattern, optional class for INCLUDE, stored into the statement or exclude lists.
RetCode optIncludeExcludeRule(optionObject *obj, char *valueText, char *buffer, int32 context,
                              const optionTableEntry *row, int store, uint8 source);
// Copies in to out (outSize bytes) with every ${NAME} replaced by its value; a '$' not
// followed by '{' is dropped and the next character copied as it is. 0; 144 for an unset
// variable (message 1044); 400 for a '${' without '}' (1045), or when a value, or the whole
// result, does not fit (1046); 109 for a missing argument.
RetCode optGetEnvString(optionObject *obj, const char *in, char *out, size_t outSize);

// What the name lists ask of the platform. Tests swap the table to play other mount tables
// and objects; null members keep the defaults.
struct optFsPlatform_t {
    // Null-terminated heap array of heap names of the file systems of the kinds in kindMask
    // (GetFSList); null when there are none. The caller frees every name and the array.
    char **(*getFSList)(uint32 kindMask);
    // The object-kind field of the attributes of name (OPT_OBJ_* | OPT_MNT_*), following
    // symbolic links when followLinks is 1: 0, 104 not found, 106 no access, or another code.
    RetCode (*getObjectKind)(const char *name, int followLinks, uint16 *kindOut);
    // The absolute name of name with every link resolved, into out (outSize bytes): 0 or a
    // code.
    RetCode (*resolvePath)(const char *name, char *out, size_t outSize);
};
// The table is copied; null restores the defaults.
void optSetFsPlatform(const optFsPlatform_t *platform);

// The object-kind field: kind in the low 3 bits, mount kind in the next 3.
#define OPT_OBJ_KIND_MASK 0x7u
#define OPT_OBJ_FILE 1u
#define OPT_OBJ_DIR 2u
#define OPT_MNT_KIND_SHIFT 3
#define OPT_MNT_KIND_MASK (0x7u << OPT_MNT_KIND_SHIFT)
#define OPT_MNT_NONE (1u << OPT_MNT_KIND_SHIFT)
#define OPT_MNT_MOUNTPOINT (3u << OPT_MNT_KIND_SHIFT)
#define OPT_MNT_AUTOMOUNT (4u << OPT_MNT_KIND_SHIFT)
