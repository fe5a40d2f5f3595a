// The state of the command-line client: its control block hvkcCB, the interrupt flag and the frame's clean-up hook.
#pragma once
#include <cstdio>
#include <csignal>
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

struct Sess_o;

// Command ids of the command table; 98 is a line that begins with the Escape character.
enum {
    CMD_ARCHIVE = 1, CMD_HELP = 2, CMD_INCREMENTAL = 3, CMD_RESTORE = 4, CMD_RETRIEVE = 5,
    CMD_SELECTIVE = 6, CMD_QUERY = 7, CMD_LOOP = 9, CMD_DELETE = 10, CMD_SET = 11,
    CMD_SCHEDULE = 12, CMD_MACRO = 24, CMD_CANCEL = 32, CMD_RESTART = 33, CMD_ESCAPE = 98,
    CMD_QUIT = 99
};
// Subcommand ids of QUERY.
enum {
    QRY_ACCESS = 1, QRY_ARCHIVE = 2, QRY_BACKUP = 3, QRY_FILESPACE = 4, QRY_MGMTCLASS = 5,
    QRY_OPTIONS = 6, QRY_RESTORE = 8, QRY_SCHEDULE = 9, QRY_TRACESTATUS = 10, QRY_SESSION = 11,
    QRY_DEVELOPERS = 12, QRY_INCLEXCL = 13, QRY_TSA = 14
};
// Subcommand ids of DELETE, SET, CANCEL and RESTART.
enum { DEL_ACCESS = 1, DEL_ARCHIVE = 2, DEL_FILESPACE = 4, SET_ACCESS = 1, SET_PASSWORD = 7,
       SUB_RESTORE = 8 };

enum {
    CLC_LINE_SIZE = 2048,          // the command-line text
    CLC_DESCRIPTION_SIZE = 256,    // DESCRIPTION: at most 254 characters
    CLC_NAME_SIZE = 65,            // FROMNODE, FROMOWNER: at most 64 characters
    CLC_MACRO_DEPTH = 10
};

// Exit value of an interrupted or failed start-up (the process status is its low byte).
enum { CLC_EXIT_FAILED = -1, CLC_EXIT_NO_CATALOGUE = 11 };

struct hvkcCB {
    void *serverTable;             // the server's file spaces of this node (clcsrvtab.h)
    int32 loopFlag;
    int32 scrollPromptOff;
    int32 verbose;
    int32 inDispatch;
    int32 noFailure;
    int32 messagesReady;
    Sess_o *session;
    int32 commandId;
    int32 subCommandId;
    void *editor;
    int32 cleanedUp;
    int32 printInCleanUp;
    uint16 preservePath;
    char **operands;
    char description[CLC_DESCRIPTION_SIZE];
    int32 operandCount;
    int32 operandCapacity;
    FILE *macroFiles[CLC_MACRO_DEPTH];
    FILE *inputStream;
    int32 macroDepth;
    char commandLine[CLC_LINE_SIZE];
    nfDate fromDate;
    nfDate toDate;
    nfDate pitDate;
    char fromNode[CLC_NAME_SIZE];
    char fromOwner[CLC_NAME_SIZE];
    int32 inactive, dirsOnly, filesOnly, latest, pick, restart, detail;
    char accessLetter;
    int32 fromDateGiven, toDateGiven, pitDateGiven, ifNewer, deleteFiles, incrByDate,
          volInformation, noPrompt;
    void *scheduler;
    hvSleepCallback_t sleepCallback;
    void *sleepCallbackData;
    int32 stdoutRedirected;
    int32 screenRows;
    int32 screenCols;
};

// The one control block of the process.
extern hvkcCB hvkcCb;
// Set by the signal handler; the loops and prompts test it and run the teardown.
extern volatile sig_atomic_t clcInterrupted;

// The frame's clean-up, handed down at start-up so that the files below the frame can end the
// process without calling up into it. normal frees everything once (a second call does
// nothing); interrupted is the same after the interrupt's message.
typedef void (*clcCleanUp_t)(hvkcCB *cb);
void clcSetCleanUp(clcCleanUp_t normal, clcCleanUp_t interrupted);
// The normal clean-up (when the frame has set one), then exit(code).
[[noreturn]] void clcCleanUpAndExit(int code);
// When a signal has arrived: the interrupt clean-up and exit CLC_EXIT_FAILED; returns otherwise.
void clcCheckInterrupt();
