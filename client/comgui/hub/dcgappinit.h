// DcgAppInitAndCleanup: the GUI's start-up (options, trace, session, the session check), its command line and its clean-up.
#pragma once
#include "common/ut/hvtypes.h"

struct optError;

// Output hooks of the catalogue messages (the window layer's message boxes).
typedef void (*DcgMessageHook_t)(const char *text);

class DcgAppInitAndCleanup {
public:
    // The start-up box, options, trace, the session and its check; 0 or the check's return code
    // (its message shown). Other failures end the process.
    static uint32 cgInitializeApplication(int argc, char **argv, char *optionFile);
    static uint32 cgInitializeOptions(int clientType, char *optionFile, int argc, char **argv);
    // Every argument "-KEYWORD[=value]": NOTRACE switches tracing off; a PASSWORD value is blanked
    // in argv (and traced as "****"); OPTFILE is remembered; the rest goes to the option layer.
    // 0, or 400 (message 11314 on standard error) for an argument without "-", or the option
    // layer's code.
    static uint32 cgParseCommandLine(int argc, char **argv);
    static uint32 cgReportOptionError(optError *error);
    // Message box of the code's message (none for 610 to 612), then the process ends with rc.
    static uint32 cgAbend(uint32 rc);
    // Help, session, platform and trace objects and gSoup's state, cursor and trace go; settings stay.
    static uint32 cgPrepareToExitApplication();
    // cgPrepareToExitApplication, then the process ends with code (settings not saved).
    static void cgExitApplication(int code);

    // The hooks of message severities 0 to 3 and 4 to 8.
    static void cgSetMessageHooks(DcgMessageHook_t info, DcgMessageHook_t alert);
    // How the process ends; tests put their own in place (null: exit).
    static void cgSetExitRoutine(void (*routine)(int code));
    // The option file an OPTFILE argument named ("" when none).
    static const char *cgOptFilePath();
    static int cgOptFileSpecified();
    static void cgForgetOptFile();

    static int cgNoMemAlertHandler();
    static void cgNoMemAbortHandler();
};

class DpsAppInitAndCleanup {
public:
    // The help object into gSoup.help.
    static uint32 ciPreInitialize();
    // The help paths again, now that the options are known.
    static uint32 ciPostInitialize();
};
