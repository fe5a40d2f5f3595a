// Option sources: options files, server stanzas of the system options file, the include/exclude file.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/opt/optobj.h"

// File names of the two options files.
#define OPT_SYSTEM_FILE "hvk.sys"
#define OPT_USER_FILE_DEFAULT "/usr/holv/hvk.opt"
// Longest line of an options or include/exclude file, without its line end.
#define OPT_LINE_MAX 1023

// kind is an OPT_PROC_* value; text (textSize bytes) names the file or is empty, and then gets
// the name that was used. Every stored option records source (OPT_SRC_NONE records
// OPT_SRC_FILE). 0, or the code of the first failing line, which err then describes (keyword,
// statement, file name, line number; err->rc holds the code too): 406 an options file that
// cannot be opened, 409 no stanza for the server, 410 a non-global option before the first
// SERVERNAME, 405 no TCPSERVERADDRESS in the stanza, 420 an include/exclude file that cannot be
// opened, 400 a line longer than OPT_LINE_MAX, or the option's own code; 109 for an incomplete
// object, a missing err or an unknown kind.
RetCode optProcessOptions(optionObject *obj, int kind, char *text, size_t textSize, uint8 source,
                          optError *err);
// For a process that takes a few options from a system options file it opened and trusts: the
// server and its stanza are found as optProcessOptions finds them (obj's SERVERNAME, else
// DEFAULTSERVER, else the first stanza, whose name is then stored), the global section is read as
// always, but of the stanza only the options whose ids are among ids[0..count) are validated and
// stored; no include/exclude file or file system is read for the others. f stays open. 0, or
// 409, 410, 400, 406, 405 (the list has TCPSERVERADDRESS and the stanza sets none) or the
// option's own code, which err describes.
RetCode optReadStanzaOptions(optionObject *obj, FILE *f, const char *fileName, const uint16 *ids,
                             size_t count, optError *err);
// The user options file: name when not empty, else HVK_CONFIG (the API: its record's field,
// else HVKI_CONFIG; a privileged process takes no name from the environment), else
// OPT_USER_FILE_DEFAULT; the name used is written back into name. Opened with the real
// user's rights. Null when it cannot be opened or an argument is missing.
FILE *optOpenUserOptionFile(optionObject *obj, char *name, size_t nameSize, const char *mode);
// The system options file: name when not empty, else the installation directory + "/hvk.sys"
// (written back into name). A privileged process always reads the one of the built-in
// installation directory, whatever name says.
FILE *optOpenSystemOptionFile(optionObject *obj, char *name, size_t nameSize, const char *mode);
// 403 when the user may use the client, 404 when not, 109 for an incomplete object.
RetCode optCheckUser(optionObject *obj);

// What the sources ask of the platform about the user. Tests swap the table to play another
// user; null members keep the defaults.
struct optUserPlatform_t {
    uint32 (*getRealUid)();
    // The name of a user or group id into buf (size bytes); the id in decimal when the system
    // does not know it.
    void (*getUserName)(uint32 uid, char *buf, size_t size);
    void (*getGroupName)(uint32 gid, char *buf, size_t size);
    // The process's primary group, then every supplementary group, as a heap array (HV_FREE)
    // in *gidsOut; the count, or -1 (nothing allocated).
    int (*getGroups)(uint32 **gidsOut);
    // Opens a file that a user named, with the real user's rights also in a privileged
    // process.
    FILE *(*openAsRealUser)(const char *name, const char *mode);
};
// The table is copied; null restores the defaults.
void optSetUserPlatform(const optUserPlatform_t *platform);
