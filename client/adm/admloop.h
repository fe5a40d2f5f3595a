// The administrative client's sign-on, its command loop with macros and redirection, and its console and mount modes.
#pragma once
#include <cstddef>

struct Sess_o;

// Signs on as administrator (kind 1; session type 6 console, 10 mount, 7 otherwise): 0 or the
// sign-on's code (shown).
int EstablishServerSession(Sess_o *sess);
// Closes and terminates the session (SignOff when it was signed on).
void CloseServerSession(Sess_o *sess);
void InitializeSessionValues(Sess_o *sess);

void CommandModeProcessing(Sess_o *sess);
void ConsoleModeProcessing(Sess_o *sess);
void MountModeProcessing(Sess_o *sess);
// One command: -1 to quit, 0, or a return code.
int ProcessCommand(Sess_o *sess, const char *command, int display);
// Opens the macro the command names: 0 or 16.
int ProcessMacro(const char *command);
// The command with %n replaced by the words of the macro command that opened the current
// macro (token n + 2) outside quotes, into out: 0, or 13 when it would pass 1500 characters.
int admSubstitute(const char *command, const char *macroCommand, char *out, size_t outSize);
// Cuts the redirection clause from cmd in place (a backslash before ">" keeps it as text).
void admCutRedirection(char *cmd);
