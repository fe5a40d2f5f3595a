// The administrative client's interrupt handling and its ways out of the process.
#pragma once

struct Sess_o;

// SIGINT only sets admInterrupted; SIGPIPE and SIGUSR1 are ignored.
void SetBreakHandler();
void BreakHandler(int sig);
// When an interrupt is waiting: messages 11281 and 8035, then ExitClient with maxrc; returns
// otherwise. Called between verbs and records, never inside one.
void admCheckInterrupt();
// Ends the line editor, closes and destroys the session, messages 11281, 8002 and 11281,
// closes the output file, ends message handling and exits with code.
[[noreturn]] void ExitClient(Sess_o *sess, int code);
// The same without the messages and without ending message handling.
[[noreturn]] void ExitClient2(Sess_o *sess, int code);
[[noreturn]] void ExitProgram(int code);
