// Option defaults and the directories and names derived from the environment.
#pragma once
#include <cstddef>
#include "common/opt/optobj.h"

// Built-in installation directory; also the only one a privileged process uses.
#define OPT_DEFAULT_DIR "/usr/holv"
// Message-file name placed in the installation directory.
#define OPT_LANGUAGE_FILE "hvcameng.txt"
#define OPT_ERRORLOG_FILE "hvkerror.log"
#define OPT_API_ERRORLOG_FILE "hvierror.log"
#define OPT_SCHEDLOG_FILE "hvksched.log"

// The process-wide wildcard texts ("*" and "?"), set again each time an options file is read,
// and the directory delimiter.
extern char gStrOSAnyMatch[2];
extern char gStrOSExactMatch[2];
extern const char gStrDirDelimiter[];

// What the option layer asks of the platform. Tests swap the table to play a set-uid process
// or another host; the default asks psIsPrivileged and gethostname.
struct optPlatform_t {
    // bTrue when the process runs with rights its user does not have: then the environment
    // never chooses a directory or file the process reads or writes.
    hvBool_t (*isPrivileged)();
    // The host name into buf (size bytes, terminated): 0, or -1.
    int (*getHostName)(char *buf, size_t size);
};
// The table is copied; null restores the defaults.
void optSetPlatform(const optPlatform_t *platform);
hvBool_t optIsPrivileged();

// Creation 1 zeroes the record first and writes the creation-only defaults too (LANGUAGE,
// SHMQUEUENAME, the three formats); creation 0 releases the lists and texts the record holds
// before it empties them. The directories, the error log name, the language abbreviation and
// the command line's trace file name are never touched. 109 for an incomplete object.
RetCode optSetOptionDefaults(optionObject *obj, int creation);

// The defaults applied before every options file is read (after optSetOptionDefaults(obj, 0)):
// schedule log name, wildcard texts, NETBIOSNAME, pattern special characters, and the node name
// from the host name (upper case) except for the administrative client. 109 for an
// incomplete object.
RetCode optSetReadTimeDefaults(optionObject *obj);

// Installation directory, log directory, message file and error log name from HVK_DIR and
// HVK_LOG (the API: the record's fields, else HVKI_DIR, HVKI_CONFIG, HVKI_LOG). A privileged
// process takes none of them from the environment. arg is only read on NetWare.
RetCode optEnvVarInit(optionObject *obj);
RetCode optNwEnvVarInit(optionObject *obj, void *arg);
RetCode optEnvVarInitialize(optionObject *obj, void *arg);

// out = dir, then delimiter when dir is not empty, then file. 0; 109 without an object; or
// RC_NAME_TOO_LONG when the name does not fit outSize bytes (out is then empty: a cut name
// would name another file).
RetCode optBuildFullName(optionObject *obj, const char *dir, const char *file,
                         const char *delimiter, char *out, size_t outSize);
