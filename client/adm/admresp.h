// Sending a command to the server and showing its answer: records, paging, return codes.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;
struct admReader_t;

// Sends one command: -1 to end the loop, 0, the answer's return code, 1 when the server asks
// for confirmation (confirm set), or a local failure's code.
int SendCommandToServer(Sess_o *sess, const char *command, int display, int confirm);
// Reads and shows one whole answer: the end record's return code, or the code that stopped it.
int ProcessCommandResponse(Sess_o *sess, admReader_t *r);
// Shows the message chosen by a return code.
void DisplayErrorMessage(int code);
// The message of a code without one of its own: the command failed with that code.
enum { ADM_MSG_FAILED = 8065 };
// The message number DisplayErrorMessage shows (0: none).
unsigned admErrorMessage(int code);
// The reader's failure slot: reports a failed receive, closes the session and signs on again
// in interactive mode (the code, or -1 when that fails); every other mode ends the program.
int admReceiveFailed(admReader_t *r, int code);
// The paging of long output: counts a line and asks after a screen of them.
void CheckPageScroll(int *counter, int rows, int *stop);
