// Process-level platform services: system information, start-up, shell commands, keys, delays, signals.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/unx/psident.h"

// Room of the operating-system level text: "OM-B " and the release, cut to 9 characters.
enum { PS_OS_LEVEL_SIZE = 12, PS_OS_LEVEL_CHARS = 9 };

// The process-wide system information, built on the first call of hvGetSystemInfo.
typedef struct gosSystemInfo_t {
    uint32 platformClass;           // 1
    uint32 platformFlag1;           // 0 here: file-space names are not expanded first
    uint32 platformFlag2;           // 0 here
    uint32 reserved;
    char osLevel[PS_OS_LEVEL_SIZE];
    char **argv;                    // set by psInitialization
    psPrivRecord_t *privRecord;     // zeroed until psInitialization builds the real one
    char *programIdentity;          // the program's path; its directory after psInitialization
} gosSystemInfo_t;

gosSystemInfo_t *hvGetSystemInfo();
// "OM-B <release>" cut to PS_OS_LEVEL_CHARS characters into out (PS_OS_LEVEL_SIZE bytes).
void psFormatOsLevel(const char *release, char *out);

// Stores argv, finds the program's identity (psWhoAmI) and, when found, builds the privilege
// record. Returns psWhoAmI's result.
int psInitialization(char **argv);
// Frees the program identity and the privilege record and clears both pointers.
void psUnInitialization();

// Exit status of the child when the shell itself cannot be started (as the shell's own
// "cannot execute"; exit statuses are 8 bits).
enum { PS_CMD_EXEC_FAILED = 127 };
// Runs command through "/bin/sh -c" in a child process; a privileged process runs it with the
// real user's ids. With wait not 0 waits for that child only and returns its wait status
// (WIFEXITED/WEXITSTATUS), or -1 when another waiter took the child's status; with wait 0
// returns 0 at once. RC_CMD_FORK_FAILED (901) after "Schedule command fork error " when no
// child can be made. Only for commands a user configured, never for names the server sent.
int psCmdExecute(const char *command, int wait);
// The same without waiting, the child's pid into *pid: 0, or RC_CMD_FORK_FAILED.
int psCmdStart(const char *command, int *pid);
// Collects the status of a child started by psCmdStart without waiting: 1 when it has ended
// (or is no child of ours), 0 while it runs.
int psCmdReap(int pid);

// One byte from the terminal on standard input without waiting (settings restored at once):
// 1 with *key, else 0 (also when standard input is no terminal).
int psKeyhit(char *key);
// Waits for a key, looking once a second; -1 when standard input is no terminal.
int psGetkey();
void psSuspendCPU(uint32 seconds);
// Sleeps microseconds (a signal does not cut it short); uses no signal or timer of the process.
void psDelay(uint32 microseconds);

typedef void (*psSigHandler_t)(int);
// sigaction with an empty mask and no flags; SIG_IGN / SIG_DFL may be given. 0 or -1.
int pkInstallSignalHandler(int signal, psSigHandler_t handler);
// Removes a SysV semaphore set; nothing for -1.
void pkDeleteSemaphores(int32 semId);
