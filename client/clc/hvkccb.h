// The command-line client's control block hvkcCB, its command ids and the frame's entry points.
#pragma once
#include <cstdio>
#include <csignal>
#include "common/filem/fmprescan.h"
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
    void *serverTable;             // the server's file spaces of this node (not built yet)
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

// Frame (hvcmain.cpp).
int hvcmain(int argc, char **argv);
int hvcInit(int argc, char **argv);
int hvcLoop(int argc, char **argv);
int DoFunc(hvkcCB *cb);
void InitHvkcCB(hvkcCB *cb);
void LoopCleanUp();
void HvcNormalCleanUp(hvkcCB *cb);
// The interrupt teardown: message 11159, SignOff, the rest freed, exit -1. Never returns.
[[noreturn]] void CleanUp();
// Runs CleanUp when a signal has arrived; returns otherwise.
void clcCheckInterrupt();
[[noreturn]] void OutOfMemory(int line);
Sess_o *GetSessionAddress();

// Parser (clcparse.cpp).
int clcParseCmdLine(int argc, char **argv, clPreScanRow_t *localOptions);
struct clcCmdRow_t;
int32 ParseCommand(const char *word, int *row);
int32 ParseSubCommand(const char *word, const clcCmdRow_t *table, int rows, int *row);
int argSetup(char *buffer);
void remakeCmdLine(int argc, char *text, char **argv);
// The same; 1 when the joined arguments do not fit the command-line text (CLC_LINE_SIZE).
int remakeCmdLineChecked(int argc, char *text, char **argv);

// Commands of this build (clccmds.cpp; QUERY in clcquery.cpp).
int HvcQueryTop();
int HvcSetTop();
int HvcNotAvailable(int32 commandId);
